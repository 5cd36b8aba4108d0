#include "frmDualImages.h"

#include "DualImageLimits.h"
#include "PlacedPicture.h"
#include "PreviewCanvas.h"
#include "RotatePictureByDegrees.h"
#include "SliderScales.h"
#include "SplitCombinedPicture.h"
#include "ValText.h"
#include "frmCompressionQuality.h"
#include "frmRotateDegree.h"
#include "frmScrollOffset.h"
#include "mbDualImage.h"

#include "app/ErrorReport.h"
#include "app/MenuBarBuilder.h"
#include "app/Module1.h"
#include "app/ShippedPictures.h"
#include "app/SingleWindow.h"
#include "app/UiServices.h"
#include "picture/ColorFilters.h"
#include "picture/ConvertErrorDrawing.h"
#include "picture/FileTypes1.h"
#include "picture/OpenMPOFile.h"
#include "picture/PictureFile.h"
#include "picture/Printing.h"
#include "picture/Rotate90CW.h"
#include "picture/SavePicture.h"
#include "picture/frmDualPictureCrop.h"
#include "picture/frmViewFullScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

const QString kErrorOpening = QStringLiteral("Error opening picture.");

/// An MPO file by the last four characters of its name, whatever their case.
bool IsMPOFile(const QString &file)
{
    return QFileInfo(file).fileName().right(4).toUpper() == QLatin1String(".MPO");
}

QString DefaultSaveName(const QString &file)
{
    return Module1::GetFileName(file) + QStringLiteral(" Anaglyph");
}

/// The one-pixel black frame every preview ends with.
void DrawFrame(QPainter &g, const QSize &size)
{
    g.setPen(QColor(0, 0, 0));
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, size.width() - 1, size.height() - 1);
}

/// New steps and range for an offset slider, and its value back to 0. The range is set with the
/// slider's signals held, so that a value pulled in by a narrower range converts nothing by itself;
/// only the final move to 0 reports, as any other change of the offset does.
void ApplySliderScale(QSlider *slider, const SliderScale &scale)
{
    {
        const QSignalBlocker hold(slider);
        slider->setPageStep(scale.step);
        slider->setSingleStep(scale.step);
        slider->setRange(scale.minimum, scale.maximum);
    }
    slider->setValue(0);
}

} // namespace

class frmDualImages *frmDualImages()
{
    return SingleWindow<class frmDualImages>::get([] { return new class frmDualImages(); });
}

class frmDualImages *frmDualImagesIfOpen()
{
    return SingleWindow<class frmDualImages>::current();
}

frmDualImages::frmDualImages()
{
    mbDualImage(menuBar(), this);
    SetContentSize(QSize(840, 582), true);
    CreateControls();
    setWindowTitle(QStringLiteral("Dual Images[*]"));
    Event_EnableMenuItems();
    OpenHandedDocument();
}

void frmDualImages::forgetWindow()
{
    Timer1->stop();
    SingleWindow<class frmDualImages>::forget(this);
}

// ---- Lifecycle and the unsaved result ----

bool frmDualImages::Event_CancelClose(bool appQuitting)
{
    WorkWindow::Event_CancelClose(appQuitting);
    if (isDirty)
        return Check4Save();
    return false;
}

bool frmDualImages::_mnuDualImageClose_Action()
{
    close();
    return false;
}

void frmDualImages::setModified(bool value)
{
    setWindowModified(value);
    isDirty = value;
}

bool frmDualImages::Check4Save()
{
    if (!Modified())
        return false;
    const QString save = QStringLiteral("Save Anaglyph");
    switch (Ui().question(this, save, save, QStringLiteral("Discard Anaglyph"), QStringLiteral("Cancel"), 3)) {
    case UiServices::Answer::Action:
        // A save that fails keeps the window: closing on it would lose the result the user meant to keep.
        try {
            return !Module1::mSavePicture(pImage, CompressionQuality, QStringLiteral("New Anaglyph Image"));
        } catch (const std::exception &error) {
            ShowErrorReport(error);
            return true;
        }
    case UiServices::Answer::Alternate:
        return false;
    case UiServices::Answer::Cancel:
        break;
    }
    return true;
}

