#include "KitTestWorld.h"

#include "platform/physicskit/KitConstraint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KitTest;

namespace
{
	float Distance(const KitVector& A, const KitVector& B)
	{
		const KitVector D = A - B;
		return std::sqrt(D.Dot(D));
	}

	// A world without a floor and one box in it, half a metre out along X from the origin.
	struct FHangingBox
	{
		KitWorld* World = new KitWorld(Settings());
		KitRigidBody* Box = MakeBox({0.5f, 0.f, 0.f});
		FHangingBox() { World->AddBody(Box); }
		~FHangingBox()
		{
			Box->RemoveReference();
			World->RemoveReference();
		}
		// The box to the world at the origin: the pivot half a metre in from the box's centre.
		KitConstraintInfo ToWorld(EKitConstraintKind Kind) const
		{
			KitConstraintInfo I;
			I.Kind = Kind;
			I.BodyA = Box;
			I.BodyB = World->GetFixedBody();
			I.PivotA = {-0.5f, 0.f, 0.f};
			I.AxisA = I.AxisB = {0.f, 1.f, 0.f};
			I.PerpAxisA = I.PerpAxisB = {1.f, 0.f, 0.f};
			return I;
		}
		void Run(int Steps)
		{
			for (int i = 0; i < Steps; ++i) World->Step(Step);
		}
		// Where the box's end at the pivot is now.
		KitVector PivotEnd() const { return Box->GetTransform().Apply({-0.5f, 0.f, 0.f}); }
	};
}

struct FHingeLimitCase
{
	const char* Name;
	bool bFree;
	float Min, Max;
};

class KitHingeLimits : public ::testing::TestWithParam<FHingeLimitCase> {};

// The box swings down under gravity about the hinge: a limited hinge stops it at a bound and
// holds it there, a free one lets it swing far past any of them.
TEST_P(KitHingeLimits, TheAngleStaysInsideTheLimitsAndRestsOnOne)
{
	const FHingeLimitCase& C = GetParam();
	FHangingBox W;
	KitConstraintInfo I = W.ToWorld(EKitConstraintKind::LimitedHinge);
	I.bLimitsFree = C.bFree;
	I.MinAngle = C.Min;
	I.MaxAngle = C.Max;
	KitConstraint* Hinge = KitConstraint::Create(I);
	ASSERT_NE(Hinge, nullptr);
	ASSERT_TRUE(W.World->AddConstraint(Hinge));
	// The swing meets its bound with some give; at rest it lies on it.
	constexpr float Tolerance = 0.1f, RestTolerance = 0.05f;
	float Widest = 0.f;
	for (int Step = 0; Step < 180; ++Step)
	{
		W.Run(1);
		const float Angle = Hinge->GetHingeAngle();
		Widest = std::max(Widest, std::fabs(Angle));
		if (!C.bFree)
		{
			EXPECT_GE(Angle, C.Min - Tolerance) << C.Name << " step " << Step;
			EXPECT_LE(Angle, C.Max + Tolerance) << C.Name << " step " << Step;
		}
	}
	// The pivot end stays on the hinge whatever the limits.
	EXPECT_LT(Distance(W.PivotEnd(), KitVector()), 0.02f) << C.Name;
	if (C.bFree) EXPECT_GT(Widest, 1.2f) << C.Name;
	else
	{
		const float Angle = Hinge->GetHingeAngle();
		EXPECT_TRUE(std::fabs(Angle - C.Min) < RestTolerance || std::fabs(Angle - C.Max) < RestTolerance) << C.Name << " rests at " << Angle;
	}
	Hinge->RemoveReference();
}

INSTANTIATE_TEST_SUITE_P(Cases, KitHingeLimits,
	::testing::Values(FHingeLimitCase{"Free", true, 0.f, 0.f}, FHingeLimitCase{"Symmetric", false, -0.3f, 0.3f},
		FHingeLimitCase{"Uneven", false, -0.1f, 0.6f}, FHingeLimitCase{"Wide", false, -0.9f, 0.9f},
		FHingeLimitCase{"Locked", false, 0.f, 0.f}),
	[](const auto& Info) { return std::string(Info.param.Name); });

TEST(KitConstraint, BallAndSocketKeepsThePivotsTogether)
{
	FHangingBox W;
	KitConstraint* Joint = KitConstraint::Create(W.ToWorld(EKitConstraintKind::BallAndSocket));
	ASSERT_TRUE(W.World->AddConstraint(Joint));
	W.Run(120);
	EXPECT_LT(Distance(W.PivotEnd(), KitVector()), 0.02f);
	// It swung down rather than staying where it was.
	EXPECT_LT(W.Box->GetPosition().Z, -0.3f);
	Joint->RemoveReference();
}

