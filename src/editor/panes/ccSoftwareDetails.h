#pragma once

#include "ItemDetailsContainer.h"

// The Details page of a software item: the developer's addresses, the license and the
// requirements and features.
class ccSoftwareDetails : public ItemDetailsContainer
{
    Q_OBJECT

public:
    explicit ccSoftwareDetails(QWidget* parent = nullptr);
};
