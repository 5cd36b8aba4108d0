#pragma once

#include <QString>

/// Points HOME, the XDG folders and XDG_RUNTIME_DIR at a fresh private temporary folder and makes the
/// platform offscreen; call before the QApplication exists. The folder is removed at exit.
void PrepareTestEnvironment();

/// Everything a test program sets up before its QApplication or any other thread exists: the private
/// environment, and where the program under test reads pictures, the picture readers as the program's
/// main sets them up. Each test program links one of two definitions, by the library it tests.
void PrepareTestProgram();

/// The private home folder made by PrepareTestEnvironment.
QString TestHome();

/// A file of the camera test data, which lives outside the repository in ../shared/testdata beside the
/// project (its README names the public sources).
QString TestDataPath(const QString &relative);

/// Why the camera test data cannot be read: a message naming its folder when that folder is absent,
/// empty when it is there. Tests that need the data skip with it, through the two macros below.
QString TestDataAbsence();

/// Ends the running GoogleTest test as skipped, saying why, when the camera test data is absent.
#define QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA()                                                                        \
    do {                                                                                                               \
        if (const QString absence = TestDataAbsence(); !absence.isEmpty())                                             \
            GTEST_SKIP() << qPrintable(absence);                                                                       \
    } while (false)

/// Ends the running QtTest function (or, from a _data function, every row of its test) as skipped,
/// saying why, when the camera test data is absent.
#define QUENDREL_QSKIP_WITHOUT_TEST_DATA()                                                                             \
    do {                                                                                                               \
        if (const QString absence = TestDataAbsence(); !absence.isEmpty())                                             \
            QSKIP(qPrintable(absence));                                                                                \
    } while (false)

#include <QApplication>
#include <QTest>

/// QTEST_MAIN with the private environment and a full QApplication.
#define QUENDREL_TEST_MAIN(TestClass) QUENDREL_TEST_MAIN_WITH(TestClass, QApplication)

/// The same with an application class of our own (App, for tests of start-up and the error guard).
#define QUENDREL_TEST_MAIN_WITH(TestClass, AppClass)                                                                   \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        PrepareTestProgram();                                                                                          \
        class AppClass app(argc, argv);                                                                                \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestClass tc;                                                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
