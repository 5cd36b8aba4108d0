#pragma once

#include "picture/Picture.h"

#include <QDialog>

class CardCanvas;
class QPainter;
class QPushButton;
class QSlider;

/// @brief The modal "Holmes Card Offset" dialog: reduced previews of both boxes, and two sliders that
///        choose which part of an over-sized picture the boxes show, in percent of the overhang.
///
/// Everything travels through the Module1 globals: the caller puts copies of the pair in gPicture and
/// gPicture2, the card settings in gHolmesCard (only the box size is read) and the two percents in
/// gInteger and gInteger2, runs the dialog, and reads the percents back. "Set and Close" (Return) writes
/// them; "Cancel" (Escape) leaves them as handed in.
/// @code
///   Module1::gInteger = xOffset;
///   Module1::gInteger2 = yOffset;
///   frmHolmesCardOffset dialog(this);
///   Ui().showModal(dialog);
///   xOffset = Module1::gInteger;
/// @endcode
class frmHolmesCardOffset : public QDialog
{
    Q_OBJECT

public:
    /// @throws NilObjectException when a picture or the card settings are missing.
    explicit frmHolmesCardOffset(QWidget *parent = nullptr);

    CardCanvas *Canvas1 = nullptr;      ///< left box
    CardCanvas *Canvas2 = nullptr;      ///< right box
    QSlider *Slider1 = nullptr;         ///< horizontal offset, in preview pixels
    QPushButton *PushButton1 = nullptr; ///< "Set and Close"
    QPushButton *PushButton2 = nullptr; ///< "Cancel"
    QSlider *Slider2 = nullptr;         ///< vertical offset, in preview pixels

    /// The previews, both of the size reduced from the left picture.
    const Picture &leftPreview() const { return pLeft; }
    const Picture &rightPreview() const { return pRight; }

    void Canvas1_Paint(QPainter &g);
    void Canvas2_Paint(QPainter &g);
    void Slider1_ValueChanged();
    void PushButton1_Action();
    void PushButton2_Action();
    void Slider2_ValueChanged();
    /// Sets both sliders' ranges and positions from the previews and the two percents.
    void setScrollValue();

private:
    void CreateControls();
    void Event_Open();
    /// The part of the previews shown: each slider's position while it is enabled.
    QPoint Shown() const;

    Picture pLeft;
    Picture pRight;
};
