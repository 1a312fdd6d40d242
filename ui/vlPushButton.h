#pragma once

// The control lives in widgets/; this path stays only until the photo list,
// photo item and selection dialog sources (under change elsewhere) include it
// from there. Nothing new includes it.
#include "widgets/vlPushButton.h"
