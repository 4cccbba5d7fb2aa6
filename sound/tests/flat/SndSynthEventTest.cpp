// Requests of a synthesis event: the excitation picks the type's contact
// callback, the sounds of one object share a synthesis voice, rolling asks its
// callback again every frame, and the stop requests end the contacts.
#include "CSynthRequestManager.h"
#include "SndSynthFixture.h"
#include "sound/SndPlay.h"

namespace
{
// The callbacks are plain functions without access to the fixture, so they pass what they saw
// through these globals, which SetUp resets for every test.
int GRollingAsks = 0;
float GRollingSpeed = 5.f;
SndObject GLastAsked = SND_C_NO_OBJECT;

class SndSynthEventTest : public SndSynthTest
{
protected:
	// Copies the words of a contact into the engine's buffer. No size comes with Out, so it must
	// have room for all of them.
	static void Fill(void* Out, const std::vector<uint32_t>& Words) { std::memcpy(Out, Words.data(), Words.size() * sizeof(uint32_t)); }
	// Hit, Roll and Scrape follow one pattern: note the object asked about, write a contact for it
	// and return 1.
	static int32_t Hit(SndObject Object, void* Out)
	{
		GLastAsked = Object;
		Fill(Out, Impact(1, 1.f, 10.f));
		return 1;
	}
	static int32_t Roll(SndObject Object, void* Out)
	{
		GLastAsked = Object;
		++GRollingAsks;
		Fill(Out, Rolling(1, GRollingSpeed));
		return 1;
	}
	static int32_t Scrape(SndObject Object, void* Out)
	{
		GLastAsked = Object;
		Fill(Out, Scraping(3, 5.f));
		return 1;
	}
	void SetUp() override
	{
		SndSynthTest::SetUp();
		GRollingAsks = 0;
		GRollingSpeed = 5.f;
		GLastAsked = SND_C_NO_OBJECT;
		// Type receives all three callbacks below. Bare stays without any, for the requests that
		// must be refused for lack of one.
		Type = SND_fn_lCreateSoundObjectType(nullptr, SND_C_NO_VOLUME_LINE);
		Bare = SND_fn_lCreateSoundObjectType(nullptr, SND_C_NO_VOLUME_LINE);
		SND_fn_vSetSynthSoundObjectCB(Type, Hit, Roll, Scrape);
		Event = SND_fn_hGetSoundEventHandleFromEditorId(ContactEventId);
		ASSERT_NE(Event, nullptr);
	}
	// A negative OnType, the default, stands for Type. The result is SND_C_NO_SOUND when the
	// request is refused.
	SndSoundId Send(SndObject Object, int32_t Excitation, int32_t OnType = -1)
	{
		return SND_fn_lSendSoundRequest(Object, OnType < 0 ? Type : OnType, Event, SND_C_NO_OBJECT, 0.f, 0, Excitation);
	}
	// One engine step. The timers fire before the clock moves, so they see the time that the
	// previous step left.
	void Frame()
	{
		SND_fn_vSynchroSound();
		Timers.Fire();
		Advance(0.01);
	}
	// Pulls the voice until what still rings has died away (the test device mixes nothing itself).
	static bool RingOut(SndVoice* Voice)
	{
		// The cast is right only for a voice that belongs to a synthesis request, so RingOut must
		// not be given another kind.
		CSynthVoice* Synth = static_cast<CSynthVoice*>(Voice->Voice);
		std::vector<int16_t> Out(2 * 1024);
		uint32_t Count = 0;
		// The limit of 4 * 44 = 176 blocks ends the loop for a voice that never finishes; the
		// function then returns false instead of hanging the test.
		for (int Block = 0; Block < 4 * 44 && !Synth->IsFinished(); ++Block)
			if (Synth->GetOutput()->Process({1024, Out.data()}, Count, nullptr) < 0)
				return false;
		return Synth->IsFinished() != 0;
	}
	static CSynthRequestManager& Requests() { return GetSynthRequestManager(); }
	static uint32_t Voices() { return SND_fn_rGetSoundManager().GetRecordCount(); }

	int32_t Type = 0, Bare = 0;
	SndEventHandle Event = nullptr;
};
} // namespace

