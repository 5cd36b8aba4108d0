// A window's open checks its picture's memory once more after its question, against what the decodes in
// flight leave, and holds it while it decodes: a batch run decoding beside it, or memory taken while the
// user read the question, never lets two decodes together pass the figure. The decode takes no more than
// it holds, whatever room there is besides.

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
    const PictureProbe within{OpenFailure::None, size, PictureBytes(size)};
    const qint64 need = within.bytes;
    // Asked about first; the decode the steps stand for gives a small picture all the same.
    const PictureProbe over{OpenFailure::None, QSize(20001, 12500), PictureBytes(QSize(20001, 12500))};
    // What the steps' probes find.
    PictureProbe probe;
    // The figures the open reads in turn, the last for any read after them.
    std::vector<qint64> figures;
    size_t reads = 0;
    const auto restoreFigure = qScopeGuard([previous = ProgramDecodeMemory().SetFigure([&figures, &reads] {
        return figures[std::min(reads++, figures.size() - 1)];
    })]() mutable { ProgramDecodeMemory().SetFigure(std::move(previous)); });
    std::vector<qint64> roomWhileDecoding;
    std::vector<qint64> allowedToDecode;
    PictureOpenSteps steps;
    steps.probe = [&probe](const QString &) { return probe; };
    steps.decode = [&](const QString &, qint64 allowed) {
        roomWhileDecoding.push_back(ProgramDecodeMemory().Room());
        allowedToDecode.push_back(allowed);
        return DecodedPicture{NewPicture(size.width(), size.height()), OpenFailure::None};
    };
    steps.probeMpo = [&probe](const QString &) { return Module1::MpoProbe{probe, MpoFrames::Found::Index}; };
    steps.openMpo = [&](const QString &, qint64 allowed) {
        roomWhileDecoding.push_back(ProgramDecodeMemory().Room());
        allowedToDecode.push_back(allowed);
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
        PictureProbe probe;
        std::vector<qint64> figures;
        qint64 heldElsewhere;
        qint64 refusedNaming; ///< the memory available the refusal names; -1: the picture opens
    };
    // clang-format off
    const Case cases[] = {
        {"room beside nothing else",                      within, {2 * need - 1},                   0,    -1},
        {"another decode holds memory",                   within, {2 * need - 1},                   need, need - 1},
        {"memory taken after the question",               within, {2 * need, need - 1},             0,    need - 1},
        {"over the budget, accepted",                     over,   {3 * over.bytes - 1},             0,    -1},
        {"over the budget, beside another decode",        over,   {3 * over.bytes - 1},             need, -1},
        {"over the budget, memory taken as it was asked", over,   {2 * over.bytes, over.bytes - 1}, 0,    over.bytes - 1},
    };
    // clang-format on
    for (const Opening &opening : openings) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << opening.file << ", " << c.what);
            probe = c.probe;
            figures = c.figures;
            roomWhileDecoding.clear();
            allowedToDecode.clear();
            const DecodeAllowance elsewhere = ProgramDecodeMemory().Allow(c.heldElsewhere, Budget::Within);
            reads = 0;
            const QString file = QDir::temp().filePath(QString::fromUtf8(opening.file));
            ScriptedUiServices *ui = ScriptedUiServices::Install();
            if (probe.bytes > kPictureBudgetBytes)
                ui->expectQuestion(UiServices::Answer::Action);
            if (c.refusedNaming < 0) {
                EXPECT_EQ(opening.open(file), OpenFailure::None);
                EXPECT_EQ(roomWhileDecoding, std::vector<qint64>{figures.back() - c.heldElsewhere - probe.bytes});
                EXPECT_EQ(allowedToDecode, std::vector<qint64>{probe.bytes});
            } else {
                ui->expectMessage();
                EXPECT_EQ(opening.open(file), OpenFailure::Declined);
                EXPECT_TRUE(roomWhileDecoding.empty()) << "it decoded";
                const QString refusal = OverMemoryMessage(QString::fromUtf8(opening.file), probe, c.refusedNaming);
                EXPECT_EQ(ui->messages, QStringList{QStringLiteral("2|") + refusal}) << qPrintable(ui->report());
            }
            EXPECT_TRUE(ui->done()) << qPrintable(ui->report());
            EXPECT_EQ(ProgramDecodeMemory().Room(), figures.back() - c.heldElsewhere)
                << "the open did not give back what it held";
        }
    }
}
