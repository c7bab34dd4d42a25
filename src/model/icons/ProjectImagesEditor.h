#pragma once

// The item editor's pictures: its page buttons and the glyphs of the bars under its lists.
#include "ProjectImagesGlyphs.h"
#include "ProjectImagesToolbar.h"
