// Inner workings shared by the modules of the window layer.
#pragma once

#include "platform/textwin/front_end.h"

// The screen every module writes; changes reach the front end through vid_changed().
Screen& video_memory();
// Presents the screen when a front end is set.
void vid_changed();
