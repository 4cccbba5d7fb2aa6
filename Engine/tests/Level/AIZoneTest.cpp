// AI zones and their volumes: which side of a gate a player stands on, player
// presence with several players, the alarm's rise, propagation and stages,
// the all-clear, forgetting actors that go, and the zone's stored form.
#include "LevelPlayerFixture.h"
#include "ReferenceArchives.h"
#include "../World/WorldTestSupport.h"

#include "engine/Level/AIZone.h"

#include <string>
#include <vector>

using namespace playertest;

namespace aizonetest
{
	// A level information that records what the zones ask of it.
	class AZoneTestLevelInfo : public ALevelInfo
	{
		DECLARE_CLASS(AZoneTestLevelInfo, ALevelInfo, 0, EngineTest)
		std::vector<std::string> Calls;
		// Builds an entry such as "pattern Guards.In by someone". The suffix shows just that an
		// instigator was passed, not which pawn it was.
		void SendPatternLabel(FName Pattern, FName Label, APawn* Instigator) override
		{
			Calls.push_back(std::string("pattern ") + Narrow(Pattern) + "." + Narrow(Label) + (Instigator ? " by someone" : ""));
		}
		void NotifyPlayers(INT Code, UObject* Object) override
		{
			(void)Object;
			Calls.push_back("notify " + std::to_string(Code));
		}
		void ApplyDoorSwitch(FName Key, INT Quiet) override { Calls.push_back("door " + Narrow(Key) + " " + std::to_string(Quiet)); }
		static std::string Narrow(FName Name)
		{
			std::string Out;
			// Each character is cast down to one byte, so the result matches the original only for
			// plain ASCII names, which is what these tests use.
			for (const TCHAR* C = *Name; *C; ++C) Out += static_cast<char>(*C);
			return Out;
		}
	};
	IMPLEMENT_CLASS(AZoneTestLevelInfo)

	// A member pawn that records the zone's calls and answers as told.
	class AZoneTestPawn : public APawn
	{
		DECLARE_CLASS(AZoneTestPawn, APawn, 0, EngineTest)
		std::vector<std::string> Calls;
		// By default the pawn is idle, refuses every request and is available. A test changes the
		// answer it needs before it calls the zone.
		UBOOL bBusy = 0;
		UBOOL bAccepts = 0;
		UBOOL bAvailable = 1;
		// An entry reads as event type, optional instigator, then the refresh and from-zone flags
		// as two digits. "request 7 by someone 00" is type 7 with an instigator and both flags
		// clear; "request 7 01" has no instigator and comes from the zone. The location is not
		// recorded, so no test can check it here.
		INT RequestAIAction(INT EventType, const FVector& EventLocation, AActor* Instigator, INT bRefresh, INT bFromZone) override
		{
			(void)EventLocation;
			Calls.push_back("request " + std::to_string(EventType) + (Instigator ? " by someone" : "") + " " +
				std::to_string(bRefresh) + std::to_string(bFromZone));
			return bAccepts;
		}
		UBOOL IsZoneBusy() override { return bBusy; }
		UBOOL IsAvailableForAI() override { return bAvailable; }
		void SetAIHold(UBOOL Flag) override { Calls.push_back("hold " + std::to_string(Flag ? 1 : 0)); }
		void SetAIAttention(UBOOL Flag) override { Calls.push_back("attention " + std::to_string(Flag ? 1 : 0)); }
		void ClearAIAttention() override { Calls.push_back("clear attention"); }
		// Logs the second word, where MarkedOrder puts its tag, so a test can tell which stage and
		// pawn an order was meant for.
		void ReceiveZoneOrder(const FZoneOrder& Order) override { Calls.push_back("order " + std::to_string(Order.Words[1])); }
		void PutOnAlarmGear() override { Calls.push_back("gear"); }
		UBOOL Saw(const std::string& Call) const
		{
			for (const std::string& C : Calls)
				if (C == Call) return 1;
			return 0;
		}
		INT Count(const std::string& Prefix) const
		{
			INT N = 0;
			// rfind with position 0 can match only at the start of the string, which makes this a
			// prefix test: Count("hold") counts both "hold 0" and "hold 1".
			for (const std::string& C : Calls) N += C.rfind(Prefix, 0) == 0 ? 1 : 0;
			return N;
		}
	};
	IMPLEMENT_CLASS(AZoneTestPawn)

