// Events played on sound objects: ids, the active-sound limit, fades, counted
// pauses, StopNGo and switch events, and the 3D layer's rules.
#include "SndActiveSound.h"
#include "SndEngineFixture.h"
#include "sound/SndMicro.h"

namespace
{
// The callbacks are plain function pointers without user data, so the tests steer them through
// these globals.
float GPosition[3] = {0, 0, 0};
int32_t GAlive = 1;
int32_t GSwitchValue = 1;
void PositionOf(SndObject, float* Out)
{
	Out[0] = GPosition[0], Out[1] = GPosition[1], Out[2] = GPosition[2];
}
int32_t SwitchValueOf(SndObject, int32_t) { return GSwitchValue; }
int32_t AliveOf(SndObject, SndObject) { return GAlive; }

// Starts each test with the project and its fix map loaded, one sound object type, and two events
// looked up by editor id. The lookups come after the loading because the handles belong to the
// loaded data.
class SndEventsTest : public SndEngineTest
{
protected:
	void SetUp() override
	{
		SndEngineTest::SetUp();
		ASSERT_TRUE(Started);
		ASSERT_TRUE(LoadTestProject());
		ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
		SndTypeCallbacks Callbacks = {};
		Callbacks.Position = PositionOf;
		Callbacks.GameValue = SwitchValueOf;
		Type = SND_fn_lCreateSoundObjectType(&Callbacks, SND_C_NO_VOLUME_LINE);
		Short = SND_fn_hGetSoundEventHandleFromEditorId(SND_fn_ulWriterEditorId(true, 0));
		Loop = SND_fn_hGetSoundEventHandleFromEditorId(SND_fn_ulWriterEditorId(true, 1));
		ASSERT_NE(Short, nullptr);
		ASSERT_NE(Loop, nullptr);
		// The globals outlive a test, so values left by an earlier one are put back here.
		GAlive = 1;
		GSwitchValue = 1;
	}
	// A made-up event of the given type, prepared against the loaded fix.
	SndEvent Made(uint32_t EventType, std::initializer_list<std::pair<int, int32_t>> Words)
	{
		SndEvent E = {};
		E.EditorId = 0x0FFF0000 | EventType;
		E.Type = EventType;
		E.Reference = -1;
		E.FadeOutAllowed = 1;
		E.KeptUpdated = 1;
		// The first number of a pair is a byte offset into the event's record: 8 is the reference,
		// and from 12 on each 4 bytes are one parameter, so 12 is Params[0], 16 is Params[1] and
		// 28 is Params[4].
		for (const auto& W : Words)
		{
			if (W.first == 8)
				E.Reference = W.second;
			else
				E.Params[(W.first - 12) / 4] = W.second;
		}
		// The result is not checked here, since a switch is made before its rows are supplied; its
		// test prepares it again with them.
		SND_fn_bPrepareEvent(&E, nullptr, 0);
		return E;
	}
	int32_t Type = -1;
	SndEventHandle Short = nullptr, Loop = nullptr;
};

TEST_F(SndEventsTest, PlaysUntilTheVoiceEnds)
{
	const SndSoundId Id = SND_fn_lSendSoundRequest(SND_C_NO_OBJECT, 0, Loop);
	ASSERT_NE(Id, SND_C_NO_SOUND);
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Id));
	EXPECT_EQ(SND_fn_lGetSoundIdOfEvent(Loop), Id);
	EXPECT_NEAR(SND_fn_rGetSoundDuration(Id), 0.2f, 1e-3f);
	EXPECT_NEAR(SND_fn_rGetEventDuration(Loop), 0.2f, 1e-3f);
	SND_fn_vSynchroSound();
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Id));
	SND_fn_vStopSound(Id);
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(Id));
	EXPECT_FALSE(SND_fn_bIsAnySoundPlaying());
	// The two negative answers differ: -2 for a sound that has ended, -1 for the id that stands
	// for no sound.
	EXPECT_EQ(SND_fn_rGetSoundPlayPosition(Id), -2.0f);
	EXPECT_EQ(SND_fn_rGetSoundPlayPosition(SND_C_NO_SOUND), -1.0f);
	EXPECT_EQ(SND_fn_lSendSoundRequest(SND_C_NO_OBJECT, 0, nullptr), SND_C_NO_SOUND);
}

