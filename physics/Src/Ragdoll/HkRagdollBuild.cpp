#include "physics/Ragdoll/HkRagdollBuild.h"

#include "physics/World/HkLevelData.h"
#include "physics/World/HkMassProperties.h"
#include "physics/World/HkTransforms.h"
#include "physics/World/VortanEntityListener.h"

#include "core/Base/OutputDevice.h"
#include "core/Math/CheckResult.h"
#include "core/Math/MathFunctions.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/BoneFrames.h"
#include "engine/World/Model.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "platform/physicskit/KitWorld.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
	const FLOAT MassTable[HK_RAGDOLL_MASS_COUNT] = {8, 8, 8, 10, 4, 7, 7, 5, 5, 2, 2, 7, 7, 5, 5, 3, 3};
	constexpr FLOAT MaxStartSpeed = 300.f;
	constexpr FLOAT BodyRadius = 0.01f;
	constexpr FLOAT BodyDamping = 0.05f;
	constexpr DWORD PairTraceFlags = 0x803F;
	constexpr FLOAT PairExtent = 2.5f;
	constexpr FLOAT LimitEaseRate = 2.f;
	// Buoyancy: how far above the surface a body starts to float, the lift per square unit of
	// depth, its most, and what the fluid leaves of a floating body's speed each step.
	constexpr FLOAT FloatHeight = 12.f;
	constexpr FLOAT LiftPerDepthSquared = 20.f;
	constexpr FLOAT MaxLift = 10000.f;
	constexpr FLOAT FluidSlowing = 0.9f;
	// Half extents a body may have, in metres: a box of no size or of kilometres is no limb.
	constexpr FLOAT MinHalfExtent = 0.005f, MaxHalfExtent = 10.f;
	// The most a joint's motor may push, per second.
	constexpr FLOAT MaxMotorStrength = 1.e5f;

	FLOAT WordFloat(DWORD W)
	{
		FLOAT F;
		std::memcpy(&F, &W, sizeof(F));
		return F;
	}
	// A float word that is no finite number reads as 0.
	FLOAT SafeFloat(DWORD W)
	{
		const FLOAT F = WordFloat(W);
		return std::isfinite(F) ? F : 0.f;
	}
	FVector WordVector(const DWORD* W) { return FVector(SafeFloat(W[0]), SafeFloat(W[1]), SafeFloat(W[2])); }
	// An offset or pivot: one past a body's largest size would tear the joints apart in a single step.
	FVector WordOffset(const DWORD* W) { return appHkRagdollOffset(W); }
	// A motor's strength word: a joint is not driven harder than this, nor backwards.
	FLOAT WordStrength(DWORD W) { return std::clamp(SafeFloat(W), 0.f, MaxMotorStrength); }
	KitVector KitAxis(const FVector& V) { return KitVector(V.X, V.Y, V.Z); }

	// The bone's frame in the world, its axes made unit.
	FCoords WorldBoneFrame(const USkeletalMeshInstance& I, INT Bone)
	{
		FCoords W = appComposeWithParent(I.LocalFrames(Bone), I.MeshToWorld);
		W.XAxis.Normalize();
		W.YAxis.Normalize();
		W.ZAxis.Normalize();
		return W;
	}

	// A kit rotation whose columns are the frame's axes (the images of the body's own axes).
	KitQuaternion FrameRotation(const FCoords& F)
	{
		KitMatrix3 R;
		R.Col[0] = KitAxis(F.XAxis);
		R.Col[1] = KitAxis(F.YAxis);
		R.Col[2] = KitAxis(F.ZAxis);
		return R.ToQuaternion();
	}

	// The angle between two body-space axes once both are carried into the world.
	FLOAT AxisAngle(const KitRigidBody* A, const FVector& AxisA, const KitRigidBody* B, const FVector& AxisB)
	{
		if (AxisA.SizeSquared() < 1e-8f || AxisB.SizeSquared() < 1e-8f) return 0.f;
		KitVector WA = A->GetTransform().Rotation * KitAxis(AxisA.SafeNormal());
		KitVector WB = B->GetTransform().Rotation * KitAxis(AxisB.SafeNormal());
		return std::acos(std::clamp(WA.Dot(WB), -1.f, 1.f));
	}

	FLOAT Reciprocal(FLOAT V) { return V != 0.f && std::isfinite(1.f / V) ? 1.f / V : 0.f; }

	KitRigidBody* BodyOfOrdinal(const std::vector<KitRigidBody*>& ByOrdinal, DWORD Ordinal)
	{
		return Ordinal < ByOrdinal.size() ? ByOrdinal[Ordinal] : nullptr;
	}

	// The ordinal's body through the instance's list: the list is in table order, one entry per made body.
	KitRigidBody* ListedBody(const USkeletalMeshInstance& I, INT Ordinal)
	{
		return Ordinal >= 0 && Ordinal < I.RagdollBodyList.Num() ? I.RagdollBodyList(Ordinal).Body : nullptr;
	}

	void SetApart(KitWorld* World, KitRigidBody* Body)
	{
		if (!Body) return;
		Body->SetFilterWord(HK_RAGDOLL_APART_LAYER);
		if (World) World->UpdateFilterOnBody(Body);
	}

	UBOOL StartsPair(const USkeletalMeshInstance& I, INT Body)
	{
		for (INT p = 0; p < I.NoCollidePairs.Num(); ++p)
			if (I.NoCollidePairs(p).BodyA == Body) return 1;
		return 0;
	}

	// Whether the swept box between the two bodies meets an actor that blocks the physics channel.
	UBOOL LineBlocked(AActor* Owner, const KitRigidBody* From, const KitRigidBody* To)
	{
		if (!Owner->Level) return 0;
		FCheckResult Hit(1.f);
		Owner->Level->SingleLineCheck(Hit, Owner, HkToEngine(To->GetPosition()), HkToEngine(From->GetPosition()), PairTraceFlags,
			FVector(PairExtent, PairExtent, PairExtent));
		return Hit.Actor && Hit.Actor->ChannelResponse[1] >= 3;
	}

	KitMotor* NewMotor(FLOAT Strength, FLOAT PeriodWord, FLOAT Target)
	{
		KitMotor* M = new KitMotor();
		M->Kind = EKitMotorKind::Position;
		M->Target = Target;
		M->Strength = Strength;
		M->Period = Reciprocal(PeriodWord);
		M->MaxForce = FLT_MAX;
		return M;
	}

	// A joint record's common part: the two bodies by ordinal, the pivots and the four axes.
	UBOOL FillJoint(const DWORD* W, const std::vector<KitRigidBody*>& ByOrdinal, KitConstraintInfo& Info, FVector Axes[4])
	{
		Info.BodyA = BodyOfOrdinal(ByOrdinal, W[0]);
		Info.BodyB = BodyOfOrdinal(ByOrdinal, W[1]);
		if (!Info.BodyA || !Info.BodyB || Info.BodyA == Info.BodyB) return 0;
		Info.PivotA = HkToKit(WordOffset(W + 2));
		Info.PivotB = HkToKit(WordOffset(W + 5));
		for (INT k = 0; k < 4; ++k) Axes[k] = WordVector(W + 8 + 3 * k);
		Info.AxisA = KitAxis(Axes[0]);
		Info.PerpAxisA = KitAxis(Axes[1]);
		Info.AxisB = KitAxis(Axes[2]);
		Info.PerpAxisB = KitAxis(Axes[3]);
		return 1;
	}

	// B's frame relative to A's now: the pose the powered joint drives toward.
	KitQuaternion RelativeRotation(const KitRigidBody* A, const KitRigidBody* B)
	{
		const KitMatrix3 RA = A->GetTransform().Rotation, RB = B->GetTransform().Rotation;
		return (RA.Transposed() * RB).ToQuaternion();
	}
}

