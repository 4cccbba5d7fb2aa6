/*
 * Follows one crate from SetPhysics through level ticks and back out of rigid-body physics,
 * reaching the physics only through engine calls. Entering PM_RigidBody makes the body and lists
 * the actor; leaving it undoes both.
 */
#include "PhysicsTestLevel.h"

#include "engine/Level/LevelPhysics.h"
#include "engine/Level/PhysicsConstants.h"
#include "platform/physicskit/KitRigidBody.h"

#include <gtest/gtest.h>

TEST(HkLevelPhysics, TheEngineReachesThePhysicsThroughItsSeam)
{
	ASSERT_NE(GLevelPhysics, nullptr) << "the physics library installs the level physics when it is linked";
	FPhysicsLevel L;
	L.AddFloor();
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
	Crate->Physics = PM_None;
	Crate->SetPhysics(PM_RigidBody);
	UEHkRigidBody* Body = L.BodyOf(Crate);
	ASSERT_NE(Body->KitBody, nullptr) << "entering rigid-body physics made the body";
	EXPECT_TRUE(L.Data->RigidBodyActors.ContainsItem(Crate));

	// The level's tick steps the world before its actors tick.
	for (int i = 0; i < 30; ++i) L.Level->Tick(1, 1.f / 60.f);
	// Thirty ticks of 1/60 s make about 0.5 s; the lower bound leaves room for time still waiting
	// in the accumulator.
	EXPECT_GT(L.Data->SimulatedTime, 0.4f);
	EXPECT_LT(Crate->Location.Z, 200.f) << "the crate fell with its body";

	Crate->SetPhysics(PM_None);
	EXPECT_EQ(Body->KitBody, nullptr) << "leaving rigid-body physics removed the body";
	EXPECT_FALSE(L.Data->RigidBodyActors.ContainsItem(Crate));
}
