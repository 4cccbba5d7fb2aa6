// The gameplay object's shared behaviour: delayed destruction, derived
// velocity, power chains, object events to the AI's patterns, the enabled
// switch, the AI flag queries and the noise radius.
#include "GameplayTestSupport.h"

#include "engine/Level/AIZone.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/UnEngine.h"

using gameplaytest::GameplayRoomTest;

TEST_F(GameplayRoomTest, TheDestructionTimerRaisesDestructedOnceWhenItCrossesZero)
{
	AGameplayTestObject* O = Object();
	// Ticks of 0.1 bring 0.25 to 0.15, 0.05 and then -0.05, so the third tick crosses zero. The
	// fourth and fifth run with the timer already spent and must not raise the event again.
	O->DestructTimer = 0.25f;
	for (INT i = 0; i < 5; ++i) O->Tick(0.1f, 0);
	EXPECT_EQ(O->Count("Destructed"), 1);
	// Its timer is never set: a timer that was not started must not pass for one that has run out.
	AGameplayTestObject* Never = Object();
	for (INT i = 0; i < 5; ++i) Never->Tick(0.1f, 0);
	EXPECT_EQ(Never->Count("Destructed"), 0);
	// A tick of the paused kind runs nothing of the object's own.
	AGameplayTestObject* Paused = Object();
	// One ordinary tick of 0.1 would carry this timer past zero, so only the tick kind of 1 can
	// keep the event from coming.
	Paused->DestructTimer = 0.05f;
	Paused->Tick(0.1f, 1);
	EXPECT_EQ(Paused->Count("Destructed"), 0);
}

TEST_F(GameplayRoomTest, AMovedObjectsVelocityFollowsItsMovesAndAFrameWithoutTimeKeepsIt)
{
	AGameplayTestObject* O = Object(FVector(10, 0, 0));
	O->ActorFlags3 |= GAF3_DerivedVelocity;
	// The velocity is the move divided by the time: 10 units in 0.5 seconds gives 20. The tick
	// then stores the new location as the start of the next move.
	O->OldLocation = FVector(0, 0, 0);
	O->Tick(0.5f, 0);
	EXPECT_EQ(O->Velocity, FVector(20, 0, 0));
	EXPECT_EQ(O->OldLocation, FVector(10, 0, 0));
	O->Location = FVector(30, 0, 0);
	// The object has moved 20 units but no time has passed. Dividing by that zero would give
	// infinity, so the earlier velocity has to stand.
	O->Tick(0.f, 0);
	EXPECT_EQ(O->Velocity, FVector(20, 0, 0));
	EXPECT_TRUE(std::isfinite(O->Velocity.X));
}

namespace
{
	// The lock-step game's state check as the objects feed it.
	struct FChecksumRecorder : FEngineNetworkBridge
	{
		// Filled in step with Properties: one index in both lists describes one call, so both are
		// cleared together between cases.
		std::vector<std::pair<FString, FVector>> Added;
		std::vector<FString> Properties;
		void AddActorChecksum(const TCHAR* Actor, FLOAT X, FLOAT Y, FLOAT Z, const TCHAR* Property) override
		{
			Added.emplace_back(FString(Actor), FVector(X, Y, Z));
			Properties.push_back(FString(Property));
		}
	};
}

