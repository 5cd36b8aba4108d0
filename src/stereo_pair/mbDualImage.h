#pragma once

class QMenuBar;
class frmDualImages;

/// Builds the stereo-pair window's menu bar "mbDualImage" into `bar` (File, Edit, Help) and binds every
/// item to the window's handler of the same name. The window keeps the enabling up to date.
void mbDualImage(QMenuBar *bar, class frmDualImages *window);
