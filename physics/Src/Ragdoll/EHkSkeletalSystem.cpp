/*
 * Runs ragdolls from start to end: it builds the bodies of a skeletal actor, copies their motion
 * to the bones every step, restores them after a load and stands the pawn up afterwards. The
 * system object holds a one-based scene index, and zero means no ragdoll. Level data owns the
 * scene records and the list of ragdoll actors, while the mesh instance lists the bodies and
 * joints. Control enters through appHkInitRagdollBody, repeats in appHkStepRagdollActors and
 * leaves through appHkTermRagdoll, which appHkEndRagdoll reaches by way of appHkTermBody.
 */
#include "physics/Ragdoll/EHkSkeletalSystem.h"

#include "physics/Bodies/HkActorBody.h"
#include "physics/Ragdoll/HkRagdollBuild.h"
#include "physics/World/HkLevelData.h"
#include "physics/World/HkTransforms.h"
#include "physics/World/VortanEntityListener.h"

#include "core/Package/StaticClassRegistry.h"
#include "core/Base/CoreGlobals.h"
#include "core/Math/CheckResult.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnNativeRegistration.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/BoneFrames.h"
#include "engine/Mesh/BoneKinds.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "platform/physicskit/KitConstraint.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitWorld.h"
#include "platform/physicskit/KitShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_CLASS(UEHkSkeletalSystem)

namespace
{
	// The pawn makes its ragdoll by this name: it must be this class, not a look-alike without its code.
	const UBOOL GUEHkSkeletalSystemInstalled = appInstallStaticClassAccessor(TEXT("UEHkSkeletalSystem"), &UEHkSkeletalSystem::StaticClass);
}

namespace
{
	// Kit metres a second: a body faster than this is slowed before its bone is posed.
	constexpr FLOAT MaxBodySpeed = 12.f;
	constexpr FLOAT MaxActorSpeed = 900.f;
	// Controller kind: world rotation and world location.
	constexpr DWORD WorldPose = BCF_Rotation | BCF_Location;

	UHkLevelData* RagdollLevelData(const AActor* Actor)
	{
		return Actor && Actor->Level ? Cast<UHkLevelData>(Actor->Level->PhysicsData) : nullptr;
	}

	// Scene indices start at one so that zero can mean no scene: index 1 gives Scenes(0), while 0
	// or an index past the end gives null. The pointer aims into the array, so do not keep it
	// while scenes are added.
	FHkScene* SceneOf(UHkLevelData* Data, INT SceneIndex)
	{
		return Data && SceneIndex >= 1 && SceneIndex <= Data->Scenes.Num() ? &Data->Scenes(SceneIndex - 1) : nullptr;
	}

	// The body's offset from its bone, in the bone's axes; zero for a bone without a record.
	FVector BodyOffset(const USkeletalMesh* Mesh, INT Bone)
	{
		for (INT i = 0; i < Mesh->RagdollBodies.Num(); ++i)
		{
			// The first word is the bone's index and the offset data starts at the second. If two
			// records name the same bone, the first one wins.
			const DWORD* W = Mesh->RagdollBodies(i).Words;
			if (static_cast<INT>(W[0]) == Bone) return appHkRagdollOffset(W + 1);
		}
		return FVector(0.f, 0.f, 0.f);
	}

	// The engine frame of a kit transform whose rotation's columns are the body's axes.
	FCoords BodyFrame(const KitRigidBody* Body)
	{
		const KitTransform T = Body->GetTransform();
		const KitVector* C = T.Rotation.Col;
		// Only the translation goes through HkToEngine, which changes units. The axes are
		// directions, so they are copied as they are and keep their length.
		return FCoords(HkToEngine(T.Translation), FVector(C[0].X, C[0].Y, C[0].Z), FVector(C[1].X, C[1].Y, C[1].Z), FVector(C[2].X, C[2].Y, C[2].Z));
	}

