#include "frmHolmesLayout.h"

#include "CardCanvas.h"
#include "HolmesLayoutPreferences.h"
#include "PopupGlyphButton.h"
#include "app/NumberText.h"
#include "cHolmesCard.h"
#include "frmUnitSize.h"

#include "app/Exceptions.h"
#include "app/LayoutFont.h"
#include "app/Module1.h"
#include "app/UiServices.h"
#include "app/iniClass.h"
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

namespace {

/// Controls inside a group box are given in window coordinates; this places them in the box.
QRect InBox(const QGroupBox *box, const QRect &place)
{
    return place.translated(-box->pos());
}

QLabel *MakeLabel(QGroupBox *box, const QString &text, const QRect &place, int points)
{
    auto *label = new QLabel(text, box);
    label->setGeometry(InBox(box, place));
    label->setFont(points > 0 ? LayoutFont(QFont(), points) : QFont());
    return label;
}

QLineEdit *MakeField(QGroupBox *box, const QString &text, const QRect &place)
{
    auto *field = new QLineEdit(text, box);
    field->setGeometry(InBox(box, place));
    field->setFont(LayoutFont(QFont(), 12));
    return field;
}

QCheckBox *MakeCheckBox(QGroupBox *box, const QString &caption, const QRect &place)
{
    auto *check = new QCheckBox(caption, box);
    check->setGeometry(InBox(box, place));
    check->setFont(QFont());
    return check;
}

QGroupBox *MakeGroupBox(QWidget *parent, const QString &caption, const QRect &place)
{
    auto *box = new QGroupBox(caption, parent);
    box->setGeometry(place);
    box->setFont(LayoutFont(box->font(), 12));
    return box;
}

PopupGlyphButton *MakeTriangle(QGroupBox *box, const QRect &place)
{
    auto *triangle = new PopupGlyphButton(box);
    triangle->setGeometry(InBox(box, place));
    triangle->Style = 0;
    return triangle;
}

CardCanvas *MakeSwatch(QGroupBox *box, const QRect &place, const QRgb &fill)
{
    auto *swatch = new CardCanvas(box);
    swatch->setGeometry(InBox(box, place));
    swatch->setCursor(Qt::PointingHandCursor);
    swatch->Paint = [swatch, &fill](QPainter &g) {
        g.fillRect(swatch->rect(), QColor(fill));
        g.setPen(QColor(0, 0, 0));
        g.setBrush(Qt::NoBrush);
        g.drawRect(0, 0, swatch->width() - 1, swatch->height() - 1);
    };
    return swatch;
}

} // namespace

frmHolmesLayout::frmHolmesLayout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Holmes Card Layout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(627, 669);
    CreateControls();
    Event_Open();
}