	// An actor that counts the triggers it receives, by kind.
	class AZoneTestTarget : public AActor
	{
		DECLARE_CLASS(AZoneTestTarget, AActor, 0, EngineTest)
		std::vector<std::string> Triggers;
		void DeliverEvent(FName Event, void* Parms) override
		{
			if (Event != FName(NAME_Trigger)) return;
			// The raw parameter block is read through this local struct, so its field order and
			// types must agree with what the sender of a Trigger event passes. A change there must
			// be repeated here.
			struct FParms { AActor* Other; APawn* Instigator; FName Kind; };
			Triggers.push_back(AZoneTestLevelInfo::Narrow(static_cast<FParms*>(Parms)->Kind));
		}
	};
	IMPLEMENT_CLASS(AZoneTestTarget)

	FZoneOrder MarkedOrder(INT Tag)
	{
		FZoneOrder Order;
		// A nonzero first word marks the order as one to hand out. The first-alarm test relies on
		// this: a default FZoneOrder fills a pawn's slot there and never reaches the pawn.
		Order.Words[0] = 1;
		Order.Words[1] = Tag;
		return Order;
	}

	class AIZoneTest : public LevelPlayerTest
	{
	protected:
		void SetUp() override
		{
			// The base fixture must run first, because the lines below use its Level as the source
			// of the outer object and as the new object's level.
			LevelPlayerTest::SetUp();
			Alarm = static_cast<AZoneTestLevelInfo*>(UObject::ConstructObject(AZoneTestLevelInfo::StaticClass(), Level->GetOuter(), NAME_None));
			Alarm->Level = Level;
			Alarm->SetBegunPlay(1);
		}
		template <class T> T* Place()
		{
			T* Actor = Add<T>();
			// Points the actor at the recording level information, so whatever a zone asks of the
			// level ends up in Alarm->Calls and Alarm's alarm fields.
			Actor->LevelInfo = Alarm;
			return Actor;
		}
		AEAIZone* Zone(std::initializer_list<APawn*> Members)
		{
			AEAIZone* Z = Place<AEAIZone>();
			// The order of Members matters: a stage's Orders run parallel to Pawns, so the first
			// pawn listed takes Orders(0), the second Orders(1). The list is filled before play
			// begins for the zone.
			for (APawn* P : Members) Z->Pawns.AddItem(P);
			Z->BeginPlayHook();
			// A zone counts as alerted until its first tick finds nobody busy.
			Z->Tick(0.f, 0);
			return Z;
		}
		// A player's pawn standing somewhere.
		APawn* Player(FVector Where = FVector(0, 0, 0))
		{
			// Every call places a new pawn. A Player() passed as instigator is therefore a
			// different pawn from the one a test put inside the zone.
			APawn* P = Place<APawn>();
			P->ActorFlags2 |= AF2_IsPlayerPawn;
			P->Location = Where;
			return P;
		}

		AZoneTestLevelInfo* Alarm = nullptr;
	};
}

using namespace aizonetest;

