#pragma once

#include "picture/CropGeometry.h"

#include "picture/Picture.h"

#include <QDialog>
#include <QRegion>

#include <optional>

class QLabel;
class QPainter;
class QPushButton;

/// How a crop dialog ended.
enum class CropResult
{
    Cropped,   ///< the cut-outs are in the outcome
    Cancelled, ///< "Cancel", Escape or the window's close
    Failed     ///< the cut-outs could not be made
};

/// @brief What a crop dialog gives back: the cut-outs only when it ended Cropped, so a caller keeps its
///        own pictures on anything else.
struct CropOutcome
{
    CropResult result = CropResult::Cancelled;
    Picture first;
    Picture second; ///< nil when only one picture was cropped
};

/// Crops `first`, and `second` with the same rectangle when it is not nil, through the modal "Crop"
/// dialog.
/// @throws NilObjectException when `first` is nil (the caller checks for a picture first).
CropOutcome RunDualPictureCrop(QWidget *parent, const Picture &first, const Picture &second = {});

/// @brief The modal "Crop" dialog: a fitted preview of one picture, or of a pair seen one through the
///        other, on which the user draws a rectangle; "Crop and Close" cuts it out of each picture.
/// @note The pictures are shared with the caller, never changed; the preview is composed once, and a drag
///       repaints only where the rectangle was and is.
class frmDualPictureCrop : public QDialog
{
    Q_OBJECT

public:
    /// @throws NilObjectException when `first` is nil.
    explicit frmDualPictureCrop(const Picture &first, const Picture &second = {}, QWidget *parent = nullptr);

    QWidget *previewCanvas = nullptr;
    QPushButton *cropButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QLabel *widthLabel = nullptr;
    QLabel *heightLabel = nullptr;

    /// The pictures being cropped, as the caller gave them.
    const Picture &first() const { return myFirst; }
    const Picture &second() const { return mySecond; }

    /// The preview's scale and size.
    const CropPreviewFit &fit() const { return myFit; }
    /// The composed preview, at the preview size.
    const Picture &preview() const { return pPreview; }
    /// The rectangle shown, if any.
    const std::optional<CropSelection> &selection() const { return mySelection; }
    const CropOutcome &outcome() const { return myOutcome; }

    bool OnPreviewMouseDown(int x, int y);
    void OnPreviewMouseDrag(int x, int y);
    void OnPreviewMouseUp(int x, int y);
    void OnPreviewPaint(QPainter &g);
    void OnCropClicked();
    /// "Cancel", and the window's own close.
    void OnCancelClicked();

    /// Escape and the window manager's close end here as "Cancel".
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ComposePreview();
    void PlaceControls();
    /// Repaints where the last rectangle was drawn and where the current one is.
    void RefreshSelection();

    Picture myFirst;
    Picture mySecond;
    CropPreviewFit myFit;
    Picture pPreview;
    std::optional<CropSelection> mySelection;
    QPoint myDragStart;
    QRegion myPainted;
    CropOutcome myOutcome;
};
