/*
 * Answers the program's dialogs, menus and links from a queue of prepared steps, so that no window
 * waits for a user. Each request builds a line describing itself and passes it to take, which logs
 * it and hands over the front step if that is of the requested kind. The calling method then turns
 * the step's fields into its own result, or falls back to a refusal, an empty value or, for
 * questions, the lenient answer. Steps must therefore be queued in the order the program asks;
 * report shows the log, the unexpected requests and the number of steps left over.
 */
#include "ScriptedUiServices.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPrinter>

ScriptedUiServices *ScriptedUiServices::Install()
{
    // The plain pointer is read before the move, which empties `services`; it gives the caller
    // access without ownership.
    auto services = std::make_unique<ScriptedUiServices>();
    ScriptedUiServices *raw = services.get();
    SetUiServices(std::move(services));
    return raw;
}

QString ScriptedUiServices::report() const
{
    QString text = QStringLiteral("asked: ") + log.join(QStringLiteral(" / "));
    if (!unexpected.isEmpty())
        text += QStringLiteral("\nunexpected: ") + unexpected.join(QStringLiteral(" / "));
    if (!myQueue.isEmpty())
        text += QStringLiteral("\nsteps not taken: %1").arg(myQueue.size());
    return text;
}

bool ScriptedUiServices::take(Kind kind, const QString &what, Step &step)
{
    log << what;
    // A step of another kind stays at the front: with OpenFile queued, a question gets no step,
    // and a later openFile still finds its own. `step` is left as the caller made it.
    if (myQueue.isEmpty() || myQueue.first().kind != kind) {
        if (!lenient)
            unexpected << what;
        return false;
    }
    step = myQueue.takeFirst();
    return true;
}

void ScriptedUiServices::messageBox(const QString &message, int icon)
{
    Step step;
    // The number goes in first, so a "%1" within the message is not taken for a place to fill.
    messages << QStringLiteral("%1|%2").arg(icon).arg(message);
    take(Kind::Message, QStringLiteral("message: ") + message, step);
}

void ScriptedUiServices::msgBox(const QString &message)
{
    Step step;
    messages << QStringLiteral("msgbox|") + message;
    take(Kind::MsgBox, QStringLiteral("msgbox: ") + message, step);
}

UiServices::Answer ScriptedUiServices::question(QWidget *, const QString &message, const QString &action,
                                                const QString &alternate, const QString &cancel, int)
{
    Step step;
    if (!take(Kind::Question, QStringLiteral("question: %1 [%2|%3|%4]").arg(message, action, alternate, cancel), step))
        return lenient ? lenientAnswer : Answer::Cancel;
    // Runs while the question counts as open. Its own step has already left the queue, so a
    // request made from here meets the next one.
    if (step.meanwhile)
        step.meanwhile();
    return step.answer;
}

namespace {

// A dialog's own title and starting folder are logged only where it has them, so that a log line
// reads as the user sees the dialog.
QString TitleAndFolder(const QString &title, const QString &startFolder)
{
    QString text;
    if (!title.isEmpty())
        text += QStringLiteral(" \"%1\"").arg(title);
    if (!startFolder.isEmpty())
        text += QStringLiteral(" in %1").arg(startFolder);
    return text;
}

} // namespace

QString ScriptedUiServices::openFile(QWidget *, const QStringList &filters, const QString &title,
                                     const QString &startFolder)
{
    Step step;
    if (!take(Kind::OpenFile,
              QStringLiteral("open: ") + filters.join(QStringLiteral(";;")) + TitleAndFolder(title, startFolder), step))
        return {};
    return step.text;
}

UiServices::SaveFileResult ScriptedUiServices::saveFile(QWidget *, const QString &defaultName,
                                                        const QStringList &filters, const QString &initialFilter)
{
    Step step;
    SaveFileResult result;
    if (!take(Kind::SaveFile, QStringLiteral("save: %1 [%2]").arg(defaultName, filters.join(QStringLiteral(";;"))),
              step))
        return result;
    result.path = step.text;
    // With no filter in the step, the initial one counts, then the first of the list; value(0)
    // gives an empty string for an empty list.
    result.selectedFilter = !step.filter.isEmpty()     ? step.filter
                            : !initialFilter.isEmpty() ? initialFilter
                                                       : filters.value(0);
    return result;
}

QString ScriptedUiServices::chooseFolder(QWidget *, const QString &prompt, const QString &startFolder)
{
    Step step;
    if (!take(Kind::ChooseFolder, QStringLiteral("folder: ") + prompt + TitleAndFolder({}, startFolder), step))
        return {};
    return step.text;
}

bool ScriptedUiServices::selectColor(QWidget *, QColor &color, const QString &prompt)
{
    Step step;
    // `color` keeps the caller's value unless the step confirms.
    if (!take(Kind::Color, QStringLiteral("color: ") + prompt, step) || !step.confirm)
        return false;
    color = step.color;
    return true;
}

bool ScriptedUiServices::pageSetup(QWidget *, QPrinter &printer)
{
    Step step;
    if (!take(Kind::PageSetup, QStringLiteral("page setup"), step))
        return false;
    // The printer is changed even where the step then declines.
    if (step.printer)
        step.printer(printer);
    return step.confirm;
}

bool ScriptedUiServices::printDialog(QWidget *, QPrinter &printer, int &copies)
{
    Step step;
    if (!take(Kind::Print, QStringLiteral("print"), step))
        return false;
    if (step.printer)
        step.printer(printer);
    copies = step.copies;
    return step.confirm;
}

QAction *ScriptedUiServices::contextMenu(QMenu &menu, const QPoint &)
{
    QStringList captions;
    for (QAction *action : menu.actions())
        captions << action->text();
    Step step;
    if (!take(Kind::ContextMenu, QStringLiteral("menu: ") + captions.join(u'|'), step))
        return nullptr;
    for (QAction *action : menu.actions())
        if (!step.text.isEmpty() && action->text() == step.text)
            return action;
    return nullptr;
}

int ScriptedUiServices::showModal(QDialog &dialog)
{
    Step step;
    if (!take(Kind::Modal, QStringLiteral("modal: ") + dialog.windowTitle(), step))
        return QDialog::Rejected;
    // The step's function drives the dialog and supplies its result code; without one, the dialog
    // is rejected without being run.
    return step.modal ? step.modal(dialog) : QDialog::Rejected;
}

bool ScriptedUiServices::openUrl(const QUrl &url)
{
    urls << url;
    Step step;
    return take(Kind::OpenUrl, QStringLiteral("url: ") + url.toString(), step) && step.confirm;
}
