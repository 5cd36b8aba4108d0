#pragma once

#include "DepthmapCanvas.h"

#include "app_ui/DocumentWindow.h"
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
    QLabel *depthmapCaption = nullptr;
    DepthmapCanvas *depthmapCanvas = nullptr;
    QLabel *pictureCaption = nullptr;
    DepthmapCanvas *pictureCanvas = nullptr;
    QGroupBox *optionsBox = nullptr;
    QLabel *depthCaption = nullptr;
    QLabel *depthValueLabel = nullptr;
    QSlider *depthSlider = nullptr; ///< 1 to 10
    QFrame *optionsSeparator = nullptr;
    QCheckBox *scaleToPictureBox = nullptr; ///< "Scale Depthmap to Picture"
    QCheckBox *invertBox = nullptr;         ///< "Invert Depthmap"
    QFrame *midpointSwatch = nullptr;
    QLabel *midpointCaption = nullptr;
    QSlider *midpointSlider = nullptr; ///< 0 to 255
    QComboBox *glassesMenu = nullptr;
    QCheckBox *blurBox = nullptr;        ///< "Blur Depthmap"
    QSlider *blurRadiusSlider = nullptr; ///< 1 to 100
    QLabel *resultCaption = nullptr;
    DepthmapCanvas *resultCanvas = nullptr;
    QPushButton *fullScreenButton = nullptr; ///< "View Full Screen"
    QProgressBar *convertProgress = nullptr;
    QPushButton *convertButton = nullptr;
    QCheckBox *printScaledBox = nullptr; ///< "Print Scaled to Fit"

    // Control handlers.
    bool OnDepthmapCanvasMouseDown(int x, int y);
    void OnDepthmapCanvasPaint(QPainter &g);
    void OnDepthmapCanvasMouseUp(int x, int y);
    void OnDepthmapCanvasDrop(const QString &file);
    bool OnPictureCanvasMouseDown(int x, int y);
    void OnPictureCanvasPaint(QPainter &g);
    void OnPictureCanvasMouseUp(int x, int y);
    void OnPictureCanvasDrop(const QString &file);
    void OnDepthChanged();
    void OnInvertToggled();
    void OnMidpointChanged();
    void OnBlurToggled();
    void OnResultCanvasPaint(QPainter &g);
    bool OnResultCanvasMouseDown(int x, int y);
    void OnResultCanvasMouseUp(int x, int y);
    void OnFullScreenClicked();
    void OnConvertClicked();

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
    void CreateInputAreas(QWidget *content);
    void CreateOptionsBox(QWidget *content);
    void CreateResultArea(QWidget *content);
    void ConnectControls();
    /// Keeps each control's distance to the edges it is tied to, for a content area of `size`.
    void ApplyAnchors(const QSize &size);
    /// The file for the depth-map open dialog: titled and starting among the sample depth maps.
    QString AskForDepthmapFile();
    /// The depth map, or the picture, from `file` (see LoadInput); false when it did not load, and the
    /// window keeps what it had.
    bool TakeDepthmap(const QString &file);
    bool TakePicture(const QString &file);
    /// A picture file opened as the user asked and normalised; nil when it does not decode (after
    /// "Error opening picture.") or the user chose not to open it.
    Picture LoadInput(const QString &file);
};

/// The open window, or a new one, shown.
class frmDepthmapAnaglyph *frmDepthmapAnaglyph();

/// The open window, or nullptr: never builds one.
class frmDepthmapAnaglyph *frmDepthmapAnaglyphIfOpen();
