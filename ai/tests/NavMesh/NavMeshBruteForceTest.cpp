// The location and path queries against brute force on generated meshes:
// every triangle tried for the drop, every route weighed for the search.
#include "NavMeshFixture.h"

#include "core/Math/Geometry.h"

#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <queue>
#include <random>

namespace
{
	// A grid floor whose vertex heights wave, with a second floor laid over
	// part of it 120 units higher, some triangles disabled and some flagged.
	void Generate(UENavMesh& M, std::mt19937& Random, INT GX, INT GY)
	{
		navtest::FillGrid(M, GX, GY);
		std::uniform_real_distribution<FLOAT> Height(-30.f, 30.f);
		for (INT v = 0; v < M.Vertices.Num(); ++v) M.Vertices(v).Z = Height(Random);
		const INT Lower = M.Triangles.Num();
		const INT Base = M.Vertices.Num();
		for (INT v = 0; v < Base; ++v)
			if (M.Vertices(v).X <= 300.f) M.Vertices.AddItem(M.Vertices(v) + FVector(0.f, 0.f, 120.f));
		std::map<INT, INT> Upper;
		INT Next = Base;
		for (INT v = 0; v < Base; ++v)
			if (M.Vertices(v).X <= 300.f) Upper[v] = Next++;
		for (INT t = 0; t < Lower; ++t)
		{
			const FNavTriangle& T = M.Triangles(t);
			if (!Upper.count(T.V[0]) || !Upper.count(T.V[1]) || !Upper.count(T.V[2])) continue;
			M.Triangles.AddItem(navtest::MakeTriangle(M, Upper[T.V[0]], Upper[T.V[1]], Upper[T.V[2]], -1, -1, -1));
		}
		for (INT t = 0; t < M.Triangles.Num(); ++t)
		{
			FNavTriangle& T = M.Triangles(t);
			T.Centroid = (M.Vertices(T.V[0]) + M.Vertices(T.V[1]) + M.Vertices(T.V[2])) * (1.f / 3.f);
			const INT Roll = static_cast<INT>(Random() % 10);
			if (Roll == 0) T.bEnabled = 0;
			else if (Roll == 1) T.Flags = NTF_Avoided;
			else if (Roll == 2) T.Flags = NTF_Slow | NTF_SlowMore;
		}
		M.LinkTriangles(M.Triangles, 0, 0, 0);
		M.TableSize = UENavMesh::TableBytesFor(M.Triangles.Num());
	}

	// The triangle a drop from P lands on first, trying every triangle.
	INT LowestDropBelow(const UENavMesh& M, const FVector& P, INT Exclusions, FLOAT& Drop)
	{
		INT Best = -1;
		Drop = 100000.f;
		for (INT t = 0; t < M.Triangles.Num(); ++t)
		{
			const FNavTriangle& T = M.Triangles(t);
			if (!T.bEnabled || (T.Flags & Exclusions)) continue;
			const FVector& P0 = M.Vertices(T.V[0]);
			const FVector& P1 = M.Vertices(T.V[1]);
			const FVector& P2 = M.Vertices(T.V[2]);
			FLOAT D = 0.f;
			if (appLineTriangleIntersect(P, FVector(0, 0, -1), P0, P1, P2, ((P0 - P1) ^ (P2 - P1)).SafeNormal(), D) && D < Drop)
			{
				Drop = D;
				Best = t;
			}
		}
		if (Best >= 0 && Drop > 200.f) Best = -1;
		return Best;
	}

	// The cheapest corridor by exhaustive relaxation over (triangle, entry
	// point) states: the step cost depends on where a triangle was entered.
	FLOAT CheapestCost(UENavMesh& M, INT Start, INT Goal, UBOOL& Reached)
	{
		struct FState { INT Triangle; INT From; };
		std::map<std::pair<INT, INT>, FLOAT> Best;
		std::map<std::pair<INT, INT>, FVector> Entry;
		std::deque<std::pair<INT, INT>> Work;
		Best[{Start, -1}] = 0.f;
		Entry[{Start, -1}] = M.Triangles(Start).Centroid;
		Work.push_back({Start, -1});
		FLOAT Answer = std::numeric_limits<FLOAT>::max();
		Reached = 0;
		while (!Work.empty())
		{
			const auto S = Work.front();
			Work.pop_front();
			const FLOAT Cost = Best[S];
			if (S.first == Goal)
			{
				Reached = 1;
				Answer = std::min(Answer, Cost);
				continue;
			}
			for (INT k = 0; k < 3; ++k)
			{
				const INT N = M.Triangles(S.first).N[k];
				if (N < 0 || !M.Triangles(N).bEnabled) continue;
				FVector Crossing = Entry[S];
				const FLOAT Step = M.GetCrossingCost(S.first, N, Entry[S], nullptr, Crossing);
				const std::pair<INT, INT> To{N, S.first};
				auto It = Best.find(To);
				if (It != Best.end() && It->second <= Cost + Step) continue;
				Best[To] = Cost + Step;
				Entry[To] = Crossing;
				Work.push_back(To);
			}
		}
		return Answer;
	}

