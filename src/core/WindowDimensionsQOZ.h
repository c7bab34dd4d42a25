#pragma once

#include <QtGlobal>

namespace UniversalExtension {

// A wanted window geometry in the window's own coordinates (its client area). -1 in a field means
// that the value is not given: it is neither applied nor compared.
struct WindowDimensionsQOZ {
    qint64 Top = -1;
    qint64 Left = -1;
    qint64 Width = -1;
    qint64 Height = -1;
};

} // namespace UniversalExtension
