// The civilian's hide search and the cover it works from: a floor with a
// square pillar in it, a threat on one side, and the spots behind the pillar
// the civilian runs to; the cover edges and shadows the pillar casts; the
// search's slot, its early ends and the other NPCs it keeps clear of; and the
// natives that reach it from script.
#include "PatternFixture.h"

#include "patterns/Civilian/BaseCivilian.h"
#include "patterns/Civilian/CivilianCover.h"

#include "NavMesh/NavMeshGrid.h"
#include "NavMesh/NavMeshHoledFloor.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace patterntest;

namespace
{
	// A floor of GX x GY squares of 100 units with the squares [HX0, HX1) x [HY0, HY1)
	// left out: a pillar. The outline list holds the outer loop walked anticlockwise and
	// the pillar's walked clockwise, so the floor lies to the left of every edge.
	struct FPillarFloor
	{
		static constexpr INT GX = 12, GY = 8, HX0 = 5, HX1 = 7, HY0 = 3, HY1 = 5;
		static INT Vertex(INT x, INT y) { return y * (GX + 1) + x; }
		static UBOOL InPillar(INT i, INT j) { return i >= HX0 && i < HX1 && j >= HY0 && j < HY1; }
		// Strictly inside the pillar's square, seen from above.
		static UBOOL InsidePillar(FLOAT X, FLOAT Y) { return X > 100.f * HX0 && X < 100.f * HX1 && Y > 100.f * HY0 && Y < 100.f * HY1; }

		static void Fill(UENavMesh& Mesh)
		{
			for (INT y = 0; y <= GY; ++y)
				for (INT x = 0; x <= GX; ++x)
					Mesh.Vertices.AddItem(FVector(100.f * x, 100.f * y, 0.f));
			for (INT j = 0; j < GY; ++j)
				for (INT i = 0; i < GX; ++i)
				{
					if (InPillar(i, j)) continue;
					const INT A = Vertex(i, j), B = Vertex(i + 1, j), C = Vertex(i + 1, j + 1), D = Vertex(i, j + 1);
					Mesh.Triangles.AddItem(navtest::MakeTriangle(Mesh, A, B, C, -1, -1, -1));
					Mesh.Triangles.AddItem(navtest::MakeTriangle(Mesh, A, C, D, -1, -1, -1));
				}
			// Neighbours across every shared edge.
			for (INT t = 0; t < Mesh.Triangles.Num(); ++t)
				for (INT k = 0; k < 3; ++k)
				{
					const INT P = Mesh.Triangles(t).V[k], Q = Mesh.Triangles(t).V[(k + 1) % 3];
					for (INT u = 0; u < Mesh.Triangles.Num(); ++u)
						for (INT m = 0; m < 3 && u != t; ++m)
							if (Mesh.Triangles(u).V[m] == Q && Mesh.Triangles(u).V[(m + 1) % 3] == P) Mesh.Triangles(t).N[k] = u;
				}
			Mesh.TableSize = UENavMesh::TableBytesFor(Mesh.Triangles.Num());
			auto Add = [&](INT A, INT B, INT Kind) {
				Mesh.Edges.AddItem(A);
				Mesh.Edges.AddItem(B);
				Mesh.Edges.AddItem(Kind);
			};
			const INT Outer[4][2] = {{0, 0}, {GX, 0}, {GX, GY}, {0, GY}};
			for (INT c = 0; c < 4; ++c)
			{
				const INT* From = Outer[c];
				const INT* To = Outer[(c + 1) % 4];
				const INT Steps = std::abs(To[0] - From[0]) + std::abs(To[1] - From[1]);
				const INT DX = (To[0] - From[0]) / Steps, DY = (To[1] - From[1]) / Steps;
				for (INT s = 0; s < Steps; ++s) Add(Vertex(From[0] + s * DX, From[1] + s * DY), Vertex(From[0] + (s + 1) * DX, From[1] + (s + 1) * DY), 0);
			}
			// The pillar, front face first (the face towards the low X side).
			Add(Vertex(HX0, HY0), Vertex(HX0, HY0 + 1), 0);
			Add(Vertex(HX0, HY0 + 1), Vertex(HX0, HY1), 0);
			Add(Vertex(HX0, HY1), Vertex(HX0 + 1, HY1), 0);
			Add(Vertex(HX0 + 1, HY1), Vertex(HX1, HY1), 0);
			Add(Vertex(HX1, HY1), Vertex(HX1, HY1 - 1), 0);
			Add(Vertex(HX1, HY1 - 1), Vertex(HX1, HY0), 0);
			Add(Vertex(HX1, HY0), Vertex(HX1 - 1, HY0), 0);
			Add(Vertex(HX1 - 1, HY0), Vertex(HX0, HY0), 0);
		}
	};

