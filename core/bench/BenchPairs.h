// Benchmarks in pairs: the project's way of doing some work, named
// "<work>/project[/<count>]", and a reference doing the same work, named
// "<work>/reference[/<count>]", both run in the same process. After the runs
// the ratio of their median times is printed beside the target it is held to.
//
// Interleaved pairs: RunPairedRounds runs both sides in turn, round by round,
// each timed in the thread's CPU time, and the figure kept is the median of
// the per-round ratios, so a busy moment weighs on both sides of one pair
// alike. RecordPaired puts the result in a table printed last.
#pragma once

#include <string>
#include <vector>

// Registers the ratio the project side of <work> should stay within (a
// static initialiser per file; 0 for a pair printed without a target).
struct FBenchTarget
{
	FBenchTarget(const char* Work, double MaxRatio);
};

// The calling thread's CPU time in nanoseconds.
double BenchThreadNs();
// The part of it spent in the kernel (page faults, system calls), in
// nanoseconds, at the kernel's resolution of microseconds.
double BenchThreadKernelNs();

struct FPairedResult
{
	double ProjectNs = 0; // medians per round, in the unit of work given
	double ReferenceNs = 0;
	double Ratio = 0;		  // median of the per-round ratios
	double LowRatio = 0;	  // quartiles of the ratios: the noise of the run
	double HighRatio = 0;
	int Rounds = 0;
};

// Medians and quartiles of per-round times of the two sides.
FPairedResult SummarisePairs(const std::vector<double>& ProjectNs, const std::vector<double>& ReferenceNs);

// Runs Project then Reference (swapping who goes first every round), Rounds
// times; each call of a side is one round of its work. Units divides the
// times (items per round).
template <class FProject, class FReference>
FPairedResult RunPairedRounds(int Rounds, double Units, FProject&& Project, FReference&& Reference)
{
	std::vector<double> P, R;
	P.reserve(Rounds);
	R.reserve(Rounds);
	for (int Round = 0; Round < Rounds; ++Round)
	{
		for (int Side = 0; Side < 2; ++Side)
		{
			const bool Ours = (Side == 0) == (Round % 2 == 0);
			const double Start = BenchThreadNs();
			if (Ours)
				Project();
			else
				Reference();
			(Ours ? P : R).push_back((BenchThreadNs() - Start) / Units);
		}
	}
	return SummarisePairs(P, R);
}

// Keeps a paired result for the table printed after the runs. Extra is
// printed before the ratio (a limit the work is held against, say).
void RecordPaired(const std::string& Work, const FPairedResult& Result, const std::string& Extra = std::string());

// Work that must run in a fresh process (a load with no name or object of its
// own yet): Run gets the arguments after its name, argv[0] being the option
// itself, prints its two figures and returns 0.
struct FBenchChild
{
	FBenchChild(const char* Name, int (*Run)(int argc, char** argv));
};
// Starts this program again as the child Name with Args, and reads the two
// figures it prints (and a third one where Third is given and the child
// prints it); false when it failed or printed fewer.
bool RunBenchChild(const char* Name, int ArgCount, const char* const* Args, double& First, double& Second, double* Third = nullptr);
// The entry's part: runs the child named by "--bench_child=<name>" in argv[1]
// and gives its exit code, or -1 when this is no child's start.
int RunBenchChildEntry(int argc, char** argv);
