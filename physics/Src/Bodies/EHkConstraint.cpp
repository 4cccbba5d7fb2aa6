/*
 * Joins pairs of kit bodies with joints, and spins bodies with motors, for level actors that name
 * the bodies by actor and bone. InitConstraint readies both bodies and their collision filtering;
 * CreateJoint then works out the pivot frames, lets the subclass fill in its kind, and hands the
 * joint to AddToWorld to be wrapped and added. KitJoint is from then on the outermost wrapper with
 * one counted reference, given back by HkTermBody or Destroy. Frames are kept in body space with
 * pivots in engine units, and turn into metres in FillFrames. In the editor InitConstraint and
 * CreateJoint make nothing, and PostEditMove keeps the frames current.
 */
#include "physics/Bodies/EHkConstraint.h"

#include "physics/World/HkPhysicsFile.h"

#include "physics/Bodies/EHkRigidBody.h"
#include "physics/Bodies/HkActorBody.h"
#include "physics/Ragdoll/EHkSkeletalSystem.h"
#include "physics/World/HkLevelData.h"
#include "physics/World/HkTransforms.h"

#include "core/Package/StaticClassRegistry.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitFilter.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"

#include <cfloat>
#include <cmath>

IMPLEMENT_CLASS(AEHkConstraint)
IMPLEMENT_CLASS(AEHkLimitedHingeConstraint)
IMPLEMENT_CLASS(AEHkBallAndSocketConstraint)
IMPLEMENT_CLASS(AEHkHingeConstraint)
IMPLEMENT_CLASS(AEHkPrismaticConstraint)
IMPLEMENT_CLASS(AEHkStiffSpringConstraint)
IMPLEMENT_CLASS(AEHkMotor)
IMPLEMENT_CLASS(AEHkSystem)

namespace
{
	// Classes asked for by name (a package's imports, other libraries) are these very classes, not look-alikes.
	const UBOOL GAEHkConstraintInstalled = appInstallStaticClassAccessor(TEXT("AEHkConstraint"), &AEHkConstraint::StaticClass);
	const UBOOL GAEHkBallAndSocketConstraintInstalled = appInstallStaticClassAccessor(TEXT("AEHkBallAndSocketConstraint"), &AEHkBallAndSocketConstraint::StaticClass);
	const UBOOL GAEHkHingeConstraintInstalled = appInstallStaticClassAccessor(TEXT("AEHkHingeConstraint"), &AEHkHingeConstraint::StaticClass);
	const UBOOL GAEHkPrismaticConstraintInstalled = appInstallStaticClassAccessor(TEXT("AEHkPrismaticConstraint"), &AEHkPrismaticConstraint::StaticClass);
	const UBOOL GAEHkStiffSpringConstraintInstalled = appInstallStaticClassAccessor(TEXT("AEHkStiffSpringConstraint"), &AEHkStiffSpringConstraint::StaticClass);
	const UBOOL GAEHkMotorInstalled = appInstallStaticClassAccessor(TEXT("AEHkMotor"), &AEHkMotor::StaticClass);
	const UBOOL GAEHkSystemInstalled = appInstallStaticClassAccessor(TEXT("AEHkSystem"), &AEHkSystem::StaticClass);
}

namespace
{
	// Null for a null actor, an actor without a level, or a level whose physics data is of another
	// class, so callers need one test for all three.
	UHkLevelData* JointLevelData(const AActor* Actor)
	{
		return Actor && Actor->Level ? Cast<UHkLevelData>(Actor->Level->PhysicsData) : nullptr;
	}

	KitWorld* WorldOf(const AActor* Actor)
	{
		UHkLevelData* Data = JointLevelData(Actor);
		return Data ? Data->World : nullptr;
	}

	// A null actor counts as not going: an absent BodyActorB must pass this test, because it means
	// a joint to the world.
	UBOOL JointActorGoing(const AActor* Actor) { return Actor && Actor->IsPendingDestroy(); }

	// The pairwise part of the world's filter (the level's is a list with one), or none.
	KitPairwiseFilter* PairwiseFilterOf(KitWorld* World)
	{
		// Looks at the filter itself and then at the direct members of a list; a list inside a
		// list is not searched.
		KitCollisionFilter* Filter = World ? World->GetCollisionFilter() : nullptr;
		if (KitPairwiseFilter* Pairs = dynamic_cast<KitPairwiseFilter*>(Filter)) return Pairs;
		if (KitFilterList* List = dynamic_cast<KitFilterList*>(Filter))
			for (KitCollisionFilter* Member : List->GetMembers())
				if (KitPairwiseFilter* Pairs = dynamic_cast<KitPairwiseFilter*>(Member)) return Pairs;
		return nullptr;
	}

	void DisablePair(KitWorld* World, KitRigidBody* A, KitRigidBody* B)
	{
		// Without a pairwise filter in the world nothing happens and the pair keeps its filter
		// words as they are.
		if (KitPairwiseFilter* Pairs = PairwiseFilterOf(World)) Pairs->DisableCollisionsBetween(A, B);
	}

