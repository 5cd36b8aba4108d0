/*
 * Exercises how a document window guards unsaved work, using a subclass whose save succeeds, fails
 * or throws as the test chooses. The scripted services behind `ui` stand in for the user: a test
 * queues the answer first, then calls Check4Save or the close action, and afterwards compares the
 * result, the number of saves and the log of questions. Check4Save returns true when the window
 * has to stay open.
 */
#include "app_ui/DocumentWindow.h"
#include "app_ui/frmError.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <stdexcept>

namespace {

enum class SaveOutcome
{
    Written,
    Failed,
    Throws
};

} // namespace

Q_DECLARE_METATYPE(SaveOutcome)
Q_DECLARE_METATYPE(UiServices::Answer)

namespace {

/// A document window whose save does what the test says and counts how often it was asked.
class SketchWindow : public DocumentWindow
{
public:
    // Qt shows its modified mark where the title holds [*]; a title without that placeholder has
    // nowhere to show it.
    SketchWindow() : DocumentWindow(QStringLiteral("Sketch")) { setWindowTitle(QStringLiteral("Sketch[*]")); }

    SaveOutcome outcome = SaveOutcome::Written;
    int saves = 0;

protected:
    bool SaveDocument() override
    {
        // Counted before the outcome is looked at, so a save that throws still counts as one
        // attempt.
        ++saves;
        if (outcome == SaveOutcome::Throws)
            throw std::runtime_error("disk gone");
        return outcome == SaveOutcome::Written;
    }
    void forgetWindow() override {}
};

// The log entry of one save question. It names the document Sketch, without the [*] of the window
// title.
const QString Question = QStringLiteral("question: Save Sketch [Save Sketch|Discard Sketch|Cancel]");

} // namespace

class DocumentWindowTest : public ScriptedUiTest
{
    Q_OBJECT

private slots:
    void setModifiedMarksTheTitleBar()
    {
        SketchWindow w;
        w.setModified(true);
        QVERIFY(w.isDirty);
        QVERIFY(w.Modified());
        QVERIFY(w.isWindowModified());
        w.setModified(false);
        QVERIFY(!w.isDirty);
        QVERIFY(!w.isWindowModified());
    }

    void aSavedDocumentAsksNothing()
    {
        SketchWindow w;
        QVERIFY(!w.Check4Save());
        QVERIFY(ui->log.isEmpty());
        QCOMPARE(w.saves, 0);
    }

    void theSaveQuestionDecidesWhetherTheWindowStays_data()
    {
        QTest::addColumn<UiServices::Answer>("answer");
        QTest::addColumn<SaveOutcome>("outcome");
        QTest::addColumn<bool>("keepsWindow");
        QTest::addColumn<int>("saves");
        using A = UiServices::Answer;
        // Only a save that returns true lets the window go. A false return and an exception both
        // keep it, after one attempt each.
        QTest::newRow("save, written") << A::Action << SaveOutcome::Written << false << 1;
        QTest::newRow("save, write failed") << A::Action << SaveOutcome::Failed << true << 1;
        QTest::newRow("save, error reported") << A::Action << SaveOutcome::Throws << true << 1;
        // Neither discard nor cancel reaches SaveDocument, so Written is only a filler in these
        // two rows, and they expect 0 saves.
        QTest::newRow("discard") << A::Alternate << SaveOutcome::Written << false << 0;
        QTest::newRow("cancel") << A::Cancel << SaveOutcome::Written << true << 0;
    }
    void theSaveQuestionDecidesWhetherTheWindowStays()
    {
        QFETCH(UiServices::Answer, answer);
        QFETCH(SaveOutcome, outcome);
        QFETCH(bool, keepsWindow);
        QFETCH(int, saves);
        SketchWindow w;
        w.outcome = outcome;
        w.setModified(true);
        ui->expectQuestion(answer);
        // A throwing save opens the error window inside Check4Save, so its answer has to be queued
        // before that call.
        if (outcome == SaveOutcome::Throws)
            ui->expectModal([](QDialog &dialog) {
                // QVERIFY leaves its function with a bare return, which a lambda returning int
                // cannot hold; the inner lambda returns nothing and takes it.
                [&] { QVERIFY(qobject_cast<frmError *>(&dialog)); }();
                return int(QDialog::Accepted);
            });
        QCOMPARE(w.Check4Save(), keepsWindow);
        QCOMPARE(w.saves, saves);
        // Only the first entry is compared, because the throwing row shows a second dialog after
        // the question.
        QCOMPARE(ui->log.first(), Question);
    }

    void closingAsksOnlyAboutUnsavedWork()
    {
        SketchWindow w;
        w.show();
        QVERIFY(!w._mnuDualImageClose_Action());
        QVERIFY(!w.isVisible());
        QVERIFY(ui->log.isEmpty());

        w.show();
        w.setModified(true);
        ui->expectQuestion(UiServices::Answer::Cancel);
        w._mnuDualImageClose_Action();
        QVERIFY(w.isVisible());
        // The cancelled close left the document modified, so closing asks a second time;
        // discarding then lets the window go without a save.
        ui->expectQuestion(UiServices::Answer::Alternate);
        w._mnuDualImageClose_Action();
        QVERIFY(!w.isVisible());
        QCOMPARE(ui->log, QStringList({Question, Question}));
    }
};

QUENDREL_TEST_MAIN(DocumentWindowTest)
#include "document_window_qtest.moc"
