// The regroup search beside the enemy's region: a floor of 10 x 10 squares
// whose east half (x 500..1000) is the region the enemy was last known in,
// its border the column of squares at x 400..500; the soldier at (150, 500).
#include "SoldierSquadFixture.h"

#include "NavMesh/NavMeshGrid.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <vector>

using namespace patterntest;

namespace
{
	// Builds a floor split into two areas, puts the enemy in one and the soldier in the other, and
	// drives a regroup search from script to its end. SetUp makes the world, Soldier adds mates,
	// and RunRegroup starts the search and polls it frame by frame; the tests then read the
	// soldier's latent state, regroup point and mover.
	class SoldierRegroupTest : public soldiertest::SoldierSquadTest
	{
	protected:
		void SetUp() override
		{
			SoldierSquadTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 10);
			FNavArea West, East;
			for (INT j = 0; j < 10; ++j)
				for (INT i = 0; i < 10; ++i)
					for (INT t : {2 * (j * 10 + i), 2 * (j * 10 + i) + 1})
					{
						(i < 5 ? West : East).Triangles.AddItem(t);
						// Square (i, j) holds triangle 2 * (10j + i) and the one after it. Column
						// i = 4 belongs to West and is also listed as East's border: square (4, 0)
						// puts triangles 8 and 9 in both lists.
						if (i == 4) East.Extra.AddItem(t);
					}
			// The order fixes the indices used below: West is area 0, the soldier's RegionIndex,
			// and East is area 1, the value put in the enemy record's KnownTriangle.
			Mesh->Areas.AddItem(West);
			Mesh->Areas.AddItem(East);
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Enemy->Location = FVector(850.f, 500.f, 40.f);
			Enemy->Health = 100;
			Self = Soldier(FVector(150.f, 500.f, 40.f));
			Self->RegionIndex = 0;
			Hunts(Self, Enemy->Location).KnownTriangle = 1;
		}
		ABaseSoldier* Soldier(const FVector& Where) { return SquadSoldier(Where, 1); }
		void RunRegroup()
		{
			FScriptAssembler Code;
			Code.Native(2115).EndParms();
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Self, nullptr);
			// The cap of 30 frames ends the loop even when the search does not, so a stuck search
			// fails the LatentAction check instead of hanging the run.
			for (INT f = 0; f < 30 && Self->LatentAction == SLT_Regroup; ++f)
			{
				Self->PollRegroup();
				EndFrame();
			}
		}

		ABaseSoldier* Self = nullptr;
	};

	TEST_F(SoldierRegroupTest, TheRegroupPointIsTheBorderTriangleFarthestFromTheMatesReachedRoundTheRegion)
	{
		struct FMate
		{
			FVector Where;
			FVector Reserved;
		};
		struct FCase
		{
			const char* What;
			std::vector<FMate> Mates;
			UBOOL bFound;
			FLOAT MinDistance;
		} const Cases[] = {
			{"no squad mates: no point at all", {}, 0, 0.f},
			{"a mate at the border's south end: the point lies far to the north", {{{450.f, 50.f, 40.f}, {0.f, 0.f, 0.f}}}, 1, 800.f},
			{"a mate going to the north end counts where it goes", {{{450.f, 50.f, 40.f}, {450.f, 950.f, 40.f}}}, 1, 800.f},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// Mates of the case before would count in the distances, so the world is built anew;
			// Self and Mesh point to new objects afterwards.
			TearDown();
			SetUp();
			for (const FMate& M : Case.Mates)
			{
				ABaseSoldier* Mate = Soldier(M.Where);
				Mate->ReservedPoint = M.Reserved;
			}
			RunRegroup();
			EXPECT_EQ(0, Self->LatentAction);
			EXPECT_EQ(Case.bFound, (Self->LatentFlags & PLT_Success) != 0);
			if (!Case.bFound)
			{
				EXPECT_EQ(FVector(0.f, 0.f, 0.f), Self->RegroupLocation);
				continue;
			}
			const FVector At = Self->RegroupLocation;
			EXPECT_GE(At.X, 400.f);
			EXPECT_LE(At.X, 500.f) << "on the region's border";
			EXPECT_EQ(20.f, At.Z);
			for (const FMate& M : Case.Mates)
			{
				const FVector Counted = M.Reserved.IsZero() ? M.Where : M.Reserved;
				EXPECT_GT((FVector(At.X, At.Y, 0.f) - FVector(Counted.X, Counted.Y, 0.f)).Size(), Case.MinDistance);
			}
			const TArray<INT>& Avoid = Self->Controller->Host->Mover.AvoidTriangles;
			EXPECT_EQ(Mesh->Areas(1).Triangles.Num(), Avoid.Num()) << "its walks keep out of the region";
			for (INT t = 0; t < Mesh->Triangles.Num(); ++t) EXPECT_EQ(1, Mesh->Triangles(t).bEnabled) << "the region is open again";
		}
	}

	TEST_F(SoldierRegroupTest, NoRegroupStartsWithoutTheEnemysRegionOrOneOfItsOwn)
	{
		// With a mate present, a refusal cannot come from the lack of mates, which by itself also
		// gives no point.
		Soldier(FVector(450.f, 50.f, 40.f));
		FNpcKnowledge& K = *Self->Controller->Knowledge();
		for (INT Case = 0; Case < 2; ++Case)
		{
			SCOPED_TRACE(Case);
			K.KnownActors(K.EnemyIndex).KnownTriangle = Case == 0 ? -1 : 1;
			Self->RegionIndex = Case == 0 ? 0 : -1;
			// Set beforehand, so the check below shows that the refused start itself clears the
			// flag.
			Self->LatentFlags |= PLT_Success;
			FScriptAssembler Code;
			Code.Native(2115).EndParms();
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Self, nullptr);
			EXPECT_EQ(0, Self->LatentAction);
			EXPECT_FALSE(Self->LatentFlags & PLT_Success);
		}
	}
}
