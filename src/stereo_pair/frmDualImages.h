#pragma once

#include "app/WorkWindow.h"

/// @brief The "Dual Images" window: a stereo pair to an anaglyph.
class frmDualImages : public WorkWindow
{
    Q_OBJECT

public:
    frmDualImages();

    /// Opens the document waiting in Module1::gFolderItem (after the save question) and clears it.
    void OpenHandedDocument();

protected:
    void forgetWindow() override;
};

/// The open window, or a new one, shown.
class frmDualImages *frmDualImages();
/// The open window, or nullptr: never builds one.
class frmDualImages *frmDualImagesIfOpen();
