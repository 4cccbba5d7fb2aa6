/*
 * Tests the constraint, motor and system actors by stepping real physics levels. A test spawns
 * crates, fills in the fields of a joint actor, calls its init function and then compares the
 * resulting kit object, or the path of the crate, with the expected values. Fields are set before
 * the init call, because that call turns them into the kit joint; later edits go through an update
 * call. Actor positions are in engine units and kit values in units a hundred times larger, hence
 * the factors of 100 and 0.01.
 */
#include "PhysicsTestLevel.h"

#include "physics/Bodies/EHkConstraint.h"
#include "physics/World/HkTransforms.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/PhysicsConstants.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
	// A crate hanging 50 units out along X from a joint at (0, 0, 300), no floor.
	struct FJointLevel : FPhysicsLevel
	{
		// Spawned with the level, so the crate already has its body when a test joins it.
		AHkTestCrate* Crate = SpawnCrate(FVector(50.f, 0.f, 300.f));
		void Run(INT Frames)
		{
			for (INT i = 0; i < Frames; ++i) Data->StepPhysicsWorld(1.f / 60.f);
		}
		// The joint at (0, 0, 300) with its frames taken from its own placement, about world Y.
		template <class T> T* JoinToWorld()
		{
			// BodyActorB stays unset, which ties the crate to the world. The 16384 given as yaw
			// below is a quarter of the 65536 units in a turn.
			T* Joint = Spawn<T>(FVector(0.f, 0.f, 300.f));
			Joint->BodyActorA = Crate;
			Joint->PivotMode = HKPM_BothFromActor;
			// The joint's own X axis is the hinge axis: turned to point along world Y.
			Joint->Rotation = FRotator(0, 16384, 0);
			return Joint;
		}
		KitRigidBody* CrateBody() { return BodyOf(Crate)->KitBody; }
	};

	// Stays near 50 as long as the joint holds, since the crate starts 50 units from the pivot.
	FLOAT DistanceToJoint(AActor* Crate) { return (Crate->Location - FVector(0.f, 0.f, 300.f)).Size(); }
}

struct FActorHingeCase
{
	const char* Name;
	// In degrees, as the actor's fields take them; the kit joint holds radians.
	FLOAT MinDegrees, MaxDegrees;
};

class EHkHingeLimits : public ::testing::TestWithParam<FActorHingeCase> {};

// The crate swings down about the hinge until a limit stops it; it stays on its arm's length.
TEST_P(EHkHingeLimits, TheCrateStaysWithinTheLimits)
{
	const FActorHingeCase& C = GetParam();
	FJointLevel L;
	AEHkHingeConstraint* Hinge = L.JoinToWorld<AEHkHingeConstraint>();
	Hinge->MinAngle = C.MinDegrees;
	Hinge->MaxAngle = C.MaxDegrees;
	ASSERT_TRUE(Hinge->InitConstraint(0));
	ASSERT_NE(Hinge->KitJoint, nullptr);
	EXPECT_FALSE(Hinge->KitJoint->GetInfo().bLimitsFree);
	// The Quarter case, for example, turns -30 and 30 degrees into about -0.524 and 0.524 radians.
	const FLOAT Min = C.MinDegrees * HK_RADIANS_PER_DEGREE, Max = C.MaxDegrees * HK_RADIANS_PER_DEGREE;
	EXPECT_FLOAT_EQ(Hinge->KitJoint->GetInfo().MinAngle, Min);
	for (INT Frame = 0; Frame < 120; ++Frame)
	{
		// One frame at a time, so an overshoot in the middle of the swing is caught and not just a
		// bad final pose. The slack of 0.1 radian is a little under 6 degrees.
		L.Run(1);
		const FLOAT Angle = Hinge->KitJoint->GetHingeAngle();
		EXPECT_GE(Angle, Min - 0.1f) << C.Name << " frame " << Frame;
		EXPECT_LE(Angle, Max + 0.1f) << C.Name << " frame " << Frame;
		EXPECT_NEAR(DistanceToJoint(L.Crate), 50.f, 2.f) << C.Name << " frame " << Frame;
	}
	// It came down as far as the limit lets it: the drop of an arm of 50 at the bound.
	const FLOAT Bound = std::max(std::fabs(Min), std::fabs(Max));
	// At 30 degrees the drop is 50 * sin(30) = 25, so the crate should hang near Z 275; at 10
	// degrees it is about 8.7 and at 45 about 35.4.
	EXPECT_NEAR(300.f - L.Crate->Location.Z, 50.f * std::sin(Bound), 5.f) << C.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EHkHingeLimits,
	::testing::Values(FActorHingeCase{"Narrow", -10.f, 10.f}, FActorHingeCase{"Quarter", -30.f, 30.f}, FActorHingeCase{"Half", -45.f, 45.f}),
	[](const auto& Info) { return std::string(Info.param.Name); });