TEST_F(AIZoneTest, AVolumeTellsItsZoneWhichSideOfTheGateThePlayerStandsOn)
{
	AEAIZone* Z = Zone({});
	AEAIVolume* Gate = Place<AEAIVolume>();
	Gate->AIZone = Z;
	Gate->Location = FVector(100, 0, 0);
	Gate->Rotation = FRotator(0, 0, 0); // faces +X
	// The side follows from the offset to the gate projected on its facing, +X. With the gate at x
	// = 100, (101, -9, 0) gives 1 and is inside, (-50, 20, 0) gives -150 and is outside, and (100,
	// 500, 0) gives 0, which counts as inside.
	struct FCase { FVector Where; UBOOL bInside; };
	const FCase Cases[] = {
		{FVector(300, 0, 0), 1},  // in front
		{FVector(100, 500, 0), 1}, // exactly on the plane
		{FVector(-50, 20, 0), 0}, // behind
		{FVector(101, -9, 0), 1},
	};
	for (const FCase& C : Cases)
	{
		APawn* P = Player(C.Where);
		Gate->NotifyPlayerSide(P);
		EXPECT_EQ(Z->IsPlayerInside(), C.bInside) << "at " << C.Where.X << "," << C.Where.Y;
		EXPECT_EQ(Z->HasPlayer(P), C.bInside);
		// Takes the pawn out again so that the next case starts with an empty zone; otherwise an
		// earlier player would keep IsPlayerInside true for the "behind" case.
		Z->SetPlayerInside(0, P);
	}
}

TEST_F(AIZoneTest, OnlyTheLastPlayerLeavingEmptiesTheZoneAndItsPawnsHearOfItOnce)
{
	AZoneTestPawn* Guard = Place<AZoneTestPawn>();
	AEAIZone* Z = Zone({Guard});
	Z->EnterPattern = Z->LeavePattern = FName(TEXT("Guards"));
	Z->EnterLabel = FName(TEXT("In"));
	Z->LeaveLabel = FName(TEXT("Out"));
	APawn* First = Player();
	APawn* Second = Player();
	Z->SetPlayerInside(1, First);
	Z->SetPlayerInside(1, Second);
	EXPECT_EQ(Guard->AIZone, Z);
	// Two players came in but there is a single entry: the pawns and the pattern react to the
	// change from empty to occupied, not to each arrival.
	EXPECT_EQ(Guard->Calls, (std::vector<std::string>{"hold 0"}));
	EXPECT_EQ(Alarm->Calls, (std::vector<std::string>{"pattern Guards.In by someone"}));
	Z->SetPlayerInside(0, First);
	EXPECT_TRUE(Z->IsPlayerInside()) << "a player is still inside";
	EXPECT_EQ(Alarm->Calls.size(), 1u);
	Z->SetPlayerInside(0, Second);
	EXPECT_FALSE(Z->IsPlayerInside());
	EXPECT_EQ(Alarm->Calls, (std::vector<std::string>{"pattern Guards.In by someone", "pattern Guards.Out by someone"}));
	EXPECT_EQ(Guard->Calls, (std::vector<std::string>{"hold 0", "hold 1"}));
	EXPECT_TRUE(Guard->ZoneFlags & PZF_ZonePlayerAbsent);
}

TEST_F(AIZoneTest, APawnOfTwoZonesStaysWithTheZoneThatStillHasAPlayer)
{
	AZoneTestPawn* Guard = Place<AZoneTestPawn>();
	AEAIZone* A = Zone({Guard});
	AEAIZone* B = Zone({Guard});
	APawn* P = Player();
	A->SetPlayerInside(1, P);
	B->SetPlayerInside(1, P);
	// The zone entered last claims the pawn, even though the first zone still has the same player
	// inside.
	EXPECT_EQ(Guard->AIZone, B);
	B->SetPlayerInside(0, P);
	EXPECT_EQ(Guard->AIZone, A) << "the zone that still holds a player takes the pawn back";
	EXPECT_EQ(Guard->Count("hold"), 1) << "the pawn was never told no player is near";
}

