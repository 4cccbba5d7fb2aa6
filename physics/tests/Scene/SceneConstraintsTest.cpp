/*
 * Writes small text scenes, imports them into a new kit world, and checks which joints and actions
 * come out, what the report says and, for some, how the bodies move. Scene wraps the world, the
 * subspace and three balls around a test's own blocks, Solver wraps constraint blocks in a solver
 * action, and the other writers supply single joints, motors and springs. FImport::Run then reads
 * the result, after which the tests look at the importer, the world, the report lines and the
 * shared kit messages. Blocks name bodies by string, but the checks find them by their place in
 * the collection.
 */
#include "SceneImportFixture.h"

#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// The radius of 0.2 keeps the balls clear of each other: two of them touch only when their
	// centres are 0.4 apart, and the shortest distance a spring here aims for is 1. A mass of 0
	// makes a fixed body, as for "anchor".
	FBodySpec Ball(const std::string& Name, KitVector At, float Mass = 1.f)
	{
		FBodySpec B;
		B.Name = Name;
		B.Translation = At;
		FPrimitiveSpec P;
		P.Mass = Mass;
		P.Radius = 0.2f;
		B.Primitives.push_back(P);
		return B;
	}

	// Two dynamic balls, "Left" and "right", and a fixed "anchor", then the blocks.
	SceneFileWriter Scene(int Version, const std::function<void(SceneFileWriter&)>& Blocks)
	{
		// Both lambdas capture by reference, which holds because World and SubspaceOf call them
		// before they return.
		return World(false, Version, [&](SceneFileWriter& W) {
			SubspaceOf(W, Version, [&](SceneFileWriter& S) {
				// The order here sets the indices the tests pass to GetBody: 0 is "Left", 1 is
				// "right" and 2 is "anchor". A new ball belongs at the end, or those lookups
				// shift.
				Collection(S, Version, {Ball("Left", {-1.f, 0.f, 0.f}), Ball("right", {1.f, 0.f, 0.f}), Ball("anchor", {0.f, 0.f, 3.f}, 0.f)});
				Blocks(S);
			});
		});
	}

	// Puts the constraint blocks inside an action block, ahead of the collection they work on. The
	// importer lists the solver among its actions and the joints among its constraints, so the
	// tests count them separately.
	void Solver(SceneFileWriter& W, int Version, const std::function<void(SceneFileWriter&)>& Constraints)
	{
		W.Key("BEGIN_ACTION").Key("FastConstraintSolver").Str("solver");
		Constraints(W);
		W.Key("RB_COLLECTION").Str("bodies");
		// Files from 1340 on carry this field: the 1300 and 1330 cases go without it, 1999 and
		// 2000 have it.
		if (Version >= 1340) W.Key("DEACTIVATION_THRESHOLD").Float(0.1f);
		W.Key("END_ACTION", true);
	}

	// Linear reaches the file only when bBreakable is set, so callers that pass false give 0 for
	// it. STRENGTH and TAU follow in both cases.
	void Breakable(SceneFileWriter& W, bool bBreakable, float Linear)
	{
		W.Key("IS_BREAKABLE").Bool(bBreakable);
		if (bBreakable) W.Key("LINEAR_STRENGTH").Float(Linear).Key("ANGULAR_STRENGTH").Float(1.f);
		W.Key("STRENGTH").Float(1.f).Key("TAU").Float(0.5f);
	}

	// The version decides the layout: 1300 writes TAU and no flag, 1330 the flag but no breakable
	// block, 2000 both the flag and the block. bTwo also decides whether body B is written at all,
	// even below 1330 where no flag says so; when it is false, B is ignored and callers pass an
	// empty string.
	void PointToPoint(SceneFileWriter& W, int Version, const char* Name, bool bTwo, const char* A, const char* B)
	{
		W.Key("BEGIN_CONSTRAINT").Key("PointToPoint").Str(Name);
		if (Version < 1320) W.Key("TAU").Float(0.5f);
		if (Version >= 1330) W.Key("TWO_BODIED").Bool(bTwo);
		W.Key("RIGID_BODY_A").Str(A).Key("LOCAL_POINT_A").Vec(1.f, 0.f, 0.f);
		if (bTwo) W.Key("RIGID_BODY_B").Str(B).Key("LOCAL_POINT_B").Vec(-1.f, 0.f, 0.f);
		if (Version >= 1370) Breakable(W, false, 0.f);
		W.Key("END_CONSTRAINT");
	}

	// Takes no version and writes the two-body flag and the breakable block every time, so it
	// suits only versions that have both; the tests use 1999 and 2000.
	void Hinge(SceneFileWriter& W, const char* A, bool bLimited, bool bBreakable)
	{
		W.Key("BEGIN_CONSTRAINT").Key("Hinge").Str("door").Key("TWO_BODIED").Bool(true).Key("RIGID_BODY_A").Str(A).Key("RIGID_BODY_B").Str("right");
		// With "Left" at x = -1 and "right" at x = 1, both pivots fall on the origin (-1 + 1 and 1
		// - 1), so the hinge starts with its halves together.
		W.Key("HINGE_POS_IN_A").Vec(1.f, 0.f, 0.f).Key("HINGE_POS_IN_B").Vec(-1.f, 0.f, 0.f);
		W.Key("HINGE_DIR_IN_A").Vec(0.f, 0.f, 1.f).Key("HINGE_DIR_IN_B").Vec(0.f, 0.f, 1.f);
		W.Key("HINGE_DIR_PERP_IN_A").Vec(1.f, 0.f, 0.f).Key("HINGE_DIR_PERP_IN_B").Vec(1.f, 0.f, 0.f);
		Breakable(W, bBreakable, 2.5f);
		W.Key("IS_LIMITED").Bool(bLimited);
		if (bLimited) W.Key("LIMIT_MIN_ANGLE").Float(-0.5f).Key("LIMIT_MAX_ANGLE").Float(0.25f).Key("LIMIT_FRICTION").Float(0.f);
		W.Key("END_CONSTRAINT");
	}

	// Body may name a ball that does not exist, which is how the tests reach the importer's
	// unknown-body path.
	void Motor(SceneFileWriter& W, const char* Body)
	{
		W.Key("BEGIN_ACTION").Key("Motor").Str("spinner").Key("RIGID_BODY").Str(Body).Key("AXIS").Vec(0.f, 0.f, 1.f);
		W.Key("ANGULAR_SPEED").Float(3.f).Key("GAIN").Float(0.5f).Key("END_ACTION", true);
	}

	// The cases fill this by position, such as {"right", {}, 3.f, false, true}, so the order of
	// the fields matters. An empty {} gives a spring of rest length 1 between balls that start 2
	// apart, which means it starts stretched.
	struct FSpringSpec
	{
		const char* BodyB = "right"; // null: held to the world
		KitVector PointB{0.f, 0.f, 0.f};
		float RestLength = 1.f;
		bool bOnCompression = true, bOnExtension = true;
	};
	// A null BodyB writes HAS_TWO_BODIES as false and leaves BODY_B out. POINT_B is written either
	// way, and then stands for a point in the world instead of one on a body.
	void Spring(SceneFileWriter& W, const char* BodyA, const FSpringSpec& Spec)
	{
		W.Key("BEGIN_ACTION").Key("Spring").Str("coil").Key("COLLECTION").Str("bodies");
		W.Key("BODY_A").Str(BodyA).Key("POINT_A").Vec(0.f, 0.f, 0.f).Key("HAS_TWO_BODIES").Bool(Spec.BodyB != nullptr);
		if (Spec.BodyB) W.Key("BODY_B").Str(Spec.BodyB);
		W.Key("POINT_B").Vec(Spec.PointB.X, Spec.PointB.Y, Spec.PointB.Z);
		W.Key("RESTITUTION").Float(20.f).Key("REST_LENGTH").Float(Spec.RestLength).Key("DAMPING").Float(6.f);
		W.Key("ON_COMPRESSION").Bool(Spec.bOnCompression).Key("ON_EXTENSION").Bool(Spec.bOnExtension).Key("END_ACTION", true);
	}

	// Takes a point for its second argument so that it can measure to another body or to a spot in
	// the world.
	float Apart(const KitRigidBody* A, const KitVector& B)
	{
		const KitVector D = A->GetPosition() - B;
		return std::sqrt(D.Dot(D));
	}

	// Counts the report lines that contain the text anywhere, so indentation does not matter. A
	// line counts once however often the text occurs in it, and an empty text would match every
	// line.
	int Count(const FImport& I, const std::string& Line)
	{
		int N = 0;
		for (const std::string& L : I.Report.GetLines()) N += L.find(Line) != std::string::npos;
		return N;
	}
}

