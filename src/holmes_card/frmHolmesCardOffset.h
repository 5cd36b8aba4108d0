#pragma once

#include "cHolmesCard.h"

#include "picture/Picture.h"

#include <QDialog>

#include <optional>

class CardCanvas;
class QPainter;
class QPushButton;
class QSlider;

/// Which part of an over-sized picture a card's boxes show: the percent of the overhang cut away at the
/// left and at the top.
struct OffsetPercents
{
    int x = 0;
    int y = 0;

    bool operator==(const OffsetPercents &) const = default;
};

/// @brief The modal "Holmes Card Offset" dialog: reduced previews of both boxes, and two sliders that
///        choose which part of an over-sized picture the boxes show, in percent of the overhang.
///
/// It works on the pair and the card it is handed (only the box size is read), with the sliders at the
/// percents handed in. "Set and Close" (Return) gives the sliders' percents; "Cancel" (Escape) gives
/// nothing, and the caller keeps its percents.
/// @code
///   frmHolmesCardOffset dialog(pLeft, pRight, card, {xOffset, yOffset}, this);
///   Ui().showModal(dialog);
///   if (const std::optional<OffsetPercents> chosen = dialog.chosenOffsets())
///       xOffset = chosen->x;
/// @endcode
class frmHolmesCardOffset : public QDialog
{
    Q_OBJECT

public:
    /// @throws NilObjectException when a picture is missing.
    frmHolmesCardOffset(const Picture &left, const Picture &right, const cHolmesCard &card, OffsetPercents offsets,
                        QWidget *parent = nullptr);

    /// The percents "Set and Close" closed the dialog with; nothing until then, and nothing after "Cancel".
    std::optional<OffsetPercents> chosenOffsets() const { return myChosenOffsets; }

    CardCanvas *leftBoxCanvas = nullptr;
    CardCanvas *rightBoxCanvas = nullptr;
    QSlider *xOffsetSlider = nullptr; ///< in preview pixels
    QPushButton *setAndCloseButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QSlider *yOffsetSlider = nullptr; ///< in preview pixels

    /// The previews, both of the size reduced from the left picture.
    const Picture &leftPreview() const { return pLeft; }
    const Picture &rightPreview() const { return pRight; }

    void OnLeftBoxPaint(QPainter &g);
    void OnRightBoxPaint(QPainter &g);
    /// Either slider moved.
    void OnOffsetChanged();
    void OnSetAndCloseClicked();
    /// Sets both sliders' ranges and positions from the previews and the percents handed in.
    void setScrollValue();

private:
    void CreateControls();
    /// Sizes the boxes for the card's box and makes the previews of the pair.
    void MakePreviews(const Picture &left, const Picture &right, const cHolmesCard &card);
    /// The part of the previews shown: each slider's position while it is enabled.
    QPoint Shown() const;

    Picture pLeft;
    Picture pRight;
    OffsetPercents myOffsets;
    std::optional<OffsetPercents> myChosenOffsets;
};