FVector appHkRagdollOffset(const DWORD* Words)
{
	const FLOAT Reach = MaxHalfExtent * 100.f;
	const FVector V = WordVector(Words);
	return FVector(std::clamp(V.X, -Reach, Reach), std::clamp(V.Y, -Reach, Reach), std::clamp(V.Z, -Reach, Reach));
}

FLOAT appHkRagdollBodyMass(INT Ordinal)
{
	return MassTable[std::clamp(Ordinal, 0, HK_RAGDOLL_MASS_COUNT - 1)];
}

UBOOL appHkBuildInstanceRagdoll(USkeletalMeshInstance* I, AActor* Owner, UHkLevelData* Data)
{
	USkeletalMesh* Mesh = I ? I->GetSkeletalMesh() : nullptr;
	KitWorld* World = Data ? Data->World : nullptr;
	if (!Mesh || !Owner || !World) return 0;
	const INT BoneCount = Mesh->Bones.Num();
	// The bodies start from the last built pose; without one there is nothing to start from.
	if (I->LocalFrames.Num() != BoneCount || BoneCount == 0) return 0;

	Owner->SetCollisionSize(Owner->CollisionRadius, 15.f, 1);
	I->BoneControllersA.Empty();
	I->BoneControllersB.Empty();

	std::vector<KitRigidBody*> ByOrdinal(Mesh->RagdollBodies.Num(), nullptr);
	std::vector<KitRigidBody*> Made;
	for (INT i = 0; i < Mesh->RagdollBodies.Num(); ++i)
	{
		const DWORD* W = Mesh->RagdollBodies(i).Words;
		const INT Bone = static_cast<INT>(W[0]);
		if (W[0] >= static_cast<DWORD>(BoneCount)) continue;
		const FCoords Frame = WorldBoneFrame(*I, Bone);
		const FVector Offset = WordOffset(W + 1);
		const FVector Position = Frame.Origin + Frame.XAxis * Offset.X + Frame.YAxis * Offset.Y + Frame.ZAxis * Offset.Z;
		FVector Velocity(0.f, 0.f, 0.f);
		if (I->LastDelta != 0.f && I->JointPositions.Num() == BoneCount)
		{
			Velocity = (Position - appFramePoint(I->MeshToWorld, I->JointPositions(Bone))) / I->LastDelta;
			if (Velocity.Size() > MaxStartSpeed) Velocity = Velocity.SafeNormal() * MaxStartSpeed;
		}
		Velocity += Owner->Velocity;

		KitVector Half = HkToKit(WordVector(W + 4));
		for (INT k = 0; k < 3; ++k) Half[k] = std::clamp(std::fabs(Half[k]), MinHalfExtent, MaxHalfExtent);
		KitShape* Box = KitShape::CreateBox(Half, BodyRadius);
		if (!Box) continue;
		const FLOAT Mass = appHkRagdollBodyMass(i);
		KitBodyRecord R;
		R.Shape = Box;
		// A solid box of the body's mass.
		ComputeBodyMassProperties(Box, Mass, R);
		R.Mass = Mass;
		R.Position = HkToKit(Position);
		R.Rotation = FrameRotation(Frame);
		R.LinearVelocity = HkToKit(Velocity);
		R.LinearDamping = BodyDamping;
		R.AngularDamping = BodyDamping;
		R.FilterWord = HK_RAGDOLL_LAYER;
		R.Motion = EKitMotion::BoxInertia;
		// Limbs are thin and fall fast: they are swept rather than let through the floor.
		R.SweptRadius = std::min({Half.X, Half.Y, Half.Z});
		KitRigidBody* Body = KitRigidBody::Create(R);
		Box->SetUserData(Owner);
		Box->RemoveReference();
		if (!Body) continue;
		World->AddBody(Body);
		ByOrdinal[i] = Body;
		Made.push_back(Body);
		USkeletalMeshInstance::FRagdollBodyEntry Entry;
		Entry.Bone = Bone & 0xFF;
		Entry.Body = Body; // the list keeps the creator's reference
		I->RagdollBodyList.AddItem(Entry);
	}
	if (!Made.empty()) new VortanEntityListener(Made, Owner);

	for (INT j = 0; j < Mesh->RagdollJointsA.Num(); ++j)
	{
		const DWORD* W = Mesh->RagdollJointsA(j).Words;
		KitConstraintInfo Info;
		FVector Axes[4];
		if (!FillJoint(W, ByOrdinal, Info, Axes)) continue;
		const FLOAT Weight = SafeFloat(W[29]);
		const FLOAT Blended = (1.f - Weight) * AxisAngle(Info.BodyA, Axes[0], Info.BodyB, Axes[2]) + Weight * AxisAngle(Info.BodyA, Axes[1], Info.BodyB, Axes[3]);
		Info.Kind = EKitConstraintKind::Ragdoll;
		// The limits are widened to take the pose the body starts in.
		Info.TwistMin = std::min(SafeFloat(W[20]), Blended);
		Info.TwistMax = std::max(SafeFloat(W[21]), Blended);
		Info.ConeAngle = SafeFloat(W[22]);
		Info.Motor = NewMotor(WordStrength(W[23]), SafeFloat(W[24]), Blended);
		KitConstraint* Joint = KitConstraint::Create(Info);
		Info.Motor->RemoveReference();
		if (!Joint) continue;
		if (World->AddConstraint(Joint)) I->RagdollConstraints.AddItem(Joint);
		else Joint->RemoveReference();
	}

	for (INT j = 0; j < Mesh->RagdollJointsB.Num(); ++j)
	{
		const DWORD* W = Mesh->RagdollJointsB(j).Words;
		KitConstraintInfo Info;
		FVector Axes[4];
		if (!FillJoint(W, ByOrdinal, Info, Axes)) continue;
		Info.Kind = EKitConstraintKind::PoweredRagdoll;
		Info.TwistMin = SafeFloat(W[27]);
		Info.TwistMax = SafeFloat(W[28]);
		Info.ConeAngle = SafeFloat(W[33]);
		Info.TargetFrame = RelativeRotation(Info.BodyA, Info.BodyB);
		// The joint's three motors share one, which holds the pose the bodies start in.
		Info.Motor = NewMotor(WordStrength(W[29]), SafeFloat(W[30]), 0.f);
		Info.bMotorEnabled = true;
		KitConstraint* Joint = KitConstraint::Create(Info);
		Info.Motor->RemoveReference();
		if (!Joint) continue;
		if (World->AddConstraint(Joint)) I->RagdollBodyMotors.AddItem(Joint);
		else Joint->RemoveReference();
	}

	// Pairs a restored snapshot brought; one naming a body this ragdoll lacks is dropped.
	for (INT p = I->NoCollidePairs.Num() - 1; p >= 0; --p)
		if (!ListedBody(*I, I->NoCollidePairs(p).BodyA) || !ListedBody(*I, I->NoCollidePairs(p).BodyB)) I->NoCollidePairs.Remove(p);
	for (INT p = 0; p < I->NoCollidePairs.Num(); ++p) SetApart(World, ListedBody(*I, I->NoCollidePairs(p).BodyA));

	for (INT p = 0; p < Mesh->RagdollPairs.Num(); ++p)
	{
		const INT First = static_cast<INT>(Mesh->RagdollPairs(p).Words[0]), Second = static_cast<INT>(Mesh->RagdollPairs(p).Words[1]);
		KitRigidBody* A = ListedBody(*I, First);
		KitRigidBody* B = ListedBody(*I, Second);
		if (!A || !B) continue;
		if (StartsPair(*I, Second) || LineBlocked(Owner, A, B))
		{
			USkeletalMeshInstance::FRagdollPairEntry Pair;
			Pair.BodyA = First;
			Pair.BodyB = Second;
			I->NoCollidePairs.AddItem(Pair);
			SetApart(World, A);
		}
	}
	return 1;
}

