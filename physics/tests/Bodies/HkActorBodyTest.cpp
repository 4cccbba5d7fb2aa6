/*
 * Tests how actors get, move and lose their kit bodies, through the body functions, the level
 * physics interface and the actor's own calls. A crate spawned with a final 0 has its physics
 * object but no kit body yet, so a test can set shape, mass and flags before appHkInitBody reads
 * them. Tests that reuse one level across a table of cases end each body and empty the keyframed
 * list before the next case. Positions read from the kit are multiplied by 100 to compare them
 * with engine units.
 */
#include "PhysicsTestLevel.h"

#include "physics/World/VortanEntityListener.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelPhysics.h"
#include "engine/Mesh/StaticMeshBox.h"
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
		// One entry a frame, taken after the step, so two runs can be compared frame by frame.
		std::vector<FVector> Locations;
		bool bBounced = false;
		INT ContactsAdded = 0, Deactivations = 0;
		// Starts true, so a false in the result must have come from the run itself.
		bool bCollidesWithWorld = true;
	};

	// A box mesh of the given half size with its collision data built.
	UStaticMesh* MakeBoxMesh(UObject* Outer, FLOAT Half)
	{
		UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Outer);
		TArray<FStaticMeshTriangle> Triangles;
		appAddStaticMeshBox(Triangles, Half, nullptr, 0);
		Mesh->Rebuild(Triangles);
		return Mesh;
	}

	// The largest X of the body's shape where it stands, in engine units.
	FLOAT ShapeReach(const KitRigidBody* Body)
	{
		// The bounds are taken with a default transform, so the body's position does not enter the
		// result: a half size of 30 reads as about 30 wherever the actor stands.
		KitTransform Origin;
		return Body->GetShape()->GetBounds(Origin).Max.X * 100.f;
	}

	// A crate dropped from 2 m in frames of 1/60 s for ten seconds.
	CrateRun DropCrate()
	{
		FPhysicsLevel L;
		L.AddFloor();
		AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
		// Switched on so the test can see it being cleared once the body moves the actor.
		Crate->ActorFlags3 |= AF3_CollideWorld;
		CrateRun Run;
		bool bFalling = true;
		for (int Frame = 0; Frame < 600; ++Frame)
		{
			L.Data->StepPhysicsWorld(1.f / 60.f);
			Run.Locations.push_back(Crate->Location);
			// Records just the first upward motion, when the crate leaves the floor again at more
			// than 10 units a second; tiny upward speeds are not taken for a bounce.
			if (bFalling && Crate->Velocity.Z > 10.f) Run.bBounced = true, bFalling = false;
		}
		// Copied out here because the crate belongs to the level, which ends with this function.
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
	// Accepts a height from 24 to 28 units.
	EXPECT_NEAR(Run.Locations.back().Z, Rest, Tolerance);
	// Compares frame 599 with frame 570, about half a second apart. Exact equality works because a
	// body that has gone to sleep is no longer moved.
	EXPECT_EQ(Run.Locations.back(), Run.Locations[Run.Locations.size() - 30]) << "it has come to rest";
	EXPECT_GE(Run.ContactsAdded, 1) << "the floor contact reached the actor through its listener";
	// Exactly one: the crate fell asleep and was not woken to fall asleep again.
	EXPECT_EQ(Run.Deactivations, 1);
	EXPECT_FALSE(Run.bCollidesWithWorld) << "moving with its body clears the world collision flag";
}