TEST_F(GameplayRoomTest, InALockStepGameACheckedObjectInAZoneAddsItsLocationThenItsVelocityEachTick)
{
	// Each refused case differs from the first in a single condition, so a failure points at the
	// condition that was not respected.
	const struct
	{
		const char* What;
		UBOOL bCoop, bNetworked, bChecked;
		BYTE Zone;
		UBOOL bAdded;
	} Cases[] = {
		{"a checked object in a zone of a networked co-op game", 1, 1, 1, 3, 1},
		{"an object that is not checked", 1, 1, 0, 3, 0},
		{"an object outside every zone", 1, 1, 1, 0, 0},
		{"two players on one machine", 1, 0, 1, 3, 0},
		{"a networked game that is not co-operative", 0, 1, 1, 3, 0},
	};
	FChecksumRecorder Recorder;
	appSetNetworkBridge(&Recorder);
	ListenIn();
	UEngine* Engine = GTheEngine;
	ASSERT_NE(Engine, nullptr);
	UEngine* const WasEngine = Level->Engine;
	// The session switches below are set on the global engine, so the level is pointed at that
	// same engine while the objects tick.
	Level->Engine = Engine;
	for (const auto& C : Cases)
	{
		Recorder.Added.clear();
		Recorder.Properties.clear();
		Engine->CoopSession = C.bCoop;
		Engine->NetworkSession = C.bNetworked;
		AGameplayTestObject* O = Object(FVector(10, 20, 30));
		O->Velocity = FVector(1, 2, 3);
		O->LockStepFlags = C.bChecked ? static_cast<DWORD>(GLF_LockStepCheck) : 0;
		O->Region.ZoneNumber = C.Zone;
		O->Tick(0.1f, 0);
		if (!C.bAdded)
		{
			EXPECT_TRUE(Recorder.Added.empty()) << C.What;
			// The checks below index two records, which a refused case does not have.
			continue;
		}
		ASSERT_EQ(Recorder.Added.size(), 2u) << C.What;
		EXPECT_EQ(Recorder.Added[0].first, FString(O->GetName())) << C.What;
		EXPECT_EQ(Recorder.Added[0].second, FVector(10, 20, 30)) << C.What;
		EXPECT_EQ(Recorder.Added[1].second, FVector(1, 2, 3)) << C.What;
		EXPECT_EQ(Recorder.Properties[0], FString(TEXT("Location"))) << C.What;
		EXPECT_EQ(Recorder.Properties[1], FString(TEXT("Velocity"))) << C.What;
	}
	Engine->CoopSession = Engine->NetworkSession = 0;
	Level->Engine = WasEngine;
	// The recorder is local to this test while the bridge setting is not, so the setting must not
	// outlast it.
	appSetNetworkBridge(nullptr);
}

TEST_F(GameplayRoomTest, PowerFollowsTheChainOfSourcesToItsEndAndALoopIsUnpowered)
{
	AGameplayTestObject* A = Object();
	AGameplayTestObject* B = Object();
	AGameplayTestObject* C = Object();
	// An object with no source counts as powered, which is also what makes a chain that ends
	// somewhere powered.
	EXPECT_TRUE(A->IsPowered());
	A->PowerSource = B;
	B->PowerSource = C;
	EXPECT_TRUE(A->IsPowered());
	// A loop anywhere along the chain: no source at its end powers it.
	C->PowerSource = B;
	// The links now run A, B, C, B. A is outside the loop, so watching only for a return to the
	// starting object would never end the walk.
	EXPECT_FALSE(A->IsPowered());
	EXPECT_FALSE(C->IsPowered());
	// The shortest loop, an object that is its own source, reached from A through B.
	C->PowerSource = C;
	EXPECT_FALSE(A->IsPowered());
	C->PowerSource = nullptr;
	// Cutting the loop restores power at once: the answer follows the links as they stand and is
	// not remembered from the calls before.
	EXPECT_TRUE(A->IsPowered());
	EXPECT_EQ(A->GetAIFlags(), 0);
	// Now all three form one ring. The AI flags query has to come back from it as well.
	C->PowerSource = A;
	EXPECT_EQ(B->GetAIFlags(), 0);
}