TEST(SceneConstraints, SolverBuildsJointsByVersion)
{
	struct FCase { int Version; const char* Name; };
	// Old files read TAU first and have no two-body flag; new ones add the breakable block.
	const FCase Cases[] = {{1300, "old"}, {1330, "flagged"}, {2000, "current"}};
	for (const FCase& C : Cases)
	{
		FImport I;
		// The version goes in twice, to the scene around the solver and to the joint inside it;
		// the two must agree or the file mixes layouts.
		I.Run(Scene(C.Version, [&](SceneFileWriter& W) { Solver(W, C.Version, [&](SceneFileWriter& S) { PointToPoint(S, C.Version, "link", true, "Left", "right"); }); }));
		ASSERT_EQ(1, I.Importer.GetConstraintCount()) << C.Name;
		const SceneConstraint* Link = I.Importer.GetConstraint(0);
		EXPECT_EQ("PointToPoint", Link->TypeName);
		EXPECT_EQ("link", Link->Name);
		EXPECT_EQ(EKitConstraintKind::BallAndSocket, Link->Joint->GetKind());
		EXPECT_EQ(I.Importer.GetBody(0)->Body, Link->Joint->GetBodyA());
		EXPECT_EQ(I.Importer.GetBody(1)->Body, Link->Joint->GetBodyB());
		EXPECT_EQ(1u, I.World->GetConstraints().size()) << C.Name;
		EXPECT_TRUE(Errors().empty()) << C.Name << ": " << (Errors().empty() ? "" : Errors()[0]);
		ASSERT_EQ(1u, I.Importer.GetActions().size());
		EXPECT_EQ("FastConstraintSolver", I.Importer.GetActions()[0]->TypeName);
	}
}

