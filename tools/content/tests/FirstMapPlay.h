// The first map as the game plays it, for the tests of its NPC: written once
// with its navigation mesh, read back into fresh packages, and stepped frame
// by frame in the level's order (the AI manager, the NPC's mind, its pattern
// when the test plays it, its body's physics, then the manager's delivery of
// the frame's events).
#pragma once

#include "MapCoop.h"
#include "MapDoor.h"
#include "MapNavMesh.h"
#include "MapWriter.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnFunction.h"
#include "core/Script/ScriptFrame.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/World/Model.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Rules/GameScriptClasses.h"
#include "gameplay/Names/TesseraNames.h"
#include "patterns/Base/EPattern.h"
#include "EngineTestSupport.h"
#include "GameLogin.h"

#include <gtest/gtest.h>

#include <string>

namespace firstmapplay
{
	constexpr FLOAT Dt = 1.f / 30.f;
	// As lit as a lamp leaves a pawn standing under it.
	constexpr FLOAT LitVisibility = 128.f;

	template <class T> T* FindActor(ULevel* Level)
	{
		for (AActor* A : Level->Actors)
			if (T* Found = Cast<T>(A)) return Found;
		return nullptr;
	}

	struct FLoadedMap
	{
		ULevel* Level = nullptr;
		AEAIPawn* Npc = nullptr;
		AEAIController* Mind = nullptr;
		AEAIManager* Manager = nullptr;
		// The NPC's behaviour pattern, when the test plays it (without one the NPC only patrols and perceives).
		AEPattern* Pattern = nullptr;
		QWORD Frame = 0;

		void Step()
		{
			++Frame;
			Manager->FrameOverride = Frame;
			Level->TimeSeconds += Dt;
			Level->GetLevelInfo()->FrameDeltaTime = Dt;
			Manager->Tick(Dt, 0);
			Mind->Tick(Dt, 0);
			if (Pattern) Pattern->Tick(Dt, 0);
			Npc->PerformPhysics(Dt);
			Manager->PostTickAll();
		}
	};

	// The first map as the tool builds it, played in place: collision on and
	// play begun, with the game's script classes of this program.
	class FirstMapBuiltTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			UObject* Built = UObject::CreatePackage(nullptr, FirstMap::PackageName);
			FString Error;
			Level = appBuildFirstMapLevel(Built, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			// Played as built: the game's script classes live in this program, not in a package file a load would find.
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
			Level->SetActorCollision(1);
			Level->GetLevelInfo()->SetBegunPlay(1);
		}
		void TearDown() override { GIsScriptable = SavedScriptable; }

		enginetest::FEngineEnvironment Env{""};
		ULevel* Level = nullptr;
		UBOOL SavedScriptable = 0;
	};

	// The built first map with a player logged in through the game, his pawn in
	// the level's default volume, and his controller's tick event at hand.
	class FirstMapPlayerTest : public FirstMapBuiltTest
	{
	protected:
		void SetUp() override
		{
			RegisterTesseraNames();
			FirstMapBuiltTest::SetUp();
			if (HasFatalFailure()) return;
			UClass* GameClass = FindObject<UClass>(UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE), TEXT("GHGameInfo"));
			ASSERT_NE(nullptr, GameClass);
			AActor* Game = Level->SpawnActor(GameClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
			ASSERT_NE(nullptr, Game);
			FString Error;
			C = Cast<AEPlayerController>(RaiseLogin(Game, Error));
			ASSERT_NE(nullptr, C) << enginetest::Narrow(Error);
			P = Cast<AEPawn>(C->Pawn);
			ASSERT_NE(nullptr, P);
			ALevelInfo* Info = Level->GetLevelInfo();
			P->PhysicsVolume = Info->GetDefaultPhysicsVolume();
			P->Region = Level->Model->PointRegion(Info, P->Location);
			Tick = C->FindFunction(FName(TEXT("PlayerTick")));
			ASSERT_NE(nullptr, Tick);
		}

		UFunction* Tick = nullptr;
		AEPlayerController* C = nullptr;
		AEPawn* P = nullptr;
	};

	class FirstMapPlayTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			UObject* Built = UObject::CreatePackage(nullptr, IsCoop() ? FirstMap::CoopPackageName : FirstMap::PackageName);
			FString Error;
			ULevel* Level = appBuildFirstMapLevel(Built, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			if (IsCoop()) ASSERT_TRUE(appMakeFirstMapCoop(Level, Error)) << enginetest::Narrow(Error);
			ASSERT_NE(nullptr, appBuildFirstMapNavMesh(Built, Level, Error)) << enginetest::Narrow(Error);
			File = Env.Dir / "PlayCheck.gh3";
			ASSERT_TRUE(appSaveMapPackage(Built, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
		}

		// The co-operative map instead of the first, as its writer makes it.
		virtual bool IsCoop() const { return false; }

		// The map read into a fresh package, as the game loads it.
		FLoadedMap Load()
		{
			static INT Run = 0;
			const std::string Name = "PlayCheck" + std::to_string(++Run);
			FLoadedMap Map;
			UObject* Package = UObject::CreatePackage(nullptr, enginetest::Wide(Name).c_str());
			Map.Level = Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Package, TEXT("MyLevel"), enginetest::Wide(File).c_str(), LOAD_None));
			if (!Map.Level) return Map;
			Map.Npc = FindActor<AEAIPawn>(Map.Level);
			Map.Manager = FindActor<AEAIManager>(Map.Level);
			Map.Mind = Map.Npc ? Cast<AEAIController>(Map.Npc->Controller) : nullptr;
			if (!Map.Npc || !Map.Manager || !Map.Mind) return Map;
			ALevelInfo* Info = Map.Level->GetLevelInfo();
			Map.Level->SetActorCollision(1);
			appBeginFirstMapDoors(Map.Level);
			Map.Npc->PhysicsVolume = Info->GetDefaultPhysicsVolume();
			Map.Npc->Region = Map.Level->Model->PointRegion(Info, Map.Npc->Location);
			Map.Npc->SetPhysics(PM_Walking);
			return Map;
		}

		// A pawn of the local player, standing lit where it is put.
		static AEPawn* PlacePlayer(FLoadedMap& Map, const FVector& At)
		{
			AEPawn* Player = Cast<AEPawn>(Map.Level->SpawnActor(AEPawn::StaticClass(), NAME_None, At, FRotator(0, 0, 0)));
			if (!Player) return nullptr;
			Player->ActorFlags2 |= AF2_IsPlayerPawn;
			Player->PawnFlags |= PF_LocalPlayerActive;
			Player->CachedVisibility = LitVisibility;
			return Player;
		}

		enginetest::FEngineEnvironment Env{""};
		std::string File;
	};
}
