/*
 * Runs generated scene files through the importer and checks the rigid bodies it makes: motion,
 * mass, shape, frame, filter word, velocity and activity. The tests describe bodies through
 * Sphere, Box and BodyOf, let nested writer callbacks place them in a world and a subspace, and
 * hand the result to FImport's Run. Afterwards they read bodies by index from the importer and
 * messages from the report, and some step the simulated world. Run has to come before these reads.
 * A dropped body takes no index, so indexes follow the kept bodies in file order.
 */
#include "SceneImportFixture.h"

#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// Leaves Type at its default, which the import turns into a sphere shape. In these tests a
	// mass of zero makes the body fixed, unless it is marked keyframed.
	FPrimitiveSpec Sphere(float Mass, KitVector At = {}, float Radius = 0.5f)
	{
		FPrimitiveSpec P;
		P.Mass = Mass;
		P.Translation = At;
		P.Radius = Radius;
		return P;
	}

	// Geometry is just a name. A BoxGeometry with that name has to be written to the file as well,
	// or the primitive is not imported.
	FPrimitiveSpec Box(const char* Geometry, float Mass)
	{
		FPrimitiveSpec P;
		P.Type = "GeometricPrimitive";
		P.Geometry = Geometry;
		P.Mass = Mass;
		return P;
	}

	FBodySpec BodyOf(const std::string& Name, KitVector At, std::vector<FPrimitiveSpec> Primitives)
	{
		FBodySpec B;
		B.Name = Name;
		B.Translation = At;
		B.Primitives = std::move(Primitives);
		return B;
	}

	void ExpectNear(KitVector Want, KitVector Got, const char* What)
	{
		EXPECT_NEAR(Want.X, Got.X, 1e-4f) << What;
		EXPECT_NEAR(Want.Y, Got.Y, 1e-4f) << What;
		EXPECT_NEAR(Want.Z, Got.Z, 1e-4f) << What;
	}
}

TEST(SceneBodies, MotionFromMassesAndPrimitives)
{
	for (bool bBinary : {false, true})
	{
		FImport I;
		FBodySpec Cart = BodyOf("cart", {0.f, 3.f, 0.f}, {Sphere(0.f)});
		Cart.bKeyframed = true;
		FPrimitiveSpec Cone;
		Cone.Type = "ConePrimitive";
		I.Run(World(bBinary, 2000, [&](SceneFileWriter& W) {
			BoxGeometry(W, 2000, "slab", {5.f, 5.f, 0.5f});
			Subspace(W, -9.8f, [&](SceneFileWriter& S) {
				Collection(S, 2000,
					{BodyOf("ball", {0.f, 0.f, 5.f}, {Cone, Sphere(2.f)}), BodyOf("floor", {0.f, 0.f, -0.5f}, {Box("slab", 0.f)}),
						BodyOf("empty", {}, {}), Cart});
			});
		}));
		// Four bodies go in and three come out: the one without primitives is dropped, so the cart
		// moves up to index 2.
		ASSERT_EQ(3, I.Importer.GetBodyCount()) << bBinary;
		const SceneBody* Ball = I.Importer.GetBody(0);
		EXPECT_EQ("ball", Ball->Name);
		EXPECT_EQ(EKitMotion::BoxInertia, Ball->Body->GetMotion());
		// The cone is reported and skipped, which leaves one primitive of mass 2. That is also why
		// the shape below is a plain Sphere and not a List.
		EXPECT_FLOAT_EQ(2.f, Ball->Body->GetRecord().Mass);
		EXPECT_FLOAT_EQ(0.2f, Ball->Body->GetRecord().Restitution);
		EXPECT_FLOAT_EQ(0.7f, Ball->Body->GetRecord().Friction);
		ExpectNear({0.f, 0.f, 5.f}, Ball->Body->GetPosition(), "ball");
		EXPECT_EQ(EKitShapeKind::Sphere, Ball->Body->GetShape()->GetKind());
		EXPECT_TRUE(I.Importer.GetBody(1)->Body->IsFixed());
		EXPECT_EQ(EKitShapeKind::Box, I.Importer.GetBody(1)->Body->GetShape()->GetKind());
		// Keyframed whatever the masses.
		EXPECT_TRUE(I.Importer.GetBody(2)->Body->IsKeyframed());
		EXPECT_EQ(3u, I.World->GetBodies().size());
		// A binary file names the type by its id alone.
		EXPECT_TRUE(I.Reported(bBinary ? "Primitive not imported: " : "Primitive not imported: ConePrimitive"));
		EXPECT_TRUE(I.Reported("No primitives found, this body will be ignored."));
		EXPECT_TRUE(I.Reported("RIGIDBODY : empty"));
		// Skipping a primitive and dropping a body must not upset the report's nesting, which ends
		// at -1 in both encodings.
		EXPECT_EQ(-1, I.Report.GetDepth());
	}
}

