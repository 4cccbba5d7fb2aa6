#include "NavMeshFixture.h"
#include "NavMeshHoledFloor.h"

#include <random>
#include <string>

namespace
{
	using navtest::NewMesh;

	class NavMeshSmoothing : public coretest::ObjectSystemTest
	{
	protected:
		void TearDown() override { delete Mesh; }
		// A GX x GY floor with the listed squares left out.
		void Floor(INT GX, INT GY, std::initializer_list<std::pair<INT, INT>> Holes)
		{
			Mesh = NewMesh();
			navtest::FillGrid(*Mesh, GX, GY);
			for (const auto& H : Holes)
			{
				Mesh->Triangles(2 * (H.second * GX + H.first)).bEnabled = 0;
				Mesh->Triangles(2 * (H.second * GX + H.first) + 1).bEnabled = 0;
			}
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			Mesh->BuildFlagBoundaryEdges();
		}
		TArray<INT> Corridor(const FVector& From, const FVector& To)
		{
			INT A = -1, B = -1;
			FVector Dropped;
			TArray<INT> C;
			if (!Mesh->FindTriangle(NAME_None, From, A, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL)) return C;
			if (!Mesh->FindTriangle(NAME_None, To, B, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL)) return C;
			Mesh->FindCoverPath(NAME_None, A, B, C, NSM_AvoidListed, 0, nullptr, nullptr);
			return C;
		}
		UENavMesh* Mesh = nullptr;
	};

	void ExpectPoints(const TArray<FVector>& Got, std::initializer_list<FVector> Expected, const char* Name)
	{
		std::string All;
		for (INT i = 0; i < Got.Num(); ++i) All += " (" + std::to_string(Got(i).X) + ", " + std::to_string(Got(i).Y) + ", " + std::to_string(Got(i).Z) + ")";
		ASSERT_EQ(Got.Num(), static_cast<INT>(Expected.size())) << Name << All;
		INT i = 0;
		for (const FVector& E : Expected)
		{
			EXPECT_NEAR(Got(i).X, E.X, 1e-3f) << Name << " point " << i;
			EXPECT_NEAR(Got(i).Y, E.Y, 1e-3f) << Name << " point " << i;
			EXPECT_NEAR(Got(i).Z, E.Z, 1e-3f) << Name << " point " << i;
			++i;
		}
	}

	TEST_F(NavMeshSmoothing, PullsTheCorridorTightAroundTheCornersItTurns)
	{
		// An L: the square (1, 1) is missing, so walking from the bottom right
		// to the top left bends round the inner corner (100, 100).
		Floor(2, 2, {{1, 1}});
		struct FCase
		{
			const char* Name;
			FVector From, To;
			std::initializer_list<FVector> Expected;
		} Cases[] = {
			{"AroundTheInnerCorner", FVector(180.f, 20.f, 30.f), FVector(60.f, 190.f, 30.f),
				{FVector(180.f, 20.f, 0.f), FVector(100.f, 100.f, 0.f), FVector(60.f, 190.f, 0.f)}},
			{"GrazingTheCorner", FVector(180.f, 20.f, 30.f), FVector(20.f, 180.f, 30.f),
				{FVector(180.f, 20.f, 0.f), FVector(20.f, 180.f, 0.f)}},
			{"TwiceRoundTheCorner", FVector(190.f, 60.f, 30.f), FVector(60.f, 190.f, 30.f),
				{FVector(190.f, 60.f, 0.f), FVector(100.f, 100.f, 0.f), FVector(60.f, 190.f, 0.f)}},
			{"InSightAcrossTheCorner", FVector(180.f, 20.f, 30.f), FVector(20.f, 110.f, 30.f),
				{FVector(180.f, 20.f, 0.f), FVector(20.f, 110.f, 0.f)}},
			{"StraightAlongOneArm", FVector(20.f, 20.f, 30.f), FVector(20.f, 180.f, 30.f),
				{FVector(20.f, 20.f, 0.f), FVector(20.f, 180.f, 0.f)}},
			// Beside the floor: the walker steps on 2 units inside the edge, toward
			// the triangle's middle, and off again at the end.
			{"BesideTheFloor", FVector(180.f, -50.f, 30.f), FVector(-40.f, 180.f, 30.f),
				{FVector(180.f, -50.f, 30.f), FVector(179.257217f, 1.856953f, 0.f), FVector(1.856953f, 179.257217f, 0.f),
					FVector(-40.f, 180.f, 30.f)}},
		};
		for (const FCase& C : Cases)
		{
			const FVector From(C.From.X, std::max(C.From.Y, 1.f), C.From.Z), To(std::max(C.To.X, 1.f), C.To.Y, C.To.Z);
			const TArray<INT> Triangles = Corridor(From, To);
			ASSERT_GT(Triangles.Num(), 0) << C.Name;
			TArray<FVector> Points;
			const FLOAT Length = Mesh->SmoothPath(C.From, C.To, Triangles, Points);
			ExpectPoints(Points, C.Expected, C.Name);
			FLOAT Sum = 0.f;
			for (INT i = 1; i < Points.Num(); ++i) Sum += (Points(i) - Points(i - 1)).Size();
			EXPECT_NEAR(Length, Sum, 1e-3f) << C.Name;
		}
	}