TEST_F(AIZoneTest, AFirstAlarmRaisesTheLevelHandsOutItsStageAndTriggers)
{
	AZoneTestPawn* Guard = Place<AZoneTestPawn>();
	AZoneTestPawn* Other = Place<AZoneTestPawn>();
	AZoneTestTarget* Siren = Place<AZoneTestTarget>();
	AEAIZone* Z = Zone({Guard, Other});
	Z->TriggerActors.AddItem(Siren);
	// Guard is pawn 0 and Other is pawn 1. Stage 0 holds a marked order for Guard and a default
	// one for Other, so Other should end up with order 21 from stage 1 and nothing else.
	Z->Stages[0].Orders.AddItem(MarkedOrder(10));
	Z->Stages[0].Orders.AddItem(FZoneOrder());
	Z->Stages[1].Orders.AddItem(MarkedOrder(11));
	Z->Stages[1].Orders.AddItem(MarkedOrder(21));
	Z->Stages[1].StagePattern = FName(TEXT("Guards"));
	Z->Stages[1].StageLabel = FName(TEXT("Alert"));
	// Other belongs to the zone's alarm group and accepts the request, which lets the test see the
	// group being asked before the general round.
	Z->AlarmGroups.AddItem(4);
	Other->AIGroup = 4;
	Other->bAccepts = 1;
	Z->SetPlayerInside(1, Player());
	ASSERT_FALSE(Z->IsAlarmed());
	// Entering the zone has already logged a "hold 0" on the pawns. Clearing the logs leaves just
	// what the alarm causes, which the exact comparisons and Calls[0] below depend on.
	Alarm->Calls.clear();
	Guard->Calls.clear();
	Other->Calls.clear();
	Alarm->LevelTime = 12.f;

	Z->Activate(0, 7, FVector(1, 2, 3), 0, Player());
	EXPECT_EQ(Alarm->AlarmLevel, 1);
	EXPECT_EQ(Z->ActivationCount, 1);
	EXPECT_TRUE(Z->IsActive());
	EXPECT_FALSE(Z->IsQuiet());
	EXPECT_EQ(Alarm->Calls, (std::vector<std::string>{"notify 8", "pattern Guards.Alert"}));
	EXPECT_EQ(Z->PatternStage, 1);
	EXPECT_TRUE(Guard->PawnFlags & PF_Alarmed);
	// The alarm group is asked first, then every pawn near the player.
	EXPECT_EQ(Other->Calls[0], "request 7 by someone 00");
	EXPECT_TRUE(Guard->Saw("request 7 01"));
	// Stages 0 and 1 hand out their marked orders.
	EXPECT_TRUE(Guard->Saw("order 10"));
	EXPECT_TRUE(Guard->Saw("order 11"));
	EXPECT_TRUE(Other->Saw("order 21"));
	EXPECT_EQ(Other->Count("order"), 1);
	EXPECT_TRUE(Guard->OrderFlags & POF_HasZoneOrder);
	EXPECT_EQ(Siren->Triggers, (std::vector<std::string>{"Activate"}));
	// The orders are out already, yet the stage stays pending: its remaining effects wait for a
	// later tick, as the pending-stages test shows.
	EXPECT_TRUE(Z->AlarmFlags & AIZA_StagePending);
	EXPECT_EQ(Z->PendingStage, 1);
	EXPECT_FLOAT_EQ(Z->ActivationTime, 12.f);
}

TEST_F(AIZoneTest, ARepeatedAlarmWithoutForceOnlyRefreshesBusyPawnsForAPlayer)
{
	AZoneTestPawn* Guard = Place<AZoneTestPawn>();
	AEAIZone* Z = Zone({Guard});
	Z->SetPlayerInside(1, Player());
	Z->Activate(0, 1, FVector(0, 0, 0), 0, nullptr);
	ASSERT_EQ(Alarm->AlarmLevel, 1);
	Guard->Calls.clear();
	// A pawn that reports itself busy is the one a repeated, unforced alarm refreshes.
	Guard->bBusy = 1;
	const DWORD Flags = Z->AlarmFlags;
	// Placed without the player flag, so as an instigator it does not count as a player.
	AActor* Npc = Place<APawn>();
	Z->Activate(0, 2, FVector(0, 0, 0), 0, Npc);
	EXPECT_TRUE(Guard->Calls.empty()) << "no player behind it: nothing at all";
	EXPECT_EQ(Alarm->AlarmLevel, 1);
	EXPECT_EQ(Z->AlarmFlags, Flags);
	Z->Activate(0, 3, FVector(0, 0, 0), 0, Player());
	// The digits are 10: refresh set and from-zone clear, the reverse of the 01 that the first
	// alarm sends round the zone.
	EXPECT_EQ(Guard->Calls, (std::vector<std::string>{"request 3 by someone 10"}));
	EXPECT_EQ(Alarm->AlarmLevel, 1);
	Z->Activate(0, 4, FVector(0, 0, 0), 1, nullptr);
	EXPECT_EQ(Alarm->AlarmLevel, 2) << "forced: the level rises again";
}

