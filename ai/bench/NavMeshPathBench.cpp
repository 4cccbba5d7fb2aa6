// Path queries on the first map's navigation mesh (built as the content tool
// builds it) and on a generated floor of 10,000 triangles with walls, each
// paired round by round with Detour answering the same queries over the same
// triangles, and their ratio printed after the runs.
//
// A query is a corridor of triangles from a start triangle to a goal
// triangle; the points along it are pulled tight by the walkers, not by the
// search, so Detour's side is findPath alone, from the start's centroid to the
// goal's. Both sides must answer every query with a whole corridor of about
// the same length, or the run fails and says why.
#include "BenchPairs.h"
#include "MapNavMesh.h"
#include "MapWriter.h"
#include "NavMeshGrid.h"

#include "ai/NavMesh/NavMesh.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if GH_BENCH_DETOUR
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourNode.h>
#endif

namespace
{
	// Path queries per second of ours against Detour's, at least as many: the
	// time of ours over Detour's at most 1.
	const FBenchTarget Target("NavMeshPath", 1.0);

	// A benchmark skipped with an error fails the whole run (the shared entry's
	// exit status), once every table is printed.
	void Fail(benchmark::State& State, const std::string& Why)
	{
		State.SkipWithError(Why.c_str());
		std::fprintf(stderr, "self-check failed: %s\n", Why.c_str());
	}

#if GH_BENCH_DETOUR
	struct FQueries
	{
		UENavMesh* Mesh = nullptr;
		std::vector<std::pair<INT, INT>> Pairs;
	};

