#pragma once

#include "DepthmapCanvas.h"

#include "app/DocumentWindow.h"
#include "picture/DepthmapConvert.h"
#include "picture/Picture.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QProgressBar;
class QPushButton;
class QSlider;

/// @brief The "Depthmap Anaglyph" window: a grey depth map and a picture, converted on "&Convert" into
///        an anaglyph whose left view each pixel's depth moves sideways.
/// @note The inputs come from open dialogs, drops, the random-dot generator or the single-image window
///       (SetupFromSingleImage); the options are read only when "&Convert" runs, and the result is the
///       window's one document (saved, printed, cropped, asked about on close).
class frmDepthmapAnaglyph : public DocumentWindow
{
    Q_OBJECT

public:
    frmDepthmapAnaglyph();

    // The workspace's state.
    Picture pDepth;  ///< the depth map as loaded: grey, brighter is nearer
    Picture pSource; ///< the picture to convert
    Picture pImage;  ///< the converted anaglyph
    QString OriginalFilename = QStringLiteral("New Anaglyph Image");

    // Controls, by their place in the window.
    QLabel *StaticText1 = nullptr;
    DepthmapCanvas *Canvas1 = nullptr; ///< depth-map preview
    QLabel *StaticText2 = nullptr;
    DepthmapCanvas *Canvas2 = nullptr; ///< picture preview
    QGroupBox *GroupBox1 = nullptr;
    QLabel *StaticText4 = nullptr;
    QLabel *StaticText5 = nullptr; ///< the depth value
    QSlider *Slider1 = nullptr;    ///< depth 1 to 10
    QFrame *Separator1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; ///< "Scale Depthmap to Picture"
    QCheckBox *CheckBox2 = nullptr; ///< "Invert Depthmap"
    QFrame *Rectangle1 = nullptr;   ///< the midpoint's grey
    QLabel *StaticText6 = nullptr;
    QSlider *Slider2 = nullptr;      ///< midpoint 0 to 255
    QComboBox *PopupMenu1 = nullptr; ///< glasses
    QCheckBox *CheckBox4 = nullptr;  ///< "Blur Depthmap"
    QSlider *Slider3 = nullptr;      ///< blur radius 1 to 100
    QLabel *StaticText3 = nullptr;
    DepthmapCanvas *Canvas3 = nullptr;  ///< result preview
    QPushButton *PushButton1 = nullptr; ///< "View Full Screen"
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *PushButton2 = nullptr; ///< "&Convert"
    QCheckBox *CheckBox3 = nullptr;     ///< "Print Scaled to Fit"

    // Control handlers.
    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_Paint(QPainter &g);
    void Canvas1_MouseUp(int x, int y);
    void Canvas1_Open();
    void Canvas1_DropObject(const QString &file);
    bool Canvas2_MouseDown(int x, int y);
    void Canvas2_Paint(QPainter &g);
    void Canvas2_MouseUp(int x, int y);
    void Canvas2_Open();
    void Canvas2_DropObject(const QString &file);
    void Slider1_ValueChanged();
    void CheckBox2_Action();
    void Slider2_ValueChanged();
    void CheckBox4_Action();
    void Canvas3_Paint(QPainter &g);
    bool Canvas3_MouseDown(int x, int y);
    void Canvas3_MouseUp(int x, int y);
    void PushButton1_Action();
    void PushButton2_Action();

    // Window events.
    void Event_EnableMenuItems();

    // Menu actions.
    bool _FileSavePicture_Action();
    bool _mnuSIDMHelp_Action();
    bool _mnuOpenDepthmap_Action();
    bool _mnuOpenPicture_Action();
    bool _mnuPageSetup_Action();
    bool _mnuPrint_Action();
    bool _mnuDepthCropConverted_Action();
    bool _mnuCreateDepthmap_Action();

    /// Takes over a depth map, a picture and a save name from the single-image window. Converts nothing:
    /// the result and the options stay as they were.
    void SetupFromSingleImage(const Picture &depth, const Picture &picture, const QString &name);

    /// The options as the controls hold them now.
    DepthmapOptions CurrentOptions() const;

protected:
    bool SaveDocument() override;
    void forgetWindow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Convert();
    void OpenDepthmap();
    void OpenPicture();
    void CreateRandomImage();
    void CropConverted();
    /// Draws a new depth map in the creator, over the picture as a tracing overlay.
    void mCreateDepthmap();
    /// Opens the creator on the depth map.
    void mEditDepthmap();
    /// Shows the creator modally on `edit` (nil: a new drawing) over the picture, and takes its depth map.
    void RunCreator(const Picture &edit);

    void CreateControls();
    /// Keeps each control's distance to the edges it is tied to, for a content area of `size`.
    void ApplyAnchors(const QSize &size);
    /// The file for the depth-map open dialog: titled and starting among the sample depth maps.
    QString AskForDepthmapFile();
    /// A picture file opened as the user asked and normalised; nil when it does not decode (after
    /// "Error opening picture.") or the user chose not to open it.
    Picture LoadInput(const QString &file);
};

/// The open window, or a new one, shown.
class frmDepthmapAnaglyph *frmDepthmapAnaglyph();

/// The open window, or nullptr: never builds one.
class frmDepthmapAnaglyph *frmDepthmapAnaglyphIfOpen();