	void RehashActor(AActor* Actor)
	{
		if (!Actor->HasFlag3(AF3_CollideActors) || !Actor->Level || !Actor->Level->CollisionHash) return;
		Actor->Level->CollisionHash->RemoveActor(Actor);
		Actor->Level->CollisionHash->AddActor(Actor);
	}

	// Ends one ragdoll when three exist: the first pawn's whose root body sleeps, else the first pawn's.
	void LimitRagdolls(UHkLevelData* Data)
	{
		if (Data->RagdollActors.Num() < HK_MAX_RAGDOLLS) return;
		AActor* Chosen = nullptr;
		for (INT Pass = 0; Pass < 2 && !Chosen; ++Pass)
			for (INT i = 0; i < Data->RagdollActors.Num() && !Chosen; ++i)
			{
				AActor* A = Data->RagdollActors(i);
				// Only pawns can be chosen. When the list holds none, nothing is ended and the
				// count may go past the limit.
				if (!A || !A->HasFlag2(AF2_IsPawn)) continue;
				const UEHkSkeletalSystem* S = Cast<UEHkSkeletalSystem>(appHkGetPhysicsObject(A));
				if (Pass == 1 || !S || !S->bRootAwake) Chosen = A;
			}
		if (Chosen) Chosen->SetPhysics(PM_None, nullptr, FVector(0.f, 0.f, 1.f));
	}
}

void UEHkSkeletalSystem::StaticConstructor()
{
	UClass* Class = GetClass();
	auto Int = [&](const TCHAR* Name, INT Offset) { appRegisterNativeProperty<UIntProperty>(Class, Name, Offset, TEXT("Ragdoll"), 0); };
	Int(TEXT("EndedFirstBone"), CPP_PROPERTY_OFFSET(EndedFirstBone));
	Int(TEXT("LastBone"), CPP_PROPERTY_OFFSET(LastBone));
	Int(TEXT("FirstBone"), CPP_PROPERTY_OFFSET(FirstBone));
	Int(TEXT("SceneIndex"), CPP_PROPERTY_OFFSET(SceneIndex));
	// Kept in saved games: the load puts the ragdolls that slept back to sleep.
	appRegisterNativeProperty<UBoolProperty>(Class, TEXT("bHkRagdollAwake"), CPP_PROPERTY_OFFSET(bRootAwake), TEXT("Ragdoll"), 0);
	appRegisterNativeProperty<UObjectProperty>(Class, TEXT("OwnerActor"), CPP_PROPERTY_OFFSET(OwnerActor), TEXT("Ragdoll"), 0)->ObjectClass =
		AActor::StaticClass();
}

// Returns null when the actor has no mesh or one that is not skeletal, so callers must test the
// result. MeshGetInstance is called for its effect on the actor, and the instance is then read
// from the actor itself.
USkeletalMeshInstance* appHkSkeletalInstanceOf(AActor* Actor)
{
	USkeletalMesh* Mesh = Actor ? Cast<USkeletalMesh>(Actor->Mesh) : nullptr;
	if (!Mesh) return nullptr;
	Mesh->MeshGetInstance(Actor);
	return Cast<USkeletalMeshInstance>(Actor->MeshInstance);
}

