// Two NPCs walk the length of a generated corridor floor: through a door,
// up a ladder, to a chair each. The second one follows closely enough to
// meet the first at the doorway and at the ladder.
#include "../NavMesh/NavMeshFixture.h"

#include "ai/Skills/DoorUse.h"
#include "ai/Skills/LadderUse.h"
#include "ai/Skills/SeatUse.h"
#include "core/Math/MathFunctions.h"

#include <cmath>

namespace
{
	using navtest::NewMesh;

	constexpr FLOAT Dt = 0.1f;
	constexpr FLOAT Speed = 200.f;
	constexpr FLOAT Radius = 20.f;
	constexpr FLOAT Height = 50.f;
	constexpr FLOAT LadderOffset = 30.f;
	constexpr FLOAT RungStep = 10.f;
	constexpr FLOAT LadderReach = 60.f;
	constexpr FLOAT OpeningTime = 0.5f;

	// The door: shut until someone opens it, counting what is done to it.
	struct FTestDoor
	{
		UBOOL bOpen = 0;
		INT Opens = 0, Closes = 0;
	};

	// A walk branches and returns: PH_Walk goes to PH_Opening or PH_Climb and back, and leaves for
	// good through PH_ToSeat to PH_Seated, where Step does nothing more.
	enum EPhase { PH_Walk, PH_Opening, PH_Climb, PH_ToSeat, PH_Seated };

	// DoorEdge and LadderEdge count as held claims while IsSet() is true. The wait counters go up
	// once per blocked frame, not once per obstacle, and SeatedFrame stays -1 until the NPC sits.
	struct FNpc
	{
		FVector Location;
		EPhase Phase = PH_Walk;
		FDoorUse Door;
		FMarkedEdge DoorEdge, LadderEdge;
		FSeatUse Seat;
		FSeatShape Chair;
		FLOAT Timer = 0.f, ClimbT = 0.f;
		INT DoorWaits = 0, LadderWaits = 0, Climbs = 0, SeatedFrame = -1;
		UBOOL bOffRung = 0, bThroughShutDoor = 0;
	};

	class SkillScenarioTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Mesh = NewMesh();
			navtest::FillGrid(*Mesh, 12, 1);
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			Mesh->BuildFlagBoundaryEdges();
			MarkDoorAndLadder();
			Ladder.E1 = FVector(800.f, 50.f, 0.f);
			Ladder.E2 = FVector(800.f, 50.f, 300.f);
			INT A = -1, B = -1;
			FVector Dropped;
			ASSERT_TRUE(Mesh->FindTriangle(NAME_None, FVector(20.f, 50.f, 0.f), A, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL));
			ASSERT_TRUE(Mesh->FindTriangle(NAME_None, FVector(1180.f, 50.f, 0.f), B, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL));
			Mesh->FindCoverPath(NAME_None, A, B, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
		}
		void TearDown() override
		{
			delete Mesh;
			coretest::ObjectSystemTest::TearDown();
		}
		// The doorway spans x = 400 and the ladder's edge x = 800; nothing is claimed.
		void MarkDoorAndLadder()
		{
			Table.Reset(Mesh->Triangles.Num());
			for (const FVector& P : {FVector(395.f, 10.f, 0.f), FVector(405.f, 90.f, 0.f)})
				Table.Mark(Locate(P), EUB_Door);
			for (const FVector& P : {FVector(795.f, 10.f, 0.f), FVector(805.f, 90.f, 0.f)})
				Table.Mark(Locate(P), EUB_Ladder);
		}
		// Height is dropped before the lookup, so an NPC walking at z = 50 or part way up the
		// ladder is placed by its x and y alone.
		INT Locate(const FVector& P) const
		{
			INT T = -1;
			FVector Dropped;
			Mesh->FindTriangle(NAME_None, FVector(P.X, P.Y, 0.f), T, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL);
			return T;
		}
		// Gives the first corridor position holding the triangle under P, or -1 when that triangle
		// is not on the corridor. Walk compares these positions to tell what lies ahead from what
		// has been passed.
		INT CorridorIndex(const FVector& P) const
		{
			const INT T = Locate(P);
			for (INT i = 0; i < Corridor.Num(); ++i)
				if (Corridor[i] == T)
					return i;
			return -1;
		}
		// Moves in the plane only, at most 20 units a frame (200 x 0.1). With 7 units left it
		// moves 7, so it lands on the target instead of overshooting.
		void MoveToward(FNpc& N, const FVector& Target)
		{
			FVector D = Target - N.Location;
			D.Z = 0.f;
			const FLOAT Len = D.Size2D();
			const FLOAT Step = Min(Len, Speed * Dt);
			// At the target Len is 0, and the test keeps Step / Len from dividing by zero.
			FVector Next = Len > 0.f ? N.Location + D * (Step / Len) : N.Location;
			// The door leaf stands across x = 400 while shut.
			if (!Door.bOpen && (N.Location.X < 400.f) != (Next.X < 400.f))
				N.bThroughShutDoor = 1;
			N.Location = Next;
		}

