/*
 * Works out what the layout editor shows from plain values: texts go in, and checked sizes, a
 * drawn card or a placement come out. The order to keep is ReadLayoutSizes, then
 * FirstLayoutSizeProblem, and DrawEmptyCard only when no problem came back; FitLayoutPreview can
 * then place a card of that size. DrawEmptyCard draws from the numeric sizes it is handed and
 * takes only colours and options from the editor state, so the caller has to keep the two in step.
 * The functions share nothing but constants.
 */
#include "HolmesLayoutRules.h"

#include "CardComposer.h"
#include "app/NumberText.h"
#include "cHolmesCard.h"

#include "picture/ShippedPictures.h"

#include <QPainter>

#include <cmath>

namespace {

// One row of the preset table. The sizes follow the order of LayoutEditorState::sizes, because
// ApplyLayoutPreset copies them by index, and they are texts because the controls hold texts.
struct LayoutPreset
{
    const char *name;
    std::array<const char *, 6> sizes;
    /// The 170 mm cards: white card, black divider, card border on.
    bool whiteCard;
};

// clang-format off
constexpr std::array<LayoutPreset, 6> kPresets{{
    {"4 x 6 Inch (72 dpi)",    {"432",  "288",  "198",  "230",  "10", "72"},  false},
    {"4 x 6 Inch (150 dpi)",   {"900",  "600",  "412",  "479",  "20", "150"}, false},
    {"4 x 6 Inch (300 dpi)",   {"1800", "1200", "825",  "958",  "41", "300"}, false},
    {"4 x 6 Inch (600 dpi)",   {"3600", "2400", "1650", "1916", "83", "600"}, false},
    {"170mm x 76mm (72 dpi)",  {"396",  "216",  "180",  "180",  "3",  "72"},  true},
    {"170mm x 76mm (300 dpi)", {"1650", "900",  "750",  "750",  "12", "300"}, true},
}};
// clang-format on

constexpr QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);
constexpr QRgb kBlack = qRgb(0, 0, 0);

/// A one-pixel black outline on the edge of a `size` picture.
void DrawOutline(QPainter &g, QSize size)
{
    // With a one-pixel pen drawRect covers one column and one row more than the size it is given,
    // hence the - 1: a card 10 pixels wide gets its lines in columns 0 and 9.
    g.setPen(QPen(QColor(kBlack), 1));
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

} // namespace

QStringList LayoutPresetNames()
{
    // "Custom" takes row 0 and so moves each preset one row down: kPresets[0] is row 1, which
    // ApplyLayoutPreset undoes with row - 1.
    QStringList names{QStringLiteral("Custom")};
    for (const LayoutPreset &preset : kPresets)
        names << QString::fromLatin1(preset.name);
    return names;
}

LayoutEditorState ApplyLayoutPreset(LayoutEditorState controls, int row)
{
    // This has to come before the cast to size_t below, where row 0 would turn -1 into a huge
    // index.
    if (row < 1 || row > int(kPresets.size()))
        return controls;
    const LayoutPreset &preset = kPresets[size_t(row - 1)];
    for (size_t i = 0; i < preset.sizes.size(); ++i)
        controls.sizes[i] = QString::fromLatin1(preset.sizes[i]);
    controls.backColor = preset.whiteCard ? kWhite : kLayoutKhaki;
    controls.dividerColor = preset.whiteCard ? kBlack : kLayoutKhaki;
    controls.cardBorder = preset.whiteCard;
    controls.pictureBorder = false;
    controls.colorChange = false;
    controls.roundedCorners = false;
    return controls;
}

LayoutSizes ReadLayoutSizes(const std::array<QString, 6> &sizes)
{
    return {IntFromText(sizes[0]), IntFromText(sizes[1]), IntFromText(sizes[2]), IntFromText(sizes[3]),
            IntFromText(sizes[4])};
}

