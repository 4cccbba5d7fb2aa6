#include "PhysicsTestLevel.h"

#include "physics/World/VortanEntityListener.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
	struct CrateRun
	{
		std::vector<FVector> Locations;
		bool bBounced = false;
		INT ContactsAdded = 0, Deactivations = 0;
		bool bCollidesWithWorld = true;
	};

	// A crate dropped from 2 m in frames of 1/60 s for ten seconds.
	CrateRun DropCrate()
	{
		FPhysicsLevel L;
		L.AddFloor();
		AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
		Crate->ActorFlags3 |= AF3_CollideWorld;
		CrateRun Run;
		bool bFalling = true;
		for (int Frame = 0; Frame < 600; ++Frame)
		{
			L.Data->StepPhysicsWorld(1.f / 60.f);
			Run.Locations.push_back(Crate->Location);
			if (bFalling && Crate->Velocity.Z > 10.f) Run.bBounced = true, bFalling = false;
		}
		Run.ContactsAdded = Crate->ContactsAdded;
		Run.Deactivations = Crate->Deactivations;
		Run.bCollidesWithWorld = Crate->HasFlag3(AF3_CollideWorld);
		return Run;
	}
}

TEST(HkActorBody, DroppedCrateFallsBouncesAndRestsOnTheFloor)
{
	const CrateRun Run = DropCrate();
	EXPECT_TRUE(Run.bBounced);
	// Half extent 24 + radius 1 units over the floor mesh's radius of 1 unit; the solver
	// may leave it apart or sunk by up to the two radii.
	const FLOAT Rest = 24.f + 1.f + 1.f, Tolerance = 1.f + 1.f;
	EXPECT_NEAR(Run.Locations.back().Z, Rest, Tolerance);
	EXPECT_EQ(Run.Locations.back(), Run.Locations[Run.Locations.size() - 30]) << "it has come to rest";
	EXPECT_GE(Run.ContactsAdded, 1) << "the floor contact reached the actor through its listener";
	EXPECT_EQ(Run.Deactivations, 1);
	EXPECT_FALSE(Run.bCollidesWithWorld) << "moving with its body clears the world collision flag";
}

TEST(HkActorBody, TwoRunsGiveBitIdenticalActorLocations)
{
	const CrateRun A = DropCrate(), B = DropCrate();
	ASSERT_EQ(A.Locations.size(), B.Locations.size());
	for (size_t i = 0; i < A.Locations.size(); ++i)
	{
		ASSERT_EQ(std::memcmp(&A.Locations[i], &B.Locations[i], sizeof(FVector)), 0) << "frame " << i;
	}
}

TEST(HkActorBody, ShapesFollowTheirAxisAndExtents)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
	UEHkRigidBody* Body = L.BodyOf(Crate);
	Body->ShapeExtent = FVector(10.f, 20.f, 30.f);
	Body->ShapeAxis = 2;
	Body->ShapeRadius = 0.f;
	ASSERT_TRUE(appHkInitBody(Crate, 0));
	const KitVector H = Body->KitBody->GetShape()->GetHalfExtents();
	EXPECT_FLOAT_EQ(H.X, 0.3f);
	EXPECT_FLOAT_EQ(H.Y, 0.2f);
	EXPECT_FLOAT_EQ(H.Z, 0.1f);
	appHkTermBody(Crate);
	EXPECT_EQ(Body->KitBody, nullptr);

	struct Cylinder
	{
		FLOAT Segments;
		size_t Points;
	} Cylinders[] = {{8.9f, 16}, {1.f, 6}, {1.0e9f, 128}, {std::nanf(""), 6}};
	for (const Cylinder& C : Cylinders)
	{
		Body->ShapeType = HKST_Cylinder;
		Body->ShapeExtent = FVector(C.Segments, 20.f, 30.f);
		ASSERT_TRUE(appHkInitBody(Crate, 0));
		EXPECT_EQ(Body->KitBody->GetShape()->GetPoints().size(), C.Points) << C.Segments;
		appHkTermBody(Crate);
	}
}