TEST(HkActorBody, TwoRunsGiveBitIdenticalActorLocations)
{
	const CrateRun A = DropCrate(), B = DropCrate();
	ASSERT_EQ(A.Locations.size(), B.Locations.size());
	for (size_t i = 0; i < A.Locations.size(); ++i)
	{
		// Compares bytes and not values, so even a difference between 0 and -0 would fail.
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
	// Axis 2 swaps the first and third extents: (10, 20, 30) units become (0.3, 0.2, 0.1) in the
	// kit.
	EXPECT_FLOAT_EQ(H.X, 0.3f);
	EXPECT_FLOAT_EQ(H.Y, 0.2f);
	EXPECT_FLOAT_EQ(H.Z, 0.1f);
	appHkTermBody(Crate);
	EXPECT_EQ(Body->KitBody, nullptr);

	struct Cylinder
	{
		// Goes into ShapeExtent.X, which a cylinder reads as its segment count and not as a
		// length.
		FLOAT Segments;
		// Twice the segments used. 8.9 is cut to 8 and gives 16 points; 1 and NaN are raised to 3
		// and give 6; a huge count stops at 64 and gives 128.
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
	// The failed call leaves the shape type changed, so a second call would try the mesh hull, as
	// the automatic actor test relies on.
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
		// Whether the actor appears in RigidBodyActors. The keyframed one does not, since the game
		// moves it and not the simulation.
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
		// Fixed follows from a mass of 0 or less; a keyframed body with mass is not fixed.
		EXPECT_EQ(appHkIsFixedBody(Crate), C.Mass <= 0.f);
		const KitVector Before = Body->KitBody->GetPosition();
		// Moves the actor without its body, so the next call has a difference it could act on.
		Crate->Location = FVector(500.f, 0.f, 200.f);
		appHkSetBodyTransform(Crate);
		if (C.Motion == EKitMotion::Fixed)
		{
			EXPECT_EQ(L.Data->KeyframedActors.Num(), 0) << "a fixed body is never placed by hand";
			EXPECT_EQ(Body->KitBody->GetPosition().X, Before.X);
		}
		appHkTermBody(Crate);
		// An entry left by an earlier case would break the check that a fixed body adds none.
		L.Data->KeyframedActors.Empty();
	}
}

TEST(HkActorBody, LayerTenAndElevenReachTheKitBody)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
	L.BodyOf(Crate)->CollisionLayer = 10;
	ASSERT_TRUE(appHkInitBody(Crate, 0));
	// No group was assigned, so the word is the bare layer number, and changing the layer must
	// rewrite it on the live body.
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
	// Counted while the crate's listener exists, so ending the body must lower it by one.
	const size_t Listeners = GetEventListeners().size();
	// Taken out of the list and the world by hand, because the call below has no level data
	// through which to do it.
	L.Data->RemoveRigidBodyActor(Crate);
	L.Data->World->RemoveBody(Body->KitBody);
	L.Level->PhysicsData = nullptr;
	appHkTermBody(Crate);
	// Put back as soon as the call is over, so the level has its data again for the rest of its
	// life.
	L.Level->PhysicsData = L.Data;
	EXPECT_EQ(Body->KitBody, nullptr);
	EXPECT_FALSE(Body->HkObjectFlags & HKOF_Bound);
	EXPECT_EQ(GetEventListeners().size(), Listeners - 1);
}

