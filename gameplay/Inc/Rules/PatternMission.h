// What a behaviour pattern's scene tells the players of its mission: the
// count-down and messages for the in-game menus.
// Nothing goes from a scene whose first character is no player; on a co-op
// level every player hears it, elsewhere the scene's own player.
#pragma once

#include "core/Base/CoreTypes.h"

class AEPattern;
class FString;

void appPatternStartMissionTimer(AEPattern* P, FLOAT Seconds);
void appPatternStopMissionTimer(AEPattern* P);
void appPatternSendPlayerMessage(AEPattern* P, INT Value);
// The scene's changes to the level's 3D map: a group shown with its first
// state or hidden, then its state at Select (-1: none); an entry shown.
// Empty names change nothing, and neither does a level without a map.
void appPatternUpdateLevelMap(AEPattern* P, const FString& Group, UBOOL bShow, INT Select, const FString& Entry);
// The localised text for the menus (code 21), or as the mission's message (code 23)
// for the scene's player, or with bAllPlayers for every player of a co-op level.
void appPatternShowLocalizedMessage(AEPattern* P, const FString& Package, const FString& Section, const FString& Key, UBOOL bToInteraction,
	UBOOL bAllPlayers);
