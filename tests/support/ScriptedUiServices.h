#pragma once

#include "app/UiServices.h"

#include <QList>
#include <QStringList>

#include <functional>

/// @brief The scripted user: each modal exchange takes the next expected step from a queue, records
///        what was asked in `log`, and notes anything that was not expected in `unexpected`.
/// @code
///   auto *ui = ScriptedUiServices::Install();
///   ui->expectSaveFile("/tmp/out.png", "PNG (*.png)");
///   ui->expectMessage();                     // any one-button message
///   ... drive the window ...
///   QVERIFY2(ui->done(), qPrintable(ui->report()));
/// @endcode
class ScriptedUiServices : public UiServices
{
public:
    enum class Kind
    {
        Message,
        MsgBox,
        Question,
        OpenFile,
        SaveFile,
        ChooseFolder,
        Color,
        PageSetup,
        Print,
        ContextMenu,
        Modal,
        OpenUrl
    };

    struct Step
    {
        Kind kind = Kind::Message;
        QString text;                            ///< path, or caption to choose
        Answer answer = Answer::Cancel;          ///< for Question
        bool confirm = false;                    ///< for Color, PageSetup, Print, OpenUrl
        QColor color;                            ///< for Color
        int copies = 1;                          ///< for Print
        std::function<int(QDialog &)> modal;     ///< for Modal: drives the dialog, gives its result
        std::function<void(QPrinter &)> printer; ///< for PageSetup and Print: adjusts the printer
        QString filter;                          ///< for SaveFile: the filter the user picks
        std::function<void()> meanwhile;         ///< for Question: what happens while it is up
    };

    /// Makes a scripted user, installs it in place of the current one, and gives it (owned by Ui()).
    static ScriptedUiServices *Install();

    void expect(Step step) { myQueue.append(std::move(step)); }
    void expect(Kind kind, const QString &text = {})
    {
        Step step;
        step.kind = kind;
        step.text = text;
        expect(std::move(step));
    }
    void expectMessage() { expect(Kind::Message); }
    void expectMsgBox() { expect(Kind::MsgBox); }
    void expectQuestion(Answer answer, std::function<void()> meanwhile = nullptr)
    {
        Step step;
        step.kind = Kind::Question;
        step.answer = answer;
        step.meanwhile = std::move(meanwhile);
        expect(std::move(step));
    }
    void expectOpenFile(const QString &path) { expect(Kind::OpenFile, path); }
    void expectSaveFile(const QString &path, const QString &filter = {})
    {
        Step step;
        step.kind = Kind::SaveFile;
        step.text = path;
        step.filter = filter;
        expect(step);
    }
    void expectChooseFolder(const QString &path) { expect(Kind::ChooseFolder, path); }
    void expectColor(bool confirm, QColor color = {})
    {
        Step step;
        step.kind = Kind::Color;
        step.confirm = confirm;
        step.color = color;
        expect(step);
    }
    void expectPageSetup(bool confirm, std::function<void(QPrinter &)> adjust = nullptr)
    {
        Step step;
        step.kind = Kind::PageSetup;
        step.confirm = confirm;
        step.printer = std::move(adjust);
        expect(step);
    }
    void expectPrint(bool confirm, int copies = 1, std::function<void(QPrinter &)> adjust = nullptr)
    {
        Step step;
        step.kind = Kind::Print;
        step.confirm = confirm;
        step.copies = copies;
        step.printer = std::move(adjust);
        expect(step);
    }
    /// Choose the context-menu item whose text is `caption` (empty: dismiss the menu).
    void expectContextMenu(const QString &caption) { expect(Kind::ContextMenu, caption); }
    void expectModal(std::function<int(QDialog &)> drive)
    {
        Step step;
        step.kind = Kind::Modal;
        step.modal = std::move(drive);
        expect(step);
    }
    /// An address to open; `opens` false where the system has no program to open it with.
    void expectOpenUrl(bool opens = true)
    {
        Step step;
        step.kind = Kind::OpenUrl;
        step.confirm = opens;
        expect(step);
    }

    /// True when every expected step was taken and nothing unexpected was asked.
    bool done() const { return myQueue.isEmpty() && unexpected.isEmpty(); }
    QString report() const;

    /// Every exchange, as "kind: text", in order.
    QStringList log;
    /// Exchanges that had no matching step.
    QStringList unexpected;
    /// Messages shown through messageBox, as "icon|message".
    QStringList messages;
    /// Addresses opened.
    QList<QUrl> urls;

    /// For tearing down: exchanges without a step are answered (questions with `lenientAnswer`, every
    /// other dialog cancelled) instead of counting as unexpected.
    bool lenient = false;
    Answer lenientAnswer = Answer::Alternate;

    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QRect screen{0, 0, 1440, 900};

    void messageBox(const QString &message, int icon) override;
    void msgBox(const QString &message) override;
    Answer question(QWidget *parent, const QString &message, const QString &action, const QString &alternate,
                    const QString &cancel, int icon) override;
    QString openFile(QWidget *parent, const QStringList &filters, const QString &title,
                     const QString &startFolder) override;
    SaveFileResult saveFile(QWidget *parent, const QString &defaultName, const QStringList &filters,
                            const QString &initialFilter) override;
    QString chooseFolder(QWidget *parent, const QString &prompt, const QString &startFolder) override;
    bool selectColor(QWidget *parent, QColor &color, const QString &prompt) override;
    bool pageSetup(QWidget *parent, QPrinter &printer) override;
    bool printDialog(QWidget *parent, QPrinter &printer, int &copies) override;
    QAction *contextMenu(QMenu &menu, const QPoint &globalPos) override;
    int showModal(QDialog &dialog) override;
    bool openUrl(const QUrl &url) override;
    Qt::KeyboardModifiers keyboardModifiers() override { return modifiers; }
    QRect screenGeometry() override { return screen; }

private:
    /// Takes the next step if it is of `kind`; otherwise records `what` as unexpected.
    bool take(Kind kind, const QString &what, Step &step);

    QList<Step> myQueue;
};
