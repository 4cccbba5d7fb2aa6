// The built-in sound data: the project "Tessera" and the maps file under
// Data/Sounds/, made from generated waveforms. The map fix holds what every
// level plays (a footstep picked from three and an alert); the first map's
// sound map holds its ambience loop and its music.
#pragma once

#include "sound/SndDataWriter.h"

#include <cstdint>
#include <vector>

namespace FirstSounds
{
	inline constexpr const char* ProjectFile = "Tessera.SP0";
	inline constexpr const char* MapsFile = "MAPS.SM0";
	inline constexpr const char* LevelMap = "Courtyard";
	// Editor ids of the events.
	inline const uint32_t Footstep = SND_fn_ulWriterEditorId(true, 0);
	inline const uint32_t Alert = SND_fn_ulWriterEditorId(true, 1);
	inline const uint32_t Ambience = SND_fn_ulWriterEditorId(false, 0);
	inline const uint32_t Music = SND_fn_ulWriterEditorId(false, 1);
	// The music while a guard is alerted.
	inline const uint32_t FightMusic = SND_fn_ulWriterEditorId(false, 2);
	// The zones' ambient sounds that the surround rig plays round the listener:
	// room A's air and rustle, room B's hum and drips (events 3 to 6 over samples 5 to 8).
	inline const uint32_t YardAir = SND_fn_ulWriterEditorId(false, 3);
	inline const uint32_t YardRustle = SND_fn_ulWriterEditorId(false, 4);
	inline const uint32_t RoomBHum = SND_fn_ulWriterEditorId(false, 5);
	inline const uint32_t RoomBDrips = SND_fn_ulWriterEditorId(false, 6);
	// The themes the music events play, after the sound map's nine samples.
	inline const uint32_t MusicTheme = SND_fn_ulWriterEditorId(false, 9);
	inline const uint32_t FightTheme = SND_fn_ulWriterEditorId(false, 10);
	// The menus' interface sounds, in the map fix so the front end has them too.
	inline const uint32_t MenuFocus = SND_fn_ulWriterEditorId(true, 2);
	inline const uint32_t MenuActivate = SND_fn_ulWriterEditorId(true, 3);
	inline const uint32_t MenuBack = SND_fn_ulWriterEditorId(true, 4);
	inline const uint32_t MenuScroll = SND_fn_ulWriterEditorId(true, 5);
	// The first map's song of the extras' soundtrack, in the map fix so the front end has it.
	inline const uint32_t SongCourtyard = SND_fn_ulWriterEditorId(true, 6);
	// The random resource the footstep event plays, after the map fix's nine samples.
	inline const uint32_t FootstepPick = SND_fn_ulWriterEditorId(true, 9);
	// The song's length in frames, and its name among the menus' sounds.
	inline constexpr uint32_t SongFrames = 22050 * 10;
	inline constexpr const char* SongName = "SongCourtyard";
}

// The maps of the built-in sound data, the same on every run.
std::vector<SndWriterMap> appBuildFirstSoundMaps();

class UObject;
class ULevel;
class FString;
// Where the first map's ambience is heard from, and how far it carries.
namespace FirstSounds
{
	inline constexpr float AmbienceX = 1500.f, AmbienceY = 0.f, AmbienceZ = -40.f;
	inline constexpr float AmbienceReach = 3000.f;
	// The rooms' zone ambience levels (dB), and how far from the ledge the rig starts crossfading.
	inline constexpr float YardAmbienceVolume = -8.f, RoomBAmbienceVolume = -6.f;
	inline constexpr float SplitterFadeDistance = 384.f;
}
// The first map's sounds: the package's sound objects ("Footstep", the
// ambience and its stop), the level's sound map, and the actor in room B whose
// start sound is the looping ambience, switched on by the listener's distance,
// and the level's music actor, whose calm music gives way to the fight music
// while a guard is alerted; the rooms' zone ambience, played round the player
// by the surround rig, which crossfades from one room's to the other's at the
// splitter on the ledge.
bool appAddFirstMapSounds(UObject* Package, ULevel* Level, FString& Error);