std::optional<QString> FirstLayoutSizeProblem(const LayoutSizes &s)
{
    // An empty or non-numeric text has been read as 0, so it is caught by these lower limits and
    // needs no check of its own.
    if (s.cardWidth < 10)
        return QStringLiteral("Bad card size. Please select a card width greater than 9 pixels.");
    if (s.cardWidth > 4000)
        return QStringLiteral("Bad card size. Please select a card width < 4000 pixels.");
    if (s.cardHeight < 10)
        return QStringLiteral("Bad card size. Please select a card height greater than 9 pixels.");
    if (s.cardHeight > 4000)
        return QStringLiteral("Bad card size. Please select a card height < 4000 pixels.");
    if (s.pictureWidth < 5)
        return QStringLiteral("Bad picture size. Please select a picture width greater than 4 pixels.");
    // Twice a saturated width would not fit an int.
    if (qint64(s.cardWidth) < 2 * qint64(s.pictureWidth))
        return QStringLiteral(
            "Bad picture size. Please select a picture size that is less than half the width of the card.");
    if (s.pictureHeight < 5)
        return QStringLiteral("Bad picture size. Please select a picture height greater than 4 pixels.");
    if (s.cardHeight < s.pictureHeight)
        return QStringLiteral(
            "Bad picture size. Please select a picture size that is less than the height of the card.");
    if (s.dividerWidth < 0 || s.dividerWidth > 150)
        return QStringLiteral("Bad divider size. Please select a divider size of at least 0 but less than 151.");
    return std::nullopt;
}

Picture DrawEmptyCard(const LayoutSizes &sizes, const LayoutEditorState &controls)
{
    const QSize cardSize(sizes.cardWidth, sizes.cardHeight);
    const QSize boxSize(sizes.pictureWidth, sizes.pictureHeight);
    Picture card = NewPicture(cardSize.width(), cardSize.height());
    card.fill(controls.backColor);

    // Both boxes look the same, so one is drawn and then placed twice.
    Picture box = NewPicture(boxSize.width(), boxSize.height());
    {
        // The inner block ends this painter before the box is used as a source. The frame is drawn
        // after the mask, so it stays visible on top of it.
        QPainter g(&box);
        if (controls.roundedCorners)
            g.drawImage(QRect(QPoint(0, 0), boxSize), HolmesCardMask());
        if (controls.pictureBorder)
            DrawOutline(g, boxSize);
    }

    // This temporary layout only carries the five sizes into PlaceCard; its colours and options
    // keep their defaults and are not used for drawing here.
    cHolmesCard layout;
    layout.CardWidth = sizes.cardWidth;
    layout.CardHeight = sizes.cardHeight;
    layout.PictureWidth = sizes.pictureWidth;
    layout.PictureHeight = sizes.pictureHeight;
    layout.DividerWidth = sizes.dividerWidth;
    const CardPlacement place = PlaceCard(layout);

    QPainter g(&card);
    g.drawImage(QPoint(int(place.leftX), int(place.top)), box);
    g.drawImage(QPoint(int(place.rightX), int(place.top)), box);
    g.fillRect(QRect(int(place.dividerX), int(place.top), sizes.dividerWidth, sizes.pictureHeight),
               QColor(controls.dividerColor));
    // Drawn last, so that neither the boxes nor the divider can cover the card's edge.
    if (controls.cardBorder)
        DrawOutline(g, cardSize);
    // The painter would otherwise still be active on the card when it is returned.
    g.end();
    return card;
}

LayoutPreviewFit FitLayoutPreview(QSize card, QSizeF area)
{
    const double w = area.width();
    const double h = area.height();
    LayoutPreviewFit fit;
    // A card exactly as wide or as high as the area does not count as fitting and goes on to the
    // reduction.
    if (w > card.width() && h > card.height()) {
        fit.place = QRectF((w - card.width()) / 2, (h - card.height()) / 2, card.width(), card.height());
        return fit;
    }
    // A 432 x 288 card in a 432 x 400 area needs one step: 427.68 x 285.12, placed at (2, 57), the
    // whole parts of 2.16 and 57.44.
    double sw = card.width();
    double sh = card.height();
    // Both sides down to 1 end the reduction, so that no area, however small, can make the loop spin.
    do {
        sw *= 0.99;
        sh *= 0.99;
        ++fit.steps;
    } while (!(w > sw && h > sh) && (sw > 1 || sh > 1));
    fit.place = QRectF(std::trunc((w - sw) / 2), std::trunc((h - sh) / 2), sw, sh);
    fit.scaled = true;
    return fit;
}

bool LowResolutionWarning(const QString &pictureWidth, const QString &pictureHeight, QSize left)
{
    if (left.height() <= 0)
        return false;
    // The comparison uses the real number, without IntFromText's truncation: "198.5" exceeds a
    // picture 198 pixels wide. One side that is too large is enough for the warning.
    if (Val(pictureWidth) > left.width())
        return true;
    return Val(pictureHeight) > left.height();
}
