#include "KitTestWorld.h"

#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace KitTest;

namespace
{
	struct Recorder : KitCollisionListener, KitActivationListener
	{
		std::vector<std::string> Events;
		void ContactPointAdded(const KitContactEvent& E) override
		{
			if (std::find(Events.begin(), Events.end(), "added") == Events.end()) FirstSpeed = E.RelativeSpeed;
			Events.push_back("added");
			LastSpeed = E.RelativeSpeed;
		}
		void ContactPointConfirmed(const KitContactEvent&) override { Events.push_back("confirmed"); }
		void ContactPointRemoved(const KitContactEvent&) override { Events.push_back("removed"); }
		void EntityActivated(KitRigidBody*) override { Events.push_back("activated"); }
		void EntityDeactivated(KitRigidBody*) override { Events.push_back("deactivated"); }
		float LastSpeed = 0.f;
		float FirstSpeed = 0.f;
	};

	struct DropTrace
	{
		std::vector<KitVector> Positions;
		float UpZ = 0.f; // z of the box's local z axis at the end
		bool bBounced = false;
		int RestStep = -1;
	};

	DropTrace Drop(int Steps, Recorder* Listener = nullptr)
	{
		KitWorld* World = new KitWorld(Settings());
		KitRigidBody* Floor = MakeFloor();
		KitRigidBody* Box = MakeBox({0.f, 0.f, DropHeight});
		if (Listener)
		{
			Box->AddCollisionListener(Listener);
			Box->AddActivationListener(Listener);
		}
		World->AddBody(Floor);
		World->AddBody(Box);
		DropTrace T;
		bool bFalling = true;
		for (int i = 0; i < Steps; ++i)
		{
			World->Step(Step);
			T.Positions.push_back(Box->GetPosition());
			const float Vz = Box->GetLinearVelocity().Z;
			if (bFalling && Vz > 0.1f) T.bBounced = true, bFalling = false;
			if (T.RestStep < 0 && !Box->IsActive()) T.RestStep = i;
		}
		T.UpZ = Box->GetTransform().Rotation(2, 2);
		World->RemoveReference();
		Box->RemoveReference();
		Floor->RemoveReference();
		return T;
	}
}

TEST(KitWorld, DroppedBoxFallsBouncesAndComesToRestOnTheFloor)
{
	Recorder Listener;
	const DropTrace T = Drop(600, &Listener);
	// Free fall first: after 0.25 s it has dropped g t^2 / 2.
	const float Fallen = DropHeight - T.Positions[14].Z;
	EXPECT_NEAR(Fallen, 0.5f * 12.f * 0.25f * 0.25f, 0.05f);
	EXPECT_TRUE(T.bBounced);
	ASSERT_GE(T.RestStep, 0) << "the box never went to sleep";
	// At rest its centre stands one half extent above the floor, the mesh's radius
	// between them; the solver may leave them apart or sunk by at most the two radii.
	const float Expected = MeshRadius + BoxCore + BoxRadius;
	const float Tolerance = MeshRadius + BoxRadius;
	const KitVector& Rest = T.Positions.back();
	EXPECT_NEAR(Rest.Z, Expected, Tolerance);
	// Bounces off corners skid it sideways while it settles, never as far as its own half extent.
	EXPECT_NEAR(Rest.X, 0.f, BoxCore + BoxRadius);
	EXPECT_NEAR(Rest.Y, 0.f, BoxCore + BoxRadius);
	// It lies on a face: its up axis stays vertical.
	EXPECT_NEAR(std::fabs(T.UpZ), 1.f, 1e-3f);
	// The first contact is reported as added and confirmed, with the body coming in.
	ASSERT_GE(Listener.Events.size(), 2u);
	EXPECT_EQ(Listener.Events[0], "added");
	EXPECT_EQ(Listener.Events[1], "confirmed");
	EXPECT_EQ(Listener.Events.back(), "deactivated");
}

// A landing's contact carries the speed the box came down at, not what the
// solver leaves of it in the same step (nearly nothing for a box it stops).
TEST(KitWorld, ALandingsContactCarriesTheSpeedTheBoxStruckAt)
{
	Recorder Listener;
	Drop(120, &Listener);
	ASSERT_FALSE(Listener.Events.empty());
	const float Fall = DropHeight - (MeshRadius + BoxCore + BoxRadius);
	// Approaching counts negative along the normal; the fixed step may meet the floor up to one step's fall late or early.
	EXPECT_NEAR(Listener.FirstSpeed, -std::sqrt(2.f * 12.f * Fall), 12.f * Step);
}

