#pragma once

#include "picture/Picture.h"

#include <QDialog>
#include <QPoint>

#include <optional>

class CardCanvas;
class QLabel;
class QPainter;
class QPushButton;
class QSlider;

/// @brief The modal "Alignment" dialog: the right picture drawn half transparent over the left one,
///        both stretched to the canvas, and two sliders that shift the right one in source pixels.
///
/// The sliders open at the shift handed in. "&Set Alignment" gives the sliders' shift; "&Cancel"
/// (Escape) gives nothing, and the caller keeps its shift.
class frmAlignment : public QDialog
{
    Q_OBJECT

public:
    /// @throws NilObjectException when a picture is missing.
    frmAlignment(const Picture &left, const Picture &right, QPoint shift, QWidget *parent = nullptr);

    /// The shift "&Set Alignment" closed the dialog with; nothing until then, and nothing after "&Cancel".
    std::optional<QPoint> chosenShift() const { return myChosenShift; }

    QPushButton *cancelButton = nullptr;
    QPushButton *setAlignmentButton = nullptr;
    CardCanvas *previewCanvas = nullptr;
    QSlider *xShiftSlider = nullptr;
    QLabel *xShiftLabel = nullptr; ///< the horizontal shift; a click sets it back to 0
    QLabel *yShiftLabel = nullptr; ///< the vertical shift; a click sets it back to 0
    QSlider *yShiftSlider = nullptr;

    /// Source pixels per canvas pixel, across and down.
    int scaleX() const { return xScale; }
    int scaleY() const { return yScale; }

    void OnSetAlignmentClicked();
    void OnPreviewPaint(QPainter &g);
    /// Either slider moved.
    void OnShiftChanged();
    bool OnXShiftLabelMouseDown(int x, int y);
    void OnXShiftLabelMouseUp(int x, int y);
    bool OnYShiftLabelMouseDown(int x, int y);
    void OnYShiftLabelMouseUp(int x, int y);
    /// Draws the left copy and, over it at the sliders' shift, the half-transparent right copy.
    void UpdateCanvas(QPainter &g);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    /// Makes the two canvas-size copies of the pair.
    void CreateFullPicts(const Picture &left, const Picture &right);
    /// Sets both sliders' steps and ranges for the pair's size, and their positions to `shift`.
    void SetSliders(QSize picture, QPoint shift);

    Picture pLeft;
    Picture pRight; ///< with alpha: drawn at 128 / 255 over the left copy
    int xScale = 1;
    int yScale = 1;
    std::optional<QPoint> myChosenShift;
};
