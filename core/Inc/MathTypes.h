// The engine's 3D math: vectors, rotators, planes and spheres, coordinate systems,
// matrices, quaternions, boxes, colours, the scalar helpers and the global tables.
#pragma once

#include "Vector.h"
#include "Rotator.h"
#include "Plane.h"
#include "Coords.h"
#include "Scale.h"
#include "Matrix.h"
#include "Quaternion.h"
#include "Box.h"
#include "Color.h"
#include "MathFunctions.h"
#include "TimedBlend.h"
#include "Noise1D.h"
#include "CheckResult.h"
#include "GlobalMath.h"