		// One frame of the walk, in the order the controller takes it: the
		// door left behind, the doorway ahead, the ladder ahead, the way on.
		void Walk(FNpc& N, INT Frame)
		{
			// Door closing is stepped nowhere else, so it advances only in walking frames and
			// stands still while this NPC climbs, opens a door or heads for its seat.
			if (StepDoorClosing(N.Door, Table, Dt, 0))
			{
				Door.bOpen = 0;
				++Door.Closes;
			}
			const INT K = CorridorIndex(N.Location);
			if (N.DoorEdge.IsSet() && K > N.Door.CorridorIndex)
				ReleaseDoor(Table, N.DoorEdge, N.Door);
			if (!N.Door.Door && FindCorridorDoor(*Mesh, Table, Corridor, K, 1, N.Location, N.DoorEdge, N.Door) >= 0)
			{
				// The fixture only tests this pointer for null and copies it to UsedDoor; nothing
				// here reads an actor through it.
				N.Door.Door = reinterpret_cast<AActor*>(&Door);
				N.Door.Point = FVector(380.f, 50.f, 0.f);
			}
			// A door that is known but not yet claimed holds up the rest of the walk. The NPC
			// first reaches the point 20 units short of x = 400, then asks for the claim again
			// each frame until it gets it. If the door already stands open, it carries on below in
			// the same frame.
			if (N.Door.Door && !N.DoorEdge.IsSet())
			{
				if (!IsPawnAtPoint(N.Location, N.Door.Point))
				{
					MoveToward(N, N.Door.Point);
					return;
				}
				if (!ClaimDoorway(Table, N.DoorEdge, N.Door))
				{
					++N.DoorWaits;
					return;
				}
				N.Door.UsedDoor = N.Door.Door;
				if (!Door.bOpen)
				{
					FDoorOpenAsk Ask;
					Ask.Now = Frame * Dt;
					ChooseOpenDoorType(N.Door, Ask, [](BYTE) { return 1; });
					N.Phase = PH_Opening;
					N.Timer = OpeningTime;
					return;
				}
			}
			// Looks at up to three corridor edges from the current triangle on: K = 4 checks 4-5,
			// 5-6 and 6-7. Off the corridor K is -1, so the search starts at 0 and checks only 0-1
			// and 1-2.
			for (INT j = Max(K, 0); j + 1 < Corridor.Num() && j < K + 3; ++j)
			{
				const FVector Mid = (Mesh->Triangles[Corridor[j]].Centroid + Mesh->Triangles[Corridor[j + 1]].Centroid) * 0.5f;
				const ELadderEdgeAnswer A = CheckLadderEdge(Table, N.LadderEdge, Corridor[j], Corridor[j + 1],
					(Mid - N.Location).Size2D(), Radius);
				if (A == LEA_NotLadder)
					continue;
				if (A == LEA_Wait)
				{
					++N.LadderWaits;
					return;
				}
				FLadderApproach Step;
				// The approach is worked out only once the edge is claimed. If it gives no step
				// yet, the loop ends and the NPC walks on toward the ladder, keeping its claim.
				if (A == LEA_Claimed && ApproachLadder(Ladder, 1, N.Location, Radius, Height, LadderOffset, LadderReach, Step))
				{
					N.Location = Step.Destination;
					N.Phase = PH_Climb;
					N.ClimbT = 0.f;
					return;
				}
				break;
			}
			if (N.Location.X > 1000.f && SeatApproachPoint(N.Chair, N.Location, N.Seat))
			{
				N.Phase = PH_ToSeat;
				return;
			}
			MoveToward(N, FVector(1180.f, N.Location.Y, N.Location.Z));
		}

		void Step(FNpc& N, INT Frame)
		{
			switch (N.Phase)
			{
			case PH_Walk:
				Walk(N, Frame);
				break;
			case PH_Opening:
				N.Timer -= Dt;
				if (N.Timer <= 0.f)
				{
					Door.bOpen = 1;
					++Door.Opens;
					N.Phase = PH_Walk;
				}
				break;
			case PH_Climb:
			{
				// Each frame climbs 10 units, one RungStep.
				N.ClimbT += 100.f * Dt;
				const FLadderRung R = UpdateLadderRung(Ladder, N.ClimbT, Ladder.E1.Z + Height + N.ClimbT, LadderOffset, RungStep);
				// The hands are LadderOffset above the body and must sit on a multiple of 20 from
				// the ladder's foot. A target at z = 50 puts them at 80, which passes; z = 60
				// gives 90, which leaves 10 and sets bOffRung.
				const FLOAT Hands = R.Target.Z + LadderOffset - Ladder.E1.Z;
				if (std::fabs(std::fmod(Hands, 2.f * RungStep)) > 1e-3f)
					N.bOffRung = 1;
				N.Location = R.Target;
				if (R.bAtTop)
				{
					// Off at the top: the floor beyond the ladder's edge.
					++N.Climbs;
					Table.Release(N.LadderEdge);
					// The floor beyond is on the same flat mesh, so the climb ends at walking
					// height again, not 300 units up.
					N.Location = FVector(830.f, N.Location.Y, Height);
					N.Phase = PH_Walk;
				}
				break;
			}
			case PH_ToSeat:
			{
				FSeatPlacement P;
				// Until sitting succeeds the NPC keeps walking to Seat.Point, so this phase is
				// entered only after SeatApproachPoint has succeeded.
				if (SitOnSeat(N.Chair, N.Location, 0, 1, N.Seat, P))
				{
					N.Location = P.Destination;
					N.Phase = PH_Seated;
					N.SeatedFrame = Frame;
				}
				else
					MoveToward(N, N.Seat.Point);
				break;
			}
			case PH_Seated:
				break;
			}
		}