// Builds the bodies from the current pose, records them in a new scene, then switches the actor's
// collision over to ragdoll settings. The actor must already have a skeletal system as its physics
// object. In the editor it reports success without building anything.
UBOOL appHkInitRagdoll(AActor* Actor)
{
	if (Actor->IsPendingDestroy()) return 0;
	UHkLevelData* Data = RagdollLevelData(Actor);
	if (!Data) return 0;
	if (GIsEditor) return 1;
	UEHkSkeletalSystem* System = Cast<UEHkSkeletalSystem>(appHkGetPhysicsObject(Actor));
	USkeletalMeshInstance* Instance = appHkSkeletalInstanceOf(Actor);
	USkeletalMesh* Mesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	if (!System || !Mesh) return 0;
	if (!System->OwnerActor) System->OwnerActor = Actor;

	Actor->ActorFlags4 &= ~AF4_HkFixedBody;
	// A ragdoll is driven by the physics alone.
	Instance->BoneControllersA.Empty();
	Instance->GetBoneMeshCoords(0, 1);
	// Set before the build, because the index names the scene this ragdoll belongs to; a failed
	// build sets it back to zero, so the step and the end see no ragdoll.
	System->SceneIndex = Data->AddScene(FString());
	if (!appHkBuildInstanceRagdoll(Instance, Actor, Data))
	{
		// The record stays (records are never removed), empty; the actor has no ragdoll.
		System->SceneIndex = 0;
		return 0;
	}
	// Fetched after the build rather than held across it, since growth of the scene array would
	// move its records.
	FHkScene* Scene = SceneOf(Data, System->SceneIndex);
	for (INT i = 0; i < Instance->RagdollBodyList.Num(); ++i)
	{
		const USkeletalMeshInstance::FRagdollBodyEntry& E = Instance->RagdollBodyList(i);
		const INT Bone = E.Bone < Mesh->Bones.Num() ? E.Bone : 0;
		FHkScene::Append(Scene->Bodies, E.Body, FString(*Mesh->Bones(Bone).Name));
		Scene->Bodies.Last().Tag = E.Bone;
	}

	const UBOOL bCollided = Actor->HasFlag3(AF3_CollideActors);
	if (bCollided) Actor->SetCollision(0);
	UBOOL bFirst = 1;
	for (INT b = 0; b < Mesh->Bones.Num(); ++b)
	{
		KitRigidBody* Body = Data->FindSceneBody(FString(*Mesh->Bones(b).Name), System->SceneIndex);
		if (!Body) continue;
		// FirstBone and LastBone become the lowest and highest bones that have a body. With bodies
		// on bones 2, 3 and 7 they are 2 and 7, and loops over that range must skip 4 to 6, where
		// no body is found.
		if (bFirst) System->FirstBone = b;
		bFirst = 0;
		Data->SetSceneBodyTag(Body, b, System->SceneIndex);
		System->LastBone = b;
	}
	// This bit is set on all bones, with or without a body, and appHkTermRagdoll clears it again.
	for (INT b = 0; b < Instance->BoneFlags.Num(); ++b) Instance->BoneFlags(b) |= 4;
	if (bCollided) Actor->SetCollision(1);

	Actor->PrePivot = FVector(0.f, 0.f, 0.f);
	Actor->ActorFlags3 &= ~AF3_CollideWorld;
	Actor->ChannelResponse[HK_PHYSICS_CHANNEL - 1] = 0;
	Actor->ChannelResponse[HK_PHYSICS_CHANNEL + 1] = 0;
	Actor->ChannelResponse[HK_PHYSICS_CHANNEL + 2] = 3;
	// A new ragdoll counts as awake at once; otherwise the first pass of LimitRagdolls could take
	// it for a sleeping one.
	System->bRootAwake = 1;
	Data->AddRagdollActor(Actor);
	return 1;
}

UBOOL appHkInitRagdollBody(AActor* Actor, UEHkSkeletalSystem* System, UHkLevelData* Data)
{
	if (Actor->Physics != PM_Ragdoll) return 0;
	if (System->SceneIndex >= 1) return 1;
	// Room is made before the new actor joins the list, so it cannot be chosen itself. A ragdoll
	// that already has a scene returned above and ends nobody.
	LimitRagdolls(Data);
	return appHkInitRagdoll(Actor);
}

