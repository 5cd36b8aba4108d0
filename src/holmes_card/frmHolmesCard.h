#pragma once

#include "cHolmesCard.h"

#include "app_ui/DocumentWindow.h"
#include "picture/Picture.h"
#include "picture_files/PictureBudget.h"

#include <QPoint>
#include <QString>

#include <optional>

class CardCanvas;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPainter;
class QPushButton;

/// @brief The "Holmes Card" window: a stereo pair (two pictures, one side-by-side picture or an MPO
///        file) composed into a Holmes stereo view card, shown, saved and printed.
/// @note The whole state lives here and is gone when the window closes. Every load through a dialog,
///       every crop and turn, every option and every return from a dialog calls Convert, which composes
///       a new card when both pictures exist. A card is composed aside and replaces the shown one only
///       when it is complete.
class frmHolmesCard : public DocumentWindow
{
    Q_OBJECT

public:
    frmHolmesCard();

    // The card maker's state.
    Picture pLeft;
    Picture pRight;
    Picture pImage;  ///< the card; nil until the first composition
    int xOffset = 0; ///< percent of the overhang cut at the left, with the offset option
    int yOffset = 0; ///< percent of the overhang cut at the top
    int XAlignment = 0;
    int YAlignment = 0;
    /// The layout cards are composed with; the editor's under "Custom Layout", a fresh default otherwise.
    cHolmesCard cardLayout;
    QString DefaultName;

    // Controls, by their place in the window.
    QLabel *leftPictureCaption = nullptr; ///< "Left Image"
    CardCanvas *leftPictureCanvas = nullptr;
    QLabel *rightPictureCaption = nullptr; ///< "Right Image"
    CardCanvas *rightPictureCanvas = nullptr;
    QLabel *cardCaption = nullptr; ///< "Converted Image"
    CardCanvas *cardCanvas = nullptr;
    QPushButton *fullScreenButton = nullptr; ///< "View Full Screen"
    QGroupBox *optionsBox = nullptr;
    QPushButton *offsetButton = nullptr; ///< "Offset"
    QCheckBox *offsetBox = nullptr;      ///< the offset option
    QCheckBox *alignmentBox = nullptr;   ///< the alignment option
    QPushButton *alignmentButton = nullptr;
    QPushButton *layoutButton = nullptr;
    QComboBox *layoutMenu = nullptr; ///< "Default Layout", "Custom Layout"

    // Control handlers.
    bool OnLeftCanvasMouseDown(int x, int y);
    void OnLeftCanvasPaint(QPainter &g);
    void OnLeftCanvasMouseUp(int x, int y);
    void OnLeftCanvasDrop(const QString &file);
    bool OnRightCanvasMouseDown(int x, int y);
    void OnRightCanvasMouseUp(int x, int y);
    void OnRightCanvasPaint(QPainter &g);
    void OnRightCanvasDrop(const QString &file);
    void OnCardCanvasPaint(QPainter &g);
    bool OnCardCanvasMouseDown(int x, int y);
    void OnCardCanvasMouseUp(int x, int y);
    void OnFullScreenClicked();
    void OnOffsetClicked();
    void OnOffsetBoxToggled();
    void OnAlignmentBoxToggled();
    void OnAlignmentClicked();
    /// "Layout": the layout editor on `cardLayout`, then a new composition however the editor was left.
    void OnLayoutClicked();
    void OnLayoutMenuChanged();

    // Window events.
    void Event_EnableMenuItems();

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
    bool _mnuHolmesRotate90CW_Action();
    bool _mnuHolmesRotateRight90CW_Action();
    bool _mnuCropWithAlignment_Action();

    // Work methods.
    /// Composes the card when both pictures exist; under "Default Layout" from fresh default settings.
    void Convert();
    void OpenLeftImage();
    void OpenRightImage();
    /// Fills both sides from the two views of an MPO file, names the window after it and composes;
    /// `sayWhenViewsFail` as in TellMpoFailure. Gives why nothing was filled (None when both sides
    /// were); Declined leaves the window as it was.
    OpenFailure OpenMyMPOFile(const QString &file, bool sayWhenViewsFail = true);
    void mCrop();
    /// `cardLayout` becomes a new card with the default settings.
    void SetCustomDefaults();
    void OpenSideBySide();
    void mCropAlign();
    /// A file name up to its first "." (the whole name without one; empty for a name starting with ".").
    static QString CleanDefaultName(const QString &name);

protected:
    bool SaveDocument() override;
    void forgetWindow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Side
    {
        Left,
        Right
    };
    Picture &PictureOf(Side side);
    CardCanvas *CanvasOf(Side side);
    /// The open dialog and the load of one side (or of both, for an MPO file), then the composition.
    void OpenSideImage(Side side);
    /// Loads `file` into `side`, an MPO file into both sides, and says "Error opening picture." when the
    /// side is left empty; false when the user chose not to open it, which changes nothing.
    bool LoadIntoSide(Side side, const QString &file);
    /// A file dropped on one side's area: loaded and shown, nothing composed.
    void DropOnSide(Side side, const QString &file);
    /// The crop dialog on the pair, the right picture shifted by `alignment` when one is given (which the
    /// crop then takes over), and a new composition from the cropped pair.
    void CropPair(std::optional<QPoint> alignment);
    /// Turns one side's picture a quarter turn clockwise and composes.
    void RotateSide(Side side);
    /// Composes a card from `left` and `right` with the window's settings and shows it; a layout that
    /// cannot be drawn goes to the error report and leaves the shown card and the unsaved state alone.
    void ComposeFrom(const Picture &left, const Picture &right);
    /// The name proposed for saving from an opened file's name.
    void SetDefaultNameFromFile(const QString &file);
    /// The window title: "Holmes Card - " and the file's name, with the unsaved mark's place.
    void SetTitleFromFile(const QString &file);
    /// Draws one side's preview: its picture fitted to the area, or the invitation to click.
    void PaintSide(QPainter &g, CardCanvas *canvas, const Picture &picture);

    void CreateControls();
    void CreatePictureAreas(QWidget *content);
    void CreateOptionsBox(QWidget *content);
    /// Keeps each control's distance to the edges it is tied to, for a content area of `size`.
    void ApplyAnchors(const QSize &size);
};

/// The open window, or a new one, shown.
class frmHolmesCard *frmHolmesCard();
/// The open window, or nullptr: never builds one.
class frmHolmesCard *frmHolmesCardIfOpen();
