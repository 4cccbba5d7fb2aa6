// The patrol field the level-frame benchmark plays: for every count it holds,
// each guard has its controller, its soldier pattern and a closed patrol of
// its own, on the navigation mesh and clear of every other guard's walk and
// of the player's start; a count it cannot hold is refused; and one count
// always places the same actors.
#include "MapPatrolField.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Patrol/PatrolRoute.h"
#include "core/Math/Geometry.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"
#include "patterns/Soldier/BaseSoldier.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
	class PatrolFieldTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
		}
		ULevel* Build(INT Count, FString& Error, UObject** OutPackage = nullptr)
		{
			static INT Run = 0;
			UObject* Package = UObject::CreatePackage(nullptr, enginetest::Wide("FieldCheck" + std::to_string(++Run)).c_str());
			if (OutPackage) *OutPackage = Package;
			return appBuildPatrolFieldLevel(Package, Count, Error);
		}
		enginetest::FEngineEnvironment Env{""};
	};

	template <class T> INT CountOf(ULevel* Level)
	{
		INT N = 0;
		for (AActor* A : Level->Actors) N += Cast<T>(A) ? 1 : 0;
		return N;
	}

	// The flat distance between the legs of two closed patrols.
	FLOAT PatrolGap(const FPatrolPath& A, const FPatrolPath& B)
	{
		FLOAT Gap = 1e10f;
		const INT NA = A.Nodes.Num(), NB = B.Nodes.Num();
		for (INT i = 0; i < NA; ++i)
			for (INT j = 0; j < NB; ++j)
			{
				const FVector A0 = A.Nodes(i).Location * FVector(1, 1, 0), A1 = A.Nodes((i + 1) % NA).Location * FVector(1, 1, 0);
				const FVector B0 = B.Nodes(j).Location * FVector(1, 1, 0), B1 = B.Nodes((j + 1) % NB).Location * FVector(1, 1, 0);
				// Axis-aligned legs of squares: the nearest points lie at an end of one of them.
				Gap = std::min({Gap, appPointDistToSegment(A0, B0, B1), appPointDistToSegment(A1, B0, B1), appPointDistToSegment(B0, A0, A1),
					appPointDistToSegment(B1, A0, A1)});
			}
		return Gap;
	}
}

TEST_F(PatrolFieldTest, EachGuardWalksAClosedPatrolOfItsOwnOnTheMeshClearOfTheOthersAndThePlayer)
{
	for (const INT Count : {0, 1, 16, 64})
	{
		SCOPED_TRACE(Count);
		FString Error;
		UObject* Package = nullptr;
		ULevel* Level = Build(Count, Error, &Package);
		ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
		ASSERT_TRUE(appBuildPatrolFieldNavMesh(Package, Level, Error)) << enginetest::Narrow(Error);
		UENavMesh* Mesh = FindObject<UENavMesh>(Package, TEXT("NavMesh"));
		ASSERT_NE(nullptr, Mesh);

		EXPECT_EQ(Count, CountOf<AEAIPawn>(Level));
		EXPECT_EQ(Count, CountOf<ABaseSoldier>(Level));
		for (AActor* A : Level->Actors)
			if (AEAIPawn* Npc = Cast<AEAIPawn>(A))
			{
				AEAIController* Mind = Cast<AEAIController>(Npc->Controller);
				ASSERT_NE(nullptr, Mind);
				EXPECT_EQ(Npc, Mind->Pawn);
			}

		FPatrolTable Table;
		appBuildPatrolTable(*Level, Table);
		ASSERT_EQ(Count, Table.Paths.Num());
		constexpr FLOAT PawnRadius = 34.f;
		for (INT p = 0; p < Table.Paths.Num(); ++p)
		{
			const FPatrolPath& Path = Table.Paths(p);
			ASSERT_EQ(4, Path.Nodes.Num()) << p;
			EXPECT_TRUE(Path.Flags & PPF_Loop) << p;
			for (const FPatrolNode& Node : Path.Nodes)
			{
				INT Triangle = -1;
				FVector Dropped;
				EXPECT_TRUE(Mesh->FindTriangle(NAME_None, Node.Location, Triangle, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL)) << p;
				EXPECT_LT(std::max(std::fabs(Node.Location.X), std::fabs(Node.Location.Y)), PatrolField::HalfWidth - PawnRadius) << p;
			}
			// Two guards side by side keep more than two bodies apart; the player stands off every walk.
			for (INT q = p + 1; q < Table.Paths.Num(); ++q) EXPECT_GT(PatrolGap(Path, Table.Paths(q)), 4.f * PawnRadius) << p << " and " << q;
			FPatrolPath Player;
			FPatrolNode At;
			At.Location = PatrolField::PlayerStart;
			Player.Nodes.AddItem(At);
			EXPECT_GT(PatrolGap(Path, Player), 2.f * PawnRadius) << p;
		}
	}
}

TEST_F(PatrolFieldTest, ACountTheFieldCannotHoldIsRefused)
{
	for (const INT Count : {-1, PatrolField::MaxGuards + 1})
	{
		FString Error;
		EXPECT_EQ(nullptr, Build(Count, Error)) << Count;
		EXPECT_NE(std::string::npos, enginetest::Narrow(Error).find(std::to_string(Count))) << enginetest::Narrow(Error);
	}
}

// Object names run on within one process; what the level holds, where, and in what order, does not.
TEST_F(PatrolFieldTest, OneCountAlwaysPlacesTheSameActorsInTheSameOrder)
{
	std::vector<std::string> Placed[2];
	for (INT i = 0; i < 2; ++i)
	{
		FString Error;
		ULevel* Level = Build(16, Error);
		ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
		for (AActor* A : Level->Actors)
		{
			if (!A) continue;
			char Line[160];
			std::snprintf(Line, sizeof(Line), "%s %.3f %.3f %.3f %d", enginetest::Narrow(A->GetClass()->GetName()).c_str(), A->Location.X,
				A->Location.Y, A->Location.Z, A->Rotation.Yaw);
			Placed[i].push_back(Line);
		}
	}
	ASSERT_GT(Placed[0].size(), 16u * 7u) << "each guard brings its pawn, controller, pattern and four patrol points";
	EXPECT_EQ(Placed[0], Placed[1]);
}