void frmDualImages::OpenHandedDocument()
{
    if (Module1::gFolderItem.isEmpty())
        return;
    const QString file = Module1::gFolderItem;
    Module1::gFolderItem.clear();
    if (!Check4Save())
        OpenMyMPOFile(file);
}

void frmDualImages::SetTitleFromFile(const QString &file)
{
    setWindowTitle(QStringLiteral("Dual Images - ") + QFileInfo(file).fileName() + QStringLiteral("[*]"));
}

// ---- Previews ----

void frmDualImages::RefreshNow(PreviewCanvas *canvas)
{
    canvas->repaint();
}

void frmDualImages::PaintSide(QPainter &g, PreviewCanvas *canvas, const Picture &picture, PreviewCache &cache)
{
    const QSize size = canvas->size();
    if (picture.isNull())
        Module1::Click2LoadSplash(&g, size.width(), size.height(), true);
    else
        cache.Paint(g, size, picture);
    DrawFrame(g, size);
}

void frmDualImages::Canvas1_Paint(QPainter &g)
{
    PaintSide(g, Canvas1, pLeft, myLeftPreview);
}

void frmDualImages::Canvas2_Paint(QPainter &g)
{
    PaintSide(g, Canvas2, pRight, myRightPreview);
}

void frmDualImages::Canvas3_Paint(QPainter &g)
{
    const QSize size = Canvas3->size();
    if (pImage.isNull())
        g.fillRect(QRect(QPoint(0, 0), size), QColor(0xFF, 0xFF, 0xFF));
    else
        myResultPreview.Paint(g, size, pImage);
    DrawFrame(g, size);
}

bool frmDualImages::Canvas3_MouseDown(int, int)
{
    return true;
}

void frmDualImages::Canvas3_MouseUp(int, int)
{
    if (PushButton1->isEnabled())
        PushButton1->click();
}

void frmDualImages::PushButton1_Action()
{
    // The button can be enabled before any result exists (a conversion that found a picture missing).
    if (pImage.isNull())
        return;
    Module1::pFullScreen = pImage;
    frmViewFullScreen();
}

bool frmDualImages::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        ApplyAnchors(static_cast<QResizeEvent *>(event)->size());
    } else if (watched == StaticText4 || watched == StaticText5) {
        // A locked label (a large pair waiting for its conversion) takes no clicks.
        if (!static_cast<QWidget *>(watched)->isEnabled())
            return false;
        const bool horizontal = watched == StaticText4;
        if (event->type() == QEvent::MouseButtonPress) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            return horizontal ? StaticText4_MouseDown(at.x(), at.y()) : StaticText5_MouseDown(at.x(), at.y());
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (horizontal)
                StaticText4_MouseUp(at.x(), at.y());
            else
                StaticText5_MouseUp(at.x(), at.y());
            return true;
        }
    }
    return WorkWindow::eventFilter(watched, event);
}

// ---- Loading ----

Picture frmDualImages::LoadSidePicture(const QString &file)
{
    const Picture decoded = LoadPicture(file);
    return decoded.isNull() ? Picture() : Module1::ConvertPictureTo32Bit(decoded);
}

bool frmDualImages::Canvas1_MouseDown(int, int)
{
    return true;
}

void frmDualImages::Canvas1_MouseUp(int, int)
{
    OpenLeftImage();
}

bool frmDualImages::Canvas2_MouseDown(int, int)
{
    return true;
}

void frmDualImages::Canvas2_MouseUp(int, int)
{
    OpenRightImage();
}

bool frmDualImages::_mnuOpenLeftPicture_Action()
{
    OpenLeftImage();
    return false;
}

bool frmDualImages::_mnuOpenRightPicture_Action()
{
    OpenRightImage();
    return false;
}