	// The line of sight from A to B crosses the pillar's square (sampled finely enough
	// for 100-unit squares).
	UBOOL PillarBlocks(const FVector& A, const FVector& B)
	{
		for (INT s = 1; s < 400; ++s)
		{
			const FVector P = A + (B - A) * (s / 400.f);
			if (FPillarFloor::InsidePillar(P.X, P.Y)) return 1;
		}
		return 0;
	}

	const FVector ThreatAt(200.f, 400.f, 40.f);


	class CivilianHideTest : public PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			FPillarFloor::Fill(*Mesh);
			Civilian = AddPatternNpc<ABaseCivilian>(0.f);
			Npcs[0]->NavMesh = Mesh;
			Npcs[0]->Pawn->Location = FVector(400.f, 150.f, 40.f);
			Threat = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Threat->Location = ThreatAt;
			Threat->Health = 100;
		}
		// Frames until the latent search ends; false when it is still running after Limit.
		UBOOL PumpSearch(INT Limit = 40)
		{
			for (INT i = 0; i < Limit && Civilian->LatentAction; ++i) PatternFrame();
			return Civilian->LatentAction == 0;
		}
		UENavMesh* Mesh = nullptr;
		ABaseCivilian* Civilian = nullptr;
		AEAIPawn* Threat = nullptr;
	};

	TEST_F(CivilianHideTest, ThePillarsFacesAwayFromTheThreatMakeOnePolylineWithItsFrontCornersAsEnds)
	{
		TArray<FCoverEdge> Edges;
		appComputeCoverEdges(*Mesh, ThreatAt, Edges);
		ASSERT_EQ(1, Edges.Num()) << "the outer walls face the threat, the pillar's front face does too";
		const FCoverEdge& E = Edges(0);
		using F = FPillarFloor;
		const INT Expected[] = {F::Vertex(5, 5), F::Vertex(6, 5), F::Vertex(7, 5), F::Vertex(7, 4), F::Vertex(7, 3), F::Vertex(6, 3), F::Vertex(5, 3)};
		ASSERT_EQ(7, E.Polyline.Num());
		for (INT i = 0; i < 7; ++i) EXPECT_EQ(Expected[i], E.Polyline(i)) << i;
		EXPECT_EQ(F::Vertex(5, 5), E.CornerA);
		EXPECT_EQ(F::Vertex(5, 3), E.CornerC);
		EXPECT_EQ(F::Vertex(5, 4), E.SideA) << "the front face turns back sharply: a corner to slip round";
		EXPECT_EQ(F::Vertex(5, 4), E.SideC);
		EXPECT_EQ(1, E.SideFlagA);
		EXPECT_LT(E.SideNormalA.Y, 0.f) << "turned towards the polyline";
		EXPECT_GT(E.SideNormalC.Y, 0.f);

		// A threat straight behind the pillar sees the other faces instead.
		appComputeCoverEdges(*Mesh, FVector(1100.f, 400.f, 0.f), Edges);
		ASSERT_EQ(1, Edges.Num());
		EXPECT_EQ(F::Vertex(7, 3), Edges(0).CornerA);
		EXPECT_EQ(F::Vertex(7, 5), Edges(0).CornerC);

		// Outline records naming no vertex of the mesh are skipped, not read.
		Mesh->Edges.AddItem(100000);
		Mesh->Edges.AddItem(-4);
		Mesh->Edges.AddItem(0);
		appComputeCoverEdges(*Mesh, ThreatAt, Edges);
		EXPECT_EQ(1, Edges.Num());
	}

	TEST_F(CivilianHideTest, AShadowIsTheStrictConeBehindTheFacesAwayFromTheThreat)
	{
		TArray<FCoverEdge> Edges;
		appComputeCoverEdges(*Mesh, ThreatAt, Edges);
		struct FCase
		{
			FVector X;
			UBOOL bShadowed;
		} const Cases[] = {
			{FVector(900.f, 380.f, 0.f), 1},  // behind, off the line through the back face's middle vertex
			{FVector(1150.f, 300.f, 0.f), 1}, // far behind, low side
			{FVector(900.f, 700.f, 0.f), 0},  // beside the cone
			{FVector(400.f, 400.f, 0.f), 0},  // between the threat and the pillar
			{FVector(900.f, 150.f, 0.f), 0},  // below the cone
			{FVector(200.f, 400.f, 0.f), 0},  // the threat itself
		};
		for (const FCase& C : Cases)
		{
			TArray<INT> Found;
			Found.AddItem(77);
			const UBOOL bShadowed = appGetShadowEdges(*Mesh, C.X, ThreatAt, Edges, Found);
			EXPECT_EQ(C.bShadowed, bShadowed) << C.X.X << ',' << C.X.Y;
			EXPECT_EQ(C.bShadowed ? 1 : 0, Found.Num()) << "the list starts empty and holds each edge once";
			// The geometry agrees: the pillar stands in the way exactly for the shadowed ones.
			EXPECT_EQ(C.bShadowed, PillarBlocks(ThreatAt, C.X)) << C.X.X << ',' << C.X.Y;
		}
		TArray<INT> Found;
		TArray<INT> Filter;
		Filter.AddItem(0);
		EXPECT_FALSE(appGetShadowEdges(*Mesh, FVector(900.f, 380.f, 0.f), ThreatAt, Edges, Found, &Filter))
			<< "a filter naming neither end skips the edge";
		Filter.AddItem(FPillarFloor::Vertex(5, 3));
		EXPECT_TRUE(appGetShadowEdges(*Mesh, FVector(900.f, 380.f, 0.f), ThreatAt, Edges, Found, &Filter));
	}

	TEST(CivilianCornerOffset, TheCornerOffsetStaysFiniteForStraightAndFoldedCorners)
	{
		struct FCase
		{
			FVector Direction;
			FLOAT Expected;
		} const Cases[] = {
			{FVector(0.f, 1.f, 0.f), 70.f}, // a right angle: 35 / tan 45 + 35
			{FVector(0.5f, std::sqrt(0.75f), 0.f), 35.f / std::tan(3.14159265f / 6.f) + 35.f},
			{FVector(-1.f, 0.f, 0.f), 35.25f}, // folded back: the cosine is kept off -1
		};
		for (const FCase& C : Cases) EXPECT_NEAR(C.Expected, appCornerOffset(C.Direction, FVector(1.f, 0.f, 0.f)), 0.05f) << C.Direction.X;
		const FLOAT Straight = appCornerOffset(FVector(1.f, 0.f, 0.f), FVector(1.f, 0.f, 0.f));
		EXPECT_TRUE(std::isfinite(Straight));
		EXPECT_GT(Straight, 1000.f);
	}

	TEST_F(CivilianHideTest, AnAlarmedCivilianInSightOfTheThreatHidesBehindThePillar)
	{
		ASSERT_FALSE(PillarBlocks(ThreatAt, Npcs[0]->Pawn->Location)) << "the fixture starts in sight";
		FAIEvent Alarm = Event(122, Threat->Location, Threat);
		Civilian->EventCallBack(Alarm, Npcs[0]);
		EXPECT_EQ(CLT_HideFromThreat, Civilian->LatentAction);
		ASSERT_TRUE(PumpSearch());
		ASSERT_TRUE(Civilian->LatentFlags & PLT_Success);
		const FVector Spot = Civilian->Destination;
		EXPECT_TRUE(PillarBlocks(ThreatAt, Spot)) << Spot.X << ',' << Spot.Y;
		EXPECT_FALSE(FPillarFloor::InsidePillar(Spot.X, Spot.Y));
		EXPECT_GT(Spot.X, 700.f) << "past the pillar's far face";
		EXPECT_NE(-1, Civilian->HideVertex);
		EXPECT_EQ(nullptr, Manager->CivilianSlotPawn) << "the slot is free once the spot is chosen";
		EXPECT_FLOAT_EQ(0.9f, Npcs[0]->Pawn->SpeedFactor);
		UEGoal* Head = Npcs[0]->GoalList->Head;
		ASSERT_NE(nullptr, Head);
		EXPECT_EQ(GOAL_MoveTo, Head->GoalType);
		EXPECT_EQ(FName(TEXT("Hide")), Head->GoalName);
		EXPECT_EQ(Spot, Head->GoalLocation);
		EXPECT_EQ(CB_Hiding, Civilian->CivilianBehaviour);

		// The same map, the same spot: the search has no hidden order.
		const FVector First = Spot;
		Civilian->StartHideFromThreat(Threat, FVector(0.f, 0.f, 0.f), 0);
		ASSERT_TRUE(PumpSearch());
		EXPECT_EQ(First, Civilian->Destination);
	}

	TEST_F(CivilianHideTest, TheSearchsEndsFollowWhereThePawnStandsAndWhoElseIsAbout)
	{
		enum EOutcome
		{
			Hidden,          // success, a spot out of sight
			AlreadyHidden,   // failure at once, the start value kept
			NoSpot,          // failure, the destination zeroed
		};
		struct FCase
		{
			const char* Name;
			FVector PawnAt;
			UBOOL bSearchOn;
			UBOOL bOtherAtSpot; // another NPC stands on the spot the plain search picks
			UBOOL bNoThreat;
			EOutcome Outcome;
			INT MaxFrames;
		} const Cases[] = {
			{"in sight", FVector(400.f, 150.f, 40.f), 0, 0, 0, Hidden, 40},
			{"already behind the pillar", FVector(900.f, 380.f, 40.f), 0, 0, 0, AlreadyHidden, 2},
			{"behind it, searching on: its own shadow is skipped", FVector(900.f, 380.f, 40.f), 1, 0, 0, NoSpot, 40},
			{"the spot is taken", FVector(400.f, 150.f, 40.f), 0, 1, 0, NoSpot, 40},
			{"no threat", FVector(400.f, 150.f, 40.f), 0, 0, 1, NoSpot, 1},
		};
		FVector Plain;
		{
			Civilian->StartHideFromThreat(Threat, FVector(0.f, 0.f, 0.f), 0);
			ASSERT_TRUE(PumpSearch());
			Plain = Civilian->Destination;
		}
		ABaseCivilian* Other = AddPatternNpc<ABaseCivilian>(0.f);
		(void)Other;
		for (const FCase& C : Cases)
		{
			Npcs[0]->Pawn->Location = C.PawnAt;
			Npcs[0]->PawnTriangle = -1;
			Npcs[1]->Pawn->Location = C.bOtherAtSpot ? Plain : FVector(100.f, 700.f, 40.f);
			Civilian->HideVertex = 5;
			const FVector Start(1.f, 2.f, 3.f);
			Civilian->StartHideFromThreat(C.bNoThreat ? nullptr : Threat, Start, C.bSearchOn);
			EXPECT_TRUE(PumpSearch(C.MaxFrames)) << C.Name;
			const UBOOL bSuccess = (Civilian->LatentFlags & PLT_Success) != 0;
			switch (C.Outcome)
			{
			case Hidden:
				EXPECT_TRUE(bSuccess) << C.Name;
				EXPECT_TRUE(PillarBlocks(ThreatAt, Civilian->Destination)) << C.Name;
				break;
			case AlreadyHidden:
				EXPECT_FALSE(bSuccess) << C.Name;
				EXPECT_EQ(Start, Civilian->Destination) << C.Name;
				EXPECT_EQ(-1, Civilian->HideVertex) << C.Name;
				break;
			case NoSpot:
				EXPECT_FALSE(bSuccess) << C.Name;
				EXPECT_TRUE(Civilian->Destination.IsZero()) << C.Name;
				EXPECT_EQ(-1, Civilian->HideVertex) << C.Name;
				break;
			}
			EXPECT_EQ(nullptr, Manager->CivilianSlotPawn) << C.Name;
		}
	}

	TEST_F(CivilianHideTest, TheSightStepDropsTheSpotsTheThreatSeesAndFailsWhenNoneIsLeft)
	{
		struct FCase
		{
			const char* Name;
			std::vector<FVector> Spots;
			INT Left; // -1: the search fails
		} const Cases[] = {
			{"one seen, one behind the pillar", {FVector(400.f, 700.f, 5.f), FVector(900.f, 380.f, 5.f)}, 1},
			{"all seen", {FVector(400.f, 700.f, 5.f), FVector(300.f, 150.f, 5.f)}, -1},
			{"all behind", {FVector(900.f, 380.f, 5.f), FVector(1000.f, 420.f, 5.f)}, 2},
		};
		for (const FCase& C : Cases)
		{
			Civilian->StartHideFromThreat(Threat, FVector(1.f, 1.f, 1.f), 0);
			Civilian->MoveThreatLocation = ThreatAt;
			appComputeCoverEdges(*Mesh, ThreatAt, Civilian->HideCoverEdges);
			for (const FVector& Spot : C.Spots)
			{
				FHideCandidate Candidate;
				Candidate.Point = Spot;
				Civilian->MoveSteps.AddItem(Candidate);
			}
			Civilian->MoveStepIndex = 4;
			Civilian->PollHideFromThreat();
			if (C.Left < 0)
			{
				EXPECT_EQ(0, Civilian->LatentAction) << C.Name;
				EXPECT_FALSE(Civilian->LatentFlags & PLT_Success) << C.Name;
				EXPECT_TRUE(Civilian->Destination.IsZero()) << C.Name;
				continue;
			}
			EXPECT_EQ(CLT_HideFromThreat, Civilian->LatentAction) << C.Name;
			EXPECT_EQ(5, Civilian->MoveStepIndex) << C.Name;
			ASSERT_EQ(C.Left, Civilian->MoveSteps.Num()) << C.Name;
			for (const FHideCandidate& Kept : Civilian->MoveSteps) EXPECT_TRUE(PillarBlocks(ThreatAt, Kept.Point)) << C.Name;
		}
	}

	TEST_F(CivilianHideTest, ARouteIsUnsafeOnALadderOrWhenItTurnsBackCloseToTheThreat)
	{
		const FVector T(0.f, 0.f, 0.f);
		auto Points = [](std::initializer_list<FVector> L) {
			TArray<FVector> Out;
			for (const FVector& V : L) Out.AddItem(V);
			return Out;
		};
		TArray<INT> Plain;
		Plain.AddItem(2);
		TArray<INT> Ladder;
		Ladder.AddItem(3);
		Mesh->Triangles(3).Flags |= NTF_Avoided;
		struct FCase
		{
			const char* Name;
			TArray<FVector> Way;
			const TArray<INT>* Corridor;
			UBOOL bLadders;
			UBOOL bSafe;
		} const Cases[] = {
			{"straight away", Points({FVector(100, 0, 0), FVector(300, 0, 0), FVector(600, 0, 0)}), &Plain, 0, 1},
			{"back past the threat", Points({FVector(300, 0, 0), FVector(200, 50, 0), FVector(-300, 50, 0)}), &Plain, 0, 0},
			{"back, but wide of it", Points({FVector(300, 0, 0), FVector(200, 150, 0), FVector(-300, 150, 0)}), &Plain, 0, 1},
			{"over a ladder", Points({FVector(100, 0, 0), FVector(600, 0, 0)}), &Ladder, 0, 0},
			{"over a ladder, allowed", Points({FVector(100, 0, 0), FVector(600, 0, 0)}), &Ladder, 1, 1},
		};
		for (const FCase& C : Cases) EXPECT_EQ(C.bSafe, Civilian->IsRouteSafe(T, *C.Corridor, C.Way, C.bLadders)) << C.Name;
		Mesh->Triangles(3).Flags &= ~NTF_Avoided;
	}

	TEST_F(CivilianHideTest, WhileAnotherNpcPlansTheSearchWaitsAtItsFirstStep)
	{
		AddPatternNpc<ABaseCivilian>(0.f);
		Manager->CivilianSlotPawn = Npcs[1]->Pawn;
		Civilian->StartHideFromThreat(Threat, FVector(0.f, 0.f, 0.f), 0);
		for (INT i = 0; i < 5; ++i) PatternFrame();
		EXPECT_EQ(CLT_HideFromThreat, Civilian->LatentAction);
		EXPECT_EQ(0, Civilian->MoveStepIndex);
		EXPECT_EQ(0, Civilian->MoveSteps.Num());
		Manager->CivilianSlotPawn = nullptr;
		PatternFrame();
		EXPECT_EQ(Npcs[0]->Pawn, Manager->CivilianSlotPawn) << "claimed";
		EXPECT_TRUE(PumpSearch());
		EXPECT_TRUE(Civilian->LatentFlags & PLT_Success);
		EXPECT_EQ(nullptr, Manager->CivilianSlotPawn);
	}

	TEST_F(CivilianHideTest, AStartResetsAnOldSearchAndAStrayStepEndsIt)
	{
		Civilian->MoveFlags = HMF_PreferFar;
		Civilian->StartHideFromThreat(Threat, FVector(7.f, 8.f, 9.f), 1);
		EXPECT_EQ(HMF_SearchOn | HMF_Direction | HMF_PassBy, Civilian->MoveFlags & 0xFu);
		EXPECT_EQ(FVector(7.f, 8.f, 9.f), Civilian->Destination);
		EXPECT_EQ(0, Civilian->MoveStepIndex);
		Civilian->MoveStepIndex = 99;
		Civilian->PollHideFromThreat();
		EXPECT_EQ(0, Civilian->LatentAction);
		EXPECT_FALSE(Civilian->LatentFlags & PLT_Success);
	}
}