TEST(HkActorBody, HullAndMeshBodiesAreMadeOfTheMeshThePhysicsChannelAsksFor)
{
	struct FCase
	{
		const char* What;
		BYTE ShapeType;
		BYTE Response;
		bool bOwnMesh, bSimpleMesh;
		// Also tells whether a body is expected at all, as the loop tests it against 0.
		FLOAT Reach; // engine units; 0 when no body is made
		EKitShapeKind Kind;
	} Cases[] = {
		{"a hull of its own mesh", HKST_ConvexHull, HK_RESPONSE_OwnMesh, true, true, 30.f, EKitShapeKind::ConvexVertices},
		{"a hull of the simple mesh", HKST_ConvexHull, HK_RESPONSE_SimpleMesh, true, true, 10.f, EKitShapeKind::ConvexVertices},
		{"a hull of its own mesh when the simple one is missing", HKST_ConvexHull, HK_RESPONSE_SimpleMesh, true, false, 30.f, EKitShapeKind::ConvexVertices},
		{"a mesh tree of the simple mesh", HKST_TriangleMesh, HK_RESPONSE_SimpleMesh, true, true, 10.f, EKitShapeKind::BvTree},
		{"a mesh tree of its own mesh", HKST_TriangleMesh, 0, true, true, 30.f, EKitShapeKind::BvTree},
		{"no hull without a mesh", HKST_ConvexHull, HK_RESPONSE_OwnMesh, false, false, 0.f, EKitShapeKind::ConvexVertices},
		{"no mesh tree without a mesh", HKST_TriangleMesh, HK_RESPONSE_OwnMesh, false, false, 0.f, EKitShapeKind::BvTree},
	};
	FPhysicsLevel L;
	// The two sizes differ so that the reach of the finished shape shows which mesh it was built
	// from.
	UStaticMesh* Own = MakeBoxMesh(L.Level, 30.f);
	UStaticMesh* Simple = MakeBoxMesh(L.Level, 10.f);
	for (const FCase& C : Cases)
	{
		AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
		UEHkRigidBody* Body = L.BodyOf(Crate);
		Body->ShapeType = C.ShapeType;
		Body->ShapeRadius = 0.f;
		Crate->ChannelResponse[HK_PHYSICS_CHANNEL] = C.Response;
		Crate->StaticMesh = C.bOwnMesh ? Own : nullptr;
		Crate->SecondaryPrimitive = C.bSimpleMesh ? Simple : nullptr;
		// The mesh fields and the channel response must be in place by now, since the shape is
		// built inside this call.
		const UBOOL bMade = appHkInitBody(Crate, 0);
		ASSERT_EQ(bMade, C.Reach > 0.f) << C.What;
		if (!bMade)
		{
			EXPECT_EQ(Body->KitBody, nullptr) << C.What;
			continue;
		}
		EXPECT_EQ(Body->KitBody->GetShape()->GetKind(), C.Kind) << C.What;
		EXPECT_NEAR(ShapeReach(Body->KitBody), C.Reach, 1.5f) << C.What;
		// The records set no inertia of their own, so a positive value shows that it was worked
		// out, for the mesh trees too.
		EXPECT_GT(Body->KitBody->GetRecord().Inertia(0, 0), 0.f) << C.What << ": weighed over its shape";
		appHkTermBody(Crate);
	}
}

TEST(HkActorBody, AnAutomaticActorGetsAKeyframedBodyOfItsMesh)
{
	FPhysicsLevel L;
	UStaticMesh* Own = MakeBoxMesh(L.Level, 30.f);
	// Uses the plain Spawn, so the actor starts without a physics object and the init call has to
	// make one if the flags allow it.
	auto Spawn = [&](DWORD Flags4, BYTE Response, UStaticMesh* Mesh) {
		AHkTestCrate* Actor = L.Spawn<AHkTestCrate>(FVector(0.f, 0.f, 200.f));
		Actor->ActorFlags4 |= Flags4;
		Actor->ChannelResponse[HK_PHYSICS_CHANNEL] = Response;
		Actor->StaticMesh = Mesh;
		return Actor;
	};

	AHkTestCrate* Plain = Spawn(0, HK_RESPONSE_OwnMesh, Own);
	EXPECT_FALSE(appHkInitBody(Plain, 0)) << "without the flag an actor gets no body of its own";
	EXPECT_EQ(Plain->PhysicsObject, nullptr);

	AHkTestCrate* Meshless = Spawn(AF4_HkAutoBody, HK_RESPONSE_OwnMesh, nullptr);
	EXPECT_FALSE(appHkInitBody(Meshless, 0));
	EXPECT_EQ(Meshless->PhysicsObject, nullptr);

	AHkTestCrate* Fixed = Spawn(AF4_HkAutoBody | AF4_HkFixedBody, HK_RESPONSE_OwnMesh, Own);
	EXPECT_TRUE(appHkInitBody(Fixed, 0)) << "a body already made fixed needs nothing";
	// Success here does not mean that an object exists: callers must still check the pointer.
	EXPECT_EQ(Fixed->PhysicsObject, nullptr);

	AHkTestCrate* Hull = Spawn(AF4_HkAutoBody, HK_RESPONSE_OwnMesh, Own);
	ASSERT_TRUE(appHkInitBody(Hull, 0));
	UEHkRigidBody* Body = L.BodyOf(Hull);
	ASSERT_NE(Body, nullptr);
	// The new object lives beside its actor, in the same outer.
	EXPECT_EQ(Body->GetOuter(), Hull->GetOuter());
	EXPECT_TRUE(Body->BodyFlags & HKBF_Keyframed);
	EXPECT_TRUE(Body->HkObjectFlags & HKOF_Bound);
	EXPECT_EQ(Body->ShapeType, HKST_ConvexHull);
	ASSERT_NE(Body->KitBody, nullptr);
	EXPECT_EQ(Body->KitBody->GetMotion(), EKitMotion::Keyframed);
	EXPECT_EQ(Body->KitBody->GetFilterWord(), 5u);
	EXPECT_NEAR(ShapeReach(Body->KitBody), 30.f, 0.5f);
	EXPECT_FALSE(L.Data->RigidBodyActors.ContainsItem(Hull)) << "the game moves it, the body follows";

	// Asking for the simple mesh it lacks leaves the class default shape, a box with no
	// extent: the first call turns it into the hull of the actor's own mesh.
	AHkTestCrate* Default = Spawn(AF4_HkAutoBody, HK_RESPONSE_SimpleMesh, Own);
	EXPECT_FALSE(appHkInitBody(Default, 0));
	Body = L.BodyOf(Default);
	ASSERT_NE(Body, nullptr);
	EXPECT_EQ(Body->KitBody, nullptr);
	EXPECT_EQ(Body->ShapeType, HKST_ConvexHull);
	// The second call finds the hull type left by the first and now succeeds with the actor's own
	// mesh of half size 30.
	ASSERT_TRUE(appHkInitBody(Default, 0));
	ASSERT_NE(Body->KitBody, nullptr);
	EXPECT_NEAR(ShapeReach(Body->KitBody), 30.f, 0.5f);
	appHkTermBody(Hull);
	appHkTermBody(Default);
}

