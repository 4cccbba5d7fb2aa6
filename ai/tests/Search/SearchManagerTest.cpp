// The search manager on a 1000 x 1000 floor of 100-unit squares: which search
// point an NPC searches next, which it leaves out, how the work is cut into
// calls, and the circling and trimming of its walked paths.
#include "NavMesh/NavMeshFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Search/ESearchPoint.h"
#include "ai/Search/SearchManager.h"
#include "engine/Level/Level.h"
#include "core/Object/NativeTables.h"
#include "core/Package/StaticClassRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace
{
	class FTestSearchHost : public FSearchHost
	{
	public:
		FLOAT Time = 10.f;
		UENavMesh* Mesh = nullptr;
		FVector Pawn{50.f, 50.f, 0.f};
		FVector Enemy{900.f, 900.f, 0.f};
		UBOOL bHasEnemy = 1;
		UBOOL bTurns = 1;
		INT TurnsAsked = 0;
		FLOAT Fraction = 1.f;
		// Spots whose eye sees the point; every spot when unset.
		std::function<bool(const FVector&)> Sees;
		std::vector<AESearchPoint*> Points;

		FLOAT GetTime() const override { return Time; }
		UENavMesh* GetNavMesh() const override { return Mesh; }
		FVector GetPawnLocation() const override { return Pawn; }
		INT GetPawnTriangle() const override
		{
			INT T = -1;
			FVector Out;
			return Mesh && Mesh->FindTriangle(NAME_None, Pawn + FVector(0, 0, 50), T, Out, -1, 0, 0, 0) ? T : -1;
		}
		FLOAT GetSearchPathFraction() const override { return Fraction; }
		UBOOL GetEnemyLocation(FVector& Out) const override
		{
			if (!bHasEnemy) return 0;
			Out = Enemy;
			return 1;
		}
		UBOOL TakePathTurn() override
		{
			++TurnsAsked;
			return bTurns;
		}
		FLOAT GetPawnCollisionHeight() const override { return 84.f; }
		UBOOL CanSee(const FVector& Eye, const FVector& Point, AActor* Target) override
		{
			(void)Point;
			(void)Target;
			return !Sees || Sees(Eye);
		}
		void GetLevelSearchPoints(TArray<AESearchPoint*>& Out) const override
		{
			Out.Empty();
			for (AESearchPoint* P : Points) Out.AddItem(P);
		}
		// The triangles the AI manager says see the target, and what it was asked.
		std::vector<INT> Exposed;
		FLOAT ExposedRadius = 0.f;
		FVector ExposedAround{0.f, 0.f, 0.f};
		void GetExposedTriangles(AActor* Target, const FVector& Point, FLOAT Radius, TArray<INT>& Out) override
		{
			(void)Target;
			ExposedRadius = Radius;
			ExposedAround = Point;
			Out.Empty();
			for (INT t : Exposed) Out.AddItem(t);
		}
	};

	class SearchManagerTest : public navtest::NavMeshTest
	{
	protected:
		void SetUp() override
		{
			navtest::NavMeshTest::SetUp();
			Mesh->Vertices.Empty();
			Mesh->Triangles.Empty();
			navtest::FillGrid(*Mesh, 10, 10);
			Host.Mesh = Mesh;
			Search = ::ConstructObject<UESearchManager>(UESearchManager::StaticClass(), GTransientPackage);
			Search->Init(&Host);
		}

		AESearchPoint* AddPoint(FLOAT X, FLOAT Y)
		{
			AESearchPoint* P = ::ConstructObject<AESearchPoint>(AESearchPoint::StaticClass(), GTransientPackage);
			P->Location = FVector(X, Y, 40.f);
			Host.Points.push_back(P);
			return P;
		}

		// Runs the picker to its end; Calls counts how many calls it took.
		INT Pick(AESearchPoint*& Out, INT* Calls = nullptr, const FVector& Direction = FVector(0, 0, 0))
		{
			FVector Where;
			for (INT i = 1; i <= 200; ++i)
			{
				const INT R = Search->PickNextSearchPoint(Where, Direction, Out);
				if (R != SR_InProgress)
				{
					if (Calls) *Calls = i;
					if (Out)
					{
						EXPECT_EQ(Out->Location, Where);
					}
					return R;
				}
			}
			ADD_FAILURE() << "the pick never ended";
			return SR_InProgress;
		}

		// The triangles of the squares with i < Columns form area 0, the others area 1.
		void SplitIntoTwoAreas(INT Columns)
		{
			Mesh->Areas.Empty();
			Mesh->Areas.AddZeroed(2);
			for (INT j = 0; j < 10; ++j)
				for (INT i = 0; i < 10; ++i)
				{
					const INT s = j * 10 + i;
					FNavArea& A = Mesh->Areas(i < Columns ? 0 : 1);
					A.Triangles.AddItem(2 * s);
					A.Triangles.AddItem(2 * s + 1);
				}
		}

		FTestSearchHost Host;
		UESearchManager* Search = nullptr;
	};

	TEST_F(SearchManagerTest, SearchesThePointsNearestByPathToTheEnemyFirstAndEachOnce)
	{
		// Listed far, farther, near; the picks go by the path to the enemy at (900, 900).
		AESearchPoint* Far = AddPoint(800.f, 100.f);
		AESearchPoint* Farther = AddPoint(100.f, 700.f);
		AESearchPoint* Near = AddPoint(500.f, 500.f);
		Search->CollectSearchPoints();
		std::vector<AESearchPoint*> Order;
		for (INT k = 0; k < 3; ++k)
		{
			AESearchPoint* Got = nullptr;
			ASSERT_EQ(SR_Done, Pick(Got));
			Order.push_back(Got);
			EXPECT_EQ(Host.Time + 60.f, Got->SearchedUntil);
			Host.Time += 5.f;
		}
		EXPECT_EQ((std::vector<AESearchPoint*>{Near, Far, Farther}), Order);
		AESearchPoint* None = nullptr;
		EXPECT_EQ(SR_Failed, Pick(None));
		EXPECT_EQ(nullptr, None);
	}

	// A search point the level destroys mid-search (a scripted sequence, a
	// map that removes it): the level's cleanup reaches the search manager
	// through the controller that owns it, and the point leaves the manager
	// before it is freed; marking and picking go on without it.
	TEST_F(SearchManagerTest, APointTheLevelDestroysLeavesTheSearchBeforeItIsFreed)
	{
		ULevel* Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
		AEAIController* Owner = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
		Owner->SearchManager = Search;
		Search->Controller = Owner;
		AESearchPoint* Near = AddPoint(500.f, 500.f);
		AESearchPoint* Gone = AddPoint(600.f, 600.f);
		AESearchPoint* Far = AddPoint(100.f, 700.f);
		for (AActor* A : std::initializer_list<AActor*>{Owner, Near, Gone, Far}) Level->Actors.AddItem(A);
		Search->CollectSearchPoints();
		ASSERT_EQ(3, Search->SearchPoints.Num());

		Gone->ActorFlags1 |= AF1_PendingDestroy;
		Level->Actors.RemoveItem(Gone);
		Level->FirstDeleted = Gone;
		ASSERT_TRUE(Level->CleanupDestroyed(1));
		Host.Points.erase(std::find(Host.Points.begin(), Host.Points.end(), Gone));

		EXPECT_EQ((std::vector<AESearchPoint*>{Near, Far}), (std::vector<AESearchPoint*>(Search->SearchPoints.begin(), Search->SearchPoints.end())));
		Search->MarkSearchedNear(FVector(600.f, 600.f, 40.f));
		EXPECT_EQ(Host.Time + 60.f, Near->SearchedUntil);
		EXPECT_EQ(0.f, Far->SearchedUntil);
		AESearchPoint* Got = nullptr;
		ASSERT_EQ(SR_Done, Pick(Got));
		EXPECT_EQ(Far, Got);

		Owner->SearchManager = nullptr;
		// The actors (the owner among them) go before their level: a later collection must not find them pointing at it.
		for (INT i = 0; i < Level->Actors.Num(); ++i) delete Level->Actors(i);
		Level->Actors.Empty();
		delete Level;
	}

	TEST_F(SearchManagerTest, APointWithin200OfAVisitedPointIsMarkedAndLeftOut)
	{
		struct Case { FLOAT Offset; UBOOL bKept; };
		for (const Case& C : {Case{199.f, 0}, Case{201.f, 1}})
		{
			Host.Points.clear();
			AESearchPoint* P = AddPoint(500.f, 500.f);
			Search->CollectSearchPoints();
			Search->ClearVisitedPoints();
			Search->AddVisitedPoint(P->Location + FVector(C.Offset, 0.f, 0.f));
			AESearchPoint* Got = nullptr;
			const INT R = Pick(Got);
			EXPECT_EQ(C.bKept ? SR_Done : SR_Failed, R) << C.Offset;
			EXPECT_EQ(Host.Time + 60.f, P->SearchedUntil) << "picked or marked, it counts as searched: " << C.Offset;
		}
	}

	TEST_F(SearchManagerTest, PointsSearchedNotLongAgoOrOffTheMeshOrBehindAreLeftOut)
	{
		AESearchPoint* Searched = AddPoint(500.f, 500.f);
		AESearchPoint* OffMesh = AddPoint(5000.f, 500.f);
		AESearchPoint* Behind = AddPoint(40.f, 600.f);
		AESearchPoint* Ahead = AddPoint(700.f, 900.f);
		AESearchPoint* Disabled = AddPoint(900.f, 800.f);
		Disabled->SearchPointFlags = 0;
		Search->CollectSearchPoints();
		EXPECT_EQ(3, Search->SearchPoints.Num()) << "off the mesh and disabled points are never taken";
		Searched->SearchedUntil = Host.Time + 1.f;
		Host.Pawn = FVector(50.f, 550.f, 0.f);
		AESearchPoint* Got = nullptr;
		ASSERT_EQ(SR_Done, Pick(Got, nullptr, FVector(1.f, 0.f, 0.f)));
		EXPECT_EQ(Ahead, Got);
		EXPECT_EQ(1, Search->SearchPoints.Num()) << "the searched and the behind point were dropped from the list";
		(void)OffMesh;
		(void)Behind;
	}

	TEST_F(SearchManagerTest, ThePointsOnTheEnemysSideOfTheMeshWinAndAreNeverEmptiedAway)
	{
		SplitIntoTwoAreas(5);
		Host.Enemy = FVector(100.f, 900.f, 0.f);
		// Connected to the pawn's area: the one point there wins even though it lies farther.
		AESearchPoint* Same = AddPoint(450.f, 50.f);
		AESearchPoint* Other = AddPoint(600.f, 900.f);
		Search->CollectSearchPoints();
		AESearchPoint* Got = nullptr;
		ASSERT_EQ(SR_Done, Pick(Got));
		EXPECT_EQ(Same, Got);

		// Only points in the other area: the list stays as it was.
		Host.Points.clear();
		Host.Points.push_back(Other);
		Search->CollectSearchPoints();
		ASSERT_EQ(SR_Done, Pick(Got));
		EXPECT_EQ(Other, Got);
	}

	TEST_F(SearchManagerTest, TheWorkIsCutIntoCallsAndPathSearchesWaitForTheirTurn)
	{
		for (INT i = 0; i < 12; ++i) AddPoint(50.f + 75.f * i, 950.f);
		Search->CollectSearchPoints();
		Host.bTurns = 0;
		FVector Where;
		AESearchPoint* Got = nullptr;
		for (INT i = 0; i < 5; ++i) EXPECT_EQ(SR_InProgress, Search->PickNextSearchPoint(Where, FVector(0, 0, 0), Got));
		EXPECT_EQ(0, Search->Step) << "without a turn the first step is tried again";
		Host.bTurns = 1;
		INT Calls = 0;
		ASSERT_EQ(SR_Done, Pick(Got, &Calls));
		// Step 0; the walk of 12 points in two calls; the area step; 12 paths one a call; the choice.
		EXPECT_EQ(1 + 2 + 1 + 12 + 1, Calls);
	}

	TEST_F(SearchManagerTest, WithoutAnEnemyTheSearchGoesOutFromThePawn)
	{
		Host.bHasEnemy = 0;
		AESearchPoint* Far = AddPoint(900.f, 900.f);
		AESearchPoint* Near = AddPoint(150.f, 250.f);
		Search->CollectSearchPoints();
		AESearchPoint* Got = nullptr;
		ASSERT_EQ(SR_Done, Pick(Got));
		EXPECT_EQ(Near, Got);
		(void)Far;
	}

	TEST_F(SearchManagerTest, AWalkRoundThePawnIsToldFromAWalkAway)
	{
		// Once round a square from the middle of its first side: four turns of 90 degrees.
		Host.Pawn = FVector(620.f, 500.f, 0.f);
		const FVector Square[] = {{600, 500, 0}, {700, 500, 0}, {700, 700, 0}, {500, 700, 0}, {500, 500, 0}, {600, 500, 0}};
		for (const FVector& P : Square) Search->AddVisitedPoint(P);
		EXPECT_TRUE(Search->PathCirclesPawn());

		Search->ClearVisitedPoints();
		for (INT i = 0; i < 6; ++i) Search->AddVisitedPoint(FVector(500.f + 100.f * i, 500.f + (i % 2) * 50.f, 0.f));
		EXPECT_FALSE(Search->PathCirclesPawn());

		Search->ClearVisitedPoints();
		for (INT i = 0; i < 5; ++i) Search->AddVisitedPoint(Square[i]);
		EXPECT_FALSE(Search->PathCirclesPawn()) << "three quarters of a turn are not a circle";
		Search->AddVisitedPoint(Square[5]);
		Host.Pawn = FVector(900.f, 900.f, 0.f);
		EXPECT_FALSE(Search->PathCirclesPawn()) << "a full turn far from the pawn does not count";
	}

	TEST_F(SearchManagerTest, ThePathIsCutWhereThePawnsShareOfItEnds)
	{
		TArray<FVector> Path;
		Path.AddItem(FVector(0, 0, 0));
		Path.AddItem(FVector(0, 0, 0));
		Path.AddItem(FVector(100, 0, 0));
		Path.AddItem(FVector(100, 100, 0));
		struct Case { FLOAT Fraction; FVector Expected; };
		for (const Case& C : {Case{0.3f, FVector(60, 0, 0)}, Case{0.75f, FVector(100, 50, 0)}, Case{1.f, FVector(-1, -1, -1)}})
		{
			Host.Fraction = C.Fraction;
			FVector Out(-1, -1, -1);
			Search->TrimPathToFraction(Out, 200.f, Path);
			EXPECT_TRUE(Out.Equals(C.Expected, 0.01f)) << C.Fraction << ": " << Out.X << " " << Out.Y;
		}
	}

	TEST_F(SearchManagerTest, TheWalkedPointsKeepOnlyTheNewest)
	{
		for (INT i = 0; i < UESearchManager::MaxVisitedPoints + 3; ++i) Search->AddVisitedPoint(FVector(static_cast<FLOAT>(i), 0, 0));
		ASSERT_EQ(UESearchManager::MaxVisitedPoints, Search->VisitedPoints.Num());
		EXPECT_EQ(3.f, Search->VisitedPoints(0).X);
	}

	TEST_F(SearchManagerTest, WithoutAMeshNothingIsPicked)
	{
		AddPoint(500.f, 500.f);
		Host.Mesh = nullptr;
		Search->CollectSearchPoints();
		FVector Where;
		AESearchPoint* Got = nullptr;
		EXPECT_EQ(SR_Failed, Search->PickNextSearchPoint(Where, FVector(0, 0, 0), Got));
		EXPECT_EQ(0, Search->SearchPoints.Num());
	}
}