void frmDualImages::OpenLeftImage()
{
    const QString file = Ui().openFile(this, FileTypes1::NameFilters({&FileTypes1::AllImages(), &FileTypes1::MPO()}));
    if (file.isEmpty())
        return;
    if (IsMPOFile(file)) {
        OpenMyMPOFile(file);
    } else {
        pLeft = LoadSidePicture(file);
        fLeft = file;
        Event_EnableMenuItems();
    }
    RefreshNow(Canvas1);
    if (pLeft.isNull()) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    SetTitleFromFile(file);
    OriginalFileName = DefaultSaveName(file);
    SetSliderScales();
    Convert(true);
}

void frmDualImages::OpenRightImage()
{
    const QString file = Ui().openFile(this, FileTypes1::NameFilters({&FileTypes1::AllImages(), &FileTypes1::MPO()}));
    if (file.isEmpty())
        return;
    if (IsMPOFile(file)) {
        OpenMyMPOFile(file);
    } else {
        pRight = LoadSidePicture(file);
        fRight = file;
        OriginalFileName = DefaultSaveName(file);
        Event_EnableMenuItems();
    }
    RefreshNow(Canvas2);
    if (pRight.isNull()) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    Convert(true);
}

void frmDualImages::Canvas1_DropObject(const QString &file)
{
    if (file.isEmpty()) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    if (IsMPOFile(file)) {
        OpenMyMPOFile(file);
        return;
    }
    pLeft = LoadSidePicture(file);
    fLeft = file;
    Event_EnableMenuItems();
    if (pLeft.isNull())
        Module1::ShowMessageBox(kErrorOpening, 2);
    RefreshNow(Canvas1);
    SetTitleFromFile(file);
    SetSliderScales();
    const QPointer<class frmDualImages> self(this);
    Module1::DoEvents(-1);
    if (self)
        Convert(true);
}

void frmDualImages::Canvas2_DropObject(const QString &file)
{
    if (file.isEmpty()) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    if (IsMPOFile(file)) {
        OpenMyMPOFile(file);
        return;
    }
    pRight = LoadSidePicture(file);
    fRight = file;
    Event_EnableMenuItems();
    if (pRight.isNull())
        Module1::ShowMessageBox(kErrorOpening, 2);
    RefreshNow(Canvas2);
    const QPointer<class frmDualImages> self(this);
    Module1::DoEvents(-1);
    if (self)
        Convert(true);
}

void frmDualImages::OpenMyMPOFile(const QString &file)
{
    if (Module1::OpenMPOFile(file)) {
        const Picture left = Module1::gPicture;
        const Picture right = Module1::gPicture2;
        pLeft = left;
        // The right view takes the left view's frame, so the pair always has one size.
        pRight = right.size() == left.size() ? right : PlacedPicture(right, left.width(), left.height(), 0, 0);
        Event_EnableMenuItems();
        RefreshNow(Canvas1);
        RefreshNow(Canvas2);
        SetTitleFromFile(file);
        OriginalFileName = DefaultSaveName(file);
    }
    SetSliderScales();
    Convert(false);
}

// ---- Combined pictures ----

namespace {

/// The open dialog of the three split commands offers single pictures only.
QStringList CombinedFilters()
{
    return FileTypes1::NameFilters({&FileTypes1::AllImages()});
}

} // namespace

bool frmDualImages::_mnuOpenDualImage_Action()
{
    OpenCombinedPicture(CombinedLayout::SideBySide);
    return true;
}

bool frmDualImages::_mnuOpenTopBottomHalf_Action()
{
    OpenCombinedPicture(CombinedLayout::TopBottomHalf);
    return true;
}

bool frmDualImages::_mnuOpenTopBottomFull_Action()
{
    OpenCombinedPicture(CombinedLayout::TopBottomFull);
    return true;
}

void frmDualImages::OpenCombinedPicture(CombinedLayout layout)
{
    const QString file = Ui().openFile(this, CombinedFilters());
    if (file.isEmpty()) {
        Convert(false);
        return;
    }
    const Picture combined = LoadSidePicture(file);
    // A picture too small to hold two views is refused like one that does not decode.
    const std::optional<CombinedSplit> views =
        combined.isNull() ? std::nullopt : SplitCombinedPicture(combined, layout);
    if (!views) {
        Module1::ShowMessageBox(kErrorOpening, 2);
        return;
    }
    pLeft = views->left;
    pRight = views->right;
    Event_EnableMenuItems();
    RefreshNow(Canvas1);
    RefreshNow(Canvas2);
    SetTitleFromFile(file);
    OriginalFileName = DefaultSaveName(file);
    Convert(false);
}

