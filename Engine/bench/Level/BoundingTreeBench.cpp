// Box and line queries per second through the bounding tree with 1,000 and
// 10,000 boxes, beside a check of every box doing the same work: both sides
// give the objects that meet each query exactly.
#include "engine/Level/BoundingTree.h"

#include "BenchPairs.h"
#include "../../tests/Level/BoundingTreeBox.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
	using FBenchBox = FBoundingTreeBox;

	// One set of boxes and queries shared by both sides of a comparison. Owned keeps the boxes
	// alive, List holds their addresses in the same order, and the tree reports its results as
	// indices into List, so List must keep its order once the tree is built.
	struct FScene
	{
		std::vector<std::unique_ptr<FBenchBox>> Owned;
		TArray<FBenchBox*> List;
		AABT Tree;
		std::vector<FVector> QueryMin, QueryMax, LineStart, LineEnd;

		explicit FScene(int Count)
		{
			// A fixed seed makes repeated runs of one build measure the same scene.
			std::mt19937 Random(1234u);
			// The same density of boxes whatever the count: the area grows with it.
			const float Span = 200.f * std::cbrt(static_cast<float>(Count));
			// Centres lie within 2,000 units of the origin on each axis for 1,000 boxes and within
			// about 4,309 for 10,000.
			std::uniform_real_distribution<float> At(-Span, Span), Extent(4.f, 40.f), Query(20.f, 120.f), Reach(-400.f, 400.f);
			for (int i = 0; i < Count; ++i)
			{
				const FVector C(At(Random), At(Random), At(Random)), E(Extent(Random), Extent(Random), Extent(Random));
				Owned.push_back(std::make_unique<FBenchBox>(C - E, C + E));
				List.AddItem(Owned.back().get());
			}
			Tree.SetObjects(List);
			Tree.BudgetFactor = 20.f;
			// The objects and the budget are set before the build that uses them.
			Tree.Build();
			for (int q = 0; q < QueriesPerRound; ++q)
			{
				const FVector C(At(Random), At(Random), At(Random)), E(Query(Random), Query(Random), Query(Random));
				QueryMin.push_back(C - E);
				QueryMax.push_back(C + E);
				LineStart.push_back(C);
				// A line reaches at most 400 units along each axis from its start, so it stays
				// short beside the whole scene.
				LineEnd.push_back(C + FVector(Reach(Random), Reach(Random), Reach(Random)));
			}
		}

		static constexpr int QueriesPerRound = 256;

		// The tree narrows the boxes to candidates, then each candidate gets the same exact test
		// that EveryBox runs. Without that second test the two sums could differ and the
		// comparison would be refused.
		int TreeBoxes()
		{
			int Met = 0;
			for (int q = 0; q < QueriesPerRound; ++q)
			{
				if (!Tree.BoxQuery(QueryMin[q], QueryMax[q])) continue;
				for (INT i = 0; i < Tree.Results().Num(); ++i)
				{
					// The test fills these two vectors; only its return value is used here.
					FVector A, B;
					Met += List(Tree.Results()(i))->IntersectBox(A, B, QueryMin[q], QueryMax[q]);
				}
			}
			return Met;
		}
		int EveryBox()
		{
			int Met = 0;
			for (int q = 0; q < QueriesPerRound; ++q)
				for (INT i = 0; i < List.Num(); ++i)
				{
					FVector A, B;
					Met += List(i)->IntersectBox(A, B, QueryMin[q], QueryMax[q]);
				}
			return Met;
		}
		// Same two stages as TreeBoxes, with the exact segment test on each candidate.
		int TreeLines()
		{
			int Met = 0;
			for (int q = 0; q < QueriesPerRound; ++q)
			{
				if (!Tree.LineQuery(LineStart[q], LineEnd[q])) continue;
				for (INT i = 0; i < Tree.Results().Num(); ++i) Met += List(Tree.Results()(i))->MeetsSegment(LineStart[q], LineEnd[q]);
			}
			return Met;
		}
		int EveryLine()
		{
			int Met = 0;
			for (int q = 0; q < QueriesPerRound; ++q)
				for (INT i = 0; i < List.Num(); ++i) Met += List(i)->MeetsSegment(LineStart[q], LineEnd[q]);
			return Met;
		}
	};

	constexpr int Rounds = 31;

	// The two sides are template arguments, so each pairing gets its own instance and the calls
	// are fixed at compile time.
	template <int (FScene::*Ours)(), int (FScene::*Theirs)()> void Queries(benchmark::State& State, const char* Work)
	{
		const int Count = int(State.range(0));
		FScene Scene(Count);
		// Both sides must find the same objects, or the figures compare different work.
		if ((Scene.*Ours)() != (Scene.*Theirs)())
		{
			State.SkipWithError("the tree and the check of every box disagree");
			return;
		}
		// Both sides add their counts here and the sum is handed to DoNotOptimize, so the query
		// work can't be dropped as unused.
		int Sink = 0;
		FPairedResult Result;
		for (auto _ : State)
			Result = RunPairedRounds(Rounds, FScene::QueriesPerRound, [&] { Sink += (Scene.*Ours)(); }, [&] { Sink += (Scene.*Theirs)(); });
		benchmark::DoNotOptimize(Sink);
		// The times are nanoseconds per query, so 500 ns becomes 2,000,000 queries per second; a
		// time of zero reports 0 instead of dividing.
		State.counters["tree_queries_per_s"] = Result.ProjectNs > 0 ? 1e9 / Result.ProjectNs : 0;
		State.counters["every_box_queries_per_s"] = Result.ReferenceNs > 0 ? 1e9 / Result.ReferenceNs : 0;
		RecordPaired(std::string(Work) + "/" + std::to_string(Count), Result,
			"queries/s " + std::to_string(static_cast<long long>(1e9 / Result.ProjectNs)) + " vs "
				+ std::to_string(static_cast<long long>(1e9 / Result.ReferenceNs)));
	}

	void TreeBoxQueries(benchmark::State& State) { Queries<&FScene::TreeBoxes, &FScene::EveryBox>(State, "TreeBoxQuery"); }
	void TreeLineQueries(benchmark::State& State) { Queries<&FScene::TreeLines, &FScene::EveryLine>(State, "TreeLineQuery"); }
}

// RunPairedRounds repeats the work itself, so the framework's own loop runs just once.
BENCHMARK(TreeBoxQueries)->Name("TreeBoxQuery")->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TreeLineQueries)->Name("TreeLineQuery")->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
