/*
 * Tests how CVoiceArbiter shares a limited number of voices among requests, using callbacks that
 * play nothing and write what they were asked to a log. Requests are added through Add with a
 * sound placed At a distance from one microphone, so distance sets loudness, and the tests then
 * read the requests' states and the log. The callbacks are plain functions and reach the fixture's
 * log through GLog, set in SetUp and cleared in TearDown. An arbiter is local to its test body, so
 * it is gone before TearDown clears GLog.
 */
#include "CVoiceArbiter.h"
#include "SndTestSupport.h"
#include "sound/SndMath.h"
#include "sound/SndMicro.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Records every callback; a user is the address of an int naming the request.
struct ArbiterLog
{
	std::vector<std::string> Calls;
	// Requests by name whose start is to fail; a test can change it between passes.
	std::vector<int> FailStarts;
	// The answer of CanVirtualize: whether a request that loses its voice may wait for another or
	// is dropped for good.
	bool Virtualise = true;
	intptr_t NextHandle = 100;
};
ArbiterLog* GLog = nullptr;

// The arbiter hands User back untouched; it is the address of an element of Names, so the number
// read is the request's name in the log.
int Name(void* User) { return *static_cast<int*>(User); }

SndArbiterHandle Start(void* User, SndResource*, const SndParameters*, int32_t, uint32_t)
{
	// Logged before the failure check, so a start that fails is in the log as well.
	GLog->Calls.push_back("start " + std::to_string(Name(User)));
	for (int F : GLog->FailStarts)
		if (F == Name(User))
			return SND_C_HANDLE_FAILED;
	return GLog->NextHandle++;
}
void Stop(SndArbiterHandle, void* User, uint32_t Final)
{
	GLog->Calls.push_back("stop " + std::to_string(Name(User)) + (Final ? " final" : " virtual"));
}
int32_t Update(SndArbiterHandle, void*, const SndParameters*) { return 1; }
void Pause(SndArbiterHandle, void* User) { GLog->Calls.push_back("pause " + std::to_string(Name(User))); }
void Resume(SndArbiterHandle, void* User) { GLog->Calls.push_back("resume " + std::to_string(Name(User))); }
// A fixed value, so a test that reads 2 knows the position came from this callback.
SndReal Position(SndArbiterHandle, void*) { return R(2); }
int32_t Playing(SndArbiterHandle, void*) { return 1; }
int32_t CanVirtualize(void*, SndResource*) { return GLog->Virtualise; }

// The initialiser goes by position, so the order must match the struct's fields. The ninth
// callback stays null, which InitSingleGroup accepts.
const VoiceCallbacks Callbacks = {Start, Stop, Update, Pause, Resume, Position, Playing, CanVirtualize, nullptr};

class SndArbiterTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		GLog = &Log;
		SND_fn_bInitMicros();
		const SndMicroDesc Desc = {{0, 0, 0}, {0, 0, 0}, {0, R(1), 0}, {R(1), 0, 0}};
		Micro = SND_fn_pstCreateMicro(&Desc);
		Sample.Type = TYPE_SAMPLE;
		Sample.Loaded = 1;
		// Each element holds its own index, so &Names[3] reads back as 3.
		for (int i = 0; i < 16; ++i)
			Names[i] = i;
	}
	void TearDown() override
	{
		SND_fn_vDestroyAllMicros();
		GLog = nullptr;
		SndTest::TearDown();
	}

	// A 3D sound heard by the microphone at a distance (louder when nearer).
	SndParameters At(double Distance)
	{
		SndParameters P = SND_fn_stNeutralParameters();
		// With the flags cleared the sound is not marked as non-3D, so its position and the
		// microphone decide how loud it is.
		P.Flags = 0;
		P.Position = {R(Distance), 0, 0};
		P.MicroCount = 1;
		P.Micro = {Micro->Id, 1};
		return P;
	}

	VoiceRequest* Add(CVoiceArbiter& A, int Name, const SndParameters& P, int Priority, uint32_t Cut = 0)
	{
		return A.AddRequest(&Sample, &Names[Name], &P, Priority, Cut);
	}

	ArbiterLog Log;
	SndMicro* Micro = nullptr;
	SndResource Sample{};
	int Names[16];
};
} // namespace