TEST_F(GameplayRoomTest, ObjectEventsFireTheirPatternsUntilAConditionFails)
{
	AGameplayTestObject* O = Object();
	APawn* Player = Cast<APawn>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
	Player->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
	APawn* Npc = Cast<APawn>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
	// A pawn but not a player: it would pass the any-pawn condition, yet the player condition two
	// entries earlier in the table's code 8 chain stops the walk first.
	Npc->ActorFlags2 |= AF2_IsPawn;
	const FName P(TEXT("GuardPattern"));
	auto Entry = [&](BYTE Code, const TCHAR* Label, BYTE Condition, BYTE Flags = 0) {
		FObjectEvent E;
		E.EventCode = Code;
		E.PatternName = P;
		E.PatternLabel = FName(Label);
		E.Condition = Condition;
		E.EventFlags = Flags;
		O->ObjectEvents.AddItem(E);
	};
	Entry(8, TEXT("Used"), OEC_Always);
	// An entry with another code is passed over and the walk goes on, unlike an entry whose
	// condition fails, which ends it.
	Entry(9, TEXT("Other"), OEC_Always);
	Entry(8, TEXT("ByPlayer"), OEC_PlayerPawn);
	// Removing this entry moves "After" from index 3 + 1 down to index 3. A walk that stepped on
	// regardless would miss it, and the first case would lack its last label.
	Entry(8, TEXT("Once"), OEC_AnyPawn, OEF_FireOnce);
	Entry(8, TEXT("After"), OEC_Always);

	const struct { APawn* User; std::vector<std::string> Labels; } Cases[] = {
		// The player meets every condition: the once-only entry goes, the walk goes on with its follower.
		{Player, {"Used", "ByPlayer", "Once", "After"}},
		// Now without the once-only entry.
		{Player, {"Used", "ByPlayer", "After"}},
		// An NPC fails the player condition: the walk ends there.
		{Npc, {"Used"}},
		{nullptr, {"Used"}},
	};
	for (const auto& C : Cases)
	{
		Patterns->Sent.clear();
		O->NotifyObjectEvent(8, C.User);
		std::vector<std::string> Got;
		for (const FSentPattern& S : Patterns->Sent)
		{
			Got.push_back(coretest::Narrow(*S.Label));
			EXPECT_EQ(S.Pattern, P);
			EXPECT_EQ(S.Instigator, C.User);
		}
		EXPECT_EQ(Got, C.Labels);
	}
	// Five entries less the one that fires once; the other runs remove nothing.
	EXPECT_EQ(O->ObjectEvents.Num(), 4);
}

TEST_F(GameplayRoomTest, APatternThatEmptiesTheEventTableEndsTheWalkSafely)
{
	AGameplayTestObject* O = Object();
	for (INT i = 0; i < 3; ++i)
	{
		FObjectEvent E;
		E.EventCode = 4;
		E.PatternName = FName(TEXT("P"));
		E.PatternLabel = FName(TEXT("L"));
		E.EventFlags = OEF_FireOnce;
		O->ObjectEvents.AddItem(E);
	}
	// This runs inside the send of the first entry. When control returns, the table is empty
	// although that entry was still due for removal and two more matched, so neither the removal
	// nor the next step may trust the earlier count.
	Patterns->OnSend = [O] { O->ObjectEvents.Empty(); };
	O->NotifyObjectEvent(4, nullptr);
	EXPECT_EQ(Patterns->Sent.size(), 1u);
	EXPECT_EQ(O->ObjectEvents.Num(), 0);
}

TEST_F(GameplayRoomTest, DisablingAnObjectReportsItAndEnablingTakesBackItsPriority)
{
	AGameplayTestObject* O = Object();
	FObjectEvent E;
	E.EventCode = GOE_Disabled;
	E.PatternName = FName(TEXT("P"));
	E.PatternLabel = FName(TEXT("Off"));
	O->ObjectEvents.AddItem(E);
	O->StateFlags = GSF_Enabled;
	// Starts out running, so that the cleared flag after disabling is a real change.
	O->LockStepFlags = GLF_Running;
	O->SetDisabled(1);
	EXPECT_FALSE(O->IsEnabled());
	EXPECT_TRUE(O->HasFlag3(GAF3_Disabled));
	EXPECT_EQ(O->LockStepFlags & GLF_Running, 0u);
	EXPECT_EQ(O->PriorityByte, GPR_Disabled);
	EXPECT_EQ(Patterns->Sent.size(), 1u);
	O->SetDisabled(0);
	EXPECT_TRUE(O->IsEnabled());
	EXPECT_FALSE(O->HasFlag3(GAF3_Disabled));
	// The priority given by disabling is taken back, leaving the 0 the object had before.
	EXPECT_EQ(O->PriorityByte, 0);

	// One that keeps its ambient sound while disabled keeps running.
	O->SoundFlags = GSNF_KeepAmbientWhenDisabled;
	// Set again because the first disabling cleared it; without this the last check could not tell
	// a kept flag from a lost one.
	O->LockStepFlags = GLF_Running;
	O->SetDisabled(1);
	EXPECT_FALSE(O->IsEnabled());
	EXPECT_EQ(O->LockStepFlags & GLF_Running, DWORD(GLF_Running));
}

