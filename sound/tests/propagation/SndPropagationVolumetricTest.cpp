// Volumetric sound objects over a 10 m square footprint: ring emitters on the
// listener inside it and on its edge outside, range changes with their
// hysteresis, scatter emitters spawned at their rate, pauses and overrides,
// and records and handles from the host that are refused.
#include "SndPropagationEngineFixture.h"
#include "SndRandom.h"
#include "sound/SndPropagationVolumetric.h"

#include <cmath>
#include <limits>

namespace
{
	// The listener's place, which the callback below hands to the engine. Tests move the listener
	// by writing here; the engine sees the move at its next update, or when an object is created
	// or resumed.
	float GListener[3] = {3.f, 4.f, 0.f};
	void Listener(float* Out) { Out[0] = GListener[0], Out[1] = GListener[1], Out[2] = GListener[2]; }
	// Ignores which object is asked for: they all stand at the origin, so the corners of Square
	// are world coordinates as well.
	void ObjectAtOrigin(intptr_t, float* Out) { Out[0] = Out[1] = Out[2] = 0.f; }

	const float Square[8] = {0, 0, 10, 0, 10, 10, 0, 10};
	// At file scope, like Square, because the record returned by Creation holds bare pointers to
	// both.
	const uint32_t RingEvents[4] = {SND_fn_ulWriterEditorId(true, 1), SND_fn_ulWriterEditorId(true, 1), SND_fn_ulWriterEditorId(true, 1),
		SND_fn_ulWriterEditorId(true, 1)};

	// Returns a record that is accepted as it stands, so a test changes only the fields it is
	// about. Fields not named here are zero, among them ScatterRate and Propagated, so nothing is
	// scattered until a test sets a rate and a limit.
	SNDVolumetricCreation Creation(int32_t Rings, float Spread)
	{
		SNDVolumetricCreation C = {};
		C.PointCount = 4, C.Points = Square, C.Height = 4.f, C.Shape = SND_VOLUMETRIC_SPHERE;
		C.RingOuter = {{100.f, 0, 0}}, C.RingInner = {{90.f, 0, 0}};
		C.RingRadius = 2.f, C.Spread = Spread, C.RingCount = Rings, C.RingEvents = RingEvents;
		C.ScatterOuter = {{100.f, 0, 0}}, C.ScatterInner = {{90.f, 0, 0}};
		C.ScatterMin = 1.f, C.ScatterMax = 3.f, C.ScatterEvent = SND_fn_ulWriterEditorId(true, 1), C.ScatterMaxLive = 0;
		C.Smoothing = 0.5f;
		return C;
	}

	class SndVolumetricTest : public SndPropagationEngineTest
	{
	protected:
		void SetUp() override
		{
			SndPropagationEngineTest::SetUp();
			// The global outlives a test, so it is put back here; otherwise a test would begin
			// where the last one left the listener.
			GListener[0] = 3.f, GListener[1] = 4.f, GListener[2] = 0.f;
			SNDVolumetricInit Init = {};
			Init.Listener = Listener;
			Init.Host.Position = ObjectAtOrigin;
			ASSERT_EQ(APSP_bInitSoundPropagation(&Init), 1);
		}
		void TearDown() override
		{
			// Objects go before the base fixture takes down what they play through.
			APSP_vDestroyAllVolumetricSoundObjects();
			SndPropagationEngineTest::TearDown();
		}
		// Uses EXPECT because ASSERT macros return without a value and so cannot stand in a
		// function that returns one.
		static SNDVolumetricState State(intptr_t O)
		{
			SNDVolumetricState S;
			EXPECT_TRUE(SndVolumetricState(O, S));
			return S;
		}
	};
}

