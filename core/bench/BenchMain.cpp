// The benchmark entry: the usual console output, then the table of pairs.
#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace
{
	// The map lives inside the function so that it exists as soon as the first FBenchTarget asks
	// for it, whichever file's static initialisers run first. PairedRows and Children are built
	// the same way.
	std::map<std::string, double>& Targets()
	{
		static std::map<std::string, double> Map;
		return Map;
	}

	struct FPairedRow
	{
		FPairedResult Result;
		std::string Extra;
	};
	std::map<std::string, FPairedRow>& PairedRows()
	{
		static std::map<std::string, FPairedRow> Map;
		return Map;
	}

	// Sorts its own copy: SummarisePairs still needs the caller's values in round order. An even
	// count takes the mean of the middle two, so 4, 1, 3, 2 gives 2.5.
	double MedianOf(std::vector<double> V)
	{
		if (V.empty()) return 0;
		std::sort(V.begin(), V.end());
		const size_t N = V.size();
		return N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
	}

	double Quantile(std::vector<double> V, double Q)
	{
		if (V.empty()) return 0;
		std::sort(V.begin(), V.end());
		// Picks the nearest actual value, without interpolation. For ten values, Q = 0.25 gives
		// 2.75 and so index 2; Q = 0.75 gives 7.25 and so index 7.
		return V[static_cast<size_t>(Q * static_cast<double>(V.size() - 1) + 0.5)];
	}

	void PrintPairedRows()
	{
		if (PairedRows().empty()) return;
		std::printf("\nInterleaved pairs (thread CPU time, medians of %s):\n", "per-round figures");
		std::printf("%-34s %12s %12s %7s %15s %8s %8s  %s\n", "work", "project ns", "reference ns", "rounds", "ratio quartiles",
			"target", "verdict", "ratio");
		for (const auto& Entry : PairedRows())
		{
			const FPairedResult& R = Entry.second.Result;
			std::string Work = Entry.first;
			// Targets are registered by work name alone, so "sort/64" is looked up as "sort" and
			// one target serves every count.
			const size_t Slash = Work.find('/');
			const auto Target = Targets().find(Slash == std::string::npos ? Work : Work.substr(0, Slash));
			const double Max = Target != Targets().end() ? Target->second : 0;
			char TargetText[32] = "-", Quartiles[48];
			if (Max > 0) std::snprintf(TargetText, sizeof(TargetText), "%.2f", Max);
			std::snprintf(Quartiles, sizeof(Quartiles), "%.2f..%.2f", R.LowRatio, R.HighRatio);
			std::printf("%-34s %12.1f %12.1f %7d %15s %8s %8s  %.2f\n", Work.c_str(), R.ProjectNs, R.ReferenceNs, R.Rounds, Quartiles,
				TargetText, Max > 0 ? (R.Ratio <= Max ? "met" : "missed") : "", R.Ratio);
			if (!Entry.second.Extra.empty()) std::printf("%-34s %s\n", "", Entry.second.Extra.c_str());
		}
	}

	// Collects the time per iteration of every plain run by name.
	class FPairReporter : public benchmark::ConsoleReporter
	{
	public:
		// Colour codes are left out when the output goes to a file or a pipe.
		FPairReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

		void ReportRuns(const std::vector<Run>& Runs) override
		{
			// Plain runs when they are reported, else the medians of repeated ones.
			for (const Run& R : Runs)
			{
				// A failed run gives no time, so its pair may be absent from the table; the flag
				// still reaches the exit code in main.
				if (R.error_occurred)
				{
					AnyFailed = true;
					continue;
				}
				const double Ns = R.GetAdjustedRealTime() * UnitToNs(R.time_unit);
				// Both maps use run_name, which carries no aggregate suffix, so a median and its
				// plain runs share one key.
				if (R.run_type == Run::RT_Iteration && R.iterations > 0)
					Times[R.run_name.str()].push_back(Ns);
				else if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median")
					Medians[R.run_name.str()] = Ns;
			}
			ConsoleReporter::ReportRuns(Runs);
		}

		// A benchmark that failed its own check (skipped with an error) fails the run.
		bool AnyFailed = false;

		void PrintPairs() const
		{
			std::map<std::string, double> Chosen = Medians;
			// Medians worked out from the plain runs replace the reported ones of the same name.
			for (const auto& Entry : Times) Chosen[Entry.first] = Median(Entry.second);
			bool AnyPair = false;
			for (const auto& Entry : Chosen) AnyPair = AnyPair || Entry.first.find("/project") != std::string::npos;
			if (!AnyPair) return;
			std::printf("\n%-34s %14s %14s %8s %8s  %s\n", "work", "project ns", "reference ns", "target", "verdict", "ratio");
			for (const auto& Entry : Chosen)
			{
				std::string Work, Count;
				if (!Split(Entry.first, "/project", Work, Count)) continue;
				// A project entry whose reference was not run, for instance because of a filter,
				// is passed over.
				const auto Ref = Chosen.find(Work + "/reference" + Count);
				if (Ref == Chosen.end()) continue;
				const double Project = Entry.second, Reference = Ref->second;
				const double Ratio = Reference > 0 ? Project / Reference : 0;
				const auto Target = Targets().find(Work);
				const double Max = Target != Targets().end() ? Target->second : 0;
				std::string Label = Work + Count;
				char TargetText[32] = "-";
				if (Max > 0) std::snprintf(TargetText, sizeof(TargetText), "%.2f", Max);
				std::printf("%-34s %14.1f %14.1f %8s %8s  %.2f\n", Label.c_str(), Project, Reference, TargetText,
					Max > 0 ? (Ratio <= Max ? "met" : "missed") : "", Ratio);
				if (!Count.empty())
				{
					// Skips the slash and reads up to the first non-digit: "/64/threads:3" gives
					// 64, so 6400 ns prints as 100 per item. Text that is no number gives 0 and no
					// line.
					const double N = std::atof(Count.c_str() + 1);
					if (N > 0) std::printf("%-34s %14.1f %14.1f   (ns per item)\n", "", Project / N, Reference / N);
				}
			}
		}

	private:
		std::map<std::string, std::vector<double>> Times;
		std::map<std::string, double> Medians;

		static double UnitToNs(benchmark::TimeUnit Unit)
		{
			switch (Unit)
			{
			case benchmark::kNanosecond: return 1;
			case benchmark::kMicrosecond: return 1e3;
			case benchmark::kMillisecond: return 1e6;
			case benchmark::kSecond: return 1e9;
			}
			return 1;
		}

		static double Median(std::vector<double> V)
		{
			// V must not be empty, or N / 2 - 1 would wrap. Entries in Times are created by their
			// first push_back, so they hold at least one value.
			std::sort(V.begin(), V.end());
			const size_t N = V.size();
			return N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
		}

		// "<work>/project/<count>[/threads:3 ...]" into the work and "/<count>..."
		static bool Split(const std::string& Name, const char* Side, std::string& Work, std::string& Rest)
		{
			// "sort/project/64/threads:3" gives Work "sort" and Rest "/64/threads:3", from which
			// PrintPairs builds the reference's name. Without a count Rest is empty.
			const size_t At = Name.find(Side);
			if (At == std::string::npos) return false;
			Work = Name.substr(0, At);
			Rest = Name.substr(At + std::char_traits<char>::length(Side));
			return true;
		}
	};
}