void appHkReleaseInstanceRagdoll(USkeletalMeshInstance* I, KitWorld* World)
{
	if (!I) return;
	for (TArray<KitConstraint*>* List : {&I->RagdollConstraints, &I->RagdollBodyMotors})
	{
		for (INT i = 0; i < List->Num(); ++i)
		{
			KitConstraint* C = (*List)(i);
			if (World && C->GetWorld() == World) World->RemoveConstraint(C);
			C->RemoveReference();
		}
		List->Empty();
	}
	for (INT i = 0; i < I->RagdollBodyList.Num(); ++i)
	{
		KitRigidBody* Body = I->RagdollBodyList(i).Body;
		if (World && Body->GetWorld() == World) World->RemoveBody(Body);
		DeleteEventListenersOf(Body);
		Body->RemoveReference();
	}
	I->RagdollBodyList.Empty();
}

namespace
{
	// The eased motor values of a joint toward the record's targets: the strength directly,
	// the period through its reciprocal, left alone within 10 of the target.
	void EaseMotor(KitMotor& M, FLOAT StrengthTarget, FLOAT StrengthRate, FLOAT PeriodTarget, FLOAT PeriodRate, FLOAT Dt)
	{
		if (M.Strength != StrengthTarget) M.Strength = appStepToward(M.Strength, StrengthTarget, std::fabs(StrengthRate), Dt);
		// A period of 0 has no reciprocal to ease.
		const FLOAT Inverse = Reciprocal(M.Period);
		if (M.Period != 0.f && std::fabs(Inverse - PeriodTarget) > 10.f) M.Period = Reciprocal(appStepToward(Inverse, PeriodTarget, std::fabs(PeriodRate), Dt));
	}