TEST_F(AIZoneTest, AZoneCallsTheAllClearOnlyWhenItRaisedTheAlarmOnce)
{
	struct FCase { INT Activations; UBOOL bCalmsDown; };
	for (const FCase C : {FCase{1, 1}, FCase{2, 0}})
	{
		// Both cases share one Alarm, so the level and the clock go back to zero; a level left at
		// 1 by the first case would change what the second one raises.
		Alarm->AlarmLevel = 0;
		Alarm->LevelTime = 0.f;
		AZoneTestTarget* Siren = Place<AZoneTestTarget>();
		AEAIZone* Z = Zone({});
		Z->CalmDelay = 5.f;
		Z->TriggerActors.AddItem(Siren);
		Z->SetPlayerInside(1, Player());
		for (INT i = 0; i < C.Activations; ++i) Z->Activate(0, 0, FVector(0, 0, 0), 1, nullptr);
		// The activations happened at time 0 with a delay of 5. At 5.0 the delay has been reached
		// but not passed, so the zone stays active; at 5.5 it may calm down.
		Alarm->LevelTime = 5.f;
		Z->Tick(0.1f, 0);
		EXPECT_TRUE(Z->IsActive()) << "not yet past the delay";
		Alarm->LevelTime = 5.5f;
		Z->Tick(0.1f, 0);
		EXPECT_EQ(!Z->IsActive(), C.bCalmsDown) << C.Activations << " activations";
		// The siren gets one "Activate" however many activations there were; the second trigger,
		// where expected, is the "Deactivate" of the all-clear.
		EXPECT_EQ(Siren->Triggers.size(), C.bCalmsDown ? 2u : 1u);
		if (C.bCalmsDown) { EXPECT_EQ(Siren->Triggers.back(), "Deactivate"); }
	}
}

TEST_F(AIZoneTest, TheHighestAlarmReachesEveryZoneAndANeighbourTwice)
{
	AZoneTestPawn* Shared = Place<AZoneTestPawn>();
	AZoneTestPawn* NeighbourOnly = Place<AZoneTestPawn>();
	AZoneTestPawn* FarOnly = Place<AZoneTestPawn>();
	AEAIZone* Home = Zone({Shared});
	// Sharing a member pawn is what makes this zone a neighbour of Home. Far shares none, so it is
	// reached only through the level's list of zones.
	AEAIZone* Neighbour = Zone({Shared, NeighbourOnly});
	AEAIZone* Far = Zone({FarOnly});
	Alarm->AlarmSwitches = LIA_Propagate;
	// Starting at 2 lets a single first alarm reach 3, the highest level, where propagation to all
	// zones begins.
	Alarm->AlarmLevel = 2;
	Home->SetPlayerInside(1, Player());
	NeighbourOnly->Calls.clear();
	FarOnly->Calls.clear();
	Home->Activate(0, 5, FVector(0, 0, 0), 0, nullptr);
	EXPECT_EQ(Alarm->AlarmLevel, 3);
	EXPECT_EQ(Home->ActivationCount, 3);
	// Propagated requests carry event type 0, not the 5 given to Home, and have the from-zone
	// digit set.
	EXPECT_EQ(NeighbourOnly->Count("request 0 01"), 2) << "as a neighbour and as a zone of the level";
	EXPECT_EQ(FarOnly->Count("request 0 01"), 1);
	EXPECT_TRUE(Far->IsActive());
	EXPECT_EQ(Far->ActivationCount, 3) << "the highest level keeps every zone alerted";
	EXPECT_EQ(Neighbour->ActivationCount, 3);
	EXPECT_TRUE(Far->GearFlags & AIZG_GearPending);
	EXPECT_EQ(Alarm->AlarmLevel, 3) << "propagated calls never raise the level";
	// A further forced alarm stays at the top.
	Home->Activate(0, 5, FVector(0, 0, 0), 1, nullptr);
	EXPECT_EQ(Alarm->AlarmLevel, 3);
}

