#include "NavMeshFixture.h"

#include <vector>

namespace
{
	using navtest::NavMeshTest;

	using navtest::Items;

	std::vector<INT> Path(UENavMesh& M, INT Start, INT Goal, INT Mode = NSM_AvoidListed, const TArray<INT>* List = nullptr,
		FName Mask = NAME_None, const FNavSearcher* Searcher = nullptr)
	{
		TArray<INT> Corridor;
		Corridor.AddItem(99); // a search empties what the corridor held
		M.FindCoverPath(Mask, Start, Goal, Corridor, Mode, 0, List, Searcher);
		return Items(Corridor);
	}

	TArray<INT> ListOf(std::initializer_list<INT> Values)
	{
		TArray<INT> L;
		for (INT V : Values) L.AddItem(V);
		return L;
	}

	TEST_F(NavMeshTest, TheFloorIsOneChainOfTriangles)
	{
		EXPECT_EQ(Path(*Mesh, 1, 2), (std::vector<INT>{1, 0, 3, 2}));
		EXPECT_EQ(Path(*Mesh, 2, 1), (std::vector<INT>{2, 3, 0, 1}));
		EXPECT_EQ(Path(*Mesh, 3, 3), (std::vector<INT>{3}));
		EXPECT_EQ(Path(*Mesh, 1, 7), (std::vector<INT>{})) << "a goal outside the mesh leads nowhere";
		Mesh->Triangles(2).bEnabled = 0;
		EXPECT_EQ(Path(*Mesh, 1, 2), (std::vector<INT>{})) << "a disabled goal is never entered";
		Mesh->Triangles(2).bEnabled = 1;
		Mesh->Triangles(1).bEnabled = 0;
		EXPECT_EQ(Path(*Mesh, 1, 2), (std::vector<INT>{1, 0, 3, 2})) << "a disabled start still serves";
	}

	TEST_F(NavMeshTest, CrossingCostsRunBetweenEdgeMidpointsWithFlagFactors)
	{
		FVector P(0, 0, 0);
		const FVector From(50, 0, 0);
		// T0 into T3 crosses the edge (100, 0)-(100, 100) at (100, 50).
		const FLOAT Plain = 50.f * std::sqrt(2.f);
		EXPECT_FLOAT_EQ(Mesh->GetCrossingCost(0, 3, From, nullptr, P), Plain);
		EXPECT_EQ(P, FVector(100, 50, 0));
		struct { INT FlagsA, FlagsB; FLOAT Factor; } Cases[] = {
			{NTF_Slow, NTF_Slow, 6.f},
			{NTF_Slow | NTF_SlowMore, NTF_Slow | NTF_SlowMore, 9.f},
			{NTF_Slow | NTF_SlowMore, NTF_Slow, 6.f},
			{NTF_Avoided, NTF_Avoided, 10.f},
			{NTF_Avoided | NTF_AvoidedMore, NTF_Avoided | NTF_AvoidedMore, 15.f},
			{NTF_Avoided | NTF_Slow, NTF_Avoided | NTF_Slow, 60.f},
			{NTF_Avoided, 0, 1.f},
		};
		for (const auto& C : Cases)
		{
			Mesh->Triangles(0).Flags = C.FlagsA;
			Mesh->Triangles(3).Flags = C.FlagsB;
			EXPECT_FLOAT_EQ(Mesh->GetCrossingCost(0, 3, From, nullptr, P), Plain * C.Factor) << C.FlagsA << " " << C.FlagsB;
		}
		FVector Untouched(1, 2, 3);
		EXPECT_EQ(Mesh->GetCrossingCost(1, 2, From, nullptr, Untouched), 0.f) << "no shared edge, no cost";
		EXPECT_EQ(Untouched, FVector(1, 2, 3));
	}

