/*
 * Builds the launcher's face: menu bar, splash canvas, tab panel and the seven tool buttons, all
 * at fixed positions, and connects them to their handlers. BuildControls runs first in the
 * constructor, and the rest of the launcher relies on the widgets it stores. The buttons lie over
 * the tab panel instead of inside its pages, so their creation order and the tab numbers both
 * matter.
 */
#include "App.h"
#include "BevelButton.h"
#include "app/LayoutFont.h"
#include "app_ui/MenuBarBuilder.h"
#include "app_ui/ReportingErrors.h"
#include "frmMain.h"
#include "picture/ShippedPictures.h"

#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>

namespace {

// The area below the menu bar; BuildControls adds the bar's height to get the window size.
constexpr QSize kContent(584, 305);
constexpr QSize kButton(270, 45);

BevelButton *MakeToolButton(QWidget *parent, int top, const QString &caption, const Picture &icon)
{
    auto *button = new BevelButton(parent);
    button->setGeometry(278, top, kButton.width(), kButton.height());
    button->setText(caption);
    button->setIcon(QIcon(QPixmap::fromImage(icon)));
    // The fallback size keeps the caption in line when a picture is missing: BevelButton places it
    // from iconSize, so 32 pixels still put it at 48.
    button->setIconSize(icon.isNull() ? QSize(32, 32) : icon.size());
    button->setFont(LayoutFont(button->font(), 12));
    return button;
}

} // namespace

void frmMainCanvas::paintEvent(QPaintEvent *)
try {
    const Picture splash = MainSplash2();
    if (splash.isNull())
        return;
    QPainter g(this);
    // Dividing by 2.0 keeps the half pixel: a 200 pixel picture on the 225 pixel canvas starts at
    // 12.5. A picture wider than the canvas gets a negative start and loses the same amount on
    // both sides.
    g.drawImage(QPointF((width() - splash.width()) / 2.0, 0), splash);
} catch (...) {
    ReportCaughtError();
}

void mbMain(QMenuBar *bar, class frmMain *launcher)
{
    using namespace MenuBarBuilder;
    QMenu *file = AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
    // App::Quit is static, so this callback needs no launcher pointer. The two Help callbacks do
    // hold one, and the launcher must outlive their items.
    AddItem(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"), QStringLiteral("Ctrl+Q"), [] { App::Quit(); });
    QMenu *help = AddMenu(bar, QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    AddItem(help, QStringLiteral("mnuHelp"), QStringLiteral("Open Help"), {},
            [launcher] { launcher->_mnuHelp_Action(); });
    AddItem(help, QStringLiteral("mnuAbout"), QStringLiteral("About Quendrel"), {},
            [launcher] { launcher->_mnuAbout_Action(); });
}

void frmMain::BuildControls()
{
    setMenuBar(new QMenuBar(this));
    // The menus are filled before the window is sized, because the height below depends on the
    // bar's size hint.
    mbMain(menuBar(), this);
    setWindowTitle(QStringLiteral("Quendrel"));
    // No maximise button is asked for, in keeping with the fixed size set below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);

    auto *central = new QWidget(this);
    central->setFixedSize(kContent);
    setCentralWidget(central);
    setFixedSize(kContent.width(), kContent.height() + menuBar()->sizeHint().height());

    splashCanvas = new frmMainCanvas(central);
    splashCanvas->setGeometry(20, 40, 225, 225);
    splashCanvas->setFocusPolicy(Qt::NoFocus);

    toolTabs = new QTabWidget(central);
    toolTabs->setGeometry(263, 18, 301, 269);
    // The pages stay empty and only provide the tabs. Their order gives the indexes ShowTabButtons
    // tests: 0 for "Single", 1 for "Batch".
    toolTabs->addTab(new QWidget, QStringLiteral("Single"));
    toolTabs->addTab(new QWidget, QStringLiteral("Batch"));

    // Created after toolTabs under the same parent, so the buttons stack above the panel and
    // receive the clicks. The tops step by 53, a 45 pixel button and a gap of 8. Both groups start
    // at 62, which works because ShowTabButtons shows one group at a time.
    singleImageButton = MakeToolButton(central, 62, QStringLiteral("Single Image"), pSingleImage());
    singleDepthmapButton = MakeToolButton(central, 115, QStringLiteral("Single Image - Depthmap"), pSingleDepthmap());
    dualImagesButton = MakeToolButton(central, 168, QStringLiteral("Dual Images"), pDualImage());
    holmesCardButton = MakeToolButton(central, 221, QStringLiteral("Holmes Card"), pHolmesImage());
    sequentialImagesButton =
        MakeToolButton(central, 62, QStringLiteral("Batch - Sequencial Images"), pSingleSequencial());
    dualSequentialButton = MakeToolButton(central, 115, QStringLiteral("Batch - Dual Images"), pDualSequencial());
    sequentialDepthmapsButton =
        MakeToolButton(central, 168, QStringLiteral("Batch - Sequencial Depthmaps"), pSequencialDepthmap());

    // Connected only now because adding the first tab sends currentChanged(0). Heard earlier, that
    // would overwrite Module1::LastMainFormTab with 0 before OnToolTabsOpen restores it, and would
    // reach buttons that did not exist yet.
    connect(toolTabs, &QTabWidget::currentChanged, this, Reporting(this, &frmMain::OnToolTabsChange));
    connect(singleImageButton, &BevelButton::clicked, this, Reporting(this, &frmMain::OnSingleImageClicked));
    connect(dualImagesButton, &BevelButton::clicked, this, Reporting(this, &frmMain::OnDualImagesClicked));
    connect(sequentialImagesButton, &BevelButton::clicked, this, Reporting(this, &frmMain::OnSequentialImagesClicked));
    connect(dualSequentialButton, &BevelButton::clicked, this, Reporting(this, &frmMain::OnDualSequentialClicked));
    connect(singleDepthmapButton, &BevelButton::clicked, this, Reporting(this, &frmMain::OnSingleDepthmapClicked));
    connect(holmesCardButton, &BevelButton::clicked, this, Reporting(this, &frmMain::OnHolmesCardClicked));
    connect(sequentialDepthmapsButton, &BevelButton::clicked, this,
            Reporting(this, &frmMain::OnSequentialDepthmapsClicked));

    // Centred on the main screen.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