TEST_F(AIZoneTest, NoZoneReactsWhenTheLevelSwitchesAlarmsOffOrNoPlayerIsNear)
{
	AEAIZone* Z = Zone({});
	// Forced, and still without effect: force overrides the limit on repeated alarms, not the need
	// for a player inside.
	Z->Activate(0, 0, FVector(0, 0, 0), 1, nullptr);
	EXPECT_EQ(Alarm->AlarmLevel, 0) << "no player inside below the highest level";
	Z->SetPlayerInside(1, Player());
	Alarm->AlarmSwitches = LIA_AlarmOff;
	Z->Activate(0, 0, FVector(0, 0, 0), 1, nullptr);
	EXPECT_EQ(Alarm->AlarmLevel, 0);
	EXPECT_FALSE(Z->IsActive());
}

TEST_F(AIZoneTest, PendingStagesWaitForThePlayerToLeaveThenApplyWithTheirGear)
{
	AZoneTestPawn* Guard = Place<AZoneTestPawn>();
	Guard->Health = 100;
	AZoneTestTarget* Lamp = Place<AZoneTestTarget>();
	AEAIZone* Z = Zone({Guard});
	Z->Stages[1].StageTriggers.AddItem(Lamp);
	Z->Stages[1].DoorSwitches.AddItem(FName(TEXT("VaultShut")));
	Z->Stages[2].Orders.AddItem(MarkedOrder(32));
	APawn* P = Player();
	Z->SetPlayerInside(1, P);
	// Two forced alarms raise the level to 2, leaving stages 1 and 2 both waiting.
	Z->Activate(0, 0, FVector(0, 0, 0), 1, nullptr);
	Z->Activate(0, 0, FVector(0, 0, 0), 1, nullptr);
	ASSERT_EQ(Alarm->AlarmLevel, 2);
	Alarm->Calls.clear();
	Guard->Calls.clear();
	Z->Tick(0.1f, 0);
	EXPECT_TRUE(Lamp->Triggers.empty()) << "stages wait while the player is inside";
	EXPECT_FALSE(Guard->Saw("gear"));
	Z->SetPlayerInside(0, P);
	// Drops the "hold 1" sent when the player left, so the log holds just what the tick does.
	Guard->Calls.clear();
	Z->Tick(0.1f, 0);
	EXPECT_EQ(Lamp->Triggers, (std::vector<std::string>{"None"}));
	EXPECT_EQ(Alarm->Calls, (std::vector<std::string>{"door VaultShut 0"}));
	// One tick works through both waiting stages, the lamp and door of stage 1 and the order of
	// stage 2, and hands out the gear last.
	EXPECT_EQ(Guard->Calls, (std::vector<std::string>{"order 32", "gear"}));
	EXPECT_EQ(Z->AppliedStage, 2);
	EXPECT_FALSE(Z->AlarmFlags & AIZA_StagePending);
	EXPECT_FALSE(Z->GearFlags & AIZG_GearPending);
}

