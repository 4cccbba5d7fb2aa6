// The audio subsystem interface of the engine: created from the ini's audio
// device class when sound is on, ticked by the engine, stopped and deleted at
// exit. The sound engine's subsystem implements it.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"

class UViewport;

class UAudioSubsystem : public USubsystem
{
	DECLARE_CLASS(UAudioSubsystem, USubsystem, CLASS_Transient | CLASS_Config, Engine)

	// Opens the audio device for the viewport; false leaves the game silent.
	virtual UBOOL Init(UViewport* Viewport);
	virtual void StopAllSounds() {}
	// Length in seconds of a sound event of the sound engine; negative when unknown.
	virtual FLOAT GetSoundDuration(INT EditorId) { (void)EditorId; return -1.0f; }
};
