#include "support/DialogInput.h"
#include "support/PixelFixtures.h"
#include "support/ScriptedUiServices.h"
#include "support/ScriptedUiTest.h"
#include "support/TestEnvironment.h"

#include "app/Module1.h"
#include "single_image/frmImageSize.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

/// The "Size Image" dialog as the user meets it: shown on a picture, the box ticked a moment later.
class ImageSizeTest : public ScriptedUiTest
{
    Q_OBJECT

private:
    std::unique_ptr<frmImageSize> myDialog;

    frmImageSize &Shown(int width, int height)
    {
        Module1::gPicture = PictureOf(width, height, [](int x, int y) { return qRgb(x % 256, y % 256, 7); });
        myDialog = std::make_unique<frmImageSize>();
        myDialog->show();
        [&] { QTRY_VERIFY(myDialog->CheckBox1->isChecked()); }();
        return *myDialog;
    }

    static QString Caption(const frmImageSize &d) { return d.GroupBox1->title(); }

private slots:
    void cleanup()
    {
        ScriptedUiTest::cleanup();
        myDialog.reset();
    }

    void opensWithThePictureSizeTheBoxTickedAndTheEstimate()
    {
        frmImageSize &d = Shown(640, 480);
        QCOMPARE(d.windowTitle(), QStringLiteral("Size Image"));
        QCOMPARE(d.size(), QSize(205, 182));
        QCOMPARE(d.EditField1->text(), QStringLiteral("640"));
        QCOMPARE(d.EditField2->text(), QStringLiteral("480"));
        QCOMPARE(Caption(d), QStringLiteral("883 KB"));
        QVERIFY(d.PushButton2->isDefault());

        frmImageSize &other = Shown(1000, 667);
        QCOMPARE(other.EditField1->text(), QStringLiteral("1000"));
        QCOMPARE(Caption(other), QStringLiteral("1.92 MB"));
    }

    void withTheBoxTickedOneSideFollowsTheOther()
    {
        frmImageSize &d = Shown(1000, 667);
        TypeOver(d.EditField1, QStringLiteral("500"));
        QCOMPARE(d.EditField2->text(), QStringLiteral("333"));
        TypeOver(d.EditField2, QStringLiteral("100"));
        QCOMPARE(d.EditField1->text(), QStringLiteral("149"));
        QCOMPARE(Caption(d), QStringLiteral("42 KB (was 1.92 MB)"));

        d.EditField1->clear();
        QCOMPARE(d.EditField2->text(), QStringLiteral("0"));
        TypeOver(d.EditField1, QStringLiteral("abc"));
        QCOMPARE(d.EditField2->text(), QStringLiteral("0"));
        TypeOver(d.EditField1, QStringLiteral("1"));
        QCOMPARE(d.EditField2->text(), QStringLiteral("1"));

        // Ticking again brings back the incoming size.
        d.CheckBox1->setChecked(false);
        TypeOver(d.EditField1, QStringLiteral("12"));
        QCOMPARE(d.EditField2->text(), QStringLiteral("1"));
        QCOMPARE(Caption(d), QStringLiteral("1 KB (was 1.92 MB)"));
        d.CheckBox1->setChecked(true);
        QCOMPARE(d.EditField1->text(), QStringLiteral("1000"));
        QCOMPARE(d.EditField2->text(), QStringLiteral("667"));
    }

    void theWidthTypedOnALargePictureShowsWhatItWas()
    {
        frmImageSize &d = Shown(1000, 800);
        QCOMPARE(Caption(d), QStringLiteral("2.3 MB"));
        TypeOver(d.EditField1, QStringLiteral("400"));
        QCOMPARE(d.EditField2->text(), QStringLiteral("320"));
        QCOMPARE(Caption(d), QStringLiteral("368 KB (was 2.3 MB)"));
    }

    void keysThatAddTextStopAt9999ButEditingKeysAlwaysPass()
    {
        frmImageSize &d = Shown(100, 100);
        d.CheckBox1->setChecked(false);
        d.EditField1->setText(QStringLiteral("9998"));
        d.EditField1->setCursorPosition(4);
        QTest::keyClick(d.EditField1, Qt::Key_7);
        QCOMPARE(d.EditField1->text(), QStringLiteral("99987"));
        QTest::keyClick(d.EditField1, Qt::Key_1);
        QCOMPARE(d.EditField1->text(), QStringLiteral("99987"));
        QTest::keyClick(d.EditField1, Qt::Key_Backspace);
        QCOMPARE(d.EditField1->text(), QStringLiteral("9998"));

        d.EditField2->setText(QStringLiteral("-5"));
        d.EditField2->setCursorPosition(2);
        QTest::keyClick(d.EditField2, Qt::Key_3);
        QCOMPARE(d.EditField2->text(), QStringLiteral("-5"));
        QTest::keyClick(d.EditField2, Qt::Key_Left);
        QTest::keyClick(d.EditField2, Qt::Key_Backspace);
        QCOMPARE(d.EditField2->text(), QStringLiteral("5"));
    }

    void resizeScalesToTheTypedSize_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("message"); // empty: resized
        QTest::addColumn<QSize>("size");
        const QString tooSmall = QStringLiteral("0|Width and Height must both be at least 1.");
        const QString tooLarge = QStringLiteral("0|Width and Height must both be less than 4000.");
        QTest::newRow("largest") << "3999"
                                 << "3999" << QString() << QSize(3999, 3999);
        QTest::newRow("fraction truncated") << "100.9"
                                            << "50" << QString() << QSize(100, 50);
        QTest::newRow("unchanged") << "30"
                                   << "20" << QString() << QSize(30, 20);
        QTest::newRow("width 4000") << "4000"
                                    << "20" << tooLarge << QSize();
        QTest::newRow("height 4000") << "20"
                                     << "4000" << tooLarge << QSize();
        QTest::newRow("half a pixel") << "0.5"
                                      << "20" << tooSmall << QSize();
        QTest::newRow("empty") << ""
                               << "20" << tooSmall << QSize();
        QTest::newRow("small first") << "0"
                                     << "5000" << tooSmall << QSize();
    }
    void resizeScalesToTheTypedSize()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, message);
        QFETCH(QSize, size);
        frmImageSize &d = Shown(30, 20);
        const Picture incoming = Module1::gPicture;
        d.CheckBox1->setChecked(false);
        d.EditField1->setText(width);
        d.EditField2->setText(height);
        if (!message.isEmpty())
            ui->expectMessage();
        d.PushButton2->click();
        if (message.isEmpty()) {
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QCOMPARE(Module1::gPicture.size(), size);
            QCOMPARE(Module1::gPicture.format(), QImage::Format_RGB32);
            QVERIFY(Module1::gPicture.constBits() != incoming.constBits());
        } else {
            QCOMPARE(ui->messages.last(), message);
            QVERIFY(d.isVisible());
            QCOMPARE(d.EditField1->text(), width);
            QVERIFY(SamePixels(Module1::gPicture, incoming));
        }
    }

    void everyWayOutButResizeLeavesNoPicture()
    {
        frmImageSize &d = Shown(30, 20);
        d.PushButton1->click();
        QVERIFY(Module1::gPicture.isNull());

        frmImageSize &escaped = Shown(30, 20);
        QTest::keyClick(&escaped, Qt::Key_Escape);
        QVERIFY(Module1::gPicture.isNull());

        frmImageSize &closed = Shown(30, 20);
        closed.close();
        QVERIFY(Module1::gPicture.isNull());
    }
};

QUENDREL_TEST_MAIN(ImageSizeTest)
#include "image_size_qtest.moc"
