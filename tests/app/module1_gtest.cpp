/*
 * Checks the static helpers of Module1: cutting a name out of a path, finding a help page,
 * choosing the data folder and painting the splash. Each test builds its own literals, temporary
 * folder or in-memory image, so the tests share no state and can run in any order.
 */
#include "app/Module1.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(GetFileName, TakesTheNameUpToItsFirstDot)
{
    struct Case
    {
        QString file;
        QString stem;
    };
    // clang-format off
    const Case cases[] = {
        {"/photos/Trip.left.jpg", "Trip"},
        {"/photos/noextension",   "noextension"},
        {"/photos/.hidden.png",   ""},
        {"relative/a.b",          "a"},
        {"",                      "FileName"},
    };
    // clang-format on
    for (const Case &c : cases)
        EXPECT_EQ(Module1::GetFileName(c.file), c.stem) << c.file.toStdString();
}

TEST(FindHelpPage, FindsAPageWhateverItsLetterCase)
{
    QTemporaryDir folder;
    // The files stay empty, so the lookup has only their names to go by.
    for (const char *name : {"index.html", "DualImage.htm"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The result carries the spelling on disk, not the one asked for, so it also opens where
    // letter case matters.
    EXPECT_EQ(Module1::FindHelpPage(folder.path(), "Index.html"), folder.filePath("index.html"));
    EXPECT_EQ(Module1::FindHelpPage(folder.path(), "dualimage.HTM"), folder.filePath("DualImage.htm"));
    EXPECT_TRUE(Module1::FindHelpPage(folder.path(), "HolmesCard.htm").isEmpty());
    EXPECT_TRUE(Module1::FindHelpPage(folder.filePath("missing"), "Index.html").isEmpty());
}

TEST(DataFolderFor, IsShareQuendrelBesideAnInstalledProgramsFolderAndTheProgramsFolderOtherwise)
{
    QTemporaryDir prefix;
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin/help")));
    // With only bin/help there, the program's folder is the answer. Once share/quendrel/help
    // exists the same call must prefer it, although bin/help is still present.
    EXPECT_EQ(Module1::DataFolderFor(bin), bin);
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/quendrel/help")));
    EXPECT_EQ(Module1::DataFolderFor(bin), prefix.filePath(QStringLiteral("share/quendrel")));
}

TEST(Click2LoadSplash, PaintsWhiteWithABlackFrameAndNoTextWhenAsked)
{
    QImage surface(100, 50, QImage::Format_RGB32);
    // Red gives away any pixel the painting misses, since the check accepts only black and white.
    surface.fill(Qt::red);
    {
        QPainter g(&surface);
        Module1::Click2LoadSplash(&g, 100, 50, false);
    }
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool edge = x == 0 || y == 0 || x == 99 || y == 49;
            ASSERT_EQ(surface.pixel(x, y), edge ? 0xFF000000u : 0xFFFFFFFFu) << x << "," << y;
        }
}

TEST(Click2LoadSplash, CentresItsTextAndThrowsWithoutASurface)
{
    QImage surface(400, 100, QImage::Format_RGB32);
    {
        QPainter g(&surface);
        Module1::Click2LoadSplash(&g, 400, 100, true);
    }
    // Reversed start values: with no dark pixel, left stays 400 and right -1, and ASSERT_LT fails.
    int left = 400, right = -1;
    // The scan leaves out the outermost pixels. A black frame there would give 0 and 399, whose
    // middle 199.5 passes wherever the text stands.
    for (int y = 1; y < 99; ++y)
        for (int x = 1; x < 399; ++x)
            if (qGray(surface.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LT(left, right);
    EXPECT_NEAR((left + right) / 2.0, 200.0, 3.0);
    EXPECT_ANY_THROW(Module1::Click2LoadSplash(nullptr, 10, 10, true));
}