// The eighth callback is the one removed, while the ninth is null in both calls; the second still
// succeeds.
TEST_F(SndArbiterTest, InitNeedsTheFirstEightCallbacks)
{
	CVoiceArbiter A;
	VoiceCallbacks Missing = Callbacks;
	Missing.CanVirtualize = nullptr;
	EXPECT_FALSE(A.InitSingleGroup(&Missing, 2));
	EXPECT_TRUE(A.InitSingleGroup(&Callbacks, 2));
}

// Request 2 leads by priority 5, then 1 as the nearest of the rest. 0 and 3 tie in both, and the
// newer 3 goes first. The limit of 8 keeps the voice count out of the result.
TEST_F(SndArbiterTest, OrderIsPriorityThenLoudnessThenAge)
{
	CVoiceArbiter A;
	ASSERT_TRUE(A.InitSingleGroup(&Callbacks, 8));
	Add(A, 0, At(10), 1);
	Add(A, 1, At(2), 1);
	Add(A, 2, At(10), 5);
	Add(A, 3, At(10), 1); // equal to 0, newer
	std::vector<int> Order;
	for (VoiceRequest* R = A.GetHead(); R; R = R->Next)
		Order.push_back(Name(R->User));
	EXPECT_EQ(Order, (std::vector<int>{2, 1, 3, 0}));
}

TEST_F(SndArbiterTest, MoreRequestsThanVoices)
{
	CVoiceArbiter A;
	ASSERT_TRUE(A.InitSingleGroup(&Callbacks, 2));
	VoiceRequest* Quiet = Add(A, 0, At(40), 1);
	VoiceRequest* Mid = Add(A, 1, At(10), 1);
	ASSERT_TRUE(Quiet && Mid);
	EXPECT_EQ(Quiet->State, VR_REAL);
	// A louder request of the same priority takes the quietest voice, which waits virtual.
	VoiceRequest* Loud = Add(A, 2, At(2), 1);
	EXPECT_EQ(Loud->State, VR_REAL);
	EXPECT_EQ(Quiet->State, VR_VIRTUAL);
	EXPECT_EQ(Log.Calls.back(), "start 2");
	// The stop is logged before the start, so the voice is given up before the new request takes
	// it.
	EXPECT_EQ(Log.Calls[Log.Calls.size() - 2], "stop 0 virtual");
	// A higher priority always wins, even when it is quieter.
	VoiceRequest* Important = Add(A, 3, At(60), 9);
	EXPECT_EQ(Important->State, VR_REAL);
	// Of the two requests with priority 1, Mid at distance 10 is quieter than Loud at 2, so Mid
	// gives way.
	EXPECT_EQ(Mid->State, VR_VIRTUAL);
	// A virtual request is not stopped again by later passes.
	const size_t Before = Log.Calls.size();
	A.Arbitrate();
	EXPECT_EQ(Log.Calls.size(), Before);
	// Room frees up: the best virtual request comes back by itself.
	A.Stop(Important);
	A.Arbitrate();
	// Mid at distance 10 comes before Quiet at 40 among the waiting ones, so the single free voice
	// goes to Mid.
	EXPECT_EQ(Mid->State, VR_REAL);
	EXPECT_EQ(Quiet->State, VR_VIRTUAL);
	EXPECT_EQ(Log.Calls.back(), "start 1");
	EXPECT_TRUE(A.IsPlaying(Quiet)); // virtual counts as playing
	EXPECT_EQ(A.GetPosition(Quiet), SND_C_REAL_UNKNOWN);
	EXPECT_EQ(A.GetPosition(Mid), R(2));
}

