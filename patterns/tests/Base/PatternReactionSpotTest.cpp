// Where a reaction's animation leaves the NPC: the end of its root's travel,
// kept only on the NPC's mesh, off the triangles no reaction may touch and at
// the height the NPC stands at.
#include "PatternFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <memory>

namespace patternreactionspot
{
	const FName Reaction(TEXT("ReacTurn"));

	class PatternReactionSpotTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			patterntest::PatternTest::SetUp();
			Pattern = AddPatternNpc<AEPattern>(50.f);
			Mesh = patterntest::MakeTwoAreaMesh();
			// The far end rises 20 units: the mesh climbs from x 100 to x 200.
			for (FVector& V : Mesh->Vertices)
				if (V.X > 150.f) V.Z = 20.f;
			Mind = Pattern->Controller;
			Mind->NavMesh = Mesh;
			Mind->PawnTriangle = 0;
			Body = Cast<AEAIPawn>(Mind->Pawn);
			Body->Location = FVector(50.f, 50.f, 40.f);
			Body->CollisionRadius = 20.f;
			Body->CollisionHeight = 40.f;
			Skeleton = std::make_unique<patterntest::FSkeletalBody>(Body, Reaction);
		}
		void SetTravel(const FVector& Travel) { Skeleton->SetTravel(Travel); }

		AEPattern* Pattern = nullptr;
		AEAIController* Mind = nullptr;
		AEAIPawn* Body = nullptr;
		UENavMesh* Mesh = nullptr;
		std::unique_ptr<patterntest::FSkeletalBody> Skeleton;
	};

	struct FSpotCase
	{
		const char* What;
		FVector Travel;
		// Triangles given the flag no reaction may touch.
		std::vector<INT> Forbidden;
		UBOOL bFound;
	};

	TEST_F(PatternReactionSpotTest, TheSpotIsWhereTheRootEndsOnTheMeshAtTheNpcsHeight)
	{
		const FSpotCase Cases[] = {
			{"on the mesh, a little up the slope", FVector(60.f, 0.f, 0.f), {}, 1},
			{"high up the slope", FVector(130.f, 0.f, 0.f), {}, 0},
			{"off the mesh", FVector(0.f, 120.f, 0.f), {}, 0},
			{"on a triangle no reaction may end on", FVector(60.f, 0.f, 0.f), {2, 3}, 0},
			{"from a triangle no reaction may start on", FVector(60.f, 0.f, 0.f), {0, 1}, 0},
		};
		for (const FSpotCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			for (FNavTriangle& T : Mesh->Triangles) T.Flags = 0;
			for (INT T : C.Forbidden) Mesh->Triangles(T).Flags |= 0x200;
			SetTravel(C.Travel);
			FVector Spot(-1.f, -1.f, -1.f);
			EXPECT_EQ(Pattern->FindReactionSpot(Reaction, Spot), C.bFound);
			if (C.bFound)
				EXPECT_TRUE(Spot.Equals(FVector(50.f + C.Travel.X, 50.f + C.Travel.Y, 40.f), 0.01f)) << "at the NPC's own height";
			else
				EXPECT_EQ(Spot, FVector(-1.f, -1.f, -1.f)) << "left alone";
		}
	}

	TEST_F(PatternReactionSpotTest, NoSpotWithoutTheAnimationOrAMesh)
	{
		SetTravel(FVector(60.f, 0.f, 0.f));
		FVector Spot;
		EXPECT_FALSE(Pattern->FindReactionSpot(FName(TEXT("NotOnTheBody")), Spot));
		Mind->NavMesh = nullptr;
		EXPECT_FALSE(Pattern->FindReactionSpot(Reaction, Spot));
		Mind->NavMesh = Mesh;
		Body->MeshInstance = nullptr;
		EXPECT_FALSE(Pattern->FindReactionSpot(Reaction, Spot));
		Body->MeshInstance = Skeleton->Instance;
		EXPECT_TRUE(Pattern->FindReactionSpot(Reaction, Spot));
	}
}
