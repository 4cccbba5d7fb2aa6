// Path queries per second on the first map's navigation mesh (built as the
// content tool builds it) and on a generated floor of 10,000 triangles with
// walls, each printed beside the same queries answered by Detour over the
// same triangles when the machine has it.
#include "MapNavMesh.h"
#include "MapWriter.h"
#include "NavMeshGrid.h"

#include "ai/NavMesh/NavMesh.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#if GH_BENCH_DETOUR
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#endif

namespace
{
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

	void Search(benchmark::State& State, const FQueries& Q)
	{
		if (!Q.Mesh)
		{
			State.SkipWithError("no mesh");
			return;
		}
		size_t i = 0;
		TArray<INT> Corridor;
		for (auto _ : State)
		{
			const auto& P = Q.Pairs[i++ % Q.Pairs.size()];
			Q.Mesh->FindCoverPath(NAME_None, P.first, P.second, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
			benchmark::DoNotOptimize(Corridor.Num());
		}
		State.SetItemsProcessed(static_cast<int64_t>(State.iterations()));
		State.counters["triangles"] = Q.Mesh->Triangles.Num();
	}

	void BM_PathSearch_FirstMap(benchmark::State& State) { Search(State, FirstMap()); }
	void BM_PathSearch_Generated10000(benchmark::State& State) { Search(State, Generated()); }
	BENCHMARK(BM_PathSearch_FirstMap);
	BENCHMARK(BM_PathSearch_Generated10000);

#if GH_BENCH_DETOUR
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
		D->Query = dtAllocNavMeshQuery();
		if (dtStatusFailed(D->Query->init(D->Mesh, 65535))) return nullptr;
		D->Base = D->Mesh->getPolyRefBase(static_cast<const dtNavMesh*>(D->Mesh)->getTile(0));
		return D;
	}

	void DetourSearch(benchmark::State& State, const FQueries& Q)
	{
		std::unique_ptr<FDetourMesh> D = Q.Mesh ? MakeDetour(*Q.Mesh) : nullptr;
		if (!D)
		{
			State.SkipWithError("Detour refused the triangles");
			return;
		}
		dtQueryFilter Filter;
		Filter.setIncludeFlags(1);
		std::vector<dtPolyRef> Path(4096);
		auto At = [&](INT t, float Out[3]) {
			const FVector& C = Q.Mesh->Triangles(t).Centroid;
			Out[0] = C.X; Out[1] = C.Z; Out[2] = C.Y;
		};
		// Both answer the same queries: every pair reaches its goal in Detour too.
		for (const auto& P : Q.Pairs)
		{
			float S[3], E[3];
			At(P.first, S);
			At(P.second, E);
			int Count = 0;
			const dtPolyRef End = D->Base | static_cast<dtPolyRef>(P.second);
			D->Query->findPath(D->Base | static_cast<dtPolyRef>(P.first), End, S, E, &Filter, Path.data(), &Count, static_cast<int>(Path.size()));
			if (Count == 0 || Path[Count - 1] != End)
			{
				State.SkipWithError("Detour finds no way for a query the search answers");
				return;
			}
		}
		size_t i = 0;
		for (auto _ : State)
		{
			const auto& P = Q.Pairs[i++ % Q.Pairs.size()];
			float S[3], E[3];
			At(P.first, S);
			At(P.second, E);
			int Count = 0;
			D->Query->findPath(D->Base | static_cast<dtPolyRef>(P.first), D->Base | static_cast<dtPolyRef>(P.second), S, E, &Filter,
				Path.data(), &Count, static_cast<int>(Path.size()));
			benchmark::DoNotOptimize(Count);
		}
		State.SetItemsProcessed(static_cast<int64_t>(State.iterations()));
		State.counters["triangles"] = Q.Mesh->Triangles.Num();
	}

	void BM_Detour_FirstMap(benchmark::State& State) { DetourSearch(State, FirstMap()); }
	void BM_Detour_Generated10000(benchmark::State& State) { DetourSearch(State, Generated()); }
	BENCHMARK(BM_Detour_FirstMap);
	BENCHMARK(BM_Detour_Generated10000);
#endif
}