// Walks the bones from first to last and poses each one that has a body. The first body found is
// the root: it decides whether the ragdoll is awake, and it alone moves the actor. Later bodies
// are posed even if they sleep by themselves.
void UEHkSkeletalSystem::SyncPhysToBones(AActor* Actor, FLOAT FrameDelta)
{
	UHkLevelData* Data = RagdollLevelData(Actor);
	USkeletalMeshInstance* Instance = appHkSkeletalInstanceOf(Actor);
	USkeletalMesh* Mesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	if (!Data || !Mesh) return;
	UBOOL bRoot = 1;
	for (INT b = FirstBone; b <= LastBone && b < Mesh->Bones.Num(); ++b)
	{
		KitRigidBody* Body = Data->FindSceneBodyByTag(b, SceneIndex);
		if (!Body) continue;
		if (bRoot)
		{
			// A sleeping ragdoll keeps its last pose and leaves its actor where it is.
			bRootAwake = Body->IsActive();
			if (!bRootAwake) break;
		}
		const KitVector V = Body->GetLinearVelocity();
		const FLOAT Speed = std::sqrt(V.Dot(V));
		if (Speed > MaxBodySpeed)
		{
			if (!Body->IsActive()) Body->Activate();
			// Scaling the whole vector keeps its direction: at 20 metres a second the factor is 12
			// / 20 = 0.6, which leaves 12.
			Body->SetLinearVelocity(V * (MaxBodySpeed / Speed));
		}
		const FCoords Frame = BodyFrame(Body);
		const FVector Offset = BodyOffset(Mesh, b);
		// Takes the offset back out along the body's axes, the reverse of what SyncBonesToPhys
		// adds. With the body at (10, 10, 0), its X axis along world Y and an offset of (2, 0, 0),
		// the bone lies at (10, 8, 0).
		const FVector BoneLocation = Frame.Origin - (Frame.XAxis * Offset.X + Frame.YAxis * Offset.Y + Frame.ZAxis * Offset.Z);
		const FRotator BoneRotation = appFrameRotator(Frame);
		if (bRoot)
		{
			const FVector Delta = BoneLocation - Actor->Location;
			FCheckResult Hit(1.f);
			if (Actor->Level) Actor->Level->MoveActor(Actor, Delta, FRotator(0, 0, 0), Hit, 0, 0, 0, 0);
			// A frame of no time moves nothing at any speed.
			const FVector Speeds = FrameDelta > 0.f ? Delta / FrameDelta : FVector(0.f, 0.f, 0.f);
			// Each axis is limited by itself, so a diagonal speed can exceed 900. A move of 60
			// units along X in a thirtieth of a second would be 1800 and becomes 900.
			Actor->Velocity = FVector(std::clamp(Speeds.X, -MaxActorSpeed, MaxActorSpeed), std::clamp(Speeds.Y, -MaxActorSpeed, MaxActorSpeed),
				std::clamp(Speeds.Z, -MaxActorSpeed, MaxActorSpeed));
			bRoot = 0;
		}
		Instance->SetBoneDirection(Mesh->Bones(b).Name, WorldPose, BoneRotation, BoneLocation, 1.f);
	}
	// Reached for a sleeping ragdoll too, since the loop is left with a break and not a return.
	if (FHkScene* Scene = SceneOf(Data, SceneIndex)) Scene->Bounds.IsValid = 0;
	RehashActor(Actor);
}

// The opposite direction of SyncPhysToBones: places each listed body where its bone now stands in
// the world, offset included. Velocities are not touched here.
void UEHkSkeletalSystem::SyncBonesToPhys(AActor* Actor)
{
	USkeletalMeshInstance* Instance = appHkSkeletalInstanceOf(Actor);
	USkeletalMesh* Mesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	if (!Mesh) return;
	for (INT i = 0; i < Instance->RagdollBodyList.Num(); ++i)
	{
		const USkeletalMeshInstance::FRagdollBodyEntry& E = Instance->RagdollBodyList(i);
		if (E.Bone >= Instance->BoneFrames.Num()) continue;
		FCoords W = appComposeWithParent(Instance->BoneFrames(E.Bone), Instance->MeshToWorld);
		// The mesh transform may carry scale, and scaled axes would not form a pure rotation for
		// the quaternion made below.
		W.XAxis.Normalize();
		W.YAxis.Normalize();
		W.ZAxis.Normalize();
		const FVector O = BodyOffset(Mesh, E.Bone);
		KitMatrix3 R;
		R.Col[0] = KitVector(W.XAxis.X, W.XAxis.Y, W.XAxis.Z);
		R.Col[1] = KitVector(W.YAxis.X, W.YAxis.Y, W.YAxis.Z);
		R.Col[2] = KitVector(W.ZAxis.X, W.ZAxis.Y, W.ZAxis.Z);
		if (!E.Body->IsActive()) E.Body->Activate();
		// A fixed body that is already in a world stays where it is; one not yet added to a world
		// is still placed.
		if (E.Body->IsFixed() && E.Body->GetWorld()) continue;
		E.Body->SetTransform(HkToKit(W.Origin + W.XAxis * O.X + W.YAxis * O.Y + W.ZAxis * O.Z), R.ToQuaternion());
	}
}

