// The loop every batch run shares, without files: which items each pass pairs, the order of a run's
// steps, where the next pass decodes only once the current pass has taken its pictures, and a run that
// throws while its work is under way on the pool.

#include "BatchHostRecorder.h"
#include "support/HeldPool.h"

#include "batch/BatchLoop.h"
#include "batch/PoolWork.h"

#include "app/WorkPool.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// A listing from a pattern, one item per letter: 'u' a usable item, 'x' one that is not (hidden or a
/// folder). Items are named by their position from 1.
QList<BatchFolderItem> Listing(const char *pattern)
{
    QList<BatchFolderItem> items;
    for (int i = 0; pattern[i]; ++i)
        items.append({QString::number(i + 1), QString(), pattern[i] == 'u'});
    return items;
}

/// The passes as "item/partner" positions, "-" where a pass has none.
std::string Describe(const std::vector<BatchPass> &passes)
{
    QStringList described;
    for (const BatchPass &pass : passes)
        described << (pass.hasItem ? pass.item.name : QStringLiteral("-")) + u'/' +
                         (pass.hasPartner ? pass.partner.name : QStringLiteral("-"));
    return described.join(u' ').toStdString();
}

/// @brief A run of `count` passes that decode nothing and output everything, recording its steps on the
///        calling thread.
class RecordingLoop : public BatchLoop
{
public:
    RecordingLoop(BatchHost &host, BatchRunOutcome &outcome, int count, bool ahead)
        : BatchLoop(host, outcome, QString(), BatchNaming()), myCount(count), myAhead(ahead)
    {}

    QStringList steps;
    QList<qint64> peaks;         ///< each pass's peak, in order; 0 past the list
    qint64 figure = -1;          ///< the memory figure, where a test puts it in place of the program's
    qint64 freedByLettingGo = 0; ///< what letting go of the pictures before a pass adds to `figure`

private:
    QString StartCheck() const override { return {}; }
    Listing List() override
    {
        Listing listing;
        listing.count = myCount;
        for (int number = 1; number <= myCount; ++number) {
            const QString name = QStringLiteral("item %1").arg(number);
            listing.passes.push_back({number, true, {name, QStringLiteral("/nowhere/") + name, true}, false, {}});
        }
        return listing;
    }
    bool DecodesAhead() const override { return myAhead; }
    void BeforePasses() override { steps << QStringLiteral("before"); }
    PassPlan Plan(const BatchPass &pass) override
    {
        PassPlan plan;
        plan.peak = peaks.value(pass.number - 1);
        return plan;
    }
    void LetGoBefore(const BatchPass &pass) override
    {
        steps << QStringLiteral("let go before %1").arg(pass.number);
        figure += freedByLettingGo;
    }
    DecodedPair DecodeInTurn(const BatchPass &pass, const PassPlan &) override
    {
        steps << QStringLiteral("in turn %1").arg(pass.number);
        return {};
    }
    PassDecodeWork DecodeAhead(const BatchPass &pass, const PassPlan &) override
    {
        steps << QStringLiteral("ahead %1").arg(pass.number);
        PassDecodeWork work;
        work.first = [] { return DecodedPair(); };
        return work;
    }
    bool Take(const BatchPass &pass, const DecodedPair &, const PassPlan &) override
    {
        steps << QStringLiteral("take %1").arg(pass.number);
        return pass.number != 2;
    }
    bool Output(const BatchPass &pass, const DecodedPair &) override
    {
        steps << QStringLiteral("output %1").arg(pass.number);
        return true;
    }

    int myCount;
    bool myAhead;
};

/// @brief Where a run of two passes throws, and which piece of decoding is held back meanwhile so that
///        it is still under way when the throw unwinds the run.
struct ThrowCase
{
    const char *name;
    int heldPass;   ///< the pass whose decoding is held
    bool heldFirst; ///< its first piece (else its second)
    bool outputThrows;
    int throwingAwait; ///< the host's n-th wait throws (0: none)
};

