#pragma once

#include "DualConverter.h"
#include "PreviewCache.h"
#include "PreviewCanvas.h"

#include "app_ui/DocumentWindow.h"
#include "picture/Picture.h"
#include "picture_files/PictureFileIO.h"
#include "picture_ui/PictureOpenQuestion.h"

#include <QList>
#include <QString>

enum class CombinedLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;
class QSlider;
class QTimer;

/// @brief The "Dual Images" window: a left and a right picture, aligned by offsets and converted at once
///        after every change into an anaglyph or a side-by-side or top/bottom picture.
/// @note The whole state of the workspace lives here and is gone when the window closes. Every change of
///       a picture, an offset or an option calls Convert inside the handler that made it.
class frmDualImages : public DocumentWindow
{
    Q_OBJECT

public:
    frmDualImages();

    /// Opens the document waiting in Module1::gFolderItem (after the save question) and clears it; the
    /// window's open event, and what the launcher calls when a document arrives while it is open.
    void OpenHandedDocument();

    // The workspace's state.
    Picture pLeft;
    Picture pRight;
    Picture pImage; ///< the converted picture
    int XAlignment = 0;
    int YAlignment = 0;
    int CompressionQuality = 100;
    /// The file last loaded singly into each side (also when it did not decode); empty is nil. Only
    /// what starts the size equalisation reads them.
    QString fLeft;
    QString fRight;
    QString OriginalFileName = QStringLiteral("New Anaglyph Image");

    // Controls. The two pictures on the left, each under its caption:
    QLabel *leftCaption = nullptr;
    PreviewCanvas *leftPictureCanvas = nullptr;
    QLabel *rightCaption = nullptr;
    PreviewCanvas *rightPictureCanvas = nullptr;
    // What the conversion makes of them, in the "Convert Options" box:
    QGroupBox *convertOptionsBox = nullptr;
    QComboBox *glassesMenu = nullptr; ///< glasses and layouts
    QCheckBox *doubleWidthBox = nullptr;
    QCheckBox *doubleHeightBox = nullptr;
    QCheckBox *blackAndWhiteBox = nullptr;
    QComboBox *channelMenu = nullptr; ///< the channel a black-and-white view is made from
    // The converted picture and the offsets of the right picture around it:
    QLabel *convertedCaption = nullptr;
    PreviewCanvas *convertedPictureCanvas = nullptr;
    QPushButton *fullScreenButton = nullptr;
    QCheckBox *scaledToFitBox = nullptr;        ///< how the converted picture is printed
    PreviewCanvas *sizeWarningCanvas = nullptr; ///< shown while the two pictures differ in size
    QSlider *horizontalOffsetSlider = nullptr;
    QLabel *horizontalOffsetLabel = nullptr; ///< the offset as a number; a click asks for one
    QSlider *verticalOffsetSlider = nullptr;
    QLabel *verticalOffsetLabel = nullptr;
    QTimer *pendingConvertTimer = nullptr; ///< the conversion after a size equalisation

    // Control handlers.
    bool OnLeftCanvasMouseDown(int x, int y);
    void OnLeftCanvasMouseUp(int x, int y);
    void OnLeftCanvasPaint(QPainter &g);
    void OnLeftCanvasDrop(const QString &file);
    bool OnRightCanvasMouseDown(int x, int y);
    void OnRightCanvasMouseUp(int x, int y);
    void OnRightCanvasPaint(QPainter &g);
    void OnRightCanvasDrop(const QString &file);
    /// The glasses, either doubling, or the channel changed: the pair converts again.
    void OnConvertOptionChanged();
    void OnBlackAndWhiteToggled();
    void OnConvertedCanvasPaint(QPainter &g);
    bool OnConvertedCanvasMouseDown(int x, int y);
    void OnConvertedCanvasMouseUp(int x, int y);
    void OnFullScreenClicked();
    void OnHorizontalOffsetChanged();
    void OnVerticalOffsetChanged();
    bool OnHorizontalOffsetLabelMouseDown(int x, int y);
    void OnHorizontalOffsetLabelMouseUp(int x, int y);
    bool OnVerticalOffsetLabelMouseDown(int x, int y);
    void OnVerticalOffsetLabelMouseUp(int x, int y);
    void OnPendingConvertTimer();

    // Window events.
    void Event_EnableMenuItems();
    /// A released key: the arrow keys move the right picture by 1, with Shift by 5.
    void Event_KeyUp(int key);

