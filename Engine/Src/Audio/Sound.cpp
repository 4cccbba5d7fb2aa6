/*
 * Stores a sound's identity and, outside the editor, loads its lip-sync track from a separate file
 * while the sound itself is loaded. Serialize reads the fields and opens the file, LoadLipSync
 * fills the track, and Destroy releases it. The duration is fetched from the audio subsystem on
 * demand.
 */
#include "engine/Audio/Sound.h"

#include "engine/Anim/LipSyncTrack.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Game/SaveFileNames.h"
#include "engine/Session/UnEngine.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Malloc.h"
#include "core/Base/OutputDevice.h"
#include "core/System/FileManager.h"
#include "core/System/Localization.h"
#include "core/System/PlatformTables.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(USound)

namespace
{
	const UBOOL InstalledSound = appInstallStaticClassAccessor(TEXT("USound"), &USound::StaticClass);

	// Stored-form versions at which fields joined the sound.
	enum
	{
		VER_SOUND_OBSOLETE_FIELDS = 31,
		VER_SOUND_LINKED_ID = 72,
		VER_SOUND_LIPSYNC = 81,
		VER_SOUND_EXTRA_NAME = 98,
		VER_SOUND_EXTRA_FLAGS = 117,
	};
}

USound::USound(EInternal X)
	: UObject(X), Duration(-1.0f), EditorId(0), EventHandle(nullptr), LinkedEditorId(-1), HasLipSync(0), ExtraFlags(0)
{
}

FLOAT USound::GetDuration()
{
	// A negative duration means not known yet. Without an audio subsystem the caller gets -1 and a
	// later call asks again.
	if (Duration < 0.0f && GTheEngine && GTheEngine->Audio)
		Duration = GTheEngine->Audio->GetSoundDuration(EditorId);
	return Duration;
}

void USound::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	Ar << EditorId;
	// Forms before version 31 hold a number and a text here; they are read and dropped so that the
	// next fields line up.
	if (Ar.Ver() < VER_SOUND_OBSOLETE_FIELDS)
	{
		INT Obsolete = 0;
		FString ObsoleteText;
		Ar << Obsolete << ObsoleteText;
	}
	if (Ar.Ver() >= VER_SOUND_LINKED_ID) Ar << LinkedEditorId;
	if (Ar.Ver() >= VER_SOUND_EXTRA_NAME) Ar << ExtraName;
	if (Ar.Ver() >= VER_SOUND_EXTRA_FLAGS) Ar << ExtraFlags;
	// The lip-sync pair comes last in the stored form although it joined before the two extra
	// fields, so these blocks must not be sorted by version.
	if (Ar.Ver() >= VER_SOUND_LIPSYNC)
	{
		Ar << HasLipSync << LipSyncName;
		if (Ar.IsLoading() && !GIsEditor && HasLipSync && !LipSyncName.IsEmpty())
		{
			// The name comes from a package: it may only name a file in the lip-sync folder.
			if (!appIsPlainFileName(*LipSyncName))
			{
				if (GLog) GLog->Logf(NAME_Warning, TEXT("Sound %s: lip-sync file name '%s' refused"), GetName(), *LipSyncName);
				LipSyncName.Empty();
				HasLipSync = 0;
				return;
			}
			const FString Path = ((FString(TEXT("..\\")) + appGetPlatformDataFolder() + TEXT("lipsync")) * appGetLanguage()) * LipSyncName;
			FArchive* File = GFileManager ? GFileManager->CreateFileReader(*Path, 0, GNull) : nullptr;
			// A missing file leaves the line without a face track.
			if (!File) return;
			// The name is dropped once the track is in memory; after a failed read it stays.
			if (LoadLipSync(*File)) LipSyncName.Empty();
			delete File;
		}
	}
}

UBOOL USound::LoadLipSync(FArchive& Ar)
{
	FreeLipSync();
	void* Memory = appMalloc(sizeof(FLipSyncTrack), TEXT("LipSyncData"));
	if (!Memory) return 0;
	// Built in place in raw memory, so FreeLipSync must run the destructor and appFree by hand
	// instead of using delete.
	LipSyncData = new (Memory) FLipSyncTrack();
	const TCHAR* Why = nullptr;
	if (SerializeLipSyncTrack(Ar, *LipSyncData, &Why)) return 1;
	if (GLog) GLog->Logf(NAME_Warning, TEXT("Sound %s: lip-sync file '%s' refused: %s"), GetName(), *LipSyncName, Why ? Why : TEXT("unreadable"));
	// A half-read track is thrown away, so a failed load leaves LipSyncData null.
	FreeLipSync();
	return 0;
}

void USound::FreeLipSync()
{
	if (!LipSyncData) return;
	LipSyncData->~FLipSyncTrack();
	appFree(LipSyncData);
	LipSyncData = nullptr;
}

void USound::Destroy()
{
	FreeLipSync();
	UObject::Destroy();
}
