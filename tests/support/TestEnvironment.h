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

/// ../shared/testdata beside the project.
QString TestDataPath(const QString &relative);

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
