// A sound resource of a package: a reference to a sound event of the sound
// engine by its editor id, with an optional lip-sync file beside it.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/Strings.h"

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
	FString LipSyncName;

	explicit USound(EInternal X);
	~USound() override { DestroyOnce(); }

	// The length, asked of the current audio subsystem until it knows it.
	FLOAT GetDuration();
	void Serialize(FArchive& Ar) override;

	// A lip-sync name is a plain file name: no separator, no "..", no drive, no leading dot.
	static UBOOL IsPlainFileName(const TCHAR* Name);
};