bool frmDualImages::_mnuOpenMPO_Action()
{
    const QString file = Ui().openFile(this, FileTypes1::NameFilters({&FileTypes1::MPO()}));
    if (!file.isEmpty())
        OpenMyMPOFile(file);
    return true;
}

// ---- Conversion ----

void frmDualImages::CheckBox1_Action()
{
    Convert(false);
}

void frmDualImages::CheckBox4_Action()
{
    Convert(false);
}

void frmDualImages::CheckBox2_Action()
{
    PopupMenu1->setEnabled(CheckBox2->isChecked());
    Convert(false);
}

void frmDualImages::PopupMenu1_Change()
{
    Convert(false);
}

void frmDualImages::PopupMenu2_Change()
{
    Convert(false);
}

void frmDualImages::Timer1_Action()
{
    Convert(false);
}

void frmDualImages::DisableEditing()
{
    const QList<QWidget *> editing{GroupBox1, Slider1, Slider2, PushButton1, StaticText4, StaticText5};
    for (QWidget *control : editing)
        control->setEnabled(false);
    for (QWidget *control : editing)
        control->repaint();
}

void frmDualImages::EnableEditing()
{
    for (QWidget *control : {static_cast<QWidget *>(GroupBox1), static_cast<QWidget *>(Slider1),
                             static_cast<QWidget *>(Slider2), static_cast<QWidget *>(PushButton1),
                             static_cast<QWidget *>(StaticText4), static_cast<QWidget *>(StaticText5)})
        control->setEnabled(true);
}

void frmDualImages::Convert(bool reloadIfSizesDiffer)
{
    try {
        // Nothing here lets events run: a large pair locks the options only so that the user sees
        // why they do not answer while the placeholder shows.
        const bool large = IsLargeDualPair(pLeft, pRight);
        if (large)
            DisableEditing();

        if (reloadIfSizesDiffer && !pLeft.isNull() && !pRight.isNull() && !fLeft.isEmpty() && !fRight.isEmpty() &&
            pLeft.size() != pRight.size()) {
            // Both pictures are brought to one size as they are now in the window (never re-read from
            // their files, which may be gone or hold something else), and converted a moment later.
            const int width = std::max(pLeft.width(), pRight.width());
            const int height = std::max(pLeft.height(), pRight.height());
            Picture left = PlacedPicture(pLeft, width, height, 0, 0);
            Picture right = PlacedPicture(pRight, width, height, 0, 0);
            pLeft = std::move(left);
            pRight = std::move(right);
            Canvas1->update();
            Canvas2->update();
            Timer1->start();
            Event_EnableMenuItems();
            return;
        }

        if (pLeft.isNull() || pRight.isNull()) {
            EnableEditing();
            return;
        }

        // The old result goes first, so that two full results never have to fit in memory at once.
        pImage = Picture();
        if (large) {
            pImage = pConverting();
            RefreshNow(Canvas3);
        }
        Canvas4->setVisible(pLeft.size() != pRight.size());

        DualConvertOptions options;
        options.xAlignment = XAlignment;
        options.yAlignment = YAlignment;
        options.doubleWidth = CheckBox1->isChecked();
        options.doubleHeight = CheckBox4->isChecked();
        options.blackAndWhite = CheckBox2->isChecked();
        options.channel = PopupMenu1->currentIndex();
        options.glasses = PopupMenu2->currentIndex();
        pImage = myConverter.Convert(pLeft, pRight, options);

        RefreshNow(Canvas3);
        PushButton1->setEnabled(true);
        setModified(true);
        EnableEditing();
    } catch (const std::exception &) {
        pImage = ConvertErrorCopy();
        RefreshNow(Canvas3);
        EnableEditing();
    }
    Event_EnableMenuItems();
}

// ---- Saving and printing ----

