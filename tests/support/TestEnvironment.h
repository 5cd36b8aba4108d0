#pragma once

#include <QString>

#include <initializer_list>
#include <span>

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
/// project (the README's section "Camera test data" lists its files and where each comes from).
QString TestDataPath(const QString &relative);

/// The camera test data's files, by folder, as paths inside it.
inline constexpr const char *kTestDataMpoFiles[] = {
    "mpo/sugarshack.mpo",
    "mpo/frozenpond.mpo",
    "mpo/frame_size.mpo",
    "mpo/sugarshack_no_data.mpo",
    "mpo/sugarshack_ifd_offset.mpo",
    "mpo/Panasonic-DMC-GX8.mpo",
};
inline constexpr const char *kTestDataStereoFiles[] = {
    "stereo/Panasonic-DMC-GX8-left.jpg",
    "stereo/Panasonic-DMC-GX8-right.jpg",
    "stereo/stereograph.left-right.jpg",
    "stereo/capoda.left-right.jpg",
};

/// Why the files `relative` of the camera test data cannot be read: a message naming the first that is
/// absent (a folder that is absent, or there but empty, lacks them all), empty when all are there. Tests
/// that need the data skip with it, through the two macros below, naming the files they read.
QString TestDataAbsence(std::span<const char *const> relative);
QString TestDataAbsence(std::initializer_list<const char *> relative);

/// Ends the running GoogleTest test as skipped, saying why, when a file it names of the camera test
/// data is absent: QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA("mpo/sugarshack.mpo"), or one of the lists
/// above.
#define QUENDREL_GTEST_SKIP_WITHOUT_TEST_DATA(...)                                                                     \
    do {                                                                                                               \
        if (const QString absence = TestDataAbsence({__VA_ARGS__}); !absence.isEmpty())                                \
            GTEST_SKIP() << qPrintable(absence);                                                                       \
    } while (false)

/// Ends the running QtTest function (or, from a _data function, every row of its test) as skipped,
/// saying why, when a file it names of the camera test data is absent.
#define QUENDREL_QSKIP_WITHOUT_TEST_DATA(...)                                                                          \
    do {                                                                                                               \
        if (const QString absence = TestDataAbsence({__VA_ARGS__}); !absence.isEmpty())                                \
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