TEST_F(SndVolumetricTest, RingEmittersStayOnTheListenerInsideAndOnTheEdgeOutside)
{
	const SNDVolumetricCreation One = Creation(1, 0.f);
	const intptr_t O = APSP_hCreateVolumetricSoundObject(&One, 5);
	ASSERT_NE(O, APSP_NO_VOLUMETRIC);
	// Read before an update has run: creation alone already places the emitter on the listener and
	// starts it.
	SNDVolumetricState S = State(O);
	EXPECT_EQ(S.RingMode[0], 1);
	EXPECT_EQ(S.RingState[0], 1);
	EXPECT_FLOAT_EQ(S.RingPosition[0][0], 3.f);
	EXPECT_FLOAT_EQ(S.RingPosition[0][1], 4.f);
	GListener[0] = 6.f, GListener[1] = 7.f;
	APSP_vUpdateVolumetricSoundObjects();
	S = State(O);
	EXPECT_FLOAT_EQ(S.RingPosition[0][0], 6.f);
	EXPECT_FLOAT_EQ(S.RingPosition[0][1], 7.f);

	struct FCase
	{
		const char* Name;
		int32_t Rings;
		float Spread;
		float X, Y;
		// Mode 1 is seen with the listener inside, 2 with the edge closer than the ring radius,
		// and 3 farther out. Only the first Rings entries of Mode and At are compared.
		int32_t Mode[2];
		float At[2][2];
	};
	// The wall x = 10 is 1 m from the listener and the radius is 2 m, so the crossings lie sqrt(4
	// - 1) from y = 5, at about 3.27 and 6.73.
	const float Low = 5.f - std::sqrt(3.f);
	const FCase Cases[] = {
		// 1 m outside: the circle of 2 m round the listener meets the wall at 5 +- sqrt 3; the
		// emitter, new at the origin, takes the nearer.
		{"near the edge", 1, 0.f, 11.f, 5.f, {2, 0}, {{10.f, Low}, {0, 0}}},
		// Far outside, a quarter turn of spread: the even one is turned left onto
		// the far corner, the odd one right onto the wall.
		{"far outside", 2, 1.5707964f, 15.f, 5.f, {3, 3}, {{10.f, 10.f}, {10.f, 2.f}}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		GListener[0] = C.X, GListener[1] = C.Y;
		const SNDVolumetricCreation R = Creation(C.Rings, C.Spread);
		// A new object for each case, since where an emitter was before decides which of two
		// crossings it takes. Reusing one would make the result depend on the order of the cases.
		const intptr_t V = APSP_hCreateVolumetricSoundObject(&R, 6);
		ASSERT_NE(V, APSP_NO_VOLUMETRIC);
		S = State(V);
		for (int32_t k = 0; k < C.Rings; ++k)
		{
			EXPECT_EQ(S.RingMode[k], C.Mode[k]) << k;
			EXPECT_NEAR(S.RingPosition[k][0], C.At[k][0], 1e-4f) << k;
			EXPECT_NEAR(S.RingPosition[k][1], C.At[k][1], 1e-4f) << k;
		}
		APSP_vDestroyVolumetricSoundObject(V);
	}
}

TEST_F(SndVolumetricTest, BetweenTheInnerAndOuterRangeTheRangeStateHolds)
{
	SNDVolumetricCreation C = Creation(1, 0.f);
	// Beyond 20 m the ring goes out, and it comes back only once the listener is closer than 10 m.
	C.RingOuter = {{20.f, 0, 0}}, C.RingInner = {{10.f, 0, 0}};
	const intptr_t O = APSP_hCreateVolumetricSoundObject(&C, 5);
	struct FStep
	{
		float X;
		bool Out;
		int32_t RingState;
	};
	// The object stands at the origin; the listener walks along y = 0.
	const FStep Steps[] = {{15.f, false, 1}, {21.f, true, 0}, {15.f, true, 0}, {9.f, false, 1}, {15.f, false, 1}};
	// At 15 m the answer depends on the way there: in at first, out after 21, in again after 9.
	// The distance runs to the object's position and not to the footprint, for 21 is only 11 m
	// from the square's edge and still counts as out.
	for (const FStep& Step : Steps)
	{
		GListener[0] = Step.X, GListener[1] = 0.f;
		APSP_vUpdateVolumetricSoundObjects();
		const SNDVolumetricState S = State(O);
		EXPECT_EQ(S.RingOut, Step.Out) << Step.X;
		EXPECT_EQ(S.RingState[0], Step.RingState) << Step.X;
	}
	// Always in range, but silenced while the override holds.
	C.Shape = SND_VOLUMETRIC_ALWAYS;
	// Keeps the 20 and 10 m ranges of the record above, which this shape ignores: at 1000 m it
	// still plays.
	const intptr_t Always = APSP_hCreateVolumetricSoundObject(&C, 6);
	GListener[0] = 1000.f;
	APSP_vUpdateVolumetricSoundObjects();
	EXPECT_FALSE(State(Always).RingOut);
	EXPECT_EQ(State(Always).RingState[0], 1);
	APSP_vFadeVolumetricSoundObject(Always, 0.f, 0);
	APSP_vUpdateVolumetricSoundObjects();
	EXPECT_EQ(State(Always).RingState[0], 0);
	APSP_vUnfadeVolumetricSoundObject(Always, 0.f, 0);
	// Checked without an update in between: lifting the override starts the emitter at once.
	EXPECT_EQ(State(Always).RingState[0], 1);
}

TEST_F(SndVolumetricTest, ScatterEmittersSpawnAtTheirRateAndTheOldestGoFirst)
{
	// The moment of a spawn inside its slot is random, so the seed is fixed to make the run
	// repeatable.
	SndRandomSeed(7);
	SNDVolumetricCreation C = Creation(0, 0.f);
	// The limit of 50 is far above the five spawns expected, so only the rate decides the count.
	C.ScatterRate = 0.5f, C.ScatterMaxLive = 50;
	const intptr_t O = APSP_hCreateVolumetricSoundObject(&C, 5);
	ASSERT_NE(O, APSP_NO_VOLUMETRIC);
	// A rate of 0.5 gives five spawns a window of 10 s, one in each 2 s slot.
	int32_t Previous = 0;
	// 99 steps of 0.1 s stop at 9.9 s, just inside the first window; a longer run would bring in
	// spawns of the next one.
	for (int Step = 1; Step <= 99; ++Step)
	{
		Advance(0.1);
		// The clock moves first, then the engine takes the new time, and only then are the objects
		// updated.
		SND_fn_vSynchroSound();
		APSP_vUpdateVolumetricSoundObjects();
		const int32_t Live = State(O).Scatter;
		EXPECT_LE(Live, Previous + 1) << Step;
		// By the end of each slot its spawn has come.
		if (Step % 20 == 0) EXPECT_EQ(Live, Step / 20) << Step;
		Previous = Live;
	}
	// The fifth slot ends at step 100, which the loop does not reach, so the check inside never
	// covers it. With this seed the fifth spawn has come by 9.9 s; another seed might place it
	// later.
	EXPECT_EQ(Previous, 5);
	// Fewer allowed alive: the oldest stop.
	const SNDVolumetricEmission Fewer = {2, 0.5f, 0.5f};
	ASSERT_EQ(APSP_bSetVolumetricEmission(O, &Fewer), 1);
	// The new limit of 2 takes effect at this update, which stops three of the five.
	APSP_vUpdateVolumetricSoundObjects();
	EXPECT_EQ(State(O).Scatter, 2);
}

TEST_F(SndVolumetricTest, PausingTwiceAndResumingOnceResumes)
{
	const SNDVolumetricCreation C = Creation(1, 0.f);
	const intptr_t O = APSP_hCreateVolumetricSoundObject(&C, 5);
	APSP_vPauseVolumetricSoundObject(O, 0.f, 0);
	// Pauses the same object a second time, through the call for all objects. The single resume
	// below must undo both, so pauses are not counted.
	APSP_vPauseVolumetricSoundObjects(0.f, 0);
	EXPECT_TRUE(State(O).Paused);
	// Paused, the emitters keep their places.
	GListener[0] = 8.f;
	APSP_vUpdateVolumetricSoundObjects();
	EXPECT_FLOAT_EQ(State(O).RingPosition[0][0], 3.f);
	APSP_vResumeVolumetricSoundObject(O, 0.f, 0);
	EXPECT_FALSE(State(O).Paused);
	// The resume itself moves the emitter to the listener's new place, with no update needed.
	EXPECT_FLOAT_EQ(State(O).RingPosition[0][0], 8.f);
}

TEST_F(SndVolumetricTest, RecordsAndHandlesFromTheHostAreChecked)
{
	const float Two[4] = {0, 0, 1, 1};
	// A comparison with a NaN is false, so a plain range test can let one through.
	const float NotANumber[6] = {0, 0, std::numeric_limits<float>::quiet_NaN(), 0, 0, 1};
	struct FCase
	{
		const char* Name;
		SNDVolumetricCreation C;
	};
	// Six copies of an accepted record, each then spoiled in one respect, so a refusal points at
	// that and nothing else.
	std::vector<FCase> Cases(6, {"", Creation(1, 0.f)});
	Cases[0].Name = "two corners", Cases[0].C.PointCount = 2, Cases[0].C.Points = Two;
	Cases[1].Name = "no corners given", Cases[1].C.Points = nullptr;
	Cases[2].Name = "a corner not a number", Cases[2].C.PointCount = 3, Cases[2].C.Points = NotANumber;
	Cases[3].Name = "ring emitters without events", Cases[3].C.RingEvents = nullptr;
	Cases[4].Name = "a rate not a number", Cases[4].C.ScatterRate = std::numeric_limits<float>::quiet_NaN();
	// Converting a float too large for the integer type is undefined in C++, so such a rate has to
	// be refused before it becomes a count.
	Cases[5].Name = "a rate past any integer count", Cases[5].C.ScatterRate = 1e30f;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndReports().clear();
		EXPECT_EQ(APSP_hCreateVolumetricSoundObject(&C.C, 5), APSP_NO_VOLUMETRIC);
		EXPECT_EQ(CountReports(SND_ERR_WARNING, "Error while initializing Volumetric Object."), 1);
	}
	const SNDVolumetricEmission E = {1, 1.f, 0.5f};
	// Zero, the value for no object, and an invented number. Three calls on each must give one
	// warning apiece, hence the 3.
	for (intptr_t Bad : {intptr_t(0), APSP_NO_VOLUMETRIC, intptr_t(12345)})
	{
		SndReports().clear();
		EXPECT_EQ(APSP_bSetVolumetricEmission(Bad, &E), 0);
		APSP_vPauseVolumetricSoundObject(Bad, 0.f, 0);
		APSP_vDestroyVolumetricSoundObject(Bad);
		EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid volumetric sound object."), 3) << Bad;
	}
}

