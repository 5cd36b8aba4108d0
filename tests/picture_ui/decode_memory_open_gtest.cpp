// A window's open checks its picture's memory once more after its question, against what the decodes in
// flight leave, and holds it while it decodes: a batch run decoding beside it, or memory taken while the
// user read the question, never lets two decodes together pass the figure.

#include "picture_files/OpenMPOFile.h"
#include "picture_files/PictureBudget.h"
#include "picture_ui/PictureOpenQuestion.h"
#include "support/OversizedPictures.h"
#include "support/ScriptedUiServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <vector>

TEST(OpenPictureFile, AnOpenLeavesWhatOtherDecodesHoldAndHoldsItsOwnWhileItDecodes)
{
    const QSize size(640, 480);
    const PictureProbe probe{OpenFailure::None, size, PictureBytes(size)};
    const qint64 need = probe.bytes;
    // The figures the open reads in turn, the last for any read after them.
    std::vector<qint64> figures;
    size_t reads = 0;
    const auto restoreFigure = qScopeGuard([previous = ProgramDecodeMemory().SetFigure([&figures, &reads] {
        return figures[std::min(reads++, figures.size() - 1)];
    })]() mutable { ProgramDecodeMemory().SetFigure(std::move(previous)); });
    std::vector<qint64> roomWhileDecoding;
    PictureOpenSteps steps;
    steps.probe = [&probe](const QString &) { return probe; };
    steps.decode = [&](const QString &, qint64) {
        roomWhileDecoding.push_back(ProgramDecodeMemory().Room());
        return DecodedPicture{NewPicture(size.width(), size.height()), OpenFailure::None};
    };
    steps.probeMpo = [&probe](const QString &) { return Module1::MpoProbe{probe, MpoFrames::Found::Index}; };
    steps.openMpo = [&](const QString &, qint64) {
        roomWhileDecoding.push_back(ProgramDecodeMemory().Room());
        const Picture view = NewPicture(size.width(), size.height());
        return Module1::MpoViews{view, view, OpenFailure::None};
    };
    const PictureOpenSteps plain = SetPictureOpenSteps(steps);
    const auto restoreSteps = qScopeGuard([&plain] { SetPictureOpenSteps(plain); });

    struct Opening
    {
        const char *file;
        std::function<OpenFailure(const QString &file)> open;
    };
    const Opening openings[] = {
        {"picture.png", [](const QString &file) { return OpenPictureFile(nullptr, file).failure; }},
        {"working.png", [](const QString &file) { return OpenWorkingPicture(nullptr, file).failure; }},
        {"pair.mpo", [](const QString &file) { return OpenMPOFileAsked(nullptr, file).failure; }},
    };
    struct Case
    {
        const char *what;
        std::vector<qint64> figures;
        qint64 heldElsewhere;
        qint64 refusedNaming; ///< the memory available the refusal names; -1: the picture opens
    };
    const Case cases[] = {
        {"room beside nothing else", {2 * need - 1}, 0, -1},
        {"another decode holds memory", {2 * need - 1}, need, need - 1},
        {"memory taken after the question", {2 * need, need - 1}, 0, need - 1},
    };
    for (const Opening &opening : openings) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << opening.file << ", " << c.what);
            figures = c.figures;
            roomWhileDecoding.clear();
            const DecodeAllowance elsewhere = ProgramDecodeMemory().Allow(c.heldElsewhere, Budget::Within);
            reads = 0;
            const QString file = QDir::temp().filePath(QString::fromUtf8(opening.file));
            ScriptedUiServices *ui = ScriptedUiServices::Install();
            if (c.refusedNaming < 0) {
                EXPECT_EQ(opening.open(file), OpenFailure::None);
                EXPECT_EQ(roomWhileDecoding, std::vector<qint64>{figures.back() - need});
            } else {
                ui->expectMessage();
                EXPECT_EQ(opening.open(file), OpenFailure::Declined);
                EXPECT_TRUE(roomWhileDecoding.empty()) << "it decoded";
                const QString refusal = OverMemoryMessage(QString::fromUtf8(opening.file), probe, c.refusedNaming);
                EXPECT_TRUE(OnlyExchangeBesidesDialogs(*ui, QStringLiteral("message: ") + refusal))
                    << qPrintable(ui->report());
            }
            EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
            EXPECT_EQ(ProgramDecodeMemory().Room(), figures.back() - c.heldElsewhere)
                << "the open did not give back what it held";
        }
    }
}
