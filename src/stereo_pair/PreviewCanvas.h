#pragma once

#include "app_ui/WindowCanvas.h"

/// The previews of the stereo-pair window: owner-drawn areas that hand everything to the window.
using PreviewCanvas = WindowCanvas;
