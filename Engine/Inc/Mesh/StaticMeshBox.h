// The triangles of an axis box centred on the origin, the source the tools
// build crates from: two triangles a face, each face wound to look out of the
// box and textured corner to corner.
#pragma once

#include "engine/Mesh/StaticMesh.h"

// Faces in the order -X, +X, -Y, +Y, -Z, +Z; face f takes Materials[f % Count] (none without materials).
void appAddStaticMeshBox(TArray<FStaticMeshTriangle>& Out, FLOAT HalfSize, UMaterial* const* Materials, INT Count);
