// Mass properties of solid primitives and their combination: the kit's own
// formulas, so that no collision margin leaks into the inertia.
#pragma once

#include "platform/physicskit/KitMath.h"

#include <vector>

struct KitMassProperties
{
	float Volume = 0.f;
	float Mass = 0.f;
	KitVector CenterOfMass;
	KitMatrix3 Inertia = KitMatrix3::Zero(); // about the centre of mass

	// Mass and inertia together.
	void Scale(float Factor);
};

// Mass properties placed in a body's frame.
struct KitMassElement
{
	KitMassProperties Properties;
	KitTransform Transform;
};

namespace KitMass
{
	KitMassProperties Sphere(float Radius, float Mass);
	KitMassProperties Box(const KitVector& HalfExtents, float Mass);
	KitMassProperties Capsule(const KitVector& A, const KitVector& B, float Radius, float Mass);
	// The solid hull of the points; volume 0 for a flat or too small set.
	KitMassProperties ConvexHull(const std::vector<KitVector>& Points, float Mass);
	// The triangle's surface with the given thickness.
	KitMassProperties Triangle(const KitVector& A, const KitVector& B, const KitVector& C, float Thickness, float Mass);
	// Masses and volumes add; the centre is the mass-weighted mean; inertias move to it.
	KitMassProperties Combine(const KitMassElement* Elements, int Count);
}
