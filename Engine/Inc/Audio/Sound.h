// A sound resource of a package: a reference to a sound event of the sound
// engine by its editor id, with an optional lip-sync file beside it.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/Strings.h"

struct FLipSyncTrack;

class USound : public UObject
{
	DECLARE_BASE_CLASS(USound, UObject, 0x40040, Engine)

	// Cached length in seconds; negative until the audio subsystem answered.
	FLOAT Duration;
	INT EditorId;
	// The sound engine's handle of the event, found on first play; never stored.
	void* EventHandle;
	// The variant a distant second player hears (-1: none): its editor id,
	// and the sound once a level found it (never stored).
	INT LinkedEditorId;
	USound* LinkedSound = nullptr;
	FName ExtraName;
	UBOOL HasLipSync;
	INT ExtraFlags;
	// Emptied once its file is read into LipSyncData.
	FString LipSyncName;
	// The face track of the line, owned by the sound; none without a readable file.
	FLipSyncTrack* LipSyncData = nullptr;

	explicit USound(EInternal X);
	~USound() override { DestroyOnce(); }

	// The length, asked of the current audio subsystem until it knows it.
	FLOAT GetDuration();
	void Serialize(FArchive& Ar) override;
	void Destroy() override;

	// Reads the face track from Ar into LipSyncData (replacing a track it had); false, with
	// no track and a warning that names the sound, when the data does not hold one.
	UBOOL LoadLipSync(FArchive& Ar);
	void FreeLipSync();
};