TEST(EHkConstraint, AFreeHingeLetsTheCrateSwingRightDown)
{
	FJointLevel L;
	AEHkHingeConstraint* Hinge = L.JoinToWorld<AEHkHingeConstraint>();
	// No angles were set on this hinge, and that is what makes its limits free.
	ASSERT_TRUE(Hinge->InitConstraint(0));
	EXPECT_TRUE(Hinge->KitJoint->GetInfo().bLimitsFree);
	// The minimum is tracked because the crate swings on past the bottom, so its last position
	// would prove little. The arc bottoms out at 300 - 50 = 250, and the check below allows 5
	// units above that.
	FLOAT Lowest = L.Crate->Location.Z;
	for (INT Frame = 0; Frame < 60; ++Frame)
	{
		L.Run(1);
		Lowest = std::min(Lowest, L.Crate->Location.Z);
		EXPECT_NEAR(DistanceToJoint(L.Crate), 50.f, 2.f);
	}
	// It swings through the bottom, an arm's length below the joint, where no limit holds it.
	EXPECT_LT(Lowest, 255.f);
}

TEST(EHkConstraint, BindingFailuresSwitchTheConstraintOff)
{
	FJointLevel L;
	AEHkBallAndSocketConstraint* Lone = L.Spawn<AEHkBallAndSocketConstraint>();
	// Set to a value other than 0 first, so the reset by the failed init can be seen. The joint
	// fails because it has no body actor at all.
	Lone->Physics = PM_RigidBody;
	EXPECT_FALSE(Lone->InitConstraint(0));
	EXPECT_EQ(Lone->Physics, 0);
	EXPECT_EQ(Lone->KitJoint, nullptr);

	// A B without a physics object is forgotten: A is held to the world's fixed body.
	AHkTestCrate* Plain = L.Spawn<AHkTestCrate>(FVector(0.f, 0.f, 300.f));
	AEHkBallAndSocketConstraint* Joint = L.JoinToWorld<AEHkBallAndSocketConstraint>();
	Joint->BodyActorB = Plain;
	ASSERT_TRUE(Joint->InitConstraint(0));
	EXPECT_EQ(Joint->BodyActorB, nullptr);
	EXPECT_EQ(Joint->KitJoint->GetBodyB(), L.Data->World->GetFixedBody());
	EXPECT_TRUE(Joint->ConstraintFlags & HKCF_BodiesBound);
	L.Run(60);
	EXPECT_NEAR(DistanceToJoint(L.Crate), 50.f, 2.f);
	// The distance alone would also hold for a crate that never moved; having sunk from 300 shows
	// that the joint lets it swing.
	EXPECT_LT(L.Crate->Location.Z, 280.f);

	// Ending the joint must clear the pointer and the bound flag and also take the constraint out
	// of the world.
	Joint->HkTermBody();
	EXPECT_EQ(Joint->KitJoint, nullptr);
	EXPECT_FALSE(Joint->ConstraintFlags & HKCF_BodiesBound);
	EXPECT_TRUE(L.Data->World->GetConstraints().empty());
}