void UEHkSkeletalSystem::RestoreBodyOwners()
{
	if (GIsEditor || !OwnerActor) return;
	USkeletalMeshInstance* Instance = appHkSkeletalInstanceOf(OwnerActor);
	if (!Instance || Instance->RagdollBodyList.Num() == 0) return;
	std::vector<KitRigidBody*> Bodies;
	for (INT i = 0; i < Instance->RagdollBodyList.Num(); ++i)
	{
		KitRigidBody* Body = Instance->RagdollBodyList(i).Body;
		if (Body->GetShape()) Body->GetShape()->SetUserData(OwnerActor);
		Bodies.push_back(Body);
	}
	// One listener serves all the bodies, so it is made once, after the whole list is gathered.
	new VortanEntityListener(Bodies, OwnerActor);
}

namespace
{
	UBOOL ListsBody(const USkeletalMeshInstance& I, const KitRigidBody* Body)
	{
		for (INT i = 0; i < I.RagdollBodyList.Num(); ++i)
			if (I.RagdollBodyList(i).Body == Body) return 1;
		return 0;
	}
}

void appHkRestoreRagdoll(AActor* Actor)
{
	UEHkSkeletalSystem* System = Actor ? Cast<UEHkSkeletalSystem>(appHkGetPhysicsObject(Actor)) : nullptr;
	if (!System || System->SceneIndex == 0 || Actor->Physics != PM_Ragdoll) return;
	UHkLevelData* Data = RagdollLevelData(Actor);
	USkeletalMeshInstance* Instance = appHkSkeletalInstanceOf(Actor);
	const FHkScene* Scene = SceneOf(Data, System->SceneIndex);
	// A ragdoll whose lists survived needs nothing; one whose record lost a body is left as
	// the load gave it, for the ordinals of its pairs and pushes would name other limbs.
	if (!Instance || !Scene || !Data->World || Instance->RagdollBodyList.Num() || Scene->Bodies.Num() == 0) return;
	// All bodies are checked before the first is listed, so a missing one leaves the instance
	// untouched instead of half filled.
	for (INT i = 0; i < Scene->Bodies.Num(); ++i)
	{
		const KitRigidBody* Body = static_cast<const KitRigidBody*>(Scene->Bodies(i).Object);
		if (!Body || Body->GetWorld() != Data->World) return;
	}
	for (INT i = 0; i < Scene->Bodies.Num(); ++i)
	{
		USkeletalMeshInstance::FRagdollBodyEntry Entry;
		Entry.Bone = Scene->Bodies(i).Tag & 0xFF;
		Entry.Body = static_cast<KitRigidBody*>(Scene->Bodies(i).Object);
		// The instance's list holds a reference of its own, beside the one the loaded scene may
		// hold. The joints below are treated alike.
		Entry.Body->AddReference();
		Instance->RagdollBodyList.AddItem(Entry);
	}
	// The joints between two of its limbs, in the order the world keeps them (the order they were made in).
	for (KitConstraint* Joint : Data->World->GetConstraints())
	{
		const EKitConstraintKind Kind = Joint->GetInfo().Kind;
		if (Kind != EKitConstraintKind::Ragdoll && Kind != EKitConstraintKind::PoweredRagdoll) continue;
		// Both ends must be limbs of this ragdoll, which keeps out joints of other ragdolls and
		// joints to the world. The body list must therefore be complete before this loop.
		if (!ListsBody(*Instance, Joint->GetBodyA()) || !ListsBody(*Instance, Joint->GetBodyB())) continue;
		Joint->AddReference();
		(Kind == EKitConstraintKind::Ragdoll ? Instance->RagdollConstraints : Instance->RagdollBodyMotors).AddItem(Joint);
	}
	if (!Data->RagdollActors.ContainsItem(Actor)) Data->AddRagdollActor(Actor);
	if (!System->OwnerActor) System->OwnerActor = Actor;
	// Comes last because it returns without doing anything while the body list is empty or the
	// owner is unset.
	System->RestoreBodyOwners();
}

