#pragma once

class QMenuBar;
class frmDepthmapAnaglyph;

/// Builds the depth-map window's menu bar "mbDepthmap" into `bar` (File, Edit, Help) and binds every item
/// to the window's handler of the same name. The window keeps the enabling up to date.
void mbDepthmap(QMenuBar *bar, class frmDepthmapAnaglyph *window);
