#pragma once

class QMenuBar;
class frmSingleImage;

/// Builds the single-image window's menus (File, Edit, Help) into `bar`, each item a QAction named
/// after it and bound to the window's action of that name. The selection and conversion items are
/// made but stay disabled until their actions exist.
void mbSingleImage(QMenuBar *bar, class frmSingleImage *w);
