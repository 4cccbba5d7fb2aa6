/*
 * Holds a player profile and moves it through an archive, one Serialize serving both reading and
 * writing. The version goes first and decides the rest: with any value but PROFILE_Version nothing
 * more is read or written, so it must be set before a save and checked after a load. Solo missions
 * and solo progress run in parallel, which lets an index found by map identity pick the matching
 * record.
 */
#include "engine/Game/Profile.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CompactIndex.h"

namespace
{
	// The least each stored element takes, for the count checks of a load.
	constexpr SIZE_T MissionBytes = 8;
	constexpr SIZE_T RecordBytes = 56;
	constexpr SIZE_T SaveBytes = 3;

	// A loaded count has to pass CheckLoadCount before the caller empties or grows its list, so a
	// refused count leaves that list as it was.
	UBOOL SerializeCount(FArchive& Ar, INT& Count, SIZE_T MinBytes, SIZE_T MemoryBytes)
	{
		appSerializeCompactIndex(Ar, Count);
		if (Ar.IsLoading() && !Ar.CheckLoadCount(Count, MinBytes, MemoryBytes)) return 0;
		return !Ar.IsError();
	}

	void SerializeMissions(FArchive& Ar, TArray<FProfileMission>& List)
	{
		INT Count = List.Num();
		if (!SerializeCount(Ar, Count, MissionBytes, sizeof(FProfileMission))) return;
		if (Ar.IsLoading())
		{
			List.Empty();
			// Zeroed first, so that entries not reached when an error stops the loop still hold
			// defined values.
			List.AddZeroed(Count);
		}
		for (INT i = 0; i < Count && !Ar.IsError(); ++i) Ar << List(i).MapIdentity << List(i).Unlocked;
	}

	void SerializeRecords(FArchive& Ar, TArray<FMissionRecord>& List)
	{
		INT Count = List.Num();
		if (!SerializeCount(Ar, Count, RecordBytes, sizeof(FMissionRecord))) return;
		if (Ar.IsLoading())
		{
			List.Empty();
			List.AddZeroed(Count);
		}
		for (INT i = 0; i < Count && !Ar.IsError(); ++i)
		{
			FMissionRecord& R = List(i);
			// The 8-byte value is one block, as the stored form has always had it.
			Ar.Serialize(&R.First, 8);
			for (INT& V : R.Values) Ar << V;
		}
	}

	void SerializeSaves(FArchive& Ar, TArray<FSaveRecord>& List)
	{
		INT Count = List.Num();
		if (!SerializeCount(Ar, Count, SaveBytes, sizeof(FSaveRecord))) return;
		if (Ar.IsLoading())
		{
			List.Empty();
			// These records carry a name string, so each entry starts as a constructed default
			// record.
			for (INT i = 0; i < Count; ++i) List.AddItem(FSaveRecord());
		}
		for (INT i = 0; i < Count && !Ar.IsError(); ++i) Ar << List(i).Name << List(i).MapIdentity << List(i).Difficulty;
	}
}

void FProfile::Reset()
{
	Version = 0;
	ProfileByte = 0;
	for (INT& V : Values) V = 0;
	SoloMissions.Empty();
	CoopMissions.Empty();
	SoloProgress.Empty();
	CoopProgress.Empty();
	Saves.Empty();
}

void FProfile::Serialize(FArchive& Ar)
{
	Ar << Version;
	if (Version != PROFILE_Version || Ar.IsError()) return;
	Ar << ProfileByte;
	for (INT& V : Values) Ar << V;
	SerializeMissions(Ar, SoloMissions);
	SerializeMissions(Ar, CoopMissions);
	SerializeRecords(Ar, SoloProgress);
	SerializeRecords(Ar, CoopProgress);
	SerializeSaves(Ar, Saves);
}

INT FProfile::FindSoloMission(INT MapIdentity) const
{
	for (INT i = 0; i < SoloMissions.Num(); ++i)
		if (SoloMissions(i).MapIdentity == MapIdentity) return i;
	return -1;
}

INT FProfile::FindCoopMission(INT MapIdentity) const
{
	for (INT i = 0; i < CoopMissions.Num(); ++i)
		if (CoopMissions(i).MapIdentity == MapIdentity) return i;
	return -1;
}

FMissionRecord* FProfile::SoloRecordAt(INT Index)
{
	return Index >= 0 && Index < SoloProgress.Num() ? &SoloProgress(Index) : nullptr;
}

FMissionRecord* FProfile::SoloRecordOf(INT MapIdentity)
{
	// An unknown map gives -1, which SoloRecordAt turns into null, as it does an index past the
	// end of the progress list.
	return SoloRecordAt(FindSoloMission(MapIdentity));
}

INT FProfile::SoloMapIdentityAt(INT Index) const
{
	return Index >= 0 && Index < SoloMissions.Num() ? SoloMissions(Index).MapIdentity : -1;
}

INT FProfile::FindSave(const TCHAR* Name) const
{
	// A null name skips the loop and gives -1; case is ignored, so "Slot1" finds "slot1".
	for (INT i = 0; Name && i < Saves.Num(); ++i)
		if (appStricmp(*Saves(i).Name, Name) == 0) return i;
	return -1;
}