	void ApplyQueue(USkeletalMeshInstance& I, TArray<FBodyImpulse>& Queue, UBOOL bPush)
	{
		for (INT q = 0; q < Queue.Num(); ++q)
		{
			const FBodyImpulse& E = Queue(q);
			if (E.Body >= I.RagdollBodyList.Num()) continue;
			KitRigidBody* Body = I.RagdollBodyList(E.Body).Body;
			if (Body->GetWorld()) Body->Activate();
			const KitVector V = HkToKit(E.Impulse);
			// A push moves the body through its centre; an impulse at its origin turns it as well.
			if (bPush) Body->ApplyLinearImpulse(V);
			else Body->ApplyPointImpulse(V, Body->GetPosition());
		}
		Queue.Empty();
	}
}

namespace
{
	// A pawn may hold its ragdoll still: nothing of the step runs then.
	UBOOL RagdollHeld(AActor* Owner)
	{
		APawn* Pawn = Cast<APawn>(Owner);
		return Pawn && Pawn->HasPawnFlag(PF_RagdollHoldAsked) && Pawn->IsRagdollHeld();
	}

	// The first of the level's fluid volumes whose brush box meets the owner's bounds.
	AVolume* FluidAround(AActor* Owner, FBox& VolumeBox)
	{
		if (!Owner->LevelInfo || Owner->LevelInfo->FluidVolumes.Num() == 0 || !Owner->Mesh) return nullptr;
		const FBox Bounds = Owner->Mesh->GetRenderBoundingBox(Owner).TransformBy(Owner->GetLocalToWorldMatrix());
		const TArray<AVolume*>& Volumes = Owner->LevelInfo->FluidVolumes;
		for (INT v = 0; v < Volumes.Num(); ++v)
		{
			AVolume* Volume = Volumes(v);
			if (!Volume || !Volume->Brush) continue;
			const FBox Box = Volume->Brush->GetCollisionBoundingBox(Volume);
			if (Box.Intersect(Bounds))
			{
				VolumeBox = Box;
				return Volume;
			}
		}
		return nullptr;
	}

