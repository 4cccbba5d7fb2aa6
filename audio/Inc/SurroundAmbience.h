// The zone ambience's surround rig: one ambience actor per player owns eight
// speakers (two banks of four at the corners of a square round the listener),
// each playing one of the four ambient sounds of the listener's zone.
#pragma once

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
	TArray<AActor*> Splitters;
	FAmbienceFades Fades;
	BYTE AmbienceFlags = 0;

	void PostBeginPlay() override;
	// Bank A's four speakers fade to these sounds at 0 dB, fast.
	void PlayAmbience(USound* const Sounds[BANK_SPEAKERS]);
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
};
