// A character struck by the short-range attack: out of the fight where it
// stands, its mind and its body in the state every check of the game reads as
// unconscious.
#pragma once

class APawn;

// The state name the struck character's controller and body take (where their classes have it).
#define KNOCKED_OUT_STATE TEXT("s_Unconscious")

void appKnockOut(APawn* Struck);