TEST_F(GameplayRoomTest, TheAIFlagsDescribeTheInteractionUnderWay)
{
	AGameplayTestObject* O = Object();
	O->StateFlags = GSF_Enabled;
	// State 1 gives 0x01, state 2 gives 0x08 and state 4 gives 0x20. A hack level above zero adds
	// 0x10, so state 2 with level 3 makes 0x08 + 0x10 = 0x18, and state 3, which gives nothing
	// itself, shows 0x10 alone.
	const struct { BYTE State; BYTE Hack; BYTE Flags; } Cases[] = {
		{0, 0, 0x00}, {1, 0, 0x01}, {2, 0, 0x08}, {2, 3, 0x18}, {3, 0, 0x00}, {3, 1, 0x10}, {4, 0, 0x20}, {5, 0, 0x00},
	};
	for (const auto& C : Cases)
	{
		O->InteractionState = C.State;
		O->HackLevel = C.Hack;
		EXPECT_EQ(O->GetAIFlags(), C.Flags) << INT(C.State) << " " << INT(C.Hack);
		EXPECT_EQ(O->GetAIFlagsPowered(), C.Flags) << INT(C.State);
	}
	O->InteractionState = 1;
	O->EffectFlags = GEF_ExplosionEffectPending;
	// The pending explosion adds 0x04 to the 0x01 of state 1. The hack level is still 0 from the
	// last case, so no 0x10 joins in.
	EXPECT_EQ(O->GetAIFlags(), 0x05);
	// Disabled: the powered query answers nothing, the plain one only what it always shows.
	O->StateFlags = 0;
	EXPECT_EQ(O->GetAIFlags(), 0x00);
	EXPECT_EQ(O->GetAIFlagsPowered(), 0x00);
	O->EffectFlags |= GEF_AlwaysPerceived;
	// The object is still disabled, yet the always-perceived flag brings back the same 0x05 it
	// showed while enabled.
	EXPECT_EQ(O->GetAIFlags(), 0x05);
	// Twenty queries have been made by now, sixteen in the loop and four after it, but the
	// disruptor question is expected only eight times, so it is not part of every query.
	EXPECT_EQ(O->Count("IsDisruptorActive"), static_cast<INT>(sizeof(Cases) / sizeof(Cases[0])));
}

TEST(GameplayObjectNoise, TheNoiseRadiusGrowsByBands)
{
	// The factor is 5 up to 40, 10 up to 80 and 20 above, and it applies to the whole loudness.
	// The radius therefore jumps at a band's edge: 40 gives 200 but 40.5 gives 405. The edge value
	// itself belongs to the lower band.
	const struct { FLOAT Loudness, Radius; } Cases[] = {
		{0, 0}, {10, 50}, {40, 200}, {40.5f, 405}, {80, 800}, {80.5f, 1610}, {100, 2000},
	};
	for (const auto& C : Cases) EXPECT_FLOAT_EQ(AEGameplayObject::NoiseRadius(C.Loudness), C.Radius) << C.Loudness;
}

TEST_F(GameplayRoomTest, OpennessFollowsTheHitPointsAndAHackSuccessClearsTheHackLevel)
{
	AGameplayTestObject* O = Object();
	O->HitPoints = 1;
	EXPECT_FLOAT_EQ(O->GetOpenness(), 1.f);
	O->HitPoints = 0;
	EXPECT_FLOAT_EQ(O->GetOpenness(), 0.f);
	O->HackLevel = 2;
	// No controller is passed, so a hack result has to work without a user. A failure keeps the
	// hack level and the priority.
	O->OnHackResult(GHR_HackFailed, nullptr);
	EXPECT_EQ(O->HackLevel, 2);
	EXPECT_EQ(O->PriorityByte, 0);
	O->OnHackResult(GHR_HackSucceeded, nullptr);
	EXPECT_EQ(O->HackLevel, 0);
	EXPECT_EQ(O->PriorityByte, GPR_Used);
	// The success above has set the priority, so it is reset here; otherwise the flag that
	// suppresses it could not be seen to work.
	O->PriorityByte = 0;
	O->ObjectFlags2 = GOF2_NoUsePriority;
	O->OnHackResult(GHR_HackSucceeded, nullptr);
	EXPECT_EQ(O->PriorityByte, 0);
}