	// Bodies lower than the surface plus the float height are lifted by the square of their
	// depth and slowed, as long as the point a float height below them is in the fluid.
	void Float(USkeletalMeshInstance& I, AActor* Owner, FLOAT Dt)
	{
		FBox Box;
		AVolume* Volume = FluidAround(Owner, Box);
		if (!Volume) return;
		const FLOAT Surface = Box.Max.Z;
		for (INT b = 0; b < I.RagdollBodyList.Num(); ++b)
		{
			KitRigidBody* Body = I.RagdollBodyList(b).Body;
			const FVector P = HkToEngine(Body->GetPosition());
			if (P.Z >= Surface + FloatHeight || !Volume->EncompassesPoint(FVector(P.X, P.Y, P.Z - FloatHeight))) continue;
			const FLOAT Depth = Surface + FloatHeight - P.Z;
			FVector Lift(0.f, 0.f, Depth * Depth * LiftPerDepthSquared);
			if (Lift.Size() > MaxLift) Lift = Lift.SafeNormal() * MaxLift;
			// The lift is a force: the kit takes what it gives over this step.
			if (Body->GetWorld()) Body->Activate();
			Body->ApplyLinearImpulse(HkToKit(Lift * Dt));
			const KitVector V = Body->GetLinearVelocity();
			Body->SetLinearVelocity(KitVector(V.X * FluidSlowing, V.Y * FluidSlowing, V.Z * FluidSlowing));
		}
	}
}