	TEST_F(NavMeshSmoothing, AnEmptyOrForeignCorridorIsTheStraightLine)
	{
		Floor(2, 1, {});
		TArray<INT> None, Foreign;
		Foreign.AddItem(0);
		Foreign.AddItem(40);
		for (const TArray<INT>* C : {&None, &Foreign})
		{
			TArray<FVector> Points;
			Points.AddItem(FVector(9, 9, 9)); // the output is emptied first
			EXPECT_FLOAT_EQ(Mesh->SmoothPath(FVector(0, 0, 0), FVector(30, 40, 0), *C, Points), 50.f);
			ExpectPoints(Points, {FVector(0, 0, 0), FVector(30, 40, 0)}, "straight");
		}
	}

	// On generated floors every smoothed path stays on the mesh, start to end,
	// checked point by point and edge by edge against every triangle.
	TEST_F(NavMeshSmoothing, SmoothedPathsNeverLeaveGeneratedFloors)
	{
		std::mt19937 Random(20261218);
		INT Paths = 0, Bent = 0;
		for (INT Map = 0; Map < 24; ++Map)
		{
			delete Mesh;
			Mesh = NewMesh();
			navtest::GenerateHoledFloor(*Mesh, Random, 9, 7, 4);
			const navtest::FMeshOutline Outline(*Mesh);
			for (INT q = 0; q < 30; ++q)
			{
				const FVector From = navtest::RandomPointOnMesh(*Mesh, Random, 30.f);
				const FVector To = navtest::RandomPointOnMesh(*Mesh, Random, 30.f);
				const TArray<INT> Triangles = Corridor(From, To);
				if (Triangles.Num() == 0) continue;
				TArray<FVector> Points;
				Mesh->SmoothPath(From, To, Triangles, Points);
				++Paths;
				Bent += Points.Num() > 2;
				ASSERT_GE(Points.Num(), 2);
				EXPECT_NEAR(Points(0).X, From.X, 1e-3f);
				EXPECT_NEAR(Points(0).Y, From.Y, 1e-3f);
				EXPECT_NEAR(Points.Last().X, To.X, 1e-3f);
				EXPECT_NEAR(Points.Last().Y, To.Y, 1e-3f);
				for (INT i = 0; i + 1 < Points.Num(); ++i)
					EXPECT_TRUE(Outline.SegmentOnMesh(navtest::Flat(Points(i)), navtest::Flat(Points(i + 1))))
						<< "map " << Map << " query " << q << " leg " << i << " (" << Points(i).X << ", " << Points(i).Y << ") to ("
						<< Points(i + 1).X << ", " << Points(i + 1).Y << ")";
			}
		}
		EXPECT_GT(Paths, 400);
		EXPECT_GT(Bent, Paths / 5) << "the floors make paths bend";
	}
}

