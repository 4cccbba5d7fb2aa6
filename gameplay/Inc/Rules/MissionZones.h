// What a mission's script does with the level's AI zones, done by the built-in
// mission until missions are scripted: a player at an AI volume's gate tells
// the volume's zone which side of the gate he stands on, and while he is inside
// a zone, a member NPC whose pattern is alerted raises the zone's alarm when
// the zone is calm.
#pragma once

class APawn;

// One frame of the zones for the player's pawn.
void appMissionZonesFrame(APawn* Player);