TEST(KitConstraint, StiffSpringKeepsItsLengthNotItsPlace)
{
	FHangingBox W;
	KitConstraintInfo I = W.ToWorld(EKitConstraintKind::StiffSpring);
	I.PivotA = KitVector();
	I.SpringLength = 0.5f;
	KitConstraint* Spring = KitConstraint::Create(I);
	ASSERT_TRUE(W.World->AddConstraint(Spring));
	W.Box->SetLinearVelocity({0.f, 2.f, 0.f});
	for (int i = 0; i < 8; ++i)
	{
		W.Run(15);
		EXPECT_NEAR(Distance(W.Box->GetPosition(), KitVector()), 0.5f, 0.02f);
	}
	EXPECT_GT(std::fabs(W.Box->GetPosition().Y) + std::fabs(W.Box->GetPosition().Z), 0.1f);
	Spring->RemoveReference();
}

TEST(KitConstraint, PrismaticLetsTheBodySlideAlongItsAxisOnly)
{
	FHangingBox W;
	KitConstraintInfo I = W.ToWorld(EKitConstraintKind::Prismatic);
	I.AxisA = I.AxisB = {1.f, 0.f, 0.f};
	I.PerpAxisA = I.PerpAxisB = {0.f, 1.f, 0.f};
	KitConstraint* Slider = KitConstraint::Create(I);
	ASSERT_TRUE(W.World->AddConstraint(Slider));
	W.Box->SetLinearVelocity({1.f, 1.f, 1.f});
	W.Run(60);
	const KitVector P = W.Box->GetPosition();
	EXPECT_GT(P.X, 1.f);
	EXPECT_NEAR(P.Y, 0.f, 0.02f);
	EXPECT_NEAR(P.Z, 0.f, 0.02f);
	Slider->RemoveReference();
}

struct FBreakCase
{
	float Threshold;
	bool bBreaks;
};

class KitBreakable : public ::testing::TestWithParam<FBreakCase> {};

// The box weighs 10 kg under 12 m/s^2: about 120 N hold it, so a threshold of 50^2 breaks
// and one of 1000^2 holds.
TEST_P(KitBreakable, BreaksOnlyBeyondItsThreshold)
{
	FHangingBox W;
	KitConstraint* Joint = KitConstraint::Create(W.ToWorld(EKitConstraintKind::BallAndSocket));
	KitConstraint* Breakable = KitConstraint::CreateBreakable(Joint, GetParam().Threshold);
	ASSERT_NE(Breakable, nullptr);
	EXPECT_EQ(Breakable->GetBase(), Joint);
	ASSERT_TRUE(W.World->AddConstraint(Breakable));
	W.Run(120);
	EXPECT_EQ(Breakable->IsBroken(), GetParam().bBreaks);
	EXPECT_EQ(Distance(W.PivotEnd(), KitVector()) > 0.5f, GetParam().bBreaks);
	Breakable->RemoveReference();
	Joint->RemoveReference();
}

INSTANTIATE_TEST_SUITE_P(Cases, KitBreakable, ::testing::Values(FBreakCase{2500.f, true}, FBreakCase{1.0e6f, false}));

TEST(KitConstraint, VelocityMotorTurnsTheHingeAtItsTarget)
{
	KitWorldSettings S = Settings();
	S.Gravity = KitVector();
	KitWorld* World = new KitWorld(S);
	KitRigidBody* Box = MakeBox(KitVector());
	World->AddBody(Box);
	KitMotor* Motor = new KitMotor();
	Motor->Kind = EKitMotorKind::Velocity;
	Motor->Target = 3.f;
	Motor->MaxForce = 1000.f;
	KitConstraintInfo I;
	I.Kind = EKitConstraintKind::LimitedHinge;
	I.BodyA = Box;
	I.BodyB = World->GetFixedBody();
	I.AxisA = I.AxisB = {0.f, 0.f, 1.f};
	I.PerpAxisA = I.PerpAxisB = {1.f, 0.f, 0.f};
	I.Motor = Motor;
	I.bMotorEnabled = true;
	KitConstraint* Hinge = KitConstraint::Create(I);
	Motor->RemoveReference();
	ASSERT_TRUE(World->AddConstraint(Hinge));
	for (int i = 0; i < 60; ++i) World->Step(Step);
	EXPECT_NEAR(std::fabs(Box->GetAngularVelocity().Z), 3.f, 0.05f);
	EXPECT_NEAR(Box->GetAngularVelocity().X, 0.f, 0.01f);
	// Switched off the motor lets the box spin on at what it has.
	KitConstraintInfo Off = Hinge->GetInfo();
	Off.bMotorEnabled = false;
	ASSERT_TRUE(Hinge->SetInfo(Off));
	Box->SetAngularVelocity({0.f, 0.f, 0.5f});
	for (int i = 0; i < 30; ++i) World->Step(Step);
	EXPECT_NEAR(Box->GetAngularVelocity().Z, 0.5f, 0.05f);
	Hinge->RemoveReference();
	Box->RemoveReference();
	World->RemoveReference();
}