	// An actor's placement as a kit transform, as its body is placed.
	KitTransform PlacementOf(const AActor* Actor)
	{
		return KitTransform(KitMatrix3::FromQuaternion(HkRotatorToKit(Actor->Rotation)), HkToKit(Actor->Location));
	}

	// Relies on the rotation being orthonormal, so that its transpose undoes it. With a rotation
	// of 90 degrees about Z and translation (1,0,0), the transpose turns the translation into
	// (0,-1,0) and the result's translation is (0,1,0); applied to (1,0,0) that gives the origin
	// again.
	KitTransform Inverse(const KitTransform& T)
	{
		const KitMatrix3 R = T.Rotation.Transposed();
		return KitTransform(R, (R * T.Translation) * -1.f);
	}

	// Axes are directions, so they are copied as they are; HkToKit and HkToEngine would scale them
	// by their default factors of 0.01 and 100.
	FVector ToEngineAxis(const KitVector& V) { return FVector(V.X, V.Y, V.Z); }
	KitVector ToKitAxis(const FVector& V) { return KitVector(V.X, V.Y, V.Z); }

	// A frame (pivot in metres, two axes) given in world space, in the space of a body placed at T.
	void FrameIntoBody(const KitTransform& T, const KitVector& Pivot, const KitVector& Axis, const KitVector& Perp, FVector& OutPivot,
		FVector& OutAxis, FVector& OutPerp)
	{
		// The pivot is a point and takes rotation and translation, the axes take the rotation
		// alone. For an unrotated body at (2,0,0) m, a world pivot of (3,0,0) m becomes (1,0,0) m
		// and is stored as (100,0,0) engine units, which FillFrames later turns back into metres.
		const KitTransform ToBody = Inverse(T);
		OutPivot = HkToEngine(ToBody.Apply(Pivot));
		OutAxis = ToEngineAxis(ToBody.Rotation * Axis);
		OutPerp = ToEngineAxis(ToBody.Rotation * Perp);
	}

	KitTransform BodyPlacement(const KitRigidBody* Body) { return Body->GetTransform(); }

	void ActivateUnlessFixed(KitRigidBody* Body)
	{
		if (Body && !Body->IsFixed()) Body->Activate();
	}
}

INT appHkNextSystemGroup(UHkLevelData* Data)
{
	if (!Data) return -1;
	// Group 0 means no group: a pair given it would still collide.
	if (Data->NextSystemGroup == 0) Data->NextSystemGroup = 1;
	// Groups 1 to 32766 are handed out once each and never taken back. After 32766 the counter
	// stands at 32767 and every further call gives -1, on which InitConstraint falls back to the
	// pairwise filter. The limit keeps the group within the 15 bits left above bit 17 of the
	// filter word.
	if (Data->NextSystemGroup > 32766) return -1;
	return Data->NextSystemGroup++;
}

// --- Constraint ------------------------------------------------------------------------------

void AEHkConstraint::StaticConstructor()
{
	UClass* Class = GetClass();
	auto Float = [&](const TCHAR* Name, INT Offset) { appRegisterNativeProperty<UFloatProperty>(Class, Name, Offset, TEXT("Constraint"), CPF_Edit); };
	auto Vector = [&](const TCHAR* Name, INT Offset) {
		appRegisterStructProperty(Class, Name, Offset, appNativeStruct(NAME_Vector), TEXT("Constraint"), CPF_Edit);
	};
	auto Actor = [&](const TCHAR* Name, INT Offset) {
		// ObjectClass limits what the property may refer to, here to actors of any class.
		appRegisterNativeProperty<UObjectProperty>(Class, Name, Offset, TEXT("Constraint"), CPF_Edit)->ObjectClass = AActor::StaticClass();
	};
	// The owner prepends every property: registered last field first, they are stored in field order.
	Vector(TEXT("PerpAxisB"), CPP_PROPERTY_OFFSET(PerpAxisB));
	Vector(TEXT("AxisB"), CPP_PROPERTY_OFFSET(AxisB));
	Vector(TEXT("PivotB"), CPP_PROPERTY_OFFSET(PivotB));
	Vector(TEXT("PerpAxisA"), CPP_PROPERTY_OFFSET(PerpAxisA));
	Vector(TEXT("AxisA"), CPP_PROPERTY_OFFSET(AxisA));
	Vector(TEXT("PivotA"), CPP_PROPERTY_OFFSET(PivotA));
	appRegisterNativeProperty<UByteProperty>(Class, TEXT("PivotMode"), CPP_PROPERTY_OFFSET(PivotMode), TEXT("Constraint"), CPF_Edit);
	Float(TEXT("MalleableDamping"), CPP_PROPERTY_OFFSET(MalleableDamping));
	Float(TEXT("MalleableTau"), CPP_PROPERTY_OFFSET(MalleableTau));
	Float(TEXT("BreakStrength"), CPP_PROPERTY_OFFSET(BreakStrength));
	appRegisterNativeProperty<UIntProperty>(Class, TEXT("ConstraintOptions"), CPP_PROPERTY_OFFSET(ConstraintOptions), TEXT("Constraint"), CPF_Edit);
	appRegisterNativeProperty<UNameProperty>(Class, TEXT("BoneB"), CPP_PROPERTY_OFFSET(BoneB), TEXT("Constraint"), CPF_Edit);
	Actor(TEXT("BodyActorB"), CPP_PROPERTY_OFFSET(BodyActorB));
	appRegisterNativeProperty<UNameProperty>(Class, TEXT("BoneA"), CPP_PROPERTY_OFFSET(BoneA), TEXT("Constraint"), CPF_Edit);
	Actor(TEXT("BodyActorA"), CPP_PROPERTY_OFFSET(BodyActorA));
	// Registered without CPF_Edit, unlike the others: it holds run-time state such as
	// HKCF_BodiesBound, not a setting.
	appRegisterNativeProperty<UIntProperty>(Class, TEXT("ConstraintFlags"), CPP_PROPERTY_OFFSET(ConstraintFlags), TEXT("Constraint"), 0);
}

