#pragma once

#include "CropGeometry.h"

#include "picture/Picture.h"

#include <QDialog>
#include <QRegion>

#include <optional>

class QLabel;
class QPainter;
class QPushButton;

/// How a crop dialog ended, as RunDualPictureCrop gives it to its caller.
enum class CropResult
{
    Cropped,   ///< Module1::gPicture (and gPicture2 unless it was nil) hold the cut-outs
    Cancelled, ///< "Cancel", Escape or the window's close: globals untouched, gHitCancel set
    Failed     ///< the cut-outs could not be made: globals untouched, gHitCancel not set
};

/// Crops Module1::gPicture, and Module1::gPicture2 with the same rectangle when it is not nil, through the
/// modal "Crop" dialog, and says how it ended. Only Cropped changes the pictures, so a caller keeps its
/// own when it gets anything else:
/// @code
///   Module1::gPicture = left.copy();
///   Module1::gPicture2 = right.copy();            // or a nil Picture to crop one picture
///   if (RunDualPictureCrop(this) == CropResult::Cropped) {
///       left = Module1::gPicture;
///       right = Module1::gPicture2;
///   }
/// @endcode
/// Callers that test Module1::gHitCancel clear it first, as with every picture dialog; the dialog only
/// ever sets it.
/// @throws NilObjectException when Module1::gPicture is nil (the caller checks for a picture first).
CropResult RunDualPictureCrop(QWidget *parent);

/// @brief The modal "Crop" dialog: a fitted preview of one picture, or of a pair seen one through the
///        other, on which the user draws a rectangle; "Crop and Close" cuts it out of each picture.
/// @note Reads Module1::gPicture and gPicture2 when it is made and writes them only after a successful
///       crop. The preview is composed once; a drag repaints only where the rectangle was and is.
class frmDualPictureCrop : public QDialog
{
    Q_OBJECT

public:
    explicit frmDualPictureCrop(QWidget *parent = nullptr);

    QWidget *Canvas1 = nullptr;
    QPushButton *PushButton1 = nullptr; ///< "Crop and Close"
    QPushButton *PushButton2 = nullptr; ///< "Cancel"
    QLabel *Label1 = nullptr;           ///< "Width:"
    QLabel *Label2 = nullptr;           ///< "Height:"

    /// The preview's scale and size.
    const CropPreviewFit &fit() const { return myFit; }
    /// The composed preview, at the preview size.
    const Picture &preview() const { return pPreview; }
    /// The rectangle shown, if any.
    const std::optional<CropSelection> &selection() const { return mySelection; }
    CropResult outcome() const { return myOutcome; }

    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_MouseDrag(int x, int y);
    void Canvas1_MouseUp(int x, int y);
    void Canvas1_Paint(QPainter &g);
    void PushButton1_Action();
    /// "Cancel", and the window's own close: sets Module1::gHitCancel and closes.
    void PushButton2_Action();

    /// Escape and the window manager's close end here as "Cancel".
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Event_Open();
    void Canvas1_Open();
    void PlaceControls();
    /// Repaints where the last rectangle was drawn and where the current one is.
    void RefreshSelection();

    CropPreviewFit myFit;
    Picture pPreview;
    std::optional<CropSelection> mySelection;
    int mx = 0;
    int my = 0;
    QRegion myPainted;
    CropResult myOutcome = CropResult::Cancelled;
};