TEST_F(AIZoneTest, AnActorThatGoesLeavesTheFirstListItsKindNames)
{
	AZoneTestPawn* A = Place<AZoneTestPawn>();
	AZoneTestPawn* B = Place<AZoneTestPawn>();
	// The actor's flags decide which lists RemoveActor searches. This one leads to the pawn list,
	// AF2_OrderTarget below to the order targets, and AF2_IgnoresOwnerPawn to the trigger lists.
	A->ActorFlags2 |= AF2_TracesChannel2;
	B->ActorFlags2 |= AF2_TracesChannel2;
	// The walk ends at the pawn that goes: only the pawns before it forget it.
	AEAIZone* Z = Zone({B, A});
	for (INT s = 0; s < AEAIZone::NumStages; ++s)
	{
		// B is pawn 0 and gets 200 + s; A is pawn 1 and gets 100 + s. Removing A must take slot 1
		// out of every stage, or the remaining orders would go to the wrong pawn.
		Z->Stages[s].Orders.AddItem(MarkedOrder(200 + s));
		Z->Stages[s].Orders.AddItem(MarkedOrder(100 + s));
	}
	B->AIObjects.AddItem(A);
	B->AIObjects.AddItem(A);
	Z->RemoveActor(A);
	ASSERT_EQ(Z->Pawns.Num(), 1);
	EXPECT_EQ(Z->Pawns(0), B);
	for (INT s = 0; s < AEAIZone::NumStages; ++s)
	{
		ASSERT_EQ(Z->Stages[s].Orders.Num(), 1) << "stage " << s;
		EXPECT_EQ(Z->Stages[s].Orders(0).Words[1], 200 + s) << "the orders stay aligned with the pawns";
	}
	EXPECT_EQ(B->AIObjects.Num(), 1) << "a member pawn loses the first occurrence only";

	AActor* Target = Place<AActor>();
	Target->ActorFlags2 |= AF2_OrderTarget;
	FZoneOrder Aimed = MarkedOrder(5);
	Aimed.Target = Target;
	Aimed.TargetValue = 9;
	Z->Stages[3].Orders(0) = Aimed;
	B->ZoneOrders[1] = Aimed;
	Z->RemoveActor(Target);
	// The order itself stays in its slot; just the target and its value are cleared, both in the
	// stage and in the copy the pawn holds.
	EXPECT_EQ(Z->Stages[3].Orders(0).Target, nullptr);
	EXPECT_EQ(Z->Stages[3].Orders(0).TargetValue, 0);
	EXPECT_EQ(B->ZoneOrders[1].Target, nullptr);

	AActor* Alarmed = Place<AActor>();
	Alarmed->ActorFlags2 |= AF2_IgnoresOwnerPawn;
	Z->TriggerActors.AddItem(Alarmed);
	Z->Stages[2].StageTriggers.AddItem(Alarmed);
	Z->RemoveActor(Alarmed);
	EXPECT_EQ(Z->TriggerActors.Num(), 0);
	EXPECT_EQ(Z->Stages[2].StageTriggers.Num(), 1) << "the first list that held it ends the walk";
}

TEST_F(AIZoneTest, AZoneThatGoesLeavesTheLevelAndItsLinks)
{
	AEAIZone* A = Zone({});
	AEAIZone* B = Zone({});
	B->LinkedZones.AddItem(A);
	ASSERT_EQ(Alarm->AIZones.Num(), 2);
	// Going has to undo both kinds of reference, the level's zone list and the links held by other
	// zones, or they would keep pointing at a zone that is gone.
	A->OnDestroyActor();
	EXPECT_EQ(Alarm->AIZones.Num(), 1);
	EXPECT_EQ(B->LinkedZones.Num(), 0);
}

