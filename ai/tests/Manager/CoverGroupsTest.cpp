// Cover groups: the requests that make and join a group, the frames for which
// a result counts, and the cover worked out over a generated floor of
// 100-unit squares with one square left out as a pillar.
//
//   y = 500 +-------------------+
//           |                   |
//   y = 300 |       +---+       |
//           |       |///|       |   pillar: x 200..300, y 200..300
//   y = 200 |       +---+       |
//           |                   |
//   y = 0   +-------------------+
//          x = 0               500
#include "../NavMesh/NavMeshFixture.h"

#include "ai/Manager/EAIManager.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace covergrouptest
{
	using navtest::NewMesh;

	constexpr INT GX = 5;
	constexpr INT Wall = 6;
	constexpr INT LowWall = 2;

	INT Vertex(INT x, INT y) { return y * (GX + 1) + x; }

	class CoverGroupsTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Mesh = NewMesh();
			navtest::FillGrid(*Mesh, GX, GX);
			const INT Pillar = 2 * GX + 2;
			Mesh->Triangles(2 * Pillar).bEnabled = 0;
			Mesh->Triangles(2 * Pillar + 1).bEnabled = 0;
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			SetKinds([](INT, INT) { return Wall; });
		}
		void TearDown() override
		{
			delete Mesh;
			coretest::ObjectSystemTest::TearDown();
		}
		// The outline as {vertex, vertex, kind} triples, as the build classifies it.
		void SetKinds(const std::function<INT(INT, INT)>& KindOf)
		{
			Mesh->Edges.Empty();
			for (INT e = 0; e + 1 < Mesh->BorderEdges.Num(); e += 2)
			{
				const INT A = Mesh->BorderEdges(e), B = Mesh->BorderEdges(e + 1);
				for (INT V : {A, B, KindOf(A, B)}) Mesh->Edges.AddItem(V);
			}
		}
		std::vector<std::vector<INT>> Polylines(const FVector& Threat)
		{
			FCoverGroups Groups;
			Groups.ComputeCoverEdges(Mesh->Vertices, Mesh->Edges, Threat, Edges);
			std::vector<std::vector<INT>> Out;
			for (const FCoverEdge& R : Edges) Out.push_back(navtest::Items(R.Polyline));
			return Out;
		}
		static UBOOL Joins(INT A, INT B, INT P, INT Q) { return (A == P && B == Q) || (A == Q && B == P); }

		UENavMesh* Mesh = nullptr;
		TArray<FCoverEdge> Edges;
	};

	// From the south the pillar hides its far face: the run over its three
	// hidden sides is cut back at both sharp corners to the north face, whose
	// ends keep the points inside the corners they were cut from.
	TEST_F(CoverGroupsTest, APillarHidesItsFarFaceFromAThreatBeforeIt)
	{
		const FVector Threat(250.f, 50.f, 0.f);
		const std::vector<std::vector<INT>> Lines = Polylines(Threat);
		const FCoverEdge* Face = nullptr;
		for (const FCoverEdge& R : Edges)
			if (R.Polyline.Num() == 2 && Joins(R.CornerA, R.CornerC, Vertex(2, 3), Vertex(3, 3))) Face = &R;
		ASSERT_NE(Face, nullptr) << "the pillar's north face is no cover record";
		EXPECT_EQ(Face->CornerA, Vertex(2, 3));
		EXPECT_EQ(Face->CornerC, Vertex(3, 3));
		EXPECT_EQ(Face->NextA, Vertex(3, 3));
		EXPECT_EQ(Face->SideA, Vertex(2, 2));
		EXPECT_EQ(Face->SideC, Vertex(3, 2));
		EXPECT_EQ(Face->SideFlagA, 1);
		EXPECT_EQ(Face->SideFlagC, 1);
		EXPECT_EQ(Face->EndKindA, Wall);
		EXPECT_NEAR(Face->OffsetA.X, 235.f, 1e-3f);
		EXPECT_NEAR(Face->OffsetA.Y, 235.f, 1e-3f);
		EXPECT_NEAR(Face->OffsetC.X, 265.f, 1e-3f);
		EXPECT_NEAR(Face->OffsetC.Y, 235.f, 1e-3f);
		EXPECT_TRUE(Face->Reserved.IsZero());
		for (const FVector* D : {&Face->ThreatDirA, &Face->ThreatDirC}) EXPECT_NEAR(D->Size(), 1.f, 1e-4f);
		const FVector ExpectedDirA = (FVector(200.f, 300.f, 0.f) - Threat).SafeNormal();
		EXPECT_NEAR(Face->ThreatDirA.X, ExpectedDirA.X, 1e-4f);
		// Across the threat's sight line, turned back over the face.
		EXPECT_NEAR(Face->SideNormalA | Face->ThreatDirA, 0.f, 1e-4f);
		EXPECT_GT(Face->SideNormalA.X, 0.f);
		EXPECT_LT(Face->SideNormalC.X, 0.f);
		// Nothing on the pillar's near face, nor along the floor's outer edge facing the threat.
		for (const FCoverEdge& R : Edges)
			for (INT k = 0; k + 1 < R.Polyline.Num(); ++k)
			{
				EXPECT_FALSE(Joins(R.Polyline(k), R.Polyline(k + 1), Vertex(2, 2), Vertex(3, 2))) << "the near face hides nothing";
				EXPECT_FALSE(Joins(R.Polyline(k), R.Polyline(k + 1), Vertex(0, 0), Vertex(1, 0)));
			}
	}

	// Seen from the south-west the pillar hides its north and east faces. Both
	// lie across the threat's sight, so the run keeps both though its ends
	// are sharp corners; only a face seen edge-on is cut away.
	TEST_F(CoverGroupsTest, ACornerSeenAcrossKeepsBothFaces)
	{
		Polylines(FVector(100.f, 50.f, 0.f));
		const FCoverEdge* Corner = nullptr;
		for (const FCoverEdge& R : Edges)
			if (R.Polyline.Num() == 3) Corner = &R;
		ASSERT_NE(Corner, nullptr);
		EXPECT_EQ(navtest::Items(Corner->Polyline), (std::vector<INT>{Vertex(2, 3), Vertex(3, 3), Vertex(3, 2)}));
		EXPECT_EQ(Corner->SideFlagA, 1);
		EXPECT_EQ(Corner->SideFlagC, 1);
		EXPECT_TRUE(Corner->OffsetA.IsZero());
		EXPECT_TRUE(Corner->OffsetC.IsZero());
	}

	// Open edges and drops never hide: one of them on the pillar's far face
	// breaks the run there, leaving its two hidden sides as runs of their own.
	TEST_F(CoverGroupsTest, OpenEdgesAndDropsNeverHide)
	{
		struct Case { INT FaceKind; size_t PillarRuns; };
		for (const Case& C : {Case{Wall, 1}, Case{LowWall, 1}, Case{1, 2}, Case{16, 2}})
		{
			SCOPED_TRACE(C.FaceKind);
			SetKinds([&](INT A, INT B) { return Joins(A, B, Vertex(2, 3), Vertex(3, 3)) ? C.FaceKind : Wall; });
			Polylines(FVector(250.f, 50.f, 0.f));
			size_t PillarRuns = 0;
			for (const FCoverEdge& R : Edges)
			{
				UBOOL bPillar = 0;
				for (INT k = 0; k + 1 < R.Polyline.Num(); ++k)
				{
					EXPECT_FALSE(C.FaceKind <= 1 || C.FaceKind == 16 ? Joins(R.Polyline(k), R.Polyline(k + 1), Vertex(2, 3), Vertex(3, 3))
																	  : 0);
					bPillar |= R.Polyline(k) == Vertex(2, 3) || R.Polyline(k) == Vertex(3, 3) || R.Polyline(k) == Vertex(2, 2);
				}
				PillarRuns += bPillar;
			}
			EXPECT_EQ(PillarRuns, C.PillarRuns);
		}
	}

	// The floor's south edge hides the floor from a threat beyond it. At its
	// ends the outline turns inward, not back: the side vertex stays only for
	// a plain low wall.
	TEST_F(CoverGroupsTest, AStraightWallKeepsItsSideVertexOnlyAsALowWall)
	{
		struct Case { INT Kind; UBOOL bSideKept; };
		for (const Case& C : {Case{LowWall, 1}, Case{Wall, 0}, Case{LowWall | 0x20, 0}, Case{LowWall | 0x40, 0}, Case{14, 0}})
		{
			SCOPED_TRACE(C.Kind);
			SetKinds([&](INT, INT) { return C.Kind; });
			Polylines(FVector(250.f, -1000.f, 0.f));
			const FCoverEdge* South = nullptr;
			for (const FCoverEdge& R : Edges)
				if (R.Polyline.Num() == GX + 1) South = &R;
			ASSERT_NE(South, nullptr);
			ASSERT_TRUE(Joins(South->CornerA, South->CornerC, Vertex(0, 0), Vertex(GX, 0)));
			// Along the border's own order, west to east.
			EXPECT_EQ(South->CornerA, Vertex(0, 0));
			for (INT k = 0; k <= GX; ++k) EXPECT_EQ(South->Polyline(k), Vertex(k, 0));
			EXPECT_EQ(South->SideFlagA, 0);
			EXPECT_EQ(South->SideFlagC, 0);
			EXPECT_EQ(South->SideA, C.bSideKept ? Vertex(0, 1) : -1);
			EXPECT_EQ(South->SideC, C.bSideKept ? Vertex(GX, 1) : -1);
			EXPECT_TRUE(South->OffsetA.IsZero());
			EXPECT_EQ(South->EndKindC, C.Kind);
		}
	}

	// Stored edge lists are not trusted: a triple naming a vertex the mesh
	// lacks is passed over, and what stands on either side of it still counts.
	TEST_F(CoverGroupsTest, ATripleNamingAMissingVertexIsPassedOver)
	{
		const std::vector<std::vector<INT>> Good = Polylines(FVector(250.f, 50.f, 0.f));
		struct Case { INT A, B; };
		for (const Case& C : {Case{-1, 3}, Case{3, 9999}, Case{1 << 30, -7}})
		{
			SCOPED_TRACE(C.A);
			for (INT V : {C.A, C.B, Wall}) Mesh->Edges.InsertItem(V, 0);
			EXPECT_EQ(Polylines(FVector(250.f, 50.f, 0.f)), Good);
			Mesh->Edges.Remove(0, 3);
		}
		// A list cut short ends at its last whole triple.
		Mesh->Edges.AddItem(Vertex(1, 1));
		EXPECT_EQ(Polylines(FVector(250.f, 50.f, 0.f)), Good);
	}

	class CoverGroupRequestTest : public CoverGroupsTest
	{
	protected:
		void SetUp() override
		{
			CoverGroupsTest::SetUp();
			Manager = ::ConstructObject<AEAIManager>(AEAIManager::StaticClass(), GTransientPackage);
			Manager->FrameOverride = 10;
			for (AActor*& A : Actors) A = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Actors[0]->Location = FVector(250.f, 50.f, 0.f);
			Other = NewMesh();
		}
		void TearDown() override
		{
			delete Other;
			CoverGroupsTest::TearDown();
		}
		FCoverGroup* Ask(AActor* Pattern, UENavMesh* On, AActor* Threat, INT Kind)
		{
			return Manager->RequestCoverGroup(Pattern, On, nullptr, Threat, 4000.f, 180.f, 1, Kind);
		}
		AEAIManager* Manager = nullptr;
		AActor* Actors[4] = {};
		UENavMesh* Other = nullptr;
	};

	TEST_F(CoverGroupRequestTest, RequestsJoinTheGroupOfTheirThreatAndKind)
	{
		AActor* Threat = Actors[0];
		AActor* P1 = Actors[1];
		AActor* P2 = Actors[2];
		EXPECT_EQ(Ask(P1, Mesh, Threat, 0), nullptr) << "a new group is no hit";
		ASSERT_EQ(Manager->CoverGroups.Groups.Num(), 1);
		const FCoverGroup& G = Manager->CoverGroups.Groups(0);
		EXPECT_EQ(G.GroupFlags, CGF_FirstFlag);
		EXPECT_EQ(G.ViewDistance, 4000.f);
		EXPECT_EQ(G.ComputedFrame, 0);

		struct Case { AActor* Pattern; UENavMesh* On; INT Kind; INT Groups, Meshes, Requesters; UBOOL bHit; };
		const Case Cases[] = {
			{P2, Mesh, 0, 1, 1, 2, 1},      // same threat, kind and mesh: only the requester is new
			{P2, Mesh, 0, 1, 1, 2, 1},      // and only once
			{P1, Other, 0, 1, 2, 2, 1},     // another mesh joins the group
			{P1, Mesh, 1, 2, 2, 2, 0},      // the other kind is a group of its own
			{nullptr, Mesh, 0, 2, 2, 2, 0}, // no pattern, no request
			{P1, nullptr, 1, 2, 2, 2, 1},   // a hit without a mesh lists no null mesh
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(&C - Cases);
			FCoverGroup* Hit = Ask(C.Pattern, C.On, Threat, 0 + C.Kind);
			EXPECT_EQ(Hit != nullptr, C.bHit);
			ASSERT_EQ(Manager->CoverGroups.Groups.Num(), C.Groups);
			const FCoverGroup& First = Manager->CoverGroups.Groups(0);
			INT Meshes = First.Meshes.Num();
			for (const FCoverMesh& M : First.Meshes) Meshes -= M.Mesh == nullptr;
			EXPECT_EQ(Meshes, C.Meshes);
			EXPECT_EQ(First.Requesters.Num(), C.Requesters);
		}
		EXPECT_EQ(Manager->CoverGroups.Groups(1).GroupFlags, CGF_FirstFlag | CGF_SecondList);
		EXPECT_EQ(Ask(P1, Mesh, nullptr, 0), nullptr);
		EXPECT_EQ(Manager->CoverGroups.Groups.Num(), 2) << "no threat, no group";
	}

	// A result counts for the frame it was computed in and the next; groups
	// take turns, so with two each is recomputed every other step.
	TEST_F(CoverGroupRequestTest, AResultCountsForItsFrameAndTheNextOnly)
	{
		AActor* Threat = Actors[0];
		Ask(Actors[1], Mesh, Threat, 0);
		Ask(Actors[1], Mesh, Threat, 1);
		Mesh->AltEdges = Mesh->Edges;
		const FCoverMesh* Found = nullptr;
		EXPECT_FALSE(Manager->FindCoverGroupEntry(Mesh, Threat, 0, Found)) << "never computed";
		Manager->StepCoverGroups();
		ASSERT_TRUE(Manager->FindCoverGroupEntry(Mesh, Threat, 0, Found));
		EXPECT_EQ(Found->Mesh, Mesh);
		EXPECT_GT(Found->CoverEdges.Num(), 0);
		EXPECT_FALSE(Manager->FindCoverGroupEntry(Mesh, Threat, 1, Found)) << "the kind 1 group waits its turn";
		EXPECT_FALSE(Manager->FindCoverGroupEntry(Other, Threat, 0, Found)) << "a mesh not asked for";
		struct Case { QWORD Frame; UBOOL bKind0, bKind1; UBOOL bStep; };
		const Case Cases[] = {
			{11, 1, 0, 0},
			{12, 0, 0, 0},
			{12, 0, 1, 1}, // the step computes the kind 1 group
			{14, 1, 0, 1}, // and then the kind 0 group again
			{16, 0, 1, 1},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Frame);
			Manager->FrameOverride = C.Frame;
			if (C.bStep) Manager->StepCoverGroups();
			EXPECT_EQ(Manager->FindCoverGroupEntry(Mesh, Threat, 0, Found), C.bKind0);
			EXPECT_EQ(Manager->FindCoverGroupEntry(Mesh, Threat, 1, Found), C.bKind1);
		}
	}

	// A group goes with its threat; a dead player is hidden from nowhere, so
	// his group's cover is emptied though the group is still current.
	TEST_F(CoverGroupRequestTest, GroupsGoWithTheirThreatAndADeadPlayerLeavesNoCover)
	{
		APawn* Player = ::ConstructObject<APawn>(APawn::StaticClass(), GTransientPackage);
		Player->ActorFlags2 |= AF2_IsPlayerPawn;
		Player->Health = 0;
		Ask(Actors[1], Mesh, Player, 0);
		Manager->CoverGroups.Groups(0).Meshes(0).CoverEdges.AddItem(FCoverEdge());
		Manager->StepCoverGroups();
		const FCoverMesh* Found = nullptr;
		ASSERT_TRUE(Manager->FindCoverGroupEntry(Mesh, Player, 0, Found));
		EXPECT_EQ(Found->CoverEdges.Num(), 0);

		Ask(Actors[1], Mesh, Actors[0], 0);
		ASSERT_EQ(Manager->CoverGroups.Groups.Num(), 2);
		Manager->CoverGroups.Groups(0).Threat = nullptr; // as the level's cleanup leaves a destroyed threat
		Manager->StepCoverGroups();
		ASSERT_EQ(Manager->CoverGroups.Groups.Num(), 1);
		EXPECT_EQ(Manager->CoverGroups.Groups(0).Threat, Actors[0]);
		// The gone threat's group had the turn; the one left has the next.
		EXPECT_FALSE(Manager->FindCoverGroupEntry(Mesh, Actors[0], 0, Found));
		Manager->StepCoverGroups();
		ASSERT_TRUE(Manager->FindCoverGroupEntry(Mesh, Actors[0], 0, Found));
		EXPECT_GT(Found->CoverEdges.Num(), 0);
		Manager->CoverGroups.Groups(0).Requesters.Empty();
		Manager->StepCoverGroups();
		EXPECT_EQ(Manager->CoverGroups.Groups.Num(), 0) << "nobody asks any more";
	}
}