TEST_F(GameplayRoomTest, TheNearestPlayerIsTheOneWhosePawnStandsClosestAndTheEarlierOnATie)
{
	EXPECT_EQ(AEGameplayObject::FindNearestPlayer(Level, FVector(0, 0, 0)), nullptr) << "no player with a pawn";
	auto PlayerAt = [&](const FVector& At) {
		APlayerController* C = Player(At, nullptr);
		// The search measures to the pawn, so a controller counts only once it has one.
		C->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		return C;
	};
	APlayerController* West = PlayerAt(FVector(-100, 0, 0));
	APlayerController* East = PlayerAt(FVector(100, 0, 0));
	APlayerController* Far = PlayerAt(FVector(0, 400, 0));
	// Stands exactly on the origin: it would win the case at (0, 0, 0) if controllers were
	// measured by their own location.
	APlayerController* Bodiless = Player(FVector(0, 0, 0), nullptr);
	// At the origin West and East are both 100 away, and West wins as the one placed first. At (0,
	// 390, 0) Far is 10 away while the other two are over 400.
	const struct { FVector Point; AController* Nearest; } Cases[] = {
		{FVector(-60, 0, 0), West}, {FVector(60, 0, 0), East}, {FVector(0, 0, 0), West}, {FVector(0, 390, 0), Far},
	};
	for (const auto& C : Cases) EXPECT_EQ(AEGameplayObject::FindNearestPlayer(Level, C.Point), C.Nearest) << C.Point.X << " " << C.Point.Y;

	EXPECT_TRUE(AEGameplayObject::IsPlayerPawn(Level, East->Pawn));
	APawn* Npc = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
	EXPECT_FALSE(AEGameplayObject::IsPlayerPawn(Level, Npc));
	EXPECT_FALSE(AEGameplayObject::IsPlayerPawn(Level, nullptr));
	EXPECT_EQ(AEGameplayObject::FindNearestPlayer(Level, Bodiless->Location), West) << "a player without a pawn is never the nearest";
}

TEST_F(GameplayRoomTest, TheTargetPointIsTheMiddleOfTheCollisionBoxAndBeginPlayMarksTheFlyingHazard)
{
	AGameplayTestObject* O = Object(FVector(100, 0, 0));
	UStaticMesh* Mesh = ::ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), GTransientPackage);
	// The middle of this box is (10, 20, 30); added to the object's location of (100, 0, 0) it
	// gives the point (110, 20, 30).
	Mesh->BoundingBox = FBox(FVector(0, 0, 0), FVector(20, 40, 60));
	O->OwnPrimitive = Mesh;
	const FVector Point = O->GetTargetPoint();
	EXPECT_NEAR(Point.X, 110.f, 1e-3f);
	EXPECT_NEAR(Point.Y, 20.f, 1e-3f);
	EXPECT_NEAR(Point.Z, 30.f, 1e-3f);
	Mesh->BoundingBox = FBox();
	EXPECT_EQ(O->GetTargetPoint(), O->Location) << "an empty box leaves the location";
	O->OwnPrimitive = nullptr;

	// Begin play copies the hurt-on-impact switch into the actor and marks a physics-kit body.
	O->ObjectFlags = GOF_HurtOnImpact;
	O->Physics = PM_RigidBody;
	O->PostBeginPlay();
	EXPECT_TRUE(O->ActorFlags2 & GAF2_HurtsInFlight);
	EXPECT_TRUE(O->ActorFlags4 & GAF4_PhysicsKitObject);
	O->ObjectFlags = 0;
	// Begin play runs a second time on the same object: the switch must be copied both ways,
	// clearing the actor's flag when it is off and not just setting it when on.
	O->PostBeginPlay();
	EXPECT_FALSE(O->ActorFlags2 & GAF2_HurtsInFlight);
}

// An interaction that counts who it is stopped for.
class AGameplayTestStoppedInteraction : public AGameplayTestInteraction
{
	DECLARE_CLASS(AGameplayTestStoppedInteraction, AGameplayTestInteraction, 0, GameplayTest)
	std::vector<AController*> StoppedFor;
	void StopInteract(AController* User) override
	{
		// Noted before the base class runs, so the record holds whatever the base does with the
		// interaction.
		StoppedFor.push_back(User);
		AGameplayTestInteraction::StopInteract(User);
	}
};
IMPLEMENT_CLASS(AGameplayTestStoppedInteraction)