TEST_F(AIZoneTest, AVolumeMatchesItsGroupPrefixWithoutCaseAndSwapsItsLink)
{
	AEAIVolume* V = Place<AEAIVolume>();
	EXPECT_FALSE(V->MatchesGroupPrefix(TEXT("")));
	V->GroupName = FName(TEXT("CellBlockA"));
	struct FCase { const TCHAR* Text; UBOOL bMatch; };
	// The text must match from the first character and may not be longer than the name: "cell"
	// matches, "CellBlockAB" is one character too long, and "Block" occurs only in the middle.
	for (const FCase C : {FCase{TEXT("cell"), 1}, FCase{TEXT("CellBlockA"), 1}, FCase{TEXT("CellBlockAB"), 0}, FCase{TEXT("Block"), 0}})
		EXPECT_EQ(V->MatchesGroupPrefix(C.Text), C.bMatch);
	AActor* Old = Place<AActor>();
	AActor* New = Place<AActor>();
	V->LinkedActor = Old;
	// The first argument is the link to be replaced and the second its successor. Both calls
	// return the link as it stood before the call, so the second returns Old although the volume
	// now holds New.
	EXPECT_EQ(V->ReplaceLink(New, Old), Old) << "another actor: the link stays";
	EXPECT_EQ(V->LinkedActor, Old);
	EXPECT_EQ(V->ReplaceLink(Old, New), Old);
	EXPECT_EQ(V->LinkedActor, New);
}

TEST_F(AIZoneTest, StagesComeBackFromTheStoredFormAndADamagedOneIsDroppedWhole)
{
	AActor* Lamp = worldtest::NewObject<AActor>();
	AEAIZone* Z = worldtest::NewObject<AEAIZone>();
	Z->AlarmGroups.AddItem(3);
	FZoneOrder Aimed = MarkedOrder(44);
	Aimed.Target = Lamp;
	Aimed.TargetValue = 6;
	Z->Stages[2].Orders.AddItem(Aimed);
	Z->Stages[2].StageTriggers.AddItem(Lamp);
	Z->Stages[2].DoorSwitches.AddItem(FName(TEXT("VaultShut")));
	Z->Stages[3].StagePattern = FName(TEXT("Guards"));
	coretest::FRefStored S;
	coretest::StoreObject(Z, S);
	AEAIZone* Back = worldtest::NewObject<AEAIZone>();
	// Object references are resolved through the stored table, which is why Target and
	// StageTriggers must come back as the very same Lamp pointer.
	ASSERT_TRUE(coretest::ReadObject(Back, S.Bytes, S.Table));
	ASSERT_EQ(Back->AlarmGroups.Num(), 1);
	ASSERT_EQ(Back->Stages[2].Orders.Num(), 1);
	EXPECT_EQ(Back->Stages[2].Orders(0).Words[1], 44);
	EXPECT_EQ(Back->Stages[2].Orders(0).Target, Lamp);
	EXPECT_EQ(Back->Stages[2].Orders(0).TargetValue, 6);
	ASSERT_EQ(Back->Stages[2].StageTriggers.Num(), 1);
	EXPECT_EQ(Back->Stages[2].StageTriggers(0), Lamp);
	EXPECT_EQ(Back->Stages[2].DoorSwitches(0), FName(TEXT("VaultShut")));
	EXPECT_EQ(Back->Stages[3].StagePattern, FName(TEXT("Guards")));

	// Every shorter read fails and leaves no stage half-read.
	for (INT Cut = 1; Cut < S.Bytes.Num(); Cut += 3)
	{
		TArray<BYTE> Short = S.Bytes;
		// Cuts bytes off the end, 1, 4, 7 and so on, so that the data breaks off at many different
		// points within the stages.
		Short.Remove(S.Bytes.Num() - Cut, Cut);
		AEAIZone* Damaged = worldtest::NewObject<AEAIZone>();
		if (coretest::ReadObject(Damaged, Short, S.Table)) continue;
		for (const FZoneStage& Stage : Damaged->Stages)
		{
			EXPECT_EQ(Stage.Orders.Num(), 0) << "cut " << Cut;
			EXPECT_EQ(Stage.StageTriggers.Num(), 0);
			EXPECT_EQ(Stage.DoorSwitches.Num(), 0);
		}
		// Lists read before the break are dropped as well, not only the stage in which the data
		// ran out.
		EXPECT_EQ(Damaged->AlarmGroups.Num(), 0);
	}
}