/// @brief What a throwing run shares with the test and outlives the run: the gate that holds a piece of
///        decoding, and what that piece and the run's end saw.
struct ThrowWatch
{
    QSemaphore heldStarted;
    QSemaphore gate;
    QSemaphore heldFinished;
    std::atomic<bool> heldDone{false};
    bool heldDoneWhenTheRunWent = false;
    bool thrown = false;
};

/// @brief A run of two passes that decode ahead, every piece of its work touching the run itself, that
///        throws as its case says once the held piece has started.
class ThrowingLoop : public BatchLoop
{
public:
    ThrowingLoop(BatchHost &host, BatchRunOutcome &outcome, const ThrowCase &c, ThrowWatch &watch)
        : BatchLoop(host, outcome, QString(), BatchNaming()), myCase(c), myWatch(watch)
    {}
    ~ThrowingLoop() override { myWatch.heldDoneWhenTheRunWent = myWatch.heldDone; }

    /// Makes the run throw once the held piece is under way.
    void Throw()
    {
        myWatch.heldStarted.acquire();
        myWatch.thrown = true;
        throw std::runtime_error("injected");
    }

private:
    QString StartCheck() const override { return {}; }
    Listing List() override { return {2, {{1, true, {}, true, {}}, {2, true, {}, true, {}}}}; }
    bool DecodesAhead() const override { return true; }
    PassPlan Plan(const BatchPass &) override { return {}; }
    void LetGoBefore(const BatchPass &) override {}
    DecodedPair DecodeInTurn(const BatchPass &, const PassPlan &) override { return {}; }
    PassDecodeWork DecodeAhead(const BatchPass &pass, const PassPlan &) override
    {
        PassDecodeWork work;
        work.first = [this, number = pass.number] {
            Piece(number, true);
            return DecodedPair();
        };
        work.second = [this, number = pass.number] {
            Piece(number, false);
            return Picture();
        };
        return work;
    }
    bool Take(const BatchPass &, const DecodedPair &, const PassPlan &) override { return true; }
    bool Output(const BatchPass &, const DecodedPair &) override
    {
        AwaitOnPool(myHost, [this] { return ++myTouches; });
        if (myCase.outputThrows)
            Throw();
        return true;
    }

    /// A piece of decoding: the held one waits at the gate; each then touches the run.
    void Piece(int pass, bool first)
    {
        const bool held = pass == myCase.heldPass && first == myCase.heldFirst;
        if (held) {
            myWatch.heldStarted.release();
            myWatch.gate.acquire();
        }
        ++myTouches;
        if (held) {
            myWatch.heldDone = true;
            myWatch.heldFinished.release();
        }
    }

    const ThrowCase &myCase;
    ThrowWatch &myWatch;
    std::atomic<int> myTouches{0};
};

} // namespace