TEST_F(SndEventsTest, TheSixtySixthSoundIsRefused)
{
	// Objects 0 to 64 each hold one looping sound, which fills the limit of 65. The one for object
	// 99 is refused with a report and leaves the count as it was.
	for (int i = 0; i < 65; ++i)
		ASSERT_NE(SND_fn_lSendSoundRequest(i, Type, Loop), SND_C_NO_SOUND) << i;
	SndReports().clear();
	EXPECT_EQ(SND_fn_lSendSoundRequest(99, Type, Loop), SND_C_NO_SOUND);
	EXPECT_EQ(CountReports(21, ""), 1);
	EXPECT_EQ(SND_fn_lGetActiveSoundCount(), 65);
	SND_fn_vStopSoundsOfGroup(Type);
	EXPECT_EQ(SND_fn_lGetActiveSoundCount(), 0);
}

TEST_F(SndEventsTest, StopWithFadeEndsWhenTheFadeRunsOut)
{
	const SndSoundId Id = SND_fn_lSendSoundRequest(1, Type, Loop);
	SND_fn_vStopSoundWithFade(Id, 1.0f, 0);
	// A longer stop keeps the shorter fade that runs.
	SND_fn_vStopSoundWithFade(Id, 2.0f, 0);
	Advance(0.5);
	SND_fn_vSynchroSound();
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Id));
	// By now 1.1 seconds have passed, beyond the first fade of 1 second but short of the second of
	// 2 seconds. The sound has ended, so the second stop did not lengthen the fade.
	Advance(0.6);
	SND_fn_vSynchroSound();
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(Id));
	const SndSoundId Now = SND_fn_lSendSoundRequest(1, Type, Loop);
	// A fade of no length stops the sound within the call, without waiting for a synchronisation
	// pass.
	SND_fn_vStopSoundWithFade(Now, 0.0f, 0);
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(Now));
}

TEST_F(SndEventsTest, PausesAreCounted)
{
	const SndSoundId Id = SND_fn_lSendSoundRequest(1, Type, Loop);
	SND_fn_vPauseSoundsOfGroup(Type);
	SND_fn_vPauseSoundsOfGroup(Type);
	// Two pauses and one resume leave a count of 1, so the voice must still be paused after the
	// pass.
	SND_fn_vResumeSoundsOfGroup(Type);
	SND_fn_vSynchroSound();
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Id));
	const SndActiveSound* S = SndFindActive(Id);
	ASSERT_NE(S, nullptr);
	ASSERT_NE(S->Voice, SND_C_NO_VOICE);
	EXPECT_EQ(S->Voice->Paused, 1u);
	// The second resume lets it play again at the next pass.
	SND_fn_vResumeSoundsOfGroup(Type);
	SND_fn_vSynchroSound();
	EXPECT_EQ(S->Voice->Paused, 0u);
	SND_fn_vPauseSoundsOfGroup(Type);
	// A stop of a paused sound frees it at once.
	SND_fn_vStopSoundsOfObject(1, Type, 3.0f, 0);
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(Id));
}

TEST_F(SndEventsTest, AliveTestEndsTheUpdates)
{
	SndPairCallbacks Pair = {nullptr, nullptr, AliveOf, 1};
	SND_fn_vSetSoundObjectTypePairCallbacks(Type, &Pair);
	const SndSoundId Id = SND_fn_lSendSoundRequest(4, Type, Short);
	SND_fn_vSynchroSound();
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Id));
	// The callback now answers that the object is gone, and the next pass reads that answer.
	GAlive = 0;
	SND_fn_vSynchroSound();
	// Not updated any more; it goes once its voice has ended.
	SND_fn_vStopSoundsOfGroup(Type);
	SND_fn_vSynchroSound();
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(Id));
}