namespace
{
	class ViewSpotTest : public SearchManagerTest
	{
	protected:
		void SetUp() override
		{
			SearchManagerTest::SetUp();
			Mesh->BuildBorderEdges(Mesh->Triangles);
		}
		// Runs a view-spot request to its end.
		INT Plan(const FVector& Point, FVector& Spot, UBOOL bNear = 0, INT* Calls = nullptr)
		{
			for (INT i = 1; i <= 500; ++i)
			{
				const INT R = bNear ? Search->FindViewSpotNear(Point, Point, nullptr, Spot) : Search->FindViewSpot(Point, Point, nullptr, Spot);
				if (R != SR_InProgress)
				{
					if (Calls) *Calls = i;
					return R;
				}
			}
			ADD_FAILURE() << "the plan never ended";
			return SR_InProgress;
		}
	};

	TEST_F(ViewSpotTest, APointOnTheMeshIsSeenFromWhereItStands)
	{
		const FVector Point(550.f, 450.f, 60.f);
		FVector Spot;
		ASSERT_EQ(SR_Done, Plan(Point, Spot));
		EXPECT_TRUE(Spot.Equals(FVector(550.f, 450.f, 0.f), 1.f)) << Spot.X << " " << Spot.Y << " " << Spot.Z;
		EXPECT_EQ(Point, Search->LastViewTarget);
		EXPECT_GT(Search->ProjectedPathLength, 0.f);
	}

