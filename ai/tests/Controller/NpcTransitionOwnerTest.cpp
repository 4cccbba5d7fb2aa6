// What a guard's transition queue asks of its controller: the marker that keeps the
// places a start or a swap will end on, and the walk's move blend after a move step.
#include "../Events/AIEventFixture.h"

#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <vector>

using namespace aitest;

// A location marker that records what it is asked to keep.
class ATestLocationMarker : public AActor
{
	DECLARE_CLASS(ATestLocationMarker, AActor, 0, AITest)
public:
	struct FCall
	{
		FName Event;
		FVector Where{0.f, 0.f, 0.f};
		UBOOL bForce = 7;
	};
	std::vector<FCall> Calls;
	void DeliverEvent(FName Event, void* Parms) override
	{
		FCall Call;
		Call.Event = Event;
		if (Event == FName(TEXT("ReserveLocation")) && Parms)
		{
			const struct P { FVector Location; UBOOL bForce; }* In = static_cast<const P*>(Parms);
			Call.Where = In->Location;
			Call.bForce = In->bForce;
		}
		Calls.push_back(Call);
	}
};
IMPLEMENT_CLASS(ATestLocationMarker)

// A pattern whose script answers whether its character may play a switch: 1 yes, 0 no, -1 no answer.
class ATestSwitchPattern : public AActor, public FAIEventPattern
{
	DECLARE_CLASS(ATestSwitchPattern, AActor, 0, AITest)
public:
	INT Answer = -1;
	INT Asked = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event != FName(TEXT("CanPerformSwitchTransition")) || !Parms) return;
		++Asked;
		if (Answer >= 0) *static_cast<UBOOL*>(Parms) = Answer;
	}
};
IMPLEMENT_CLASS(ATestSwitchPattern)

namespace
{
	class NpcTransitionOwnerTest : public AIWorldTest
	{
	protected:
		void TearDown() override
		{
			if (Marker) Marker->Destroy();
			if (Info) Info->Destroy();
			AIWorldTest::TearDown();
		}
		// The guard's body carries a marker that plays.
		AEAIController* AddGuard()
		{
			AEAIController* C = AddNpc(0.f);
			Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
			Info->SetBegunPlay(1);
			Marker = ::ConstructObject<ATestLocationMarker>(ATestLocationMarker::StaticClass(), GTransientPackage);
			Marker->LevelInfo = Info;
			C->EPawn->LocationMarker = Marker;
			return C;
		}
		ALevelInfo* Info = nullptr;
		ATestLocationMarker* Marker = nullptr;
	};

	TEST_F(NpcTransitionOwnerTest, AReservationStepAsksTheBodysMarkerToKeepOrFreeThePlace)
	{
		AEAIController* C = AddGuard();
		ASSERT_TRUE(C->Transition);
		const FVector End(120.f, -40.f, 5.f);
		C->Transition->QueueReservation(End, 1);
		C->Transition->QueueReservation(End, 0);
		C->Transition->QueueReservation(End, 1);
		C->Transition->QueueStep(TSK_Wait, TET_Timer, 5.f, 0);
		C->Transition->Update(FVector(1.f, 0.f, 0.f), 1);
		ASSERT_EQ(Marker->Calls.size(), 3u);
		EXPECT_EQ(Marker->Calls[0].Event, FName(TEXT("ReserveLocation")));
		EXPECT_EQ(Marker->Calls[0].Where, End);
		EXPECT_EQ(Marker->Calls[0].bForce, 0);
		EXPECT_EQ(Marker->Calls[1].Event, FName(TEXT("ClearLocation")));
		EXPECT_EQ(Marker->Calls[2].Event, FName(TEXT("ReserveLocation")));
		EXPECT_TRUE(C->Transition->ControlFlags & TCF_Reserved);
		// Ending the transition while it waits frees the place it still held.
		C->Transition->Abort(C->EPawn);
		ASSERT_EQ(Marker->Calls.size(), 4u);
		EXPECT_EQ(Marker->Calls[3].Event, FName(TEXT("ClearLocation")));
		EXPECT_FALSE(C->Transition->ControlFlags & TCF_Reserved);
	}

