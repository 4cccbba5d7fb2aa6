/*
 * Compares computed mass, centre and inertia with values worked out by hand for a compound, a pair
 * of spheres, a plane and a mesh. ComputeBodyMassProperties spreads the given mass over the
 * shape's volume and writes the result into a KitBodyRecord.
 */
#include "physics/World/HkMassProperties.h"

#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"

#include <gtest/gtest.h>

namespace
{
	constexpr float Pi = 3.14159265f;

	// Takes over the caller's reference to Child: the transform shape holds it from here on, so
	// the caller releases only the result.
	KitShape* Translated(KitShape* Child, const KitVector& By)
	{
		KitTransform T;
		T.Translation = By;
		KitShape* S = KitShape::CreateTransform(Child, T);
		Child->RemoveReference();
		return S;
	}
}

TEST(HkMassProperties, CompoundOfBoxAndSphereMatchesHandValues)
{
	// A unit-half-extent box at the origin and a unit sphere at x = 3, 10 kg spread by volume.
	KitShape* Box = KitShape::CreateBox({1.f, 1.f, 1.f}, 0.f);
	KitShape* Sphere = Translated(KitShape::CreateSphere(1.f), {3.f, 0.f, 0.f});
	KitShape* Plane = KitShape::CreatePlane({0.f, 0.f, 1.f}, 0.f);
	KitShape* List = KitShape::CreateList({Box, Sphere, Plane});
	for (KitShape* S : {Box, Sphere, Plane}) S->RemoveReference();

	KitBodyRecord R;
	ComputeBodyMassProperties(List, 10.f, R);
	List->RemoveReference();

	const float Vb = 8.f, Vs = 4.f / 3.f * Pi, V = Vb + Vs;
	// The volumes are 8 and about 4.19, so the box gets about 6.56 kg and the sphere 3.44 kg. The
	// plane gets no share. The common centre then lies at x = 1.03.
	const float Mb = 10.f * Vb / V, Ms = 10.f * Vs / V;
	const float Cx = Ms * 3.f / 10.f;
	const float BoxOwn = Mb * (4.f + 4.f) / 12.f, SphereOwn = 0.4f * Ms;
	EXPECT_FLOAT_EQ(R.Mass, 10.f);
	EXPECT_NEAR(R.CenterOfMass.X, Cx, 1e-5f);
	EXPECT_NEAR(R.CenterOfMass.Y, 0.f, 1e-6f);
	EXPECT_NEAR(R.Inertia(0, 0), BoxOwn + SphereOwn, 1e-4f);
	// Parallel axis rule: each part's own inertia plus its mass times the squared distance to the
	// common centre, about 5.75 + 6.98 + 13.32 = 26.05. About x both centres lie on the axis, so
	// nothing is added there.
	const float Across = BoxOwn + SphereOwn + Mb * Cx * Cx + Ms * (3.f - Cx) * (3.f - Cx);
	EXPECT_NEAR(R.Inertia(1, 1), Across, 1e-3f);
	EXPECT_NEAR(R.Inertia(2, 2), Across, 1e-3f);
	EXPECT_NEAR(R.Inertia(0, 1), 0.f, 1e-5f);
}

TEST(HkMassProperties, TwoEqualSpheresCentreAtTheOriginAndPlanesWeighNothing)
{
	KitShape* A = Translated(KitShape::CreateSphere(0.5f), {1.f, 0.f, 0.f});
	KitShape* B = Translated(KitShape::CreateSphere(0.5f), {-1.f, 0.f, 0.f});
	KitShape* List = KitShape::CreateList({A, B});
	KitBodyRecord R;
	ComputeBodyMassProperties(List, 4.f, R);
	EXPECT_NEAR(R.CenterOfMass.X, 0.f, 1e-6f);
	EXPECT_FLOAT_EQ(R.Mass, 4.f);
	for (KitShape* S : {A, B, List}) S->RemoveReference();

	KitShape* Plane = KitShape::CreatePlane({0.f, 0.f, 1.f}, 0.f);
	KitBodyRecord Kept;
	// A value that the call would overwrite with 10 if the plane had any mass. The record must
	// come back untouched, with its default inertia of 1.
	Kept.Mass = 3.f;
	ComputeBodyMassProperties(Plane, 10.f, Kept);
	EXPECT_EQ(Kept.Mass, 3.f);
	EXPECT_EQ(Kept.Inertia(0, 0), 1.f);
	Plane->RemoveReference();
}

TEST(HkMassProperties, MeshWeighsAsItsSurfaceTimesItsRadius)
{
	// A 2 m square of two triangles, 0.1 m thick: its centre, and all of its mass.
	KitShape* Mesh = KitShape::CreateTriangleMesh(0.1f, 4, 2);
	Mesh->AddVertex({0.f, 0.f, 0.f});
	Mesh->AddVertex({2.f, 0.f, 0.f});
	Mesh->AddVertex({2.f, 2.f, 0.f});
	Mesh->AddVertex({0.f, 2.f, 0.f});
	Mesh->AddTriangle(0, 1, 2);
	Mesh->AddTriangle(0, 2, 3);
	KitShape* Tree = KitShape::CreateBvTree(Mesh, 0.01f);
	KitBodyRecord R;
	ComputeBodyMassProperties(Tree, 5.f, R);
	EXPECT_FLOAT_EQ(R.Mass, 5.f);
	// The triangles have equal areas and centroids at (4/3, 2/3) and (2/3, 4/3), which average to
	// (1, 1).
	EXPECT_NEAR(R.CenterOfMass.X, 1.f, 1e-5f);
	EXPECT_NEAR(R.CenterOfMass.Y, 1.f, 1e-5f);
	// A thin square plate of side 2: m (a^2 + a^2) / 12 about its normal.
	EXPECT_NEAR(R.Inertia(2, 2), 5.f * 8.f / 12.f, 1e-4f);
	Mesh->RemoveReference();
	Tree->RemoveReference();
}
