#include "PhysicsTestLevel.h"

#include "Anim/AnimTestSupport.h"
#include "PhysicsBoxModel.h"

#include "physics/Ragdoll/EHkSkeletalSystem.h"
#include "physics/Ragdoll/HkRagdollBuild.h"
#include "physics/World/HkTransforms.h"
#include "physics/World/VortanEntityListener.h"
#include "engine/Level/Brush.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/PhysicsConstants.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
	DWORD FloatWord(FLOAT F)
	{
		DWORD W;
		std::memcpy(&W, &F, sizeof(W));
		return W;
	}
	void PutVector(DWORD* W, const FVector& V)
	{
		W[0] = FloatWord(V.X);
		W[1] = FloatWord(V.Y);
		W[2] = FloatWord(V.Z);
	}

	// A chain of four bones 20 apart along X: a root, then three bones with a box body each
	// centred halfway to the next bone, joined one to the next.
	USkeletalMesh* RagdollMesh(FLOAT H = 5.f)
	{
		USkeletalMesh* Mesh = animtest::ChainMesh({TEXT("Root"), TEXT("Pelvis"), TEXT("Spine"), TEXT("Head")}, 20.f);
		for (INT Bone = 1; Bone <= 3; ++Bone)
		{
			FRagdollBody B;
			B.Words[0] = Bone;
			PutVector(B.Words + 1, FVector(10.f, 0.f, 0.f));
			PutVector(B.Words + 4, FVector(9.f, H, H));
			Mesh->RagdollBodies.AddItem(B);
		}
		for (INT Joint = 0; Joint < 2; ++Joint)
		{
			FRagdollJointA J;
			J.Words[0] = Joint;
			J.Words[1] = Joint + 1;
			PutVector(J.Words + 2, FVector(10.f, 0.f, 0.f));
			PutVector(J.Words + 5, FVector(-10.f, 0.f, 0.f));
			PutVector(J.Words + 8, FVector(1.f, 0.f, 0.f));
			PutVector(J.Words + 11, FVector(0.f, 1.f, 0.f));
			PutVector(J.Words + 14, FVector(1.f, 0.f, 0.f));
			PutVector(J.Words + 17, FVector(0.f, 1.f, 0.f));
			J.Words[20] = FloatWord(-0.4f);
			J.Words[21] = FloatWord(0.4f);
			J.Words[22] = FloatWord(0.6f);
			Mesh->RagdollJointsA.AddItem(J);
		}
		return Mesh;
	}

	struct FRagdollLevel : FPhysicsLevel
	{
		USkeletalMesh* Mesh = RagdollMesh();
		AActor* Body;
		UEHkSkeletalSystem* System = nullptr;
		USkeletalMeshInstance* Instance = nullptr;

		// The ragdoll's actor is a crate, or one of Class.
		explicit FRagdollLevel(UClass* Class = AHkTestCrate::StaticClass())
		{
			Body = ConstructObject<AActor>(Class, Level);
			Level->Adopt(Body);
			Body->Location = FVector(0.f, 0.f, 100.f);
			Body->AttachBoneIndex = INDEX_NONE;
			AddFloor();
			Body->Mesh = Mesh;
			Body->CollisionRadius = 30.f;
			Body->CollisionHeight = 60.f;
			System = ConstructObject<UEHkSkeletalSystem>(UEHkSkeletalSystem::StaticClass(), Level);
			System->OwnerActor = Body;
			appHkSetPhysicsObject(Body, System);
			// Actors keep their mesh instances, as the game's start-up links them.
			appInstallActorLinks();
			Instance = appHkSkeletalInstanceOf(Body);
			Pose();
		}
		~FRagdollLevel()
		{
			if (System->SceneIndex) appHkTermBody(Body);
		}
		// The chain's reference pose, built this frame, with the mesh at the actor.
		void Pose()
		{
			const INT Count = Mesh->Bones.Num();
			Instance->LocalFrames.Empty();
			Instance->BoneFrames.Empty();
			Instance->JointPositions.Empty();
			Instance->BoneFlags.Empty();
			for (INT b = 0; b < Count; ++b)
			{
				const FCoords F(FVector(20.f * b, 0.f, 0.f), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
				Instance->LocalFrames.AddItem(F);
				Instance->BoneFrames.AddItem(F);
				Instance->JointPositions.AddItem(F.Origin);
				Instance->BoneFlags.AddItem(0);
			}
			Instance->MeshToWorld = FCoords(Body->Location, FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
			Instance->LastDelta = 0.f;
			Instance->LastFrameStamp = static_cast<SQWORD>(appEngineFrameCounter());
		}
		UBOOL GoLimp()
		{
			Body->Physics = PM_Ragdoll;
			return appHkInitBody(Body, 0);
		}
		void Run(INT Frames)
		{
			for (INT i = 0; i < Frames; ++i)
			{
				Instance->LastFrameStamp = static_cast<SQWORD>(appEngineFrameCounter());
				Data->StepPhysicsWorld(1.f / 60.f);
			}
		}
		KitRigidBody* BodyAt(INT Ordinal) { return Instance->RagdollBodyList(Ordinal).Body; }
	};
}

TEST(Ragdoll, BodyMassesFollowTheTableAndBodiesPastItWeighAsItsLast)
{
	const std::pair<INT, FLOAT> Cases[] = {{0, 8.f}, {3, 10.f}, {4, 4.f}, {9, 2.f}, {10, 2.f}, {16, 3.f}, {17, 3.f}, {40, 3.f}};
	for (const auto& [Ordinal, Mass] : Cases) EXPECT_FLOAT_EQ(appHkRagdollBodyMass(Ordinal), Mass) << Ordinal;
}

TEST(Ragdoll, GoingLimpMakesABodyPerRecordAndRegistersThemUnderTheBoneNames)
{
	FRagdollLevel L;
	L.Body->ActorFlags3 |= AF3_CollideWorld;
	ASSERT_TRUE(L.GoLimp());
	ASSERT_EQ(L.Instance->RagdollBodyList.Num(), 3);
	for (INT i = 0; i < 3; ++i)
	{
		EXPECT_EQ(L.Instance->RagdollBodyList(i).Bone, i + 1);
		const KitBodyRecord R = L.BodyAt(i)->GetRecord();
		EXPECT_FLOAT_EQ(R.Mass, appHkRagdollBodyMass(i));
		EXPECT_FLOAT_EQ(R.LinearDamping, 0.05f);
		EXPECT_EQ(R.FilterWord, HK_RAGDOLL_LAYER);
		// The bone's origin in the world plus the record's offset, in metres.
		EXPECT_NEAR(R.Position.X, (20.f * (i + 1) + 10.f) * 0.01f, 1e-5f);
		EXPECT_NEAR(R.Position.Z, 1.f, 1e-5f);
		EXPECT_EQ(L.BodyAt(i)->GetWorld(), L.Data->World);
		// An actor at rest gives its bodies no speed.
		EXPECT_FLOAT_EQ(R.LinearVelocity.Dot(R.LinearVelocity), 0.f);
	}
	EXPECT_EQ(L.Instance->RagdollConstraints.Num(), 2);
	EXPECT_EQ(L.Data->World->GetConstraints().size(), 2u);
	EXPECT_EQ(L.System->SceneIndex, L.Data->Scenes.Num());
	EXPECT_EQ(L.Data->FindSceneBody(TEXT("spine"), L.System->SceneIndex), L.BodyAt(1));
	EXPECT_EQ(L.Data->FindSceneBodyByTag(3, L.System->SceneIndex), L.BodyAt(2));
	EXPECT_EQ(L.System->FirstBone, 1);
	EXPECT_EQ(L.System->LastBone, 3);
	for (INT b = 0; b < 4; ++b) EXPECT_TRUE(L.Instance->BoneFlags(b) & 4) << b;
	EXPECT_FALSE(L.Body->HasFlag3(AF3_CollideWorld));
	EXPECT_EQ(L.Body->ChannelResponse[0], 0);
	EXPECT_EQ(L.Body->ChannelResponse[2], 0);
	EXPECT_EQ(L.Body->ChannelResponse[3], 3);
	EXPECT_FLOAT_EQ(L.Body->CollisionHeight, 15.f);
	EXPECT_EQ(L.Data->RagdollActors.Num(), 1);
	// Going limp again while the ragdoll exists changes nothing.
	EXPECT_TRUE(appHkInitBody(L.Body, 0));
	EXPECT_EQ(L.Instance->RagdollBodyList.Num(), 3);
}

TEST(Ragdoll, BodiesStartWithTheBonesSpeedCappedAt300AndTheActorsOwn)
{
	struct FCase
	{
		FLOAT Moved, Delta;
		FVector ActorVelocity;
		FLOAT WantX, WantZ;
	};
	const FCase Cases[] = {
		{10.f, 0.01f, FVector(0, 0, 0), 300.f, 0.f},
		{1.f, 0.01f, FVector(0, 0, 0), 100.f, 0.f},
		{10.f, 0.f, FVector(0, 0, -50.f), 0.f, -50.f},
		{1.f, 0.01f, FVector(0, 0, -50.f), 100.f, -50.f},
	};
	for (const FCase& C : Cases)
	{
		FRagdollLevel L;
		L.Body->Velocity = C.ActorVelocity;
		// Each bone stood Moved further back along X at the previous build.
		for (INT b = 0; b < L.Instance->JointPositions.Num(); ++b) L.Instance->JointPositions(b).X -= C.Moved;
		// The body centres lie 10 past the bones: the distance runs to them from the old bone origins.
		for (INT b = 0; b < L.Instance->JointPositions.Num(); ++b) L.Instance->JointPositions(b).X += 10.f;
		L.Instance->LastDelta = C.Delta;
		ASSERT_TRUE(L.GoLimp());
		const KitVector V = L.BodyAt(0)->GetRecord().LinearVelocity;
		EXPECT_NEAR(V.X * 100.f, C.WantX, 0.5f) << C.Moved << " in " << C.Delta;
		EXPECT_NEAR(V.Z * 100.f, C.WantZ, 0.5f) << C.Moved << " in " << C.Delta;
	}
}

TEST(Ragdoll, AFallenRagdollComesToRestOnTheFloorWithItsBonesPosed)
{
	FRagdollLevel L;
	ASSERT_TRUE(L.GoLimp());
	L.Run(240);
	for (INT i = 0; i < 3; ++i)
	{
		const KitVector P = L.BodyAt(i)->GetPosition();
		// Half a box (5 units and the 1-unit radius) above the floor.
		EXPECT_NEAR(P.Z * 100.f, 6.f, 1.5f) << i;
		const KitVector V = L.BodyAt(i)->GetLinearVelocity();
		EXPECT_LT(std::sqrt(V.Dot(V)), 0.05f) << i;
	}
	// The joints kept the limbs together.
	const KitVector Gap = L.BodyAt(1)->GetPosition() - L.BodyAt(0)->GetPosition();
	EXPECT_NEAR(std::sqrt(Gap.Dot(Gap)) * 100.f, 20.f, 2.f);
	// The actor followed its root bone down, and every bone has its body's pose.
	EXPECT_LT(L.Body->Location.Z, 10.f);
	ASSERT_EQ(L.Instance->BoneControllersA.Num(), 3);
	for (INT i = 0; i < 3; ++i)
	{
		const FBoneController& C = L.Instance->BoneControllersA(i);
		EXPECT_EQ(C.ControlFlags, DWORD(BCF_Rotation | BCF_Location));
		EXPECT_FLOAT_EQ(C.RotationAlpha, 1.f);
		EXPECT_NEAR(C.Location.Z, 6.f, 1.5f) << i;
	}
}

TEST(Ragdoll, EndingTheRagdollTakesItsBodiesAwayAndTheNextOneTakesANewSceneRecord)
{
	FRagdollLevel L;
	ASSERT_TRUE(L.GoLimp());
	L.Run(5);
	const INT First = L.System->SceneIndex;
	L.Body->SetPhysics(PM_None, nullptr, FVector(0.f, 0.f, 1.f));
	EXPECT_EQ(L.System->SceneIndex, 0);
	EXPECT_EQ(L.System->EndedFirstBone, 2);
	EXPECT_EQ(L.Instance->RagdollBodyList.Num(), 0);
	EXPECT_EQ(L.Instance->RagdollConstraints.Num(), 0);
	EXPECT_TRUE(L.Data->World->GetConstraints().empty());
	EXPECT_EQ(L.Data->RagdollActors.Num(), 0);
	EXPECT_TRUE(L.Body->HasFlag3(AF3_CollideWorld));
	EXPECT_FALSE(L.Instance->BoneFlags(1) & 4);
	EXPECT_EQ(L.Data->Scenes(First - 1).Bodies.Num(), 0);
	// Only the floor is left in the world.
	EXPECT_EQ(L.Data->World->GetBodies().size(), 1u);

	L.Pose();
	L.Body->SetPhysics(PM_Ragdoll, nullptr, FVector(0.f, 0.f, 1.f));
	EXPECT_EQ(L.System->SceneIndex, First + 1);
	EXPECT_EQ(L.Data->Scenes.Num(), First + 1);
}

TEST(Ragdoll, QueuedPushesReachTheirBodiesAndBadIndicesAreDropped)
{
	FRagdollLevel L;
	ASSERT_TRUE(L.GoLimp());
	FBodyImpulse Good;
	Good.Body = 2;
	Good.Impulse = FVector(0.f, 500.f, 0.f);
	FBodyImpulse Bad;
	Bad.Body = 7;
	Bad.Impulse = FVector(0.f, 9000.f, 0.f);
	L.Instance->PendingBodyImpulses.AddItem(Bad);
	L.Instance->PendingBodyImpulses.AddItem(Good);
	L.Instance->PendingBodyOffsets.AddItem(Bad);
	appHkStepInstanceRagdoll(L.Instance, L.Body, L.Data, HK_STEP_SECONDS);
	EXPECT_EQ(L.Instance->PendingBodyImpulses.Num(), 0);
	EXPECT_EQ(L.Instance->PendingBodyOffsets.Num(), 0);
	// 5 kit units of impulse on the third body's 8 kg.
	EXPECT_NEAR(L.BodyAt(2)->GetLinearVelocity().Y, 0.625f, 1e-4f);
	EXPECT_FLOAT_EQ(L.BodyAt(0)->GetLinearVelocity().Y, 0.f);
}

TEST(Ragdoll, SwitchedOffPairsComeBackOnlyWhenTheirSecondBodyStartsNoOtherPair)
{
	FRagdollLevel L;
	// A restored snapshot brings two pairs: 0-1 and 1-2. Body 1 starts the second pair, so the first stays.
	USkeletalMeshInstance::FRagdollPairEntry P01{0, 1}, P12{1, 2}, Stray{0, 9};
	L.Instance->NoCollidePairs.AddItem(P01);
	L.Instance->NoCollidePairs.AddItem(P12);
	L.Instance->NoCollidePairs.AddItem(Stray);
	ASSERT_TRUE(L.GoLimp());
	// A pair naming a body the ragdoll lacks is dropped; the others put their first body apart.
	ASSERT_EQ(L.Instance->NoCollidePairs.Num(), 2);
	EXPECT_EQ(L.BodyAt(0)->GetFilterWord(), HK_RAGDOLL_APART_LAYER);
	EXPECT_EQ(L.BodyAt(1)->GetFilterWord(), HK_RAGDOLL_APART_LAYER);
	appHkStepInstanceRagdoll(L.Instance, L.Body, L.Data, HK_STEP_SECONDS);
	// Nothing blocks the lines, but 0-1 is looked at while body 1 still starts 1-2: only 1-2 goes this step.
	ASSERT_EQ(L.Instance->NoCollidePairs.Num(), 1);
	EXPECT_EQ(L.Instance->NoCollidePairs(0).BodyA, 0);
	EXPECT_EQ(L.BodyAt(1)->GetFilterWord(), HK_RAGDOLL_LAYER);
	EXPECT_EQ(L.BodyAt(0)->GetFilterWord(), HK_RAGDOLL_APART_LAYER);
	appHkStepInstanceRagdoll(L.Instance, L.Body, L.Data, HK_STEP_SECONDS);
	EXPECT_EQ(L.Instance->NoCollidePairs.Num(), 0);
	EXPECT_EQ(L.BodyAt(0)->GetFilterWord(), HK_RAGDOLL_LAYER);
}

namespace
{
	// A volume whose brush is the solid box Where, its bounding box that box.
	AVolume* FluidVolume(ULevel* Level, const FBox& Where)
	{
		AVolume* V = ConstructObject<AVolume>(AVolume::StaticClass(), Level);
		UModel* Brush = ConstructObject<UModel>(UModel::StaticClass(), Level);
		physicstest::BuildBoxModel(*Brush, FBox(FVector(-4000, -4000, -4000), FVector(4000, 4000, 4000)), {Where});
		Brush->BoundingBox = Where;
		V->Brush = Brush;
		return V;
	}
}

// Water whose surface is at Z 0; the first body is put at Z with a kit speed of (1, 0, -1), the
// others high above. Steps of half a second on the first body's 8 kg: a lift of L engine units
// adds L x 0.01 x 0.5 / 8 to its upward speed before the fluid takes a tenth of it.
TEST(Ragdoll, BodiesInTheFirstFluidVolumeMeetingTheBoundsFloatByTheSquareOfTheirDepth)
{
	const FBox Water(FVector(-500, -500, -500), FVector(500, 500, 0));
	const FBox Far(FVector(3000, 3000, -500), FVector(3500, 3500, 0));
	// A pond the bounds meet whose brush holds none of the bodies.
	const FBox Puddle(FVector(50, 50, -500), FVector(500, 500, 0));
	struct FCase
	{
		const char* Name;
		std::vector<FBox> Volumes;
		FVector At;
		FLOAT Lift; // engine units; < 0: the body is left as it was
	};
	const FCase Cases[] = {
		{"at the surface: depth 12 lifts 2880", {Water}, FVector(0, 0, 0), 2880.f},
		{"12 below: 11520 is shortened to 10000", {Water}, FVector(0, 0, -12.f), 10000.f},
		{"just under the float height: depth 1", {Water}, FVector(0, 0, 11.f), 20.f},
		{"at the float height: dry", {Water}, FVector(0, 0, 12.f), -1.f},
		{"beside the water, its point outside the brush", {Water}, FVector(600, 0, 0), -1.f},
		{"a volume the bounds miss is passed over", {Far, Water}, FVector(0, 0, 0), 2880.f},
		{"the first volume met is the only one tried", {Puddle, Water}, FVector(0, 0, 0), -1.f},
		{"no fluid volumes", {}, FVector(0, 0, 0), -1.f},
	};
	for (const FCase& C : Cases)
	{
		FRagdollLevel L;
		L.Mesh->BoundingBox = FBox(FVector(-100, -100, -150), FVector(100, 100, 50));
		L.Body->LevelInfo = L.Info;
		L.Info->FluidVolumes.Empty();
		for (const FBox& B : C.Volumes) L.Info->FluidVolumes.AddItem(FluidVolume(L.Level, B));
		ASSERT_TRUE(L.GoLimp());
		for (INT b = 0; b < 3; ++b)
		{
			KitRigidBody* Body = L.BodyAt(b);
			const FVector At = b == 0 ? C.At : FVector(0, 0, 1000.f);
			Body->SetTransform(HkToKit(At), Body->GetRotation());
			Body->SetLinearVelocity(KitVector(1.f, 0.f, -1.f));
		}
		appHkStepInstanceRagdoll(L.Instance, L.Body, L.Data, 0.5f);
		const KitVector V = L.BodyAt(0)->GetLinearVelocity();
		if (C.Lift < 0.f)
		{
			EXPECT_FLOAT_EQ(V.X, 1.f) << C.Name;
			EXPECT_FLOAT_EQ(V.Z, -1.f) << C.Name;
		}
		else
		{
			EXPECT_NEAR(V.X, 0.9f, 1e-5f) << C.Name;
			EXPECT_NEAR(V.Z, 0.9f * (-1.f + C.Lift * 0.01f * 0.5f / 8.f), 1e-4f) << C.Name;
		}
		// The bodies above the water keep their speed.
		EXPECT_FLOAT_EQ(L.BodyAt(1)->GetLinearVelocity().Z, -1.f) << C.Name;
	}
}

// A pawn holding its ragdoll still skips the whole step (its queue stays) only when its flag asks
// for the hold and its query grants it.
TEST(Ragdoll, AHeldPawnRagdollSkipsItsStep)
{
	struct FCase
	{
		UBOOL bFlag, bHolds, bSkipped;
	};
	const FCase Cases[] = {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
	for (const FCase& C : Cases)
	{
		FRagdollLevel L(AHkHoldingPawn::StaticClass());
		AHkHoldingPawn* Pawn = static_cast<AHkHoldingPawn*>(L.Body);
		Pawn->bHolds = C.bHolds;
		if (C.bFlag) Pawn->PawnFlags |= PF_RagdollHoldAsked;
		ASSERT_TRUE(L.GoLimp());
		L.Instance->PendingBodyImpulses.AddItem(FBodyImpulse{1, FVector(0, 0, 100.f)});
		appHkStepInstanceRagdoll(L.Instance, L.Body, L.Data, HK_STEP_SECONDS);
		EXPECT_EQ(L.Instance->PendingBodyImpulses.Num(), C.bSkipped ? 1 : 0) << C.bFlag << C.bHolds;
		EXPECT_EQ(L.BodyAt(1)->GetLinearVelocity().Z > 0.f, !C.bSkipped) << C.bFlag << C.bHolds;
	}
}

// Copying the bodies to the bones slows a body past 12 m/s to 12 m/s, and gives the actor the
// root's move over the frame as its velocity, each axis held to 900.
TEST(Ragdoll, BonesFollowBodiesSlowedTo12MetresASecondAndTheActorsSpeedIsHeldTo900)
{
	struct FCase
	{
		FLOAT Speed, Moved, Dt, WantSpeed, WantVelocityX;
	};
	const FCase Cases[] = {
		{15.f, 30.f, 0.02f, 12.f, 900.f},
		{10.f, -9.f, 0.02f, 10.f, -450.f},
		{12.f, 30.f, 0.f, 12.f, 0.f},
	};
	for (const FCase& C : Cases)
	{
		FRagdollLevel L;
		ASSERT_TRUE(L.GoLimp());
		// The first copy brings the actor to its root bone.
		L.System->SyncPhysToBones(L.Body, 1.f);
		KitRigidBody* Root = L.BodyAt(0);
		Root->SetTransform(Root->GetPosition() + HkToKit(FVector(C.Moved, 0.f, 0.f)), Root->GetRotation());
		Root->SetLinearVelocity(KitVector(0.f, C.Speed * 0.6f, C.Speed * 0.8f));
		L.System->SyncPhysToBones(L.Body, C.Dt);
		const KitVector V = Root->GetLinearVelocity();
		EXPECT_NEAR(std::sqrt(V.Dot(V)), C.WantSpeed, 1e-4f) << C.Speed;
		EXPECT_NEAR(V.Z / V.Y, 0.8f / 0.6f, 1e-4f) << "the direction is kept";
		EXPECT_NEAR(L.Body->Velocity.X, C.WantVelocityX, 0.5f) << C.Moved << " in " << C.Dt;
	}
}

TEST(Ragdoll, JointMotorsEaseTowardTheRecordAndAPeriodWithinTenStays)
{
	FRagdollLevel L;
	FRagdollJointA& J = L.Mesh->RagdollJointsA(0);
	J.Words[23] = FloatWord(1.f);   // strength at the start
	J.Words[24] = FloatWord(0.05f); // the motor's period starts at 1 / 0.05 = 20, whose reciprocal is eased
	J.Words[25] = FloatWord(5.f);   // strength target, at rate 2 a second
	J.Words[27] = FloatWord(-2.f);
	J.Words[26] = FloatWord(100.f); // reciprocal period target, at rate 60 a second
	J.Words[28] = FloatWord(60.f);
	FRagdollJointA& K = L.Mesh->RagdollJointsA(1);
	K.Words[24] = FloatWord(0.1f);  // period 10, reciprocal 0.1
	K.Words[26] = FloatWord(5.f);   // within 10 of the reciprocal
	K.Words[28] = FloatWord(60.f);
	ASSERT_TRUE(L.GoLimp());
	const KitMotor* M = L.Instance->RagdollConstraints(0)->GetInfo().Motor;
	const KitMotor* N = L.Instance->RagdollConstraints(1)->GetInfo().Motor;
	ASSERT_NE(M, nullptr);
	EXPECT_FLOAT_EQ(M->Strength, 1.f);
	EXPECT_FLOAT_EQ(M->Period, 20.f);
	appHkStepInstanceRagdoll(L.Instance, L.Body, L.Data, 0.5f);
	EXPECT_FLOAT_EQ(M->Strength, 2.f);
	EXPECT_NEAR(1.f / M->Period, 0.05f + 30.f, 1e-3f);
	EXPECT_FLOAT_EQ(N->Period, 10.f);
}

// Tables as a damaged mesh package could hold them: every word of every record
// scrambled (ordinals far out, floats huge, tiny, negative or raw bits). The
// ragdoll is built or refused, stepped for a second, and its actor and bones
// never take a value that is no number.
TEST(Ragdoll, ScrambledTablesNeverPutAValueThatIsNoNumberIntoTheActorOrItsBones)
{
	DWORD Seed = 12345u;
	auto Next = [&Seed]() {
		Seed = Seed * 1664525u + 1013904223u;
		return Seed;
	};
	const FLOAT Scales[] = {0.f, 1.e-30f, 0.5f, 30.f, 1.e4f, 1.e18f, 3.e38f};
	auto Scramble = [&](DWORD& W) {
		switch (Next() % 4)
		{
		case 0: W = Next() % 8; break;                 // an ordinal near the bone count
		case 1: W = Next(); break;                     // raw bits
		default:
		{
			const FLOAT Sign = (Next() & 1) ? -1.f : 1.f;
			W = FloatWord(Sign * Scales[Next() % (sizeof(Scales) / sizeof(Scales[0]))] * static_cast<FLOAT>(Next() % 1000) / 999.f);
		}
		}
	};
	for (INT Round = 0; Round < 150; ++Round)
	{
		FRagdollLevel L;
		for (FRagdollBody& B : L.Mesh->RagdollBodies)
			for (DWORD& W : B.Words)
				if (Next() % 3 == 0) Scramble(W);
		for (FRagdollJointA& J : L.Mesh->RagdollJointsA)
			for (DWORD& W : J.Words)
				if (Next() % 3 == 0) Scramble(W);
		FRagdollJointB JB;
		for (DWORD& W : JB.Words) Scramble(W);
		L.Mesh->RagdollJointsB.AddItem(JB);
		FRagdollPair P;
		for (DWORD& W : P.Words) Scramble(W);
		L.Mesh->RagdollPairs.AddItem(P);
		if (!L.GoLimp()) continue;
		L.Run(60);
		const FVector& At = L.Body->Location;
		ASSERT_TRUE(std::isfinite(At.X) && std::isfinite(At.Y) && std::isfinite(At.Z)) << "round " << Round;
		ASSERT_TRUE(std::isfinite(L.Body->Velocity.X) && std::isfinite(L.Body->Velocity.Z)) << "round " << Round;
		for (const FBoneController& C : L.Instance->BoneControllersA)
		{
			ASSERT_TRUE(std::isfinite(C.Location.X) && std::isfinite(C.Location.Y) && std::isfinite(C.Location.Z)) << "round " << Round;
		}
	}
}

// A body's offset from its bone as the build and the bone posing both read it.
TEST(Ragdoll, ABodysOffsetReadsAsNoNumberOrPastTheLargestBodyAsTheNearestItCanBe)
{
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	const FLOAT Inf = std::numeric_limits<FLOAT>::infinity();
	struct FCase
	{
		FVector Stored, Read;
	};
	const FCase Cases[] = {
		{FVector(10.f, -5.f, 0.5f), FVector(10.f, -5.f, 0.5f)},
		{FVector(1000.f, -1000.f, 0.f), FVector(1000.f, -1000.f, 0.f)},
		{FVector(1000.5f, -2.e38f, 3.e38f), FVector(1000.f, -1000.f, 1000.f)},
		{FVector(NaN, 4.f, -Inf), FVector(0.f, 4.f, 0.f)},
	};
	for (const FCase& C : Cases)
	{
		DWORD W[3];
		PutVector(W, C.Stored);
		EXPECT_EQ(appHkRagdollOffset(W), C.Read) << C.Stored.X << " " << C.Stored.Y << " " << C.Stored.Z;
	}
}

namespace
{
	// The pawn class's standing height, as its defaults give it, for one test.
	struct FStandingHeight
	{
		AActor* Defaults = static_cast<AActor*>(ATestEventPawn::StaticClass()->GetDefaultObject());
		FLOAT Kept = Defaults->CollisionHeight;
		explicit FStandingHeight(FLOAT Height) { Defaults->CollisionHeight = Height; }
		~FStandingHeight() { Defaults->CollisionHeight = Kept; }
	};

	// A pawn of radius 20, 60 high standing and 30 crouched, fallen as a ragdoll for half a second.
	struct FFallenPawn : FRagdollLevel
	{
		FStandingHeight Standing{60.f};
		APawn* Pawn;
		FFallenPawn() : FRagdollLevel(ATestEventPawn::StaticClass()), Pawn(static_cast<APawn*>(Body))
		{
			Pawn->ActorFlags2 |= AF2_IsPawn;
			Pawn->CollisionRadius = 20.f;
			Pawn->CollisionHeight = 60.f;
			Pawn->CrouchHeight = 30.f;
		}
		void Fall()
		{
			ASSERT_TRUE(GoLimp());
			Run(30);
			ASSERT_EQ(Pawn->CollisionHeight, 15.f) << "a ragdoll's cylinder is low";
		}
	};
}

// Ended with a teleport, the ragdoll's bodies go and the actor is put where it is told,
// turned as it is told; the bones keep the pose they fell in as their local pose.
TEST(Ragdoll, EndingWithATeleportPutsTheActorThereAndKeepsTheFallenPoseAsTheLocalPose)
{
	FRagdollLevel L;
	ASSERT_TRUE(L.GoLimp());
	L.Run(30);
	const INT Count = L.Mesh->Bones.Num();
	L.Instance->CachedRotations.Empty();
	L.Instance->CachedPositions.Empty();
	L.Instance->AddPositions.Empty();
	for (INT b = 0; b < Count; ++b)
	{
		L.Instance->CachedRotations.AddItem(FQuaternion(0, 0, 0, 1));
		L.Instance->CachedPositions.AddItem(FVector(1, 2, 3));
		L.Instance->AddPositions.AddItem(FVector(4, 5, 6));
	}
	// The fallen pose: the spine bent a quarter turn about Z at the pelvis, the head straight on.
	L.Instance->BoneFrames(2) = FCoords(FVector(20.f, 0.f, 0.f), FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, 0, 1));
	L.Instance->BoneFrames(3) = FCoords(FVector(20.f, 20.f, 0.f), FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, 0, 1));
	L.Instance->BoneFrames(1) = FCoords(FVector(0.f, 0.f, 0.f), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));

	appHkEndRagdoll(L.Body, 1, FVector(300.f, 0.f, 80.f), FRotator(0, 16384, 0));
	EXPECT_EQ(L.System->SceneIndex, 0);
	EXPECT_EQ(L.Instance->RagdollBodyList.Num(), 0);
	EXPECT_EQ(L.Body->Location, FVector(300.f, 0.f, 80.f));
	EXPECT_EQ(L.Body->Rotation.Yaw, 16384);
	EXPECT_EQ(L.Instance->CachedPositions(0), FVector(1, 2, 3)) << "the root keeps its own";
	EXPECT_EQ(L.Instance->AddPositions(0), FVector(4, 5, 6));
	struct FBone
	{
		INT Bone;
		FVector Position;
		FLOAT QuatZ, QuatW;
	};
	const FLOAT Half = std::sqrt(0.5f);
	const FBone Expected[] = {
		{1, FVector(0.f, 0.f, 0.f), 0.f, 1.f},
		{2, FVector(20.f, 0.f, 0.f), Half, Half},
		{3, FVector(20.f, 0.f, 0.f), 0.f, 1.f},
	};
	for (const FBone& E : Expected)
	{
		const FVector P = L.Instance->CachedPositions(E.Bone);
		EXPECT_NEAR(P.X, E.Position.X, 1e-3f) << E.Bone;
		EXPECT_NEAR(P.Y, E.Position.Y, 1e-3f) << E.Bone;
		EXPECT_NEAR(P.Z, E.Position.Z, 1e-3f) << E.Bone;
		const FQuaternion Q = L.Instance->CachedRotations(E.Bone);
		EXPECT_NEAR(std::fabs(Q.Z), E.QuatZ, 1e-3f) << E.Bone;
		EXPECT_NEAR(std::fabs(Q.W), E.QuatW, 1e-3f) << E.Bone;
		EXPECT_EQ(L.Instance->AddPositions(E.Bone), FVector(0.f, 0.f, 0.f)) << E.Bone;
	}
}

