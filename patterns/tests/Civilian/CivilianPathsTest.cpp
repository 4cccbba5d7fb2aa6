// The civilian's path questions, asked from bytecode: the point a way short
// of a path's end, and whether a point or an NPC lies in the civilian's own
// area of the mesh.
#include "CivilianWalledFixture.h"

#include "ai/NavMesh/NavMeshRecords.h"

using namespace patterntest;

namespace
{
	class CivilianPathsTest : public civtest::CivilianWalledTest
	{
	protected:
		void SetUp() override
		{
			CivilianWalledTest::SetUp();
			LayFloor();
			// This is square (1, 4), in the left area once the floor is split, which makes the
			// left area "ours" in the tests below.
			Stand(FVector(100, 450, 0));
		}
		// The floor in two areas: squares with i below 5, and the rest.
		void SplitFloor()
		{
			FNavArea Left, Right;
			// Squares are numbered row by row, ten to a row, with two triangles each: square (3,
			// 2) owns 2 * 23 = 46 and 47. Left ends at x 500, which is why x 450 and x 550 fall in
			// different areas.
			for (INT j = 0; j < 8; ++j)
				for (INT i = 0; i < 10; ++i)
				{
					FNavArea& A = i < 5 ? Left : Right;
					A.Triangles.AddItem(2 * (j * 10 + i));
					A.Triangles.AddItem(2 * (j * 10 + i) + 1);
				}
			Mesh->Areas.AddItem(Left);
			Mesh->Areas.AddItem(Right);
		}
		// Gives the first of a square's two triangles; either would do, as SplitFloor puts both in
		// the same area.
		static INT TriangleOf(INT i, INT j) { return 2 * (j * 10 + i); }
	};

	// The path runs straight from the pawn at x 100 to x 500, so it is 400 long. 100 short of its
	// end is x 400, and 500 short runs past the start and gives the pawn's own place.
	TEST_F(CivilianPathsTest, APointShortOfAPathLiesThatFarBackAlongItOrIsThePawnsPlaceWhenThePathIsShorter)
	{
		struct FCase
		{
			const char* Name;
			UBOOL bMesh;
			FLOAT Distance;
			FVector Expected;
		} const Cases[] = {
			{"100 short of 400", 1, 100.f, FVector(400, 450, 0)},
			{"399 short of 400", 1, 399.f, FVector(101, 450, 0)},
			{"longer than the path", 1, 500.f, FVector(100, 450, 0)},
			{"exactly the path: left as it was", 1, 400.f, FVector(500, 450, 0)},
			{"no mesh: left as it was", 0, 100.f, FVector(500, 450, 0)},
		};
		for (const FCase& C : Cases)
		{
			Npcs[0]->NavMesh = C.bMesh ? Mesh : nullptr;
			// A stale point that must be gone after the call. The straight path leaves its 2 ends,
			// and without a mesh the list must still come out empty.
			Civilian->PathPoints.AddItem(FVector(9, 9, 9));
			// The call rewrites its argument, so each case needs a fresh destination.
			FVector Dest(500, 450, 0);
			Civilian->PointShortOfPath(Dest, C.Distance);
			EXPECT_NEAR(C.Expected.X, Dest.X, 0.01f) << C.Name;
			EXPECT_NEAR(C.Expected.Y, Dest.Y, 0.01f) << C.Name;
			EXPECT_NEAR(C.Expected.Z, Dest.Z, 0.01f) << C.Name;
			EXPECT_EQ(C.bMesh ? 2 : 0, Civilian->PathPoints.Num()) << C.Name << ": the path is kept, the old one gone";
		}
		// The last case took the mesh away and left the path empty, so the 2 points counted below
		// can only come from the bytecode call. Its destination is a constant, which leaves
		// PathPoints as the visible result.
		Npcs[0]->NavMesh = Mesh;
		FScriptAssembler Code;
		Code.Native(3468).VectorConst(500, 450, 0).FloatConst(100.f);
		Ask(Code);
		EXPECT_EQ(2, Civilian->PathPoints.Num()) << "reached from bytecode";
	}

	TEST_F(CivilianPathsTest, APointIsReachableInOurAreaOfTheMeshOrOffItBesideOurArea)
	{
		SplitFloor();
		struct FCase
		{
			const char* Name;
			FVector P;
			UBOOL bReachable;
		} const Cases[] = {
			{"in our area", FVector(450, 150, 0), 1},
			{"in the other area", FVector(550, 150, 0), 0},
			{"off the mesh beside our area", FVector(-300, 450, 0), 1},
			{"off the mesh beside the other", FVector(1300, 450, 0), 0},
			{"the zero vector", FVector(0, 0, 0), 0},
		};
		for (const FCase& C : Cases)
		{
			FScriptAssembler Code;
			// With no actor given, the vector is what gets judged. A zero vector answers no, so it
			// cannot be used to ask about the origin.
			Object(Code.Native(2283), nullptr).VectorConst(C.P.X, C.P.Y, C.P.Z);
			EXPECT_EQ(C.bReachable, Ask(Code) & 0xff) << C.Name;
		}
	}

	TEST_F(CivilianPathsTest, AnNpcIsReachableWhenItsTriangleLiesInOurArea)
	{
		SplitFloor();
		// Must come before the table, which reads Mate->Pawn while it is being built.
		AddMate();
		UENavMesh* Other = OtherMesh;
		struct FCase
		{
			const char* Name;
			AActor* Who;
			UENavMesh* TheirMesh;
			// On our mesh the triangle alone decides: -1 answers no although (350, 250) lies in
			// our area. On another mesh the number is ignored and the location is looked up on
			// ours, so triangle 54 with (350, 250) is a yes.
			INT TheirTriangle;
			FVector At;
			UBOOL bReachable;
		} const Cases[] = {
			{"on our mesh in our area", Mate->Pawn, Mesh, TriangleOf(3, 2), FVector(0, 0, 0), 1},
			{"on our mesh in the other area", Mate->Pawn, Mesh, TriangleOf(7, 2), FVector(0, 0, 0), 0},
			{"on our mesh, on no triangle", Mate->Pawn, Mesh, -1, FVector(350, 250, 0), 0},
			{"on another mesh, standing in our area of ours", Mate->Pawn, Other, TriangleOf(7, 2), FVector(350, 250, 0), 1},
			{"on another mesh, standing in the other area of ours", Mate->Pawn, Other, TriangleOf(3, 2), FVector(750, 250, 0), 0},
			{"a player", Player, Mesh, TriangleOf(3, 2), FVector(350, 250, 0), 0},
		};
		for (const FCase& C : Cases)
		{
			Mate->NavMesh = C.TheirMesh;
			Mate->PawnTriangle = C.TheirTriangle;
			Mate->Pawn->Location = C.At;
			Player->Location = C.At;
			FScriptAssembler Code;
			// The zero vector answers no by itself, so a yes here must come from the actor.
			Object(Code.Native(2283), C.Who).VectorConst(0, 0, 0);
			EXPECT_EQ(C.bReachable, Ask(Code) & 0xff) << C.Name;
		}
	}
}