TEST(KitConstraint, VelocityMotorAnswersTheSolverWithItsStepScaledTarget)
{
	KitMotor* Motor = new KitMotor();
	Motor->Kind = EKitMotorKind::Velocity;
	Motor->Target = 6.283281f;
	Motor->MaxForce = 40.f;
	const KitMotor::SolveValues V = Motor->Solve(0.5f);
	EXPECT_FLOAT_EQ(V.Target, 3.1416405f);
	EXPECT_FLOAT_EQ(V.MinForce, 40.f);
	EXPECT_FLOAT_EQ(V.MaxForce, 40.f);
	Motor->RemoveReference();
}

TEST(KitConstraint, MotorActionSpinsItsBodyUpToTheRate)
{
	KitWorldSettings S = Settings();
	S.Gravity = KitVector();
	KitWorld* World = new KitWorld(S);
	KitRigidBody* Box = MakeBox(KitVector());
	World->AddBody(Box);
	KitMotorAction* Action = KitMotorAction::Create(Box, {0.f, 0.f, 2.f}, 4.f, 50.f, true);
	ASSERT_NE(Action, nullptr);
	EXPECT_FLOAT_EQ(Action->GetAxis().Z, 1.f);
	ASSERT_TRUE(World->AddAction(Action));
	for (int i = 0; i < 240; ++i) World->Step(Step);
	EXPECT_NEAR(Box->GetAngularVelocity().Z, 4.f, 0.1f);
	// An inactive action leaves the body alone.
	Action->bActive = false;
	Box->SetAngularVelocity(KitVector());
	for (int i = 0; i < 30; ++i) World->Step(Step);
	EXPECT_FLOAT_EQ(Box->GetAngularVelocity().Z, 0.f);
	Action->RemoveReference();
	Box->RemoveReference();
	World->RemoveReference();
}

TEST(KitConstraint, BadRecordsAndPlacesAreRefused)
{
	FHangingBox W;
	KitConstraintInfo I = W.ToWorld(EKitConstraintKind::BallAndSocket);
	KitConstraintInfo Same = I;
	Same.BodyB = W.Box;
	EXPECT_EQ(KitConstraint::Create(Same), nullptr);
	KitConstraintInfo Missing = I;
	Missing.BodyB = nullptr;
	EXPECT_EQ(KitConstraint::Create(Missing), nullptr);
	KitConstraintInfo NotFinite = I;
	NotFinite.PivotA.Y = std::numeric_limits<float>::quiet_NaN();
	EXPECT_EQ(KitConstraint::Create(NotFinite), nullptr);
	EXPECT_EQ(KitConstraint::CreateBreakable(nullptr, 1.f), nullptr);

	// A body outside the world cannot be joined in it; a joint goes with a body that leaves.
	KitRigidBody* Outside = MakeBox({3.f, 0.f, 0.f});
	KitConstraintInfo Away = I;
	Away.BodyB = Outside;
	KitConstraint* Stray = KitConstraint::Create(Away);
	ASSERT_NE(Stray, nullptr);
	EXPECT_FALSE(W.World->AddConstraint(Stray));
	KitConstraint* Joint = KitConstraint::Create(I);
	ASSERT_TRUE(W.World->AddConstraint(Joint));
	EXPECT_FALSE(W.World->AddConstraint(Joint));
	EXPECT_EQ(Joint->GetWorld(), W.World);
	W.World->RemoveBody(W.Box);
	EXPECT_TRUE(W.World->GetConstraints().empty());
	EXPECT_EQ(Joint->GetWorld(), nullptr);
	EXPECT_EQ(Joint->GetReferenceCount(), 1);
	Stray->RemoveReference();
	Joint->RemoveReference();
	Outside->RemoveReference();
}