void frmHolmesLayout::CreateControls()
{
    GroupBox3 = MakeGroupBox(this, QStringLiteral("Options"), QRect(20, 163, 587, 90));
    Rectangle2 = MakeSwatch(GroupBox3, QRect(163, 220, 72, 14), Rectangle2Fill);
    Rectangle1 = MakeSwatch(GroupBox3, QRect(163, 196, 72, 14), Rectangle1Fill);
    StaticText41 = MakeLabel(GroupBox3, QStringLiteral("Divider Color"), QRect(35, 216, 117, 20), 0);
    StaticText4 = MakeLabel(GroupBox3, QStringLiteral("Background Color"), QRect(35, 192, 117, 20), 0);
    CheckBox2 = MakeCheckBox(GroupBox3, QStringLiteral("Picture Border"), QRect(475, 217, 113, 20));
    CheckBox1 = MakeCheckBox(GroupBox3, QStringLiteral("Card Border"), QRect(475, 192, 113, 20));
    CheckBox4 = MakeCheckBox(GroupBox3, QStringLiteral("Rounded Corners"), QRect(287, 192, 132, 20));
    CheckBox3 = MakeCheckBox(GroupBox3, QString(), QRect(287, 217, 18, 20));
    PopupMenu2 = new QComboBox(GroupBox3);
    PopupMenu2->setGeometry(InBox(GroupBox3, QRect(309, 216, 130, 20)));
    PopupMenu2->setFont(QFont());
    PopupMenu2->addItems({QStringLiteral("Black & White"), QStringLiteral("Sepia")});
    PopupMenu2->setCurrentIndex(0);
    PopupMenu2->setEnabled(false);

    Label6 = new QLabel(QStringLiteral("Scaled"), this);
    Label6->setGeometry(150, 620, 327, 22);
    QFont bold = LayoutFont(QFont(), 12);
    bold.setBold(true);
    Label6->setFont(bold);
    Label6->setStyleSheet(QStringLiteral("color: #FF0000"));
    Label6->setAlignment(Qt::AlignCenter);
    Label6->hide();
    Canvas1 = new CardCanvas(this);
    Canvas1->setGeometry(20, 265, 587, 350);

    PushButton1 = new QPushButton(QStringLiteral("Set and Close"), this);
    PushButton1->setGeometry(482, 627, 125, 22);
    PushButton1->setDefault(true);
    PushButton2 = new QPushButton(QStringLiteral("Cancel"), this);
    PushButton2->setGeometry(20, 627, 80, 22);
    PushButton2->setAutoDefault(false);

    GroupBox1 = MakeGroupBox(this, QStringLiteral("Card Size in Pixels"), QRect(20, 49, 181, 102));
    Label1 = MakeLabel(GroupBox1, QStringLiteral("Width"), QRect(35, 80, 65, 19), 12);
    Label2 = MakeLabel(GroupBox1, QStringLiteral("Height"), QRect(35, 112, 65, 19), 12);
    TextField1 = MakeField(GroupBox1, QStringLiteral("432"), QRect(99, 80, 71, 22));
    TextField2 = MakeField(GroupBox1, QStringLiteral("288"), QRect(99, 111, 71, 22));
    tlxPopupTriangle1 = MakeTriangle(GroupBox1, QRect(178, 84, 14, 14));
    tlxPopupTriangle2 = MakeTriangle(GroupBox1, QRect(178, 116, 14, 14));

    GroupBox2 = MakeGroupBox(this, QStringLiteral("Picture Size in Pixels"), QRect(225, 49, 382, 102));
    Label3 = MakeLabel(GroupBox2, QStringLiteral("Width"), QRect(240, 80, 65, 19), 12);
    Label4 = MakeLabel(GroupBox2, QStringLiteral("Height"), QRect(240, 112, 65, 19), 12);
    TextField3 = MakeField(GroupBox2, QStringLiteral("198"), QRect(304, 80, 80, 22));
    TextField4 = MakeField(GroupBox2, QStringLiteral("230"), QRect(304, 111, 80, 22));
    Label5 = MakeLabel(GroupBox2, QStringLiteral("Divider Width"), QRect(413, 80, 90, 19), 12);
    TextField5 = MakeField(GroupBox2, QStringLiteral("10"), QRect(508, 79, 80, 22));
    Label7 = MakeLabel(GroupBox2, QStringLiteral("Resolution"), QRect(413, 112, 90, 19), 12);
    TextField6 = MakeField(GroupBox2, QStringLiteral("72"), QRect(508, 111, 44, 22));
    Label8 = MakeLabel(GroupBox2, QStringLiteral("dpi"), QRect(557, 112, 31, 20), 0);
    Label8->setAlignment(Qt::AlignCenter);
    tlxPopupTriangle3 = MakeTriangle(GroupBox2, QRect(389, 83, 14, 14));
    tlxPopupTriangle4 = MakeTriangle(GroupBox2, QRect(389, 115, 14, 14));

    PushButton3 = new QPushButton(QStringLiteral("Update Sizes"), this);
    PushButton3->setGeometry(225, 14, 120, 22);
    PushButton3->setAutoDefault(false);
    PopupMenu1 = new QComboBox(this);
    PopupMenu1->setGeometry(20, 16, 181, 20);

    setTabOrder(PopupMenu1, PushButton3);
    setTabOrder(PushButton3, TextField1);
    setTabOrder(TextField1, TextField2);
    setTabOrder(TextField2, TextField3);
    setTabOrder(TextField3, TextField4);
    setTabOrder(TextField4, TextField5);
    setTabOrder(TextField5, TextField6);
    setTabOrder(TextField6, CheckBox4);
    setTabOrder(CheckBox4, CheckBox3);
    setTabOrder(CheckBox3, PopupMenu2);
    setTabOrder(PopupMenu2, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, PushButton2);
    setTabOrder(PushButton2, PushButton1);

    Rectangle2->MouseDown = [this](int x, int y) { return Rectangle2_MouseDown(x, y); };
    Rectangle2->MouseUp = [this](int x, int y) { Rectangle2_MouseUp(x, y); };
    Rectangle1->MouseDown = [this](int x, int y) { return Rectangle1_MouseDown(x, y); };
    Rectangle1->MouseUp = [this](int x, int y) { Rectangle1_MouseUp(x, y); };
    Canvas1->Paint = [this](QPainter &g) { Canvas1_Paint(g); };
    tlxPopupTriangle1->Click = [this] { tlxPopupTriangle1_Click(); };
    tlxPopupTriangle2->Click = [this] { tlxPopupTriangle2_Click(); };
    tlxPopupTriangle3->Click = [this] { tlxPopupTriangle3_Click(); };
    tlxPopupTriangle4->Click = [this] { tlxPopupTriangle4_Click(); };
    // Only the user's changes run the handlers: the code that sets a box or a row renders afterwards
    // itself, so that one action never shows a size message twice.
    connect(CheckBox2, &QCheckBox::clicked, this, &frmHolmesLayout::CheckBox2_Action);
    connect(CheckBox1, &QCheckBox::clicked, this, &frmHolmesLayout::CheckBox1_Action);
    connect(CheckBox4, &QCheckBox::clicked, this, &frmHolmesLayout::CheckBox4_Action);
    connect(CheckBox3, &QCheckBox::clicked, this, &frmHolmesLayout::CheckBox3_Action);
    connect(PushButton1, &QPushButton::clicked, this, &frmHolmesLayout::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &frmHolmesLayout::PushButton2_Action);
    connect(PushButton3, &QPushButton::clicked, this, &frmHolmesLayout::PushButton3_Action);
    connect(PopupMenu1, &QComboBox::activated, this, &frmHolmesLayout::PopupMenu1_Change);
}

