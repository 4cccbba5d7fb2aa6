/*
 * Drives the level's physics data through frame stepping, its actor lists and the replacement of
 * its world. A frame's time goes into StepAccumulator, whole steps of HK_STEP_SECONDS are taken
 * out, and a world with actors also advances SimulatedTime. Listeners stand in one list shared by
 * all levels, so the tests compare counts or look for single entries instead of expecting an empty
 * list.
 */
#include "PhysicsTestLevel.h"

#include "CoreTestSupport.h"
#include "core/Base/CoreGlobals.h"
#include "platform/physicskit/KitDiagnostics.h"
#include "physics/World/VortanEntityListener.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

TEST(HkLevelData, AccumulatorRunsWholeStepsOnly)
{
	FPhysicsLevel L;
	L.AddFloor();
	L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	UHkLevelData* D = L.Data;
	D->StepPhysicsWorld(0.01f);
	EXPECT_EQ(D->SimulatedTime, 0.f) << "0.01 s is below the threshold";
	// The two frames add up to 0.02 s, which holds one step of about 0.0167 s. That step is taken
	// out and about 0.0033 s stays for the next frame.
	D->StepPhysicsWorld(0.01f);
	EXPECT_EQ(D->SimulatedTime, HK_STEP_SECONDS);
	EXPECT_NEAR(D->StepAccumulator, 0.02f - HK_STEP_SECONDS, 1e-6f);

	D->StepAccumulator = 0.f;
	D->StepPhysicsWorld(0.016f);
	EXPECT_EQ(D->StepAccumulator, 0.016f) << "at least the threshold but under one step: nothing runs, nothing is taken";

	// Long frames run every step they hold; only more than a second's worth is said.
	const struct
	{
		FLOAT Frame;
		INT Steps;
		size_t Said;
	} Long[] = {{0.5f, 30, 0}, {1.5f, 90, 1}};
	// With steps of about 1/60 s, 0.5 s holds 30 and 1.5 s holds 90, so a long frame is not cut
	// short. Only the second logs a line.
	for (const auto& C : Long)
	{
		coretest::FCaptureLog Log;
		// GLog is global. It is put back before the checks, because the capture log dies at the
		// end of each pass and must not be written to after that.
		FOutputDevice* Saved = GLog;
		GLog = &Log;
		D->StepAccumulator = 0.f;
		const FLOAT Before = D->SimulatedTime;
		D->StepPhysicsWorld(C.Frame);
		GLog = Saved;
		EXPECT_NEAR(D->SimulatedTime - Before, C.Steps * HK_STEP_SECONDS, 1e-3f) << C.Frame;
		EXPECT_GE(D->StepAccumulator, 0.f) << C.Frame;
		EXPECT_LT(D->StepAccumulator, HK_STEP_SECONDS) << C.Frame;
		EXPECT_EQ(Log.Lines.size(), C.Said) << C.Frame;
	}
}

// A frame time that is no number, infinite or negative adds nothing: the
// frames after it step as they would have.
TEST(HkLevelData, AFrameTimeThatIsNoTimeLeavesTheAccumulatorAsItWas)
{
	// A NaN once added would stay in the accumulator, and every later comparison with it would be
	// false, so no step would ever run again. Both signs of NaN are tried because they differ in
	// their bits.
	const FLOAT Bad[] = {std::numeric_limits<FLOAT>::quiet_NaN(), -std::numeric_limits<FLOAT>::quiet_NaN(),
		-std::numeric_limits<FLOAT>::infinity(), -1.f};
	for (const FLOAT Frame : Bad)
	{
		SCOPED_TRACE(Frame);
		FPhysicsLevel L;
		L.AddFloor();
		L.SpawnCrate(FVector(0.f, 0.f, 200.f));
		UHkLevelData* D = L.Data;
		D->StepPhysicsWorld(0.01f);
		D->StepPhysicsWorld(Frame);
		// Exact equality is meant: the bad frame must neither add to the 0.01 s already waiting
		// nor clear it.
		EXPECT_EQ(D->StepAccumulator, 0.01f);
		EXPECT_EQ(D->SimulatedTime, 0.f);
		D->StepPhysicsWorld(0.01f);
		EXPECT_EQ(D->SimulatedTime, HK_STEP_SECONDS) << "the next frame steps";
		EXPECT_NEAR(D->StepAccumulator, 0.02f - HK_STEP_SECONDS, 1e-6f);
	}
}