// Readies the bodies and their filtering but builds no joint; that is CreateJoint's part. A result
// of 1 therefore means "nothing stands in the way", and it is also the answer in the editor and
// when the joint already exists.
UBOOL AEHkConstraint::InitConstraint(UBOOL bForce)
{
	(void)bForce;
	if (GIsEditor) return 1;
	if (IsPendingDestroy() || !Level) return 0;
	if (KitJoint) return 1;
	// Body A is required and must have a physics object. Body B may be missing, but one that is
	// set must not be on its way out.
	if (!BodyActorA || JointActorGoing(BodyActorA) || JointActorGoing(BodyActorB) || !appHkGetPhysicsObject(BodyActorA))
	{
		// Set directly: the constraint stays off until it is started again.
		Physics = 0;
		return 0;
	}
	// A second actor without physics is dropped for good, and the joint then ties A to the world's
	// fixed body through GetKitBodyB.
	if (BodyActorB && !appHkGetPhysicsObject(BodyActorB)) BodyActorB = nullptr;
	// The kit bodies must exist before the filter code below and CreateJoint ask for them.
	BodyActorA->HkInitBody();
	if (BodyActorB) BodyActorB->HkInitBody();
	ConstraintFlags |= HKCF_BodiesBound;
	if (!(ConstraintOptions & HKCO_NoCollisionBetweenBodies)) return 1;

	UEHkRigidBody* A = Cast<UEHkRigidBody>(appHkGetPhysicsObject(BodyActorA));
	UEHkRigidBody* B = BodyActorB ? Cast<UEHkRigidBody>(appHkGetPhysicsObject(BodyActorB)) : nullptr;
	UHkLevelData* Data = JointLevelData(this);
	KitWorld* World = WorldOf(this);
	if (A && B)
	{
		if (!A->KitBody || !B->KitBody) return 1;
		// A shared group is used only if neither body has one yet. Overwriting an existing group
		// would undo what an earlier constraint set up for that body, so such pairs go to the
		// pairwise filter instead.
		const INT Group = A->CollisionGroup || B->CollisionGroup ? -1 : appHkNextSystemGroup(Data);
		if (Group >= 0)
		{
			// In their own group, A is member 2 ignoring member 1 and B member 1 ignoring member 2.
			A->KitBody->SetFilterWord((DWORD(A->CollisionLayer) & 31u) | DWORD(Group) << 17 | 0x840u);
			// The member number sits from bit 5 and the ignored member n is bit 10 + n: 0x840 is 2
			// << 5 with bit 11, 0x1020 is 1 << 5 with bit 12. Both words keep the layer in the low
			// five bits. The words must name each other's member, so change them as a pair.
			B->KitBody->SetFilterWord((DWORD(B->CollisionLayer) & 31u) | DWORD(Group) << 17 | 0x1020u);
			A->CollisionGroup = B->CollisionGroup = Group;
		}
		else DisablePair(World, A->KitBody, B->KitBody);
		// The world is told after the words or the pair have changed, so that its collision state
		// for both bodies follows the new filtering.
		if (World)
		{
			World->UpdateFilterOnBody(A->KitBody);
			World->UpdateFilterOnBody(B->KitBody);
		}
	}
	else if (A)
	{
		if (!A->KitBody) return 1;
		if (World)
		{
			// With only A a rigid body, the partner in the filter is the world's fixed body.
			DisablePair(World, A->KitBody, World->GetFixedBody());
			World->UpdateFilterOnBody(A->KitBody);
		}
	}
	return 1;
}

UBOOL AEHkConstraint::CreateJoint(UBOOL bForce)
{
	// The qualified name bypasses virtual dispatch, so a subclass whose InitConstraint calls
	// CreateJoint does not end up in itself.
	if (!AEHkConstraint::InitConstraint(bForce)) return 0;
	if (GIsEditor || KitJoint) return 1;
	KitRigidBody* A = GetKitBodyA();
	KitRigidBody* B = GetKitBodyB();
	// A joint needs two different bodies. This also refuses two actor and bone pairs that lead to
	// the same kit body, and a ragdoll reference without a bone name.
	if (!A || !B || A == B) return 0;
	// The order matters from here: frames first, then their copy in Info, then the kind, because
	// the stiff spring measures its length from the pivots in Info.
	if (PivotMode != HKPM_Stored) ComputeFramesFromBodies();
	KitConstraintInfo Info;
	Info.BodyA = A;
	Info.BodyB = B;
	FillFrames(Info);
	if (!FillKindInfo(Info, A, B)) return 0;
	KitJoint = KitConstraint::Create(Info);
	// ApplyMotor left a reference in Info for this call; it is dropped whether or not the joint
	// was made.
	if (Info.Motor) Info.Motor->RemoveReference();
	if (!KitJoint) return 0;
	AddToWorld();
	return 1;
}