// ---- Control handlers ----

bool frmHolmesLayout::Rectangle2_MouseDown(int, int)
{
    return true;
}

void frmHolmesLayout::Rectangle2_MouseUp(int, int)
{
    PickSwatchColor(Rectangle2, Rectangle2Fill, QStringLiteral("Select Divider Color"));
}

bool frmHolmesLayout::Rectangle1_MouseDown(int, int)
{
    return true;
}

void frmHolmesLayout::Rectangle1_MouseUp(int, int)
{
    PickSwatchColor(Rectangle1, Rectangle1Fill, QStringLiteral("Select Background Color"));
}

void frmHolmesLayout::PickSwatchColor(CardCanvas *swatch, QRgb &fill, const QString &prompt)
{
    QColor colour(fill);
    if (!Ui().selectColor(this, colour, prompt))
        return;
    fill = colour.rgb();
    swatch->update();
    RenderCard();
}

void frmHolmesLayout::CheckBox2_Action()
{
    RenderCard();
}

void frmHolmesLayout::CheckBox1_Action()
{
    RenderCard();
}

void frmHolmesLayout::CheckBox4_Action()
{
    RenderCard();
}

void frmHolmesLayout::CheckBox3_Action()
{
    PopupMenu2->setEnabled(CheckBox3->isChecked());
    RenderCard();
}