TEST(HkLevelData, WorldWithoutActorsConsumesTimeWithoutSteppingAndMarksEachStep)
{
	FPhysicsLevel L;
	KitPerformanceMonitor().Reset();
	// Three steps and a little more. Each consumed step leaves a start and an end mark, so three
	// steps give the six marks checked below.
	L.Data->StepPhysicsWorld(3.f * HK_STEP_SECONDS + 0.001f);
	// Simulated time stands still although the accumulator was drained, so the waiting time cannot
	// burst out as steps once an actor is added.
	EXPECT_EQ(L.Data->SimulatedTime, 0.f);
	EXPECT_LT(L.Data->StepAccumulator, HK_STEP_SECONDS);
	ASSERT_EQ(KitPerformanceMonitor().GetMarks().size(), 6u);
	EXPECT_STREQ(KitPerformanceMonitor().GetMarks()[0].Label, "TtVE:\tStep");
	EXPECT_STREQ(KitPerformanceMonitor().GetMarks()[1].Label, "Et");

	L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	KitPerformanceMonitor().Reset();
	L.Data->StepAccumulator = 0.f;
	L.Data->StepPhysicsWorld(HK_STEP_SECONDS);
	// The labels nest: five openings and five "Et" endings. The last two "Et" close Post Step
	// World and then Step, so the keyframe and transform updates all run inside the post-step
	// part.
	const char* Live[] = {"TtVE:\tStep", "TtVE:\tPost Step World", "TtVE:\tZero Keyframes", "Et", "TtVE:\tUpdate RigidBody TMs",
		"Et", "TtVE:\tUpdate Ragdoll TMs", "Et", "Et", "Et"};
	ASSERT_EQ(KitPerformanceMonitor().GetMarks().size(), 10u);
	for (int i = 0; i < 10; ++i) EXPECT_STREQ(KitPerformanceMonitor().GetMarks()[i].Label, Live[i]) << i;
}

TEST(HkLevelData, ActorListsKeepTheirRules)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	ASSERT_EQ(L.Data->RigidBodyActors.Num(), 1);
	L.Data->AddKeyframedActor(Crate);
	// Adding the same actor again must leave a single entry.
	L.Data->AddKeyframedActor(Crate);
	EXPECT_EQ(L.Data->KeyframedActors.Num(), 1);
	L.Data->StepPhysicsWorld(HK_STEP_SECONDS);
	EXPECT_EQ(L.Data->KeyframedActors.Num(), 0) << "a live step empties the list";

	AHkTestCrate* Dying = L.Spawn<AHkTestCrate>();
	// An actor marked for destruction is turned away by both lists, so the count of 1 below is
	// still the first crate alone.
	Dying->ActorFlags1 |= AF1_PendingDestroy;
	L.Data->AddRigidBodyActor(Dying);
	L.Data->AddKeyframedActor(Dying);
	EXPECT_EQ(L.Data->RigidBodyActors.Num(), 1);
	EXPECT_EQ(L.Data->KeyframedActors.Num(), 0);

	L.Data->AddKeyframedActor(Crate);
	// Leaving the rigid-body list takes the actor off the keyframed list too; otherwise the next
	// step would still visit it there.
	L.Data->RemoveRigidBodyActor(Crate);
	EXPECT_EQ(L.Data->RigidBodyActors.Num(), 0);
	EXPECT_EQ(L.Data->KeyframedActors.Num(), 0);
	// Puts the list back as SpawnCrate left it.
	L.Data->AddRigidBodyActor(Crate);
}