TEST(KitWorld, TwoRunsGiveBitIdenticalPositions)
{
	const DropTrace A = Drop(240), B = Drop(240);
	ASSERT_EQ(A.Positions.size(), B.Positions.size());
	EXPECT_EQ(0, std::memcmp(A.Positions.data(), B.Positions.data(), A.Positions.size() * sizeof(KitVector)));
}

TEST(KitWorld, GroupFilterLetsDisabledLayersPassThrough)
{
	struct Case
	{
		int BoxLayer;
		bool bStops;
	} Cases[] = {{2, true}, {9, false}, {5, false}};
	for (const Case& C : Cases)
	{
		KitWorld* World = new KitWorld(Settings());
		KitGroupFilter* Filter = new KitGroupFilter();
		Filter->DisableCollisionBetween(1, 9);
		Filter->DisableCollisionBetween(1, 5);
		World->SetCollisionFilter(Filter);
		Filter->RemoveReference();
		KitRigidBody* Floor = MakeFloor(1);
		KitRigidBody* Box = MakeBox({0.f, 0.f, 1.f}, uint32_t(C.BoxLayer));
		World->AddBody(Floor);
		World->AddBody(Box);
		for (int i = 0; i < 120; ++i) World->Step(Step);
		EXPECT_EQ(C.bStops, Box->GetPosition().Z > 0.f) << "layer " << C.BoxLayer;
		World->RemoveReference();
		Box->RemoveReference();
		Floor->RemoveReference();
	}
}

TEST(KitWorld, FilterWordChangeTakesEffectWhenReEvaluated)
{
	KitWorld* World = new KitWorld(Settings());
	KitGroupFilter* Filter = new KitGroupFilter();
	Filter->DisableCollisionBetween(1, 11);
	World->SetCollisionFilter(Filter);
	Filter->RemoveReference();
	KitRigidBody* Floor = MakeFloor(1);
	KitRigidBody* Box = MakeBox({0.f, 0.f, KitTest::BoxCore + 0.05f});
	World->AddBody(Floor);
	World->AddBody(Box);
	for (int i = 0; i < 30; ++i) World->Step(Step);
	ASSERT_GT(Box->GetPosition().Z, 0.f);
	Box->SetFilterWord(11);
	World->UpdateFilterOnBody(Box);
	Box->Activate();
	for (int i = 0; i < 60; ++i) World->Step(Step);
	EXPECT_LT(Box->GetPosition().Z, 0.f);
	World->RemoveReference();
	Box->RemoveReference();
	Floor->RemoveReference();
}

TEST(KitWorld, HardKeyframeReachesItsTargetInOneStep)
{
	KitWorld* World = new KitWorld(Settings());
	KitShape* Box = KitShape::CreateBox({0.5f, 0.5f, 0.5f}, 0.f);
	KitBodyRecord R;
	R.Shape = Box;
	R.Motion = EKitMotion::Keyframed;
	R.Position = {1.f, 2.f, 3.f};
	KitRigidBody* Body = KitRigidBody::Create(R);
	Box->RemoveReference();
	World->AddBody(Body);
	Body->SetHardKeyframe({1.5f, 2.f, 2.f}, KitQuaternion(), 60.f);
	World->Step(Step);
	const KitVector P = Body->GetPosition();
	EXPECT_NEAR(P.X, 1.5f, 1e-4f);
	EXPECT_NEAR(P.Z, 2.f, 1e-4f);
	EXPECT_NEAR(Body->GetLinearVelocity().X, 30.f, 1e-2f);
	World->RemoveReference();
	Body->RemoveReference();
}

TEST(KitWorld, CentreOfMassOffsetKeepsTheBodyOriginAndItsVelocity)
{
	// A body whose centre of mass is off its origin reads back where it was put,
	// and the velocity given is that of the origin.
	KitShape* Sphere = KitShape::CreateSphere(0.5f);
	KitBodyRecord R;
	R.Shape = Sphere;
	R.Position = {1.f, 0.f, 0.f};
	R.CenterOfMass = {0.f, 0.f, 0.3f};
	R.Inertia = KitMatrix3::Diagonal(1.f, 2.f, 3.f);
	R.Inertia(0, 1) = R.Inertia(1, 0) = 0.5f;
	R.LinearVelocity = {0.f, 2.f, 0.f};
	R.AngularVelocity = {0.f, 0.f, 1.f};
	KitRigidBody* Body = KitRigidBody::Create(R);
	Sphere->RemoveReference();
	const KitVector P = Body->GetPosition(), V = Body->GetLinearVelocity();
	EXPECT_NEAR(P.X, 1.f, 1e-5f);
	EXPECT_NEAR(P.Z, 0.f, 1e-5f);
	EXPECT_NEAR(V.Y, 2.f, 1e-5f);
	EXPECT_NEAR(V.X, 0.f, 1e-5f);
	Body->RemoveReference();
}