void appHkGameRestored(ULevel* Level)
{
	if (!Level) return;
	for (INT i = Level->FirstDynamicActor; i < Level->Actors.Num(); ++i)
	{
		AActor* Actor = Level->Actors(i);
		UEHkSkeletalSystem* System = Actor ? Cast<UEHkSkeletalSystem>(appHkGetPhysicsObject(Actor)) : nullptr;
		if (!System) continue;
		appHkRestoreRagdoll(Actor);
		// Sleep is put back after the restore, using the bRootAwake value that came with the load.
		if (Actor->IsPawnActor() && Actor->Physics == PM_Ragdoll && !System->bRootAwake) appHkDeactivateRagdoll(Actor);
	}
}

// Hands the bones back to the animation, releases bodies and joints, and clears the indices. It
// does not move the actor or change its physics mode.
void appHkTermRagdoll(AActor* Actor)
{
	UEHkSkeletalSystem* System = Cast<UEHkSkeletalSystem>(appHkGetPhysicsObject(Actor));
	if (!System) return;
	USkeletalMeshInstance* Instance = appHkSkeletalInstanceOf(Actor);
	if (Instance)
	{
		for (INT b = 0; b < Instance->BoneFlags.Num(); ++b) Instance->BoneFlags(b) &= ~4;
		// The poses the bodies gave the bones go: the animation has them again.
		Instance->BoneControllersA.Empty();
	}
	const UBOOL bHashed = Actor->HasFlag3(AF3_CollideActors) && Actor->Level && Actor->Level->CollisionHash;
	// Taken out of the hash before the flags and bodies change and put back at the end. The
	// condition is remembered so that both calls happen or neither does.
	if (bHashed) Actor->Level->CollisionHash->RemoveActor(Actor);
	UHkLevelData* Data = RagdollLevelData(Actor);
	if (Data && Data->World)
	{
		// The scene index is still needed for ClearScene, so it is reset only after this block.
		appHkReleaseInstanceRagdoll(Instance, Data->World);
		Data->ClearScene(System->SceneIndex);
		Data->RemoveRagdollActor(Actor);
	}
	// Stored plus one and before FirstBone is reset: a ragdoll that began at bone 0 leaves 1,
	// which differs from an untouched zero.
	System->EndedFirstBone = System->FirstBone + 1;
	System->SceneIndex = System->FirstBone = System->LastBone = 0;
	Actor->ActorFlags3 |= AF3_CollideWorld;
	if (bHashed) Actor->Level->CollisionHash->AddActor(Actor);
}

namespace
{
	// Height a stand-up spot is first tried above the floor, then higher up.
	constexpr FLOAT StandUpLowOffset = 2.f, StandUpHighOffset = 20.f;

	// The bones' current frames, each relative to its parent's, become their local pose.
	void KeepPoseAsLocalPose(USkeletalMeshInstance& I, const USkeletalMesh& Mesh)
	{
		const INT Count = Mesh.Bones.Num();
		// All arrays must match the mesh's bone count, or nothing is kept. Bone 0 is left out
		// below because it has no parent to be relative to.
		if (Count < 2 || I.BoneFrames.Num() != Count || I.CachedRotations.Num() != Count || I.CachedPositions.Num() != Count)
			return;
		for (INT b = Count - 1; b >= 1; --b)
		{
			const INT Parent = Mesh.Bones(b).ParentIndex;
			if (Parent < 0 || Parent >= Count) continue;
			const FCoords Local = appRelativeFrame(I.BoneFrames(b), I.BoneFrames(Parent));
			I.CachedRotations(b) = appFrameQuat(Local);
			I.CachedPositions(b) = Local.Origin;
			if (I.AddPositions.Num() == Count) I.AddPositions(b) = FVector(0.f, 0.f, 0.f);
		}
	}

