// The level's music actor: its script decides which music plays; the game's
// rules and weapons read its flag word through the engine's music link.
#pragma once

#include "engine/Level/Actor.h"

class ALevelInfo;

class AEMusic : public AActor
{
	DECLARE_CLASS(AEMusic, AActor, 0, Tessera)
	void StaticConstructor();

	// Set by script; MUSIC_NoShotRemark is one of its bits.
	DWORD MusicFlags = 0;
};

// The music actor the level information keeps (its script-side "MusicActor"
// member); none when the level has no music actor.
AEMusic* appLevelMusicActor(ALevelInfo* Info);
