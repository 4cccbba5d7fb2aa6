// The first map's time demo played by the built game twice in one run, in a
// window under a virtual X server and headless: the demo's recorded steps
// drive both, so both draw the same frames, and what sets them apart is the
// window's present. Each run happens in a private home, as the tests run the
// game, and the figures are read from the line the game prints at the demo's end.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#ifndef GH_GAME_EXE
#error "GH_GAME_EXE names the built game"
#endif

namespace
{
	namespace fs = std::filesystem;

	struct FDemoFigures
	{
		bool Ran = false;
		std::string Why;
		long Frames = 0;
		double Seconds = 0.0, PerSecond = 0.0, SlowestMs = 0.0;
	};

	std::string FindOnPath(const char* Name)
	{
		const char* Path = std::getenv("PATH");
		std::string Dirs = Path ? Path : "";
		size_t Start = 0;
		while (Start <= Dirs.size())
		{
			const size_t End = Dirs.find(':', Start);
			const std::string Dir = Dirs.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
			if (!Dir.empty())
			{
				const fs::path Candidate = fs::path(Dir) / Name;
				if (::access(Candidate.c_str(), X_OK) == 0) return Candidate.string();
			}
			if (End == std::string::npos) break;
			Start = End + 1;
		}
		return {};
	}

	// Runs Command with its standard output read back; the game's log and
	// standard error stay out of it.
	bool RunChild(const std::vector<std::string>& Command, const fs::path& Home, const char* VideoDriver, std::string& Output,
		int& Status)
	{
		// Everything the child needs is made before the fork.
		const std::vector<std::pair<std::string, std::string>> Own = {
			{"XDG_DATA_HOME", (Home / "data").string()}, {"XDG_STATE_HOME", (Home / "state").string()},
			{"XDG_DOCUMENTS_DIR", (Home / "docs").string()}, {"XDG_RUNTIME_DIR", (Home / "run").string()},
			{"SDL_VIDEODRIVER", VideoDriver}};
		std::vector<std::string> Environment;
		for (char** E = environ; *E; ++E)
		{
			const std::string Entry = *E;
			bool Replaced = false;
			for (const auto& [Name, Value] : Own) Replaced = Replaced || Entry.rfind(Name + "=", 0) == 0;
			if (!Replaced) Environment.push_back(Entry);
		}
		for (const auto& [Name, Value] : Own) Environment.push_back(Name + "=" + Value);
		std::vector<char*> Argv, Envp;
		for (const std::string& A : Command) Argv.push_back(const_cast<char*>(A.c_str()));
		Argv.push_back(nullptr);
		for (const std::string& E : Environment) Envp.push_back(const_cast<char*>(E.c_str()));
		Envp.push_back(nullptr);
		// The game resolves its data from its System folder.
		const std::string SystemDir = fs::path(GH_GAME_EXE).parent_path().string();

		int Pipe[2];
		if (::pipe(Pipe) != 0) return false;
		const pid_t Child = ::fork();
		if (Child < 0)
		{
			::close(Pipe[0]);
			::close(Pipe[1]);
			return false;
		}
		if (Child == 0)
		{
			::dup2(Pipe[1], STDOUT_FILENO);
			::close(Pipe[0]);
			::close(Pipe[1]);
			const int Null = ::open("/dev/null", O_WRONLY);
			if (Null >= 0) ::dup2(Null, STDERR_FILENO);
			if (::chdir(SystemDir.c_str()) != 0) ::_exit(126);
			::execve(Argv[0], Argv.data(), Envp.data());
			::_exit(127);
		}
		::close(Pipe[1]);
		char Buffer[4096];
		for (;;)
		{
			const ssize_t Got = ::read(Pipe[0], Buffer, sizeof(Buffer));
			if (Got > 0) Output.append(Buffer, static_cast<size_t>(Got));
			else if (Got == 0 || errno != EINTR) break;
		}
		::close(Pipe[0]);
		while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {}
		return true;
	}

