// The first map's civilian as the game loads and plays it: he comes with the
// map in room A with a civilian pattern of his own, the player at the start
// leaves him calm, and an alarm about the player in the corridor sends him to
// a spot out of the player's sight, the same spot on every load.
#include "FirstMapPlay.h"
#include "MapCivilian.h"

#include "engine/World/TraceFlags.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "patterns/Civilian/BaseCivilian.h"

#include <cmath>
#include <sstream>

namespace civiliantest
{
	using namespace FirstMap;
	using firstmapplay::FLoadedMap;

	// In the corridor, behind the civilian's back.
	const FVector PlayerAt(620.f, 0.f, CorridorFloor + 84.f);
	// An alarm about the player, as a frightened bystander hears it.
	constexpr BYTE AlarmCode = 117;
	constexpr INT PlayFrames = 1200;
	constexpr INT StillFrames = 90;

	struct FCivilian
	{
		AEAIController* Mind = nullptr;
		AEAIPawn* Npc = nullptr;
		ABaseCivilian* Pattern = nullptr;
	};

	// The civilian's pattern is of the civilian class itself (the soldier's derives from it).
	FCivilian FindCivilian(ULevel* Level)
	{
		FCivilian C;
		for (AActor* A : Level->Actors)
			if (A && A->GetClass() == ABaseCivilian::StaticClass()) C.Pattern = static_cast<ABaseCivilian*>(A);
		C.Mind = C.Pattern ? Cast<AEAIController>(C.Pattern->Owner) : nullptr;
		C.Npc = C.Mind ? Cast<AEAIPawn>(C.Mind->Pawn) : nullptr;
		return C;
	}

	struct FRun
	{
		std::string Log;
		INT AlertedAt = -1;
		INT HidingAt = -1;
		INT StillSince = -1;
		FVector End{0.f, 0.f, 0.f};
	};

	// The player stands in the light; the level steps in its order with the civilian's mind, pattern and body too.
	FRun Play(FLoadedMap& Map, FCivilian& Civ, AEPawn* Player, INT Frames = PlayFrames, INT AlarmAt = -1)
	{
		FRun Run;
		std::ostringstream Log;
		BYTE LastBehaviour = 255;
		FVector Last = Civ.Npc->Location;
		for (INT Frame = 0; Frame < Frames; ++Frame)
		{
			++Map.Frame;
			Map.Manager->FrameOverride = Map.Frame;
			Map.Level->TimeSeconds += firstmapplay::Dt;
			Map.Level->GetLevelInfo()->FrameDeltaTime = firstmapplay::Dt;
			Map.Manager->Tick(firstmapplay::Dt, 0);
			Map.Mind->Tick(firstmapplay::Dt, 0);
			Civ.Mind->Tick(firstmapplay::Dt, 0);
			Civ.Pattern->Tick(firstmapplay::Dt, 0);
			Map.Npc->PerformPhysics(firstmapplay::Dt);
			Civ.Npc->PerformPhysics(firstmapplay::Dt);
			if (Frame == AlarmAt)
			{
				FAIEvent Alarm;
				Alarm.Code = AlarmCode;
				Alarm.Subject = Player;
				Alarm.Location = Player->Location;
				Map.Manager->SendAIEvent(Civ.Mind, Alarm);
			}
			Map.Manager->PostTickAll();
			if (Run.AlertedAt < 0 && Civ.Pattern->IsAlerted()) Run.AlertedAt = Frame;
			if (Civ.Pattern->CivilianBehaviour != LastBehaviour)
			{
				LastBehaviour = Civ.Pattern->CivilianBehaviour;
				Log << Frame << " behaviour " << INT(LastBehaviour) << " latent " << Civ.Pattern->LatentAction << ' '
					<< std::lround(Civ.Npc->Location.X) << ',' << std::lround(Civ.Npc->Location.Y) << '\n';
			}
			if (Run.HidingAt < 0 && Civ.Pattern->CivilianBehaviour == CB_Hiding && !Civ.Pattern->LatentAction)
			{
				Run.HidingAt = Frame;
				Log << Frame << " hides at " << std::lround(Civ.Pattern->Destination.X) << ',' << std::lround(Civ.Pattern->Destination.Y) << '\n';
			}
			if (Frame % 30 == 0 && Run.HidingAt >= 0)
			{
				const UEGoal* Head = Civ.Mind->GoalList ? Civ.Mind->GoalList->Head : nullptr;
				Log << Frame << " at " << std::lround(Civ.Npc->Location.X) << ',' << std::lround(Civ.Npc->Location.Y) << " goal "
					<< (Head ? Head->GoalName.GetAnsiText() : "none") << " vel " << std::lround(Civ.Npc->Velocity.Size()) << '\n';
			}
			const UBOOL bStill = (Civ.Npc->Location - Last).Size() < 0.5f;
			Last = Civ.Npc->Location;
			if (!bStill || Run.HidingAt < 0) Run.StillSince = -1;
			else if (Run.StillSince < 0) Run.StillSince = Frame;
			if (Run.StillSince >= 0 && Frame - Run.StillSince >= StillFrames) break;
		}
		Run.End = Civ.Npc->Location;
		Log << "end " << std::lround(Run.End.X) << ',' << std::lround(Run.End.Y) << '\n';
		Run.Log = Log.str();
		return Run;
	}

