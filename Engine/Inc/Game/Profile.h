// A player's profile in memory: the campaign progress, the carried game
// variables and the list of the profile's saved games, with its stored form.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class FArchive;

// The profile version this build reads and writes.
constexpr BYTE PROFILE_Version = 14;
constexpr INT PROFILE_ValueCount = 30;

struct FProfileMission
{
	INT MapIdentity = 0;
	INT Unlocked = 0;
};

// 56 bytes the menus and the game fill; stored and copied only.
struct FMissionRecord
{
	QWORD First = 0;
	INT Values[12] = {};
};

struct FSaveRecord
{
	FString Name;
	// The low byte of the map's identity.
	BYTE MapIdentity = 0;
	// 1 to 3.
	BYTE Difficulty = 0;
};

class FProfile
{
public:
	FProfile() { Reset(); }
	// Version and byte 0, the values 0, every list emptied.
	void Reset();

	// Stored form: version; when it is 14 the byte, the values and the five
	// lists with compact counts. A load checks every count against what the
	// archive holds and stops with the archive's error flag set.
	void Serialize(FArchive& Ar);

	INT FindSoloMission(INT MapIdentity) const;
	INT FindCoopMission(INT MapIdentity) const;
	// None out of range.
	FMissionRecord* SoloRecordAt(INT Index);
	FMissionRecord* SoloRecordOf(INT MapIdentity);
	// -1 out of range.
	INT SoloMapIdentityAt(INT Index) const;
	// The save of that name, ignoring case; -1 when there is none.
	INT FindSave(const TCHAR* Name) const;

	BYTE Version = 0;
	BYTE ProfileByte = 0;
	INT Values[PROFILE_ValueCount] = {};
	TArray<FProfileMission> SoloMissions;
	TArray<FProfileMission> CoopMissions;
	TArray<FMissionRecord> SoloProgress;
	TArray<FMissionRecord> CoopProgress;
	TArray<FSaveRecord> Saves;
};