TEST(HkActorBody, AContactBetweenTwoActorsReachesBothThroughTheirOwnListeners)
{
	FPhysicsLevel L;
	L.AddFloor();
	// Starts at the resting height found in the drop test, 24 + 1 + 1, so it is on the floor
	// before the other crate lands.
	AHkTestCrate* Below = L.SpawnCrate(FVector(0.f, 0.f, 26.f));
	AHkTestCrate* Above = L.SpawnCrate(FVector(0.f, 0.f, 150.f));
	const KitRigidBody* A = L.BodyOf(Below)->KitBody;
	const KitRigidBody* B = L.BodyOf(Above)->KitBody;
	for (int Frame = 0; Frame < 120; ++Frame) L.Data->StepPhysicsWorld(1.f / 60.f);
	auto Touched = [&](const AHkTestCrate* Crate) {
		// The order of the two bodies in a contact is not fixed, so both orders count.
		for (const auto& [First, Second] : Crate->Touches)
			if ((First == A && Second == B) || (First == B && Second == A)) return true;
		return false;
	};
	EXPECT_TRUE(Touched(Below)) << "the crate below heard of the one that landed on it";
	EXPECT_TRUE(Touched(Above)) << "the crate that landed heard of the one below";
	// Stacked crates have their centres about 2 * (24 + 1) = 50 units apart; 40 leaves room for
	// the solver.
	EXPECT_GT(Above->Location.Z, Below->Location.Z + 40.f) << "it rests on the other crate";
}

TEST(HkActorBody, ARigidBodyObjectDestroyedWithItsBodyLetsGoOfItAndItsListener)
{
	FPhysicsLevel L;
	// Taken before the crate is made, so the count must come back to exactly this.
	const size_t Listeners = GetEventListeners().size();
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	UEHkRigidBody* Body = L.BodyOf(Crate);
	KitRigidBody* Kit = Body->KitBody;
	ASSERT_NE(Kit, nullptr);
	// An extra reference keeps the kit body alive past the delete, so its count and listeners can
	// still be read.
	Kit->AddReference();
	const int Held = Kit->GetReferenceCount();
	// The actor is unlisted and unlinked first, so neither the level nor the crate is left
	// pointing at the deleted object.
	L.Data->RemoveRigidBodyActor(Crate);
	Crate->PhysicsObject = nullptr;
	delete Body;
	EXPECT_EQ(Kit->GetReferenceCount(), Held - 1) << "the object's reference is released";
	EXPECT_EQ(GetEventListeners().size(), Listeners) << "and no listener is left to call the actor";
	EXPECT_TRUE(Kit->GetCollisionListeners().empty());
	Kit->RemoveReference();
}