TEST(PlanPairedPasses, EachSideSearchesOnItsOwnAndARunOutPartnerFolderGivesNoneOrItsLast)
{
    struct Case
    {
        const char *items;
        const char *partners;
        PartnerAfterRunOut afterRunOut;
        const char *expected;
    };
    // clang-format off
    const Case cases[] = {
        {"uuu",   "uuu", PartnerAfterRunOut::None, "1/1 2/2 3/3"},
        {"uuuuu", "uuu", PartnerAfterRunOut::None, "1/1 2/2 3/3 4/- 5/-"},
        {"uuuuu", "uuu", PartnerAfterRunOut::Last, "1/1 2/2 3/3 4/3 5/3"},
        {"uuu",   "uuuuu", PartnerAfterRunOut::None, "1/1 2/2 3/3 -/- -/-"},
        {"xuxu",  "uuuu", PartnerAfterRunOut::None, "2/1 4/2"},
        {"uuu",   "xxu", PartnerAfterRunOut::None, "1/3"},
        // The partner search ran to the last position; the items left are paired with that last one.
        {"uuuuu", "xxu", PartnerAfterRunOut::Last, "1/3 2/3 3/3 4/3 5/3"},
        // The partner search ran to the last position, but not the folder's: the run ends there.
        {"uuuuu", "xxu", PartnerAfterRunOut::None, "1/3 2/- 3/-"},
        {"uuu",   "", PartnerAfterRunOut::None, "1/- 2/- 3/-"},
        {"uuu",   "", PartnerAfterRunOut::Last, "1/- 2/- 3/-"},
        {"",      "uu", PartnerAfterRunOut::Last, "-/- -/-"},
        {"uxx",   "uuu", PartnerAfterRunOut::None, "1/1 3/2"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const QList<BatchFolderItem> items = Listing(c.items);
        const QList<BatchFolderItem> partners = Listing(c.partners);
        const int count = int(std::max(items.size(), partners.size()));
        const std::vector<BatchPass> passes = PlanPairedPasses(items, partners, count, c.afterRunOut);
        EXPECT_EQ(Describe(passes), c.expected) << c.items << " with " << c.partners;
        for (size_t i = 0; i < passes.size(); ++i)
            EXPECT_EQ(passes[i].number, int(i) + 1);
    }
}

TEST(BatchLoop, TheNextPassDecodesOnlyOnceTheCurrentOneHasTakenItsPictures)
{
    BatchHostRecorder host;
    BatchRunOutcome outcome;
    RecordingLoop loop(host, outcome, 3, true);
    loop.Run();
    EXPECT_TRUE(outcome.started);
    // Pass 2 takes nothing to output.
    EXPECT_EQ(loop.steps, (QStringList{"before", "ahead 1", "take 1", "ahead 2", "output 1", "take 2", "ahead 3",
                                       "take 3", "output 3"}));
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
    EXPECT_EQ(host.yields, (QList<int>{500, 100, 100, 100}));
    EXPECT_EQ(host.progressMaximum, 2);
}

TEST(BatchLoop, DecodedInTurnNothingStartsAhead)
{
    BatchHostRecorder host;
    BatchRunOutcome outcome;
    RecordingLoop loop(host, outcome, 2, false);
    loop.Run();
    EXPECT_EQ(loop.steps, (QStringList{"before", "in turn 1", "take 1", "output 1", "in turn 2", "take 2"}));
}

TEST(BatchLoop, AnEmptyListingBeginsAndEndsWithoutPasses)
{
    BatchHostRecorder host;
    BatchRunOutcome outcome;
    RecordingLoop loop(host, outcome, 0, true);
    loop.Run();
    EXPECT_TRUE(loop.steps.isEmpty());
    EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
    EXPECT_EQ(host.yields, QList<int>{500});
    EXPECT_EQ(host.progress, QList<int>{0});
}

// Each pass holds a share of the figure for its peak before it decodes; the next pass decodes ahead only
// where its share fits beside what the current one holds, and otherwise waits for its turn.
TEST(BatchLoop, APassHoldsItsPeakAndTheNextDecodesAheadOnlyBesideIt)
{
    struct Case
    {
        const char *name;
        qint64 figure;
        qint64 freedByLettingGo;
        QList<qint64> peaks;
        QStringList steps;
        QString passedOver; ///< the note's last line; empty where there is no note
    };
    const QStringList overlapped{"before", "ahead 1", "take 1", "ahead 2", "output 1",
                                 "take 2", "ahead 3", "take 3", "output 3"};
    const Case cases[] = {
        {"two passes fit together", 120, 0, {60, 60, 60}, overlapped, {}},
        {"two passes do not fit together",
         119,
         0,
         {60, 60, 60},
         {"before", "ahead 1", "take 1", "output 1", "ahead 2", "take 2", "ahead 3", "take 3", "output 3"},
         {}},
        {"a pass that does not fit alone is passed over",
         100,
         0,
         {60, 150, 60},
         {"before", "ahead 1", "take 1", "output 1", "let go before 2", "ahead 3", "take 3", "output 3"},
         "item 2"},
        {"a pass fits once the pictures before it are let go",
         70,
         40,
         {60, 90, 60},
         {"before", "ahead 1", "take 1", "output 1", "let go before 2", "ahead 2", "take 2", "ahead 3", "take 3",
          "output 3"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchHostRecorder host;
        BatchRunOutcome outcome;
        RecordingLoop loop(host, outcome, 3, true);
        loop.figure = c.figure;
        loop.freedByLettingGo = c.freedByLettingGo;
        loop.peaks = c.peaks;
        const auto restore =
            qScopeGuard([previous = ProgramDecodeMemory().SetFigure([&loop] { return loop.figure; })]() mutable {
                ProgramDecodeMemory().SetFigure(std::move(previous));
            });
        loop.Run();
        EXPECT_EQ(loop.steps, c.steps);
        if (c.passedOver.isEmpty())
            EXPECT_TRUE(host.messages.isEmpty()) << qPrintable(host.messages.join(u'\n'));
        else
            EXPECT_TRUE(host.messages.size() == 1 && host.messages.front().endsWith(u'\n' + c.passedOver))
                << qPrintable(host.messages.join(u'\n'));
        // Every share is given back once its pass is over.
        EXPECT_EQ(ProgramDecodeMemory().Room(), loop.figure);
    }
}

TEST(BatchLoop, AThrowWaitsForTheRunsWorkOnThePoolBeforeTheRunGoes)
{
    // A run's work holds the run: were it left under way, it would read freed memory (the sanitizer
    // build reports it) once the gate opens after the run has gone.
    // clang-format off
    const ThrowCase cases[] = {
        {"the output step throws while the next pass decodes",                2, true,  true,  0},
        {"the wait for the output's own work throws while the next decodes",  2, true,  false, 5},
        {"the wait for a pass's first file throws while its second decodes",  1, false, false, 2},
    };
    // clang-format on
    for (const ThrowCase &c : cases) {
        SCOPED_TRACE(c.name);
        ThrowWatch watch;
        BatchHostRecorder host;
        BatchRunOutcome outcome;
        int awaits = 0;
        auto loop = std::make_unique<ThrowingLoop>(host, outcome, c, watch);
        // The gate opens only at a wait after the throw: a run that awaits its work on the way out.
        host.whileAwaiting = [&] {
            if (++awaits == c.throwingAwait)
                loop->Throw();
            if (watch.thrown)
                watch.gate.release();
        };
        EXPECT_THROW(loop->Run(), std::runtime_error);
        EXPECT_TRUE(watch.thrown);
        // The window is given back its idle look, or it would refuse every later start.
        EXPECT_EQ(host.events, (QStringList{"begin", "end"}));
        loop.reset();
        EXPECT_TRUE(watch.heldDoneWhenTheRunWent);
        watch.gate.release();
        watch.heldFinished.acquire();
    }
}

TEST(PoolWork, WorkLetGoBeforeItBeganNeverBegins)
{
    // Every thread of the pool is held, so the work waits in the queue when it is let go.
    QThreadPool &pool = WorkPool();
    const int threads = pool.maxThreadCount();
    QSemaphore held;
    QSemaphore release;
    for (int i = 0; i < threads; ++i) {
        pool.start([&] {
            held.release();
            release.acquire();
        });
    }
    held.acquire(threads);
    BatchHostRecorder host;
    std::atomic<bool> ran{false};
    {
        PoolWork<void> work(host, [&ran] { ran = true; });
        EXPECT_TRUE(work.Holds());
    }
    release.release(threads);
    pool.waitForDone();
    EXPECT_FALSE(ran);
}

namespace {

/// @brief A host that waits as a window does: it looks at the work until it has finished, and nothing but
///        the work's own thread can end that wait.
class WindowLikeHost : public BatchHostRecorder
{
public:
    void Await(QFuture<void> work) override
    {
        for (int waited = 0; !work.isFinished() && waited < 60000; ++waited)
            QThread::msleep(1);
        finished = finished && work.isFinished();
    }

    bool finished = true;
};

} // namespace

TEST(PoolWork, EveryWaitEndsWhenThePoolsOnlyThreadIsHeld)
{
    // The ways a run waits for its work: for its result, and for the work alone.
    const HeldPool held;
    WindowLikeHost host;
    EXPECT_EQ(AwaitOnPool(host, [] { return 7; }), 7);
    EXPECT_THROW(AwaitOnPool(host, []() -> int { throw std::runtime_error("work failed"); }), std::runtime_error);
    std::atomic<int> runs{0};
    {
        PoolWork<void> work(host, [&runs] { ++runs; });
        work.Await();
        EXPECT_EQ(runs.load(), 1);
    }
    EXPECT_TRUE(host.finished);
}