	class FirstMapCivilianTest : public firstmapplay::FirstMapPlayTest
	{
	protected:
		// The loaded map with the civilian walking on it and the player standing at At; none on a failure.
		AEPawn* Begin(FLoadedMap& Map, FCivilian& Civ, const FVector& At)
		{
			Map = Load();
			if (!Map.Mind) return nullptr;
			Civ = FindCivilian(Map.Level);
			if (!Civ.Npc) return nullptr;
			ALevelInfo* Info = Map.Level->GetLevelInfo();
			Civ.Npc->PhysicsVolume = Info->GetDefaultPhysicsVolume();
			Civ.Npc->Region = Map.Level->Model->PointRegion(Info, Civ.Npc->Location);
			Civ.Npc->SetPhysics(PM_Walking);
			return PlacePlayer(Map, At);
		}
	};
}

using namespace civiliantest;

TEST_F(FirstMapCivilianTest, TheCivilianStandsInRoomAWithACivilianPatternOfHisOwn)
{
	FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	FCivilian Civ = FindCivilian(Map.Level);
	ASSERT_NE(nullptr, Civ.Pattern);
	ASSERT_NE(nullptr, Civ.Npc);
	EXPECT_NE(Map.Npc, Civ.Npc) << "the guard is another";
	EXPECT_LT(Civ.Npc->Location.X, StepX) << "in room A";
	EXPECT_NEAR(CivilianStart.X, Civ.Npc->Location.X, 1.f);
	EXPECT_NEAR(CivilianStart.Y, Civ.Npc->Location.Y, 1.f);
	EXPECT_EQ(0, Civ.Npc->InitialGoalType) << "he waits where he stands";
	INT Patterns = 0;
	for (AActor* A : Map.Level->Actors)
		if (Cast<AEPattern>(A) && A->Owner == Civ.Mind) ++Patterns;
	EXPECT_EQ(1, Patterns) << "no soldier's pattern besides his own";
}

TEST_F(FirstMapCivilianTest, ThePlayerAtTheStartLeavesHimCalm)
{
	FLoadedMap Map;
	FCivilian Civ;
	AEPawn* Player = Begin(Map, Civ, PlayerStart);
	ASSERT_NE(nullptr, Player);
	const FRun Run = Play(Map, Civ, Player, 300);
	EXPECT_LT(Run.AlertedAt, 0) << Run.Log;
	EXPECT_LT((Civ.Npc->Location - CivilianStart).Size2D(), 5.f);
}

TEST_F(FirstMapCivilianTest, AnAlarmSendsTheCivilianToASpotOutOfThePlayersSightTheSameOnEveryLoad)
{
	FRun Runs[2];
	for (FRun& Run : Runs)
	{
		FLoadedMap Map;
		FCivilian Civ;
		AEPawn* Player = Begin(Map, Civ, PlayerAt);
		ASSERT_NE(nullptr, Player);
		Run = Play(Map, Civ, Player, PlayFrames, 10);
		SCOPED_TRACE(Run.Log);
		ASSERT_EQ(10, Run.AlertedAt) << "calm until the alarm";
		ASSERT_GE(Run.HidingAt, Run.AlertedAt) << "and went to hide";
		ASSERT_GE(Run.StillSince, 0) << "and got there";
		EXPECT_GT((Run.End - CivilianStart).Size2D(), 100.f) << "away from where he stood";
		FVector Eye = Player->Location, Direction;
		Player->GetViewPoint(Eye, Direction, nullptr);
		FCheckResult Hit;
		// Something of the room stands in the way, not the civilian himself.
		EXPECT_FALSE(Map.Level->SingleLineCheck(Hit, Player, Run.End, Eye, TF_Movers | TF_Level | TF_Channel1 | TF_Channel2 | TF_Channel3))
			<< "out of the player's sight";
		EXPECT_NE(static_cast<AActor*>(Civ.Npc), Hit.Actor);
	}
	EXPECT_EQ(Runs[0].Log, Runs[1].Log);
}
