// Speed of the model's tree walks (region, fast line, zero-extent line check)
// over a balanced tree of slabs, and of polygon splits.
#include "engine/World/Model.h"
#include "engine/World/Poly.h"

#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
	// Splits [Low, High) along X at its middle until Depth runs out; the cells alternate solid and empty.
	INT AddSlabs(UModel& M, FLOAT Low, FLOAT High, INT Depth)
	{
		// A depth of N adds 2^N - 1 nodes: 63 for 6 and 4,095 for 12.
		const FLOAT Mid = (Low + High) * 0.5f;
		const INT Index = M.Nodes.Add(1);
		M.Nodes(Index).Plane = FPlane(1, 0, 0, Mid);
		M.Nodes(Index).VertexCount = 3;
		if (Depth > 1)
		{
			// Both children are built into locals first. The recursion adds to Nodes and can move
			// its storage, so a reference to this node taken earlier could be left dangling.
			const INT Back = AddSlabs(M, Low, Mid, Depth - 1);
			const INT Front = AddSlabs(M, Mid, High, Depth - 1);
			M.Nodes(Index).Back = Back;
			M.Nodes(Index).Front = Front;
		}
		else
		{
			// Even leaf numbers lie behind a plane and odd ones in front: node 5 gets 10 and 11,
			// so no two nodes share a leaf.
			M.Nodes(Index).BackLeaf = 2 * Index;
			M.Nodes(Index).FrontLeaf = 2 * Index + 1;
		}
		return Index;
	}

	// The caller owns the model and deletes it after its loop.
	UModel* MakeSlabs(INT Depth)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		UModel* M = static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), GTransientPackage));
		// The 8,192 units split into 64 slabs of 128 at depth 6, or 4,096 slabs of 2 at depth 12.
		AddSlabs(*M, -4096.f, 4096.f, Depth);
		return M;
	}

	void BM_PointRegion(benchmark::State& State)
	{
		UModel* M = MakeSlabs(static_cast<INT>(State.range(0)));
		FLOAT X = -4000.f;
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(M->PointRegion(nullptr, FVector(X, 0, 0)));
			// Small steps carry the point across the slabs, so the walks end in different leaves.
			X = X > 4000.f ? -4000.f : X + 7.3f;
		}
		delete M;
	}
	BENCHMARK(BM_PointRegion)->Arg(6)->Arg(12);

	void BM_FastLineCheck(benchmark::State& State)
	{
		UModel* M = MakeSlabs(static_cast<INT>(State.range(0)));
		for (auto _ : State) benchmark::DoNotOptimize(M->FastLineCheck(FVector(3000, 5, 5), FVector(-3000, 0, 0)));
		delete M;
	}
	BENCHMARK(BM_FastLineCheck)->Arg(6)->Arg(12);

	void BM_ZeroExtentLineCheck(benchmark::State& State)
	{
		UModel* M = MakeSlabs(static_cast<INT>(State.range(0)));
		M->RootIsOutside = 1;
		for (auto _ : State)
		{
			// Made anew for each check, so no result carries over from the one before.
			FCheckResult Hit(1.f);
			benchmark::DoNotOptimize(M->LineCheck(Hit, nullptr, FVector(3000, 5, 5), FVector(-3000, 0, 0), FVector(0, 0, 0), 0));
		}
		delete M;
	}
	BENCHMARK(BM_ZeroExtentLineCheck)->Arg(6)->Arg(12);

	void BM_SplitWithPlane(benchmark::State& State)
	{
		FPoly P;
		P.Init();
		// Eight corners 45 degrees apart on a circle of radius 100.
		for (INT i = 0; i < 8; ++i)
			P.Vertices[P.VertexCount++] = FVector(100.f * std::cos(i * 0.785398f), 100.f * std::sin(i * 0.785398f), 0.f);
		FPoly Front, Back;
		// The plane at X 10 passes through the octagon, so the split has a piece to make on each
		// side.
		for (auto _ : State) benchmark::DoNotOptimize(P.SplitWithPlane(FVector(10, 0, 0), FVector(1, 0, 0), &Front, &Back, 0));
	}
	BENCHMARK(BM_SplitWithPlane);
}
