#include "App.h"
#include "BevelButton.h"
#include "app/LayoutFont.h"
#include "app/MenuBarBuilder.h"
#include "frmMain.h"
#include "picture/ShippedPictures.h"

#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>

namespace {

constexpr QSize kContent(584, 305);
constexpr QSize kButton(270, 45);

BevelButton *MakeToolButton(QWidget *parent, int top, const QString &caption, const Picture &icon)
{
    auto *button = new BevelButton(parent);
    button->setGeometry(278, top, kButton.width(), kButton.height());
    button->setText(caption);
    button->setIcon(QIcon(QPixmap::fromImage(icon)));
    button->setIconSize(icon.isNull() ? QSize(32, 32) : icon.size());
    button->setFont(LayoutFont(button->font(), 12));
    return button;
}

} // namespace

void frmMainCanvas::paintEvent(QPaintEvent *)
{
    const Picture splash = MainSplash2();
    if (splash.isNull())
        return;
    QPainter g(this);
    g.drawImage(QPointF((width() - splash.width()) / 2.0, 0), splash);
}

void mbMain(QMenuBar *bar, class frmMain *launcher)
{
    using namespace MenuBarBuilder;
    QMenu *file = AddMenu(bar, QStringLiteral("FileMenu"), QStringLiteral("&File"));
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
    mbMain(menuBar(), this);
    setWindowTitle(QStringLiteral("Quendrel"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);

    auto *central = new QWidget(this);
    central->setFixedSize(kContent);
    setCentralWidget(central);
    setFixedSize(kContent.width(), kContent.height() + menuBar()->sizeHint().height());

    Canvas1 = new frmMainCanvas(central);
    Canvas1->setGeometry(20, 40, 225, 225);
    Canvas1->setFocusPolicy(Qt::NoFocus);

    TabPanel1 = new QTabWidget(central);
    TabPanel1->setGeometry(263, 18, 301, 269);
    TabPanel1->addTab(new QWidget, QStringLiteral("Single"));
    TabPanel1->addTab(new QWidget, QStringLiteral("Batch"));

    BevelButton1 = MakeToolButton(central, 62, QStringLiteral("Single Image"), pSingleImage());
    BevelButton5 = MakeToolButton(central, 115, QStringLiteral("Single Image - Depthmap"), pSingleDepthmap());
    BevelButton2 = MakeToolButton(central, 168, QStringLiteral("Dual Images"), pDualImage());
    BevelButton6 = MakeToolButton(central, 221, QStringLiteral("Holmes Card"), pHolmesImage());
    BevelButton3 = MakeToolButton(central, 62, QStringLiteral("Batch - Sequencial Images"), pSingleSequencial());
    BevelButton4 = MakeToolButton(central, 115, QStringLiteral("Batch - Dual Images"), pDualSequencial());
    BevelButton7 = MakeToolButton(central, 168, QStringLiteral("Batch - Sequencial Depthmaps"), pSequencialDepthmap());

    connect(TabPanel1, &QTabWidget::currentChanged, this, &frmMain::TabPanel1_Change);
    connect(BevelButton1, &BevelButton::clicked, this, &frmMain::BevelButton1_Action);
    connect(BevelButton2, &BevelButton::clicked, this, &frmMain::BevelButton2_Action);
    connect(BevelButton3, &BevelButton::clicked, this, &frmMain::BevelButton3_Action);
    connect(BevelButton4, &BevelButton::clicked, this, &frmMain::BevelButton4_Action);
    connect(BevelButton5, &BevelButton::clicked, this, &frmMain::BevelButton5_Action);
    connect(BevelButton6, &BevelButton::clicked, this, &frmMain::BevelButton6_Action);
    connect(BevelButton7, &BevelButton::clicked, this, &frmMain::BevelButton7_Action);

    // Centred on the main screen.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}