		// Runs both NPCs until both sit or the frames run out; true when no frame saw them share a doorway or ladder.
		UBOOL Run(FNpc& A, FNpc& B, INT Frames)
		{
			UBOOL bApart = 1;
			for (INT F = 0; F < Frames && !(A.Phase == PH_Seated && B.Phase == PH_Seated); ++F)
			{
				Step(A, F);
				Step(B, F);
				// Checked after both have stepped. A moves first, so A may release a claim and B
				// take it within one frame without counting as sharing.
				if ((A.DoorEdge.IsSet() && B.DoorEdge.IsSet()) || (A.LadderEdge.IsSet() && B.LadderEdge.IsSet()))
					bApart = 0;
			}
			return bApart;
		}

		FNpc MakeNpc(FLOAT X, FLOAT ChairY) const
		{
			FNpc N;
			N.Location = FVector(X, 50.f, Height);
			N.Chair.Kind = SK_Chair;
			N.Chair.Location = FVector(1150.f, ChairY, 0.f);
			// The chair faces back along the corridor, toward the arriving NPCs, and only its
			// front side is open for sitting down.
			N.Chair.Forward = FVector(-1.f, 0.f, 0.f);
			N.Chair.Right = FVector(0.f, -1.f, 0.f);
			N.Chair.Sides = 1 << SS_Front;
			return N;
		}

		UENavMesh* Mesh = nullptr;
		FEdgeUseTable Table;
		TArray<INT> Corridor;
		FLadderSpan Ladder;
		FTestDoor Door;
	};

	TEST_F(SkillScenarioTest, TwoNpcsOpenTheDoorClimbTheLadderAndSitDownInTurn)
	{
		ASSERT_GT(Corridor.Num(), 10);
		FNpc A = MakeNpc(150.f, 25.f), B = MakeNpc(50.f, 75.f);
		// 400 frames are 40 seconds. Walking from x = 150 to 1180 takes about 52 frames and the
		// 300-unit climb about 30, which leaves ample room for waiting.
		EXPECT_TRUE(Run(A, B, 400));

		EXPECT_EQ(A.Phase, PH_Seated);
		EXPECT_EQ(B.Phase, PH_Seated);
		// A single opening means the follower found the door still open; had it been shut between
		// the two, the count would be 2.
		EXPECT_EQ(Door.Opens, 1);
		EXPECT_FALSE(A.bThroughShutDoor);
		EXPECT_FALSE(B.bThroughShutDoor);
		// The follower waited its turn at both.
		EXPECT_GT(B.DoorWaits, 0);
		EXPECT_GT(B.LadderWaits, 0);
		EXPECT_EQ(A.DoorWaits, 0);
		EXPECT_EQ(A.Climbs, 1);
		EXPECT_EQ(B.Climbs, 1);
		EXPECT_FALSE(A.bOffRung);
		EXPECT_FALSE(B.bOffRung);
		// Closed once, by the last one through, and nothing of either claim is left.
		EXPECT_EQ(Door.Closes, 1);
		EXPECT_FALSE(Door.bOpen);
		for (INT T = 0; T < Table.Num(); ++T)
		{
			EXPECT_FALSE(Table.Test(T, EUB_DoorInUse)) << T;
			EXPECT_FALSE(Table.Test(T, EUB_LadderClaimed)) << T;
		}
		EXPECT_LT(A.SeatedFrame, B.SeatedFrame);
		EXPECT_EQ(A.Location, A.Chair.Location);
		EXPECT_EQ(B.Location, B.Chair.Location);
	}

	TEST_F(SkillScenarioTest, TheSameStartGivesTheSameWalkFrameForFrame)
	{
		FNpc A1 = MakeNpc(150.f, 25.f), B1 = MakeNpc(50.f, 75.f);
		Run(A1, B1, 400);
		const INT First[2] = {A1.SeatedFrame, B1.SeatedFrame};
		// The mesh, corridor and ladder are kept from the first run; the door and the edge table
		// are what the walk changes, so both are set up anew.
		Door = FTestDoor();
		MarkDoorAndLadder();
		FNpc A2 = MakeNpc(150.f, 25.f), B2 = MakeNpc(50.f, 75.f);
		Run(A2, B2, 400);
		// Without this, two runs in which A never sat would agree at -1 and pass.
		EXPECT_GT(First[0], 0);
		EXPECT_EQ(A2.SeatedFrame, First[0]);
		EXPECT_EQ(B2.SeatedFrame, First[1]);
		EXPECT_EQ(B2.DoorWaits, B1.DoorWaits);
	}
}
