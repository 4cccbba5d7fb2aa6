// Conversions between the kit's frames (metres, rotation stored by columns)
// and the engine's (engine units, 100 to the metre; rotators and coordinate
// systems whose X, Y, Z axes are the rows of the kit's rotation).
#pragma once

#include "core/Math/Coords.h"
#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"
#include "platform/physicskit/KitMath.h"

constexpr FLOAT HK_UNITS_PER_METRE = 100.f;
constexpr FLOAT HK_METRES_PER_UNIT = 0.01f;

// An engine vector times a scale as a kit vector, and back.
KitVector HkToKit(const FVector& V, FLOAT Scale = HK_METRES_PER_UNIT);
FVector HkToEngine(const KitVector& V, FLOAT Scale = HK_UNITS_PER_METRE);
// The rotation of a rotator as a kit quaternion.
KitQuaternion HkRotatorToKit(const FRotator& Rotation);
// The engine coordinate system of a kit transform: origin t, axes the rows of R.
FCoords HkKitToCoords(const KitTransform& Transform);
// The engine 4x4 matrix of a kit transform, translation scaled.
FMatrix HkKitToMatrix(const KitTransform& Transform, FLOAT Scale = HK_UNITS_PER_METRE);