TEST(EHkConstraint, ConstrainedPairsWithoutGroupsShareANewSystemGroup)
{
	FPhysicsLevel L;
	// Starts the counter from a known value, so the group handed out below can be predicted.
	L.Data->NextSystemGroup = 0;
	// Returns the result of the init call. The pivots keep their defaults, as this test looks at
	// the filter and never steps the world.
	auto Join = [&](AActor* A, AActor* B) {
		AEHkBallAndSocketConstraint* C = L.Spawn<AEHkBallAndSocketConstraint>();
		C->BodyActorA = A;
		C->BodyActorB = B;
		C->ConstraintOptions = HKCO_NoCollisionBetweenBodies;
		return C->InitConstraint(0);
	};
	AHkTestCrate* A = L.SpawnCrate(FVector(0.f, 0.f, 100.f));
	AHkTestCrate* B = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	L.BodyOf(A)->CollisionLayer = 2;
	L.BodyOf(B)->CollisionLayer = 3;
	ASSERT_TRUE(Join(A, B));
	// Group 0 means no group, so the first pair gets 1.
	EXPECT_EQ(L.BodyOf(A)->CollisionGroup, 1);
	EXPECT_EQ(L.BodyOf(B)->CollisionGroup, 1);
	// The layer sits in the low bits and the group is shifted up by 17, so layer 2 in group 1
	// gives 0x20842 with the remaining bits. Both crates' words must be rewritten after the group
	// is assigned.
	EXPECT_EQ(L.BodyOf(A)->KitBody->GetFilterWord(), 2u | 1u << 17 | 0x840u);
	EXPECT_EQ(L.BodyOf(B)->KitBody->GetFilterWord(), 3u | 1u << 17 | 0x1020u);
	KitCollisionFilter* Filter = L.Data->World->GetCollisionFilter();
	// Compares the two filter words alone, without the pairwise list that the later cases use.
	EXPECT_FALSE(Filter->IsCollisionEnabled(L.BodyOf(A)->KitBody->GetFilterWord(), L.BodyOf(B)->KitBody->GetFilterWord()));

	// A third crate joined to one already grouped goes through the pairwise list instead.
	AHkTestCrate* C = L.SpawnCrate(FVector(0.f, 0.f, 300.f));
	ASSERT_TRUE(Join(B, C));
	// C is not pulled into group 1, which would also have stopped it from colliding with A. The
	// last check of this block confirms that A and C still may.
	EXPECT_EQ(L.BodyOf(C)->CollisionGroup, 0);
	EXPECT_FALSE(Filter->IsBodyPairEnabled(*L.BodyOf(B)->KitBody, *L.BodyOf(C)->KitBody));
	EXPECT_TRUE(Filter->IsBodyPairEnabled(*L.BodyOf(A)->KitBody, *L.BodyOf(C)->KitBody));

	// The counter refuses past 32766: the pair is kept apart by the pairwise list.
	L.Data->NextSystemGroup = 32767;
	AHkTestCrate* D = L.SpawnCrate(FVector(100.f, 0.f, 100.f));
	AHkTestCrate* E = L.SpawnCrate(FVector(100.f, 0.f, 200.f));
	ASSERT_TRUE(Join(D, E));
	EXPECT_EQ(L.BodyOf(D)->CollisionGroup, 0);
	EXPECT_FALSE(Filter->IsBodyPairEnabled(*L.BodyOf(D)->KitBody, *L.BodyOf(E)->KitBody));
	// Asking again still gives -1, so a refused request does not wrap the counter round to a group
	// already in use.
	EXPECT_EQ(appHkNextSystemGroup(L.Data), -1);
}

TEST(EHkConstraint, WrappersTakeTheSquaredStrengthAndTheWorldsSolverValues)
{
	struct FCase
	{
		FLOAT Break, Tau, Damping;
		// What the kit wrappers should hold: the square of Break, and the tau and damping after
		// any replacement by the world's values.
		FLOAT WantThreshold, WantTau, WantDamping;
		UBOOL bBreakable, bMalleable;
	};
	FJointLevel Probe;
	// A reference into the probe's world, so Probe has to outlive the loop that reads the table.
	const KitWorldSettings& S = Probe.Data->World->GetSettings();
	// A strength of 30 becomes a threshold of 900. Tau and damping both 0 mean no malleable
	// wrapper. A tau of 1 is kept, while 1.5 and -1 give way to the world's; a damping of 0 does
	// too, but 0.75 stands beside a replaced tau.
	const FCase Cases[] = {
		{100.f, 0.f, 0.f, 10000.f, 0.f, 0.f, 1, 0},
		{0.f, 1.5f, 0.f, 0.f, S.SolverTau, S.SolverDamping, 0, 1},
		{0.f, 0.5f, 0.25f, 0.f, 0.5f, 0.25f, 0, 1},
		{0.f, -1.f, 0.75f, 0.f, S.SolverTau, 0.75f, 0, 1},
		{30.f, 1.f, 2.f, 900.f, 1.f, 2.f, 1, 1},
	};
	for (const FCase& C : Cases)
	{
		FJointLevel L;
		AEHkBallAndSocketConstraint* Joint = L.JoinToWorld<AEHkBallAndSocketConstraint>();
		Joint->BreakStrength = C.Break;
		Joint->MalleableTau = C.Tau;
		Joint->MalleableDamping = C.Damping;
		ASSERT_TRUE(Joint->InitConstraint(0));
		KitConstraint* Outer = Joint->KitJoint;
		// However many wrappers there are, the world lists a single constraint, the outermost one,
		// and the joint's own kind is found through GetBase.
		ASSERT_EQ(L.Data->World->GetConstraints().size(), 1u);
		EXPECT_EQ(L.Data->World->GetConstraints()[0], Outer);
		EXPECT_EQ(Outer->GetBase()->GetKind(), EKitConstraintKind::BallAndSocket);
		EXPECT_EQ(Joint->GetBaseConstraint(), Outer->GetBase());
		// The malleable wrapper is the outermost when both are there.
		const KitConstraint* Malleable = C.bMalleable ? Outer : nullptr;
		// With both wrappers the breakable one is a level down, so it is reached through GetInner.
		const KitConstraint* Breakable = C.bBreakable ? (C.bMalleable ? Outer->GetInner() : Outer) : nullptr;
		if (Malleable)
		{
			ASSERT_EQ(Malleable->GetKind(), EKitConstraintKind::Malleable) << C.Tau;
			EXPECT_FLOAT_EQ(Malleable->GetTau(), C.WantTau);
			EXPECT_FLOAT_EQ(Malleable->GetDamping(), C.WantDamping);
			// The fields are written back.
			EXPECT_FLOAT_EQ(Joint->MalleableTau, C.WantTau);
			EXPECT_FLOAT_EQ(Joint->MalleableDamping, C.WantDamping);
		}
		if (Breakable)
		{
			ASSERT_EQ(Breakable->GetKind(), EKitConstraintKind::Breakable) << C.Break;
			EXPECT_FLOAT_EQ(Breakable->GetThreshold(), C.WantThreshold);
		}
		if (!C.bMalleable && !C.bBreakable) EXPECT_FALSE(Outer->IsWrapper());
	}
}