FBenchTarget::FBenchTarget(const char* Work, double MaxRatio) { Targets()[Work] = MaxRatio; }

double BenchThreadNs()
{
	timespec T;
	// Counts only time this thread really ran, so waiting and other threads' work stay out.
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
	return static_cast<double>(T.tv_sec) * 1e9 + static_cast<double>(T.tv_nsec);
}

double BenchThreadKernelNs()
{
	rusage Usage;
	getrusage(RUSAGE_THREAD, &Usage);
	return static_cast<double>(Usage.ru_stime.tv_sec) * 1e9 + static_cast<double>(Usage.ru_stime.tv_usec) * 1e3;
}

FPairedResult SummarisePairs(const std::vector<double>& ProjectNs, const std::vector<double>& ReferenceNs)
{
	FPairedResult R;
	std::vector<double> Ratios;
	// Rounds with a zero reference time give no ratio and are not counted in Rounds, though the
	// two time medians still include them.
	for (size_t i = 0; i < ProjectNs.size() && i < ReferenceNs.size(); ++i)
		if (ReferenceNs[i] > 0) Ratios.push_back(ProjectNs[i] / ReferenceNs[i]);
	R.ProjectNs = MedianOf(ProjectNs);
	R.ReferenceNs = MedianOf(ReferenceNs);
	// Not the ratio of the two medians: project 10, 20, 30 against reference 10, 10, 30 gives
	// ratios 1, 2, 1 and so 1, where the medians 20 and 10 would give 2.
	R.Ratio = MedianOf(Ratios);
	R.LowRatio = Quantile(Ratios, 0.25);
	R.HighRatio = Quantile(Ratios, 0.75);
	R.Rounds = static_cast<int>(Ratios.size());
	return R;
}