bool frmDualImages::_FileSavePicture_Action()
{
    // Only the flag: the title bar's mark stays as the last conversion set it.
    isDirty = !Module1::mSavePicture(pImage, CompressionQuality, OriginalFileName);
    return false;
}

bool frmDualImages::_mnuDILeftandRightImages_Action()
{
    SaveSourceImages();
    return false;
}

void frmDualImages::SaveSourceImages()
{
    const QStringList filters = FileTypes1::NameFilters({&FileTypes1::PNG()});
    const QString left = Ui().saveFile(this, QStringLiteral("Left Image.png"), filters).path;
    if (!left.isEmpty())
        WritePictureFile(pLeft, left, "PNG");
    const QString right = Ui().saveFile(this, QStringLiteral("Right Image.png"), filters).path;
    if (!right.isEmpty())
        WritePictureFile(pRight, right, "PNG");
}

bool frmDualImages::_mnuPageSetup_Action()
{
    Module1::ShowPageSetup();
    return false;
}

bool frmDualImages::_mnuPrint_Action()
{
    Module1::PrintImage(pImage, this, 72, CheckBox3->isChecked());
    return false;
}

bool frmDualImages::_FileCompressionQuality_Action()
{
    Module1::gDouble = CompressionQuality;
    frmCompressionQuality dialog(this);
    Ui().showModal(dialog);
    CompressionQuality = TruncateToInteger(Module1::gDouble);
    return false;
}

// ---- Offsets ----

void frmDualImages::Slider1_ValueChanged()
{
    XAlignment = Slider1->value();
    StaticText4->setText(OffsetLabelText(XAlignment));
    Convert(false);
}

void frmDualImages::Slider2_ValueChanged()
{
    YAlignment = Slider2->value();
    StaticText5->setText(OffsetLabelText(YAlignment));
    Convert(false);
}

void frmDualImages::SetSliderScales()
{
    if (pLeft.isNull())
        return;
    ApplySliderScale(Slider1, SliderScaleFor(pLeft.width(), Canvas3->width()));
    ApplySliderScale(Slider2, SliderScaleFor(pLeft.height(), Canvas3->height()));
}

bool frmDualImages::StaticText4_MouseDown(int, int)
{
    return true;
}

void frmDualImages::StaticText4_MouseUp(int, int)
{
    Module1::gDouble = XAlignment;
    frmScrollOffset dialog(this);
    Ui().showModal(dialog);
    Slider1->setValue(TruncateToInteger(Module1::gDouble));
}

bool frmDualImages::StaticText5_MouseDown(int, int)
{
    return true;
}

void frmDualImages::StaticText5_MouseUp(int, int)
{
    Module1::gDouble = YAlignment;
    frmScrollOffset dialog(this);
    Ui().showModal(dialog);
    Slider2->setValue(TruncateToInteger(Module1::gDouble));
}

void frmDualImages::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat()) {
        event->ignore();
        return;
    }
    Event_KeyUp(event->key());
}

void frmDualImages::Event_KeyUp(int key)
{
    QSlider *slider = nullptr;
    int step = 0;
    switch (key) {
    case Qt::Key_Up:
        slider = Slider2;
        step = -1;
        break;
    case Qt::Key_Down:
        slider = Slider2;
        step = 1;
        break;
    case Qt::Key_Left:
        slider = Slider1;
        step = -1;
        break;
    case Qt::Key_Right:
        slider = Slider1;
        step = 1;
        break;
    default:
        return;
    }
    slider->setValue(slider->value() + step);
    if (Ui().keyboardModifiers() & Qt::ShiftModifier)
        slider->setValue(slider->value() + 4 * step);
}

// ---- Swap and rotation ----

bool frmDualImages::_mnuDISwapImages_Action()
{
    if (pLeft.isNull() || pRight.isNull())
        return true;
    // Both new pictures exist before either side changes.
    Picture left = pRight;
    Picture right = pLeft;
    pLeft = std::move(left);
    pRight = std::move(right);
    Event_EnableMenuItems();
    RefreshNow(Canvas1);
    RefreshNow(Canvas2);
    Convert(false);
    return true;
}