TEST(SceneBodies, DisplacementFoldAndFrameOffset)
{
	struct FCase { const char* Name; bool bFold; KitVector Displacement; KitVector PrimitiveAt; KitVector Body; EKitShapeKind Shape; };
	// Without folding, the displacement is subtracted from the body's place, so z becomes 0 - 1 =
	// -1, and a Transform shape carries the offset. With folding, the primitive's own offset moves
	// into the body, (1, 0, 0) + (0, 2, 0) = (1, 2, 0), and a bare Sphere remains. The last row
	// shows that a displacement does not change the folded result.
	const FCase Cases[] = {
		{"displaced", false, {0.f, 0.f, 1.f}, {}, {1.f, 0.f, -1.f}, EKitShapeKind::Transform},
		{"placed primitive", false, {}, {0.f, 2.f, 0.f}, {1.f, 0.f, 0.f}, EKitShapeKind::Transform},
		{"folded", true, {}, {0.f, 2.f, 0.f}, {1.f, 2.f, 0.f}, EKitShapeKind::Sphere},
		{"folded and displaced", true, {0.f, 0.f, 1.f}, {0.f, 2.f, 0.f}, {1.f, 2.f, 0.f}, EKitShapeKind::Sphere},
	};
	for (const FCase& C : Cases)
	{
		FImport I;
		// Has to be set before Run, because that is when the bodies are built.
		I.Importer.SetFold(C.bFold);
		FBodySpec B = BodyOf("thing", {1.f, 0.f, 0.f}, {Sphere(1.f, C.PrimitiveAt)});
		B.Displacement = C.Displacement;
		I.Run(World(false, 2000, [&](SceneFileWriter& W) { Subspace(W, -9.8f, [&](SceneFileWriter& S) { Collection(S, 2000, {B}); }); }));
		ASSERT_EQ(1, I.Importer.GetBodyCount()) << C.Name;
		const SceneBody* Got = I.Importer.GetBody(0);
		ExpectNear(C.Body, Got->Body->GetPosition(), C.Name);
		EXPECT_EQ(C.Shape, Got->Body->GetShape()->GetKind()) << C.Name;
		// Where the file put the body frame, whatever the simulated frame became.
		ExpectNear({1.f, 0.f, 0.f}, Got->GetFileTransform().Translation, C.Name);
		// An offset is expected exactly when the simulated place differs from the file's (1, 0,
		// 0). Of the four rows, only the placed primitive has none.
		EXPECT_EQ(!(C.Body == KitVector(1.f, 0.f, 0.f)), Got->bHasFrameOffset) << C.Name;
	}
}

TEST(SceneBodies, SeveralPrimitivesMakeAListWithTheirCentre)
{
	FImport I;
	I.Run(World(false, 2000, [&](SceneFileWriter& W) {
		Subspace(W, -9.8f, [&](SceneFileWriter& S) {
			Collection(S, 2000, {BodyOf("dumbbell", {}, {Sphere(1.f, {-1.f, 0.f, 0.f}), Sphere(3.f, {1.f, 0.f, 0.f})})});
		});
	}));
	ASSERT_EQ(1, I.Importer.GetBodyCount());
	const KitBodyRecord R = I.Importer.GetBody(0)->Body->GetRecord();
	EXPECT_EQ(EKitShapeKind::List, I.Importer.GetBody(0)->Body->GetShape()->GetKind());
	EXPECT_FLOAT_EQ(4.f, R.Mass);
	// The centre is weighted by mass: (1 * -1 + 3 * 1) / 4 = 0.5.
	ExpectNear({0.5f, 0.f, 0.f}, R.CenterOfMass, "centre");
	// Both spheres lie on the X axis, so their distance from the centre adds inertia about Y but
	// none about X: 1 * 1.5² + 3 * 0.5² = 3.
	EXPECT_GT(R.Inertia(1, 1), R.Inertia(0, 0));
}

