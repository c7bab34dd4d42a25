#pragma once

// The preferences window's pictures: its pane buttons and the glyphs of the bars under its lists.
#include "ProjectImagesGlyphs.h"
#include "ProjectImagesToolbar.h"
