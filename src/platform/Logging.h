#pragma once

#include <QLoggingCategory>

// The program's debug log: Qt logging under the category "stackhaven".
Q_DECLARE_LOGGING_CATEGORY(lcStackhaven)