	// Seeded pairs of enabled triangles that a search connects.
	void PickPairs(FQueries& Q, INT Count)
	{
		std::mt19937 Random(7);
		std::uniform_int_distribution<INT> Pick(0, Q.Mesh->Triangles.Num() - 1);
		while (static_cast<INT>(Q.Pairs.size()) < Count)
		{
			const INT A = Pick(Random), B = Pick(Random);
			if (!Q.Mesh->Triangles(A).bEnabled || !Q.Mesh->Triangles(B).bEnabled) continue;
			TArray<INT> Corridor;
			Q.Mesh->FindCoverPath(NAME_None, A, B, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
			if (Corridor.Num() > 0) Q.Pairs.push_back({A, B});
		}
	}

	enginetest::FEngineEnvironment& Environment()
	{
		static enginetest::FEngineEnvironment Env{""};
		static const INT Classes = appRegisterStaticClasses();
		(void)Classes;
		return Env;
	}

	const FQueries& FirstMap()
	{
		static FQueries Q = [] {
			Environment();
			FQueries R;
			FString Error;
			UObject* Package = UObject::CreatePackage(nullptr, FirstMap::PackageName);
			ULevel* Level = appBuildFirstMapLevel(Package, Error);
			R.Mesh = Level ? appBuildFirstMapNavMesh(Package, Level, Error) : nullptr;
			if (R.Mesh) PickPairs(R, 64);
			return R;
		}();
		return Q;
	}

	// 100 x 50 squares; every tenth column is a wall with one gap, placed
	// differently for each wall, so most routes wind.
	const FQueries& Generated()
	{
		static FQueries Q = [] {
			Environment();
			FQueries R;
			R.Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage));
			constexpr INT GX = 100, GY = 50;
			navtest::FillGrid(*R.Mesh, GX, GY);
			for (INT i = 9; i < GX; i += 10)
				for (INT j = 0; j < GY; ++j)
					if (j != (i * 7) % GY)
						for (INT t : {2 * (j * GX + i), 2 * (j * GX + i) + 1}) R.Mesh->Triangles(t).bEnabled = 0;
			PickPairs(R, 32);
			return R;
		}();
		return Q;
	}

	// The same triangles as one Detour tile: Detour is y-up, so (x, y, z)
	// becomes (x, z, y); coordinates are whole units, so a cell of 1 keeps
	// them exact. Disabled triangles carry no walk flag.
	struct FDetourMesh
	{
		dtNavMesh* Mesh = nullptr;
		dtNavMeshQuery* Query = nullptr;
		dtPolyRef Base = 0;
		~FDetourMesh()
		{
			dtFreeNavMeshQuery(Query);
			dtFreeNavMesh(Mesh);
		}
	};

	std::unique_ptr<FDetourMesh> MakeDetour(const UENavMesh& M)
	{
		FVector Min = M.Vertices(0), Max = M.Vertices(0);
		for (INT v = 0; v < M.Vertices.Num(); ++v)
			for (INT a = 0; a < 3; ++a)
			{
				Min[a] = std::min(Min[a], M.Vertices(v)[a]);
				Max[a] = std::max(Max[a], M.Vertices(v)[a]);
			}
		std::vector<unsigned short> Verts, Polys;
		for (INT v = 0; v < M.Vertices.Num(); ++v)
			for (INT a : {0, 2, 1}) Verts.push_back(static_cast<unsigned short>(M.Vertices(v)[a] - Min[a]));
		std::vector<unsigned short> Flags;
		std::vector<unsigned char> Areas;
		for (INT t = 0; t < M.Triangles.Num(); ++t)
		{
			const FNavTriangle& T = M.Triangles(t);
			for (INT k = 0; k < 3; ++k) Polys.push_back(static_cast<unsigned short>(T.V[k]));
			for (INT k = 0; k < 3; ++k) Polys.push_back(T.N[k] >= 0 ? static_cast<unsigned short>(T.N[k]) : 0xffff);
			Flags.push_back(T.bEnabled ? 1 : 0);
			Areas.push_back(0);
		}
		dtNavMeshCreateParams P{};
		P.verts = Verts.data();
		P.vertCount = M.Vertices.Num();
		P.polys = Polys.data();
		P.polyFlags = Flags.data();
		P.polyAreas = Areas.data();
		P.polyCount = M.Triangles.Num();
		P.nvp = 3;
		P.walkableHeight = 2.f;
		P.walkableRadius = 0.5f;
		P.walkableClimb = 1.f;
		P.bmin[0] = Min.X; P.bmin[1] = Min.Z; P.bmin[2] = Min.Y;
		P.bmax[0] = Max.X; P.bmax[1] = Max.Z; P.bmax[2] = Max.Y;
		P.cs = 1.f;
		P.ch = 1.f;
		P.buildBvTree = true;
		unsigned char* Data = nullptr;
		int Size = 0;
		auto D = std::make_unique<FDetourMesh>();
		if (!dtCreateNavMeshData(&P, &Data, &Size)) return nullptr;
		D->Mesh = dtAllocNavMesh();
		if (dtStatusFailed(D->Mesh->init(Data, Size, DT_TILE_FREE_DATA))) return nullptr;
		// The largest node pool Detour takes: on the large mesh its hash then
		// spreads the nodes thinnest, and Detour runs fastest (a pool of one
		// node per polygon costs it a twentieth more there).
		D->Query = dtAllocNavMeshQuery();
		if (dtStatusFailed(D->Query->init(D->Mesh, 65535))) return nullptr;
		D->Base = D->Mesh->getPolyRefBase(static_cast<const dtNavMesh*>(D->Mesh)->getTile(0));
		return D;
	}

	// One query as Detour answers it: the corridor from the start's centroid
	// to the goal's.
	struct FDetourQuery
	{
		const FDetourMesh& D;
		const UENavMesh& Mesh;
		dtQueryFilter Filter;
		std::vector<dtPolyRef> Path;

		FDetourQuery(const FDetourMesh& InD, const UENavMesh& InMesh) : D(InD), Mesh(InMesh), Path(65535) { Filter.setIncludeFlags(1); }

		dtStatus Find(INT Start, INT Goal, int& Count)
		{
			float S[3], E[3];
			At(Start, S);
			At(Goal, E);
			return D.Query->findPath(D.Base | static_cast<dtPolyRef>(Start), D.Base | static_cast<dtPolyRef>(Goal), S, E, &Filter, Path.data(),
				&Count, static_cast<int>(Path.size()));
		}
		void At(INT t, float Out[3]) const
		{
			const FVector& C = Mesh.Triangles(t).Centroid;
			Out[0] = C.X;
			Out[1] = C.Z;
			Out[2] = C.Y;
		}
	};

	// The corridors' lengths may differ where routes of equal cost tie, or
	// where Detour's estimate (from the crossed edge) leads it elsewhere;
	// more than this apart, the two did not do the same work.
	constexpr double CORRIDOR_SLACK = 0.05;
	constexpr INT FLAG_BITS = NTF_Avoided | NTF_AvoidedMore | NTF_Slow | NTF_SlowMore;

	void PathQueries(benchmark::State& State, const char* Name, const FQueries& Q, int Rounds)
	{
		if (!Q.Mesh || Q.Pairs.empty())
		{
			Fail(State, "the mesh was not built");
			return;
		}
		UENavMesh& Mesh = *Q.Mesh;
		std::unique_ptr<FDetourMesh> D = MakeDetour(Mesh);
		if (!D)
		{
			Fail(State, "Detour refused the triangles");
			return;
		}
		// Detour weighs every step by its length alone: a mesh whose flags make
		// steps dearer would ask ours for more than Detour is asked.
		for (INT t = 0; t < Mesh.Triangles.Num(); ++t)
			if (Mesh.Triangles(t).Flags & FLAG_BITS)
			{
				Fail(State, "the mesh has flagged triangles, which Detour's side would weigh differently");
				return;
			}
		FDetourQuery Reference(*D, Mesh);
		TArray<INT> Corridor;
		double OurTriangles = 0, DetourTriangles = 0, DetourNodes = 0;
		for (const auto& P : Q.Pairs)
		{
			Mesh.FindCoverPath(NAME_None, P.first, P.second, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
			int Count = 0;
			const dtStatus Status = Reference.Find(P.first, P.second, Count);
			const dtPolyRef End = D->Base | static_cast<dtPolyRef>(P.second);
			if (Corridor.Num() == 0 || Corridor(0) != P.first || Corridor.Last() != P.second)
			{
				Fail(State, "the search gave no whole corridor for one of its own queries");
				return;
			}
			if (dtStatusFailed(Status) || (Status & (DT_PARTIAL_RESULT | DT_BUFFER_TOO_SMALL | DT_OUT_OF_NODES)) || Count == 0 ||
				Reference.Path[Count - 1] != End)
			{
				Fail(State, "Detour gave no whole corridor for a query the search answers");
				return;
			}
			OurTriangles += Corridor.Num();
			DetourTriangles += Count;
			DetourNodes += D->Query->getNodePool()->getNodeCount();
		}
		const double Pairs = static_cast<double>(Q.Pairs.size());
		if (DetourTriangles < OurTriangles * (1 - CORRIDOR_SLACK) || DetourTriangles > OurTriangles * (1 + CORRIDOR_SLACK))
		{
			Fail(State, "the two sides' corridors differ in length by more than " + std::to_string(static_cast<int>(CORRIDOR_SLACK * 100)) +
				"%: " + std::to_string(OurTriangles / Pairs) + " against " + std::to_string(DetourTriangles / Pairs) + " triangles a query");
			return;
		}

		FPairedResult Result;
		size_t Answered = 0;
		for (auto _ : State)
		{
			Result = RunPairedRounds(
				Rounds, Pairs,
				[&] {
					for (const auto& P : Q.Pairs)
					{
						Mesh.FindCoverPath(NAME_None, P.first, P.second, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
						Answered += static_cast<size_t>(Corridor.Num());
					}
				},
				[&] {
					for (const auto& P : Q.Pairs)
					{
						int Count = 0;
						Reference.Find(P.first, P.second, Count);
						Answered += static_cast<size_t>(Count);
					}
				});
		}
		benchmark::DoNotOptimize(Answered);
		char Extra[256];
		std::snprintf(Extra, sizeof(Extra),
			"queries/s: ours %.0f, Detour's %.0f, %.2f of Detour's (at least 1.00); %d triangles, corridors of %.1f / %.1f, Detour "
			"touches %.0f nodes a query",
			1e9 / Result.ProjectNs, 1e9 / Result.ReferenceNs, Result.ProjectNs > 0 ? Result.ReferenceNs / Result.ProjectNs : 0.0,
			Mesh.Triangles.Num(), OurTriangles / Pairs, DetourTriangles / Pairs, DetourNodes / Pairs);
		RecordPaired(std::string("NavMeshPath/") + Name, Result, Extra);
		State.counters["triangles"] = Mesh.Triangles.Num();
		State.counters["ours_us"] = Result.ProjectNs / 1000.0;
		State.counters["detour_us"] = Result.ReferenceNs / 1000.0;
		State.counters["ratio"] = Result.Ratio;
	}

	void BM_NavMeshPath_FirstMap(benchmark::State& State) { PathQueries(State, "first map", FirstMap(), 400); }
	void BM_NavMeshPath_Generated10000(benchmark::State& State) { PathQueries(State, "10000 triangles", Generated(), 60); }
	BENCHMARK(BM_NavMeshPath_FirstMap)->Name("NavMeshPath/first map")->Iterations(1)->Unit(benchmark::kMillisecond);
	BENCHMARK(BM_NavMeshPath_Generated10000)->Name("NavMeshPath/10000 triangles")->Iterations(1)->Unit(benchmark::kMillisecond);
#else
	void BM_NavMeshPath(benchmark::State& State) { Fail(State, "Detour (librecast-dev) is not installed: nothing to compare with"); }
	BENCHMARK(BM_NavMeshPath)->Name("NavMeshPath")->Iterations(1);
#endif
}