TEST(SceneConstraints, RefusedConstraintsAndTheirReport)
{
	// Line is null where no report text is checked. Kept is how many constraints the case itself
	// leaves behind, not counting the one that follows it.
	struct FCase { const char* Name; std::function<void(SceneFileWriter&)> Write; const char* Line; int Kept; };
	const FCase Cases[] = {
		{"two fixed", [](SceneFileWriter& S) { PointToPoint(S, 2000, "pin", false, "anchor", ""); },
			"Constraint pin will be ignored since it constrains two fixed objects", 0},
		{"unknown body", [](SceneFileWriter& S) { PointToPoint(S, 2000, "lost", true, "Left", "ghost"); }, "Unknown Rigidbody in Point to Point: lost", 0},
		{"unknown kind",
			[](SceneFileWriter& S) { S.Key("BEGIN_CONSTRAINT").Key("Wobble").Str("w").Key("TWIST").Float(1.f).Key("END_CONSTRAINT"); },
			"Import of constraint type: Wobble unsupported in Physkit 2.", 0},
		{"one body to the world", [](SceneFileWriter& S) { PointToPoint(S, 2000, "hang", false, "Left", ""); }, nullptr, 1},
	};
	for (const FCase& C : Cases)
	{
		FImport I;
		// The case, then a constraint that must still be read.
		I.Run(Scene(2000, [&](SceneFileWriter& W) {
			Solver(W, 2000, [&](SceneFileWriter& S) {
				C.Write(S);
				PointToPoint(S, 2000, "after", true, "Left", "right");
			});
		}));
		// A refused case leaves only "after", at index 0. The joint to the world is kept, so there
		// are 2 and "after" is at index 1. Either way its index equals Kept.
		ASSERT_EQ(C.Kept + 1, I.Importer.GetConstraintCount()) << C.Name;
		EXPECT_EQ("after", I.Importer.GetConstraint(C.Kept)->Name) << C.Name;
		if (C.Line) EXPECT_EQ(1, Count(I, C.Line)) << C.Name;
		// A joint with one body is held by the world's own fixed body in place of B.
		if (C.Kept) EXPECT_EQ(I.World->GetFixedBody(), I.Importer.GetConstraint(0)->Joint->GetBodyB());
		// The depth must come back to -1 on refusals too, so a path that leaves early without
		// closing its report section shows up here.
		EXPECT_EQ(-1, I.Report.GetDepth()) << C.Name;
	}
}

