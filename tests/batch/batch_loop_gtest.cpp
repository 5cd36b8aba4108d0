// The loop every batch run shares, without files: which items each pass pairs, and the order of a run's
// steps, where the next pass decodes only once the current pass has taken its pictures.

#include "BatchHostRecorder.h"

#include "batch/BatchLoop.h"

#include <QStringList>

#include <gtest/gtest.h>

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

private:
    QString StartCheck() const override { return {}; }
    Listing List() override
    {
        Listing listing;
        listing.count = myCount;
        for (int number = 1; number <= myCount; ++number)
            listing.passes.push_back({number, true, {}, false, {}});
        return listing;
    }
    bool DecodesAhead() const override { return myAhead; }
    void BeforePasses() override { steps << QStringLiteral("before"); }
    DecodedPair DecodeInTurn(const BatchPass &) override { return {}; }
    PassDecodeWork DecodeAhead(const BatchPass &pass) override
    {
        steps << QStringLiteral("ahead %1").arg(pass.number);
        PassDecodeWork work;
        work.first = [] { return DecodedPair(); };
        return work;
    }
    bool Take(const BatchPass &pass, const DecodedPair &) override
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
    EXPECT_EQ(loop.steps, (QStringList{"before", "take 1", "output 1", "take 2"}));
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