TEST_F(SndSynthEventTest, ContactsOfOneObjectShareASynthesisVoice)
{
	const SndSoundId First = Send(7, SND_C_SYNTH_IMPACT);
	ASSERT_NE(First, SND_C_NO_SOUND);
	EXPECT_EQ(GLastAsked, 7) << "the impact callback is asked for the object's contact";
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(First));
	EXPECT_EQ(Requests().GetRequestCount(), 1u);
	EXPECT_EQ(Voices(), 1u);
	const SndSoundId Rolls = Send(7, SND_C_SYNTH_ROLLING);
	ASSERT_NE(Rolls, SND_C_NO_SOUND);
	// Sharing a voice does not mean sharing an id: each sound can still be asked about separately.
	EXPECT_NE(Rolls, First);
	EXPECT_EQ(Voices(), 1u) << "the rolling joins the voice the impact rings on";
	EXPECT_EQ(Requests().GetGroupCount(), 1u);
	const SndSoundId Elsewhere = Send(8, SND_C_SYNTH_IMPACT);
	ASSERT_NE(Elsewhere, SND_C_NO_SOUND);
	EXPECT_EQ(Voices(), 2u) << "another object has a voice of its own";
	EXPECT_EQ(Requests().GetGroupCount(), 2u);
	// A second impact of the object re-excites its body: the first impact's sound goes.
	const SndSoundId Again = Send(7, SND_C_SYNTH_IMPACT);
	ASSERT_NE(Again, SND_C_NO_SOUND);
	// One voice for object 7 and one for object 8, so the new impact was placed on the voice that
	// object 7 already had.
	EXPECT_EQ(Voices(), 2u);
	// Gives the engine a step to drop the replaced impact before the ids are checked.
	Frame();
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(First));
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Again));
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Rolls));
	// Stopping by object ends its impact and its rolling at once, without the ringing out that a
	// stop request allows.
	SND_fn_vStopSoundsOfObject(7, Type);
	SND_fn_vStopSoundsOfObject(8, Type);
	EXPECT_EQ(Requests().GetRequestCount(), 0u) << "a stopped sound's request goes with it";
	EXPECT_EQ(Voices(), 0u);
}

TEST_F(SndSynthEventTest, RollingAsksForItsContactEveryFrameUntilStopped)
{
	const SndSoundId Rolls = Send(3, SND_C_SYNTH_ROLLING);
	ASSERT_NE(Rolls, SND_C_NO_SOUND);
	EXPECT_EQ(GRollingAsks, 1);
	for (int i = 0; i < 5; ++i)
		Frame();
	// One ask when the request was sent and one for each of the five frames: 1 + 5 = 6.
	EXPECT_EQ(GRollingAsks, 6);
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Rolls));
	EXPECT_GE(SND_fn_rGetSoundPlayPosition(Rolls), 0.f);
	const int32_t Before = SND_fn_lGetActiveSoundCount();
	// A stop is sent like any other request and gets an id of its own, but nothing plays under
	// that id.
	const SndSoundId Stop = Send(3, SND_C_SYNTH_STOP_ROLLING);
	EXPECT_NE(Stop, SND_C_NO_SOUND);
	EXPECT_NE(Stop, Rolls);
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(Stop)) << "a stop request leaves no sound of its own";
	EXPECT_EQ(SND_fn_lGetActiveSoundCount(), Before);
	ASSERT_EQ(Requests().GetRequestCount(), 1u);
	// The count above is 1, so the first request can only be that of the rolling.
	SndSynthRequest* Request = Requests().GetFirstRequest();
	EXPECT_EQ(Request->Stopping, 1u);
	// What still rings keeps the sound, but the contact is asked for no more.
	for (int i = 0; i < 5; ++i)
		Frame();
	EXPECT_EQ(GRollingAsks, 6);
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Rolls));
	// Drains the voice by hand; the frame after it lets the engine notice the end and remove
	// sound, request and voice. Request must not be used beyond that frame.
	ASSERT_TRUE(RingOut(Request->Voice));
	Frame();
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(Rolls)) << "the sound ends with its voice";
	EXPECT_EQ(Requests().GetRequestCount(), 0u);
	EXPECT_EQ(Voices(), 0u);
}