TEST(SceneConstraints, DeclinedActionsAndMotors)
{
	FImport I;
	I.Run(Scene(2000, [&](SceneFileWriter& W) {
		W.Key("BEGIN_ACTION").Key("Drag").Str("air").Key("STRENGTH").Float(1.f).Key("END_ACTION", true);
		Motor(W, "ghost");
		Motor(W, "Left");
	}));
	EXPECT_EQ(1, Count(I, "ACTION: Drag action not supported in Physkit 2 and ignored on import."));
	EXPECT_EQ(1, Count(I, "ACTION not imported: Drag"));
	// Only one motor names "ghost", yet the line is expected twice; Count counts lines, not
	// motors.
	EXPECT_EQ(2, Count(I, "Unknown rigid body in motor: spinner"));
	// The two motors are listed and the declined Drag is not. The "ghost" motor keeps its place at
	// index 0 with no kit action, which puts the working one at index 1.
	ASSERT_EQ(2u, I.Importer.GetActions().size());
	EXPECT_EQ(nullptr, I.Importer.GetActions()[0]->KitAction);
	// The cast gives null both for a missing action and for one of another type, so the assertion
	// below covers both before Spinner is used.
	const auto* Spinner = dynamic_cast<const KitMotorAction*>(I.Importer.GetActions()[1]->KitAction);
	ASSERT_NE(nullptr, Spinner);
	EXPECT_FLOAT_EQ(3.f, Spinner->SpinRate);
	EXPECT_FLOAT_EQ(0.5f, Spinner->Gain);
	EXPECT_FLOAT_EQ(1.f, Spinner->GetAxis().Z);
	ASSERT_EQ(1u, I.World->GetActions().size());
	// Sixty steps of 1/60 make one second. The bound of 0.5 against a target of 3 asks only that
	// the ball is clearly turning the right way, not that it has reached its speed.
	for (int i = 0; i < 60; ++i) I.World->Step(1.f / 60.f);
	EXPECT_GT(I.Importer.GetBody(0)->Body->GetAngularVelocity().Z, 0.5f);
}