TEST(HkLevelData, KeyframedBodiesPlacedByHandLoseTheirVelocityAfterTheStep)
{
	FPhysicsLevel L;
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	L.Data->StepPhysicsWorld(HK_STEP_SECONDS);
	Crate->Location = FVector(60.f, 0.f, 200.f);
	// Moving the body by hand also enters its actor in KeyframedActors, which is how the step
	// knows whose velocity to clear.
	appHkSetBodyTransform(Crate);
	ASSERT_EQ(L.Data->KeyframedActors.Num(), 1);
	L.Data->StepPhysicsWorld(HK_STEP_SECONDS);
	// Covering 60 units in one step takes about 3600 units a second. Were that speed not cleared
	// after the step, the body would move on by as much in the next one.
	const KitVector V = L.BodyOf(Crate)->KitBody->GetLinearVelocity();
	EXPECT_EQ(V.X, 0.f);
	EXPECT_EQ(V.Z, 0.f);
	EXPECT_NEAR(Crate->Location.X, 60.f, 0.5f) << "the body reached the hand placement in one step and moved its actor there";
}

TEST(HkLevelData, DestroyReleasesTheWorldAndEveryListener)
{
	FPhysicsLevel L;
	// Counted before the crate exists, so listeners made elsewhere do not disturb the comparison.
	const size_t Listeners = GetEventListeners().size();
	L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	ASSERT_NE(L.Data->GetWorldFixedBody(), nullptr);
	EXPECT_GT(L.Data->GetKitMemoryUsage(), 0u);
	EXPECT_EQ(GetEventListeners().size(), Listeners + 1);
	L.Data->SetWorld(nullptr);
	EXPECT_EQ(GetEventListeners().size(), Listeners);
	EXPECT_EQ(L.Data->GetWorldFixedBody(), nullptr);
	// Stepping without a world must do nothing, and simulated time stays at zero.
	L.Data->StepPhysicsWorld(HK_STEP_SECONDS);
	EXPECT_EQ(L.Data->SimulatedTime, 0.f);
}

TEST(HkLevelData, AdoptingAWorldDeletesTheListenersOfTheOldOneOnly)
{
	FPhysicsLevel L;
	auto Ball = [](KitWorld* World) {
		KitShape* Shape = KitShape::CreateSphere(0.5f);
		KitBodyRecord Record;
		Record.Shape = Shape;
		KitRigidBody* Body = KitRigidBody::Create(Record);
		World->AddBody(Body);
		// The creation references of body and shape are given up here. The returned pointer is
		// then good only as long as the world holds the body.
		Body->RemoveReference();
		Shape->RemoveReference();
		return Body;
	};
	AHkTestCrate* Crate = L.SpawnCrate(FVector(0.f, 0.f, 200.f));
	KitRigidBody* OldBody = L.BodyOf(Crate)->KitBody;
	// Another level's world, and the world a load restores, each with a body heard by the crate.
	UHkLevelData* Other = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), L.Level);
	Other->SetWorld(new KitWorld(KitWorldSettings()));
	auto* OtherListener = new VortanEntityListener(Ball(Other->World), Crate);
	KitWorld* Restored = new KitWorld(KitWorldSettings());
	auto* RestoredListener = new VortanEntityListener(Ball(Restored), Crate);

	// Three worlds now have listeners, and two of those listeners name the same crate. Only the
	// body's world may decide which are deleted; going by actor would take the wrong ones too.
	L.Data->SetWorld(Restored);
	const std::vector<VortanEntityListener*>& All = GetEventListeners();
	// All is a reference, so each call searches the list as it stands then. Only addresses are
	// compared, so a listener that has already been deleted can be asked for.
	auto Has = [&](const VortanEntityListener* Listener) { return std::find(All.begin(), All.end(), Listener) != All.end(); };
	EXPECT_TRUE(Has(RestoredListener)) << "a body restored into the new world keeps its listener";
	EXPECT_TRUE(Has(OtherListener)) << "another level's bodies keep theirs";
	EXPECT_TRUE(OldBody->GetCollisionListeners().empty()) << "the old world's went with it";
	Other->SetWorld(nullptr);
	EXPECT_FALSE(Has(OtherListener));
	appHkTermBody(Crate);
}