	// One stand-up try: room for the pawn's cylinder at Spot + Offset, then the pawn is put
	// there, standing or crouched, and let down by the offset facing Facing.
	UBOOL TryStandUp(APawn* Pawn, const FVector& Spot, const FVector& Offset, UBOOL bCrouched, FLOAT StandingHeight, const FRotator& Facing)
	{
		const FLOAT Height = bCrouched ? Pawn->CrouchHeight : StandingHeight;
		const FVector At = Spot + Offset;
		// The room is tested with the height the pawn is about to get, not its present one. On
		// failure the pawn has not been changed, so the caller can go on to the next try.
		if (!Pawn->PointCheck(At, FVector(Pawn->CollisionRadius, Pawn->CollisionRadius, Height), Pawn->IsCrouched() ? 1 : 2, 1)) return 0;
		Pawn->Level->FarMoveActor(Pawn, At, 0, 1);
		if (bCrouched) Pawn->PawnFlags |= PF_WantsToCrouch | PF_IsCrouched;
		else Pawn->PawnFlags &= ~static_cast<DWORD>(PF_WantsToCrouch | PF_IsCrouched);
		// A crouched pawn has a shorter cylinder, so its mesh is shifted by the difference:
		// heights of 78 and 40 give 38.
		Pawn->PrePivot.Z = bCrouched ? StandingHeight - Pawn->CrouchHeight : 0.f;
		Pawn->SetCollisionSize(Pawn->CollisionRadius, Height, 1);
		FCheckResult Hit(1.f);
		Pawn->Level->MoveActor(Pawn, -Offset, Facing, Hit);
		return 1;
	}
}

