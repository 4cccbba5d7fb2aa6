/*
 * Checks the volume, centre of mass and inertia that KitMass works out for boxes, hulls, capsules,
 * spheres and triangles. Expected values come from closed formulas worked by hand, or from a
 * second route to the same solid, such as a capsule against a hull of points on its surface. The
 * tests share no state, and the two helpers supply box corners and compare whole tensors.
 * Tolerances widen where a shape is only approximated.
 */
#include "platform/physicskit/KitMassProperties.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	constexpr float Pi = 3.14159265f;

	// The low three bits of i pick the signs of x, y and z, so i = 5 gives (H.X, -H.Y, H.Z).
	std::vector<KitVector> BoxCorners(const KitVector& H)
	{
		std::vector<KitVector> P;
		for (int i = 0; i < 8; ++i) P.push_back({i & 1 ? H.X : -H.X, i & 2 ? H.Y : -H.Y, i & 4 ? H.Z : -H.Z});
		return P;
	}

	// All nine entries are compared, so stray products of inertia fail as well as wrong moments.
	void ExpectTensor(const KitMatrix3& Got, const KitMatrix3& Want, float Tolerance)
	{
		for (int i = 0; i < 3; ++i)
			for (int j = 0; j < 3; ++j) EXPECT_NEAR(Got(i, j), Want(i, j), Tolerance) << "(" << i << "," << j << ")";
	}
}

TEST(KitMass, BoxAndItsHullMatchTheHandValues)
{
	// Half extents (1, 2, 3) m, 10 kg: I = m/12 (b^2 + c^2) over the full sides 2, 4, 6.
	const KitMatrix3 Want = KitMatrix3::Diagonal(10.f / 12.f * 52.f, 10.f / 12.f * 40.f, 10.f / 12.f * 20.f);
	const KitMassProperties Box = KitMass::Box({1.f, 2.f, 3.f}, 10.f);
	EXPECT_FLOAT_EQ(Box.Volume, 48.f);
	ExpectTensor(Box.Inertia, Want, 1e-4f);
	const KitMassProperties Hull = KitMass::ConvexHull(BoxCorners({1.f, 2.f, 3.f}), 10.f);
	EXPECT_NEAR(Hull.Volume, 48.f, 1e-3f);
	EXPECT_NEAR(Hull.CenterOfMass.X, 0.f, 1e-5f);
	ExpectTensor(Hull.Inertia, Want, 1e-3f);
}

TEST(KitMass, HullAwayFromTheOriginKeepsItsCentre)
{
	std::vector<KitVector> P = BoxCorners({0.5f, 0.5f, 0.5f});
	for (KitVector& V : P) V = V + KitVector(5.f, -2.f, 1.f);
	const KitMassProperties Hull = KitMass::ConvexHull(P, 1.f);
	EXPECT_NEAR(Hull.CenterOfMass.X, 5.f, 1e-4f);
	EXPECT_NEAR(Hull.CenterOfMass.Y, -2.f, 1e-4f);
	// These are moments about the hull's own centre: taken about the origin, the x entry alone
	// would gain 1 * (2^2 + 1^2) = 5.
	ExpectTensor(Hull.Inertia, KitMatrix3::Diagonal(1.f / 6.f, 1.f / 6.f, 1.f / 6.f), 1e-4f);
}

