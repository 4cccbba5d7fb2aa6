// The faces the body shows an NPC's emotions with: the head held up and
// forward when the NPC is alerted (two ways of it, picked by chance), thrown
// back when it is startled, turned aside when it is touched, and dropped on
// the chest when it dies. A calm NPC shows the head of its walk or idle.
#pragma once

#include "core/Base/Strings.h"

class USkeletalMesh;

// The faces' sequences.
#define PAWN_BODY_FACE_ALERT TEXT("FaceAlert")
#define PAWN_BODY_FACE_ALERT_WIDE TEXT("FaceAlertWide")
#define PAWN_BODY_FACE_STARTLED TEXT("FaceStartled")
#define PAWN_BODY_FACE_WINCE TEXT("FaceWince")
#define PAWN_BODY_FACE_SLUMP TEXT("FaceSlump")

// Adds the faces to the body's animation set and its emotion table to the
// body; false with Error when the body has no animation set or no head.
bool appGivePawnBodyEmotions(USkeletalMesh* Body, FString& Error);