TEST_F(GameplayRoomTest, StoppingTheUseOfAnObjectEndsTheUsersInteractionOnItOnly)
{
	APlayerController* C = Player(FVector(0, 0, 0), nullptr);
	AGameplayTestObject* O = Object();
	AGameplayTestObject* Other = Object(FVector(50, 0, 0));
	AGameplayTestStoppedInteraction* Use =
		static_cast<AGameplayTestStoppedInteraction*>(Interaction(AGameplayTestStoppedInteraction::StaticClass()));
	// The owner ties the interaction to an object; stopping compares against it, which is why the
	// call on Other must have no effect.
	Use->Owner = O;
	appSetCurrentInteraction(C, Use);
	ASSERT_EQ(appCurrentInteractionOf(C), Use);
	Other->NotifyInteractionStop(C);
	EXPECT_TRUE(Use->StoppedFor.empty()) << "another object's stop leaves the interaction alone";
	O->NotifyInteractionStop(nullptr);
	EXPECT_TRUE(Use->StoppedFor.empty());
	O->NotifyInteractionStop(C);
	EXPECT_EQ(Use->StoppedFor, (std::vector<AController*>{C}));
	// Cleared by hand, so the check below does not depend on whether stopping already did it.
	appSetCurrentInteraction(C, nullptr);
	O->NotifyInteractionStop(C);
	EXPECT_EQ(Use->StoppedFor.size(), 1u) << "nothing to stop without a current interaction";
}

// A pawn that records the damage it takes.
class AGameplayTestHurtPawn : public APawn
{
	DECLARE_CLASS(AGameplayTestHurtPawn, APawn, 0, GameplayTest)
	std::vector<FTakeDamageParms> Taken;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// The parameters are copied because the pointer is the sender's. The base class is not
		// called, so the event goes no further and Health stays as the case set it.
		if (Event == FName(TEXT("TakeDamage")) && Parms) Taken.push_back(*static_cast<FTakeDamageParms*>(Parms));
	}
};
IMPLEMENT_CLASS(AGameplayTestHurtPawn)

TEST_F(GameplayRoomTest, AFailedHackOnACooperativeMapHurtsTheHackerButNeverKillsHim)
{
	const struct
	{
		const char* What;
		UBOOL bCoopMap;
		// The damage is 100 but at most one less than the health: 150 takes 100, 40 takes 39 and 1
		// takes 0.
		INT Code, Health;
		INT Damage; // -1: none taken
	} Cases[] = {
		{"a healthy hacker takes 100", 1, GHR_HackFailed, 150, 100},
		{"a hurt one is left one point", 1, GHR_HackFailed, 40, 39},
		{"one with a point left takes nothing more", 1, GHR_HackFailed, 1, 0},
		{"a success hurts nobody", 1, GHR_HackSucceeded, 150, -1},
		{"a single-player map hurts nobody", 0, GHR_HackFailed, 150, -1},
	};
	for (const auto& C : Cases)
	{
		AGameplayTestObject* O = Object();
		Patterns->MapFlags = C.bCoopMap ? DWORD(LIMAP_CoopMap) : 0u;
		APlayerController* Hacker = Player(FVector(0, 0, 0), nullptr);
		AGameplayTestHurtPawn* Pawn = static_cast<AGameplayTestHurtPawn*>(Place(AGameplayTestHurtPawn::StaticClass(), FVector(10, 20, 0)));
		Pawn->Health = C.Health;
		Hacker->Pawn = Pawn;
		O->OnHackResult(C.Code, Hacker);
		// A damage of -1 means no event at all. That differs from 0, where the event is still sent
		// once and carries no damage.
		if (C.Damage < 0)
		{
			EXPECT_TRUE(Pawn->Taken.empty()) << C.What;
			continue;
		}
		ASSERT_EQ(Pawn->Taken.size(), 1u) << C.What;
		EXPECT_EQ(Pawn->Taken[0].Damage, C.Damage) << C.What;
		EXPECT_EQ(Pawn->Taken[0].Instigator, Pawn) << C.What;
		EXPECT_EQ(Pawn->Taken[0].HitLocation, Pawn->Location) << C.What;
		EXPECT_EQ(Pawn->Taken[0].HitNormal, FVector(1, 0, 0)) << C.What;
		EXPECT_EQ(Pawn->Taken[0].DamageType, 2) << C.What;
	}
	Patterns->MapFlags = 0;
}