	FLOAT CorridorCost(UENavMesh& M, const TArray<INT>& C)
	{
		FLOAT Cost = 0.f;
		FVector At = M.Triangles(C(0)).Centroid;
		for (INT i = 0; i + 1 < C.Num(); ++i)
		{
			FVector Crossing = At;
			Cost += M.GetCrossingCost(C(i), C(i + 1), At, nullptr, Crossing);
			At = Crossing;
		}
		return Cost;
	}

	using NavMeshBruteForce = coretest::ObjectSystemTest;
	using navtest::NewMesh;

	TEST_F(NavMeshBruteForce, LocationFindsWhatTryingEveryTriangleFinds)
	{
		std::mt19937 Random(1234);
		for (INT Mesh = 0; Mesh < 6; ++Mesh)
		{
			UENavMesh* M = NewMesh();
			Generate(*M, Random, 6, 5);
			std::uniform_real_distribution<FLOAT> X(-20.f, 620.f), Y(-20.f, 520.f), Z(-40.f, 300.f);
			std::uniform_int_distribution<INT> Hint(-1, M->Triangles.Num() - 1);
			for (INT q = 0; q < 400; ++q)
			{
				const FVector P(X(Random), Y(Random), Z(Random));
				const INT Exclusions = (q % 2) ? NAV_EXCLUDE_USUAL : 0;
				FLOAT Drop = 0.f;
				const INT Expected = LowestDropBelow(*M, P, Exclusions, Drop);
				INT Found = -1;
				FVector Q;
				// Without a hint the scan must agree exactly; a hint may answer
				// first, but only with a triangle right below within reach.
				M->FindTriangle(NAME_None, P, Found, Q, -1, 1, 0, Exclusions);
				ASSERT_EQ(Found, Expected) << "mesh " << Mesh << " query " << q;
				if (Found >= 0)
				{
					EXPECT_FLOAT_EQ(Q.Z, P.Z - Drop);
				}
				const INT H = Hint(Random);
				M->FindTriangle(NAME_None, P, Found, Q, H, 1, 0, Exclusions);
				if (Expected < 0)
				{
					EXPECT_TRUE(Found == -1 || Found == H || (Found >= 0 && (M->Triangles(H).N[0] == Found || M->Triangles(H).N[1] == Found || M->Triangles(H).N[2] == Found)));
				}
				else
				{
					ASSERT_GE(Found, 0) << "a hint never hides the floor below";
				}
				if (Found >= 0)
				{
					EXPECT_LE(P.Z - Q.Z, 200.f);
				}
			}
			delete M;
		}
	}

	TEST_F(NavMeshBruteForce, PathSearchReachesWhatIsReachableAlongACheapCorridor)
	{
		std::mt19937 Random(99);
		INT Searched = 0, Optimal = 0;
		for (INT Mesh = 0; Mesh < 8; ++Mesh)
		{
			UENavMesh* M = NewMesh();
			Generate(*M, Random, 5, 4);
			std::uniform_int_distribution<INT> Pick(0, M->Triangles.Num() - 1);
			for (INT q = 0; q < 40; ++q)
			{
				const INT Start = Pick(Random), Goal = Pick(Random);
				if (!M->Triangles(Goal).bEnabled) continue;
				UBOOL Reached = 0;
				const FLOAT Cheapest = CheapestCost(*M, Start, Goal, Reached);
				TArray<INT> Corridor;
				M->FindCoverPath(NAME_None, Start, Goal, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
				ASSERT_EQ(Corridor.Num() > 0, Reached != 0) << Start << " to " << Goal;
				if (!Reached) continue;
				++Searched;
				EXPECT_EQ(Corridor(0), Start);
				EXPECT_EQ(Corridor.Last(), Goal);
				for (INT i = 0; i + 1 < Corridor.Num(); ++i)
				{
					const FNavTriangle& T = M->Triangles(Corridor(i));
					EXPECT_TRUE(T.N[0] == Corridor(i + 1) || T.N[1] == Corridor(i + 1) || T.N[2] == Corridor(i + 1));
					EXPECT_EQ(M->Triangles(Corridor(i + 1)).bEnabled, 1);
				}
				const FLOAT Cost = CorridorCost(*M, Corridor);
				EXPECT_GE(Cost, Cheapest * 0.9999f);
				// The estimate runs between centroids while costs run between
				// edge midpoints, so the search may miss the cheapest corridor,
				// by no more than a few triangles' worth.
				EXPECT_LE(Cost, Cheapest * 1.25f + 300.f) << Start << " to " << Goal;
				Optimal += Cost <= Cheapest * 1.0001f;
			}
			delete M;
		}
		EXPECT_GT(Searched, 100);
		EXPECT_GT(Optimal, Searched * 3 / 4) << "most searches find the cheapest corridor";
	}
}