// A pawn stands up by the spot it is given: standing when there is room, crouched under a
// low roof or when it was crouched, and where it lies when there is no room at all.
TEST(Ragdoll, APawnStandsUpStandingOrCrouchedWhereThereIsRoomAndStaysWhereThereIsNone)
{
	struct FCase
	{
		const char* What;
		FLOAT RoofBottom; // 0: no roof
		UBOOL bWasCrouched;
		UBOOL bStands, bCrouched;
		FLOAT Z;
	};
	const FCase Cases[] = {
		{"open floor", 0.f, 0, 1, 0, 61.f},
		{"a roof too low to stand", 100.f, 0, 1, 1, 31.f},
		{"a roof the crouched head just clears", 64.f, 0, 1, 1, 31.f},
		{"crouched before, open floor", 0.f, 1, 1, 1, 31.f},
		{"a roof on the floor", 5.f, 0, 0, 0, 0.f},
	};
	for (const FCase& C : Cases)
	{
		FFallenPawn L;
		if (C.bWasCrouched) L.Pawn->PawnFlags |= PF_IsCrouched;
		ASSERT_NO_FATAL_FAILURE(L.Fall()) << C.What;
		if (C.RoofBottom > 0.f) L.Level->AddBox(FVector(-500.f, -500.f, C.RoofBottom), FVector(500.f, 500.f, C.RoofBottom + 100.f));
		const FVector Lying = L.Pawn->Location;
		const FVector Root = L.Instance->GetBoneLocation(0, 0);
		// Where it gets up: by the body, a little to the side of its root bone, 16 above the floor.
		const FVector At(Root.X, Root.Y + 50.f, 16.f);
		appHkEndRagdoll(L.Pawn, 0, At, FRotator(0, 0, 0));
		EXPECT_EQ(L.System->SceneIndex, 0) << C.What;
		if (!C.bStands)
		{
			EXPECT_EQ(L.Pawn->Location, Lying) << C.What;
			EXPECT_EQ(L.Pawn->CollisionHeight, 15.f) << C.What;
			continue;
		}
		EXPECT_NEAR(L.Pawn->Location.X, At.X, 1e-3f) << C.What;
		EXPECT_NEAR(L.Pawn->Location.Y, At.Y, 1e-3f) << C.What;
		EXPECT_NEAR(L.Pawn->Location.Z, C.Z, 0.2f) << C.What;
		EXPECT_EQ(L.Pawn->CollisionHeight, C.bCrouched ? 30.f : 60.f) << C.What;
		EXPECT_EQ(L.Pawn->IsCrouched(), C.bCrouched) << C.What;
		EXPECT_EQ(L.Pawn->PrePivot.Z, C.bCrouched ? 30.f : 0.f) << C.What;
		EXPECT_NEAR(L.Pawn->Rotation.Yaw & 0xFFFF, 16384, 2) << C.What << ": facing from its root toward the spot";
		EXPECT_EQ(L.Pawn->Rotation.Pitch, 0) << C.What;
	}
}

