// The gameplay object's shared behaviour: delayed destruction, derived
// velocity, power chains, object events to the AI's patterns, the enabled
// switch, the AI flag queries and the noise radius.
#include "GameplayTestSupport.h"

#include "engine/Level/Pawn.h"

using gameplaytest::GameplayRoomTest;

TEST_F(GameplayRoomTest, TheDestructionTimerRaisesDestructedOnceWhenItCrossesZero)
{
	AGameplayTestObject* O = Object();
	O->DestructTimer = 0.25f;
	for (INT i = 0; i < 5; ++i) O->Tick(0.1f, 0);
	EXPECT_EQ(O->Count("Destructed"), 1);
	AGameplayTestObject* Never = Object();
	for (INT i = 0; i < 5; ++i) Never->Tick(0.1f, 0);
	EXPECT_EQ(Never->Count("Destructed"), 0);
	// A tick of the paused kind runs nothing of the object's own.
	AGameplayTestObject* Paused = Object();
	Paused->DestructTimer = 0.05f;
	Paused->Tick(0.1f, 1);
	EXPECT_EQ(Paused->Count("Destructed"), 0);
}

TEST_F(GameplayRoomTest, AMovedObjectsVelocityFollowsItsMovesAndAFrameWithoutTimeKeepsIt)
{
	AGameplayTestObject* O = Object(FVector(10, 0, 0));
	O->ActorFlags3 |= GAF3_DerivedVelocity;
	O->OldLocation = FVector(0, 0, 0);
	O->Tick(0.5f, 0);
	EXPECT_EQ(O->Velocity, FVector(20, 0, 0));
	EXPECT_EQ(O->OldLocation, FVector(10, 0, 0));
	O->Location = FVector(30, 0, 0);
	O->Tick(0.f, 0);
	EXPECT_EQ(O->Velocity, FVector(20, 0, 0));
	EXPECT_TRUE(std::isfinite(O->Velocity.X));
}

TEST_F(GameplayRoomTest, PowerFollowsTheChainOfSourcesToItsEndAndALoopIsUnpowered)
{
	AGameplayTestObject* A = Object();
	AGameplayTestObject* B = Object();
	AGameplayTestObject* C = Object();
	EXPECT_TRUE(A->IsPowered());
	A->PowerSource = B;
	B->PowerSource = C;
	EXPECT_TRUE(A->IsPowered());
	// A loop anywhere along the chain: no source at its end powers it.
	C->PowerSource = B;
	EXPECT_FALSE(A->IsPowered());
	EXPECT_FALSE(C->IsPowered());
	C->PowerSource = C;
	EXPECT_FALSE(A->IsPowered());
	C->PowerSource = nullptr;
	EXPECT_TRUE(A->IsPowered());
	EXPECT_EQ(A->GetAIFlags(), 0);
	C->PowerSource = A;
	EXPECT_EQ(B->GetAIFlags(), 0);
}

TEST_F(GameplayRoomTest, ObjectEventsFireTheirPatternsUntilAConditionFails)
{
	AGameplayTestObject* O = Object();
	APawn* Player = Cast<APawn>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
	Player->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
	APawn* Npc = Cast<APawn>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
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
	Entry(9, TEXT("Other"), OEC_Always);
	Entry(8, TEXT("ByPlayer"), OEC_PlayerPawn);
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
	EXPECT_EQ(O->PriorityByte, 0);
}

TEST_F(GameplayRoomTest, TheAIFlagsDescribeTheInteractionUnderWay)
{
	AGameplayTestObject* O = Object();
	O->StateFlags = GSF_Enabled;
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
	EXPECT_EQ(O->GetAIFlags(), 0x05);
	// Disabled: the powered query answers nothing, the plain one only what it always shows.
	O->StateFlags = 0;
	EXPECT_EQ(O->GetAIFlags(), 0x00);
	EXPECT_EQ(O->GetAIFlagsPowered(), 0x00);
	O->EffectFlags |= GEF_AlwaysPerceived;
	EXPECT_EQ(O->GetAIFlags(), 0x05);
	EXPECT_EQ(O->Count("IsDisruptorActive"), static_cast<INT>(sizeof(Cases) / sizeof(Cases[0])));
}

TEST(GameplayObjectNoise, TheNoiseRadiusGrowsByBands)
{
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
	O->OnHackResult(GHR_HackFailed, nullptr);
	EXPECT_EQ(O->HackLevel, 2);
	EXPECT_EQ(O->PriorityByte, 0);
	O->OnHackResult(GHR_HackSucceeded, nullptr);
	EXPECT_EQ(O->HackLevel, 0);
	EXPECT_EQ(O->PriorityByte, GPR_Used);
	O->PriorityByte = 0;
	O->ObjectFlags2 = GOF2_NoUsePriority;
	O->OnHackResult(GHR_HackSucceeded, nullptr);
	EXPECT_EQ(O->PriorityByte, 0);
}