void AEHkConstraint::FillFrames(KitConstraintInfo& Info) const
{
	// Only the pivots change unit: a PivotA of (100,0,0) engine units becomes (1,0,0) m, while an
	// axis of (1,0,0) stays as it is.
	Info.PivotA = HkToKit(PivotA);
	Info.PivotB = HkToKit(PivotB);
	Info.AxisA = ToKitAxis(AxisA);
	Info.AxisB = ToKitAxis(AxisB);
	Info.PerpAxisA = ToKitAxis(PerpAxisA);
	Info.PerpAxisB = ToKitAxis(PerpAxisB);
}

namespace
{
	// A kit object of one kind by name; another kind of object under that name is none.
	template <class T> void SerializeKitRef(FArchive& Ar, T*& Field)
	{
		KitReferenced* Object = Field;
		if (Ar.IsLoading()) Field = nullptr; // the reference goes with the read below
		appSerializeHkObjectRef(Ar, Object);
		if (Ar.IsLoading())
		{
			Field = dynamic_cast<T*>(Object);
			// The read gave a counted reference. If the object is of another kind nobody will hold
			// it, so the reference is given back here and the field stays null.
			if (Object && !Field) Object->RemoveReference();
		}
	}
}

void AEHkConstraint::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	SerializeKitRef(Ar, KitJoint);
}

void AEHkMotor::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	SerializeKitRef(Ar, KitAction);
}

void AEHkConstraint::HkTermBody()
{
	if (GIsEditor || !KitJoint) return;
	// Must come before the joint is let go, since the bodies are found through it. Sleeping bodies
	// would otherwise stay where the joint had held them.
	ActivateBodies();
	if (KitWorld* World = KitJoint->GetWorld()) World->RemoveConstraint(KitJoint);
	KitJoint->RemoveReference();
	KitJoint = nullptr;
	ConstraintFlags &= ~HKCF_BodiesBound;
}

void AEHkConstraint::Reinitialise()
{
	// The old joint has to go first: InitConstraint returns at once while KitJoint is set.
	HkTermBody();
	InitConstraint(0);
}

void AEHkConstraint::UpdateConstraint() { Reinitialise(); }

void AEHkConstraint::ActivateBodies()
{
	if (!KitJoint) return;
	ActivateUnlessFixed(KitJoint->GetBodyA());
	ActivateUnlessFixed(KitJoint->GetBodyB());
}

// Brings the stored frames into line with where the bodies are now, and leaves them alone if
// either body is missing. Depending on PivotMode the source is this actor's own placement or the
// frame stored for the other body.
void AEHkConstraint::ComputeFramesFromBodies()
{
	KitRigidBody* A = GetKitBodyA();
	KitRigidBody* B = GetKitBodyB();
	if (!A || !B) return;
	const KitMatrix3 Own = KitMatrix3::FromQuaternion(HkRotatorToKit(Rotation));
	// The first column of the actor's rotation is the joint axis and the second the perpendicular
	// one, both in world space.
	const KitVector Pivot = HkToKit(Location), Axis = Own.Col[0], Perp = Own.Col[1];
	switch (PivotMode)
	{
	case HKPM_BothFromActor:
	case HKPM_AFromActor:
	case HKPM_BFromActor:
		// Each test leaves out the one mode that concerns only the other body, so
		// HKPM_BothFromActor passes both and writes both frames.
		if (PivotMode != HKPM_BFromActor) FrameIntoBody(BodyPlacement(A), Pivot, Axis, Perp, PivotA, AxisA, PerpAxisA);
		if (PivotMode != HKPM_AFromActor) FrameIntoBody(BodyPlacement(B), Pivot, Axis, Perp, PivotB, AxisB, PerpAxisB);
		break;
	case HKPM_AFromB:
	{
		// B's stored frame, through the world, into A.
		const KitTransform BT = BodyPlacement(B);
		FrameIntoBody(BodyPlacement(A), BT.Apply(HkToKit(PivotB)), BT.Rotation * ToKitAxis(AxisB), BT.Rotation * ToKitAxis(PerpAxisB), PivotA, AxisA,
			PerpAxisA);
		break;
	}
	default:
	{
		// The reverse of HKPM_AFromB: A's stored frame is taken out to the world and into B. With
		// A at (1,0,0) m, B at (4,0,0) m, both unrotated, and PivotA (100,0,0), the world pivot is
		// (2,0,0) m and PivotB becomes (-200,0,0).
		const KitTransform AT = BodyPlacement(A);
		FrameIntoBody(BodyPlacement(B), AT.Apply(HkToKit(PivotA)), AT.Rotation * ToKitAxis(AxisA), AT.Rotation * ToKitAxis(PerpAxisA), PivotB, AxisB,
			PerpAxisB);
		break;
	}
	}
}

