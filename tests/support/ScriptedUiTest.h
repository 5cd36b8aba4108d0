#pragma once

#include <QObject>

class ScriptedUiServices;

/// @brief The base of the QtTest classes: before each test the shared state is reset and a scripted
///        user answers every modal exchange; after it, the test fails when the user was asked something
///        the test did not expect, or was not asked what it did.
/// @note QtTest runs the init() and cleanup() of a base class. A test class that needs more around each
///       test declares its own init() or cleanup() private slot, which QtTest then runs instead, and
///       calls these from it.
/// @code
///   class DualImagesTest : public ScriptedUiTest
///   {
///       Q_OBJECT
///   private slots:
///       void cleanup()
///       {
///           ScriptedUiTest::cleanup();
///           CloseDualImages();
///       }
///       void swapNeedsTwoPictures() { ui->expectMsgBox(); ... }
///   };
/// @endcode
class ScriptedUiTest : public QObject
{
    Q_OBJECT

protected:
    /// The scripted user of the running test, installed by init().
    ScriptedUiServices *ui = nullptr;

    /// Lets windows that closed go, and runs the events waiting.
    static void Settle();

protected slots:
    void init();
    void cleanup();
};
