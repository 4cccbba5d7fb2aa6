// The commands a player's command line gives his pawn: a face animation on a
// channel of its skeletal mesh, and the switches of the pawns' inverse
// kinematics across the level.
#pragma once

#include "core/Base/CoreTypes.h"

class UObject;

// "PLAYFACE CHANNEL= NAME= STARTBONENAME= TWEEN=": true for every PLAYFACE
// command, played or not; false for any other command.
UBOOL appExecPlayFace(UObject* Pawn, const TCHAR* Cmd);
// "HUMANIK", "NOHUMANIK", "2DIK" and "NO2DIK", as many as the command holds,
// reach the pawns of the level of Controller; they never end a command.
void appExecPawnIKSwitches(UObject* Controller, const TCHAR* Cmd);