	TEST_F(NpcTransitionOwnerTest, AMoveStepRestartsTheWalksMoveBlendByGait)
	{
		struct FCase
		{
			BYTE MoveType;
			FLOAT Expected[3];
		};
		// The other two values are left as the walk had them outside walks and jogs.
		const FCase Cases[] = {
			{2, {0.f, -0.1f, 0.3f}},
			{3, {0.f, -0.1f, 0.3f}},
			{1, {1.f, 0.5f, 0.5f}},
			{7, {1.f, 0.5f, 0.5f}},
			{14, {1.f, 0.5f, 0.5f}},
		};
		AEAIController* C = AddGuard();
		for (const FCase& Case : Cases)
		{
			for (FLOAT& V : C->MoveBlend) V = 0.5f;
			C->Transition->QueueMove(FVector(10.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), 1, 1);
			C->Transition->Update(FVector(1.f, 0.f, 0.f), Case.MoveType);
			for (INT i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(C->MoveBlend[i], Case.Expected[i]) << "move type " << INT(Case.MoveType) << " value " << i;
		}
	}

	TEST_F(NpcTransitionOwnerTest, ABodyWithoutAMarkerReservesNothing)
	{
		AEAIController* C = AddGuard();
		C->EPawn->LocationMarker = nullptr;
		EXPECT_EQ(C->GetReservationActor(), nullptr);
		C->Transition->QueueReservation(FVector(1.f, 2.f, 3.f), 1);
		C->Transition->Update(FVector(1.f, 0.f, 0.f), 1);
		EXPECT_FALSE(C->Transition->IsTransitioning());
		EXPECT_TRUE(Marker->Calls.empty());
	}

	// A head-turn step turns the sight by the way's angle from the body, a quarter turn at most,
	// and gives it back when the step ends.
	TEST_F(NpcTransitionOwnerTest, AHeadTurnStepTurnsTheSightTowardTheWayAndBack)
	{
		struct FCase
		{
			FVector Way;
			FLOAT Offset;
		};
		const FLOAT Quarter = 1.5707964f;
		const FCase Cases[] = {
			{FVector(0.f, 1.f, 0.f), Quarter},
			{FVector(0.f, -1.f, 0.f), -Quarter},
			{FVector(1.f, -1.f, 0.f).SafeNormal(), -0.5f * Quarter},
			{FVector(1.f, 1.f, 0.f).SafeNormal(), 0.5f * Quarter},
			{FVector(-1.f, -0.2f, 0.f).SafeNormal(), -Quarter},
		};
		AEAIController* C = AddGuard();
		C->EPawn->Rotation = FRotator(0, 0, 0);
		for (const FCase& Case : Cases)
		{
			C->LookYawOffset = 0.f;
			FTransitionStep* Head = C->Transition->QueueAnimTransition(FVector(1.f, 0.f, 0.f), 9, 1.f, 0.f, 0.2f, 1.f);
			ASSERT_TRUE(Head);
			Head->EndType = TET_Timer;
			Head->Time = 0.2f;
			C->Transition->Update(Case.Way, 2);
			EXPECT_NEAR(C->GetLookYawOffset(), Case.Offset, 1e-4f) << Case.Way.X << "," << Case.Way.Y;
			// The frame its timer runs out in.
			ASSERT_EQ(C->Transition->Steps.Num(), 1);
			C->Transition->Steps(0).Time = -1.f;
			C->Transition->Update(Case.Way, 2);
			EXPECT_FALSE(C->Transition->IsTransitioning());
			EXPECT_EQ(C->GetLookYawOffset(), 0.f);
		}
	}

	TEST_F(NpcTransitionOwnerTest, ThePatternsScriptCanKeepItsCharacterFromASwitch)
	{
		struct FCase
		{
			INT Answer;
			UBOOL bAllowed;
		};
		const FCase Cases[] = {{1, 1}, {0, 0}, {-1, 1}};
		AEAIController* C = AddGuard();
		AEAIController* Other = AddNpc(200.f);
		ASSERT_TRUE(C->CanPerformSwitchTransition(C->EPawn));
		ATestSwitchPattern* Script = ::ConstructObject<ATestSwitchPattern>(ATestSwitchPattern::StaticClass(), GTransientPackage);
		Script->LevelInfo = Info;
		FAIEventPattern* Kept = C->Pattern;
		C->Pattern = Script;
		for (const FCase& Case : Cases)
		{
			Script->Answer = Case.Answer;
			Script->Asked = 0;
			EXPECT_EQ(C->CanPerformSwitchTransition(C->EPawn), Case.bAllowed) << Case.Answer;
			// The other NPC asks this one's pattern, not its own, about this body.
			EXPECT_EQ(Other->CanPerformSwitchTransition(C->EPawn), Case.bAllowed) << Case.Answer;
			EXPECT_EQ(Script->Asked, 2);
		}
		// A pattern kept off the question by another reason is not asked.
		C->Transition->QueueStep(TSK_Wait, TET_Timer, 5.f, 0);
		Script->Asked = 0;
		EXPECT_FALSE(C->CanPerformSwitchTransition(C->EPawn));
		EXPECT_EQ(Script->Asked, 0);
		C->Pattern = Kept;
		Script->Destroy();
	}

	TEST_F(NpcTransitionOwnerTest, ACollisionSizeStepSetsTheBodysCollisionMode)
	{
		struct FCase
		{
			UBOOL bMode3;
			FLOAT Radius, Height;
			BYTE Mode;
		};
		const FCase Cases[] = {{1, 5.f, 80.f, 3}, {0, 30.f, 87.5f, 0}, {1, 30.f, 87.5f, 3}};
		AEAIController* C = AddGuard();
		for (const FCase& Case : Cases)
		{
			C->PawnCollisionMode = Case.Mode == 3 ? 0 : 9;
			C->Transition->QueueCollisionSize(Case.bMode3, Case.Radius, Case.Height);
			C->Transition->Update(FVector(1.f, 0.f, 0.f), 1);
			EXPECT_EQ(C->PawnCollisionMode, Case.Mode) << Case.bMode3;
			EXPECT_EQ(C->EPawn->CollisionRadius, Case.Radius);
			EXPECT_EQ(C->EPawn->CollisionHeight, Case.Height);
		}
	}
}
