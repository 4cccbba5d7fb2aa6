// The level's frame with 0, 1, 16 and 64 guards patrolling the content
// tool's patrol field: each map written by the tool's writers, read back as
// the game reads a map, its player logged in, and ticked at the game's step.
// The empty field's frame is the floor every count stands on: a guard's cost
// is the frame's time above it, divided by the guards. A crowd that costs
// more per guard the larger it is has something in it that grows with the
// square of the count: the 64-guard cost per guard against the 16-guard one
// is the figure held to its target.
#include "MapPatrolField.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelPhysics.h"
#include "engine/Level/PlayerController.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Session/GameEngine.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/World/Model.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Rules/GameScriptClasses.h"
#include "gameplay/Names/TesseraNames.h"
#include "BenchPairs.h"
#include "EngineTestSupport.h"
#include "tests/GameLogin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
	// The game's fixed step.
	constexpr FLOAT Dt = 1.f / 30.f;
	// Ten seconds of play first: every guard has left its start, waited at a
	// corner and taken its perception turns, and the lists have their working size.
	constexpr INT WarmUpTicks = 300;
	constexpr INT Counts[] = {0, 1, 16, 64};

	FBenchTarget GrowthTarget("NpcGrowth", 1.25);

	// What the guards did over a stretch of frames: the self-check's evidence.
	struct FGuardWork
	{
		double Walked = 0;			// units, every guard together
		INT PerceptionTurns = 0;	// sight tests of a known pawn
		INT GuardsThatLooked = 0;	// guards that took at least one of them
		INT GuardsThatWalked = 0;	// guards that went at least a patrol side
		INT NeighbourEntries = 0;	// other guards each one counts as near it, summed
		INT GuardsKnowingPlayer = 0;
		INT GuardsAnimated = 0;	// guards whose body has its own mesh instance
	};

	// One field, loaded and played: its frame, and the guards' record.
	struct FField
	{
		INT Count = 0;
		ULevel* Level = nullptr;
		APawn* Player = nullptr;
		std::vector<AEAIController*> Minds;
		std::vector<FVector> Last;
		std::vector<double> Walked;
		std::vector<INT> TurnsAtStart;
		std::string Problem;

		void Tick()
		{
			Level->Tick(2, Dt);
			// The game engine counts its frames after the level's: the AI manager's turns go by it.
			++GFrameCounter;
			for (size_t i = 0; i < Minds.size(); ++i)
			{
				const FVector Now = Minds[i]->Pawn ? Minds[i]->Pawn->Location : Last[i];
				Walked[i] += (Now - Last[i]).Size();
				Last[i] = Now;
			}
		}
		// The record starts over: what follows is what the next frames do.
		void StartRecord()
		{
			std::fill(Walked.begin(), Walked.end(), 0.0);
			TurnsAtStart.clear();
			for (AEAIController* Mind : Minds) TurnsAtStart.push_back(Mind->PerceptionTurns);
		}
		FGuardWork Record() const
		{
			FGuardWork W;
			for (size_t i = 0; i < Minds.size(); ++i)
			{
				const INT Turns = Minds[i]->PerceptionTurns - TurnsAtStart[i];
				W.Walked += Walked[i];
				W.PerceptionTurns += Turns;
				W.GuardsThatLooked += Turns > 0 ? 1 : 0;
				W.GuardsThatWalked += Walked[i] >= 2.0 * PatrolField::PatrolReach ? 1 : 0;
				W.NeighbourEntries += Minds[i]->Neighbours.Num();
				const FNpcKnowledge* K = Minds[i]->Knowledge();
				W.GuardsKnowingPlayer += K && Player && K->FindKnownActor(Player) >= 0 ? 1 : 0;
				UMeshInstance* Body = Minds[i]->Pawn ? Minds[i]->Pawn->MeshInstance : nullptr;
				W.GuardsAnimated += Body && Body->GetActor() == Minds[i]->Pawn ? 1 : 0;
			}
			return W;
		}
	};

	// The objects, the game's names and its classes, made once for every field.
	struct FFields
	{
		enginetest::FEngineEnvironment Env{""};
		std::map<INT, std::unique_ptr<FField>> ByCount;
		UBOOL SavedScriptable = 0;

		std::string Problem;

		FFields()
		{
			appRegisterStaticClasses();
			RegisterTesseraNames();
			// As the game engine starts: each actor keeps its own mesh instance, so each guard's body animates.
			appInstallActorLinks();
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
			// The game's package from the game tree, as the game loads it: its
			// classes, and the body its pawns wear, which the guards wear too.
			appInstallNativeSymbolLookups();
			UPackage* Game = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
			const std::u16string File = enginetest::Wide(std::string(GH_GAME_DIR) + "/System/" + enginetest::Narrow(GAME_SCRIPT_PACKAGE) + ".u");
			const TCHAR* Path = File.c_str();
			if (!appLoadObjectByPath(UClass::StaticClass(), Game, TEXT("GHGameInfo"), Path, LOAD_None)
				|| !appLoadObjectByPath(USkeletalMesh::StaticClass(), Game, TEXT("PlayerBody"), Path, LOAD_None))
				Problem = "the game's package " + enginetest::Narrow(GAME_SCRIPT_PACKAGE) + " was not read from the game tree";
		}
		~FFields() { GIsScriptable = SavedScriptable; }

		FField& Get(INT Count)
		{
			std::unique_ptr<FField>& F = ByCount[Count];
			if (!F) F = Load(Count);
			return *F;
		}

		// Written by the tool's writers, read into a fresh package, begun as the game begins a loaded map.
		std::unique_ptr<FField> Load(INT Count)
		{
			auto F = std::make_unique<FField>();
			F->Count = Count;
			if (!Problem.empty())
			{
				F->Problem = Problem;
				return F;
			}
			const std::string File = Env.Dir / ("PatrolField" + std::to_string(Count) + ".gh3");
			FString Error;
			const std::u16string Made = enginetest::Wide("PatrolField" + std::to_string(Count));
			if (!appWritePatrolFieldMap(FString(enginetest::Wide(File).c_str()), Made.c_str(), Count, Error))
			{
				F->Problem = "the patrol field was not written: " + enginetest::Narrow(Error);
				return F;
			}
			UObject* Package = UObject::CreatePackage(nullptr, enginetest::Wide("PatrolFieldPlay" + std::to_string(Count)).c_str());
			F->Level = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Package, TEXT("MyLevel"), enginetest::Wide(File).c_str(), LOAD_None));
			if (!F->Level)
			{
				F->Problem = "the patrol field did not load";
				return F;
			}
			ULevel* Level = F->Level;
			ALevelInfo* Info = Level->GetLevelInfo();
			Level->SetActorCollision(1);
			for (AActor* A : Level->Actors)
				if (AEAIPawn* Npc = Cast<AEAIPawn>(A))
				{
					Npc->PhysicsVolume = Info->GetDefaultPhysicsVolume();
					Npc->Region = Level->Model->PointRegion(Info, Npc->Location);
					Npc->SetPhysics(PM_Walking);
					if (AEAIController* Mind = Cast<AEAIController>(Npc->Controller)) F->Minds.push_back(Mind);
					if (!Npc->Mesh)
					{
						F->Problem = "a guard wears no body";
						return F;
					}
				}
			if (static_cast<INT>(F->Minds.size()) != Count)
			{
				F->Problem = "the field holds " + std::to_string(F->Minds.size()) + " guards, not " + std::to_string(Count);
				return F;
			}
			Info->SetBegunPlay(1);
			UClass* GameClass = FindObject<UClass>(UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE), TEXT("GHGameInfo"));
			AActor* Game = GameClass ? Level->SpawnActor(GameClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0)) : nullptr;
			APlayerController* Player = Game ? firstmapplay::RaiseLogin(Game, Error) : nullptr;
			if (!Player || !Player->Pawn)
			{
				F->Problem = "the player did not log in: " + enginetest::Narrow(Error);
				return F;
			}
			// As the local player's viewport takes the controller: the guards' enemy is his pawn.
			Player->MarkActive();
			F->Player = Player->Pawn;
			if (!GLevelPhysics || !Level->PhysicsData)
			{
				F->Problem = "the level's physics world does not step in its frame";
				return F;
			}
			for (AEAIController* Mind : F->Minds) F->Last.push_back(Mind->Pawn->Location);
			F->Walked.assign(F->Minds.size(), 0.0);
			F->StartRecord();
			for (INT i = 0; i < WarmUpTicks; ++i) F->Tick();
			return F;
		}
	};

	FFields& Fields()
	{
		static FFields Value;
		return Value;
	}

	// The guards patrolled and perceived: each walked, each took sight turns at
	// the player it knows, and (in a crowd) each counted others near it.
	std::string CheckWork(const FField& F, const FGuardWork& W)
	{
		char Text[256];
		if (W.GuardsThatWalked < F.Count)
		{
			std::snprintf(Text, sizeof(Text), "only %d of %d guards walked their patrol", W.GuardsThatWalked, F.Count);
			return Text;
		}
		if (W.GuardsThatLooked < F.Count || W.GuardsKnowingPlayer < F.Count)
		{
			std::snprintf(Text, sizeof(Text), "only %d of %d guards took a sight turn (%d know the player)", W.GuardsThatLooked, F.Count,
				W.GuardsKnowingPlayer);
			return Text;
		}
		if (W.GuardsAnimated < F.Count)
		{
			std::snprintf(Text, sizeof(Text), "only %d of %d guards' bodies have their own mesh instance", W.GuardsAnimated, F.Count);
			return Text;
		}
		if (F.Count > 1 && W.NeighbourEntries < F.Count)
		{
			std::snprintf(Text, sizeof(Text), "the %d guards counted only %d neighbours", F.Count, W.NeighbourEntries);
			return Text;
		}
		return std::string();
	}

	void SetWorkCounters(benchmark::State& State, const FGuardWork& W, INT Ticks)
	{
		State.counters["walked_per_tick"] = W.Walked / Ticks;
		State.counters["sight_turns"] = W.PerceptionTurns;
		State.counters["guards_looked"] = W.GuardsThatLooked;
		State.counters["neighbours"] = W.NeighbourEntries;
	}

	// One field's frame, alone.
	void BM_LevelTick(benchmark::State& State)
	{
		FField& F = Fields().Get(static_cast<INT>(State.range(0)));
		if (!F.Problem.empty())
		{
			State.SkipWithError(F.Problem.c_str());
			return;
		}
		F.StartRecord();
		INT Ticks = 0;
		for (auto _ : State)
		{
			F.Tick();
			++Ticks;
		}
		const FGuardWork W = F.Record();
		SetWorkCounters(State, W, std::max(Ticks, 1));
		if (const std::string Fault = CheckWork(F, W); !Fault.empty() && Ticks >= 300) State.SkipWithError(Fault.c_str());
	}
	BENCHMARK(BM_LevelTick)->Name("LevelTick")->Arg(0)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

	// Every field in turn, round by round, each for three seconds of play, in
	// thread CPU time; per round the guards' cost over the empty field's.
	void BM_NpcGrowth(benchmark::State& State)
	{
		constexpr INT Rounds = 61, TicksPerRound = 90;
		std::vector<FField*> Ordered;
		for (INT Count : Counts)
		{
			FField& F = Fields().Get(Count);
			if (!F.Problem.empty())
			{
				State.SkipWithError(F.Problem.c_str());
				return;
			}
			Ordered.push_back(&F);
		}
		const size_t Sides = Ordered.size();
		std::vector<std::vector<double>> Ns(Sides);
		std::vector<FGuardWork> Work(Sides);
		for (auto _ : State)
		{
			for (FField* F : Ordered) F->StartRecord();
			for (INT Round = 0; Round < Rounds; ++Round)
				for (size_t k = 0; k < Sides; ++k)
				{
					// Each round starts with another field, so a busy moment of the machine weighs on all of them alike.
					FField& F = *Ordered[(k + static_cast<size_t>(Round)) % Sides];
					const double Start = BenchThreadNs();
					for (INT t = 0; t < TicksPerRound; ++t) F.Tick();
					Ns[(k + static_cast<size_t>(Round)) % Sides].push_back((BenchThreadNs() - Start) / TicksPerRound);
				}
			for (size_t k = 0; k < Sides; ++k) Work[k] = Ordered[k]->Record();
		}
		for (size_t k = 1; k < Sides; ++k)
			if (const std::string Fault = CheckWork(*Ordered[k], Work[k]); !Fault.empty())
			{
				State.SkipWithError(Fault.c_str());
				return;
			}

		// Per round, the cost of one guard's frame: the field's frame less the empty field's, over the guards.
		auto PerGuard = [&](size_t k)
		{
			std::vector<double> Out;
			for (size_t r = 0; r < Ns[k].size(); ++r) Out.push_back((Ns[k][r] - Ns[0][r]) / Counts[k]);
			return Out;
		};
		const std::vector<double> One = PerGuard(1), Sixteen = PerGuard(2), SixtyFour = PerGuard(3);
		const FPairedResult Empty = SummarisePairs(Ns[0], Ns[0]);
		char Extra[256];
		for (size_t k = 1; k < Sides; ++k)
		{
			const FPairedResult Frame = SummarisePairs(Ns[k], Ns[0]);
			const FPairedResult Guard = SummarisePairs(PerGuard(k), Ns[0]);
			std::snprintf(Extra, sizeof(Extra), "%d guards: frame %.1f us, empty frame %.1f us, per guard %.2f us; walked %.0f u/tick, %d sight turns, %d neighbours",
				Counts[k], Frame.ProjectNs / 1e3, Empty.ProjectNs / 1e3, Guard.ProjectNs / 1e3, Work[k].Walked / (Rounds * TicksPerRound),
				Work[k].PerceptionTurns, Work[k].NeighbourEntries);
			// Project: the field's frame; reference: the empty field's. The ratio is printed for reading, held to nothing.
			RecordPaired("LevelTick/" + std::to_string(Counts[k]) + "_vs_empty", Frame, Extra);
			State.counters["frame_us_" + std::to_string(Counts[k])] = Frame.ProjectNs / 1e3;
			State.counters["guard_us_" + std::to_string(Counts[k])] = Guard.ProjectNs / 1e3;
		}
		State.counters["frame_us_0"] = Empty.ProjectNs / 1e3;
		// Project: a guard's cost at 64; reference: at 16.
		const FPairedResult Growth = SummarisePairs(SixtyFour, Sixteen);
		std::snprintf(Extra, sizeof(Extra), "per guard per tick: 64 guards %.2f us, 16 guards %.2f us, 1 guard %.2f us; empty level's tick %.1f us",
			Growth.ProjectNs / 1e3, Growth.ReferenceNs / 1e3, SummarisePairs(One, One).ProjectNs / 1e3, Empty.ProjectNs / 1e3);
		RecordPaired("NpcGrowth/64_per_guard_vs_16", Growth, Extra);
		State.counters["growth_64_16"] = Growth.Ratio;
	}
	BENCHMARK(BM_NpcGrowth)->Name("NpcGrowth")->Iterations(1)->Unit(benchmark::kMillisecond);
}