TEST(SceneConstraints, SpringsHoldTheirBodiesAtTheirRestLength)
{
	// "Left" and "right" start 2 apart and fall alike, so only the spring changes their distance.
	struct FCase { const char* Name; FSpringSpec Spec; float Expected; };
	// A spring with rest length 3 is compressed at distance 2, and one with rest length 1 is
	// stretched. Switching off the matching flag must leave the distance at 2, while the first two
	// cases must settle at their rest length.
	const FCase Cases[] = {
		{"stretched, pulls in", {}, 1.f},
		{"compressed, pushes out", {"right", {}, 3.f}, 3.f},
		{"compressed but acting on extension only: slack", {"right", {}, 3.f, false, true}, 2.f},
		{"stretched but acting on compression only: slack", {"right", {}, 1.f, true, false}, 2.f},
	};
	for (const FCase& C : Cases)
	{
		FImport I;
		I.Run(Scene(2000, [&](SceneFileWriter& W) { Spring(W, "Left", C.Spec); }));
		ASSERT_EQ(1u, I.Importer.GetActions().size()) << C.Name;
		ASSERT_NE(nullptr, dynamic_cast<const KitSpringAction*>(I.Importer.GetActions()[0]->KitAction)) << C.Name;
		ASSERT_EQ(1u, I.World->GetActions().size()) << C.Name;
		KitRigidBody* Left = I.Importer.GetBody(0)->Body;
		KitRigidBody* Right = I.Importer.GetBody(1)->Body;
		// Four seconds of simulated time, for the damping to bring the balls within 0.05 of the
		// expected distance.
		for (int i = 0; i < 240; ++i) I.World->Step(1.f / 60.f);
		EXPECT_NEAR(C.Expected, Apart(Left, Right->GetPosition()), 0.05f) << C.Name;
		EXPECT_TRUE(Errors().empty()) << C.Name;
		// The spring goes with a body it holds.
		I.World->RemoveBody(Right);
		// "Left" is still in the world, so losing either end is enough to drop the action.
		EXPECT_TRUE(I.World->GetActions().empty()) << C.Name;
	}

	// Held to a world point, a ball hangs just below it rather than falling away.
	FImport I;
	FSpringSpec ToWorld;
	ToWorld.BodyB = nullptr;
	// This is where "Left" starts, so with a rest length of 0 the spring begins without tension
	// and gravity alone stretches it.
	ToWorld.PointB = {-1.f, 0.f, 0.f};
	ToWorld.RestLength = 0.f;
	I.Run(Scene(2000, [&](SceneFileWriter& W) { Spring(W, "Left", ToWorld); }));
	ASSERT_EQ(1u, I.World->GetActions().size());
	for (int i = 0; i < 240; ++i) I.World->Step(1.f / 60.f);
	// A stiffness of 20 holding mass 1 against gravity of 9.8 sags by 9.8 / 20 = 0.49, which 0.6
	// leaves room for. A free ball would have fallen about 78 in these four seconds.
	EXPECT_LT(Apart(I.Importer.GetBody(0)->Body, ToWorld.PointB), 0.6f);
	EXPECT_LT(I.Importer.GetBody(0)->Body->GetPosition().Z, 0.f);
}

TEST(SceneConstraints, SpringsTheKitCannotHoldAreListedWithoutAnAction)
{
	struct FCase { const char* Name; const char* BodyA; FSpringSpec Spec; const char* Line; };
	FSpringSpec Negative;
	Negative.RestLength = -1.f;
	FSpringSpec Itself;
	// Every case with this spec also has "Left" as its first body, so both ends name the same
	// ball.
	Itself.BodyB = "Left";
	const FCase Cases[] = {
		{"an unknown body", "ghost", {}, "Unknown Rigidbody in Spring: coil"},
		{"a negative rest length", "Left", Negative, nullptr},
		{"a body to itself", "Left", Itself, nullptr},
	};
	for (const FCase& C : Cases)
	{
		FImport I;
		I.Run(Scene(2000, [&](SceneFileWriter& W) {
			Spring(W, C.BodyA, C.Spec);
			Motor(W, "Left");
		}));
		// The spring without a kit action still takes index 0, and the motor after it takes index
		// 1. Only the motor reaches the world, hence the count of 1 there.
		ASSERT_EQ(2u, I.Importer.GetActions().size()) << C.Name;
		EXPECT_EQ(nullptr, I.Importer.GetActions()[0]->KitAction) << C.Name;
		EXPECT_NE(nullptr, I.Importer.GetActions()[1]->KitAction) << C.Name << ": the next action is still read";
		EXPECT_EQ(1u, I.World->GetActions().size()) << C.Name;
		if (C.Line) EXPECT_EQ(1, Count(I, C.Line)) << C.Name;
		EXPECT_EQ(-1, I.Report.GetDepth()) << C.Name;
	}
}

