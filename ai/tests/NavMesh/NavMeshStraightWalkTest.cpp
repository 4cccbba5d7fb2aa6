#include "../Movement/WalkWorld.h"
#include "NavMeshFixture.h"

namespace
{
	using walktest::NewFloorMesh;

	class NavMeshStraightWalk : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			// A 600 x 300 floor with the square (3, 1) left out.
			Mesh = NewFloorMesh(6, 3, {{3, 1}});
		}
		void TearDown() override { delete Mesh; }
		INT Walk(const FVector& From, const FVector& To, const FVector& Eye = FVector(0.f, 0.f, 0.f))
		{
			return Mesh->FindPath(NAME_None, To, From, Eye, 0, -1, -1);
		}
		UENavMesh* Mesh = nullptr;
	};

	TEST_F(NavMeshStraightWalk, GoesStraightOnlyOverTheMesh)
	{
		struct FCase
		{
			const char* Name;
			FVector From, To;
			INT Expected;
		} Cases[] = {
			{"AlongTheBottomRow", FVector(50.f, 50.f, 40.f), FVector(550.f, 50.f, 40.f), 1},
			{"AcrossTheHole", FVector(50.f, 150.f, 40.f), FVector(550.f, 150.f, 40.f), 0},
			{"ToTheHolesEdge", FVector(50.f, 150.f, 40.f), FVector(300.f, 150.f, 40.f), 1},
			{"TargetOffTheMesh", FVector(50.f, 50.f, 40.f), FVector(800.f, 50.f, 40.f), 0},
			{"TargetInTheHole", FVector(50.f, 150.f, 40.f), FVector(350.f, 150.f, 40.f), 0},
		};
		for (const FCase& C : Cases) EXPECT_EQ(Walk(C.From, C.To), C.Expected) << C.Name;
	}

	TEST_F(NavMeshStraightWalk, RefusesToStartInsideADoorAndUnderALowFloor)
	{
		// Triangles 0 and 1 are the square (0, 0).
		Mesh->Triangles(0).Flags = 0x4;
		EXPECT_EQ(Walk(FVector(75.f, 25.f, 40.f), FVector(150.f, 25.f, 40.f)), 0) << "a door triangle";
		Mesh->Triangles(0).Flags = NTF_NoStraightLine;
		EXPECT_EQ(Walk(FVector(75.f, 25.f, 40.f), FVector(150.f, 25.f, 40.f)), 0);
		Mesh->Triangles(0).Flags = 0;
		// A ridge across the floor at x = 200, 150 high: the default eye, 90 up, runs into it.
		for (INT v = 0; v < Mesh->Vertices.Num(); ++v)
			if (Mesh->Vertices(v).X == 200.f) Mesh->Vertices(v).Z = 150.f;
		EXPECT_EQ(Walk(FVector(50.f, 50.f, 40.f), FVector(550.f, 50.f, 40.f)), 0);
		EXPECT_EQ(Walk(FVector(50.f, 50.f, 40.f), FVector(550.f, 50.f, 40.f), FVector(50.f, 50.f, 400.f)), 1) << "a higher eye clears it";
	}

	TEST_F(NavMeshStraightWalk, AMeshWithNothingToStandOnRefusesEveryWalk)
	{
		for (INT t = 0; t < Mesh->Triangles.Num(); ++t) Mesh->Triangles(t).Flags = NTF_Restricted;
		EXPECT_EQ(Walk(FVector(50.f, 50.f, 40.f), FVector(150.f, 50.f, 40.f)), 0) << "every triangle excluded";
		delete Mesh;
		Mesh = navtest::NewMesh();
		EXPECT_EQ(Walk(FVector(50.f, 50.f, 40.f), FVector(150.f, 50.f, 40.f)), 0) << "no triangle at all";
	}
}

#include "NavMeshHoledFloor.h"

#include <random>

namespace
{
	// On generated floors the walk test says yes exactly when the straight
	// segment stays on the mesh, as trying every triangle and every outline
	// edge finds; segments that graze an outline corner within a unit are
	// left out, their answer hanging on rounding.
	TEST_F(NavMeshStraightWalk, AgreesWithTryingEveryEdgeOnGeneratedFloors)
	{
		std::mt19937 Random(119);
		INT Straight = 0, Refused = 0;
		for (INT Map = 0; Map < 16; ++Map)
		{
			delete Mesh;
			Mesh = navtest::NewMesh();
			navtest::GenerateHoledFloor(*Mesh, Random, 8, 6, 5);
			const navtest::FMeshOutline Outline(*Mesh);
			for (INT q = 0; q < 60; ++q)
			{
				const FVector From = navtest::RandomPointOnMesh(*Mesh, Random, 40.f);
				const FVector To = navtest::RandomPointOnMesh(*Mesh, Random, 40.f);
				if (Outline.Clearance(navtest::Flat(From), navtest::Flat(To)) < 1.5) continue;
				const bool bOnMesh = Outline.SegmentOnMesh(navtest::Flat(From), navtest::Flat(To));
				EXPECT_EQ(Walk(From, To) != 0, bOnMesh) << "map " << Map << " query " << q << " (" << From.X << ", " << From.Y << ") to ("
														<< To.X << ", " << To.Y << ")";
				(bOnMesh ? Straight : Refused) += 1;
			}
		}
		EXPECT_GT(Straight, 100);
		EXPECT_GT(Refused, 100);
	}
}