void appHkStepInstanceRagdoll(USkeletalMeshInstance* I, AActor* Owner, UHkLevelData* Data, FLOAT Dt)
{
	USkeletalMesh* Mesh = I ? I->GetSkeletalMesh() : nullptr;
	if (!Mesh || !Owner || RagdollHeld(Owner)) return;
	KitWorld* World = Data ? Data->World : nullptr;

	Float(*I, Owner, Dt);

	// The lists and the mesh's tables may have drifted apart (a mesh changed under a saved ragdoll): the shorter counts.
	const INT CountA = std::min(I->RagdollConstraints.Num(), Mesh->RagdollJointsA.Num());
	for (INT i = 0; i < CountA; ++i)
	{
		KitConstraint* C = I->RagdollConstraints(i);
		const DWORD* W = Mesh->RagdollJointsA(i).Words;
		KitConstraintInfo Info = C->GetInfo();
		// The motor is the joint's own, read at every step: eased in place.
		if (Info.Motor) EaseMotor(*Info.Motor, WordStrength(W[25]), SafeFloat(W[27]), SafeFloat(W[26]), SafeFloat(W[28]), Dt);
		const FLOAT TargetA = SafeFloat(W[20]), TargetB = SafeFloat(W[21]);
		if (Info.TwistMin != TargetA || Info.TwistMax != TargetB)
		{
			Info.TwistMin = appStepToward(Info.TwistMin, TargetA, LimitEaseRate, Dt);
			Info.TwistMax = appStepToward(Info.TwistMax, TargetB, LimitEaseRate, Dt);
			if (Info.Motor) Info.Motor->AddReference();
			C->SetInfo(Info);
			if (Info.Motor) Info.Motor->RemoveReference();
		}
	}
	const INT CountB = std::min(I->RagdollBodyMotors.Num(), Mesh->RagdollJointsB.Num());
	for (INT i = 0; i < CountB; ++i)
	{
		const DWORD* W = Mesh->RagdollJointsB(i).Words;
		if (KitMotor* M = I->RagdollBodyMotors(i)->GetInfo().Motor) EaseMotor(*M, WordStrength(W[29]), SafeFloat(W[31]), SafeFloat(W[30]), SafeFloat(W[32]), Dt);
	}

	ApplyQueue(*I, I->PendingBodyImpulses, 0);
	ApplyQueue(*I, I->PendingBodyOffsets, 1);

	for (INT p = 0; p < I->NoCollidePairs.Num();)
	{
		const USkeletalMeshInstance::FRagdollPairEntry Pair = I->NoCollidePairs(p);
		KitRigidBody* A = ListedBody(*I, Pair.BodyA);
		KitRigidBody* B = ListedBody(*I, Pair.BodyB);
		// A pair naming a body the ragdoll lacks came from bad stored data: it goes.
		if (!A || !B)
		{
			I->NoCollidePairs.Remove(p);
			continue;
		}
		if (StartsPair(*I, Pair.BodyB) || LineBlocked(Owner, A, B))
		{
			++p;
			continue;
		}
		A->SetFilterWord(HK_RAGDOLL_LAYER);
		if (World) World->UpdateFilterOnBody(A);
		A->Activate();
		I->NoCollidePairs.Remove(p);
	}
}