	TEST_F(ViewSpotTest, APointOffTheMeshIsSeenFromTheNearestMeshPoint)
	{
		const FVector Point(1150.f, 500.f, 60.f);
		FVector Spot;
		ASSERT_EQ(SR_Done, Plan(Point, Spot));
		EXPECT_NEAR(1000.f, Spot.X, 3.f) << "at the floor's edge next to the point";
		EXPECT_NEAR(500.f, Spot.Y, 3.f);
		EXPECT_LT(Search->ProjectedTriangle, 0);
	}

	TEST_F(ViewSpotTest, WhenTheQuickPlanSeesNothingTheBorderEdgesFacingThePointAreTried)
	{
		// Only eyes in the north of the floor see the point; the mesh point next to it does not.
		Host.Sees = [](const FVector& Eye) { return Eye.Y > 700.f; };
		const FVector Point(1400.f, 500.f, 60.f);
		FVector Spot;
		ASSERT_EQ(SR_Done, Plan(Point, Spot));
		EXPECT_FALSE(Search->PlanFlags & SPL_QuickFirst) << "the full plan ran";
		EXPECT_NEAR(1000.f, Spot.X, 1.f) << "a spot on the east edge, which faces the point";
		EXPECT_GT(Spot.Y, 700.f) << "one that sees it";
		for (const FViewCandidate& C : Search->Candidates)
			EXPECT_NEAR(1000.f, Mesh->Vertices(C.VertexA).X, 1.f) << "only edges facing the point are candidates";
		EXPECT_EQ(Point, Search->LastViewTarget);
	}

