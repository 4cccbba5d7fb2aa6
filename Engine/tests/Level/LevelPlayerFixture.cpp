/*
 * Builds a small level for the player tests and swaps its script side for recorders. The level
 * calls out through two routes, the engine services and the script events of its actors and helper
 * objects, and both write to the one list that Log() returns, so a test can check order across
 * them. Some recorders also answer: they fill the caller's parameter block or run a callback set
 * by the test. SetUp must run first, since it clears that shared list and creates the level and
 * information that Add relies on.
 */
#include "LevelPlayerFixture.h"

#include "engine/Client/ActorInputSelector.h"
#include "core/Object/UnObjectTable.h"

#include <cstdio>

namespace playertest
{
	IMPLEMENT_CLASS(ATestPlayer)
	IMPLEMENT_CLASS(ATestCamera)
	IMPLEMENT_CLASS(ATestGame)
	IMPLEMENT_CLASS(ATestLevelInfo)
	IMPLEMENT_CLASS(UTestForceFeedback)
	IMPLEMENT_CLASS(UTestPlayerInput)

	std::vector<std::string>& Log()
	{
		// One list for the whole process, created on first use. It outlives each test, hence the
		// clear in SetUp.
		static std::vector<std::string> Entries;
		return Entries;
	}

	namespace
	{
		std::string Format(const char* Name, FLOAT A)
		{
			char Buffer[64];
			// %g drops trailing zeros, so a delta of 0.5 is logged as "Read 0.5" and sync event 3
			// as "Sync 3". Longer text is cut at 63 characters.
			std::snprintf(Buffer, sizeof(Buffer), "%s %g", Name, static_cast<double>(A));
			return Buffer;
		}
		std::string Format(const char* Name, FLOAT A, FLOAT B)
		{
			char Buffer[64];
			std::snprintf(Buffer, sizeof(Buffer), "%s %g %g", Name, static_cast<double>(A), static_cast<double>(B));
			return Buffer;
		}
		// The one function object every recorded event is found as.
		UFunction* EventFunction()
		{
			// Built on the first call and then shared by both test objects; their CallScriptEvent
			// overrides ignore which function they are given. It is not put in Owned, so it
			// survives TearDown.
			static UFunction* Function = static_cast<UFunction*>(
				UObject::ConstructObject(UFunction::StaticClass(), UTestPlayerInput::StaticClass(), FName(TEXT("RecordedEvent"))));
			return Function;
		}
	}

	void FRecordingServices::ReadViewportInput(UViewport*, FLOAT DeltaSeconds)
	{
		Log().push_back(Format("Read", DeltaSeconds));
		// Logged before the callback runs, so whatever the callback logs comes after the read.
		if (OnRead) OnRead(DeltaSeconds);
	}

	void FRecordingServices::Rumble(UViewport*, FLOAT A, FLOAT B)
	{
		RumbleA = A;
		RumbleB = B;
		Log().push_back(Format("Rumble", A, B));
	}

	UBOOL FRecordingServices::HasSwitch(const TCHAR* Switch)
	{
		return bUseCamPos && enginetest::Narrow(FString(Switch)) == "USECAMPOS";
	}

	void FRecordingServices::PostSyncEvent(INT Event)
	{
		++SyncEvents;
		Log().push_back(Format("Sync", static_cast<FLOAT>(Event)));
	}

	void ATestPlayer::DeliverEvent(FName Event, void* Parms)
	{
		const std::string Name = enginetest::Narrow(*Event);
		if (Name == "PlayerTick")
		{
			Log().push_back(Format("PlayerTick", *static_cast<FLOAT*>(Parms)));
			// The axes are copied before OnPlayerTick, so a callback that changes them does not
			// alter what the test sees.
			SeenAxisA = InputAxisA;
			SeenAxisB = InputAxisB;
			if (OnPlayerTick) OnPlayerTick(this);
			return;
		}
		Log().push_back(Name);
	}

	void ATestGame::DeliverEvent(FName Event, void* Parms)
	{
		Log().push_back(enginetest::Narrow(*Event));
		if (enginetest::Narrow(*Event) != "Login") return;
		// Mirrors the caller's parameter block, so field order and types must match it. The first
		// two fields are read, the last two written back as the login's answer.
		struct FLogin { FString Portal; FString Options; FString Error; APlayerController* ReturnValue; };
		FLogin* Login = static_cast<FLogin*>(Parms);
		SeenPortal = Login->Portal;
		SeenOptions = Login->Options;
		Login->Error = Refusal;
		Login->ReturnValue = Answer;
	}

	void ATestLevelInfo::DeliverEvent(FName Event, void* Parms)
	{
		(void)Parms;
		Log().push_back(enginetest::Narrow(*Event));
	}

	UFunction* UTestForceFeedback::FindFunction(FName Name, UBOOL Global)
	{
		(void)Global;
		return enginetest::Narrow(*Name) == "Update" ? EventFunction() : nullptr;
	}

	void UTestForceFeedback::CallScriptEvent(UFunction*, void* Parms)
	{
		// DeltaTime comes in and A and B go out through the same block.
		struct FUpdate { FLOAT DeltaTime; FLOAT A; FLOAT B; };
		FUpdate* Update = static_cast<FUpdate*>(Parms);
		Log().push_back(Format("Update", Update->DeltaTime));
		Update->A = GiveA;
		Update->B = GiveB;
	}

	UFunction* UTestPlayerInput::FindFunction(FName Name, UBOOL Global)
	{
		(void)Global;
		return enginetest::Narrow(*Name) == "PlayerInput" ? EventFunction() : nullptr;
	}

	void UTestPlayerInput::CallScriptEvent(UFunction*, void* Parms)
	{
		Log().push_back(Format("PlayerInput", *static_cast<FLOAT*>(Parms)));
	}

	void LevelPlayerTest::SetUp()
	{
		enginetest::StartObjectSystem();
		Log().clear();
		GMovieState = -1;
		Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), GTransientPackage, NAME_None));
		Level->Services = &Services;
		Info = static_cast<ATestLevelInfo*>(UObject::ConstructObject(ATestLevelInfo::StaticClass(), GTransientPackage, NAME_None));
		Info->Level = Level;
		Info->LevelInfo = Info;
		Info->SetBegunPlay(1);
		// The information must take index 0: dynamic actors start at 1, where the game added next
		// lands.
		Level->Actors.AddItem(Info);
		Level->FirstDynamicActor = 1;
		Game = Add<ATestGame>();
		Info->Game = Game;
	}

	void LevelPlayerTest::TearDown()
	{
		// Destroyed actors are flushed while their level still exists, then the listed ones are
		// deleted, and the level goes last.
		for (UObject* Object : Owned) delete Object;
		Owned.clear();
		Level->CleanupDestroyed(1);
		for (INT i = 0; i < Level->Actors.Num(); ++i) delete Level->Actors(i);
		Level->Actors.Empty();
		delete Level;
		GMovieState = -1;
	}

	ATestPlayer* LevelPlayerTest::AddPlayer(UBOOL bWithViewport)
	{
		ATestPlayer* Player = Add<ATestPlayer>();
		if (bWithViewport)
		{
			UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage, NAME_None));
			// A viewport is no actor of the level, so the actor loop in TearDown would miss it;
			// Owned frees it.
			Owned.push_back(Viewport);
			Player->Player = Viewport;
			Viewport->Actor = Player;
			Services.Viewports.push_back(Viewport);
		}
		return Player;
	}
}
