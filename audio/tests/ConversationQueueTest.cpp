// The conversation queue: who gets the turn, who waits and in which order, the
// speakers told through the patterns' link, and the queue in a saved game.
#include "AudioTestFixture.h"

#include "engine/Audio/ConversationLink.h"

#include <string>
#include <vector>

namespace
{
// What the queue asked of its speakers, in order: "I<n>", "S<n>", "L<n>=<value>".
std::vector<std::string>& SpeakerCalls()
{
	// The link's callbacks capture nothing, so they reach the record through this function. Being
	// static, the list outlives a test: SetUp clears it, and a test that checks several stages
	// either clears it between them or counts on what came before.
	static std::vector<std::string> Calls;
	return Calls;
}
std::vector<UObject*>& SpeakerIndex()
{
	static std::vector<UObject*> Speakers;
	return Speakers;
}
UBOOL& SpeakerInterrupts()
{
	// The answer every speaker gives when asked to interrupt itself: 1 agrees, 0 refuses. A test
	// that sets 0 need not restore it, as SetUp does.
	static UBOOL Interrupts = 1;
	return Interrupts;
}
std::string SpeakerName(UObject* Speaker)
{
	// A speaker's name is its place in the index, so the expected strings read "0" to "4"; a
	// pointer that is not in the index gives "?" and shows up as a mismatch.
	for (size_t i = 0; i < SpeakerIndex().size(); ++i)
		if (SpeakerIndex()[i] == Speaker) return std::to_string(i);
	return "?";
}
// Each entry records the call before it answers, so a refused interruption still leaves its
// "I<n>".
const FConversationLink RecordingConversationLink = {
	[](UObject* S) { SpeakerCalls().push_back("I" + SpeakerName(S)); return SpeakerInterrupts(); },
	[](UObject* S) { SpeakerCalls().push_back("S" + SpeakerName(S)); return DWORD(2); },
	[](UObject* S, INT V) { SpeakerCalls().push_back("L" + SpeakerName(S) + "=" + std::to_string(V)); },
};

class ConversationQueueTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Start();
		SpeakerCalls().clear();
		SpeakerIndex().clear();
		SpeakerInterrupts() = 1;
		// AddActor also puts the speakers in the level, whose teardown deletes them. The pointers
		// left in the index are stale until the next SetUp clears it.
		for (int i = 0; i < 5; ++i) SpeakerIndex().push_back(AddActor<AActor>(FVector(100.f * i, 0, 0)));
		appInstallConversationLink(&RecordingConversationLink);
	}
	void TearDown() override
	{
		// Taken out first, so that nothing the base teardown deletes or stops can call into the
		// recorder.
		appInstallConversationLink(nullptr);
		AudioTest::TearDown();
	}
	// The index is not checked: only 0 to 4 are valid.
	UObject* Speaker(int i) { return SpeakerIndex()[static_cast<size_t>(i)]; }
	// The queue as "speaker:kind:priority", head first.
	std::vector<std::string> Queue() const
	{
		std::vector<std::string> Out;
		for (const FAuroConversation& C : Audio->GetConversations())
			Out.push_back(SpeakerName(C.Speaker) + ":" + std::to_string(C.Kind) + ":" + std::to_string(C.Priority));
		return Out;
	}
};

struct FQueueRequest
{
	// Granted is the expected return value: 1 when the speaker may talk now, 0 when it has to
	// wait.
	int Speaker, Kind, Priority, Granted;
};
struct FQueueCase
{
	const char* Name;
	std::vector<FQueueRequest> Requests;
	std::vector<std::string> Queue;
	std::vector<std::string> Calls;
};