TEST(KitWorld, RecordsThatAreNotFiniteAreRefused)
{
	KitShape* Sphere = KitShape::CreateSphere(0.5f);
	KitBodyRecord R;
	R.Shape = Sphere;
	R.Position.X = std::nanf("");
	EXPECT_EQ(KitRigidBody::Create(R), nullptr);
	R.Position.X = 0.f;
	R.Shape = nullptr;
	EXPECT_EQ(KitRigidBody::Create(R), nullptr);
	Sphere->RemoveReference();
}

TEST(KitWorld, ImpulsesWakeTheBodyAndChangeItsMotionAtOnce)
{
	// Impulses act before any step: a linear one moves the centre of mass only,
	// one off the centre also turns the body; a fixed floor takes none.
	KitWorld* World = new KitWorld(Settings());
	KitRigidBody* Floor = MakeFloor();
	KitRigidBody* Box = MakeBox({0.f, 0.f, 5.f});
	World->AddBody(Floor);
	World->AddBody(Box);
	const float H = BoxCore + BoxRadius, I = 10.f * (8.f * H * H) / 12.f;

	Box->Deactivate();
	ASSERT_FALSE(Box->IsActive());
	Box->ApplyLinearImpulse({20.f, 0.f, 0.f});
	EXPECT_TRUE(Box->IsActive());
	EXPECT_NEAR(Box->GetLinearVelocity().X, 2.f, 1e-5f);
	EXPECT_NEAR(Box->GetAngularVelocity().Z, 0.f, 1e-6f);

	Box->SetLinearVelocity({0.f, 0.f, 0.f});
	Box->Deactivate();
	Box->ApplyPointImpulse({0.f, 10.f, 0.f}, {1.f, 0.f, 5.f});
	EXPECT_TRUE(Box->IsActive());
	EXPECT_NEAR(Box->GetAngularVelocity().Z, 10.f / I, 1e-4f);
	// The origin sits at the centre of mass, so it moves at J / m.
	EXPECT_NEAR(Box->GetLinearVelocity().Y, 1.f, 1e-5f);

	Floor->ApplyLinearImpulse({0.f, 0.f, 100.f});
	Floor->ApplyPointImpulse({0.f, 0.f, 100.f}, {1.f, 1.f, 0.f});
	EXPECT_EQ(Floor->GetLinearVelocity().Z, 0.f);
	EXPECT_EQ(Floor->GetPosition().Z, 0.f);
	World->RemoveReference();
	Floor->RemoveReference();
	Box->RemoveReference();
}

namespace
{
	// Every contact report with the step it came in and the serials of its pair.
	struct PairRecorder : KitCollisionListener
	{
		struct FReport
		{
			int Step;
			std::string Kind;
			uint64_t A, B;
			KitContactEvent Event;
		};
		std::vector<FReport> Reports;
		int StepNow = 0;
		void Keep(const char* Kind, const KitContactEvent& E) { Reports.push_back({StepNow, Kind, E.BodyA->GetSerial(), E.BodyB->GetSerial(), E}); }
		void ContactPointAdded(const KitContactEvent& E) override { Keep("added", E); }
		void ContactPointConfirmed(const KitContactEvent& E) override { Keep("confirmed", E); }
		void ContactPointRemoved(const KitContactEvent& E) override { Keep("removed", E); }
	};
}