TEST(EHkConstraint, SpeedMotorOfAFullTurnASecondTurnsAtTwoPi)
{
	FJointLevel L;
	AEHkHingeConstraint* Hinge = L.JoinToWorld<AEHkHingeConstraint>();
	Hinge->MotorType = HKMT_Speed;
	Hinge->MotorSpeed = 65536.f;
	Hinge->MotorStrength = 500.f;
	ASSERT_TRUE(Hinge->InitConstraint(0));
	const KitConstraintInfo& Info = Hinge->KitJoint->GetInfo();
	ASSERT_NE(Info.Motor, nullptr);
	EXPECT_TRUE(Info.bMotorEnabled);
	EXPECT_EQ(Info.Motor->Kind, EKitMotorKind::Velocity);
	// 65536 rotation units a second make one turn. The wanted value is slightly above two pi
	// (6.283185), and the float comparison is tight enough to tell them apart.
	EXPECT_FLOAT_EQ(Info.Motor->Target, 6.283281f);
	EXPECT_FLOAT_EQ(Info.Motor->MaxForce, 500.f);

	// A position motor replaces it on update; the same kind keeps its motor and takes the new values.
	Hinge->MotorType = HKMT_Position;
	Hinge->TargetAngleA = 16384.f;
	Hinge->TargetAngleB = 8192.f;
	// With the flag set the motor aims at TargetAngleB, 8192 units or an eighth of a turn;
	// cleared, it aims at TargetAngleA, a quarter turn.
	Hinge->MotorTargetFlags = 1;
	Hinge->UpdateConstraint();
	// Kept to compare addresses after the next update, which must change this motor's target and
	// not make a new motor.
	const KitMotor* Position = Hinge->KitJoint->GetInfo().Motor;
	ASSERT_NE(Position, nullptr);
	EXPECT_EQ(Position->Kind, EKitMotorKind::Position);
	EXPECT_FLOAT_EQ(Position->Target, 8192.f * HK_RADIANS_PER_ROTATION_UNIT);
	EXPECT_FLOAT_EQ(Position->Tolerance, 0.00001f);
	Hinge->MotorTargetFlags = 0;
	Hinge->UpdateConstraint();
	EXPECT_EQ(Hinge->KitJoint->GetInfo().Motor, Position);
	EXPECT_FLOAT_EQ(Position->Target, 16384.f * HK_RADIANS_PER_ROTATION_UNIT);
	Hinge->MotorType = HKMT_None;
	Hinge->UpdateConstraint();
	EXPECT_EQ(Hinge->KitJoint->GetInfo().Motor, nullptr);
	EXPECT_FALSE(Hinge->KitJoint->GetInfo().bMotorEnabled);
}

TEST(EHkConstraint, StiffSpringMeasuresThePivotsWhenItIsMade)
{
	FJointLevel L;
	AEHkStiffSpringConstraint* Spring = L.Spawn<AEHkStiffSpringConstraint>(FVector(0.f, 0.f, 300.f));
	Spring->BodyActorA = L.Crate;
	Spring->PivotB = FVector(0.f, 0.f, 380.f); // in the fixed body's space: the world
	// Differs from the distance between the pivots on purpose: the length checked below comes from
	// the measurement, not from this field.
	Spring->RestLength = 5.f;
	ASSERT_TRUE(Spring->InitConstraint(0));
	// The crate stands 50 units along X and 80 below PivotB, so the spring is about 94.34 units,
	// or 0.9434 in kit units.
	const FLOAT Want = std::sqrt(50.f * 50.f + 80.f * 80.f) * 0.01f;
	EXPECT_NEAR(Spring->KitJoint->GetInfo().SpringLength, Want, 1e-5f);
	L.Run(120);
	EXPECT_NEAR((L.Crate->Location - FVector(0.f, 0.f, 380.f)).Size(), Want * 100.f, 2.f);
}