TEST(SceneBodies, FilterInfoByVersion)
{
	struct FCase { int Version; bool bDisabled; int Mask; int Info; uint32_t Word; bool bGroup32Line; bool bDisabledLine; };
	// In version 1999 the word comes from the primitive's mask, and disabled collisions add the
	// top bit: 0x1 becomes 0x80000001. A mask that already holds that bit keeps it and brings the
	// group 32 message instead. In version 2000 the word is FilterInfo, here 0x21, and neither the
	// mask nor the disabled flag shows in it.
	const FCase Cases[] = {
		{1999, false, 0x6, 0, 0x6u, false, false},
		{1999, true, 0x1, 0, 0x80000001u, false, true},
		{1999, false, int(0x80000000u), 0, 0x80000000u, true, false},
		{2000, true, 0x6, 0x21, 0x21u, false, false},
	};
	for (const FCase& C : Cases)
	{
		FImport I;
		FPrimitiveSpec P = Sphere(1.f);
		P.Mask = C.Mask;
		FBodySpec B = BodyOf("b", {}, {P});
		B.bCollisionsDisabled = C.bDisabled;
		B.FilterInfo = C.Info;
		I.Run(World(false, C.Version, [&](SceneFileWriter& W) { Subspace(W, -9.8f, [&](SceneFileWriter& S) { Collection(S, C.Version, {B}); }); }));
		ASSERT_EQ(1, I.Importer.GetBodyCount()) << C.Version;
		EXPECT_EQ(C.Word, I.Importer.GetBody(0)->Body->GetFilterWord()) << C.Version << " " << C.Mask;
		EXPECT_EQ(C.bGroup32Line, I.Reported("You are using collision group 32")) << C.Mask;
		EXPECT_EQ(C.bDisabledLine, I.Reported("the disable all collions option is handled using bit 32")) << C.Mask;
	}
}

TEST(SceneBodies, NoCollisionPairsFindLowerCaseNames)
{
	struct FCase { const char* A; const char* B; bool bApplied; const char* Line; };
	// A pair name matches as written or after lowering its case, so Crate finds the body crate.
	// The body's own name is not lowered: barrel does not find Barrel, and the pair is refused
	// with a message.
	const FCase Cases[] = {
		{"Crate", "Barrel", true, nullptr},
		{"crate", "Barrel", true, nullptr},
		{"Crate", "barrel", false, "Unknown rigidbody: barrel in disabled collision pair."},
	};
	for (const FCase& C : Cases)
	{
		FImport I;
		I.Run(World(false, 2000, [&](SceneFileWriter& W) {
			Subspace(W, -9.8f, [&](SceneFileWriter& S) {
				Collection(S, 2000, {BodyOf("crate", {}, {Sphere(1.f)}), BodyOf("Barrel", {2.f, 0.f, 0.f}, {Sphere(1.f)})}, {{C.A, C.B}});
			});
		}));
		ASSERT_EQ(2, I.Importer.GetBodyCount());
		const KitPairwiseFilter* Pairs = I.Importer.GetPairwiseFilter();
		// The null check comes first because a refused pair may leave no filter at all; a filter
		// with an empty list passes as not applied too.
		EXPECT_EQ(C.bApplied, Pairs != nullptr && Pairs->GetDisabledPairs().size() == 1) << C.A << C.B;
		// Asks the world's own filter, which shows that the pair takes effect in the simulation
		// and is not merely stored.
		if (C.bApplied) EXPECT_FALSE(I.World->GetCollisionFilter()->IsBodyPairEnabled(*I.Importer.GetBody(0)->Body, *I.Importer.GetBody(1)->Body));
		if (C.Line) EXPECT_TRUE(I.Reported(C.Line));
	}
}

TEST(SceneBodies, VelocitiesAndSleepingBodies)
{
	FImport I;
	FBodySpec Moving = BodyOf("moving", {}, {Sphere(1.f)});
	Moving.LinearVelocity = {1.f, 2.f, 3.f};
	// Same velocity as the moving body but no mass, so the import is expected to leave this one at
	// rest.
	FBodySpec Fixed = BodyOf("fixed", {5.f, 0.f, 0.f}, {Sphere(0.f)});
	Fixed.LinearVelocity = {1.f, 2.f, 3.f};
	FBodySpec Asleep = BodyOf("asleep", {-5.f, 0.f, 0.f}, {Sphere(1.f)});
	Asleep.bActive = false;
	I.Run(World(false, 2000, [&](SceneFileWriter& W) { Subspace(W, -9.8f, [&](SceneFileWriter& S) { Collection(S, 2000, {Moving, Fixed, Asleep}); }); }));
	// No step is run here, so the velocities and activity checked below are those the import
	// itself set.
	ASSERT_EQ(3, I.Importer.GetBodyCount());
	ExpectNear({1.f, 2.f, 3.f}, I.Importer.GetBody(0)->Body->GetLinearVelocity(), "moving");
	ExpectNear({}, I.Importer.GetBody(1)->Body->GetLinearVelocity(), "fixed");
	EXPECT_TRUE(I.Importer.GetBody(0)->Body->IsActive());
	EXPECT_FALSE(I.Importer.GetBody(2)->Body->IsActive());
}