	// A 3 x 3 floor whose middle square is shut: from the left middle square
	// to the right middle one, the way over the top row is shorter than the
	// way under the bottom row.
	class NavMeshRing : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, 3, 3);
			Mesh->Triangles(8).bEnabled = 0;
			Mesh->Triangles(9).bEnabled = 0;
		}
		void TearDown() override { delete Mesh; }

		UENavMesh* Mesh = nullptr;
		const std::vector<INT> OverTheTop{7, 12, 15, 14, 17, 16, 11};
		const std::vector<INT> UnderTheBottom{7, 6, 1, 0, 3, 2, 5, 10, 11};
		const TArray<INT> TopRow = ListOf({12, 13, 14, 15, 16, 17});
	};

	TEST_F(NavMeshRing, APlainSearchTakesTheShorterWay)
	{
		EXPECT_EQ(Path(*Mesh, 7, 11), OverTheTop);
		const TArray<INT> Empty;
		EXPECT_EQ(Path(*Mesh, 7, 11, NSM_AvoidListed, &Empty), OverTheTop) << "an empty list is a plain search";
	}

	TEST_F(NavMeshRing, ListedTrianglesAreAvoided)
	{
		EXPECT_EQ(Path(*Mesh, 7, 11, NSM_AvoidListed, &TopRow), UnderTheBottom);
		EXPECT_EQ(Path(*Mesh, 7, 11, NSM_AvoidAllListed, &TopRow), UnderTheBottom);
		// With the way under shut too, the dear way is the only one.
		Mesh->Triangles(3).bEnabled = 0;
		EXPECT_EQ(Path(*Mesh, 7, 11, NSM_AvoidListed, &TopRow), OverTheTop);
		EXPECT_EQ(Mesh->TriangleCostClass.Num(), 0) << "classes last only while a search runs";
	}

	struct FExemptAll : FNavSearcher
	{
		UBOOL IsExemptTriangle(INT) const override { return 1; }
	};

	TEST_F(NavMeshRing, AvoidedFlagsMakeAWayDearUnlessTheSearcherIsExempt)
	{
		for (INT t : {12, 13, 14, 15, 16, 17}) Mesh->Triangles(t).Flags = NTF_Avoided;
		EXPECT_EQ(Path(*Mesh, 7, 11), UnderTheBottom);
		const FExemptAll Exempt;
		EXPECT_EQ(Path(*Mesh, 7, 11, NSM_AvoidListed, nullptr, NAME_None, &Exempt), OverTheTop);
	}

	TEST_F(NavMeshRing, AMaskTurnsTheSearchAsideAndIsLiftedAfterwards)
	{
		FNavMaskEntry Mask;
		Mask.Key = FName(TEXT("Guard"));
		for (INT t = 0; t < 18; ++t) Mask.Allowed.AddItem(t != 14);
		Mesh->MaskEntries.AddItem(Mask);
		const FName Guard(TEXT("Guard"));
		TArray<INT> Corridor;
		EXPECT_EQ(Mesh->FindCoverPath(Guard, 7, 11, Corridor, NSM_AvoidListed, 0, nullptr, nullptr), 1);
		EXPECT_EQ(Items(Corridor), UnderTheBottom);
		EXPECT_EQ(Mesh->Triangles(14).bEnabled, 1);
		EXPECT_EQ(Mesh->Triangles(8).bEnabled, 0) << "a triangle disabled before stays disabled";
		// A mask that forbids the goal: no corridor, and the goal comes back.
		Mesh->MaskEntries(0).Allowed(11) = 0;
		EXPECT_EQ(Path(*Mesh, 7, 11, NSM_AvoidListed, nullptr, Guard), (std::vector<INT>{}));
		for (INT t : {11, 14}) EXPECT_EQ(Mesh->Triangles(t).bEnabled, 1) << t;
		EXPECT_EQ(Path(*Mesh, 7, 11), OverTheTop) << "nothing of the masked searches lingers";
	}

	TEST_F(NavMeshRing, TheSecondSetIsWalkedWhenAsked)
	{
		Mesh->AltTriangles = Mesh->Triangles;
		Mesh->AltTriangles(14).bEnabled = 0;
		TArray<INT> Corridor;
		Mesh->FindCoverPath(NAME_None, 7, 11, Corridor, NSM_AvoidListed, 1, nullptr, nullptr);
		EXPECT_EQ(Items(Corridor), UnderTheBottom);
		Mesh->FindCoverPath(NAME_None, 7, 11, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
		EXPECT_EQ(Items(Corridor), OverTheTop);
	}

	TEST_F(NavMeshRing, WatchedTrianglesAreLeftOnlyWhenNothingElseLeads)
	{
		// Nothing sees anything: only the watcher differs (class 3, ten
		// million times dearer to leave).
		Mesh->CoverTable = static_cast<BYTE*>(appMalloc(Mesh->TableSize, TEXT("UECoverTable")));
		for (INT i = 0; i < Mesh->TableSize; ++i) Mesh->CoverTable[i] = 0;
		const TArray<INT> Watchers = ListOf({12});
		EXPECT_EQ(Path(*Mesh, 7, 11, NSM_HideFrom, &Watchers), UnderTheBottom);
		EXPECT_EQ(Items(Mesh->ThreatTriangles), (std::vector<INT>{12})) << "the threats outlast the search";
		// Seen from the watcher, the way under is as visible as the way over:
		// the classes are even again and the shorter way wins.
		for (INT i = 0; i < Mesh->TableSize; ++i) Mesh->CoverTable[i] = 0xAA;
		const TArray<INT> Watchers2 = ListOf({13});
		EXPECT_EQ(Path(*Mesh, 7, 11, NSM_HideFrom, &Watchers2), OverTheTop);
	}
}

