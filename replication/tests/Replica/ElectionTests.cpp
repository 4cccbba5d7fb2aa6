// The promotion referee's decisions, step by step on a clock the cases
// give: who wins an open candidacy, when it closes, what losers and the
// winner are told, and how long an undecided caller waits.
#include "replication/Replica/PromotionReferee.h"
#include "replication/Replica/Station.h"

#include <gtest/gtest.h>

using namespace Replication;

namespace {

const ROHandle object(9, 40);
const ROHandle failed = Station::MakeHandle(1);
const ROHandle second = Station::MakeHandle(2);
const ROHandle third = Station::MakeHandle(3);
constexpr uint8 Master = PromotionReferee::RefereeMasterPriority;
constexpr uint16 Long = PromotionReferee::OtherWindowMs;

struct Ask {
    uint64 now;
    ROHandle candidate;
    uint8 priority;
    uint16 window;
    uint8 serial;
    uint32 elected;  // 0: undecided
    uint32 waitMs;
    uint8 answeredSerial;
};

void Play(const char* name, std::initializer_list<Ask> asks, PromotionReferee& referee) {
    SCOPED_TRACE(name);
    int step = 0;
    for (const Ask& ask : asks) {
        SCOPED_TRACE(step++);
        const PromotionReferee::Decision d = referee.Elect(object, failed, ask.serial, ask.candidate, ask.priority, ask.window, ask.now);
        EXPECT_EQ(d.elected, ask.elected);
        if (ask.elected == 0) EXPECT_EQ(d.waitMs, ask.waitMs);
        else EXPECT_EQ(d.serial, ask.answeredSerial);
    }
}

TEST(PromotionRefereeElection, CandidaciesOpenCloseAndAnswerTheWinnerOnly) {
    {
        PromotionReferee referee(PromotionReferee::GetWellKnownHandle());
        // The referee's master takes over an open candidacy, is told to wait
        // 0 ms once (its end equals now) and wins on its retry; the earlier
        // candidate learns nothing until the winner confirms.
        Play("the referee's master takes over",
             {{1000, third, 0, Long, 4, 0, 15000, 0},
              {1100, second, Master, 0, 4, 0, 0, 0},
              {1110, second, Master, 0, 4, second.GetValue(), 0, 5},
              {1350, third, 0, Long, 4, 0, PromotionReferee::LostWaitMs, 0}},
             referee);
        referee.Confirm(object, failed, third);  // not its election: ignored
        Play("still unconfirmed", {{1460, third, 0, Long, 4, 0, PromotionReferee::LostWaitMs, 0}}, referee);
        referee.Confirm(object, failed, second);
        Play("confirmed", {{1570, third, 0, Long, 4, second.GetValue(), 0, 5}}, referee);
    }
    {
        PromotionReferee referee(PromotionReferee::GetWellKnownHandle());
        // Without a better candidate the first one waits its whole window:
        // an end equal to now keeps the candidacy open.
        Play("a lone candidate",
             {{0, third, 0, Long, 7, 0, 15000, 0},
              {14000, third, 0, Long, 7, 0, 1000, 0},
              {15000, third, 0, Long, 7, 0, 0, 0},
              {15001, second, 0, Long, 7, 0, PromotionReferee::LostWaitMs, 0},
              {15002, third, 0, Long, 7, third.GetValue(), 0, 8}},
             referee);
    }
    {
        PromotionReferee referee(PromotionReferee::GetWellKnownHandle());
        // A lower serial leaves the raised one; a higher raises it; a lower
        // priority never takes over.
        Play("serials",
             {{0, second, Master, 0, 7, 0, 0, 0},
              {1, third, 0, Long, 3, 0, PromotionReferee::LostWaitMs, 0},
              {2, second, Master, 0, 9, second.GetValue(), 0, 10},
              {3, second, Master, 0, 2, second.GetValue(), 0, 10}},
             referee);
    }
    {
        PromotionReferee referee(PromotionReferee::GetWellKnownHandle());
        Play("priority 255 closes at once",
             {{50, third, PromotionReferee::ClosingPriority, Long, 0, third.GetValue(), 0, 1},
              {51, second, PromotionReferee::ClosingPriority, Long, 0, 0, PromotionReferee::LostWaitMs, 0}},
             referee);
    }
}

TEST(PromotionRefereeElection, EntriesGoWhenDeclinedWithdrawnOrExpired) {
    PromotionReferee referee(PromotionReferee::GetWellKnownHandle());
    const ROHandle other(9, 41);
    referee.Elect(object, failed, 0, third, 0, Long, 0);
    referee.Elect(other, failed, 0, second, Master, 0, 0);
    ASSERT_EQ(referee.GetElections().size(), 2u);

    referee.Decline(object, failed, second);  // only its candidate declines
    EXPECT_EQ(referee.GetElections().size(), 2u);
    referee.Decline(ROHandle(9, 99), failed, third);  // unknown key
    EXPECT_EQ(referee.GetElections().size(), 2u);
    referee.Withdraw(third);
    ASSERT_EQ(referee.GetElections().size(), 1u);
    EXPECT_EQ(referee.GetElections().begin()->first.first, other.GetValue());

    // Closed at 1, the entry expires 5000 ms later and goes with the next request.
    EXPECT_EQ(referee.Elect(other, failed, 0, second, Master, 0, 1).elected, second.GetValue());
    referee.Elect(object, failed, 0, third, 0, Long, 5001);
    EXPECT_EQ(referee.GetElections().size(), 2u);
    referee.Elect(object, failed, 0, third, 0, Long, 5002);
    ASSERT_EQ(referee.GetElections().size(), 1u);
    EXPECT_EQ(referee.GetElections().begin()->first.first, object.GetValue());
    // The same object after another station's fault is an election of its own.
    referee.Elect(object, second, 0, third, 0, Long, 5002);
    EXPECT_EQ(referee.GetElections().size(), 2u);
    referee.Decline(object, failed, third);
    EXPECT_EQ(referee.GetElections().size(), 1u);
}

TEST(PromotionRefereeElection, AnUndecidedCallerAsksAgainAfterItsWaitAndTenMsAtMost250) {
    const struct { uint32 wait, delay; } cases[] = {{0, 10}, {100, 110}, {240, 250}, {241, 251}, {249, 259}, {250, 250}, {15000, 250}};
    for (const auto& c : cases) EXPECT_EQ(PromotionReferee::RetryDelay(c.wait), c.delay) << c.wait;
}

}  // namespace