TEST_F(SndArbiterTest, DroppedRequestsDieAndAreFreedByTheirNextUse)
{
	CVoiceArbiter A;
	ASSERT_TRUE(A.InitSingleGroup(&Callbacks, 1));
	Log.Virtualise = false;
	VoiceRequest* First = Add(A, 0, At(10), 1);
	// Same priority and distance as the first, so the newer one wins the only voice. The first may
	// not wait virtual and gets a final stop.
	VoiceRequest* Second = Add(A, 1, At(10), 1);
	EXPECT_EQ(First->State, VR_DEAD);
	EXPECT_EQ(Second->State, VR_REAL);
	EXPECT_NE(std::find(Log.Calls.begin(), Log.Calls.end(), "stop 0 final"), Log.Calls.end());
	EXPECT_EQ(A.GetRequestCount(), 2u);
	// The query itself frees the dead request: the count drops from 2 to 1, and First must not be
	// used after this.
	EXPECT_FALSE(A.IsPlaying(First));
	EXPECT_EQ(A.GetRequestCount(), 1u);
}

TEST_F(SndArbiterTest, FailedStarts)
{
	CVoiceArbiter A;
	ASSERT_TRUE(A.InitSingleGroup(&Callbacks, 1));
	Log.FailStarts = {0};
	// The start is tried inside AddRequest, so its failure is known at once: the caller gets null
	// and no request is left behind.
	EXPECT_EQ(Add(A, 0, At(10), 1), nullptr);
	EXPECT_EQ(A.GetRequestCount(), 0u);
	// A start that fails in a later pass leaves a dead request for the next use.
	Log.FailStarts = {};
	VoiceRequest* Loud = Add(A, 1, At(1), 1);
	VoiceRequest* Waiting = Add(A, 2, At(30), 1);
	EXPECT_EQ(Waiting->State, VR_VIRTUAL);
	Log.FailStarts = {2};
	A.Stop(Loud);
	A.Arbitrate();
	EXPECT_EQ(Waiting->State, VR_DEAD);
	const SndParameters P = At(30);
	// Like IsPlaying, an update of a dead request answers false and frees it, so Waiting is a
	// stale pointer from here on.
	EXPECT_FALSE(A.UpdateRequest(Waiting, &P));
	EXPECT_EQ(A.GetRequestCount(), 0u);
}

TEST_F(SndArbiterTest, CutWhenInaudibleAtMinus48)
{
	CVoiceArbiter A;
	ASSERT_TRUE(A.InitSingleGroup(&Callbacks, 4));
	// Find distances just beyond and just inside -48 dB through the engine's own law.
	double Inside = 1, Beyond = 1;
	for (double d = 100; d < 400; d += 0.25)
	{
		const SndReal Level = SND_fn_rDistanceToVolume(R(d));
		// A level equal to the cut level counts as beyond, matching the check on Audibility below.
		// Inside ends as the last distance still above the level and Beyond as the first one not
		// above it, with 1 meaning not found yet.
		if (Level > SND_C_CUT_LEVEL)
			Inside = d;
		else if (Beyond == 1)
			Beyond = d;
	}
	VoiceRequest* Cut = Add(A, 0, At(Beyond), 1, 1);
	VoiceRequest* Heard = Add(A, 1, At(Inside), 1, 1);
	VoiceRequest* Uncut = Add(A, 2, At(Beyond), 1, 0);
	EXPECT_LE(Cut->Audibility, SND_C_CUT_LEVEL);
	// Three requests fit four voices, so the cut alone keeps this one virtual. Uncut is at the
	// same distance without the cut flag and plays.
	EXPECT_EQ(Cut->State, VR_VIRTUAL);
	EXPECT_EQ(Heard->State, VR_REAL);
	EXPECT_EQ(Uncut->State, VR_REAL);
}