TEST(HkActorBody, ABodyPlacedByHandOnABaseGoesWhereItsRelativePlacementPutsIt)
{
	FPhysicsLevel L;
	AActor* Base = L.Spawn<AActor>(FVector(100.f, 0.f, 200.f));
	Base->Rotation = FRotator(0, 16384, 0); // a quarter turn about Z
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
	L.BodyOf(Crate)->BodyFlags |= HKBF_Keyframed;
	ASSERT_TRUE(appHkInitBody(Crate, 0));
	Crate->Base = Base;
	Crate->RelativeLocation = FVector(50.f, 0.f, 0.f);
	Crate->RelativeRotation = FRotator(0, 0, 0);
	appHkSetBodyTransform(Crate);
	// The hand placement is read after a world step; HkRefreshBody, tested further down, must show
	// its result without one.
	L.Data->World->Step(HK_STEP_SECONDS);
	// The offset (50, 0, 0) turned a quarter about Z becomes (0, 50, 0), and added to the base at
	// (100, 0, 200) gives (100, 50, 200).
	const KitVector At = L.BodyOf(Crate)->KitBody->GetPosition();
	// The base's X axis points along world +Y after its turn.
	EXPECT_NEAR(At.X * 100.f, 100.f, 0.5f);
	EXPECT_NEAR(At.Y * 100.f, 50.f, 0.5f);
	EXPECT_NEAR(At.Z * 100.f, 200.f, 0.5f);
	Crate->Base = nullptr;
	appHkTermBody(Crate);
}

TEST(HkActorBody, AnImpulseMovesOnlyASimulatedBodyAndWakesIt)
{
	// Through the level physics the engine sees: a push at a point off the centre
	// also turns the body; bodies that are not simulated, and actors with none, refuse it.
	FPhysicsLevel L;
	ASSERT_NE(GLevelPhysics, nullptr);
	struct Case
	{
		const char* What;
		FLOAT Mass;
		DWORD Flags;
		// The second row pushes along Y at a point 100 units along X from the crate's centre,
		// which gives a turn about Z.
		FVector Point;
		UBOOL bTaken;
		bool bTurns;
	} Cases[] = {
		{"through the centre", 10.f, 0, FVector(0, 0, 0), 1, false},
		{"at a point beside the centre", 10.f, 0, FVector(100.f, 0.f, 200.f), 1, true},
		{"a keyframed body", 10.f, HKBF_Keyframed, FVector(0, 0, 0), 0, false},
		{"a fixed body", 0.f, 0, FVector(0, 0, 0), 0, false},
	};
	for (const Case& C : Cases)
	{
		AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
		UEHkRigidBody* Body = L.BodyOf(Crate);
		Body->Mass = C.Mass;
		Body->BodyFlags = C.Flags;
		ASSERT_TRUE(appHkInitBody(Crate, 0)) << C.What;
		// Put to sleep first, so being active afterwards can only be the work of the impulse.
		Body->KitBody->Deactivate();
		EXPECT_EQ(GLevelPhysics->ApplyImpulse(Crate, FVector(0.f, 20.f, 0.f), C.Point), C.bTaken) << C.What;
		const KitVector V = Body->KitBody->GetLinearVelocity(), W = Body->KitBody->GetAngularVelocity();
		if (C.bTaken)
		{
			EXPECT_TRUE(Body->KitBody->IsActive()) << C.What;
			// An impulse of 20 on a mass of 10 gives a speed of 2.
			EXPECT_NEAR(V.Y, 2.f, 1e-4f) << C.What;
		}
		else
			EXPECT_EQ(V.Y, 0.f) << C.What;
		EXPECT_EQ(std::fabs(W.Z) > 1e-3f, C.bTurns) << C.What;
		appHkTermBody(Crate);
		L.Data->KeyframedActors.Empty();
	}
	AActor* Plain = L.SpawnCrate(FVector(0.f, 0.f, 400.f), 0);
	EXPECT_FALSE(GLevelPhysics->ApplyImpulse(Plain, FVector(0.f, 20.f, 0.f), FVector(0, 0, 0))) << "no body yet";
}

