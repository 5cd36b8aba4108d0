/*
 * Edits the layout of a Holmes card and previews the empty card it gives. The widgets and the two
 * swatch colours hold the working state; Controls() takes a snapshot of it, which is what gets
 * checked, drawn and saved, and SetControls() writes one back. RenderCard() turns a snapshot that
 * passes the size checks into pCard, and OnPreviewPaint() only shows that picture, so a size typed
 * into a field reaches the preview at the next render. Confirming runs the same checks, stores the
 * chosen card and sets canSave before closing, because done() decides from that flag whether to
 * write the preferences.
 */
#include "frmHolmesLayout.h"

#include "CardCanvas.h"
#include "HolmesLayoutPreferences.h"
#include "PopupGlyphButton.h"
#include "app_ui/ReportingErrors.h"
#include "frmUnitSize.h"

#include "app/Exceptions.h"
#include "app/LayoutFont.h"
#include "app/Module1.h"
#include "app/NumberText.h"
#include "app/UiServices.h"
#include "app/iniClass.h"
#include "app_ui/LayoutControls.h"
#include "picture/ShippedPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

using LayoutControls::InsideBox;
using LayoutControls::MakeCheckBox;
using LayoutControls::MakeGroupBox;
using LayoutControls::MakeLabel;

namespace {

// The place is written in the dialog's coordinates, like the group box's own rectangle, while
// setGeometry() of a child needs the box's coordinates; InsideBox() converts between them. The
// other controls in the group boxes are placed the same way.
QLineEdit *MakeField(QGroupBox *box, const QString &text, const QRect &place)
{
    auto *field = new QLineEdit(text, box);
    field->setGeometry(InsideBox(box, place));
    field->setFont(LayoutFont(QFont(), 12));
    return field;
}

PopupGlyphButton *MakePopup(QGroupBox *box, const QRect &place)
{
    auto *popup = new PopupGlyphButton(box);
    popup->setGeometry(InsideBox(box, place));
    popup->Style = 0;
    return popup;
}

CardCanvas *MakeSwatch(QGroupBox *box, const QRect &place, const QRgb &fill)
{
    auto *swatch = new CardCanvas(box);
    swatch->setGeometry(InsideBox(box, place));
    swatch->setCursor(Qt::PointingHandCursor);
    // The colour is captured by reference, so each paint shows its current value and a change
    // needs only an update(). The caller must therefore pass a variable that lives as long as the
    // swatch is painted, such as the dialog's fill members, never a temporary.
    swatch->Paint = [swatch, &fill](QPainter &g) {
        g.fillRect(swatch->rect(), QColor(fill));
        g.setPen(QColor(0, 0, 0));
        g.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the size given, so a swatch of 72 by 14
        // needs 71 by 13 to keep its right and bottom edges visible.
        g.drawRect(0, 0, swatch->width() - 1, swatch->height() - 1);
    };
    return swatch;
}

} // namespace

