// A real level with its level information (play begun), a game that logs
// players in, a player controller and a viewport, all recording the events
// and engine calls they receive in one ordered log.
#pragma once

#include "EngineTestSupport.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/Info.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Client/UnViewport.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace playertest
{
	// The ordered record of events and engine calls.
	std::vector<std::string>& Log();

	class FRecordingServices : public FLevelServices
	{
	public:
		std::vector<UViewport*> Viewports;
		UBOOL bUseCamPos = 0;
		UBOOL bLockStep = 0, bRunning = 0;
		INT SyncEvents = 0;
		// Runs inside each input read (a reset clears what the frame gathered).
		std::function<void(FLOAT)> OnRead;
		FLOAT RumbleA = -9.f, RumbleB = -9.f;

		INT NumViewports() override { return static_cast<INT>(Viewports.size()); }
		UViewport* GetViewport(INT Index) override { return Viewports[Index]; }
		void ReadViewportInput(UViewport* Viewport, FLOAT DeltaSeconds) override;
		void Rumble(UViewport* Viewport, FLOAT A, FLOAT B) override;
		UBOOL HasSwitch(const TCHAR* Switch) override;
		UBOOL InLockStepGame() override { return bLockStep; }
		UBOOL LockStepRunning() override { return bRunning; }
		void PostSyncEvent(INT Event) override;
	};

	class ATestPlayer : public APlayerController
	{
		DECLARE_CLASS(ATestPlayer, APlayerController, 0, EngineTest)
		// Runs on "PlayerTick" (what the player's script would do).
		std::function<void(ATestPlayer*)> OnPlayerTick;
		INT SeenAxisA = 0, SeenAxisB = 0;
		void DeliverEvent(FName Event, void* Parms) override;
	};

	class ATestCamera : public ACamera
	{
		DECLARE_CLASS(ATestCamera, ACamera, 0, EngineTest)
	};

	class ATestGame : public AGameInfo
	{
		DECLARE_CLASS(ATestGame, AGameInfo, 0, EngineTest)
		// What the next login answers.
		ATestPlayer* Answer = nullptr;
		FString Refusal;
		FString SeenPortal, SeenOptions;
		void DeliverEvent(FName Event, void* Parms) override;
	};

	class ATestLevelInfo : public ALevelInfo
	{
		DECLARE_CLASS(ATestLevelInfo, ALevelInfo, 0, EngineTest)
		void DeliverEvent(FName Event, void* Parms) override;
	};

	// A force-feedback object whose "Update" hands back fixed values.
	class UTestForceFeedback : public UForceFeedback
	{
		DECLARE_CLASS(UTestForceFeedback, UForceFeedback, 0, EngineTest)
		FLOAT GiveA = 0.f, GiveB = 0.f;
		UFunction* FindFunction(FName Name, UBOOL Global) override;
		void CallScriptEvent(UFunction* Function, void* Parms) override;
	};

	// The player-input object: records "PlayerInput".
	class UTestPlayerInput : public UObject
	{
		DECLARE_CLASS(UTestPlayerInput, UObject, 0, EngineTest)
		UFunction* FindFunction(FName Name, UBOOL Global) override;
		void CallScriptEvent(UFunction* Function, void* Parms) override;
	};

	class LevelPlayerTest : public ::testing::Test
	{
	protected:
		void SetUp() override;
		void TearDown() override;
		// A player controller of the level, with its viewport when asked.
		ATestPlayer* AddPlayer(UBOOL bWithViewport);
		template <class T> T* Add()
		{
			// Actors live beside their level, in its outer, as spawned ones do.
			T* Actor = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), Level->GetOuter(), NAME_None));
			Actor->Level = Level;
			Actor->LevelInfo = Info;
			Level->Actors.AddItem(Actor);
			return Actor;
		}

		FRecordingServices Services;
		ULevel* Level = nullptr;
		ATestLevelInfo* Info = nullptr;
		ATestGame* Game = nullptr;
		std::vector<UObject*> Owned;
	};
}
