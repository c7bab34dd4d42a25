#include "Logging.h"

Q_LOGGING_CATEGORY(lcStackhaven, "stackhaven")