// Wraps the joint from the inside out, breakable first and malleable around it, then adds the
// outermost to the world. After each wrapping KitJoint moves to the wrapper and the reference to
// the inner one is dropped, so this object always holds exactly one.
void AEHkConstraint::AddToWorld()
{
	if (!KitJoint) return;
	KitWorld* World = WorldOf(this);
	if (BreakStrength > 0.f)
	{
		// The kit is given the square of the strength: a BreakStrength of 50 becomes a threshold
		// of 2500. UpdateWrappers must use the same form.
		KitConstraint* Wrapped = KitConstraint::CreateBreakable(KitJoint, BreakStrength * BreakStrength);
		if (Wrapped)
		{
			KitJoint->RemoveReference();
			KitJoint = Wrapped;
		}
	}
	// One positive value is enough for a malleable wrapper; with both at 0 there is none.
	if (MalleableDamping > 0.f || MalleableTau > 0.f)
	{
		// The fields take the world's own values where theirs mean "the solver's".
		if (World && MalleableDamping <= 0.f) MalleableDamping = World->GetSettings().SolverDamping;
		// Tau is accepted above 0 and up to 1. With a damping of 0.3 and a tau of 0, the damping
		// stays and the tau becomes the world's. The substitute is written into the field itself,
		// so it is kept from then on.
		if (World && !(MalleableTau > 0.f && MalleableTau <= 1.f)) MalleableTau = World->GetSettings().SolverTau;
		KitConstraint* Wrapped = KitConstraint::CreateMalleable(KitJoint, MalleableTau, MalleableDamping);
		if (Wrapped)
		{
			KitJoint->RemoveReference();
			KitJoint = Wrapped;
		}
	}
	// Without a world the joint is still made and held, just not simulated.
	if (World) World->AddConstraint(KitJoint);
}

void AEHkConstraint::UpdateWrappers()
{
	if (!KitJoint) return;
	KitWorld* World = WorldOf(this);
	// Walks the chain from the outermost wrapper inwards and changes only wrappers that are there.
	// Raising BreakStrength or MalleableTau from 0 on a plain joint has no effect here; that takes
	// a rebuild through Reinitialise.
	for (KitConstraint* C = KitJoint; C; C = C->GetInner())
	{
		if (C->GetKind() == EKitConstraintKind::Malleable)
		{
			if (World && MalleableDamping <= 0.f) MalleableDamping = World->GetSettings().SolverDamping;
			if (World && !(MalleableTau > 0.f && MalleableTau <= 1.f)) MalleableTau = World->GetSettings().SolverTau;
			C->SetTauAndDamping(MalleableTau, MalleableDamping);
		}
		// The threshold goes to the breakable only as the outermost.
		if (C == KitJoint && C->GetKind() == EKitConstraintKind::Breakable) C->SetThreshold(BreakStrength * BreakStrength);
	}
}

namespace
{
	// A rigid body's kit body, or the named bone's body of a ragdoll.
	KitRigidBody* KitBodyOfActor(AActor* Actor, FName Bone)
	{
		UEHkObject* Object = appHkGetPhysicsObject(Actor);
		if (UEHkRigidBody* Rigid = Cast<UEHkRigidBody>(Object)) return Rigid->KitBody;
		UEHkSkeletalSystem* Ragdoll = Cast<UEHkSkeletalSystem>(Object);
		UHkLevelData* Data = JointLevelData(Actor);
		// A ragdoll has many bodies, so the bone's name picks one within the ragdoll's own scene.
		// Without a bone name there is no answer and the caller gets null.
		if (Ragdoll && Data && Bone != FName(NAME_None)) return Data->FindSceneBody(FString(*Bone), Ragdoll->SceneIndex);
		return nullptr;
	}
}

KitRigidBody* AEHkConstraint::GetKitBodyA()
{
	return BodyActorA ? KitBodyOfActor(BodyActorA, BoneA) : nullptr;
}

KitRigidBody* AEHkConstraint::GetKitBodyB()
{
	// No second actor means the world: its fixed body stands in as B, and the B frame is then in
	// effect in world space.
	if (BodyActorB) return KitBodyOfActor(BodyActorB, BoneB);
	KitWorld* World = WorldOf(this);
	return World ? World->GetFixedBody() : nullptr;
}

KitConstraint* AEHkConstraint::GetBaseConstraint() const
{
	return KitJoint ? KitJoint->GetBase() : nullptr;
}

