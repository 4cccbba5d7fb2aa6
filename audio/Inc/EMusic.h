// The level's music actor: its script decides which music plays; the game's
// rules and weapons read its flag word through the engine's music link.
#pragma once

#include "engine/Level/Actor.h"

class AEAIPawn;
class ALevelInfo;

class AEMusic : public AActor
{
	DECLARE_CLASS(AEMusic, AActor, 0, Tessera)
	void StaticConstructor();

	// Set by script; MUSIC_NoShotRemark is one of its bits.
	DWORD MusicFlags = 0;
	// The level's NPCs, gathered when play begins.
	TArray<AEAIPawn*> Pawns;
	// Kept for the script part.
	TArray<AActor*> ScriptList;

	void PostBeginPlay() override;
	// Whether the NPC may count towards the music: not busy with its own
	// behaviour and, in a networked co-op game, aware of this machine's player.
	UBOOL IsPawnAvailable(AEAIPawn* Pawn) const;
};

// The music actor the level information keeps (its script-side "MusicActor"
// member); none when the level has no music actor.
AEMusic* appLevelMusicActor(ALevelInfo* Info);