TEST(SceneConstraints, HingesLimitsAndBreakableWrappers)
{
	struct FCase { int Version; bool bLimited; bool bBreakable; bool bToleranceLine; };
	const FCase Cases[] = {{2000, true, false, false}, {2000, false, true, false}, {1999, true, true, true}};
	for (const FCase& C : Cases)
	{
		FImport I;
		I.Run(Scene(C.Version, [&](SceneFileWriter& W) { Solver(W, C.Version, [&](SceneFileWriter& S) { Hinge(S, "Left", C.bLimited, C.bBreakable); }); }));
		ASSERT_EQ(1, I.Importer.GetConstraintCount());
		const SceneConstraint* Door = I.Importer.GetConstraint(0);
		const KitConstraintInfo& Info = Door->Joint->GetInfo();
		// A hinge without limits is built as the same kind of joint; bLimitsFree is what tells the
		// two apart.
		EXPECT_EQ(EKitConstraintKind::LimitedHinge, Info.Kind);
		EXPECT_EQ(!C.bLimited, Info.bLimitsFree);
		if (C.bLimited)
		{
			EXPECT_FLOAT_EQ(-0.5f, Info.MinAngle);
			EXPECT_FLOAT_EQ(0.25f, Info.MaxAngle);
		}
		EXPECT_EQ(C.bBreakable, Door->Breakable != nullptr);
		// The threshold is the square of the linear strength: 2.5 * 2.5 = 6.25.
		if (C.bBreakable) EXPECT_FLOAT_EQ(6.25f, Door->Breakable->GetThreshold());
		// The world must hold the outermost object, not always the joint itself, since a breakable
		// joint sits inside a wrapper.
		EXPECT_EQ(Door->GetOutermost(), I.World->GetConstraints()[0]);
		// The 2000 case is breakable as well but must stay silent; only the 1999 file gets the
		// line.
		EXPECT_EQ(C.bToleranceLine ? 1 : 0,
			Count(I, "Physkit 2 breakable constraint has only one tolerance value, this will be taken from the linear strength parameter: 2.500000."));
	}
}

TEST(SceneConstraints, LimitedPointToPointOrdersItsLimits)
{
	FImport I;
	I.Run(Scene(2000, [&](SceneFileWriter& W) {
		Solver(W, 2000, [&](SceneFileWriter& S) {
			S.Key("BEGIN_CONSTRAINT").Key("LimitedPointToPoint").Str("elbow").Key("TWO_BODIED").Bool(true);
			S.Key("RIGID_BODY_A").Str("Left").Key("LOCAL_POS_A").Vec(1.f, 0.f, 0.f).Key("LOCAL_ROT_A").Float(0.f).Vec(0.f, 0.f, 1.f);
			S.Key("RIGID_BODY_B").Str("right").Key("LOCAL_POS_B").Vec(-1.f, 0.f, 0.f).Key("LOCAL_ROT_B").Float(0.f).Vec(0.f, 0.f, 1.f);
			// Twist and perpendicular limits are given the wrong way round and must come out in
			// order, -1 to 1 and -0.4 to 0.4. The parallel pair becomes one cone angle, the larger
			// size of the two: -0.3 and 0.2 give 0.3, not the half range of 0.25.
			S.Key("TWIST_MIN").Float(1.f).Key("TWIST_MAX").Float(-1.f).Key("PARALLEL_MIN").Float(-0.3f).Key("PARALLEL_MAX").Float(0.2f);
			S.Key("PERPENDICULAR_MIN").Float(0.4f).Key("PERPENDICULAR_MAX").Float(-0.4f);
			Breakable(S, false, 0.f);
			S.Key("END_CONSTRAINT");
		});
	}));
	ASSERT_EQ(1, I.Importer.GetConstraintCount());
	const KitConstraintInfo& Info = I.Importer.GetConstraint(0)->Joint->GetInfo();
	EXPECT_FLOAT_EQ(-1.f, Info.TwistMin);
	EXPECT_FLOAT_EQ(1.f, Info.TwistMax);
	EXPECT_FLOAT_EQ(-0.4f, Info.PlaneMin);
	EXPECT_FLOAT_EQ(0.4f, Info.PlaneMax);
	EXPECT_FLOAT_EQ(0.3f, Info.ConeAngle);
}

