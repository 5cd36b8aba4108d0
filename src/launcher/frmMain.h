#pragma once

#include <QMainWindow>
#include <QWidget>

class QTabWidget;
class BevelButton;
class QMenuBar;

/// @brief The launcher's splash canvas: the splash picture at its own size, centred across the top.
class frmMainCanvas : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// @brief The launcher: the hub from which each work window is opened. It keeps no state of its own;
///        what outlives it (the last tab, whether it is open) lives in Module1.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    frmMain();
    ~frmMain() override;

    /// Brings the launcher to the front.
    void Show();
    /// Opens the stereo-pair window on the document in Module1::gFolderItem, then closes the launcher.
    void OpenDualImagesForm();

    QTabWidget *toolTabs = nullptr;
    frmMainCanvas *splashCanvas = nullptr;
    BevelButton *singleImageButton = nullptr;
    BevelButton *dualImagesButton = nullptr;
    BevelButton *sequentialImagesButton = nullptr;
    BevelButton *dualSequentialButton = nullptr;
    BevelButton *singleDepthmapButton = nullptr;
    BevelButton *holmesCardButton = nullptr;
    BevelButton *sequentialDepthmapsButton = nullptr;

    void OnToolTabsOpen();
    void OnToolTabsChange(int index);
    void OnSingleImageClicked();
    void OnDualImagesClicked();
    void OnSequentialImagesClicked();
    void OnDualSequentialClicked();
    void OnSingleDepthmapClicked();
    void OnHolmesCardClicked();
    void OnSequentialDepthmapsClicked();
    void Event_Open();
    void Event_Close();
    bool _mnuAbout_Action();
    bool _mnuHelp_Action();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildControls();
    /// Shows the buttons of the selected tab only (the buttons sit over the tab panel at fixed places).
    void ShowTabButtons(int index);
    /// Opens a work window (the accessor builds it when none is open), then closes the launcher: the
    /// work window must exist first, or closing the last window would end the program.
    template <class Accessor> void OpenWorkWindow(Accessor accessor);
};

/// The open launcher, or a new one, shown.
class frmMain *frmMain();
/// The open launcher, or nullptr: never builds one.
class frmMain *frmMainIfOpen();

/// Builds the launcher's menu bar "mbMain" into `bar` (File: Quit; Help: Open Help, About Quendrel).
void mbMain(QMenuBar *bar, class frmMain *launcher);
