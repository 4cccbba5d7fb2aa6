// The game's lightning: a particle effect that, while one of its states is
// selected, strikes at random intervals, flashes its lights after a short
// delay and plays thunder for one player, whose loudness follows the play
// position and drops for a player under shelter.
#pragma once

#include "engine/Render/Particles/EmitterActor.h"

class AELight;
class APlayerController;
class FArchive;
class USound;

// Bits of AELightning::LightningFlags.
enum ELightningFlags : DWORD
{
	LTF_FlashLights = 0x1,
};

// Bits of AELightning::ListenerFlags.
enum ELightningListenerFlags : DWORD
{
	LTL_ListenerIsPawn = 0x1,
};

// A stretch of a thunder sound's play position and its loudness level (1..4).
struct FThunderBand
{
	FLOAT From = 0.f;
	FLOAT To = 0.f;
	INT Level = 0;
};

struct FLightningState
{
	INT Key = 0;
	FLOAT MaxInterval = 0.f;
	FLOAT MinInterval = 0.f;
	FLOAT InitialDelay = 0.f;
	FLOAT MaxFlash = 0.f;
	FLOAT MinFlash = 0.f;
	FLOAT OnDelay = 0.f;
	// A script object with a "Sounds" list that answers "PlayRandom"(listener, param) with the index it played.
	UObject* SoundSet = nullptr;
	INT SoundParam = 0;
	// One list of bands per sound of the sound set.
	TArray<TArray<FThunderBand>> VolumeBands;
	INT SoundIndex = 0;
};

// A light's normal state, as it stood when the lightning was edited.
struct FLightningLightState
{
	AELight* Light = nullptr;
	BYTE State = 0;
};

FArchive& operator<<(FArchive& Ar, FThunderBand& Band);
FArchive& operator<<(FArchive& Ar, FLightningState& State);
FArchive& operator<<(FArchive& Ar, FLightningLightState& Entry);

class AELightning : public AEmitter
{
	DECLARE_CLASS(AELightning, AEmitter, 0, Tessera)
	void StaticConstructor();

	// Lights without an entry in LightStates come back to this state.
	static constexpr BYTE UnlistedLightState = 2;

	TArray<AELight*> Lights;
	DWORD LightningFlags = 0;
	FLOAT StrikeTimer = 0.f;
	FLOAT FlashTime = 0.f;
	FLOAT OnDelay = 0.f;
	APlayerController* ListenerController = nullptr;
	AActor* Listener = nullptr;
	DWORD ListenerFlags = 0;
	INT CurrentState = INDEX_NONE;
	TArray<FLightningState> States;
	TArray<FLightningLightState> LightStates;

	// The reflected fields, then the states and the lights' normal states.
	void Serialize(FArchive& Ar) override;
	// The states and the lights' normal states; damaged lists are dropped whole.
	void SerializeStates(FArchive& Ar);
	void OnPropertiesChanged() override;
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void RestoreLightEffects();
	void SuspendLightEffects();
	void OnDestroyActor() override;
	void PostBeginPlay() override;
	void RequestState(const FStateRequest* Request) override;
	void Strike();
	// False while the lightning drives its lights.
	UBOOL UpdateFlash(FLOAT DeltaSeconds);

	UBOOL FlashesLights() const { return (LightningFlags & LTF_FlashLights) != 0; }
	FLightningState* ActiveState() { return States.IsValidIndex(CurrentState) ? &States(CurrentState) : nullptr; }
	// The sound set's thunder sounds; none when it lists none.
	static const TArray<USound*>* ThunderSounds(UObject* SoundSet);

private:
	void RestoreLights();
	void SwitchLightsOff();
	void AdjustThunderVolume(const FLightningState& State);
	APlayerController* ChooseListenerController();
};
