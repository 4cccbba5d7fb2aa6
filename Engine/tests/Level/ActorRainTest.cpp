// Actors in the rain: overlapping volumes wet and dry an actor once, leaving
// the last one dries it with the volume's time (ten seconds without one), and
// the queued dry state follows when the fade ends.
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace actorraintest
{
	// A rain volume that records what it hears of the actors it wets.
	class ARecordingRain : public AActor
	{
		DECLARE_CLASS(ARecordingRain, AActor, 0, EngineTest)
		std::vector<std::string> Heard;
		// Differs from the ten seconds used without a volume, so a test can tell which of the two
		// times was taken.
		FLOAT DryTime = 4.f;
		// Each override appends in call order, so comparing Heard checks the order of the calls as
		// well as their number.
		void RainActorEntered(AActor*) override { Heard.push_back("entered"); }
		void RainActorInside(AActor*) override { Heard.push_back("inside"); }
		void RainActorLeft(AActor*) override { Heard.push_back("left"); }
		// The seconds are cut to a whole number, so 4.f is heard as "fade 4".
		void RainFadeActor(AActor*, FLOAT Seconds) override { Heard.push_back("fade " + std::to_string(static_cast<int>(Seconds))); }
		FLOAT GetRainDryTime() override { return DryTime; }
	};
	IMPLEMENT_CLASS(ARecordingRain)
}

using actorraintest::ARecordingRain;
using worldtest::NewObject;

// The volume count runs 1, 2, 1, 0 here. Wetting belongs to the step from 0 to 1 and drying to the
// step from 1 to 0; the steps between only tell the volume concerned.
TEST(ActorRain, OverlappingVolumesWetAndDryTheActorOnce)
{
	AActor* Actor = NewObject<AActor>();
	ARecordingRain* First = NewObject<ARecordingRain>();
	ARecordingRain* Second = NewObject<ARecordingRain>();
	// The recording volume does not change the wetness itself, so the starting state is set by
	// hand. State 2 dries in two stages, a two-second fade and then a queued step to state 0.
	Actor->WetnessState = 2;
	Actor->EnterRain(First);
	Actor->EnterRain(Second);
	EXPECT_EQ(Actor->RainVolumeCount, 2);
	EXPECT_EQ(First->Heard, (std::vector<std::string>{"entered", "inside"}));
	EXPECT_EQ(Second->Heard, (std::vector<std::string>{"inside"})) << "only the first volume wets the actor";
	Actor->LeaveRain(First);
	EXPECT_TRUE(Actor->HasFlag1(AF1_InRain)) << "still under the second";
	EXPECT_EQ(Actor->WetnessQueue.Num(), 0);
	EXPECT_EQ(First->Heard.back(), "left");
	Actor->LeaveRain(Second);
	EXPECT_FALSE(Actor->HasFlag1(AF1_InRain));
	// The volume left last is asked for the fade, although it was the other one that wetted the
	// actor, and it hears of the fade before the leaving.
	EXPECT_EQ(Second->Heard, (std::vector<std::string>{"inside", "fade 2", "left"}));
	ASSERT_EQ(Actor->WetnessQueue.Num(), 1);
	EXPECT_EQ(Actor->WetnessQueue(0).State, 0);
	EXPECT_FLOAT_EQ(Actor->WetnessQueue(0).Duration, 4.f) << "the volume's own drying time";
	// A stray leave keeps the count at zero.
	Actor->LeaveRain(Second);
	EXPECT_EQ(Actor->RainVolumeCount, 0);
}

// A null volume stands for the level's own rain. There is no volume to ask for a drying time, so
// the ten seconds apply both to the soak and to the queued step.
TEST(ActorRain, TheLevelsOwnRainSoaksOverTenSecondsAndDriesThroughTheQueue)
{
	AActor* Actor = NewObject<AActor>();
	// Wetness runs in a level whose information allows it.
	ALevelInfo* Info = NewObject<ALevelInfo>();
	Actor->LevelInfo = Info;
	Actor->WetnessState = 3; // wetness switched off until the rain
	Actor->EnterRain(nullptr);
	EXPECT_EQ(Actor->WetnessState, 2);
	EXPECT_EQ(Actor->WetnessPrevious, 0) << "a switched-off state counts as dry once it is the previous one";
	EXPECT_FLOAT_EQ(Actor->WetnessFade.Duration, 10.f);
	// Runs the soak to its full value of 1, on which the mirrored start of the drying fade below
	// depends: 1 - 1 = 0.
	Actor->UpdateWetness(10.f);
	EXPECT_FLOAT_EQ(Actor->WetnessFade.GetValue(), 1.f);
	Actor->LeaveRain(nullptr);
	// The state turns to 0 at once, while the fade still blends from state 2 over two seconds; the
	// long drying time waits in the queue.
	EXPECT_EQ(Actor->WetnessState, 0);
	EXPECT_EQ(Actor->WetnessPrevious, 2);
	EXPECT_FLOAT_EQ(Actor->WetnessFade.Duration, 2.f);
	EXPECT_FLOAT_EQ(Actor->WetnessFade.GetValue(), 0.f) << "the fade starts where the soak had got to, mirrored";
	ASSERT_EQ(Actor->WetnessQueue.Num(), 1);
	EXPECT_FLOAT_EQ(Actor->WetnessQueue(0).Duration, 10.f);
	Actor->UpdateWetness(1.f);
	EXPECT_EQ(Actor->WetnessQueue.Num(), 1) << "the queue waits for the fade";
	// The second of two one-second updates completes the two-second fade. Only then is the queued
	// step taken, and its ten seconds become the new fade's duration.
	Actor->UpdateWetness(1.f);
	EXPECT_EQ(Actor->WetnessQueue.Num(), 0);
	EXPECT_FLOAT_EQ(Actor->WetnessFade.Duration, 10.f);
	EXPECT_EQ(Actor->WetnessState, 0);
}