TEST(KitMass, CapsuleAgreesWithTheHullOfItsSurface)
{
	// Two independent routes: the closed formula and tetrahedra over a fine polyhedron.
	const KitVector A(0.f, 0.f, -1.f), B(0.f, 0.f, 1.f);
	const float R = 0.5f;
	std::vector<KitVector> Surface;
	for (int Lat = 0; Lat <= 16; ++Lat)
	{
		const float Phi = Pi * float(Lat) / 16.f - Pi / 2.f;
		const float Z = R * std::sin(Phi) + (Phi < 0.f ? -1.f : 1.f), Ring = R * std::cos(Phi);
		for (int k = 0; k < 48; ++k)
		{
			const float T = 2.f * Pi * float(k) / 48.f;
			Surface.push_back({Ring * std::cos(T), Ring * std::sin(T), Z});
			// Lat 8 is the equator, where Phi is 0 and Z is 1. Its mirror at -1 gives the lower
			// cap its full-width rim; without it the hull would taper below the upper rim.
			if (Lat == 8) Surface.push_back({Ring * std::cos(T), Ring * std::sin(T), -Z});
		}
	}
	const KitMassProperties Capsule = KitMass::Capsule(A, B, R, 1.f);
	const KitMassProperties Hull = KitMass::ConvexHull(Surface, 1.f);
	EXPECT_NEAR(Capsule.Volume, Pi * R * R * 2.f + 4.f / 3.f * Pi * R * R * R, 1e-5f);
	// The hull is inscribed, so it comes out slightly small: a 48-sided ring covers about 99.7% of
	// its circle.
	EXPECT_NEAR(Hull.Volume / Capsule.Volume, 1.f, 0.01f);
	for (int i = 0; i < 3; ++i) EXPECT_NEAR(Hull.Inertia(i, i) / Capsule.Inertia(i, i), 1.f, 0.02f) << i;

	// Along another axis the tensor turns with it.
	const KitMassProperties Along = KitMass::Capsule({-1.f, 0.f, 0.f}, {1.f, 0.f, 0.f}, R, 1.f);
	EXPECT_NEAR(Along.Inertia(0, 0), Capsule.Inertia(2, 2), 1e-5f);
	EXPECT_NEAR(Along.Inertia(2, 2), Capsule.Inertia(0, 0), 1e-5f);
}

TEST(KitMass, CombineMovesInertiaToTheCommonCentre)
{
	// Two 2 kg spheres of radius 0.5 at x = +-1: centre 0, the parallel-axis term 2 * m * 1^2 on y and z.
	KitMassElement E[2];
	E[0].Properties = E[1].Properties = KitMass::Sphere(0.5f, 2.f);
	E[0].Transform.Translation = {1.f, 0.f, 0.f};
	E[1].Transform.Translation = {-1.f, 0.f, 0.f};
	const KitMassProperties Both = KitMass::Combine(E, 2);
	// Own is 0.2 for each sphere, so the tensor expected is 0.4 on x and 2 * (0.2 + 2) = 4.4 on y
	// and z.
	const float Own = 0.4f * 2.f * 0.25f;
	EXPECT_FLOAT_EQ(Both.Mass, 4.f);
	EXPECT_NEAR(Both.CenterOfMass.X, 0.f, 1e-6f);
	ExpectTensor(Both.Inertia, KitMatrix3::Diagonal(2.f * Own, 2.f * (Own + 2.f), 2.f * (Own + 2.f)), 1e-5f);

	// A box turned a quarter about z swaps its x and y moments.
	KitMassElement Turned;
	Turned.Properties = KitMass::Box({1.f, 2.f, 3.f}, 10.f);
	// A quarter turn has a half angle of 45 degrees, whose sine and cosine are both sqrt(0.5).
	Turned.Transform.Rotation = KitMatrix3::FromQuaternion({0.f, 0.f, std::sqrt(0.5f), std::sqrt(0.5f)});
	const KitMassProperties T = KitMass::Combine(&Turned, 1);
	EXPECT_NEAR(T.Inertia(0, 0), Turned.Properties.Inertia(1, 1), 1e-3f);
	EXPECT_NEAR(T.Inertia(1, 1), Turned.Properties.Inertia(0, 0), 1e-3f);
}

TEST(KitMass, DegeneratePrimitivesHaveNoVolume)
{
	// Four corners of a flat square: coplanar points enclose nothing, and the volume must be
	// exactly zero.
	EXPECT_EQ(KitMass::ConvexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 1.f).Volume, 0.f);
	EXPECT_EQ(KitMass::ConvexHull({{0, 0, 0}}, 1.f).Volume, 0.f);
	EXPECT_EQ(KitMass::Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.f, 1.f).Volume, 0.f);
	const KitMassProperties Thick = KitMass::Triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.1f, 1.f);
	// Area 0.5 times thickness 0.1.
	EXPECT_NEAR(Thick.Volume, 0.05f, 1e-6f);
	EXPECT_NEAR(Thick.CenterOfMass.X, 1.f / 3.f, 1e-6f);
}