    // Menu actions.
    bool _FileSavePicture_Action();
    bool _mnuOpenLeftPicture_Action();
    bool _mnuOpenRightPicture_Action();
    bool _mnuDIHelp_Action();
    bool _mnuPageSetup_Action();
    bool _mnuPrint_Action();
    bool _mnuOpenDualImage_Action();
    bool _mnuOpenMPO_Action();
    bool _mnuCrop_Action();
    bool _mnuDISwapImages_Action();
    bool _mnuDILeftandRightImages_Action();
    bool _mnuDualCropConverted_Action();
    bool _mnuOpenTopBottomFull_Action();
    bool _mnuOpenTopBottomHalf_Action();
    bool _RotateBothImages90CW_Action();
    bool _RotateLeftImagexDegrees_Action();
    bool _RotateRightImagexDegrees_Action();
    bool _FileCompressionQuality_Action();

    // Work methods.
    /// Converts the pair into pImage. `reloadIfSizesDiffer` (after a picture file was loaded into one
    /// side) first brings two pictures of different sizes to one size and converts 100 ms later.
    void Convert(bool reloadIfSizesDiffer);
    void OpenLeftImage();
    void OpenRightImage();
    void SaveSourceImages();
    /// Fills both sides from the two views of an MPO file, then refits the sliders and converts. A
    /// file that is no MPO file is said so; one whose views do not decode says "Error opening picture."
    /// unless `sayWhenViewsFail` is false, where the caller says it. Gives why nothing was filled (None
    /// when both sides were); Declined leaves the window as it was.
    OpenFailure OpenMyMPOFile(const QString &file, bool sayWhenViewsFail = true);
    void mCrop();
    void CropConverted();
    /// Fits the offset sliders to the left picture and sets both offsets to 0; nothing without one.
    void SetSliderScales();
    void DisableEditing();
    void EnableEditing();
    /// Opens one picture that holds both views and splits it into the two sides.
    void OpenCombinedPicture(CombinedLayout layout);

protected:
    bool SaveDocument() override;
    void forgetWindow() override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Side
    {
        Left,
        Right
    };
    /// One side's picture, the file last loaded into it and its preview, so one routine serves both.
    struct SideParts
    {
        Picture &picture;
        QString &file;
        PreviewCanvas *canvas;
    };
    SideParts PartsOf(Side side);
    /// The open dialog and the load of one side, then the conversion. The right side names the save as
    /// soon as its file is read; the left one only once it decoded, and it also names the window and
    /// refits the offset sliders.
    void OpenSideImage(Side side);
    /// A file dropped on one side's preview.
    void DropOnSide(Side side, const QString &file);
    /// Turns one side's picture by the angle the user types; nothing without a picture there.
    void RotateSideByDegrees(Side side);
    /// The offset dialog for one slider, opened at `offset`; the slider takes the answer.
    void AskOffset(QSlider *slider, int offset);

    /// What a large pair's conversion locks, and unlocks after it.
    QList<QWidget *> EditingControls() const;

    void CreateControls();
    void CreatePictureControls();
    void CreateConvertOptions();
    void CreateConvertedControls();
    void ConnectControls();
    /// Keeps each control's distance to the edges it is tied to, for a content area of `size`.
    void ApplyAnchors(const QSize &size);
    /// The window title: "Dual Images - " and the file's name, with the unsaved mark's place.
    void SetTitleFromFile(const QString &file);
    /// A picture file decoded and normalised, then made into what `pass` makes of it in the same work;
    /// nil when it does not decode.
    DecodedPicture LoadSidePicture(const QString &file, const OpenedPass &pass = {});
    /// Repaints a canvas at once.
    static void RefreshNow(PreviewCanvas *canvas);
    /// After either picture changed: the menus follow, and both previews repaint at once.
    void ShowPictures();
    /// After either picture changed: ShowPictures, then the pair converts again.
    void PicturesChanged();
    void PaintSide(QPainter &g, PreviewCanvas *canvas, const Picture &picture, PreviewCache &cache);

    PreviewCache myLeftPreview;
    PreviewCache myRightPreview;
    PreviewCache myResultPreview;
    DualConverter myConverter;
};

/// The open window, or a new one, shown.
class frmDualImages *frmDualImages();
/// The open window, or nullptr: never builds one.
class frmDualImages *frmDualImagesIfOpen();