	FDemoFigures PlayDemo(const std::vector<std::string>& Prefix, const char* VideoDriver, int Instance)
	{
		FDemoFigures Figures;
		char Template[] = "/tmp/gh-timedemo-bench-XXXXXX";
		if (!::mkdtemp(Template))
		{
			Figures.Why = "no private home could be made";
			return Figures;
		}
		const fs::path Home = Template;
		fs::create_directories(Home / "run");
		std::vector<std::string> Command = Prefix;
		Command.insert(Command.end(), {GH_GAME_EXE, "Courtyard.gh3", "PLAYTIMEDEMO=../Data/Demos/Courtyard.dem",
			"-i=" + std::to_string(Instance)});
		std::string Output;
		int Status = 0;
		const bool Started = RunChild(Command, Home, VideoDriver, Output, Status);
		std::error_code Ignored;
		fs::remove_all(Home, Ignored);
		fs::remove(fs::path(GH_GAME_EXE).parent_path() / ("Glasshollow3_" + std::to_string(Instance) + ".log"), Ignored);
		if (!Started || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
		{
			Figures.Why = "the game did not end cleanly (status " + std::to_string(Status) + ")";
			return Figures;
		}
		static const std::regex Line(
			R"(Time demo: ([0-9]+) frames drawn in ([0-9.]+) seconds, ([0-9.]+) frames per second, slowest frame ([0-9.]+) ms)");
		std::smatch M;
		if (!std::regex_search(Output, M, Line))
		{
			Figures.Why = "the game printed no time demo figures";
			return Figures;
		}
		Figures.Ran = true;
		Figures.Frames = std::stol(M[1]);
		Figures.Seconds = std::stod(M[2]);
		Figures.PerSecond = std::stod(M[3]);
		Figures.SlowestMs = std::stod(M[4]);
		return Figures;
	}

	// The faster of two runs: the machine is shared, and what others run on it
	// only ever slows a run down.
	void KeepFaster(FDemoFigures& Best, const FDemoFigures& Run)
	{
		if (Run.Ran && (!Best.Ran || Run.PerSecond > Best.PerSecond)) Best = Run;
		else if (!Best.Ran && Best.Why.empty()) Best.Why = Run.Why;
	}

	constexpr int DEMO_ROUNDS = 3;

	void BM_CourtyardTimeDemoWindowedAndHeadless(benchmark::State& State)
	{
		const std::string XvfbRun = FindOnPath("xvfb-run");
		for (auto _ : State)
		{
			FDemoFigures Windowed, Headless;
			if (XvfbRun.empty()) Windowed.Why = "xvfb-run is not installed: the windowed run cannot start";
			// The rounds alternate, so that a busy stretch of the machine falls on both sides.
			for (int Round = 0; Round < DEMO_ROUNDS; ++Round)
			{
				// The game goes full screen over the desktop: a desktop of the
				// game's own 640 x 480 keeps the frames the size the headless
				// ones are drawn at, so the window adds its present alone.
				if (!XvfbRun.empty()) KeepFaster(Windowed, PlayDemo({XvfbRun, "-a", "-s", "-screen 0 640x480x24"}, "x11", 91));
				KeepFaster(Headless, PlayDemo({}, "offscreen", 92));
			}
			if (!Headless.Ran)
			{
				State.SkipWithError(("headless: " + Headless.Why).c_str());
				return;
			}
			State.counters["headless_fps"] = Headless.PerSecond;
			State.counters["headless_frames"] = static_cast<double>(Headless.Frames);
			State.counters["headless_slowest_ms"] = Headless.SlowestMs;
			if (!Windowed.Ran)
			{
				// The headless figures stand alone; the window's side is skipped.
				State.SetLabel("windowed skipped: " + Windowed.Why);
				continue;
			}
			State.counters["windowed_fps"] = Windowed.PerSecond;
			State.counters["windowed_frames"] = static_cast<double>(Windowed.Frames);
			State.counters["windowed_slowest_ms"] = Windowed.SlowestMs;
			// A frame in the window takes this many times a headless frame; 1.10
			// is a present costing a tenth.
			State.counters["window_time_ratio"] = Windowed.PerSecond > 0.0 ? Headless.PerSecond / Windowed.PerSecond : 0.0;
			if (Windowed.Frames != Headless.Frames)
				State.SetLabel("the runs drew " + std::to_string(Windowed.Frames) + " and " + std::to_string(Headless.Frames) +
					" frames: the figures compare unlike runs");
		}
	}
	BENCHMARK(BM_CourtyardTimeDemoWindowedAndHeadless)->Iterations(1)->Unit(benchmark::kSecond);
}