TEST(HkActorBody, ZeroExtentSwitchesToTheMeshHullAndFails)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
	UEHkRigidBody* Body = L.BodyOf(Crate);
	Body->ShapeExtent = FVector(0.f, 0.f, 0.f);
	EXPECT_FALSE(appHkInitBody(Crate, 0));
	EXPECT_EQ(Body->ShapeType, HKST_ConvexHull);
	EXPECT_TRUE(Body->HkObjectFlags & HKOF_Bound) << "binding happens before the shape fails";
}

TEST(HkActorBody, MassDecidesTheMotionAndTheFilterWord)
{
	FPhysicsLevel L;
	struct Case
	{
		FLOAT Mass;
		DWORD Flags;
		EKitMotion Motion;
		uint32_t Word;
		INT Listed;
	} Cases[] = {
		{10.f, 0, EKitMotion::BoxInertia, 2, 1},
		{10.f, HKBF_StabilizedInertia, EKitMotion::StabilizedBoxInertia, 2, 1},
		{10.f, HKBF_Keyframed, EKitMotion::Keyframed, 5, 0},
		{0.f, 0, EKitMotion::Fixed, 1, 1},
	};
	for (const Case& C : Cases)
	{
		AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
		UEHkRigidBody* Body = L.BodyOf(Crate);
		Body->Mass = C.Mass;
		Body->BodyFlags = C.Flags;
		ASSERT_TRUE(appHkInitBody(Crate, 0));
		EXPECT_EQ(Body->KitBody->GetMotion(), C.Motion) << C.Mass;
		EXPECT_EQ(Body->KitBody->GetFilterWord(), C.Word) << C.Mass;
		EXPECT_EQ(L.Data->RigidBodyActors.ContainsItem(Crate) ? 1 : 0, C.Listed) << C.Mass;
		EXPECT_EQ(appHkIsFixedBody(Crate), C.Mass <= 0.f);
		const KitVector Before = Body->KitBody->GetPosition();
		Crate->Location = FVector(500.f, 0.f, 200.f);
		appHkSetBodyTransform(Crate);
		if (C.Motion == EKitMotion::Fixed)
		{
			EXPECT_EQ(L.Data->KeyframedActors.Num(), 0) << "a fixed body is never placed by hand";
			EXPECT_EQ(Body->KitBody->GetPosition().X, Before.X);
		}
		appHkTermBody(Crate);
		L.Data->KeyframedActors.Empty();
	}
}

TEST(HkActorBody, LayerTenAndElevenReachTheKitBody)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
	L.BodyOf(Crate)->CollisionLayer = 10;
	ASSERT_TRUE(appHkInitBody(Crate, 0));
	EXPECT_EQ(L.BodyOf(Crate)->KitBody->GetFilterWord(), 10u);
	appHkSetBodyLayer11(Crate);
	EXPECT_EQ(L.BodyOf(Crate)->KitBody->GetFilterWord(), 11u);
}

TEST(HkActorBody, TermBodyWithoutLevelDataStillReleasesTheBodyAndItsListener)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	UEHkRigidBody* Body = L.BodyOf(Crate);
	ASSERT_NE(Body->KitBody, nullptr);
	const size_t Listeners = GetEventListeners().size();
	L.Data->RemoveRigidBodyActor(Crate);
	L.Data->World->RemoveBody(Body->KitBody);
	L.Level->PhysicsData = nullptr;
	appHkTermBody(Crate);
	L.Level->PhysicsData = L.Data;
	EXPECT_EQ(Body->KitBody, nullptr);
	EXPECT_FALSE(Body->HkObjectFlags & HKOF_Bound);
	EXPECT_EQ(GetEventListeners().size(), Listeners - 1);
}
