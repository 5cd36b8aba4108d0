#pragma once

class QMenuBar;
class frmDepthmapCreator;

/// Builds the depth-map creator's menu bar "mbCreateDepthmap" into `bar` (File: open, save, use; Help)
/// and binds every item to the creator's handler of the same name. No item is ever disabled.
void mbCreateDepthmap(QMenuBar *bar, class frmDepthmapCreator *window);