TEST(SceneBodies, HostileValuesAreRefused)
{
	const float NaN = std::nanf("");
	struct FCase { const char* Name; FBodySpec Body; bool bKept; const char* Line; };
	FPrimitiveSpec Ghost = Box("nowhere", 1.f);
	FPrimitiveSpec BadRadius = Sphere(1.f, {}, -2.f);
	FPrimitiveSpec BadMass = Sphere(NaN);
	FPrimitiveSpec BadPlace = Sphere(1.f, {NaN, 0.f, 0.f});
	// A bad value costs as little as possible. A bad place loses the whole body, a bad primitive
	// only itself, so the last body survives on its second sphere while those with a single bad
	// primitive vanish. A mass that is not a number counts as no weight, and the body stays.
	const FCase Cases[] = {
		{"place not a number", BodyOf("a", {NaN, 0.f, 0.f}, {Sphere(1.f)}), false, "place is not a number"},
		{"unknown geometry", BodyOf("b", {}, {Ghost}), false, "No primitives found"},
		{"negative radius", BodyOf("c", {}, {BadRadius}), false, "Sphere radius is not a positive number"},
		{"mass not a number", BodyOf("d", {}, {BadMass}), true, "the primitive weighs nothing"},
		{"primitive placement", BodyOf("e", {}, {BadPlace, Sphere(1.f)}), true, "Primitive placement is not a number"},
	};
	for (const FCase& C : Cases)
	{
		FImport I;
		// Only the binary encoding carries a value that is not a number.
		I.Run(World(true, 2000, [&](SceneFileWriter& W) { Subspace(W, -9.8f, [&](SceneFileWriter& S) { Collection(S, 2000, {C.Body}); }); }));
		EXPECT_EQ(C.bKept ? 1 : 0, I.Importer.GetBodyCount()) << C.Name;
		EXPECT_TRUE(I.Reported(C.Line)) << C.Name;
		// Covers kept bodies only. For a refused body the loop is empty, and the reported line
		// above is the evidence.
		for (int i = 0; i < I.Importer.GetBodyCount(); ++i)
		{
			const KitBodyRecord R = I.Importer.GetBody(i)->Body->GetRecord();
			EXPECT_TRUE(std::isfinite(R.Mass) && std::isfinite(R.Position.X)) << C.Name;
		}
		// One step has to run through whatever was imported, including a world that received no
		// body.
		I.World->Step(1.f / 60.f);
	}
}

TEST(SceneBodies, ABallFallsOntoTheFloorAndRests)
{
	FImport I;
	I.Run(World(true, 2000, [&](SceneFileWriter& W) {
		BoxGeometry(W, 2000, "slab", {5.f, 5.f, 0.5f});
		Subspace(W, -9.8f, [&](SceneFileWriter& S) {
			Collection(S, 2000, {BodyOf("floor", {0.f, 0.f, -0.5f}, {Box("slab", 0.f)}), BodyOf("ball", {0.f, 0.f, 2.f}, {Sphere(1.f)})});
		});
	}));
	ASSERT_EQ(2, I.Importer.GetBodyCount());
	// 240 steps of 1/60 s make 4 seconds. The ball drops 1.5 units, which takes about 0.55 s at
	// 9.8, so the rest of the time is there for bounces to die out.
	for (int i = 0; i < 240; ++i) I.World->Step(1.f / 60.f);
	const KitRigidBody* Ball = I.Importer.GetBody(1)->Body;
	// The floor's centre at -0.5 plus its half height of 0.5 puts its top at 0, so a ball of
	// radius 0.5 rests with its centre at 0.5.
	EXPECT_NEAR(0.5f, Ball->GetPosition().Z, 0.05f);
	EXPECT_NEAR(0.f, Ball->GetLinearVelocity().Z, 0.05f);
}