namespace
{
	TEST_F(NavMeshRing, FollowingBordersAvoidsInnerAndFlaggedTriangles)
	{
		// Border triangles are cheap to leave, inner ones (no open edge) dear:
		// the way over the top leaves two inner triangles (12, 14), the way
		// under three (6, 3, 5).
		EXPECT_EQ(Path(*Mesh, 7, 11, NSM_FollowBorders), OverTheTop);
		// Restricted triangles count as inner ones: now the way over leaves five.
		for (INT t : {15, 16, 17}) Mesh->Triangles(t).Flags = NTF_Restricted;
		EXPECT_EQ(Path(*Mesh, 7, 11, NSM_FollowBorders), UnderTheBottom);
	}
}

namespace
{
	// A square fanned into four triangles around its centre: from the bottom
	// one to the top one, the ways right and left cost exactly the same.
	class NavMeshFan : public NavMeshTest
	{
	protected:
		void Fill(UBOOL RightFirst)
		{
			Mesh->Vertices.Empty();
			Mesh->Triangles.Empty();
			for (const FVector& P : {FVector(0, 0, 0), FVector(-100, -100, 0), FVector(100, -100, 0), FVector(100, 100, 0), FVector(-100, 100, 0)})
				Mesh->Vertices.AddItem(P);
			// The bottom triangle's neighbour order decides which side is inserted last.
			if (RightFirst) Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 1, 2, 0, -1, 1, 3));
			else Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 0, 1, 2, 3, -1, 1));
			Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 2, 3, 0, -1, 2, 0));
			Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 3, 4, 0, -1, 3, 1));
			Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 4, 1, 0, -1, 0, 2));
			Mesh->TableSize = UENavMesh::TableBytesFor(4);
		}
	};

	TEST_F(NavMeshFan, AtEqualTotalsTheNeighbourInsertedLastGoesFirst)
	{
		Fill(1);
		EXPECT_EQ(Path(*Mesh, 0, 2), (std::vector<INT>{0, 3, 2}));
		Fill(0);
		EXPECT_EQ(Path(*Mesh, 0, 2), (std::vector<INT>{0, 1, 2}));
	}
}

namespace
{
	// A winding floor: a wall down column 4 with one gap, and a patch of
	// slow ground, so searches leave many triangles open when they end.
	void FillWinding(UENavMesh& M, INT GX, INT GY)
	{
		navtest::FillGrid(M, GX, GY);
		for (INT j = 0; j < GY; ++j)
			if (j != 2)
				for (INT t : {2 * (j * GX + 4), 2 * (j * GX + 4) + 1}) M.Triangles(t).bEnabled = 0;
		for (INT t = 0; t < 12; ++t) M.Triangles(t).Flags = NTF_Slow;
		FNavMaskEntry Mask;
		Mask.Key = FName(TEXT("Guard"));
		for (INT t = 0; t < M.Triangles.Num(); ++t) Mask.Allowed.AddItem(t % 13 != 3);
		M.MaskEntries.AddItem(Mask);
		M.AltTriangles = M.Triangles;
		for (INT t = 4; t < M.AltTriangles.Num(); t += 9) M.AltTriangles(t).bEnabled = 0;
	}

	struct FQueryCase
	{
		INT GX, GY; // the floor the query runs on
		INT Start, Goal, Mode, Alternate;
		UBOOL Masked;
		std::initializer_list<INT> List;
	};

