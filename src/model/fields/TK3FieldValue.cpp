#include "TK3FieldValue.h"

TK3FieldValue::TK3FieldValue() = default;