void frmHolmesLayout::Canvas1_Paint(QPainter &g)
{
    if (pCard.isNull())
        return;
    const QSize area = Canvas1->size();
    const LayoutPreviewFit fit = FitLayoutPreview(pCard.size(), QSizeF(area));
    Picture buffer = NewPictureToOverwrite(area.width(), area.height());
    {
        QPainter b(&buffer);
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
    if (Check4ResolutionWarning())
        g.drawImage(QPoint(area.width() - 26, area.height() - 26), LowRes24());
}

void frmHolmesLayout::PushButton1_Action()
{
    // A layout the preview refuses would reach the card maker as a card it cannot draw: the same checks
    // stop it here, with their message, and nothing is written.
    if (const std::optional<QString> problem = FirstLayoutSizeProblem(ReadLayoutSizes(Controls().sizes))) {
        Ui().msgBox(*problem);
        return;
    }
    if (!Module1::gHolmesCard)
        throw NilObjectException(QStringLiteral("The layout dialog has no card settings to set."));
    cHolmesCard &card = *Module1::gHolmesCard;
    card.CardWidth = IntFromText(TextField1->text());
    card.CardHeight = IntFromText(TextField2->text());
    card.PictureWidth = IntFromText(TextField3->text());
    card.PictureHeight = IntFromText(TextField4->text());
    card.DividerWidth = IntFromText(TextField5->text());
    card.Resolution = IntFromText(TextField6->text());
    card.CardBorder = CheckBox1->isChecked();
    card.PictureBorder = CheckBox2->isChecked();
    card.BackgroundColor = Rectangle1Fill;
    card.DividerColor = Rectangle2Fill;
    card.RoundedCorners = CheckBox4->isChecked();
    card.ColorChange = CheckBox3->isChecked();
    card.ColorChangeType = PopupMenu2->currentIndex();
    canSave = true;
    accept();
}

void frmHolmesLayout::PushButton2_Action()
{
    canSave = false;
    reject();
}

void frmHolmesLayout::tlxPopupTriangle1_Click()
{
    SizeFieldMenu(QStringLiteral("Edit Card Width"), TextField1);
}

void frmHolmesLayout::tlxPopupTriangle2_Click()
{
    SizeFieldMenu(QStringLiteral("Edit Card Height"), TextField2);
}

void frmHolmesLayout::tlxPopupTriangle3_Click()
{
    SizeFieldMenu(QStringLiteral("Edit Picture Width"), TextField3);
}

void frmHolmesLayout::tlxPopupTriangle4_Click()
{
    SizeFieldMenu(QStringLiteral("Edit Picture Height"), TextField4);
}

void frmHolmesLayout::SizeFieldMenu(const QString &caption, QLineEdit *field)
{
    QMenu menu;
    menu.addAction(caption);
    if (!Ui().contextMenu(menu, QCursor::pos()))
        return;
    Module1::gDouble = Val(field->text());
    Module1::gDouble2 = Val(TextField6->text());
    Module1::gHitCancel = false;
    {
        frmUnitSize dialog(this);
        Ui().showModal(dialog);
    }
    if (Module1::gHitCancel)
        return;
    field->setText(QString::number(TruncateToInteger(Module1::gDouble)));
}

void frmHolmesLayout::PushButton3_Action()
{
    RenderCard();
}

void frmHolmesLayout::PopupMenu1_Change()
{
    SetDefaults();
    RenderCard();
}

// ---- Window events ----

void frmHolmesLayout::Event_Open()
{
    FillDefaultsPopup();
    LoadSavedValues();
    RenderCard();
}

void frmHolmesLayout::done(int result)
{
    // Closed first: a preference file that cannot be written is reported, but never keeps the user in a
    // dialog whose layout the card has already taken.
    QDialog::done(result);
    Event_Close();
}

void frmHolmesLayout::Event_Close()
{
    if (!canSave)
        return;
    if (!Module1::myINI)
        throw NilObjectException(QStringLiteral("There is no preference file to keep the card layout in."));
    SaveHolmesLayout(*Module1::myINI, Controls());
}

// ---- Methods ----

void frmHolmesLayout::RenderCard()
{
    const LayoutSizes sizes = ReadLayoutSizes(Controls().sizes);
    if (const std::optional<QString> problem = FirstLayoutSizeProblem(sizes)) {
        Ui().msgBox(*problem);
        return;
    }
    pCard = DrawEmptyCard(sizes, Controls());
    // "Scaled" follows the card shown, which only a render changes.
    Label6->setVisible(FitLayoutPreview(pCard.size(), QSizeF(Canvas1->size())).scaled);
    Canvas1->update();
}

void frmHolmesLayout::LoadSavedValues()
{
    if (!Module1::myINI)
        throw NilObjectException(QStringLiteral("There is no preference file to read the card layout from."));
    const std::optional<LayoutControls> saved = LoadHolmesLayout(*Module1::myINI);
    if (!saved) {
        SetDefaults();
        return;
    }
    SetControls(*saved);
}

void frmHolmesLayout::SetDefaults()
{
    GroupBox1->setEnabled(false);
    GroupBox2->setEnabled(false);
    PushButton3->setEnabled(false);
    const int row = PopupMenu1->currentIndex();
    if (row < 0)
        return;
    if (row == 0) {
        GroupBox1->setEnabled(true);
        GroupBox2->setEnabled(true);
        PushButton3->setEnabled(true);
        return;
    }
    SetControls(ApplyLayoutPreset(Controls(), row));
}

bool frmHolmesLayout::Check4ResolutionWarning() const
{
    return LowResolutionWarning(TextField3->text(), TextField4->text(), QSize(Module1::gInteger, Module1::gInteger2));
}

void frmHolmesLayout::FillDefaultsPopup()
{
    const QSignalBlocker quiet(PopupMenu1);
    PopupMenu1->addItems(LayoutPresetNames());
    PopupMenu1->setCurrentIndex(0);
}

LayoutControls frmHolmesLayout::Controls() const
{
    LayoutControls controls;
    controls.sizes = {TextField1->text(), TextField2->text(), TextField3->text(),
                      TextField4->text(), TextField5->text(), TextField6->text()};
    controls.backColor = Rectangle1Fill;
    controls.dividerColor = Rectangle2Fill;
    controls.cardBorder = CheckBox1->isChecked();
    controls.pictureBorder = CheckBox2->isChecked();
    controls.colorChange = CheckBox3->isChecked();
    controls.roundedCorners = CheckBox4->isChecked();
    controls.colorChangeType = PopupMenu2->currentIndex();
    return controls;
}

void frmHolmesLayout::SetControls(const LayoutControls &controls)
{
    QLineEdit *fields[] = {TextField1, TextField2, TextField3, TextField4, TextField5, TextField6};
    for (size_t i = 0; i < controls.sizes.size(); ++i)
        fields[i]->setText(controls.sizes[i]);
    Rectangle1Fill = controls.backColor;
    Rectangle2Fill = controls.dividerColor;
    Rectangle1->update();
    Rectangle2->update();
    CheckBox1->setChecked(controls.cardBorder);
    CheckBox2->setChecked(controls.pictureBorder);
    CheckBox3->setChecked(controls.colorChange);
    CheckBox4->setChecked(controls.roundedCorners);
    PopupMenu2->setCurrentIndex(controls.colorChangeType == 1 ? 1 : 0);
    PopupMenu2->setEnabled(CheckBox3->isChecked());
}