void appHkEndRagdoll(AActor* Actor, UBOOL bTeleport, const FVector& Location, const FRotator& Rotation)
{
	UEHkSkeletalSystem* System = Actor ? Cast<UEHkSkeletalSystem>(appHkGetPhysicsObject(Actor)) : nullptr;
	if (!System || !Actor->Level) return;
	// Ends the ragdoll through appHkTermBody, which also clears the bound flag. A ragdoll that has
	// ended already goes straight on to the placement.
	if (System->SceneIndex) appHkTermBody(Actor);
	USkeletalMeshInstance* Instance = appHkSkeletalInstanceOf(Actor);
	USkeletalMesh* Mesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	if (!Mesh) return;
	// The pelvis (the root when the mesh names none) is where the body lies; each mesh its own.
	const INT Pelvis = Mesh->BoneKindIndex[BONE_Pelvis];
	const FVector Lying = Instance->GetBoneLocation(Pelvis >= 0 && Pelvis < Mesh->Bones.Num() ? Pelvis : 0, 0);
	KeepPoseAsLocalPose(*Instance, *Mesh);

	const AActor* Defaults = static_cast<const AActor*>(Actor->GetClass()->GetDefaultObject());
	const FLOAT StandingHeight = Defaults ? Defaults->CollisionHeight : Actor->CollisionHeight;
	const FLOAT Gap = StandingHeight - Actor->CollisionHeight;
	// A spot that is no number is nowhere to stand: the actor stays where the ragdoll left it.
	const UBOOL bSpot = std::isfinite(Location.X) && std::isfinite(Location.Y) && std::isfinite(Location.Z);
	if (bSpot && bTeleport)
	{
		Actor->Level->FarMoveActor(Actor, Location, 0, 1);
		FCheckResult Hit(1.f);
		// A move of no length, made to apply the rotation. This branch does not test for room.
		Actor->Level->MoveActor(Actor, FVector(0.f, 0.f, 0.f), Rotation, Hit);
	}
	else if (APawn* Pawn = bSpot && Actor->IsPawnActor() ? Cast<APawn>(Actor) : nullptr)
	{
		FVector HitLocation, HitNormal;
		FLOAT GroundGap = 0.f;
		if (Pawn->Trace(HitLocation, HitNormal, Location - FVector(0.f, 0.f, StandingHeight), Location, FVector(0.f, 0.f, 0.f), nullptr, 2, 1))
			GroundGap = Location.Z - HitLocation.Z - (Pawn->CollisionHeight + 1.f);
		FRotator Facing = (Location - Lying).SafeNormal().Rotation();
		Facing.Pitch = Facing.Roll = 0;
		const UBOOL bCrouched = Pawn->IsCrouched();
		// Sets the centre one unit above standing height over the floor. With a standing height of
		// 78, a present height of 30, Location.Z at 100 and the floor at 60, Gap is 48, GroundGap
		// is 100 - 60 - 31 = 9 and the result is 139, which is 60 + 78 + 1. Without a floor hit
		// GroundGap stays zero.
		const FVector Standing = Location + FVector(0.f, 0.f, Gap - GroundGap);
		const FVector Crouched = Standing - FVector(0.f, 0.f, StandingHeight - Pawn->CrouchHeight);
		const FVector Low(0.f, 0.f, StandUpLowOffset), High(0.f, 0.f, StandUpHighOffset);
		// Tries run from best to worst and stop at the first that succeeds: standing low, standing
		// high, crouched low, crouched high. A pawn that was crouched skips the standing ones.
		UBOOL bStood = !bCrouched && (TryStandUp(Pawn, Standing, Low, 0, StandingHeight, Facing) || TryStandUp(Pawn, Standing, High, 0, StandingHeight, Facing));
		bStood = bStood || TryStandUp(Pawn, Crouched, Low, 1, StandingHeight, Facing) || TryStandUp(Pawn, Crouched, High, 1, StandingHeight, Facing);
		// The last resort is the given spot itself, nudged by a tenth of a unit, in the stance the
		// pawn had. A zero location counts as none given.
		if (!bStood && !Location.IsZero())
			TryStandUp(Pawn, Location + FVector(0.1f, 0.1f, 0.1f), FVector(0.f, 0.f, 0.f), bCrouched, StandingHeight, Facing);
	}
	// Done last, because the actor's place, rotation and PrePivot may all have changed above.
	Instance->ComputeMeshToWorld();
}

void appHkDeactivateRagdoll(AActor* Actor)
{
	UEHkSkeletalSystem* System = Cast<UEHkSkeletalSystem>(appHkGetPhysicsObject(Actor));
	UHkLevelData* Data = RagdollLevelData(Actor);
	if (!System || !Data) return;
	// Bodies are found by scene tag and not through the instance's list, so this works even when
	// that list is empty.
	for (INT b = System->FirstBone; b <= System->LastBone; ++b)
		if (KitRigidBody* Body = Data->FindSceneBodyByTag(b, System->SceneIndex)) Body->Deactivate();
}

void appHkStepRagdollActors(UHkLevelData* Data, FLOAT DeltaSeconds)
{
	// A ragdoll ended during the walk leaves the list: walk a copy.
	const std::vector<AActor*> Actors(Data->RagdollActors.begin(), Data->RagdollActors.end());
	for (AActor* Actor : Actors)
	{
		if (!Actor || Actor->Physics != PM_Ragdoll) continue;
		UEHkSkeletalSystem* System = Cast<UEHkSkeletalSystem>(appHkGetPhysicsObject(Actor));
		if (!System || System->SceneIndex == 0) continue;
		// Motors and limits advance by the fixed physics step, while the frame's own time goes to
		// the sync below, which needs it to turn the root's move into a velocity.
		appHkStepInstanceRagdoll(appHkSkeletalInstanceOf(Actor), Actor, Data, HK_STEP_SECONDS);
		System->SyncPhysToBones(Actor, DeltaSeconds);
	}
}