TEST_F(ConversationQueueTest, RequestsTakeTheTurnOrWaitByUrgency)
{
	// A smaller priority number is more urgent. In the case of five speakers, 0 holds the turn
	// with priority 1; 1 waits with 5, 2 goes ahead of it with 3, and 3, also with 3, goes ahead
	// of 2. Speaker 4 asks with kind 2, so it gets 1 back and no entry.
	const FQueueCase Cases[] = {
		{"an empty queue grants", {{0, 1, 5, 1}}, {"0:1:5"}, {}},
		{"a plain spoken one is granted and never queued", {{0, 1, 5, 1}, {1, 2, 9, 1}}, {"0:1:5"}, {}},
		{"a waiting spoken one is queued as a plain one", {{0, 1, 5, 1}, {1, 4, 7, 0}}, {"0:1:5", "1:2:7"}, {}},
		{"a more urgent one suspends the head, which waits behind it", {{0, 1, 5, 1}, {1, 1, 2, 1}}, {"1:1:2", "0:1:5"}, {"I0"}},
		{"equal urgency with a kind not smaller waits", {{0, 1, 5, 1}, {1, 1, 5, 0}}, {"0:1:5", "1:1:5"}, {}},
		{"equal urgency with a smaller kind takes over", {{0, 4, 5, 1}, {1, 1, 5, 1}}, {"1:1:5", "0:2:5"}, {"I0"}},
		{"nothing more urgent pre-empts an uninterrupted head", {{0, 3, 5, 1}, {1, 1, 0, 0}}, {"0:3:5", "1:1:0"}, {}},
		{"priority -1 takes over even an uninterrupted head", {{0, 3, 5, 1}, {1, 1, -1, 1}}, {"1:1:-1", "0:3:5"}, {"I0"}},
		{"an uninterrupted head's speaker asking again is granted", {{0, 3, 5, 1}, {0, 3, 9, 1}}, {"0:3:5"}, {}},
		{"the waiting ones stand by urgency, the newest first among equals",
			{{0, 1, 1, 1}, {1, 1, 5, 0}, {2, 1, 3, 0}, {3, 1, 3, 0}, {4, 2, 3, 1}}, {"0:1:1", "3:1:3", "2:1:3", "1:1:5"}, {}},
		{"a larger kind waits behind the equals of smaller kind", {{0, 1, 1, 1}, {1, 1, 3, 0}, {2, 3, 3, 0}}, {"0:1:1", "1:1:3", "2:3:3"}, {}},
	};
	for (const FQueueCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// The cases share one subsystem, so each starts by emptying the queue; the record is
		// cleared after that, to hold only what the requests cause.
		Audio->StopAllSounds();
		SpeakerCalls().clear();
		for (const FQueueRequest& R : C.Requests)
			EXPECT_EQ(Audio->QueueConversation(Speaker(R.Speaker), R.Kind, R.Priority), R.Granted);
		EXPECT_EQ(Queue(), C.Queue);
		EXPECT_EQ(SpeakerCalls(), C.Calls);
	}
}

TEST_F(ConversationQueueTest, AnEndedConversationGivesTheTurnToTheNextOne)
{
	ASSERT_EQ(Audio->QueueConversation(Speaker(0), 1, 1), 1);
	ASSERT_EQ(Audio->QueueConversation(Speaker(1), 1, 2), 0);
	ASSERT_EQ(Audio->QueueConversation(Speaker(2), 1, 3), 0);
	// The question is whether someone other than the given speaker has the turn: true for the
	// waiting 1, false for 0, which is at the head.
	EXPECT_TRUE(Audio->IsAConversationPlaying(Speaker(1)));
	EXPECT_FALSE(Audio->IsAConversationPlaying(Speaker(0)));
	// A waiting one that ends only leaves the queue; a stranger changes nothing.
	Audio->NotifyAudioEndConversation(Speaker(2));
	Audio->NotifyAudioEndConversation(Speaker(4));
	EXPECT_EQ(Queue(), (std::vector<std::string>{"0:1:1", "1:1:2"}));
	EXPECT_TRUE(SpeakerCalls().empty());
	Audio->NotifyAudioEndConversation(Speaker(0));
	EXPECT_EQ(Queue(), (std::vector<std::string>{"1:1:2"}));
	EXPECT_EQ(SpeakerCalls(), (std::vector<std::string>{"S1"}));
	EXPECT_FALSE(Audio->IsAConversationPlaying(Speaker(1)));
	Audio->NotifyAudioEndConversation(Speaker(1));
	EXPECT_FALSE(Audio->IsAConversationPlaying(Speaker(0)));
	EXPECT_EQ(SpeakerCalls().size(), 1u);
}

