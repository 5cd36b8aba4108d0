#include "frmSingleImage.h"

#include "PictureCanvas.h"
#include "app_ui/ReportingErrors.h"
#include "mbSingleImage.h"

#include "app/Module1.h"
#include "app/UiServices.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/SingleWindow.h"
#include "picture/GlassesCodes.h"
#include "picture_ui/SavePicture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

class frmSingleImage *frmSingleImage()
{
    return SingleWindow<class frmSingleImage>::get([] { return new class frmSingleImage(); });
}

class frmSingleImage *frmSingleImageIfOpen()
{
    return SingleWindow<class frmSingleImage>::current();
}

frmSingleImage::frmSingleImage() : DocumentWindow(QStringLiteral("Anaglyph"))
{
    mbSingleImage(menuBar(), this);
    SetContentSize(QSize(832, 700), true);
    setMinimumSize(500, 700 + MenuHeight());
    // Until the first fit sets it to the screen.
    setMaximumSize(32000, 32000 + MenuHeight());
    CreateControls();
    // Opened in the middle of the screen.
    const QRect screen = Ui().screenGeometry();
    move(screen.center() - rect().center());
    setWindowTitle(QStringLiteral("Single Image Anaglyph[*]"));
    ResetScrollBars();
    Event_EnableMenuItems();
}

void frmSingleImage::forgetWindow()
{
    selectionButtonsTimer->stop();
    menuEnablingTimer->stop();
    SingleWindow<class frmSingleImage>::forget(this);
    // Our own temporary file goes with the window; the file the user opened is never touched.
    myOriginalTemporary.reset();
    UndoSavedFile.reset();
}

int frmSingleImage::MenuHeight() const
{
    return menuBar() ? menuBar()->sizeHint().height() : 0;
}

QSize frmSingleImage::ContentMaximum() const
{
    return {maximumWidth(), maximumHeight() - MenuHeight()};
}

bool frmSingleImage::eventFilter(QObject *watched, QEvent *event)
try {
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        Event_Resized(static_cast<QResizeEvent *>(event)->size());
    return WorkWindow::eventFilter(watched, event);
} catch (...) {
    ReportCaughtError();
    return true;
}

// ---- The unsaved document and closing ----

bool frmSingleImage::SaveDocument()
{
    return Module1::mSavePicture(pImage, 100, OriginalFileName);
}

void frmSingleImage::SetTitleFromFile(const QString &file)
{
    // Qt reads "[*]" as the place of the unsaved mark; one in the file's name is doubled to stay text.
    QString name = QFileInfo(file).fileName();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QStringLiteral("Single Image Anaglyph - ") + name + QStringLiteral("[*]"));
}

// ---- Controls of the options column ----

void frmSingleImage::OnFeatherToggled()
{
    featherSlider->setEnabled(featherBox->isChecked());
}

void frmSingleImage::OnDepthChanged()
{
    depthValueLabel->setText(QString::number(depthSlider->value()));
    if (glassesMenu->currentIndex() == kGrayFillCode)
        OnGlassesChanged();
}

void frmSingleImage::OnMenuEnablingTimer()
{
    // The menu bar is already in place; what needs doing once the window is up is its enabling.
    Event_EnableMenuItems();
}

// ---- Menus ----

void frmSingleImage::Event_EnableMenuItems()
{
    const QMenuBar *bar = menuBar();
    const auto set = [bar](const char *name, bool enabled) {
        if (QAction *item = MenuBarBuilder::Item(bar, QLatin1String(name)))
            item->setEnabled(enabled);
    };
    const bool hasPicture = !pImage.isNull();
    set("FileSavePicture", hasPicture);
    set("mnuPrint", hasPicture);
    set("mnuResizeImage", hasPicture);
    set("mnuRevert", !fOriginalPicture.isEmpty());
    set("mnuSendPictureToHiddenDepthmap", hasPicture && !fOriginalPicture.isEmpty());
    set("mnuSaveSelection", HasValidSelection());
    set("mnuCrop", HasValidSelection());
    set("mnuLoadSelection", !SavedSelection.empty());
    set("EditUndoConvert", !UndoSavedFile.isNull());
}

bool frmSingleImage::_mnuSIHelp_Action()
{
    Module1::OpenThisHelpFile(QStringLiteral("SingleImage.htm"));
    return false;
}