	TEST_F(ViewSpotTest, ANearRequestWhoseQuickPlanFailsFailsAtOnce)
	{
		FVector Spot;
		ASSERT_EQ(SR_Done, Plan(FVector(500.f, 500.f, 60.f), Spot));
		Host.Sees = [](const FVector&) { return false; };
		Search->Reset();
		INT Calls = 0;
		EXPECT_EQ(SR_Failed, Plan(FVector(750.f, 500.f, 60.f), Spot, 1, &Calls));
		Search->Reset();
		EXPECT_EQ(SR_Done, Plan(FVector(850.f, 500.f, 60.f), Spot, 1)) << "350 units on, the full plan takes over";
	}

	TEST_F(ViewSpotTest, ASpotLookingUpSixtyDegreesOrMoreCountsAsHidden)
	{
		// A point high above the east edge: from the edge's eye it is steep, from farther west it is not.
		Host.Sees = [](const FVector& Eye) { return Eye.X > 990.f || Eye.X < 200.f; };
		const FVector Point(1000.f, 500.f, 3000.f);
		FVector Spot;
		ASSERT_EQ(SR_Done, Plan(Point, Spot));
		for (const FViewCandidate& C : Search->Candidates)
		{
			const FVector Eye = C.Spot + FVector(0.f, 0.f, 1.8f * 84.f);
			const FLOAT Angle = std::atan2(Point.Z - Eye.Z, (Point - Eye).Size2D()) * 57.2957795f;
			if (C.Flags & VCF_Visible)
			{
				EXPECT_LT(Angle, 60.f);
			}
		}
	}