namespace
{
	// Generated floors with holes: wherever a civilian in the threat's sight finds a
	// spot, the straight view from the threat to it leaves the floor (a hole or the
	// outline stands between), and the spot itself lies on the floor.
	class CivilianHideGeneratedTest : public PatternTest
	{
	};

	TEST_F(CivilianHideGeneratedTest, OnGeneratedFloorsTheSpotIsOutOfTheThreatsSight)
	{
		INT Hidden = 0;
		INT Tried = 0;
		for (DWORD Seed = 1; Seed <= 12; ++Seed)
		{
			std::mt19937 Random(Seed);
			UENavMesh* Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::GenerateHoledFloor(*Mesh, Random, 12, 10, 6);
			Mesh->Edges.Empty();
			for (INT e = 0; e + 1 < Mesh->BorderEdges.Num(); e += 2)
			{
				Mesh->Edges.AddItem(Mesh->BorderEdges(e));
				Mesh->Edges.AddItem(Mesh->BorderEdges(e + 1));
				Mesh->Edges.AddItem(0);
			}
			const navtest::FMeshOutline Outline(*Mesh);
			ABaseCivilian* Civilian = AddPatternNpc<ABaseCivilian>(0.f);
			AEAIController* Mind = Npcs.back();
			Mind->NavMesh = Mesh;
			AEAIPawn* Threat = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			// A threat and a civilian in its sight, well apart and clear of the outline's corners.
			FVector ThreatAt, PawnAt;
			UBOOL bFound = 0;
			for (INT Attempt = 0; Attempt < 200 && !bFound; ++Attempt)
			{
				ThreatAt = navtest::RandomPointOnMesh(*Mesh, Random, 0.f);
				PawnAt = navtest::RandomPointOnMesh(*Mesh, Random, 0.f);
				bFound = (ThreatAt - PawnAt).Size2D() > 300.f && Outline.SegmentOnMesh(navtest::Flat(ThreatAt), navtest::Flat(PawnAt))
					&& Outline.Clearance(navtest::Flat(ThreatAt), navtest::Flat(PawnAt)) > 2.0;
			}
			ASSERT_TRUE(bFound) << "seed " << Seed;
			Threat->Location = ThreatAt;
			Mind->Pawn->Location = PawnAt;
			Mind->Pawn->CollisionHeight = 0.f;
			Mind->PawnTriangle = -1;
			Civilian->StartHideFromThreat(Threat, FVector(0.f, 0.f, 0.f), 0);
			for (INT i = 0; i < 60 && Civilian->LatentAction; ++i) PatternFrame();
			ASSERT_EQ(0, Civilian->LatentAction) << "seed " << Seed << ": the search ends";
			++Tried;
			if (!(Civilian->LatentFlags & PLT_Success)) continue;
			const FVector Spot = Civilian->Destination;
			EXPECT_TRUE(Outline.OnMesh(navtest::Flat(Spot), 1e-2)) << "seed " << Seed;
			if (Outline.Clearance(navtest::Flat(ThreatAt), navtest::Flat(Spot)) < 1.0) continue; // a grazing view: rounding decides
			EXPECT_FALSE(Outline.SegmentOnMesh(navtest::Flat(ThreatAt), navtest::Flat(Spot)))
				<< "seed " << Seed << ": spot " << Spot.X << ',' << Spot.Y << " seen from " << ThreatAt.X << ',' << ThreatAt.Y;
			++Hidden;
			// The same floor, the same spot.
			Mind->Pawn->Location = PawnAt;
			Civilian->StartHideFromThreat(Threat, FVector(0.f, 0.f, 0.f), 0);
			for (INT i = 0; i < 60 && Civilian->LatentAction; ++i) PatternFrame();
			EXPECT_EQ(Spot, Civilian->Destination) << "seed " << Seed;
		}
		EXPECT_EQ(12, Tried);
		EXPECT_GE(Hidden, 6) << "most generated floors have a hole to hide behind";
	}
}