namespace
{
	std::string Describe(const TArray<FVector>& Points, const TArray<INT>& Flags)
	{
		std::string All;
		for (INT i = 0; i < Points.Num(); ++i)
			All += " (" + std::to_string(Points(i).X) + ", " + std::to_string(Points(i).Y) + ")" + (i < Flags.Num() && Flags(i) ? "*" : "");
		return All;
	}

	// Along a wall: the side with more outline is followed 2 units inside it
	// (4 where two walls' offsets add up), a tie taking the backward side; an
	// outline edge with nothing beside it that stops a walker counts as
	// inner wall; sharp turns are cut 35 units either side of the corner.
	TEST_F(NavMeshSmoothing, AlongTheWallFollowsTheSideWithMoreOutline)
	{
		struct FCase
		{
			const char* Name;
			INT GX, GY;
			std::initializer_list<std::pair<INT, INT>> Holes;
			std::initializer_list<INT> Edges;
			FVector From, To;
			INT Side;
			std::initializer_list<FVector> Points;
			std::vector<INT> Flags;
		} Cases[] = {
			{"EqualSidesTakeTheBackwardOne", 3, 1, {}, {}, FVector(20, 50, 0), FVector(280, 50, 0), 1,
				{FVector(20, 50, 0), FVector(100, 98, 0), FVector(200, 96, 0), FVector(280, 50, 0)}, {0, 1, 1, 0}},
			{"MarkedEdgesStayOutline", 3, 1, {}, {5, 6, 0x8, 6, 7, 0x4}, FVector(20, 50, 0), FVector(280, 50, 0), 1,
				{FVector(20, 50, 0), FVector(100, 98, 0), FVector(200, 96, 0), FVector(280, 50, 0)}, {0, 1, 1, 0}},
			// The top's outline has nothing beside it: the bottom is followed,
			// from the first triangle's corner, whose sharp turn is cut.
			{"PlainEdgesAreNoOutline", 3, 1, {}, {5, 6, 0, 6, 7, 0}, FVector(20, 50, 0), FVector(280, 50, 0), 0,
				{FVector(20, 50, 0), FVector(13.461538f, 34.307693f, 0), FVector(34.993f, 2.69986f, 0), FVector(100, 4, 0), FVector(200, 4, 0),
					FVector(280, 50, 0)},
				{0, 1, 0, 1, 1, 0}},
			{"TheOuterCornerOfAnLIsCut", 3, 3, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, {}, FVector(250, 50, 0), FVector(50, 250, 0), 1,
				{FVector(250, 50, 0), FVector(200, 2, 0), FVector(100, 4, 0), FVector(36.992714f, 2.714137f, 0), FVector(2.714137f, 36.992714f, 0),
					FVector(4, 100, 0), FVector(50, 250, 0)},
				{0, 1, 1, 1, 1, 1, 0}},
		};
		for (const FCase& C : Cases)
		{
			delete Mesh;
			Floor(C.GX, C.GY, C.Holes);
			for (INT V : C.Edges) Mesh->Edges.AddItem(V);
			TArray<FVector> Points;
			TArray<INT> Flags;
			INT Side = -1;
			const FLOAT Length = Mesh->SmoothPathAlongWall(C.From, C.To, Corridor(C.From + FVector(0, 0, 30), C.To + FVector(0, 0, 30)), Points,
				Flags, Side);
			EXPECT_EQ(Side, C.Side) << C.Name;
			ExpectPoints(Points, C.Points, C.Name);
			EXPECT_EQ(std::vector<INT>(Flags.GetData(), Flags.GetData() + Flags.Num()), C.Flags) << C.Name << Describe(Points, Flags);
			FLOAT Sum = 0.f;
			for (INT i = 1; i < Points.Num(); ++i) Sum += (Points(i) - Points(i - 1)).Size();
			EXPECT_NEAR(Length, Sum, 1e-3f) << C.Name;
		}
	}
}