TEST(SceneConstraints, RagdollConeAboutItsCentre)
{
	struct FCase { float ConeMin, ConeMax; float HalfAngle; float TwistY; };
	// A cone from 0 to 0.6 is a cone of 0.3 about a twist axis turned by -0.3 about the plane axis (Z).
	const FCase Cases[] = {{-0.4f, 0.4f, 0.4f, 0.f}, {0.f, 0.6f, 0.3f, -std::sin(0.3f)}};
	for (const FCase& C : Cases)
	{
		FImport I;
		I.Run(Scene(2000, [&](SceneFileWriter& W) {
			Solver(W, 2000, [&](SceneFileWriter& S) {
				S.Key("BEGIN_CONSTRAINT").Key("Ragdoll").Str("shoulder").Key("TWO_BODIED").Bool(true);
				S.Key("RIGID_BODY_REFERENCE").Str("Left").Key("RIGID_BODY_ATTACHED").Str("right");
				// The first three columns are an unturned frame and the fourth is the pivot, which
				// is why PivotA.X is expected to be 1 below.
				const float Cols[4][3] = {{1.f, 0.f, 0.f}, {0.f, 1.f, 0.f}, {0.f, 0.f, 1.f}, {1.f, 0.f, 0.f}};
				for (int i = 0; i < 4; ++i) S.Key(("CS_TO_REF_TM_COL" + std::to_string(i)).c_str()).Vec(Cols[i][0], Cols[i][1], Cols[i][2]);
				for (int i = 0; i < 4; ++i)
					S.Key(("CS_TO_ATT_TM_COL" + std::to_string(i)).c_str()).Vec(Cols[i][0], Cols[i][1], Cols[i][2] * (i == 3 ? -1.f : 1.f));
				Breakable(S, false, 0.f);
				S.Key("TWIST_MIN").Float(-0.2f).Key("TWIST_MAX").Float(0.2f).Key("CONE_MIN").Float(C.ConeMin).Key("CONE_MAX").Float(C.ConeMax);
				S.Key("PLANE_MIN").Float(-0.1f).Key("PLANE_MAX").Float(0.1f).Key("FRICTION").Float(0.f).Key("END_CONSTRAINT");
			});
		}));
		ASSERT_EQ(1, I.Importer.GetConstraintCount());
		const KitConstraintInfo& Info = I.Importer.GetConstraint(0)->Joint->GetInfo();
		EXPECT_EQ(EKitConstraintKind::Ragdoll, Info.Kind);
		// The half angle is half the range: (0.6 - 0) / 2 = 0.3, and (0.4 + 0.4) / 2 = 0.4. Only
		// the first of these ranges is off centre, so only there does the twist axis gain a Y
		// part, about -0.296.
		EXPECT_NEAR(C.HalfAngle, Info.ConeAngle, 1e-5f);
		EXPECT_NEAR(C.TwistY, Info.AxisA.Y, 1e-4f);
		EXPECT_NEAR(1.f, Info.PivotA.X, 1e-5f);
	}
}

TEST(SceneConstraints, APinnedBallHangsBelowItsPivot)
{
	FImport I;
	I.Run(Scene(2000, [&](SceneFileWriter& W) {
		Solver(W, 2000, [&](SceneFileWriter& S) {
			S.Key("BEGIN_CONSTRAINT").Key("StiffSpring").Str("rope").Key("TWO_BODIED").Bool(true);
			S.Key("RIGID_BODY_A").Str("anchor").Key("LOCAL_POINT_A").Vec(0.f, 0.f, 0.f);
			// The ball starts at (1, 0, 0) and the anchor is at (0, 0, 3), about 3.16 apart, so
			// the joint must first pull it in to a length of 2.
			S.Key("RIGID_BODY_B").Str("right").Key("LOCAL_POINT_B").Vec(0.f, 0.f, 0.f).Key("SPRING_LENGTH").Float(2.f);
			Breakable(S, false, 0.f);
			S.Key("END_CONSTRAINT");
		});
	}));
	ASSERT_EQ(1, I.Importer.GetConstraintCount());
	const KitRigidBody* Bob = I.Importer.GetBody(1)->Body;
	for (int i = 0; i < 600; ++i) I.World->Step(1.f / 60.f);
	// Runs from the anchor to the ball. At length 2, a Z below -1.5 puts the ball within about 41
	// degrees of straight down after ten seconds.
	const KitVector P = Bob->GetPosition() - I.Importer.GetBody(2)->Body->GetPosition();
	EXPECT_NEAR(2.f, std::sqrt(P.Dot(P)), 0.05f);
	EXPECT_LT(P.Z, -1.5f);
}
