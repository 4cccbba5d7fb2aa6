// The engine's 3D math: vectors, rotators, planes and spheres, coordinate systems,
// matrices, quaternions, boxes, colours, the scalar helpers and the global tables.
#pragma once

#include "core/Math/Vector.h"
#include "core/Math/Rotator.h"
#include "core/Math/Plane.h"
#include "core/Math/Coords.h"
#include "core/Math/Scale.h"
#include "core/Math/Matrix.h"
#include "core/Math/Quaternion.h"
#include "core/Math/Box.h"
#include "core/Math/Color.h"
#include "core/Math/MathFunctions.h"
#include "core/Math/TimedBlend.h"
#include "core/Math/Noise1D.h"
#include "core/Math/CheckResult.h"
#include "core/Math/GlobalMath.h"