TEST_F(SndEventsTest, StopNGoWithNothingToStopPlaysItsNextEventAtOnce)
{
	// Stop-all flag at 28, the next event at 12.
	SndEvent StopNGo = Made(SND_EVENT_STOPNGO, {{12, static_cast<int32_t>(Loop->EditorId)}, {16, 65536}, {28, 1}});
	// Preparing the event has turned the editor id in its first parameter into a handle to the
	// loaded event.
	ASSERT_EQ(StopNGo.NextEvent, Loop);
	const SndSoundId Id = SND_fn_lSendSoundRequest(2, Type, &StopNGo);
	ASSERT_NE(Id, SND_C_NO_SOUND);
	// Failures are negative here, so any position from 0 up shows that the id stands for a sound
	// that really plays.
	EXPECT_GE(SND_fn_rGetSoundPlayPosition(Id), 0.0f);
	SND_fn_vSynchroSound();
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Id));
	// The event lives on this test's stack, so the sound started through it has to end before the
	// event goes out of scope.
	SND_fn_vStopEventBeforeUnload(&StopNGo);
	EXPECT_FALSE(SND_fn_bIsSoundPlaying(Id));
}

TEST_F(SndEventsTest, SwitchReplaysWhenItsValueChanges)
{
	uint8_t Rows[16];
	auto Put = [&Rows](int At, uint32_t V) {
		for (int i = 0; i < 4; ++i)
			Rows[At + i] = static_cast<uint8_t>(V >> (8 * i));
	};
	// A row is 8 bytes, an event's editor id followed by the switch value that selects it: value 1
	// plays Short and value 2 plays Loop.
	Put(0, Short->EditorId), Put(4, 1), Put(8, Loop->EditorId), Put(12, 2);
	SndEvent Switch = Made(SND_EVENT_SWITCH, {{8, 1}, {16, -1}, {20, 0}, {24, 2}});
	ASSERT_TRUE(SND_fn_bPrepareEvent(&Switch, Rows, sizeof Rows));
	const SndSoundId Id = SND_fn_lSendSoundRequest(3, Type, &Switch);
	ASSERT_NE(Id, SND_C_NO_SOUND);
	// The sound is found under the switch itself, not only under the event that the switch chose.
	EXPECT_EQ(SND_fn_lGetSoundIdOfEvent(&Switch), Id);
	GSwitchValue = 2;
	// The pass sees the value go from 1 to 2 and plays the other row. The caller's id stays valid
	// across the change.
	SND_fn_vSynchroSound();
	EXPECT_TRUE(SND_fn_bIsSoundPlaying(Id));
	EXPECT_NEAR(SND_fn_rGetSoundDuration(Id), -1.0f, 1e-6f);
	// Rows that do not lie inside the area are refused when the event is prepared.
	SndEvent Outside = Switch;
	// The event names two rows, which need 16 bytes, while the area given here holds only one.
	EXPECT_FALSE(SND_fn_bPrepareEvent(&Outside, Rows, 8));
	SND_fn_vStopAllSounds();
}

TEST_F(SndEventsTest, SwitchChoosingItselfStopsAtTheDepthLimit)
{
	uint8_t Rows[8] = {};
	SndEvent Switch = Made(SND_EVENT_SWITCH, {{8, 0}, {20, 0}, {24, 1}});
	ASSERT_TRUE(SND_fn_bPrepareEvent(&Switch, Rows, sizeof Rows));
	// The default event is the switch itself.
	Switch.DefaultEvent = &Switch;
	// The single row is all zeros and so stands for value 0. The value 5 matches no row, and the
	// default event is taken at every level until the chain is cut off.
	GSwitchValue = 5;
	EXPECT_EQ(SND_fn_lSendSoundRequest(3, Type, &Switch), SND_C_NO_SOUND);
	EXPECT_EQ(CountReports(8, "Sound event chain is too deep; a switch or StopNGo event may name itself."), 1);
	EXPECT_EQ(SND_fn_lGetActiveSoundCount(), 0);
}

