#include "WindowPrefs.h"