TEST(HkActorBody, ARefreshedBodyStandsWhereItsActorStandsAtOnce)
{
	// Through the actor, as gameplay asks it: no step is needed, and a fixed
	// body, which the hand placement never moves, is moved too.
	FPhysicsLevel L;
	struct Case
	{
		const char* What;
		FLOAT Mass;
		DWORD Flags;
		bool bOnBase;
		// The last row expects the base's placement: its offset of 50 along X turns to Y and is
		// added to (100, 0, 200).
		FVector Expected;
	} Cases[] = {
		{"a simulated body", 10.f, 0, false, FVector(300.f, 40.f, 250.f)},
		{"a keyframed body", 10.f, HKBF_Keyframed, false, FVector(300.f, 40.f, 250.f)},
		{"a fixed body", 0.f, 0, false, FVector(300.f, 40.f, 250.f)},
		{"a body on a turned base", 0.f, 0, true, FVector(100.f, 50.f, 200.f)},
	};
	AActor* Base = L.Spawn<AActor>(FVector(100.f, 0.f, 200.f));
	Base->Rotation = FRotator(0, 16384, 0);
	for (const Case& C : Cases)
	{
		AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
		UEHkRigidBody* Body = L.BodyOf(Crate);
		Body->Mass = C.Mass;
		Body->BodyFlags = C.Flags;
		ASSERT_TRUE(appHkInitBody(Crate, 0)) << C.What;
		// Set directly, so the body is still at the spawn point until the refresh. On a base this
		// value is passed over in favour of the relative placement.
		Crate->Location = FVector(300.f, 40.f, 250.f);
		if (C.bOnBase)
		{
			Crate->Base = Base;
			Crate->RelativeLocation = FVector(50.f, 0.f, 0.f);
			Crate->RelativeRotation = FRotator(0, 0, 0);
		}
		Crate->HkRefreshBody();
		// Read with no step in between, which is the point of the test.
		const KitVector At = Body->KitBody->GetPosition();
		EXPECT_NEAR(At.X * 100.f, C.Expected.X, 0.5f) << C.What;
		EXPECT_NEAR(At.Y * 100.f, C.Expected.Y, 0.5f) << C.What;
		EXPECT_NEAR(At.Z * 100.f, C.Expected.Z, 0.5f) << C.What;
		// A refresh must not leave the body outside the world, where it would no longer be
		// simulated or touched.
		EXPECT_EQ(Body->KitBody->GetWorld(), L.Data->World) << C.What << ": it stays in the world";
		Crate->Base = nullptr;
		appHkTermBody(Crate);
		L.Data->KeyframedActors.Empty();
	}

	// Without a world, or for an actor with no body yet, nothing happens.
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f), 0);
	Crate->HkRefreshBody();
	EXPECT_EQ(L.BodyOf(Crate)->KitBody, nullptr);
	ASSERT_TRUE(appHkInitBody(Crate, 0));
	const KitVector Before = L.BodyOf(Crate)->KitBody->GetPosition();
	Crate->Location = FVector(900.f, 0.f, 200.f);
	// Hides the physics data for one call; the body must then keep its old place although the
	// actor has moved to X 900.
	L.Level->PhysicsData = nullptr;
	Crate->HkRefreshBody();
	L.Level->PhysicsData = L.Data;
	EXPECT_EQ(L.BodyOf(Crate)->KitBody->GetPosition().X, Before.X);
	appHkTermBody(Crate);
}