// A spot that is no number, teleported to or stood up by, leaves the actor where it lay.
TEST(Ragdoll, EndingAtASpotThatIsNoNumberLeavesTheActorWhereItLay)
{
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	for (const UBOOL bTeleport : {UBOOL(1), UBOOL(0)})
	{
		FFallenPawn L;
		ASSERT_NO_FATAL_FAILURE(L.Fall());
		const FVector Lying = L.Pawn->Location;
		appHkEndRagdoll(L.Pawn, bTeleport, FVector(0.f, NaN, 10.f), FRotator(0, 0, 0));
		EXPECT_EQ(L.System->SceneIndex, 0) << bTeleport;
		EXPECT_EQ(L.Pawn->Location, Lying) << bTeleport;
	}
}

namespace
{
	// What a loaded game leaves of a ragdoll: the instance's snapshot keeps no pointers, so its
	// lists are empty; the world and the scene record hold the bodies and joints again by their
	// stored names, with no listener and with shapes that know no actor.
	void ForgetAsALoadDoes(FRagdollLevel& L)
	{
		for (INT i = 0; i < L.Instance->RagdollBodyList.Num(); ++i)
		{
			KitRigidBody* Body = L.BodyAt(i);
			DeleteEventListenersOf(Body);
			Body->GetShape()->SetUserData(nullptr);
			Body->RemoveReference();
		}
		for (INT i = 0; i < L.Instance->RagdollConstraints.Num(); ++i) L.Instance->RagdollConstraints(i)->RemoveReference();
		L.Instance->RagdollBodyList.Empty();
		L.Instance->RagdollConstraints.Empty();
	}
}