// The pass goes down the order 5, 3, 1. The first takes the one voice, the second does not fit,
// and there the pass stops.
TEST_F(SndArbiterTest, StartPassEndsAtTheFirstRequestOverTheLimit)
{
	CVoiceArbiter A;
	ASSERT_TRUE(A.InitSingleGroup(&Callbacks, 1));
	SndResource Silence{};
	Silence.Type = TYPE_SILENCE; // costs no voice
	Add(A, 0, At(1), 5);
	const SndParameters P = At(50);
	VoiceRequest* Sample2 = A.AddRequest(&Sample, &Names[1], &P, 3, 0);
	VoiceRequest* Free = A.AddRequest(&Silence, &Names[2], &P, 1, 0);
	EXPECT_EQ(Sample2->State, VR_VIRTUAL);
	// The free request sorts after the one that did not fit, so the pass never reaches it.
	EXPECT_EQ(Free->State, VR_NEW);
}

TEST_F(SndArbiterTest, PausedVirtualRequestWaitsForResume)
{
	CVoiceArbiter A;
	ASSERT_TRUE(A.InitSingleGroup(&Callbacks, 1));
	VoiceRequest* Loud = Add(A, 0, At(1), 1);
	VoiceRequest* Quiet = Add(A, 1, At(20), 1);
	A.Pause(Quiet);
	A.Stop(Loud);
	A.Arbitrate();
	// The voice is free by now, but a paused request is passed over until it is resumed.
	EXPECT_EQ(Quiet->State, VR_VIRTUAL);
	A.Resume(Quiet);
	A.Arbitrate();
	EXPECT_EQ(Quiet->State, VR_REAL);
	A.Pause(Quiet);
	EXPECT_EQ(Log.Calls.back(), "pause 1");
}

TEST_F(SndArbiterTest, GroupLimits)
{
	CVoiceArbiter A;
	const uint32_t Limits[2] = {1, 3};
	VoiceCallbacks Grouped = Callbacks;
	// The arguments arrive as an untyped pointer to VoiceRequestArguments. Priorities from 5 up
	// fall in group 1, the others in group 0.
	Grouped.GetGroup = [](const void* Arguments, void*) -> uint32_t {
		return static_cast<const VoiceRequestArguments*>(Arguments)->Priority >= 5 ? 1u : 0u;
	};
	ASSERT_TRUE(A.Init(&Grouped, 3, Limits, 2));
	VoiceRequest* A0 = Add(A, 0, At(1), 1);
	VoiceRequest* A1 = Add(A, 1, At(2), 1);
	VoiceRequest* B0 = Add(A, 2, At(3), 5);
	EXPECT_EQ(A0->State, VR_REAL);
	// Just one of the three voices in total is taken at this point, so the group's limit of 1 is
	// what holds the request back.
	EXPECT_EQ(A1->State, VR_VIRTUAL); // group 0 holds one
	EXPECT_EQ(B0->State, VR_REAL);
	// Limits cannot change while requests exist.
	EXPECT_FALSE(A.SetLimits(10, Limits, 2));
	EXPECT_EQ(A.GetTotalLimit(), 3u);
}

TEST_F(SndArbiterTest, SequenceRenormalisationKeepsTheOrder)
{
	CVoiceArbiter A;
	ASSERT_TRUE(A.InitSingleGroup(&Callbacks, 8));
	// Two below the renumbering point: Old gets 0xFFFFFFE and Mid 0xFFFFFFF. Once 0x10000000 is
	// reached, 0x8000000 is taken off the existing numbers and the counter alike, so New gets
	// 0x8000000, still above Mid's 0x7FFFFFF.
	A.SetSequenceCounter(0x10000000 - 2);
	VoiceRequest* Old = Add(A, 0, At(5), 1);
	VoiceRequest* Mid = Add(A, 1, At(5), 1);
	VoiceRequest* New = Add(A, 2, At(5), 1);
	EXPECT_EQ(Old->Sequence, 0x10000000 - 2 - 0x8000000);
	EXPECT_EQ(Mid->Sequence, 0x10000000 - 1 - 0x8000000);
	EXPECT_EQ(New->Sequence, 0x8000000);
	EXPECT_EQ(A.GetSequenceCounter(), 0x8000001);
	// All three are equally loud, so the newest leads; that holds only if the renumbering kept
	// their order.
	EXPECT_EQ(A.GetHead(), New);
}