TEST_F(SndEventsTest, ThreeDLayerRules)
{
	const SndMicroHandle Micro = SND_fn_lCreateMicro();
	// There is room for a single microphone: both further requests get -1 and a report.
	EXPECT_NE(Micro, -1);
	EXPECT_EQ(SND_fn_lCreateMicro(), -1);
	EXPECT_EQ(SND_fn_lCreateMicro(), -1);
	EXPECT_EQ(CountReports(8, "Too many microphone"), 2);
	// A zero front from the callbacks becomes (1, 0, 0).
	SndMicroCallbacks Zero = {};
	Zero.Front = [](SndMicroHandle, float* Out) { Out[0] = Out[1] = Out[2] = 0.0f; };
	SND_fn_vSetSound3DCallbacks(&Zero);
	SND_fn_vSynchroSound();
	ASSERT_NE(SND_fn_pstGetFirstMicro(), nullptr);
	// Directions are fixed-point numbers in which 65536 is 1.0.
	EXPECT_EQ(SND_fn_pstGetFirstMicro()->Desc.Front.x, 65536);
	EXPECT_EQ(SND_fn_pstGetFirstMicro()->Desc.Front.z, 0);
	struct Case
	{
		// In order: saturation, background, transition to linear and inaudible distance, with -1
		// for one that is not used. Transition and inaudible go together, so {10, -1, 20, -1}
		// fails, and {10, -1, 5, 20} fails because the transition at 5 lies before the saturation
		// at 10.
		float R[4];
		const char* Fault;
	} Cases[] = {
		{{10, -1, -1, -1}, nullptr},
		{{10, 5, -1, -1}, "RollOff's BackGround must be greater than Saturation"},
		{{10, -1, 20, -1}, "RollOff's Transition and inaudible distances are not in phase."},
		{{-1, -1, -1, -1}, "RollOff's DistSatur cannot be disabled."},
		{{0, -1, -1, -1}, "RollOff's DistSatur must be greater than 0.0"},
		{{10, -1, 30, 20}, "RollOff's DistInaudible must be greater than TransitLinear."},
		{{10, -1, 5, 20}, "RollOff's distances must respect: Saturation Distance < TransitToLinear Distance < Inaudible distance."},
	};
	for (const Case& C : Cases)
	{
		const char* Fault = SND_fn_szRollOffFault(C.R);
		EXPECT_STREQ(Fault ? Fault : "", C.Fault ? C.Fault : "");
	}
	SndEvent StopObject = Made(SND_EVENT_STOP_OBJECT, {});
	EXPECT_EQ(SND_fn_rGetEventDuration(&StopObject), -1.0f);
	SndEvent Twelve = StopObject;
	// An unknown type gives the same -1 as an event without a duration. Only the report tells the
	// two apart, and it is counted once for both calls.
	Twelve.Type = 12;
	EXPECT_EQ(SND_fn_rGetEventDuration(&Twelve), -1.0f);
	EXPECT_EQ(CountReports(22, "Invalid sound event type."), 1);
	EXPECT_FALSE(SND_fn_bPrepareEvent(&Twelve, nullptr, 0));
	SndEventInfo Info = {SND_C_INFO_TYPE | SND_C_INFO_STATE, 0, 0, 0};
	SND_fn_vGetEventInfo(Loop, &Info);
	EXPECT_EQ(Info.TypeCode, 2);
	EXPECT_EQ(Info.State, 1);
	SND_fn_vDestroyMicro(Micro);
	EXPECT_EQ(SND_fn_pstGetFirstMicro(), nullptr);
}

