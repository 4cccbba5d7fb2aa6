// The engine's side of a lock-step game's events: what a noise, a pause and
// a game event for a player do to the local players, the level and the
// audio. Every station applies them in the same step, so they change the
// game alike on both machines.
#include "engine/Session/GameEngine.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/EngineLevel.h"
#include "engine/Session/LoadedLevel.h"

namespace
{
	// Each local player's controller once, viewport by viewport, in list order.
	template <typename Call>
	void ForEachLocalController(UClient* Client, Call&& Each)
	{
		if (!Client) return;
		for (INT v = 0; v < Client->Viewports.Num(); ++v)
			if (FActorInputSelector* Players = Client->Viewports(v)->LocalPlayers)
				for (BYTE i = 0; i < Players->Num(); ++i)
					if (APlayerController* C = Cast<APlayerController>(Players->GetController(i))) Each(*C);
	}

	// The local controller of a player ID; IDs are one byte, so others name none.
	APlayerController* LocalControllerOf(UViewport* First, INT PlayerId)
	{
		FActorInputSelector* Players = First ? First->LocalPlayers : nullptr;
		if (!Players || PlayerId < 0 || PlayerId > 255) return nullptr;
		return Cast<APlayerController>(Players->FindController(static_cast<BYTE>(PlayerId)));
	}

	APlayerController* FirstLocalController(UViewport* First)
	{
		FActorInputSelector* Players = First ? First->LocalPlayers : nullptr;
		return Players ? Cast<APlayerController>(Players->GetFirstController()) : nullptr;
	}
}

void UGameEngine::ApplyLockStepNoise(INT PlayerId, FLOAT Loudness, BYTE Band, FLOAT Volume, const FVector& Location)
{
	FLoadedLevel* Loaded = CurrentLoadedLevel();
	ALevelInfo* Info = Loaded ? Loaded->GetActorInfo() : nullptr;
	if (Info && Info->NoiseSuppression) return;
	// A slot that names no player of this station is no noise of the game.
	APlayerController* C = LocalControllerOf(FirstViewport(), PlayerId);
	if (!C) return;
	C->NoiseLevel = Loudness;
	if (Audio) Audio->QueueNoise(C->SoundEmitter, Volume, Band, Location, C->SoundEmitter, Location, 0);
}

void UGameEngine::ApplyLockStepPause(UBOOL Paused, const BYTE* Payload)
{
	if (!Paused)
	{
		// The frame counter's low 32 bits, as the block is compared sign-extended.
		const INT Block = static_cast<INT>(static_cast<DWORD>(GFrameCounter + LOCKSTEP_UNPAUSE_NOISE_FRAMES));
		ForEachLocalController(Client, [Block](APlayerController& C) { C.NoiseBlock = Block; });
	}
	if (!GLevel) return;
	for (INT i = 0; i < GLevel->NumPlayerControllers(); ++i)
		if (APlayerController* C = Cast<APlayerController>(GLevel->GetPlayerController(i)))
			C->ReceiveSyncEvent(LOCKSTEP_SYNC_EVENT_MESSAGE, LOCKSTEP_PAUSE_EVENT, Payload);
}

UBOOL UGameEngine::SendLockStepEventToFirstPlayer(INT Kind, const BYTE* Payload)
{
	APlayerController* C = FirstLocalController(FirstViewport());
	return C && C->ReceiveSyncEvent(LOCKSTEP_SYNC_EVENT_MESSAGE, Kind, Payload);
}

UBOOL UGameEngine::SendLockStepEvent(INT PlayerId, INT Kind, const BYTE* Payload)
{
	APlayerController* C = LocalControllerOf(FirstViewport(), PlayerId);
	return C && C->ReceiveSyncEvent(LOCKSTEP_SYNC_EVENT_MESSAGE, Kind, Payload);
}

void UGameEngine::DecayLockStepNoise(FLOAT (*Rule)(FLOAT Level))
{
	if (!Rule) return;
	ForEachLocalController(Client, [Rule](APlayerController& C) { C.NoiseLevel = Rule(C.NoiseLevel); });
}

UBOOL UGameEngine::IsLockStepNoiseBlocked() const
{
	UViewport* First = FirstViewport();
	const APlayerController* C = First ? Cast<APlayerController>(First->Actor) : nullptr;
	return C && static_cast<SQWORD>(GFrameCounter) <= static_cast<SQWORD>(C->NoiseBlock);
}