TEST(KitWorld, ContactReportsComeInPairOrderToTheirBodiesListenersOnly)
{
	KitWorld* World = new KitWorld(Settings());
	KitRigidBody* Floor = MakeFloor();
	World->AddBody(Floor);
	std::vector<KitRigidBody*> Boxes;
	for (float X : {-2.f, 0.f, 2.f})
	{
		Boxes.push_back(MakeBox({X, 0.f, 0.6f}));
		World->AddBody(Boxes.back());
	}
	PairRecorder Heard, Late;
	// The last box is listened to first: the reports still follow the pairs' serials.
	Boxes[2]->AddCollisionListener(&Heard);
	Boxes[0]->AddCollisionListener(&Heard);
	for (int i = 0; i < 90; ++i, ++Heard.StepNow) World->Step(Step);

	ASSERT_FALSE(Heard.Reports.empty());
	bool bBothInOneStep = false;
	for (size_t i = 0; i < Heard.Reports.size(); ++i)
	{
		const auto& R = Heard.Reports[i];
		EXPECT_EQ(R.A, Floor->GetSerial()) << i;
		EXPECT_TRUE(R.B == Boxes[0]->GetSerial() || R.B == Boxes[2]->GetSerial()) << "box " << R.B << " has no listener";
		if (i > 0 && Heard.Reports[i - 1].Step == R.Step)
		{
			EXPECT_LE(Heard.Reports[i - 1].B, R.B) << "report " << i << " of step " << R.Step;
			bBothInOneStep = bBothInOneStep || Heard.Reports[i - 1].B != R.B;
		}
	}
	EXPECT_TRUE(bBothInOneStep);
	EXPECT_EQ(Heard.Reports[0].Kind, "added");

	// A listener that comes while the middle box rests is told of its contact's end, with the
	// contact as it last was, though nobody listened when it was seen.
	Boxes[1]->AddCollisionListener(&Late);
	Boxes[0]->RemoveCollisionListener(&Heard);
	Boxes[2]->RemoveCollisionListener(&Heard);
	const size_t HeardBefore = Heard.Reports.size();
	for (KitRigidBody* Box : Boxes) Box->ApplyLinearImpulse({0.f, 0.f, 60.f});
	for (int i = 0; i < 10; ++i) World->Step(Step);
	EXPECT_EQ(Heard.Reports.size(), HeardBefore);
	ASSERT_FALSE(Late.Reports.empty());
	for (const auto& R : Late.Reports)
	{
		EXPECT_EQ(R.Kind, "removed");
		EXPECT_EQ(R.A, Floor->GetSerial());
		EXPECT_EQ(R.B, Boxes[1]->GetSerial());
		EXPECT_NEAR(R.Event.Normal.Z, -1.f, 1e-3f);
		EXPECT_NEAR(R.Event.Position.Z, 0.f, 0.05f);
	}
	World->RemoveReference();
	for (KitRigidBody* Box : Boxes) Box->RemoveReference();
	Floor->RemoveReference();
}

// A limb-sized box (6 cm thick, 8 kg, the small inertia of its size) dropped from a metre
// meets the floor's big triangles at one point a step and spins through them; swept and
// touching by whole faces it comes to rest on the floor and goes to sleep.
TEST(KitWorld, SmallSweptBodyRestsOnTheMeshFloorInsteadOfFallingThrough)
{
	KitWorld* World = new KitWorld(Settings());
	KitRigidBody* Floor = MakeFloor();
	World->AddBody(Floor);
	KitShape* Box = KitShape::CreateBox({0.09f, 0.05f, 0.05f}, 0.01f);
	KitBodyRecord R;
	R.Shape = Box;
	R.Position = {0.3f, 0.f, 1.f};
	R.Mass = 8.f;
	R.Inertia = KitMatrix3::Diagonal(0.0192f, 0.0363f, 0.0363f);
	R.SweptRadius = 0.05f;
	KitRigidBody* Body = KitRigidBody::Create(R);
	Box->RemoveReference();
	World->AddBody(Body);
	for (int i = 0; i < 300; ++i) World->Step(Step);
	EXPECT_NEAR(Body->GetPosition().Z, 0.06f, 0.005f);
	EXPECT_FALSE(Body->IsActive());
	Body->RemoveReference();
	Floor->RemoveReference();
	World->RemoveReference();
}

TEST(KitWorld, GravitySetAfterCreationMovesBodies)
{
	KitWorld* World = new KitWorld(Settings());
	KitRigidBody* Box = MakeBox({0.f, 0.f, DropHeight});
	World->AddBody(Box);
	World->SetGravity({3.f, 0.f, 0.f});
	for (int i = 0; i < 30; ++i) World->Step(Step);
	EXPECT_EQ(3.f, World->GetSettings().Gravity.X);
	EXPECT_GT(Box->GetLinearVelocity().X, 1.f) << "the simulation pulls along the new gravity";
	EXPECT_NEAR(0.f, Box->GetLinearVelocity().Z, 1e-4f) << "and no longer down";
	World->RemoveReference();
	Box->RemoveReference();
}
