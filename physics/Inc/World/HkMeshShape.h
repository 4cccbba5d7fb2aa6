// The kit's bounding-volume tree over a triangle mesh given in engine space:
// what the level's static collision and the triangle-mesh bodies of actors
// are made of.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Matrix.h"
#include "core/Math/Vector.h"

class KitShape;

// Each vertex is placed by Transform (when given) and turned into metres; the
// mesh shape has the kit mesh radius of 0.01 m and the tree is built with
// FitTolerance. A triangle naming a vertex outside the list is left out. The
// caller holds the one reference to the tree.
KitShape* appHkBuildMeshTree(const TArray<FVector>& Vertices, const TArray<INT>& Indices, const FMatrix* Transform, float FitTolerance);
