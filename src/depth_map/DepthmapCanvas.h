#pragma once

#include "app_ui/WindowCanvas.h"

/// The preview areas of the depth-map window: owner-drawn areas that hand everything to the window.
using DepthmapCanvas = WindowCanvas;
