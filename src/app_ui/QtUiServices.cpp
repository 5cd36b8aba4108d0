/*
 * Puts requests to the user through modal Qt dialogs and turns the outcome into a plain return
 * value. Calls block until the dialog ends, and other events may be handled meanwhile. Parents go
 * through ActiveParent first. Giving up shows as an empty path, false, a null action or
 * Answer::Cancel, depending on the call.
 */
#include "QtUiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace {

// Numbers outside 0 to 3, such as -1 or 4, give a box without an icon.
QMessageBox::Icon IconFor(int icon)
{
    switch (icon) {
    case 0:
        return QMessageBox::Information;
    case 1:
        return QMessageBox::Warning;
    case 2:
        return QMessageBox::Critical;
    case 3:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// A null parent falls back to the active window, so that the dialog belongs to what the user is
// working in; with no active window either, the dialog has no parent.
QWidget *ActiveParent(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

void QtUiServices::messageBox(const QString &message, int icon)
{
    QMessageBox box(IconFor(icon), QString(), message, QMessageBox::Ok, ActiveParent(nullptr));
    // Replaces the standard button's own caption, which Qt may translate; msgBox keeps that
    // caption.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
}

void QtUiServices::msgBox(const QString &message)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), message, QMessageBox::Ok, ActiveParent(nullptr));
    box.exec();
}

UiServices::Answer QtUiServices::question(QWidget *parent, const QString &message, const QString &action,
                                          const QString &alternate, const QString &cancel, int icon)
{
    QMessageBox box(IconFor(icon), QString(), message, QMessageBox::NoButton, ActiveParent(parent));
    QPushButton *actionButton = box.addButton(action, QMessageBox::AcceptRole);
    QPushButton *alternateButton =
        alternate.isEmpty() ? nullptr : box.addButton(alternate, QMessageBox::DestructiveRole);
    QPushButton *cancelButton = box.addButton(cancel, QMessageBox::RejectRole);
    box.setDefaultButton(actionButton);
    // Escape and the box's close button count as a click on the cancel button, so they end as
    // Answer::Cancel.
    box.setEscapeButton(cancelButton);
    box.exec();
    if (box.clickedButton() == actionButton)
        return Answer::Action;
    // Without the null check, a box that has no alternate button and ended with no button clicked
    // would compare null with null and answer Alternate.
    if (alternateButton && box.clickedButton() == alternateButton)
        return Answer::Alternate;
    return Answer::Cancel;
}

QString QtUiServices::openFile(QWidget *parent, const QStringList &filters, const QString &title,
                               const QString &startFolder)
{
    return QFileDialog::getOpenFileName(ActiveParent(parent), title, startFolder, filters.join(QStringLiteral(";;")));
}

UiServices::SaveFileResult QtUiServices::saveFile(QWidget *parent, const QString &defaultName,
                                                  const QStringList &filters, const QString &initialFilter)
{
    SaveFileResult result;
    // Goes in as the preselected filter and comes back as the user's choice. With an empty
    // initialFilter and the filters "A (*.a)" and "B (*.b)" it starts as "A (*.a)". After a cancel
    // it still holds a filter, so callers must test the path.
    result.selectedFilter = initialFilter.isEmpty() && !filters.isEmpty() ? filters.first() : initialFilter;
    result.path = QFileDialog::getSaveFileName(ActiveParent(parent), QString(), defaultName,
                                               filters.join(QStringLiteral(";;")), &result.selectedFilter);
    return result;
}

QString QtUiServices::chooseFolder(QWidget *parent, const QString &prompt, const QString &startFolder)
{
    return QFileDialog::getExistingDirectory(ActiveParent(parent), prompt, startFolder);
}

bool QtUiServices::selectColor(QWidget *parent, QColor &color, const QString &prompt)
{
    const QColor chosen = QColorDialog::getColor(color, ActiveParent(parent), prompt);
    // Cancelling gives an invalid colour; `color` then keeps the caller's value.
    if (!chosen.isValid())
        return false;
    color = chosen;
    return true;
}

bool QtUiServices::pageSetup(QWidget *parent, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, ActiveParent(parent));
    return dialog.exec() == QDialog::Accepted;
}

bool QtUiServices::printDialog(QWidget *parent, QPrinter &printer, int &copies)
{
    QPrintDialog dialog(&printer, ActiveParent(parent));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Read only after acceptance, so a cancelled dialog leaves `copies` as it was.
    copies = printer.copyCount();
    return true;
}

QAction *QtUiServices::contextMenu(QMenu &menu, const QPoint &globalPos)
{
    return menu.exec(globalPos);
}

int QtUiServices::showModal(QDialog &dialog)
{
    return dialog.exec();
}
