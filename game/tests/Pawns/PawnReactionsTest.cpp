// A hit's pushes on the ragdoll's body parts by hit class and region, the
// props a character lets go of, and the fires on its body regions.
#include "PawnAnimFixture.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"

#include <vector>

namespace
{
	class PawnReactions : public ::testing::Test
	{
	protected:
		pawntest::FPawnRig Rig;
		std::vector<AActor*> Owned;

		void SetUp() override
		{
			appInstallActorLinks();
			Rig.Build(AEPawn::StaticClass());
		}
		void TearDown() override
		{
			for (AActor* A : Owned) delete A;
		}
		const TArray<FBodyImpulse>& Queue() const { return Rig.Inst->PendingBodyImpulses; }
		FVector PushOn(INT Part) const
		{
			for (INT i = 0; i < Queue().Num(); ++i)
				if (Queue()(i).Body == Part) return Queue()(i).Impulse;
			return FVector(-1, -1, -1);
		}
		// An actor attached to the pawn at Bone (as a prop unless told otherwise).
		AActor* Prop(const TCHAR* Bone, UBOOL bProp = 1)
		{
			AActor* A = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
			Owned.push_back(A);
			if (bProp)
			{
				A->ActorFlags2 |= 0x8000;
				A->ActorFlags1 |= 0x8000000;
			}
			A->AttachBoneName = Bone ? FName(Bone) : FName(NAME_None);
			Rig.Pawn->Attached.AddItem(A);
			return A;
		}
	};
}

TEST_F(PawnReactions, APlainHitPushesTheRegionsPartsAtTheirShares)
{
	struct FCase
	{
		INT Region;
		std::vector<std::pair<INT, FLOAT>> Shares;
	};
	const FCase Cases[] = {
		{1, {{4, 0.8f}, {3, 0.6f}, {2, 0.4f}, {1, 0.2f}}},
		{2, {{0, 1.f}, {1, 0.8f}, {2, 0.6f}, {3, 0.4f}, {4, 0.8f}}},
		{3, {{12, 2.f}}},
		{10, {{11, 2.f}}},
		{15, {{9, 2.f}}},
		{17, {{0, -0.4f}, {2, 0.4f}, {3, 0.8f}, {4, -0.4f}}},
		{18, {}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Region);
		Rig.Pawn->ApplyHitImpulses(0, C.Region, FVector(100, 0, 0), 0, 0);
		ASSERT_EQ(Queue().Num(), static_cast<INT>(C.Shares.size()));
		for (const auto& S : C.Shares) EXPECT_NEAR(PushOn(S.first).X, 4000.f * S.second, 1e-2f) << S.first;
	}
}

TEST_F(PawnReactions, TheHitsStrengthFollowsPhysicsFlagsAndTheDownwardPartIsDropped)
{
	// Straight down: nothing is left to push, and a zero push is not stretched.
	Rig.Pawn->ApplyHitImpulses(0, 1, FVector(0, 0, -100), 0, 0);
	ASSERT_EQ(Queue().Num(), 4);
	for (INT i = 0; i < 4; ++i) EXPECT_EQ(Queue()(i).Impulse, FVector(0, 0, 0));

	Rig.Pawn->ApplyHitImpulses(0, 3, FVector(0, 10, 0), 0, 0);
	const FLOAT Standing = PushOn(12).Y;
	Rig.Pawn->Physics = PHYS_PawnRagdoll;
	Rig.Pawn->ApplyHitImpulses(0, 3, FVector(0, 10, 0), 1, 1);
	EXPECT_NEAR(PushOn(12).Y, Standing * 2.25f, 1e-2f) << "half in ragdoll, three times strong, half again extra";

	// Class 5 on region 1 is a plain body hit at the blow's own strength.
	Rig.Pawn->Physics = 0;
	Rig.Pawn->ApplyHitImpulses(5, 1, FVector(10, 0, 0), 0, 0);
	EXPECT_NEAR(PushOn(0).X, 10.f, 1e-4f);
	EXPECT_NEAR(PushOn(4).X, 8.f, 1e-4f);
}