TEST(EHkConstraint, ConstraintUpdateNativeMovesThePivotsOfTheJointInPlace)
{
	FJointLevel L;
	AEHkBallAndSocketConstraint* Joint = L.JoinToWorld<AEHkBallAndSocketConstraint>();
	Joint->PivotMode = HKPM_Stored;
	// From the crate at X 50 this reaches back to (0, 0, 300), the same point as PivotB, so the
	// joint starts without any error to correct.
	Joint->PivotA = FVector(-50.f, 0.f, 0.f);
	Joint->PivotB = FVector(0.f, 0.f, 300.f);
	ASSERT_TRUE(Joint->InitConstraint(0));
	KitConstraint* Before = Joint->KitJoint;
	Joint->PivotB = FVector(0.f, 0.f, 250.f);
	// The slot must hold a real native before the script calls it, or the run below would test the
	// bad token handler.
	EXPECT_NE(GNativeFunctions[2030], &execBadToken);
	FScriptAssembler Code;
	Code.Native(2030).EndParms();
	// Runs the native as script would, from assembled bytecode with the joint as its object.
	FScriptFrame Frame(nullptr, Joint, Code.Data(), Code.Size(), 0, nullptr);
	Frame.Step(Joint, nullptr);
	EXPECT_FALSE(Frame.Halted);
	// The same address shows that the joint was changed in place; 250 engine units become 2.5 in
	// the kit.
	EXPECT_EQ(Joint->KitJoint, Before);
	EXPECT_NEAR(Joint->KitJoint->GetInfo().PivotB.Z, 2.5f, 1e-6f);
	L.Run(120);
	EXPECT_NEAR((L.Crate->Location - FVector(0.f, 0.f, 250.f)).Size(), 50.f, 2.f);
}

TEST(EHkConstraint, MotorActorSpinsItsBodyAndLetsGoWhenEnded)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 300.f));
	AEHkMotor* Motor = L.Spawn<AEHkMotor>();
	Motor->MotorBodyActor = Crate;
	Motor->MotorAxis = 2;
	Motor->SpinRate = 3.f;
	Motor->Gain = 20.f;
	Motor->MotorFlags = HKMF_MotorActive;
	ASSERT_TRUE(Motor->InitMotor(0));
	ASSERT_NE(Motor->KitAction, nullptr);
	EXPECT_EQ(L.Data->World->GetActions().size(), 1u);
	for (INT i = 0; i < 60; ++i) L.Data->StepPhysicsWorld(1.f / 60.f);
	// One second of steps is enough for the body to reach the rate. MotorAxis 2 is world Z for
	// this unturned crate.
	EXPECT_NEAR(L.BodyOf(Crate)->KitBody->GetAngularVelocity().Z, 3.f, 0.1f);
	Motor->HkTermBody();
	EXPECT_EQ(Motor->KitAction, nullptr);
	// The action must leave the world as well as the actor, or the body would go on being driven.
	EXPECT_TRUE(L.Data->World->GetActions().empty());

	AEHkMotor* Lone = L.Spawn<AEHkMotor>();
	Lone->Physics = PM_RigidBody;
	EXPECT_FALSE(Lone->InitMotor(0));
	EXPECT_EQ(Lone->Physics, 0);
}

TEST(EHkConstraint, SystemTakesItsMembersWithItAndListsThemAsRelated)
{
	FPhysicsLevel L;
	AEHkSystem* System = L.Spawn<AEHkSystem>();
	AHkTestCrate* A = L.SpawnCrate(FVector(0.f, 0.f, 100.f));
	AHkTestCrate* B = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	System->Members.AddItem(A);
	System->Members.AddItem(B);
	TArray<AActor*> Related;
	System->CollectRelatedActors(Related, 0);
	// The two members are counted; the system does not add itself.
	EXPECT_EQ(Related.Num(), 2);
	// The level runs the shutdown hook as it destroys the system.
	System->OnDestroyActor();
	EXPECT_TRUE(A->IsPendingDestroy());
	EXPECT_TRUE(B->IsPendingDestroy());
}