// A guard of an AI zone that records where the zone calls it to.
class AGameplayTestZoneGuard : public APawn
{
	DECLARE_CLASS(AGameplayTestZoneGuard, APawn, 0, GameplayTest)
	std::vector<FVector> CalledTo;
	INT RequestAIAction(INT EventType, const FVector& EventLocation, AActor* Instigator, INT bRefresh, INT bFromZone) override
	{
		(void)EventType; (void)Instigator; (void)bRefresh; (void)bFromZone;
		// Only the place is kept. The base class is not called, so the guard starts no action of
		// its own.
		CalledTo.push_back(EventLocation);
		return 0;
	}
};
IMPLEMENT_CLASS(AGameplayTestZoneGuard)

TEST_F(GameplayRoomTest, AFailedHackAlarmsTheObjectsZoneAtTheHackerAndAGoneObjectLeavesTheZone)
{
	AGameplayTestObject* O = Object();
	// A height the hacker does not share, so the alarm point checked below, (10, 20, 70), shows
	// its parts: X and Y from the hacker's pawn, Z from the object.
	O->Location.Z = 70.f;
	AEAIZone* Zone = static_cast<AEAIZone*>(Place(AEAIZone::StaticClass(), FVector(0, 0, 0)));
	AGameplayTestZoneGuard* Guard = static_cast<AGameplayTestZoneGuard*>(Place(AGameplayTestZoneGuard::StaticClass(), FVector(500, 0, 0)));
	Zone->LevelInfo = Patterns;
	Zone->Pawns.AddItem(Guard);
	Zone->BeginPlayHook();
	Zone->Tick(0.f, 0);
	O->InteractionZone = Zone;
	APlayerController* Hacker = Player(FVector(0, 0, 0), nullptr);
	APawn* Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(10, 20, 0)));
	Hacker->Pawn = Pawn;
	Zone->SetPlayerInside(1, Pawn);
	// The success comes first, while the zone is still quiet; after the failed hack an active zone
	// would say nothing about it.
	O->OnHackResult(GHR_HackSucceeded, Hacker);
	EXPECT_FALSE(Zone->IsActive()) << "a success raises no alarm";
	O->OnHackResult(GHR_HackFailed, Hacker);
	EXPECT_TRUE(Zone->IsActive());
	EXPECT_EQ(Patterns->AlarmLevel, 1);
	ASSERT_FALSE(Guard->CalledTo.empty());
	EXPECT_EQ(Guard->CalledTo.back(), FVector(10, 20, 70));

	O->ActorFlags2 |= AF2_IgnoresOwnerPawn;
	// Entered by hand to see it taken out again: a zone that kept the entry would hold a pointer
	// to a destroyed actor.
	Zone->TriggerActors.AddItem(O);
	ASSERT_TRUE(Level->DestroyActor(O));
	EXPECT_EQ(Zone->TriggerActors.Num(), 0);
}

TEST_F(GameplayRoomTest, TheGameCountsALightPoweredWhileItsChainOfSourcesIsAndEachObjectHasItsInteractionRecord)
{
	AGameplayTestObject* A = Object();
	AGameplayTestObject* B = Object();
	EXPECT_TRUE(Patterns->IsLightPowered(A));
	A->PowerSource = B;
	// A and B now feed each other, so the walk along the sources finds no end.
	B->PowerSource = A;
	EXPECT_FALSE(Patterns->IsLightPowered(A)) << "a loop powers nothing";
	EXPECT_FALSE(Patterns->IsLightPowered(nullptr));
	EXPECT_TRUE(Patterns->IsLightPowered(Patterns)) << "an actor that is no gameplay object shines as it is";
	// The record is a member of the object, so the pointer handed out is good only as long as the
	// object is.
	EXPECT_EQ(&A->InteractionRecord, A->GetInteractionRecord());
	// A plain actor has no record and answers null, which callers must expect.
	EXPECT_EQ(nullptr, static_cast<AActor*>(Patterns)->GetInteractionRecord());
}