// Changes a living joint without taking it out of the world: new frames, motor and wrapper values,
// but the same bodies and kind. Without a joint it falls back to InitConstraint.
void AEHkConstraint::UpdateInPlace()
{
	if (!KitJoint)
	{
		InitConstraint(0);
		return;
	}
	// Sleeping bodies would not react to the changed joint until something else woke them.
	ActivateBodies();
	if (PivotMode != HKPM_Stored) ComputeFramesFromBodies();
	// Starts from the joint's current record, so whatever is not overwritten below stays. That
	// includes a hinge's angle limits and friction and a spring's length, which need a full
	// rebuild to change.
	KitConstraintInfo Info = KitJoint->GetInfo();
	FillFrames(Info);
	// The record's motor is handed back with a reference of this call's own.
	if (AEHkHingeConstraint* Hinge = Cast<AEHkHingeConstraint>(this)) Hinge->ApplyMotor(Info);
	else if (Info.Motor) Info.Motor->AddReference();
	KitJoint->SetInfo(Info);
	// Balances the reference that ApplyMotor or the AddReference above took.
	if (Info.Motor) Info.Motor->RemoveReference();
	UpdateWrappers();
}

void AEHkConstraint::OnPropertiesChanged()
{
	AActor::OnPropertiesChanged();
	if (!GIsEditor) Reinitialise();
}

// Works from the actors' placements instead of kit bodies, which the editor does not create.
void AEHkConstraint::PostEditMove()
{
	AActor* A = BodyActorA;
	AActor* B = BodyActorB;
	if (!A)
	{
		// A lone second actor takes the first one's place, for this calculation only; its frame
		// then goes into the A fields.
		A = B;
		B = nullptr;
	}
	if (!A || PivotMode == HKPM_Stored) return;
	const KitMatrix3 Own = KitMatrix3::FromQuaternion(HkRotatorToKit(Rotation));
	const KitVector Pivot = HkToKit(Location), Axis = Own.Col[0], Perp = Own.Col[1];
	if (PivotMode == HKPM_BothFromActor || PivotMode == HKPM_AFromActor) FrameIntoBody(PlacementOf(A), Pivot, Axis, Perp, PivotA, AxisA, PerpAxisA);
	if (PivotMode == HKPM_BothFromActor || PivotMode == HKPM_BFromActor)
	{
		// The B fields keep their values when there is no second actor to express the frame in.
		if (!B) return;
		FrameIntoBody(PlacementOf(B), Pivot, Axis, Perp, PivotB, AxisB, PerpAxisB);
	}
	else
	{
		// B's frame is the world's.
		PivotB = Location;
		// PivotB above is the location in engine units, as FillFrames expects; the axes need no
		// scaling.
		AxisB = ToEngineAxis(Axis);
		PerpAxisB = ToEngineAxis(Perp);
	}
}

// Names the actor this one has to wait for in the tick. The base class is asked first, then A and
// then B: a body whose parity flag still differs from the level's is returned, and null means
// there is nothing left to wait for.
AActor* AEHkConstraint::TickAwaited()
{
	if (AActor* Awaited = AActor::TickAwaited()) return Awaited;
	for (AActor* Body : {BodyActorA, BodyActorB})
		if (Body && Level && Body->HasFlag1(AF1_TickParity) != (Level->TickParity != 0)) return Body;
	return nullptr;
}

void AEHkConstraint::Destroy()
{
	// Without play the joint never existed; in play it goes with the actor.
	if (KitJoint)
	{
		// Unlike HkTermBody this does not wake the bodies and makes no exception for the editor.
		// The joint leaves the world before its reference goes, and both happen before the actor
		// itself is destroyed.
		if (KitWorld* World = KitJoint->GetWorld()) World->RemoveConstraint(KitJoint);
		KitJoint->RemoveReference();
		KitJoint = nullptr;
	}
	AActor::Destroy();
}

UBOOL AEHkBallAndSocketConstraint::FillKindInfo(KitConstraintInfo& Info, KitRigidBody*, KitRigidBody*)
{
	// The kind is all there is to add: CreateJoint has already put the pivots and axes in Info.
	Info.Kind = EKitConstraintKind::BallAndSocket;
	return 1;
}

UBOOL AEHkPrismaticConstraint::FillKindInfo(KitConstraintInfo& Info, KitRigidBody*, KitRigidBody*)
{
	Info.Kind = EKitConstraintKind::Prismatic;
	return 1;
}

// --- Hinge -----------------------------------------------------------------------------------

void AEHkHingeConstraint::StaticConstructor()
{
	UClass* Class = GetClass();
	auto Float = [&](const TCHAR* Name, INT Offset) { appRegisterNativeProperty<UFloatProperty>(Class, Name, Offset, TEXT("Hinge"), CPF_Edit); };
	appRegisterNativeProperty<UIntProperty>(Class, TEXT("MotorTargetFlags"), CPP_PROPERTY_OFFSET(MotorTargetFlags), TEXT("Hinge"), CPF_Edit);
	Float(TEXT("TargetAngleB"), CPP_PROPERTY_OFFSET(TargetAngleB));
	Float(TEXT("TargetAngleA"), CPP_PROPERTY_OFFSET(TargetAngleA));
	Float(TEXT("LimitFriction"), CPP_PROPERTY_OFFSET(LimitFriction));
	Float(TEXT("MaxAngle"), CPP_PROPERTY_OFFSET(MaxAngle));
	Float(TEXT("MinAngle"), CPP_PROPERTY_OFFSET(MinAngle));
	Float(TEXT("MotorDamping"), CPP_PROPERTY_OFFSET(MotorDamping));
	Float(TEXT("MotorStrength"), CPP_PROPERTY_OFFSET(MotorStrength));
	Float(TEXT("MotorSpeed"), CPP_PROPERTY_OFFSET(MotorSpeed));
	appRegisterNativeProperty<UByteProperty>(Class, TEXT("bPositionMotorSimple"), CPP_PROPERTY_OFFSET(bPositionMotorSimple), TEXT("Hinge"), CPF_Edit);
	appRegisterNativeProperty<UByteProperty>(Class, TEXT("MotorType"), CPP_PROPERTY_OFFSET(MotorType), TEXT("Hinge"), CPF_Edit);
}