void RecordPaired(const std::string& Work, const FPairedResult& Result, const std::string& Extra)
{
	PairedRows()[Work] = {Result, Extra};
}

namespace
{
	std::map<std::string, int (*)(int, char**)>& Children()
	{
		static std::map<std::string, int (*)(int, char**)> Map;
		return Map;
	}
	// An array, not a pointer, so that sizeof - 1 is the length of the text.
	const char CHILD_OPTION[] = "--bench_child=";
}

FBenchChild::FBenchChild(const char* Name, int (*Run)(int argc, char** argv)) { Children()[Name] = Run; }

int RunBenchChildEntry(int argc, char** argv)
{
	if (argc < 2 || std::strncmp(argv[1], CHILD_OPTION, sizeof(CHILD_OPTION) - 1) != 0) return -1;
	const auto Found = Children().find(argv[1] + sizeof(CHILD_OPTION) - 1);
	if (Found == Children().end()) return 2;
	// A child's function must not return a negative value: main would take it for a normal start
	// and run the benchmarks.
	return Found->second(argc - 1, argv + 1);
}

bool RunBenchChild(const char* Name, int ArgCount, const char* const* Args, double& First, double& Second, double* Third)
{
	char Self[4096];
	// readlink writes no terminator, so one byte is held back for it.
	const ssize_t Length = readlink("/proc/self/exe", Self, sizeof(Self) - 1);
	if (Length <= 0) return false;
	Self[Length] = 0;
	const std::string Option = std::string(CHILD_OPTION) + Name;
	std::vector<char*> Argv;
	Argv.push_back(Self);
	Argv.push_back(const_cast<char*>(Option.c_str()));
	for (int i = 0; i < ArgCount; ++i) Argv.push_back(const_cast<char*>(Args[i]));
	Argv.push_back(nullptr);
	int Pipe[2];
	if (pipe(Pipe) != 0) return false;
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_adddup2(&Actions, Pipe[1], 1);
	posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
	pid_t Child = 0;
	const int Spawned = posix_spawn(&Child, Self, &Actions, nullptr, Argv.data(), environ);
	posix_spawn_file_actions_destroy(&Actions);
	// The parent's write end must be closed before reading, or read would never see the end of the
	// output.
	close(Pipe[1]);
	// The output is drained before waitpid; a child blocked on a full pipe would otherwise never
	// exit.
	std::string Out;
	char Chunk[256];
	ssize_t Got;
	while (Spawned == 0 && (Got = read(Pipe[0], Chunk, sizeof(Chunk))) > 0) Out.append(Chunk, static_cast<size_t>(Got));
	close(Pipe[0]);
	if (Spawned != 0) return false;
	int Status = 0;
	if (waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return false;
	// First and Second may already be overwritten when too few figures make this false.
	if (Third) return std::sscanf(Out.c_str(), "%lf %lf %lf", &First, &Second, Third) == 3;
	return std::sscanf(Out.c_str(), "%lf %lf", &First, &Second) == 2;
}

int main(int argc, char** argv)
{
	// Comes before Initialize, as the library does not know the child option and would report it
	// as unrecognised.
	const int Child = RunBenchChildEntry(argc, argv);
	if (Child >= 0) return Child;
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
	FPairReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	Reporter.PrintPairs();
	PrintPairedRows();
	benchmark::Shutdown();
	// A missed target only shows in the tables; a benchmark that reported an error makes the exit
	// code 1.
	return Reporter.AnyFailed ? 1 : 0;
}