TEST_F(SndEventsTest, TypeAndObjectVolumesFade)
{
	SND_fn_vSetSoundObjectTypeVolume(Type, -12.0f, 2.0f, 0);
	// Halfway through the 2-second fade the volume only has to lie between its ends, as the curve
	// need not be linear in decibels. After 2.5 seconds it must be exactly the target.
	Advance(1.0);
	const float Midway = SND_fn_rGetSoundObjectTypeVolume(Type);
	EXPECT_LT(Midway, 0.0f);
	EXPECT_GT(Midway, -12.0f);
	Advance(1.5);
	EXPECT_EQ(SND_fn_rGetSoundObjectTypeVolume(Type), -12.0f);
	SND_fn_vSetObjectVolume(7, Type, -6.0f);
	EXPECT_EQ(SND_fn_rGetObjectVolume(7, Type), -6.0f);
	SND_fn_vSetObjectVolume(7, Type, 0.0f);
	EXPECT_EQ(SND_fn_rGetObjectVolume(7, Type), 0.0f);
}

TEST_F(SndEventsTest, ReenteredSynchronisationReturns)
{
	// A lambda that captures nothing can serve as a callback, but it can reach only variables of
	// static storage.
	static bool Inside = false;
	static int Asked = 0;
	SndTypeCallbacks Reenter = {};
	Reenter.Position = [](SndObject, float* Out) {
		Out[0] = Out[1] = Out[2] = 0.0f;
		++Asked;
		// Without this guard, an engine that let the inner pass run would call back here without
		// end instead of failing the test.
		if (!Inside)
		{
			Inside = true;
			SND_fn_vSynchroSound();
			Inside = false;
		}
	};
	const int32_t T = SND_fn_lCreateSoundObjectType(&Reenter, SND_C_NO_VOLUME_LINE);
	SND_fn_lSendSoundRequest(1, T, Loop);
	SndReports().clear();
	// Sending the request may already ask for the position, so the count starts again just before
	// the pass under test.
	Asked = 0;
	SND_fn_vSynchroSound();
	EXPECT_EQ(CountReports(3, "in SynchroSound"), 1);
	// The inner pass returned at once: the sound was placed once, by the outer pass.
	EXPECT_EQ(Asked, 1);
	EXPECT_EQ(SND_fn_lGetActiveSoundCount(), 1);
}
} // namespace

namespace
{
TEST_F(SndEventsTest, ExtraParametersFollowTheirCoefficients)
{
	const int32_t LoopId = static_cast<int32_t>(Loop->Resource->EditorId);
	struct Case
	{
		const char* What;
		uint32_t EventType;
		// The expected results follow A + B: 1 - 2 = -1 is no usable pitch and becomes 1.0 with a
		// report, 2 - 8 = -6 is a valid volume offset, and 10 + 30.5 = 40.5 gives pan 40.
		double A, B;
		double Pitch, Volume;
		int Pan; // -1: not given
		int Reports;
	} Cases[] = {
		{"pitch at or below 0 plays at 1.0", SND_EVENT_EXTRA_PITCH, 1.0, -2.0, 1.0, 0.0, -1, 1},
		{"pitch doubled", SND_EVENT_EXTRA_PITCH, 1.0, 1.0, 2.0, 0.0, -1, 0},
		{"a positive volume offset is ignored", SND_EVENT_EXTRA_VOLUME, 0.0, 3.0, 1.0, 0.0, -1, 0},
		{"an offset below the floor gives the floor", SND_EVENT_EXTRA_VOLUME, 0.0, -100.0, 1.0, -96.0, -1, 0},
		{"an offset is added", SND_EVENT_EXTRA_VOLUME, 2.0, -8.0, 1.0, -6.0, -1, 0},
		{"the pan is clamped", SND_EVENT_EXTRA_PAN, 0.0, 200.0, 1.0, 0.0, 128, 0},
		{"the pan is the integer part", SND_EVENT_EXTRA_PAN, 10.0, 30.5, 1.0, 0.0, 40, 0},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.What);
		SndEvent E = Made(C.EventType, {{8, LoopId}, {12, R(C.A)}, {16, R(C.B)}});
		// A sound built by hand, without a voice: only the fields set below carry values, and the
		// parameters are worked out without playing anything.
		SndActiveSound S = {};
		S.Event = &E;
		S.Type = Type;
		S.Object = 1;
		S.BasePitch = SND_C_REAL_ONE;
		SndParameters P = SND_fn_stNeutralParameters();
		// Cleared so that the flag checked below can only come from the call.
		P.Flags = 0;
		SndReports().clear();
		SndApplyEventParameters(&S, P);
		EXPECT_NEAR(D(P.Pitch), C.Pitch, 1e-3);
		EXPECT_NEAR(D(P.Volume), C.Volume, 1e-3);
		if (C.Pan >= 0)
		{
			EXPECT_EQ(P.Pan, C.Pan);
			EXPECT_TRUE(P.Flags & SND_C_PARAM_NOT_3D);
		}
		EXPECT_EQ(CountReports(8, "The resulting pitch of the Extra_Pitch event callback was below 0. Verify Coefficient A and B of the Extra Pitch (or Extra All) event"),
			C.Reports);
	}
}