TEST(ActorRain, ADampActorLeavingRainDriesOverTheVolumesTimeWithNothingQueued)
{
	AActor* Actor = NewObject<AActor>();
	ARecordingRain* Rain = NewObject<ARecordingRain>();
	Actor->WetnessState = 1;
	Actor->EnterRain(Rain);
	Actor->LeaveRain(Rain);
	EXPECT_EQ(Rain->Heard, (std::vector<std::string>{"entered", "inside", "fade 4", "left"}));
	// From state 1 the fade itself lasts the volume's four seconds, so no second stage is needed.
	EXPECT_EQ(Actor->WetnessQueue.Num(), 0);
	AActor* Dry = NewObject<AActor>();
	Dry->EnterRain(Rain);
	Dry->LeaveRain(Rain);
	// Four entries from the damp actor plus entered, inside and left make seven; a fade would make
	// it eight.
	EXPECT_EQ(Rain->Heard.size(), 7u) << "a dry actor needs no fade";
}

TEST(ActorRain, WetnessStandsStillWithoutALevelInformationOrWhereTheLevelTurnsItOff)
{
	ALevelInfo* Info = NewObject<ALevelInfo>();
	struct FCase { const char* What; ALevelInfo* Level; UBOOL bOff; BYTE State; UBOOL bAdvances; };
	const FCase Cases[] = {
		{"a level that allows it", Info, 0, 0, 1},
		{"no level information", nullptr, 0, 0, 0},
		{"the level's wetness switched off", Info, 1, 0, 0},
		{"the actor's own wetness switched off", Info, 0, 3, 0},
	};
	for (const FCase& C : Cases)
	{
		AActor* Actor = NewObject<AActor>();
		Actor->LevelInfo = C.Level;
		Actor->WetnessState = C.State;
		// The cases share one Info, so the flags are written anew each time; otherwise the third
		// case's switch would still be on in the fourth and hide what the actor's own state does.
		Info->LevelFlags = C.bOff ? LIF_WetnessOff : 0;
		Actor->WetnessFade.Duration = 1.f;
		Actor->WetnessFade.Time = 0.f;
		FWetnessStep Step;
		Step.State = 1;
		Step.Duration = 4.f;
		Actor->WetnessQueue.AddItem(Step);
		// Two seconds outlast the one-second fade, so an update that is not held back must take
		// the queued step.
		Actor->UpdateWetness(2.f);
		EXPECT_EQ(Actor->WetnessState, C.bAdvances ? 1 : C.State) << C.What;
		// Time is 0 in either outcome, so it is the state and the queue length that tell them
		// apart.
		EXPECT_FLOAT_EQ(Actor->WetnessFade.Time, 0.f) << C.What << ": a fade that stands still, or one begun afresh";
		EXPECT_EQ(Actor->WetnessQueue.Num(), C.bAdvances ? 0 : 1) << C.What;
		DeleteObject(Actor);
	}
	DeleteObject(Info);
}

// A queue of two: the second state starts only once the first one's fade has
// run its whole length, and each queued state blends in from nothing.
TEST(ActorRain, QueuedStatesFollowOneAnotherAfterEachFullFade)
{
	ALevelInfo* Info = NewObject<ALevelInfo>();
	AActor* Actor = NewObject<AActor>();
	Actor->LevelInfo = Info;
	Actor->WetnessState = 2;
	// This one-second fade has to end before the queue moves; the first update below uses it up
	// exactly.
	Actor->WetnessFade.Init(0.3f, 1.f, 1.f, 0.f);
	for (const auto& [State, Seconds] : {std::pair<BYTE, FLOAT>{1, 3.f}, std::pair<BYTE, FLOAT>{0, 5.f}})
	{
		FWetnessStep Step;
		Step.State = State;
		Step.Duration = Seconds;
		Actor->WetnessQueue.AddItem(Step);
	}
	Actor->UpdateWetness(1.f);
	EXPECT_EQ(Actor->WetnessState, 1);
	EXPECT_EQ(Actor->WetnessPrevious, 2);
	EXPECT_FLOAT_EQ(Actor->WetnessFade.From, 0.f) << "from nothing, not from where the last fade got to";
	EXPECT_FLOAT_EQ(Actor->WetnessFade.To, 1.f);
	EXPECT_FLOAT_EQ(Actor->WetnessFade.Duration, 3.f);
	// 2.5 of the three seconds leave the second step waiting, and the next 0.5 makes the full
	// three. Both numbers are exact in binary, so the sum does not fall short through rounding.
	Actor->UpdateWetness(2.5f);
	EXPECT_EQ(Actor->WetnessState, 1) << "the first fade has not run its length";
	Actor->UpdateWetness(0.5f);
	EXPECT_EQ(Actor->WetnessState, 0);
	EXPECT_EQ(Actor->WetnessPrevious, 1);
	EXPECT_FLOAT_EQ(Actor->WetnessFade.Duration, 5.f);
	EXPECT_EQ(Actor->WetnessQueue.Num(), 0);
	DeleteObject(Actor);
	DeleteObject(Info);
}
