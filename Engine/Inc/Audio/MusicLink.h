// The level's music actor belongs to the audio, above the game rules and the
// weapons that read its flag word; the audio installs the reader here.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;

// Music actor flag word: the player's remark on a shot into the walls stays unsaid.
constexpr DWORD MUSIC_NoShotRemark = 0x00000200;
// The same bit plays the actors marked muffled 12 dB down.
constexpr DWORD MUSIC_MufflesSounds = MUSIC_NoShotRemark;

// Answers the flag word of Actor in Flags; false when Actor is no music actor.
typedef UBOOL (*FMusicFlagsReader)(const AActor* Actor, DWORD& Flags);

// A second install replaces the first; answers the reader it replaced.
FMusicFlagsReader appInstallMusicFlagsReader(FMusicFlagsReader Reader);
// The flag word of a music actor; false for none, for an actor that is no
// music actor, and while nothing installed a reader.
UBOOL appMusicFlags(const AActor* Actor, DWORD& Flags);
