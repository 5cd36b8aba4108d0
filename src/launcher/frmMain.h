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

    QTabWidget *TabPanel1 = nullptr;
    frmMainCanvas *Canvas1 = nullptr;
    BevelButton *BevelButton1 = nullptr;
    BevelButton *BevelButton2 = nullptr;
    BevelButton *BevelButton3 = nullptr;
    BevelButton *BevelButton4 = nullptr;
    BevelButton *BevelButton5 = nullptr;
    BevelButton *BevelButton6 = nullptr;
    BevelButton *BevelButton7 = nullptr;

    void TabPanel1_Open();
    void TabPanel1_Change(int index);
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void BevelButton4_Action();
    void BevelButton5_Action();
    void BevelButton6_Action();
    void BevelButton7_Action();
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