bool frmDualImages::_RotateBothImages90CW_Action()
{
    if (!pLeft.isNull())
        pLeft = Module1::Rotate90CW(pLeft);
    if (!pRight.isNull())
        pRight = Module1::Rotate90CW(pRight);
    Event_EnableMenuItems();
    RefreshNow(Canvas1);
    RefreshNow(Canvas2);
    Convert(false);
    return true;
}

bool frmDualImages::_RotateLeftImagexDegrees_Action()
{
    if (pLeft.isNull())
        return true;
    frmRotateDegree dialog(this);
    Ui().showModal(dialog);
    pLeft = RotatePictureByDegrees(pLeft, Module1::gDouble);
    RefreshNow(Canvas1);
    Convert(false);
    return true;
}

bool frmDualImages::_RotateRightImagexDegrees_Action()
{
    if (pRight.isNull())
        return true;
    frmRotateDegree dialog(this);
    Ui().showModal(dialog);
    pRight = RotatePictureByDegrees(pRight, Module1::gDouble);
    RefreshNow(Canvas2);
    Convert(false);
    return true;
}

// ---- Cropping ----

bool frmDualImages::_mnuCrop_Action()
{
    mCrop();
    return true;
}

bool frmDualImages::_mnuDualCropConverted_Action()
{
    CropConverted();
    return true;
}

void frmDualImages::mCrop()
{
    if (pLeft.isNull() || pRight.isNull()) {
        Ui().msgBox(QStringLiteral("Please select images before cropping."));
        return;
    }
    // The pictures are shared with the dialog, not copied, so they exist once however large they are;
    // a crop that fails keeps them and shows the error in the result alone.
    const Picture left = pLeft;
    const Picture right = pRight;
    bool failed = false;
    try {
        Module1::gPicture = left;
        Module1::gPicture2 = right;
        const CropResult result = RunDualPictureCrop(this);
        if (result == CropResult::Cropped) {
            pLeft = Module1::gPicture;
            pRight = Module1::gPicture2;
        }
        failed = result == CropResult::Failed;
    } catch (const std::exception &) {
        failed = true;
    }
    Module1::gPicture = Picture();
    Module1::gPicture2 = Picture();
    if (failed) {
        pLeft = left;
        pRight = right;
        pImage = ConvertErrorCopy();
    }
    Event_EnableMenuItems();
    RefreshNow(Canvas1);
    RefreshNow(Canvas2);
    if (failed) {
        RefreshNow(Canvas3);
        return;
    }
    Convert(false);
}

void frmDualImages::CropConverted()
{
    if (pImage.isNull()) {
        Ui().msgBox(QStringLiteral("Please convert the images before cropping."));
        return;
    }
    try {
        Module1::gPicture = pImage;
        Module1::gPicture2 = Picture();
        const CropResult result = RunDualPictureCrop(this);
        if (result == CropResult::Cropped)
            pImage = Module1::gPicture;
        else if (result == CropResult::Failed)
            pImage = ConvertErrorCopy();
    } catch (const std::exception &) {
        pImage = ConvertErrorCopy();
    }
    Module1::gPicture = Picture();
    Module1::gPicture2 = Picture();
    RefreshNow(Canvas3);
}

// ---- Menus ----

void frmDualImages::Event_EnableMenuItems()
{
    const QMenuBar *bar = menuBar();
    const auto set = [bar](const char *name, bool enabled) {
        if (QAction *item = MenuBarBuilder::Item(bar, QLatin1String(name)))
            item->setEnabled(enabled);
    };
    set("FileSavePicture", !pImage.isNull());
    set("mnuPrint", !pImage.isNull());
    set("mnuDILeftandRightImages", !pLeft.isNull() && !pRight.isNull());
    set("RotateLeftImagexDegrees", !HasLargeSide(pLeft));
    set("RotateRightImagexDegrees", !HasLargeSide(pRight));
}

bool frmDualImages::_mnuDIHelp_Action()
{
    Module1::OpenThisHelpFile(QStringLiteral("DualImage.htm"));
    return false;
}