frmHolmesLayout::frmHolmesLayout(const cHolmesCard &card, QSize leftPicture, QWidget *parent)
    : QDialog(parent), myCard(card), myLeftPicture(leftPicture)
{
    setWindowTitle(QStringLiteral("Holmes Card Layout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(627, 669);
    CreateControls();
    // Runs inside the constructor, so a missing preference file throws out of the construction,
    // and a message about bad saved sizes appears before the dialog is shown.
    Event_Open();
}

void frmHolmesLayout::CreateControls()
{
    CreateOptionsBox();

    scaledNote = MakeLabel(this, QStringLiteral("Scaled"), QRect(150, 620, 327, 22), Qt::AlignCenter, 12);
    QFont bold = scaledNote->font();
    bold.setBold(true);
    scaledNote->setFont(bold);
    scaledNote->setStyleSheet(QStringLiteral("color: #FF0000"));
    scaledNote->hide();
    previewCanvas = new CardCanvas(this);
    previewCanvas->setGeometry(20, 265, 587, 350);

    setAndCloseButton = new QPushButton(QStringLiteral("Set and Close"), this);
    setAndCloseButton->setGeometry(482, 627, 125, 22);
    setAndCloseButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    cancelButton->setGeometry(20, 627, 80, 22);
    // Push buttons in a dialog are auto-default: one that has the focus would take over Return
    // from "Set and Close". Turning this off here and for "Update Sizes" keeps Return on the
    // default button.
    cancelButton->setAutoDefault(false);

    CreateCardSizeBox();
    CreatePictureSizeBox();

    updateSizesButton = new QPushButton(QStringLiteral("Update Sizes"), this);
    updateSizesButton->setGeometry(225, 14, 120, 22);
    updateSizesButton->setAutoDefault(false);
    presetMenu = new QComboBox(this);
    presetMenu->setGeometry(20, 16, 181, 20);

    // Without these calls the Tab key would follow the order of creation, which differs from the
    // order on screen. Each call links two existing widgets, so the chain stays after all the
    // boxes are built, and a new control has to be inserted between its two neighbours.
    setTabOrder(presetMenu, updateSizesButton);
    setTabOrder(updateSizesButton, cardWidthField);
    setTabOrder(cardWidthField, cardHeightField);
    setTabOrder(cardHeightField, pictureWidthField);
    setTabOrder(pictureWidthField, pictureHeightField);
    setTabOrder(pictureHeightField, dividerWidthField);
    setTabOrder(dividerWidthField, resolutionField);
    setTabOrder(resolutionField, roundedCornersBox);
    setTabOrder(roundedCornersBox, colorChangeBox);
    setTabOrder(colorChangeBox, colorChangeMenu);
    setTabOrder(colorChangeMenu, cardBorderBox);
    setTabOrder(cardBorderBox, pictureBorderBox);
    setTabOrder(pictureBorderBox, cancelButton);
    setTabOrder(cancelButton, setAndCloseButton);

    previewCanvas->Paint = [this](QPainter &g) { OnPreviewPaint(g); };
    connect(setAndCloseButton, &QPushButton::clicked, this, Reporting(this, &frmHolmesLayout::OnSetAndCloseClicked));
    connect(cancelButton, &QPushButton::clicked, this, Reporting(this, &frmHolmesLayout::OnCancelClicked));
    connect(updateSizesButton, &QPushButton::clicked, this, Reporting(this, &frmHolmesLayout::OnUpdateSizesClicked));
    // The activated signal comes only from a choice by the user, also when the same row is chosen
    // again, so choosing the current preset a second time applies it anew.
    connect(presetMenu, &QComboBox::activated, this, Reporting(this, &frmHolmesLayout::OnPresetChosen));
}

void frmHolmesLayout::CreateCardSizeBox()
{
    cardSizeBox = MakeGroupBox(this, QStringLiteral("Card Size in Pixels"), QRect(20, 49, 181, 102), 12);
    cardWidthLabel = MakeLabel(cardSizeBox, QStringLiteral("Width"), InsideBox(cardSizeBox, QRect(35, 80, 65, 19)),
                               Qt::AlignLeft, 12);
    cardHeightLabel = MakeLabel(cardSizeBox, QStringLiteral("Height"), InsideBox(cardSizeBox, QRect(35, 112, 65, 19)),
                                Qt::AlignLeft, 12);
    // The texts given to the size fields are the layout used when nothing has been saved: at the
    // starting 72 dpi, 432 by 288 pixels make a card of 6 by 4 inches.
    cardWidthField = MakeField(cardSizeBox, QStringLiteral("432"), QRect(99, 80, 71, 22));
    cardHeightField = MakeField(cardSizeBox, QStringLiteral("288"), QRect(99, 111, 71, 22));
    cardWidthPopup = MakePopup(cardSizeBox, QRect(178, 84, 14, 14));
    cardHeightPopup = MakePopup(cardSizeBox, QRect(178, 116, 14, 14));

    cardWidthPopup->Click = [this] { SizeFieldMenu(QStringLiteral("Edit Card Width"), cardWidthField); };
    cardHeightPopup->Click = [this] { SizeFieldMenu(QStringLiteral("Edit Card Height"), cardHeightField); };
}

void frmHolmesLayout::CreatePictureSizeBox()
{
    pictureSizeBox = MakeGroupBox(this, QStringLiteral("Picture Size in Pixels"), QRect(225, 49, 382, 102), 12);
    pictureWidthLabel = MakeLabel(pictureSizeBox, QStringLiteral("Width"),
                                  InsideBox(pictureSizeBox, QRect(240, 80, 65, 19)), Qt::AlignLeft, 12);
    pictureHeightLabel = MakeLabel(pictureSizeBox, QStringLiteral("Height"),
                                   InsideBox(pictureSizeBox, QRect(240, 112, 65, 19)), Qt::AlignLeft, 12);
    pictureWidthField = MakeField(pictureSizeBox, QStringLiteral("198"), QRect(304, 80, 80, 22));
    pictureHeightField = MakeField(pictureSizeBox, QStringLiteral("230"), QRect(304, 111, 80, 22));
    dividerWidthLabel = MakeLabel(pictureSizeBox, QStringLiteral("Divider Width"),
                                  InsideBox(pictureSizeBox, QRect(413, 80, 90, 19)), Qt::AlignLeft, 12);
    dividerWidthField = MakeField(pictureSizeBox, QStringLiteral("10"), QRect(508, 79, 80, 22));
    resolutionLabel = MakeLabel(pictureSizeBox, QStringLiteral("Resolution"),
                                InsideBox(pictureSizeBox, QRect(413, 112, 90, 19)), Qt::AlignLeft, 12);
    resolutionField = MakeField(pictureSizeBox, QStringLiteral("72"), QRect(508, 111, 44, 22));
    dpiLabel = MakeLabel(pictureSizeBox, QStringLiteral("dpi"), InsideBox(pictureSizeBox, QRect(557, 112, 31, 20)),
                         Qt::AlignCenter);
    pictureWidthPopup = MakePopup(pictureSizeBox, QRect(389, 83, 14, 14));
    pictureHeightPopup = MakePopup(pictureSizeBox, QRect(389, 115, 14, 14));

    pictureWidthPopup->Click = [this] { SizeFieldMenu(QStringLiteral("Edit Picture Width"), pictureWidthField); };
    pictureHeightPopup->Click = [this] { SizeFieldMenu(QStringLiteral("Edit Picture Height"), pictureHeightField); };
}

void frmHolmesLayout::CreateOptionsBox()
{
    optionsBox = MakeGroupBox(this, QStringLiteral("Options"), QRect(20, 163, 587, 90), 12);
    // The swatches keep references to dividerFill and backgroundFill, which PickSwatchColor() and
    // SetControls() change in place.
    dividerColorSwatch = MakeSwatch(optionsBox, QRect(163, 220, 72, 14), dividerFill);
    backgroundColorSwatch = MakeSwatch(optionsBox, QRect(163, 196, 72, 14), backgroundFill);
    dividerColorLabel = MakeLabel(optionsBox, QStringLiteral("Divider Color"),
                                  InsideBox(optionsBox, QRect(35, 216, 117, 20)), Qt::AlignLeft);
    backgroundColorLabel = MakeLabel(optionsBox, QStringLiteral("Background Color"),
                                     InsideBox(optionsBox, QRect(35, 192, 117, 20)), Qt::AlignLeft);
    pictureBorderBox = MakeCheckBox(optionsBox, QStringLiteral("Picture Border"),
                                    InsideBox(optionsBox, QRect(475, 217, 113, 20)), false);
    cardBorderBox =
        MakeCheckBox(optionsBox, QStringLiteral("Card Border"), InsideBox(optionsBox, QRect(475, 192, 113, 20)), false);
    roundedCornersBox = MakeCheckBox(optionsBox, QStringLiteral("Rounded Corners"),
                                     InsideBox(optionsBox, QRect(287, 192, 132, 20)), false);
    colorChangeBox = MakeCheckBox(optionsBox, QString(), InsideBox(optionsBox, QRect(287, 217, 18, 20)), false);
    colorChangeMenu = new QComboBox(optionsBox);
    colorChangeMenu->setGeometry(InsideBox(optionsBox, QRect(309, 216, 130, 20)));
    // The row number itself is stored as the card's ColorChangeType, 0 for the first and 1 for the
    // second, so reordering the rows would change the meaning of saved layouts.
    colorChangeMenu->addItems({QStringLiteral("Black & White"), QStringLiteral("Sepia")});
    colorChangeMenu->setCurrentIndex(0);
    // Matches the check box, which starts unchecked; OnColorChangeClicked() and SetControls() keep
    // the two in step later.
    colorChangeMenu->setEnabled(false);

    dividerColorSwatch->MouseDown = [this](int x, int y) { return OnDividerSwatchMouseDown(x, y); };
    dividerColorSwatch->MouseUp = [this](int x, int y) { OnDividerSwatchMouseUp(x, y); };
    backgroundColorSwatch->MouseDown = [this](int x, int y) { return OnBackgroundSwatchMouseDown(x, y); };
    backgroundColorSwatch->MouseUp = [this](int x, int y) { OnBackgroundSwatchMouseUp(x, y); };
    // Only the user's changes run the handlers: the code that sets a box or a row renders afterwards
    // itself, so that one action never shows a size message twice.
    for (QCheckBox *option : {pictureBorderBox, cardBorderBox, roundedCornersBox})
        connect(option, &QCheckBox::clicked, this, Reporting(this, &frmHolmesLayout::OnOptionClicked));
    connect(colorChangeBox, &QCheckBox::clicked, this, Reporting(this, &frmHolmesLayout::OnColorChangeClicked));
}

// ---- Control handlers ----

bool frmHolmesLayout::OnDividerSwatchMouseDown(int, int)
{
    return true;
}

void frmHolmesLayout::OnDividerSwatchMouseUp(int, int)
{
    PickSwatchColor(dividerColorSwatch, dividerFill, QStringLiteral("Select Divider Color"));
}

bool frmHolmesLayout::OnBackgroundSwatchMouseDown(int, int)
{
    return true;
}

void frmHolmesLayout::OnBackgroundSwatchMouseUp(int, int)
{
    PickSwatchColor(backgroundColorSwatch, backgroundFill, QStringLiteral("Select Background Color"));
}

// Works on a copy of the colour, so a cancelled picker leaves the swatch and the card as they
// were. The new colour is stored before RenderCard(), which reads it through Controls().
void frmHolmesLayout::PickSwatchColor(CardCanvas *swatch, QRgb &fill, const QString &prompt)
{
    QColor colour(fill);
    if (!Ui().selectColor(this, colour, prompt))
        return;
    fill = colour.rgb();
    swatch->update();
    RenderCard();
}

void frmHolmesLayout::OnOptionClicked()
{
    RenderCard();
}

void frmHolmesLayout::OnColorChangeClicked()
{
    colorChangeMenu->setEnabled(colorChangeBox->isChecked());
    RenderCard();
}

void frmHolmesLayout::OnPreviewPaint(QPainter &g)
{
    // Stays nil until a first layout passes the checks. A later refusal keeps the earlier card, so
    // the preview can then differ from the fields.
    if (pCard.isNull())
        return;
    const QSize area = previewCanvas->size();
    const LayoutPreviewFit fit = FitLayoutPreview(pCard.size(), QSizeF(area));
    // The whole area is composed off screen and drawn in one go. Both branches below fill the
    // buffer first, since its initial content is not to be relied on.
    Picture buffer = NewPictureToOverwrite(area.width(), area.height());
    {
        QPainter b(&buffer);
        // A scaled card is stretched into the fitted rectangle with smoothing, on grey; otherwise
        // only the rectangle's corner is used and the card is drawn pixel for pixel, on white.
        if (fit.scaled) {
            buffer.fill(qRgb(0x77, 0x77, 0x77));
            b.setRenderHint(QPainter::SmoothPixmapTransform);
            b.drawImage(fit.place, pCard);
        } else {
            buffer.fill(qRgb(0xFF, 0xFF, 0xFF));
            b.drawImage(fit.place.topLeft(), pCard);
        }
    }
    g.drawImage(QPoint(0, 0), buffer);
    // Judged from the field texts at each paint, not from the card drawn, so the mark can change
    // before the next render. On the 587 by 350 canvas it is placed at (561, 324), over whatever
    // the buffer shows there.
    if (Check4ResolutionWarning())
        g.drawImage(QPoint(area.width() - 26, area.height() - 26), LowRes24());
}

void frmHolmesLayout::OnSetAndCloseClicked()
{
    // A layout the preview refuses would reach the card maker as a card it cannot draw: the same checks
    // stop it here, with their message, and nothing is written.
    if (const std::optional<QString> problem = FirstLayoutSizeProblem(ReadLayoutSizes(Controls().sizes))) {
        Ui().msgBox(*problem);
        return;
    }
    // Starting from the card handed in keeps anything it carries beyond the settings replaced
    // below.
    cHolmesCard card = myCard;
    card.CardWidth = IntFromText(cardWidthField->text());
    card.CardHeight = IntFromText(cardHeightField->text());
    card.PictureWidth = IntFromText(pictureWidthField->text());
    card.PictureHeight = IntFromText(pictureHeightField->text());
    card.DividerWidth = IntFromText(dividerWidthField->text());
    card.Resolution = IntFromText(resolutionField->text());
    card.CardBorder = cardBorderBox->isChecked();
    card.PictureBorder = pictureBorderBox->isChecked();
    card.BackgroundColor = backgroundFill;
    card.DividerColor = dividerFill;
    card.RoundedCorners = roundedCornersBox->isChecked();
    card.ColorChange = colorChangeBox->isChecked();
    card.ColorChangeType = colorChangeMenu->currentIndex();
    myChosenCard = card;
    // Must be set before accept(), which calls done() at once, and done() reads the flag to decide
    // on saving.
    canSave = true;
    accept();
}

void frmHolmesLayout::OnCancelClicked()
{
    canSave = false;
    reject();
}

// Changes only the field's text, and only when a size was chosen; the preview follows with "Update
// Sizes". The resolution as typed at this moment goes to the unit dialog along with the field's
// current value.
void frmHolmesLayout::SizeFieldMenu(const QString &caption, QLineEdit *field)
{
    QMenu menu;
    menu.addAction(caption);
    if (!Ui().contextMenu(menu, QCursor::pos()))
        return;
    frmUnitSize dialog(Val(field->text()), Val(resolutionField->text()), this);
    Ui().showModal(dialog);
    if (const std::optional<double> pixels = dialog.chosenPixels())
        field->setText(QString::number(TruncateToInteger(*pixels)));
}

void frmHolmesLayout::OnUpdateSizesClicked()
{
    RenderCard();
}

void frmHolmesLayout::OnPresetChosen()
{
    SetDefaults();
    RenderCard();
}

// ---- Window events ----

void frmHolmesLayout::Event_Open()
{
    // The presets come first because LoadSavedValues() may fall back on SetDefaults(), which reads
    // the selected row; an empty menu has row -1, and the size boxes would stay disabled.
    FillDefaultsPopup();
    LoadSavedValues();
    RenderCard();
}

// Accepting, cancelling, Escape and the close box all end here, which makes it the one place where
// saving is decided.
void frmHolmesLayout::done(int result)
try {
    // Closed first: a preference file that cannot be written is reported, but never keeps the user in a
    // dialog whose layout the card has already taken.
    QDialog::done(result);
    Event_Close();
} catch (...) {
    ReportCaughtError();
}

void frmHolmesLayout::Event_Close()
{
    if (!canSave)
        return;
    if (!Module1::myINI)
        throw NilObjectException(QStringLiteral("There is no preference file to keep the card layout in."));
    // The widgets outlive the closing of the window, so the controls can still be read here.
    SaveHolmesLayout(*Module1::myINI, Controls());
}

// ---- Methods ----

void frmHolmesLayout::RenderCard()
{
    // The sizes are converted once, so the numbers checked are the ones drawn. When a check fails,
    // the function returns before touching pCard or the "Scaled" note, and the two keep matching
    // each other.
    const LayoutSizes sizes = ReadLayoutSizes(Controls().sizes);
    if (const std::optional<QString> problem = FirstLayoutSizeProblem(sizes)) {
        Ui().msgBox(*problem);
        return;
    }
    pCard = DrawEmptyCard(sizes, Controls());
    // "Scaled" follows the card shown, which only a render changes.
    scaledNote->setVisible(FitLayoutPreview(pCard.size(), QSizeF(previewCanvas->size())).scaled);
    previewCanvas->update();
}

void frmHolmesLayout::LoadSavedValues()
{
    if (!Module1::myINI)
        throw NilObjectException(QStringLiteral("There is no preference file to read the card layout from."));
    const std::optional<LayoutEditorState> saved = LoadHolmesLayout(*Module1::myINI);
    if (!saved) {
        // The menu is on row 0 at this point, so this leaves the starting texts in place and the
        // size fields open for editing.
        SetDefaults();
        return;
    }
    SetControls(*saved);
}

void frmHolmesLayout::SetDefaults()
{
    // Locks the sizes first and opens them again for row 0 alone: a disabled group box disables
    // the fields in it, so the sizes of a preset cannot be edited until row 0 is chosen. Rendering
    // is left to the caller.
    cardSizeBox->setEnabled(false);
    pictureSizeBox->setEnabled(false);
    updateSizesButton->setEnabled(false);
    const int row = presetMenu->currentIndex();
    if (row < 0)
        return;
    if (row == 0) {
        cardSizeBox->setEnabled(true);
        pictureSizeBox->setEnabled(true);
        updateSizesButton->setEnabled(true);
        return;
    }
    // The row number selects the preset, so the order of LayoutPresetNames() must agree with the
    // numbers ApplyLayoutPreset() expects.
    SetControls(ApplyLayoutPreset(Controls(), row));
}

bool frmHolmesLayout::Check4ResolutionWarning() const
{
    return LowResolutionWarning(pictureWidthField->text(), pictureHeightField->text(), myLeftPicture);
}

void frmHolmesLayout::FillDefaultsPopup()
{
    // Filling a combo box changes its current row; blocking its signals keeps that from looking
    // like a choice to anything connected to it.
    const QSignalBlocker quiet(presetMenu);
    presetMenu->addItems(LayoutPresetNames());
    presetMenu->setCurrentIndex(0);
}

LayoutEditorState frmHolmesLayout::Controls() const
{
    LayoutEditorState controls;
    // The sizes stay text, as typed, and are known only by position. This order must match the
    // fields array in SetControls(), or a width would come back as a height.
    controls.sizes = {cardWidthField->text(),     cardHeightField->text(),   pictureWidthField->text(),
                      pictureHeightField->text(), dividerWidthField->text(), resolutionField->text()};
    controls.backColor = backgroundFill;
    controls.dividerColor = dividerFill;
    controls.cardBorder = cardBorderBox->isChecked();
    controls.pictureBorder = pictureBorderBox->isChecked();
    controls.colorChange = colorChangeBox->isChecked();
    controls.roundedCorners = roundedCornersBox->isChecked();
    controls.colorChangeType = colorChangeMenu->currentIndex();
    return controls;
}

void frmHolmesLayout::SetControls(const LayoutEditorState &controls)
{
    QLineEdit *fields[] = {cardWidthField,     cardHeightField,   pictureWidthField,
                           pictureHeightField, dividerWidthField, resolutionField};
    // The bound is the number of sizes in the state, so the array above needs a field for each of
    // them.
    for (size_t i = 0; i < controls.sizes.size(); ++i)
        fields[i]->setText(controls.sizes[i]);
    backgroundFill = controls.backColor;
    dividerFill = controls.dividerColor;
    backgroundColorSwatch->update();
    dividerColorSwatch->update();
    cardBorderBox->setChecked(controls.cardBorder);
    pictureBorderBox->setChecked(controls.pictureBorder);
    colorChangeBox->setChecked(controls.colorChange);
    roundedCornersBox->setChecked(controls.roundedCorners);
    // A saved kind other than 1 falls back to row 0, so a stored 7 selects "Black & White" instead
    // of leaving the menu without a row.
    colorChangeMenu->setCurrentIndex(controls.colorChangeType == 1 ? 1 : 0);
    // Needed here because setChecked() does not emit clicked, so OnColorChangeClicked() does not
    // run; it has to follow the setChecked() call whose result it reads.
    colorChangeMenu->setEnabled(colorChangeBox->isChecked());
}
