// Left-right mirroring of a pose through a table of mirror partners.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Coords.h"

class USkeletalMesh;

// The mirror image of a mesh-space frame.
FCoords appMirrorFrame(const FCoords& Frame);
// Mirrors parent-relative bone frames in place: each eligible bone takes the
// mirror image of its partner's mesh-space frame.
void appMirrorBoneFrames(const USkeletalMesh* Mesh, const TArray<INT>& MirrorTable, UBOOL bLegsOnly, TArray<FCoords>& Frames);
