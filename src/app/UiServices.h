#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <Qt>

#include <memory>

class QAction;
class QDialog;
class QMenu;
class QPrinter;
class QWidget;

/// @brief Every modal exchange with the user goes through this interface, so that a test can script
///        the user's answers (see tests/support/ScriptedUiServices) and no test ever blocks on a dialog.
/// @note Reach it through Ui(); install another implementation with SetUiServices().
class UiServices
{
public:
    /// The three buttons of a save question, left to right as the user reads them.
    enum class Answer
    {
        Action,
        Alternate,
        Cancel
    };

    struct SaveFileResult
    {
        QString path;           ///< empty when cancelled
        QString selectedFilter; ///< the filter line the user chose
    };

    virtual ~UiServices() = default;

    /// A one-button ("OK") message box; icon 0 note, 1 caution, 2 stop, 3 question.
    virtual void messageBox(const QString &message, int icon) = 0;
    /// The framework's plain message box (no icon of ours).
    virtual void msgBox(const QString &message) = 0;
    /// A three-button question (action is the default button, cancel answers Escape); an empty
    /// `alternate` leaves that button out, for a question of two buttons.
    virtual Answer question(QWidget *parent, const QString &message, const QString &action, const QString &alternate,
                            const QString &cancel, int icon = 3) = 0;

    /// Open dialog; `filters` are Qt name filters ("All Images (*.bmp *.jpg)"), `title` the dialog's own
    /// title and `startFolder` where it opens (the platform's choice when empty). Empty when cancelled.
    virtual QString openFile(QWidget *parent, const QStringList &filters, const QString &title = {},
                             const QString &startFolder = {}) = 0;
    /// Save dialog starting at `defaultName`; the first filter is preselected unless `initialFilter` names one.
    virtual SaveFileResult saveFile(QWidget *parent, const QString &defaultName, const QStringList &filters,
                                    const QString &initialFilter = {}) = 0;
    /// Folder chooser opening in `startFolder` (the platform's choice when empty); empty when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &prompt, const QString &startFolder = {}) = 0;
    /// Colour picker; true and `color` set when the user chose one.
    virtual bool selectColor(QWidget *parent, QColor &color, const QString &prompt) = 0;

    /// Page setup dialog on `printer`; true when confirmed.
    virtual bool pageSetup(QWidget *parent, QPrinter &printer) = 0;
    /// Print dialog on `printer`; true when confirmed. `copies` gets the copy count the user asked for.
    virtual bool printDialog(QWidget *parent, QPrinter &printer, int &copies) = 0;

    /// Pops `menu` up at `globalPos` and gives the chosen action, or nullptr.
    virtual QAction *contextMenu(QMenu &menu, const QPoint &globalPos) = 0;
    /// Runs one of our own dialogs modally and gives its result code.
    virtual int showModal(QDialog &dialog) = 0;
    /// Opens an address or a local file in its default application.
    virtual bool openUrl(const QUrl &url) = 0;

    /// The modifier keys held at the moment of asking.
    virtual Qt::KeyboardModifiers keyboardModifiers() = 0;
    /// The main screen's geometry.
    virtual QRect screenGeometry() = 0;
};

/// The services in force: PlainUiServices until the program installs its windows' own, or a test its
/// scripted user.
UiServices &Ui();
/// Installs `services` and gives back the ones they replace.
std::unique_ptr<UiServices> SetUiServices(std::unique_ptr<UiServices> services);