TEST(Ragdoll, ALoadedGameGivesTheRagdollItsBodiesAndJointsBackAndPutsASleepingOneToSleep)
{
	// Only a pawn's ragdoll is put to sleep by the load.
	const struct
	{
		const char* What;
		UBOOL bAwake, bPawn, bActiveAfter;
	} Cases[] = {{"an awake pawn", 1, 1, 1}, {"a sleeping pawn", 0, 1, 0}, {"a sleeping crate", 0, 0, 1}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		const UBOOL bAwake = C.bAwake;
		FRagdollLevel L;
		if (C.bPawn) L.Body->ActorFlags2 |= AF2_IsPawn;
		// The load walks the level's actors.
		L.Level->Actors.AddItem(L.Body);
		ASSERT_TRUE(L.GoLimp());
		L.Run(10);
		std::vector<KitRigidBody*> Bodies;
		for (INT i = 0; i < L.Instance->RagdollBodyList.Num(); ++i) Bodies.push_back(L.BodyAt(i));
		const std::vector<KitConstraint*> Joints(L.Data->World->GetConstraints());
		ForgetAsALoadDoes(L);
		L.System->bRootAwake = bAwake;

		appHkGameRestored(L.Level);
		ASSERT_EQ(L.Instance->RagdollBodyList.Num(), 3);
		for (INT i = 0; i < 3; ++i)
		{
			EXPECT_EQ(L.BodyAt(i), Bodies[i]) << i;
			EXPECT_EQ(L.Instance->RagdollBodyList(i).Bone, i + 1) << i;
			EXPECT_EQ(L.BodyAt(i)->GetShape()->GetUserData(), L.Body) << "the body knows its actor again";
			EXPECT_EQ(L.BodyAt(i)->GetEntityListeners().size(), 1u) << "and tells it of its events";
			EXPECT_EQ(L.BodyAt(i)->IsActive(), C.bActiveAfter != 0) << i;
		}
		ASSERT_EQ(L.Instance->RagdollConstraints.Num(), 2);
		EXPECT_EQ(L.Instance->RagdollConstraints(0), Joints[0]);
		EXPECT_EQ(L.Instance->RagdollConstraints(1), Joints[1]);
		// A second pass finds the lists whole and makes no second listener.
		appHkGameRestored(L.Level);
		EXPECT_EQ(L.Instance->RagdollBodyList.Num(), 3);
		EXPECT_EQ(L.BodyAt(0)->GetEntityListeners().size(), 1u);

		// Ended, it takes all of itself out of the world again.
		L.Body->SetPhysics(PM_None, nullptr, FVector(0.f, 0.f, 1.f));
		EXPECT_TRUE(L.Data->World->GetConstraints().empty());
		EXPECT_EQ(L.Data->World->GetBodies().size(), 1u) << "only the floor is left";
	}
}