TEST_F(PawnReactions, AKnockPushesTheTrunkAndAPlayersLessUpward)
{
	for (UBOOL bPlayer : {0, 1})
	{
		SCOPED_TRACE(bPlayer);
		if (bPlayer) Rig.Pawn->ActorFlags2 |= AF2_IsPlayerPawn;
		Rig.Pawn->HitClass = 0;
		Rig.Pawn->ApplyHitImpulses(8, 1, FVector(0, 100, 50), 0, 0);
		EXPECT_EQ(Rig.Pawn->HitClass, 3);
		ASSERT_EQ(Queue().Num(), 8);
		for (INT Part : {0, 1, 2, 3, 5, 6, 11, 12})
		{
			EXPECT_NEAR(PushOn(Part).Y, 2000.f, 1e-2f) << Part;
			EXPECT_NEAR(PushOn(Part).Z, bPlayer ? 200.f : 1000.f, 1e-2f) << Part;
		}
	}
	// A class-3 hit without momentum pushes nothing; a very hard knock is held to 10000.
	Rig.Pawn->ApplyHitImpulses(3, 1, FVector(0, 0, 0), 0, 0);
	EXPECT_EQ(Queue().Num(), 0);
	Rig.Pawn->ActorFlags2 &= ~static_cast<DWORD>(AF2_IsPlayerPawn);
	Rig.Pawn->ApplyHitImpulses(3, 1, FVector(100000, 0, 0), 0, 0);
	EXPECT_NEAR(PushOn(0).Size(), 10000.f, 0.5f);
}

TEST_F(PawnReactions, ToolsAreDroppedWithoutWalkingForeverAndTheBriefcaseOnlyWhenAsked)
{
	// None of these is seated on a real bone, so letting go cannot take them off the list:
	// the walk must still end, and only the tools and the bare prop are let go of.
	AActor* Cell = Prop(TEXT("CellBone"));
	AActor* Case = Prop(TEXT("Briefcase"));
	AActor* Bare = Prop(nullptr);
	AActor* Hat = Prop(TEXT("B Head"));
	AActor* NotAProp = Prop(TEXT("CellBone"), 0);
	Rig.Pawn->DropAttachedTools(0);
	EXPECT_EQ(Rig.Pawn->Attached.Num(), 5);
	EXPECT_EQ(Rig.Pawn->FindPropByBone(FName(TEXT("Briefcase"))), Case);
	EXPECT_EQ(Rig.Pawn->FindPropByBone(FName(TEXT("B Head"))), Hat);
	EXPECT_EQ(Rig.Pawn->FindPropByBone(FName(TEXT("CellBone"))), nullptr) << "the tool was let go of; the plain actor is no prop";
	EXPECT_EQ(Cell->AttachBoneName, FName(NAME_None));
	EXPECT_EQ(NotAProp->AttachBoneName, FName(TEXT("CellBone")));
	(void)Bare;
	Rig.Pawn->DropAttachedTools(1);
	EXPECT_EQ(Rig.Pawn->FindPropByBone(FName(TEXT("Briefcase"))), nullptr);
	EXPECT_EQ(Rig.Pawn->FindPropByBone(FName(TEXT("B Head"))), Hat) << "a prop on another bone stays";

	Rig.Pawn->DropProp(Hat);
	EXPECT_TRUE(Hat->ActorFlags1 & 0x80000000u) << "a dropped prop is marked dropped";
}

TEST_F(PawnReactions, AFireOfTheLeftSideTakesEveryRegionAndClearingPutsThemOut)
{
	ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
	Rig.Pawn->LevelInfo = Info;
	Rig.Pawn->Rotation = FRotator(0, 0, 0);
	// A hit coming from the left of a pawn facing +X travels toward its right (+Y).
	Rig.Pawn->IgniteAmbientEffects(FVector(0, 1, 0), 3);
	for (INT Region = 0; Region < 5; ++Region) EXPECT_EQ(Rig.Pawn->AmbientEffects[Region].State, 1) << Region;
	EXPECT_GE(Rig.Pawn->AmbientEffectTimer, 5.f);
	EXPECT_LE(Rig.Pawn->AmbientEffectTimer, 15.f);
	EXPECT_FALSE(Rig.Pawn->HasAmbientEffect()) << "no effect class in this level: nothing burns visibly";

	Rig.Pawn->ClearAmbientEffects(0.f, 2);
	INT Off = 0;
	for (INT Region = 0; Region < 5; ++Region) Off += Rig.Pawn->AmbientEffects[Region].State == 0;
	EXPECT_GE(Off, 2);
	Rig.Pawn->ClearAmbientEffects(1.f, -1);
	for (INT Region = 0; Region < 5; ++Region) EXPECT_EQ(Rig.Pawn->AmbientEffects[Region].State, 0) << Region;
	EXPECT_EQ(Rig.Pawn->AmbientEffectTimer, 0.f);

	// Other hit classes and immune pawns do not catch fire.
	Rig.Pawn->IgniteAmbientEffects(FVector(0, 1, 0), 2);
	Rig.Pawn->PawnFlagsB |= PAFB_AmbientImmune;
	Rig.Pawn->IgniteAmbientEffects(FVector(0, 1, 0), 3);
	for (INT Region = 0; Region < 5; ++Region) EXPECT_EQ(Rig.Pawn->AmbientEffects[Region].State, 0) << Region;
	Rig.Pawn->LevelInfo = nullptr;
	delete Info;
}
