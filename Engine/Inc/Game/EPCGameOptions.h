// The player's PC options: screen resolution, brightness and contrast, the
// three sound volumes, the voice-chat sensitivity and the voice switches. The values live in the system
// ini; the menus edit them and the engine hands the volumes to the audio.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Object/UnObject.h"

class UEPCGameOptions : public UObject
{
	DECLARE_CLASS(UEPCGameOptions, UObject, CLASS_Config, Engine)

	// What the byte steps of the picture options stand for is the menus' business.
	BYTE Resolution = 0;
	BYTE Brightness = 0;
	BYTE Contrast = 0;
	// Percentages, 0 to 100.
	BYTE MusicVolume = 100;
	BYTE AmbientVolume = 100;
	BYTE SFXVolume = 100;
	// How loud the microphone must hear the player before voice chat sends, as a percentage.
	BYTE VoiceSensibility = 50;
	UBOOL UseVoiceChat = 1;
	UBOOL UseOriginalVoices = 0;

	void StaticConstructor();

	// The voice chat's volume: the voice sensitivity as a fraction, as the sound page hands it over when saved
	// (the picture's contrast has nothing to do with it).
	FLOAT VoiceChatVolume() const { return VoiceSensibility * 0.01f; }

	// Each option back to its value of the default ini; every live options object reloads.
	void ResetVideoOptions();
	void ResetAudioOptions();
};

// The engine's options object, when it is one.
UEPCGameOptions* appGameOptions();
// The player wants the voice chat of co-operative sessions (so does a program without options).
UBOOL appUseVoiceChat();
