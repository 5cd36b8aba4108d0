#pragma once

#include "TemporaryPictureFile.h"

#include "app/WorkWindow.h"
#include "picture/Picture.h"

#include <QString>

class PictureCanvas;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;
class QTimer;
class QToolButton;

/// @brief The "Single Image Anaglyph" window: one picture shown at a chosen zoom on a scrolling canvas,
///        with the window fitted to the picture within the screen, and the document commands (open,
///        drop, revert, resize, save, print, close).
/// @note pImageFull is the document at full resolution; pImage is what the canvas shows, pImageFull at
///       the zoom of pmSize. Save, print, full-screen view and "Resize Image" work on the shown picture.
class frmSingleImage : public WorkWindow
{
    Q_OBJECT

public:
    frmSingleImage();

    // The document.
    Picture pImage;
    /// The file the document can be read again from: the opened file, or our temporary PNG of a picture
    /// that came from memory; empty for none.
    QString fOriginalPicture;
    bool isDirty = false;
    QString OriginalFileName = QStringLiteral("New Anaglyph Image");
    Picture pImageFull;
    /// True while mOpenPicturef runs: the zoom handler then does nothing.
    bool pOpen = false;

    // Controls, in the order they are made.
    QGroupBox *GroupBox1 = nullptr; ///< "Selection Tools"
    QToolButton *BevelButton2 = nullptr;
    QToolButton *BevelButton3 = nullptr;
    QToolButton *BevelButton4 = nullptr;
    QPushButton *PushButton1 = nullptr; ///< "Select All"
    QPushButton *btnInvertSelection = nullptr;
    QPushButton *btnClearSelection = nullptr;
    QComboBox *pmSize = nullptr; ///< the zoom
    QCheckBox *cbFeather = nullptr;
    QSlider *sldFeather = nullptr;
    QGroupBox *GroupBox2 = nullptr; ///< "Options"
    QLabel *StaticText1 = nullptr;
    QLabel *StaticText2 = nullptr; ///< the depth shown
    QSlider *Slider1 = nullptr;    ///< the depth
    QComboBox *PopupMenu1 = nullptr;
    QFrame *Rectangle1 = nullptr;
    QPushButton *PushButton2 = nullptr; ///< "&Convert"
    QPushButton *PushButton3 = nullptr; ///< "View Full Screen"
    QProgressBar *pBar = nullptr;
    PictureCanvas *Canvas1 = nullptr;
    QScrollBar *ScrollBar1 = nullptr; ///< horizontal: the picture column at the canvas's left edge
    QScrollBar *ScrollBar2 = nullptr; ///< vertical: the picture row at the canvas's top edge
    QCheckBox *CheckBox1 = nullptr;   ///< "Print Scaled to Fit"
    QTimer *Timer1 = nullptr;
    QToolButton *BevelButton1 = nullptr; ///< "Color Select", outside the window
    QTimer *Timer2 = nullptr;
    QLabel *lblEndSelection = nullptr;

    // Control handlers.
    void pmSize_Change();
    void cbFeather_Action();
    void Slider1_ValueChanged();
    void PushButton3_Action();
    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_Paint(QPainter &g, const QRect &area);
    void Canvas1_DropObject(const QString &file);
    void ScrollBar1_ValueChanged();
    void ScrollBar2_ValueChanged();
    void Timer2_Action();

    // Window events.
    void Event_EnableMenuItems();
    /// The canvas and the scroll bars follow the window's content size.
    void Event_Resized(QSize content);

    // Menu actions.
    bool _mnuOpenPicture_Action();
    bool _mnuDualImageClose_Action();
    bool _FileSavePicture_Action();
    bool _mnuSIHelp_Action();
    bool _mnuPageSetup_Action();
    bool _mnuPrint_Action();
    bool _mnuResizeImage_Action();
    bool _mnuRevert_Action();

    // Work methods.
    /// Sets each scroll bar's range from the picture and canvas sizes; hides a bar whose range is under 2.
    void ResetScrollBars();
    /// Opens a picture file (asking for one when `file` is empty) and makes it the document.
    void mOpenPicturef(const QString &file);
    /// Makes `picture` the document; `file` is where it came from, empty when it came from memory (it is
    /// then kept in a temporary PNG file, which becomes the document's file).
    void mOpenPicture(const Picture &picture, const QString &file);
    /// Fits the window to the shown picture within the main screen and centres it.
    void SizeWindow2Picture();
    /// pImage from pImageFull at the zoom of pmSize.
    void SetPictureSize();
    /// The save question; true keeps the window open.
    bool Check4Save();
    bool Modified() const { return isDirty; }
    /// Sets the unsaved state and the title bar's mark with it.
    void setModified(bool value);
    /// The largest content size the window may be dragged to.
    QSize ContentMaximum() const;

protected:
    bool Event_CancelClose(bool appQuitting) override;
    void forgetWindow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    /// Places the controls that follow the window's edges for a content area of `content`.
    void ApplyAnchors(QSize content);
    /// The height the menu bar adds above the content.
    int MenuHeight() const;
    void SetTitleFromFile(const QString &file);

    /// Our temporary PNG behind a document that came from memory; replaced and deleted with it.
    TemporaryPictureFile myOriginalTemporary;
};

/// The open window, or a new one, shown.
class frmSingleImage *frmSingleImage();
/// The open window, or nullptr: never builds one.
class frmSingleImage *frmSingleImageIfOpen();
