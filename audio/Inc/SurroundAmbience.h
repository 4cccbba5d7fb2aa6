// The zone ambience's surround rig: one ambience actor per player owns eight
// speakers (two banks of four at the corners of a square round the listener),
// each playing one of the four ambient sounds of the listener's zone.
#pragma once

#include "engine/Audio/AmbiencePortal.h"
#include "engine/Level/Actor.h"

class AESpeaker;
class USound;

// Bits of AESurroundAmbience::AmbienceFlags.
enum ESurroundAmbienceFlags : BYTE
{
	SAF_Started = 0x1,
	// Set while bank A is the active bank.
	SAF_BankAActive = 0x2,
	SAF_Ticked = 0x4,
};

// Bits of AESpeaker::SpeakerFlags.
enum ESpeakerFlags : DWORD
{
	SPF_Playing = 0x1,
	SPF_FacesPortal = 0x2,
	SPF_MusicLinked = 0x4,
};

// How the speakers fade their sounds in and out: the working parameters of the portal nearest the rig.
struct FAmbienceFades
{
	FLOAT FadeInTime = 0.f;
	FLOAT FadeOutTime = 0.f;
	INT FadeInCurve = 0;
	INT FadeOutCurve = 0;
};

class AESurroundAmbience : public AActor
{
	DECLARE_CLASS(AESurroundAmbience, AActor, 0, Tessera)

	static constexpr INT BANK_SPEAKERS = 4;
	AESpeaker* BankA[BANK_SPEAKERS] = {};
	AESpeaker* BankB[BANK_SPEAKERS] = {};
	// Doors marked for ambience.
	TArray<AActor*> Doors;
	TArray<AActor*> Splitters;
	AActor* CurrentZone = nullptr;
	// The zone whose sounds the rig last started.
	AActor* StartedZone = nullptr;
	// The nearest portal found this frame: a door or a splitter.
	AActor* NearestDoor = nullptr;
	AActor* NearestSplitter = nullptr;
	FAmbienceFades Fades;
	FLOAT VolumeOffsets[2] = {0.f, 0.f};
	FLOAT OpennessFactor = 0.f;
	FLOAT OtherSideVolume = 0.f;
	FLOAT ThisSideVolume = 0.f;
	BYTE MusicLinked = 0;
	// Where this rig's music link stands on the shared ramp (0 to 1).
	FLOAT MusicLinkValue = 0.f;
	BYTE AmbienceFlags = 0;

	void PostBeginPlay() override;
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// The zone the rig stands in is one of these.
	UBOOL IsListenerZone(const TArray<AActor*>& Zones) const;
	// Bank A's four speakers fade to these sounds at 0 dB, fast.
	void PlayAmbience(USound* const Sounds[BANK_SPEAKERS]);
	// Two players share the screen: the rigs play quieter and use two zone sounds.
	static UBOOL IsSplitScreen();
	// A viewport shows its menus, the HUD among them: while none does, the rig hides.
	static UBOOL EngineShowsHud();

private:
	void RunRig();
	// Takes the first local player's pawn (in split screen the player's own) as owner and starts bank A.
	UBOOL BindOwner();
	void FollowListener();
	void PlaceSpeakers();
	void FindNearestPortal();
	// False when no portal is near enough to fade across.
	UBOOL CrossfadeAtPortal();
	void MarkFacingSpeakers(const FAmbiencePortal& Portal, const FVector& PortalPoint);
	void PlayListenerZone();
	const FAmbiencePortal* NearestPortal() const;
	void RequestMusicLink(FLOAT Target, UBOOL On);
	AESpeaker* ActiveSpeaker(INT Pair) const;
	AESpeaker* OtherSpeaker(INT Pair) const;
};

class AESpeaker : public AActor
{
	DECLARE_CLASS(AESpeaker, AActor, 0, Tessera)

	AESurroundAmbience* OwnerAmbience = nullptr;
	USound* CurrentSound = nullptr;
	FLOAT CurrentVolume = 0.f;
	DWORD SpeakerFlags = 0;
	FLOAT MusicValue = 0.f;
	INT SpeakerIndex = 0;
	FLOAT Trim = 0.f;

	void StartAmbience(USound* Sound, INT Index);
	void FadeTo(USound* Sound, FLOAT Volume, UBOOL Slow);
	void StopAmbience();
	void SetMusicLink(UBOOL On, UBOOL Force);
	void SetMusicValue(FLOAT Value);
};

// A portal between two ambience zones where there is no door.
class AEAmbianceSplitter : public AActor
{
	DECLARE_CLASS(AEAmbianceSplitter, AActor, 0, Tessera)
	void StaticConstructor();

	FAmbiencePortal Portal;
	// The doors whose openness the splitter follows: the least open of them.
	TArray<AActor*> Doors;
};