	// One mesh answers every query in turn, its floor rebuilt larger and
	// smaller between them; each answer must be the one a mesh that never
	// searched before gives.
	TEST_F(NavMeshTest, EverySearchAnswersAsIfItWereTheMeshsFirst)
	{
		const FQueryCase Cases[] = {
			{10, 6, 0, 119, NSM_AvoidListed, 0, 0, {}},
			{10, 6, 1, 118, NSM_AvoidListed, 0, 0, {}},
			{10, 6, 119, 0, NSM_AvoidListed, 0, 1, {}},
			{10, 6, 22, 97, NSM_AvoidListed, 0, 0, {44, 45, 46, 47, 64, 65}},
			{10, 6, 22, 97, NSM_AvoidAllListed, 0, 0, {44, 45, 46, 47, 64, 65}},
			{10, 6, 5, 100, NSM_FollowBorders, 0, 0, {}},
			{10, 6, 0, 66, NSM_AvoidListed, 1, 0, {}},
			{10, 6, 3, 111, NSM_AvoidListed, 1, 0, {}}, // the second set shuts the wall's gap
			{10, 6, 3, 8, NSM_AvoidListed, 0, 0, {}}, // the goal is part of the wall
			{10, 6, 17, 17, NSM_AvoidListed, 0, 0, {}},
			{14, 8, 0, 223, NSM_AvoidListed, 0, 0, {}},
			{14, 8, 200, 13, NSM_AvoidListed, 0, 1, {}},
			{10, 6, 0, 119, NSM_AvoidListed, 0, 0, {}},
			{6, 3, 0, 35, NSM_AvoidListed, 0, 0, {}},
			{6, 3, 35, 0, NSM_AvoidListed, 1, 0, {}},
		};
		const FName Guard(TEXT("Guard"));
		auto Run = [&](UENavMesh& M, const FQueryCase& C) {
			TArray<INT> List;
			for (INT t : C.List) List.AddItem(t);
			TArray<INT> Corridor;
			const INT Restored = M.FindCoverPath(C.Masked ? Guard : NAME_None, C.Start, C.Goal, Corridor, C.Mode, C.Alternate,
				List.Num() ? &List : nullptr, nullptr);
			std::vector<INT> Answer = Items(Corridor);
			Answer.push_back(Restored);
			return Answer;
		};
		INT GX = 0, GY = 0, Found = 0;
		for (const FQueryCase& C : Cases)
		{
			if (C.GX != GX || C.GY != GY)
			{
				delete Mesh;
				Mesh = navtest::NewMesh();
				FillWinding(*Mesh, GX = C.GX, GY = C.GY);
			}
			UENavMesh* Fresh = navtest::NewMesh();
			FillWinding(*Fresh, C.GX, C.GY);
			const std::vector<INT> Expected = Run(*Fresh, C);
			delete Fresh;
			EXPECT_EQ(Run(*Mesh, C), Expected) << C.GX << "x" << C.GY << ": " << C.Start << " to " << C.Goal << " mode " << C.Mode;
			Found += Expected.size() > 1;
		}
		EXPECT_EQ(Found, 13) << "every query but the two shut off finds a corridor";
	}

	// The same floor twice, the second time with more triangles: a search
	// after the mesh grew reaches the new ones.
	TEST_F(NavMeshTest, ASearchSeesTheTrianglesAddedSinceTheLast)
	{
		EXPECT_EQ(Path(*Mesh, 1, 2), (std::vector<INT>{1, 0, 3, 2}));
		Mesh->Vertices.Empty();
		Mesh->Triangles.Empty();
		navtest::FillGrid(*Mesh, 4, 1);
		EXPECT_EQ(Path(*Mesh, 1, 6), (std::vector<INT>{1, 0, 3, 2, 5, 4, 7, 6}));
	}

	// A damaged link naming a triangle past the end, or the triangle itself,
	// is no way through.
	TEST_F(NavMeshTest, LinksOutsideTheMeshLeadNowhere)
	{
		Mesh->Triangles(0).N[0] = 99;
		Mesh->Triangles(3).N[1] = 3;
		EXPECT_EQ(Path(*Mesh, 1, 2), (std::vector<INT>{1, 0, 3, 2}));
		Mesh->Triangles(0).N[1] = 1000000;
		EXPECT_EQ(Path(*Mesh, 1, 2), (std::vector<INT>{})) << "0 no longer leads to 3";
	}
}