TEST_F(SndEventsTest, PitchVariationSpreadsAroundOne)
{
	// The parameters ask for a variation of 0.1 around a pitch of 1.0, so every draw lies between
	// 0.9 and 1.1. The small margin in the checks allows for fixed-point rounding.
	SndEvent Varied = Made(SND_EVENT_PLAY, {{8, static_cast<int32_t>(Loop->Resource->EditorId)}, {12, R(0.1)}, {16, R(1.0)}});
	double Lowest = 2.0, Highest = 0.0;
	for (int i = 0; i < 40; ++i)
	{
		const SndSoundId Id = SND_fn_lSendSoundRequest(1, Type, &Varied);
		const SndActiveSound* S = SndFindActive(Id);
		ASSERT_NE(S, nullptr);
		Lowest = std::min(Lowest, D(S->BasePitch));
		Highest = std::max(Highest, D(S->BasePitch));
		SND_fn_vStopSound(Id);
	}
	EXPECT_GE(Lowest, 0.9 - 1e-4);
	EXPECT_LE(Highest, 1.1 + 1e-4);
	// Shows that the pitch really varies; a constant 1.0 would pass the two range checks.
	EXPECT_GT(Highest - Lowest, 0.05);
}

TEST_F(SndEventsTest, VolumeChangeEventsSetTypeAndObjectVolumes)
{
	// The reference chooses the target, 1 for the whole type and 0 for the sending object. The
	// parameters at 12 and 16 are the volume and the fade time in seconds.
	SndEvent WholeType = Made(SND_EVENT_VOLUME_CHANGE, {{8, 1}, {12, R(-6)}, {16, 0}, {24, -1}});
	EXPECT_NE(SND_fn_lSendSoundRequest(5, Type, &WholeType), SND_C_NO_SOUND);
	EXPECT_EQ(SND_fn_rGetSoundObjectTypeVolume(Type), -6.0f);
	// The request returned an id, yet a volume change takes no place among the active sounds.
	EXPECT_EQ(SND_fn_lGetActiveSoundCount(), 0);
	SndEvent ForObject = Made(SND_EVENT_VOLUME_CHANGE, {{8, 0}, {12, R(-3)}, {16, R(1)}, {24, -1}});
	SND_fn_lSendSoundRequest(5, Type, &ForObject);
	Advance(1.5);
	EXPECT_EQ(SND_fn_rGetObjectVolume(5, Type), -3.0f);
	EXPECT_EQ(SND_fn_rGetObjectVolume(6, Type), 0.0f);
}
} // namespace

namespace
{
TEST_F(SndEventsTest, SoundIdsWrapAndSkipTheSentinels)
{
	SndSetLastSoundId(INT32_MAX - 1);
	EXPECT_EQ(SndNextSoundId(), INT32_MAX);
	// The count wraps from the largest value to the smallest instead of stopping or overflowing.
	EXPECT_EQ(SndNextSoundId(), INT32_MIN);
	SndSetLastSoundId(-4);
	EXPECT_EQ(SndNextSoundId(), -3);
	// After -3 the ids -2, -1 and 0 are passed over, so the next one is 1.
	EXPECT_EQ(SndNextSoundId(), 1);
}
} // namespace