TEST_F(SndSynthEventTest, StopRequestsEndOnlyThatObjectsContactOfThatKind)
{
	const SndSoundId Mine = Send(4, SND_C_SYNTH_SCRAPING);
	const SndSoundId Theirs = Send(5, SND_C_SYNTH_SCRAPING);
	ASSERT_NE(Mine, SND_C_NO_SOUND);
	ASSERT_NE(Theirs, SND_C_NO_SOUND);
	// Object 4 scrapes but does not roll, so this stop finds nothing of its kind and must leave
	// both scrapings alone.
	Send(4, SND_C_SYNTH_STOP_ROLLING);
	for (const SndSynthRequest* R = Requests().GetFirstRequest(); R; R = R->Next)
		EXPECT_EQ(R->Stopping, 0u) << "no rolling to stop";
	Send(4, SND_C_SYNTH_STOP_SCRAPING);
	uint32_t Stopping = 0;
	for (const SndSynthRequest* R = Requests().GetFirstRequest(); R; R = R->Next)
		Stopping += R->Stopping;
	// The sum tells only that one of the two requests is stopping. That it is object 4's shows
	// after the ring-out, when Mine has ended and Theirs still plays.
	EXPECT_EQ(Stopping, 1u);
	for (SndSynthRequest* R = Requests().GetFirstRequest(); R; R = R->Next)
		if (R->Stopping)
			ASSERT_TRUE(RingOut(R->Voice));
	Frame();
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(Mine));
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Theirs));
	EXPECT_EQ(Requests().GetRequestCount(), 1u);
}

TEST_F(SndSynthEventTest, RequestsWithoutAUsableExcitationAreRefused)
{
	struct Case
	{
		int32_t Excitation;
		// Sends on Bare, where even a valid excitation has no callback to answer it.
		bool OnBareType;
		int32_t Kind;
		const char* Report;
	};
	// Two kinds of refusal: SND_C_SYNTH_NONE, 6 and -1 name no contact and report 29, while the
	// three real contacts on the bare type report 8 with the name of the absent callback.
	const Case Cases[] = {
		{SND_C_SYNTH_NONE, false, 29, "Synth resource must receive excitation type at launch of request."},
		{6, false, 29, "Synth resource must receive excitation type at launch of request."},
		{-1, false, 29, "Synth resource must receive excitation type at launch of request."},
		{SND_C_SYNTH_IMPACT, true, 8, "Invalid Synth Impact Callback."},
		{SND_C_SYNTH_ROLLING, true, 8, "Invalid Synth Rolling Callback."},
		{SND_C_SYNTH_SCRAPING, true, 8, "Invalid Synth Scraping Callback."},
	};
	for (const Case& C : Cases)
	{
		// The first three cases expect the same text, so without this the count would grow from 1
		// to 2 and 3.
		SndReports().clear();
		EXPECT_EQ(Send(2, C.Excitation, C.OnBareType ? Bare : Type), SND_C_NO_SOUND) << C.Excitation;
		EXPECT_EQ(CountReports(C.Kind, C.Report), 1) << C.Excitation;
	}
	// Checked once after all cases: a refusal that left a sound, request or voice behind would
	// show here.
	EXPECT_EQ(SND_fn_lGetActiveSoundCount(), 0);
	EXPECT_EQ(Requests().GetRequestCount(), 0u);
	EXPECT_EQ(Voices(), 0u);
}

TEST_F(SndSynthEventTest, PausingAndResumingReachTheSynthesisVoice)
{
	const SndSoundId Rolls = Send(6, SND_C_SYNTH_ROLLING);
	ASSERT_NE(Rolls, SND_C_NO_SOUND);
	ASSERT_EQ(Requests().GetRequestCount(), 1u);
	const SndVoice* Voice = Requests().GetFirstRequest()->Voice;
	Frame();
	EXPECT_EQ(Voice->Paused, 0u);
	SND_fn_vPauseSoundsOfObject(6, Type);
	// The pause reaches the voice at once, with no frame in between.
	EXPECT_EQ(Voice->Paused, 1u);
	// Taken after the pause, so the frame that follows must add nothing to it.
	const int Asks = GRollingAsks;
	Frame();
	EXPECT_EQ(GRollingAsks, Asks) << "a paused sound sends nothing";
	SND_fn_vResumeSoundsOfObject(6, Type);
	// The resume gets one frame before the flag is read again.
	Frame();
	EXPECT_EQ(Voice->Paused, 0u);
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Rolls));
}