TEST_F(ConversationQueueTest, AGoneSpeakerLeavesTheQueueAndStopAllEmptiesIt)
{
	ASSERT_EQ(Audio->QueueConversation(Speaker(0), 1, 1), 1);
	ASSERT_EQ(Audio->QueueConversation(Speaker(1), 1, 2), 0);
	// The second argument makes the difference here: with 1 the speaker leaves the queue and the
	// next one is started, with 0 its entry stays.
	Audio->StopAllSoundsActor(static_cast<AActor*>(Speaker(0)), 1, 0, 0.f, 0);
	EXPECT_EQ(Queue(), (std::vector<std::string>{"1:1:2"}));
	EXPECT_EQ(SpeakerCalls(), (std::vector<std::string>{"S1"}));
	// A speaker that only falls silent keeps its place.
	Audio->StopAllSoundsActor(static_cast<AActor*>(Speaker(1)), 0, 0, 0.f, 0);
	EXPECT_EQ(Queue().size(), 1u);
	Audio->StopAllSounds();
	EXPECT_TRUE(Queue().empty());
}

TEST_F(ConversationQueueTest, ListeningInReachesOnlyACommConversationAtTheHead)
{
	EXPECT_EQ(Audio->IsConversationListening(), 0);
	Audio->SetConversationListening(1);
	EXPECT_TRUE(SpeakerCalls().empty());

	ASSERT_EQ(Audio->QueueConversation(Speaker(0), 1, 1), 1);
	ASSERT_EQ(Audio->QueueConversation(Speaker(1), 1, 2), 0);
	Audio->SetConversationListening(1);
	Audio->SetConversationListening(0);
	EXPECT_EQ(Audio->IsConversationListening(), 1);
	// Switching on interrupts the head and passes it 2; switching off interrupts it again, passes
	// 1 and then starts it. The waiting speaker 1 is not called.
	EXPECT_EQ(SpeakerCalls(), (std::vector<std::string>{"I0", "L0=2", "I0", "L0=1", "S0"}));
	// A speaker that refuses the interruption hears nothing of it.
	SpeakerCalls().clear();
	SpeakerInterrupts() = 0;
	Audio->SetConversationListening(1);
	EXPECT_EQ(SpeakerCalls(), (std::vector<std::string>{"I0"}));

	// With another kind at the head the answer is how many wait, and no one is told.
	Audio->StopAllSounds();
	SpeakerCalls().clear();
	ASSERT_EQ(Audio->QueueConversation(Speaker(2), 3, 1), 1);
	ASSERT_EQ(Audio->QueueConversation(Speaker(3), 1, 2), 0);
	Audio->SetConversationListening(1);
	// Two entries are queued, the head included. With a head of kind 1 and as many entries, the
	// answer above was 1.
	EXPECT_EQ(Audio->IsConversationListening(), 2);
	EXPECT_TRUE(SpeakerCalls().empty());
}

TEST_F(ConversationQueueTest, TheQueueTravelsInTheSavedAudioState)
{
	ASSERT_EQ(Audio->QueueConversation(Speaker(0), 3, 4), 1);
	ASSERT_EQ(Audio->QueueConversation(Speaker(1), 4, 6), 0);
	ASSERT_EQ(Audio->QueueConversation(Speaker(2), 1, 5), 0);
	// The order is 0:3:4, 2:1:5, 1:2:6: the last request is more urgent than the second and stands
	// before it, and kind 4 is kept as 2.
	const std::vector<std::string> Saved = Queue();
	Audio->SaveAudioState();
	ASSERT_EQ(Info->SavedConversationSpeakers.Num(), 3);
	Audio->StopAllSounds();
	ASSERT_TRUE(Queue().empty());
	Audio->RestoreAudioState();
	EXPECT_EQ(Queue(), Saved);
	// A speaker that did not come back cuts the queue there; no one is told on a restore.
	Audio->SaveAudioState();
	// Entry 1 is speaker 2. The intact entry behind it is dropped too, and since the queue was
	// still full before this restore, the result also shows that restoring replaces the queue and
	// does not add to it.
	Info->SavedConversationSpeakers(1) = nullptr;
	Audio->RestoreAudioState();
	EXPECT_EQ(Queue(), (std::vector<std::string>{Saved[0]}));
	EXPECT_TRUE(SpeakerCalls().empty());
}
} // namespace
