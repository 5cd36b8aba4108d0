/*
 * Checks how a canvas passes painting, mouse presses, releases and file drops to the handlers a
 * window gives it. Handlers plays the window and records each call as text, so a test compares one
 * list of strings to see what arrived and in which order. Mouse input comes from Qt Test, while
 * drags are built by hand and sent straight to the canvas, with the drop following only if the
 * drag was accepted.
 */
#include "app_ui/WindowCanvas.h"
#include "support/TestEnvironment.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QUrl>

namespace {

/// Handlers of the names a window gives them, recording what reached them.
struct Handlers
{
    QStringList calls;
    // What MouseDown answers: true claims the press and so asks for its release as well.
    bool claim = true;

    // Fills 40 by 30, the size the paint test gives its canvas, with a colour that is easy to
    // recognise.
    void Paint(QPainter &g) { g.fillRect(QRect(0, 0, 40, 30), QColor(10, 20, 30)); }
    bool MouseDown(int x, int y)
    {
        calls << QStringLiteral("down %1,%2").arg(x).arg(y);
        return claim;
    }
    void MouseUp(int x, int y) { calls << QStringLiteral("up %1,%2").arg(x).arg(y); }
    void Drop(const QString &file) { calls << QStringLiteral("drop ") + file; }
};

// The caller owns the result; the tests put it in a unique_ptr, and it must outlive the events
// that point to it.
QMimeData *Urls(const QList<QUrl> &urls)
{
    auto *data = new QMimeData;
    data->setUrls(urls);
    return data;
}

/// Sends a drag entering `canvas`, then its drop when the drag was taken; true when the drag was taken.
bool DragAndDrop(QWidget &canvas, const QMimeData &data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &enter);
    // Qt offers a drop only to a widget that accepted the drag, so a refusal ends the sequence
    // here as it would for a user.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &drop);
    return true;
}

/// A canvas that refuses text files, as a window with its own drop rule does.
class PicturesOnlyCanvas : public WindowCanvas
{
public:
    using WindowCanvas::WindowCanvas;

protected:
    // Judges by the ending of the path alone, so /tmp/notes.txt is refused and /tmp/a.png is
    // taken.
    bool TakesDrag(const QString &file) const override { return !file.endsWith(QLatin1String(".txt")); }
};

} // namespace

class WindowCanvasTest : public QObject
{
    Q_OBJECT

private slots:
    void aDropHandsOverItsFirstLocalFile_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("file");
        const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"));
        const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/b.jpg"));
        const QUrl web(QStringLiteral("https://example.com/c.jpg"));
        QTest::newRow("one file") << QList<QUrl>{a} << QStringLiteral("/tmp/a.jpg");
        QTest::newRow("several files") << QList<QUrl>{a, b} << QStringLiteral("/tmp/a.jpg");
        // Only the first address counts: the local file behind the web address is not searched
        // for, and the result is empty.
        QTest::newRow("a web address first") << QList<QUrl>{web, a} << QString();
        QTest::newRow("nothing") << QList<QUrl>{} << QString();
    }
    void aDropHandsOverItsFirstLocalFile()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, file);
        QMimeData data;
        data.setUrls(urls);
        QCOMPARE(WindowCanvas::DroppedFile(data), file);
    }

    void paintPressAndReleaseReachTheWindowsHandlers()
    {
        Handlers window;
        WindowCanvas canvas(nullptr);
        canvas.resize(40, 30);
        canvas.HandTo(&window, &Handlers::Paint, &Handlers::MouseDown, &Handlers::MouseUp);
        // Without a fifth argument to HandTo, the drop handler stays unset.
        QVERIFY(!canvas.DropObject);
        // grab renders the canvas through its paint handler without showing it; the pixel lies in
        // the middle of the 40 by 30 area.
        QCOMPARE(canvas.grab().toImage().pixelColor(20, 15), QColor(10, 20, 30));

        // The release is made at another point than the press, so the log shows that each reports
        // its own position.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(3, 4));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(7, 8));
        // A press the handler does not claim leaves its release unreported.
        window.claim = false;
        QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(1, 2));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(1, 2));
        QCOMPARE(window.calls,
                 QStringList({QStringLiteral("down 3,4"), QStringLiteral("up 7,8"), QStringLiteral("down 1,2")}));
    }

    void onlyACanvasThatTakesDropsPassesThemOn()
    {
        Handlers window;
        WindowCanvas canvas(nullptr);
        canvas.HandTo(&window, &Handlers::Paint, &Handlers::MouseDown, &Handlers::MouseUp, &Handlers::Drop);
        const std::unique_ptr<QMimeData> file(Urls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg"))}));
        // A drop handler alone is not enough; until AcceptFileDrops is called the drag is refused.
        QVERIFY(!DragAndDrop(canvas, *file));

        canvas.AcceptFileDrops();
        QVERIFY(DragAndDrop(canvas, *file));
        const std::unique_ptr<QMimeData> text(new QMimeData);
        text->setText(QStringLiteral("words"));
        // Data without any address is turned away at the drag, so no entry for it appears in the
        // log.
        QVERIFY(!DragAndDrop(canvas, *text));
        const std::unique_ptr<QMimeData> web(Urls({QUrl(QStringLiteral("https://example.com/c.jpg"))}));
        // The drag is taken because it carries an address, but a web address gives no local file,
        // so the handler is called with an empty name and logs "drop " with nothing after it.
        QVERIFY(DragAndDrop(canvas, *web));
        QCOMPARE(window.calls, QStringList({QStringLiteral("drop /tmp/a.jpg"), QStringLiteral("drop ")}));

        WindowCanvas withoutHandler(nullptr);
        withoutHandler.AcceptFileDrops();
        // The opposite case: drops are accepted, but with no handler to receive them the drag is
        // still refused.
        QVERIFY(!DragAndDrop(withoutHandler, *file));
    }

    void aCanvasWithItsOwnRuleChoosesTheDragsItTakes()
    {
        Handlers window;
        PicturesOnlyCanvas canvas(nullptr);
        canvas.HandTo(&window, &Handlers::Paint, &Handlers::MouseDown, &Handlers::MouseUp, &Handlers::Drop);
        canvas.AcceptFileDrops();
        const std::unique_ptr<QMimeData> notes(Urls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))}));
        const std::unique_ptr<QMimeData> picture(Urls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))}));
        // Drops are enabled and a handler is set, so this refusal comes from the TakesDrag
        // override; the picture passes the same rule and is the only one logged.
        QVERIFY(!DragAndDrop(canvas, *notes));
        QVERIFY(DragAndDrop(canvas, *picture));
        QCOMPARE(window.calls, QStringList({QStringLiteral("drop /tmp/a.png")}));
    }
};

QUENDREL_TEST_MAIN(WindowCanvasTest)
#include "window_canvas_qtest.moc"