namespace
{
	EKitMotorKind MotorKindOf(const AEHkHingeConstraint& H)
	{
		if (H.MotorType == HKMT_Speed) return EKitMotorKind::Velocity;
		return H.bPositionMotorSimple ? EKitMotorKind::SimplePosition : EKitMotorKind::Position;
	}
}

// Puts the motor described by the fields into Info with one reference that the caller must
// release. A motor of the right kind already in Info is reused and changed in place; otherwise a
// new one is made.
void AEHkHingeConstraint::ApplyMotor(KitConstraintInfo& Info) const
{
	Info.bMotorEnabled = MotorType != HKMT_None;
	KitMotor* Motor = Info.Motor;
	const UBOOL bMatches = MotorType == HKMT_None ? Motor == nullptr : Motor && Motor->Kind == MotorKindOf(*this);
	if (MotorType == HKMT_None)
	{
		// The record's motor was not counted for this call, so it is cleared without a release.
		Info.Motor = nullptr;
		return;
	}
	if (bMatches) Motor->AddReference();
	else Motor = new KitMotor();
	// Bit 0 switches between two preset angles, so a hinge such as a door can swing between them
	// by changing the flag and calling UpdateInPlace. Speed motors ignore it.
	const FLOAT Target = (MotorTargetFlags & 1) ? TargetAngleB : TargetAngleA;
	Motor->Kind = MotorKindOf(*this);
	Motor->Strength = MotorStrength;
	// Reset first, because a reused motor still has its earlier values and only the position kind
	// sets these two again.
	Motor->Damping = 0.f;
	Motor->Tolerance = 0.f;
	if (Motor->Kind == EKitMotorKind::Velocity)
	{
		// MotorSpeed and the target angles are in rotation units, unlike MinAngle and MaxAngle,
		// which are in degrees.
		Motor->Target = MotorSpeed * HK_RADIANS_PER_ROTATION_UNIT;
		Motor->MaxForce = MotorStrength;
	}
	else
	{
		Motor->Target = Target * HK_RADIANS_PER_ROTATION_UNIT;
		if (Motor->Kind == EKitMotorKind::Position)
		{
			Motor->Tolerance = 0.00001f;
			Motor->Damping = MotorDamping;
		}
	}
	Info.Motor = Motor;
}

UBOOL AEHkHingeConstraint::FillKindInfo(KitConstraintInfo& Info, KitRigidBody*, KitRigidBody*)
{
	Info.Kind = EKitConstraintKind::LimitedHinge;
	// Degrees to radians: a MinAngle of -90 becomes about -1.571.
	Info.MinAngle = MinAngle * HK_RADIANS_PER_DEGREE;
	Info.MaxAngle = MaxAngle * HK_RADIANS_PER_DEGREE;
	Info.LimitFriction = LimitFriction;
	// All three at 0 means a hinge that turns freely. With any friction, angles of 0 and 0 are
	// real limits, not free ones.
	Info.bLimitsFree = MinAngle == 0.f && MaxAngle == 0.f && LimitFriction == 0.f;
	ApplyMotor(Info);
	return 1;
}

// --- Stiff spring ----------------------------------------------------------------------------

void AEHkStiffSpringConstraint::StaticConstructor()
{
	appRegisterNativeProperty<UFloatProperty>(GetClass(), TEXT("RestLength"), CPP_PROPERTY_OFFSET(RestLength), TEXT("Spring"), CPF_Edit);
}

UBOOL AEHkStiffSpringConstraint::FillKindInfo(KitConstraintInfo& Info, KitRigidBody* A, KitRigidBody* B)
{
	Info.Kind = EKitConstraintKind::StiffSpring;
	// The length the pivots have now, whatever RestLength holds.
	const KitVector D = B->GetTransform().Apply(Info.PivotB) - A->GetTransform().Apply(Info.PivotA);
	// Measured in world space and in metres: pivots at (0,0,0) and (3,4,0) give a length of 5. The
	// spring is thus at rest at the moment the joint is made.
	Info.SpringLength = std::sqrt(D.Dot(D));
	return 1;
}

void AEHkStiffSpringConstraint::PostEditMove()
{
	AEHkConstraint::PostEditMove();
	AActor* Other = BodyActorA ? BodyActorA : BodyActorB;
	// In engine units, from this actor to A, or to B if there is no A. It is a value for the
	// editor, since FillKindInfo measures the length itself.
	if (Other) RestLength = (Location - Other->Location).Size();
}