	TEST_F(ViewSpotTest, WhenNoBorderSpotSeesThePointTheTrianglesThatSeeTheTargetBelowItAreTried)
	{
		Host.Sees = [](const FVector&) { return false; };
		// East of the floor: the east edge faces it, and no eye on it sees it.
		const FVector Point(1400.f, 500.f, 60.f);
		// Square (9, 5) holds triangle 119, within 500 units; square (5, 4)'s triangle 91 lies farther; one index names nothing.
		Host.Exposed = {91, 119, 5000, -1};
		FVector Spot;
		ASSERT_EQ(SR_Done, Plan(Point, Spot));
		EXPECT_FLOAT_EQ(100.f, Host.ExposedRadius);
		EXPECT_EQ(Point, Host.ExposedAround);
		ASSERT_EQ(1, Search->Candidates.Num()) << "only the exposed triangle near and below the point";
		EXPECT_EQ(119, Search->Candidates(0).Triangle);
		EXPECT_TRUE(Search->Candidates(0).Flags & VCF_Visible);
		EXPECT_TRUE(Spot.Equals(Mesh->Triangles(119).Centroid, 1.f)) << Spot.X << " " << Spot.Y;

		Search->Reset();
		ASSERT_EQ(SR_Done, Plan(FVector(1400.f, 500.f, -60.f), Spot));
		ASSERT_GT(Search->Candidates.Num(), 0);
		for (const FViewCandidate& C : Search->Candidates)
			EXPECT_FALSE(C.Flags & VCF_Visible) << "a triangle above the point is no view of it: the hidden edges are left";
	}
}

// The game makes its native classes from the static class table alone: a map's
// search points load as search points only when the class has its row there,
// with the class the library installed behind it.
TEST(SearchPointClass, TheGameKnowsTheClassOfAMapsSearchPoints)
{
	const FStaticClassRow* Row = appFindStaticClass(TEXT("AESearchPoint"));
	ASSERT_NE(Row, nullptr);
	EXPECT_STREQ(Row->Package, "Tessera");
	EXPECT_STREQ(Row->SuperName, "AActor");
	EXPECT_EQ(appGetStaticClass(TEXT("AESearchPoint")), AESearchPoint::StaticClass());
}
