/*
 * Tests the helpers that turn a plain QDialog into a small modal dialog of fixed size with an OK
 * and a Cancel button. Each test builds a fresh CountingDialog, whose button actions count their
 * runs and then accept or reject the dialog, so a click or key press can be traced from the button
 * to the dialog's result.
 */
#include "app_ui/FixedDialog.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

/// A dialog built the way the number dialogs build theirs, counting what its buttons ran.
struct CountingDialog
{
    QDialog dialog;
    int okRuns = 0;
    int cancelRuns = 0;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;

    CountingDialog()
    {
        SetUpFixedDialog(dialog, QStringLiteral("Scroll Offset"), QSize(267, 140));
        // The actions capture this and are kept by the buttons, so they may run only while this
        // object lives.
        ok = AddDefaultButton(dialog, QStringLiteral("OK"), QRect(167, 101, 80, 22), [this] {
            ++okRuns;
            dialog.accept();
        });
        cancel = AddCancelButton(dialog, QRect(20, 101, 80, 22), [this] {
            ++cancelRuns;
            dialog.reject();
        });
    }
};

TEST(FixedDialog, IsModalWithAFixedContentAndATitleBarWithoutButtons)
{
    // The dialog is never shown here, so its size and flags must already hold after the set-up.
    CountingDialog d;
    EXPECT_EQ(d.dialog.windowTitle(), QStringLiteral("Scroll Offset"));
    EXPECT_TRUE(d.dialog.isModal());
    EXPECT_EQ(d.dialog.size(), QSize(267, 140));
    EXPECT_EQ(d.dialog.minimumSize(), QSize(267, 140));
    EXPECT_EQ(d.dialog.maximumSize(), QSize(267, 140));
    const Qt::WindowFlags flags = d.dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

TEST(FixedDialog, ButtonsSitWhereTheyAreToldWithTheirTexts)
{
    CountingDialog d;
    EXPECT_EQ(d.ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(d.ok->geometry(), QRect(167, 101, 80, 22));
    EXPECT_TRUE(d.ok->isDefault());
    EXPECT_EQ(d.cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(d.cancel->geometry(), QRect(20, 101, 80, 22));
    EXPECT_FALSE(d.cancel->isDefault());
    // Inside a QDialog a push button is autoDefault unless told otherwise and takes over as
    // default when focused. Switching that off for Cancel keeps Return on OK.
    EXPECT_FALSE(d.cancel->autoDefault());
}

TEST(FixedDialog, EachButtonRunsItsOwnActionOnce)
{
    CountingDialog d;
    d.ok->click();
    EXPECT_EQ(d.okRuns, 1);
    EXPECT_EQ(d.cancelRuns, 0);
    EXPECT_EQ(d.dialog.result(), int(QDialog::Accepted));
    // The first click left the result at Accepted, so the Rejected below can only come from this
    // one and not from a new dialog's initial value.
    d.cancel->click();
    EXPECT_EQ(d.okRuns, 1);
    EXPECT_EQ(d.cancelRuns, 1);
    EXPECT_EQ(d.dialog.result(), int(QDialog::Rejected));
}

TEST(FixedDialog, ReturnPressesTheDefaultButtonEvenWhileCancelHasTheFocus)
{
    CountingDialog d;
    d.dialog.show();
    d.cancel->setFocus();
    // Cancel, being neither default nor autoDefault, passes Return on to the dialog, which presses
    // OK.
    QTest::keyClick(d.cancel, Qt::Key_Return);
    EXPECT_EQ(d.okRuns, 1);
    EXPECT_EQ(d.cancelRuns, 0);
    EXPECT_EQ(d.dialog.result(), int(QDialog::Accepted));
}

} // namespace
