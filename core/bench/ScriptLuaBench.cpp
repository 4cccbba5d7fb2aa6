// The script benchmarks' loops beside the same loops in Lua 5.4, run in this
// process in turn, round by round, each timed in the thread's CPU time; the
// table after the runs gives, per loop pass, the median times and, last, the
// median of the per-round ratios (script time over Lua time). Built only where Lua 5.4 is installed (Debian
// liblua5.4-dev); nothing else needs it.
#include "ScriptBenchLoops.h"
#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

namespace
{
	FBenchTarget kIntTarget("ScriptIntLoop", 1.0);
	FBenchTarget kCallTarget("ScriptCallLoop", 1.0);
	FBenchTarget kAddTarget("ScriptAddLoop", 1.0);

	// Each over locals, as the script functions' loops are.
	const char* const kLuaLoops = R"(
local function IntLoop(n)
  local i, s = 0, 0
  while i < n do
    s = s + i * 3
    i = i + 1
  end
  return s
end

local function Empty() end
local max = math.max
local function CallLoop(n)
  local i, s = 0, 0
  while i < n do
    Empty()
    s = max(s, i)
    i = i + 1
  end
  return s
end

local function Add(a, b) return a + b end
local function AddLoop(n)
  local i, s = 0, 0
  while i < n do
    s = Add(s, i % 7)
    i = i + 1
  end
  return s
end

return { ScriptIntLoop = IntLoop, ScriptCallLoop = CallLoop, ScriptAddLoop = AddLoop }
)";

	constexpr int kRounds = 15;
	constexpr int kRunsPerRound = 200;

	// The Lua state with the loops' table on its stack; null when the chunk
	// would not load.
	lua_State* LuaWithLoops()
	{
		static lua_State* L = [] {
			lua_State* S = luaL_newstate();
			luaL_openlibs(S);
			if (luaL_dostring(S, kLuaLoops) != LUA_OK || !lua_istable(S, -1))
			{
				lua_close(S);
				return static_cast<lua_State*>(nullptr);
			}
			return S;
		}();
		return L;
	}

	// One run of the Lua loop of that name: its value. A call of its own, as
	// the script side's run is, so that an instruction count
	// (valgrind --tool=callgrind) gives each side's cost per pass.
	[[gnu::noinline]] lua_Integer RunLua(lua_State* L, const char* Name)
	{
		lua_getfield(L, -1, Name);
		lua_pushinteger(L, ScriptBenchLoops::PASSES);
		lua_call(L, 1, 1);
		const lua_Integer Value = lua_tointeger(L, -1);
		lua_pop(L, 1);
		return Value;
	}

	void PairWithLua(benchmark::State& State, const ScriptBenchLoops::FLoop& Loop)
	{
		lua_State* L = LuaWithLoops();
		if (!L)
		{
			State.SkipWithError("the Lua loops did not load");
			return;
		}
		// Both sides compute the same value before anything is timed.
		if (ScriptBenchLoops::RunOnce(Loop) != Loop.Expected || RunLua(L, Loop.Name) != Loop.Expected)
		{
			State.SkipWithError("a side computed a wrong value");
			return;
		}
		INT Ours = 0;
		lua_Integer Theirs = 0;
		FPairedResult R;
		for (auto _ : State)
			R = RunPairedRounds(
				kRounds, double(kRunsPerRound) * ScriptBenchLoops::PASSES,
				[&] { for (int i = 0; i < kRunsPerRound; ++i) Ours += ScriptBenchLoops::RunOnce(Loop); },
				[&] { for (int i = 0; i < kRunsPerRound; ++i) Theirs += RunLua(L, Loop.Name); });
		benchmark::DoNotOptimize(Ours);
		benchmark::DoNotOptimize(Theirs);
		RecordPaired(std::string(Loop.Name) + "/Lua", R);
		State.counters["ratio"] = R.Ratio;
	}

	void ScriptIntLoopLua(benchmark::State& State) { PairWithLua(State, ScriptBenchLoops::IntLoop()); }
	void ScriptCallLoopLua(benchmark::State& State) { PairWithLua(State, ScriptBenchLoops::CallLoop()); }
	void ScriptAddLoopLua(benchmark::State& State) { PairWithLua(State, ScriptBenchLoops::AddLoop()); }
}

BENCHMARK(ScriptIntLoopLua)->Name("ScriptIntLoopPaired")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptCallLoopLua)->Name("ScriptCallLoopPaired")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptAddLoopLua)->Name("ScriptAddLoopPaired")->Iterations(1)->Unit(benchmark::kMillisecond);