// --- Motor -----------------------------------------------------------------------------------

void AEHkMotor::StaticConstructor()
{
	UClass* Class = GetClass();
	appRegisterNativeProperty<UIntProperty>(Class, TEXT("MotorFlags"), CPP_PROPERTY_OFFSET(MotorFlags), TEXT("Motor"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("Gain"), CPP_PROPERTY_OFFSET(Gain), TEXT("Motor"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("SpinRate"), CPP_PROPERTY_OFFSET(SpinRate), TEXT("Motor"), CPF_Edit);
	appRegisterNativeProperty<UByteProperty>(Class, TEXT("MotorAxis"), CPP_PROPERTY_OFFSET(MotorAxis), TEXT("Motor"), CPF_Edit);
	appRegisterNativeProperty<UObjectProperty>(Class, TEXT("MotorBodyActor"), CPP_PROPERTY_OFFSET(MotorBodyActor), TEXT("Motor"), CPF_Edit)->ObjectClass =
		AActor::StaticClass();
}

// Readies the driven body and adds an action that spins it. The returns follow InitConstraint: 1
// in the editor or when the action already exists, 0 when the body is missing or going.
UBOOL AEHkMotor::InitMotor(UBOOL bForce)
{
	(void)bForce;
	if (GIsEditor) return 1;
	if (IsPendingDestroy() || !Level) return 0;
	if (KitAction) return 1;
	if (!MotorBodyActor || MotorBodyActor->IsPendingDestroy() || !appHkGetPhysicsObject(MotorBodyActor))
	{
		Physics = 0;
		return 0;
	}
	MotorBodyActor->HkInitBody();
	UEHkRigidBody* Body = Cast<UEHkRigidBody>(appHkGetPhysicsObject(MotorBodyActor));
	if (!Body || !Body->KitBody) return 0;
	// The axis is the chosen column of the actor's rotation as it is now; a MotorAxis of 3 or more
	// falls back to column 0.
	const KitMatrix3 Axes = KitMatrix3::FromQuaternion(HkRotatorToKit(MotorBodyActor->Rotation));
	KitMotorAction* Action = KitMotorAction::Create(Body->KitBody, Axes.Col[MotorAxis < 3 ? MotorAxis : 0], SpinRate, Gain, (MotorFlags & HKMF_MotorActive) != 0);
	if (!Action) return 0;
	KitAction = Action;
	if (KitWorld* World = WorldOf(this)) World->AddAction(KitAction);
	return 1;
}

void AEHkMotor::HkTermBody()
{
	if (GIsEditor || !KitAction) return;
	// The world lets go of the action before this object's reference does, the same order as for
	// joints.
	if (KitWorld* World = KitAction->GetWorld()) World->RemoveAction(KitAction);
	KitAction->RemoveReference();
	KitAction = nullptr;
}

AActor* AEHkMotor::TickAwaited()
{
	if (AActor* Awaited = AActor::TickAwaited()) return Awaited;
	// The same parity test as for constraints, with the one driven body.
	if (MotorBodyActor && Level && MotorBodyActor->HasFlag1(AF1_TickParity) != (Level->TickParity != 0)) return MotorBodyActor;
	return nullptr;
}

void AEHkMotor::Destroy()
{
	// Repeats the release of HkTermBody without its editor test, so the action goes with the actor
	// in either case.
	if (KitAction)
	{
		if (KitWorld* World = KitAction->GetWorld()) World->RemoveAction(KitAction);
		KitAction->RemoveReference();
		KitAction = nullptr;
	}
	AActor::Destroy();
}

// --- System ----------------------------------------------------------------------------------

void AEHkSystem::OnDestroyActor()
{
	// The system's own physics ends before its members go. Members already on their way out are
	// skipped, so none is destroyed twice.
	HkTermBody();
	// Through the level, so that no member stays in its actor list once destroyed.
	for (INT i = 0; i < Members.Num(); ++i)
		if (AActor* Member = Members(i); Member && Level && !Member->IsPendingDestroy()) Level->DestroyActor(Member);
}

void AEHkSystem::CollectRelatedActors(TArray<AActor*>& OutList, INT Flag)
{
	AActor::CollectRelatedActors(OutList, Flag);
	// Members count as related, so whoever collects the system's actors gets them along with what
	// the base class adds.
	for (INT i = 0; i < Members.Num(); ++i) OutList.AddItem(Members(i));
}

// --- Natives ---------------------------------------------------------------------------------

static void intAEHkConstraintexecConstraintUpdate(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The script function takes no parameters, so only the end of the call is read. An object of
	// another class is ignored; a constraint gets the full rebuild of Reinitialise, not
	// UpdateInPlace.
	P_FINISH
	if (AEHkConstraint* C = Cast<AEHkConstraint>(Self)) C->UpdateConstraint();
}
IMPLEMENT_NATIVE_FUNCTION(intAEHkConstraintexecConstraintUpdate, 2030)