TEST_F(SndVolumetricTest, APropagatedObjectPlaysItsEmittersAsPropagatedSources)
{
	// Static so that the lambdas below can use it without a capture, which they must not have if
	// they are to become function pointers.
	static FRooms Rooms;
	ASSERT_TRUE(Rooms.Make());
	// SetUp has already initialised without propagation, so its objects are cleared before the
	// second init turns it on.
	APSP_vDestroyAllVolumetricSoundObjects();
	SNDVolumetricInit Init = {};
	Init.Propagated = 1;
	Init.Listener = Listener;
	Init.Host.Position = ObjectAtOrigin;
	Init.Host.Zone = [](intptr_t) { return Rooms.A; };
	ASSERT_EQ(APSP_bInitSoundPropagation(&Init), 1);
	const SNDMicroCallback Micro = [](float* XY, float* Height, SNDZone** Zone) { XY[0] = 3.f, XY[1] = 4.f, *Height = 0.f, *Zone = Rooms.A; };
	APSP_vSetMicroCallback(&Micro);
	SNDVolumetricCreation C = Creation(2, 0.f);
	// Asked for twice, once in the init and once in the object's own record.
	C.Propagated = 1;
	const intptr_t O = APSP_hCreateVolumetricSoundObject(&C, 5);
	ASSERT_NE(O, APSP_NO_VOLUMETRIC);
	// Each ring emitter is a source of its own, waiting for its path.
	EXPECT_EQ(APSP_lGetSourceCount(), 2);
	EXPECT_EQ(State(O).RingState[0], 1);
	// The sources only get their paths in this pass; the update after it then empties their queues
	// and plays. Without the pass they would still be waiting.
	ASSERT_TRUE(SndRunPropagationPass());
	APSP_vUpdate();
	for (SNDSource* S : SndPropagationManager()->Sources)
	{
		EXPECT_TRUE(S->Queue.empty());
		EXPECT_EQ(S->Played.size(), 1u);
		EXPECT_EQ(S->Position.Zone, Rooms.A);
	}
	APSP_vDestroyAllVolumetricSoundObjects();
	EXPECT_EQ(APSP_lGetSourceCount(), 0);
}
