// ATesseraLevelInfo: the level information of the game's maps.
#pragma once

#include "engine/Level/LevelInfo.h"

class APawn;

class ATesseraLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(ATesseraLevelInfo, ALevelInfo, 0, Tessera)
	void StaticConstructor();

	// The camera space 0..2 of the zone this level information heads (the
	// player camera takes the highest of it and the game volumes around the pawn).
	BYTE CameraSpace = 0;
	// The camera-target manager of the level's AI and the share it has in
	// where they look (0 switches it off).
	UObject* HollywoodManager = nullptr;
	FLOAT HollywoodFactor = 0.f;

	// Sends Label to the behaviour pattern named Pattern (the first player
	// stands in for a missing instigator). The game's rules own the patterns;
	// a level without them has none to send to.
	virtual void SendPatternLabel(FName Pattern, FName Label, APawn* Instigator) { (void)Pattern; (void)Label; (void)Instigator; }
};
