/*
 * Holds one actor's animation state for a skeletal mesh: the linked animation sets, the map from
 * bones to tracks for each set, and the pose caches tied to the current skeleton. SetMesh is the
 * reset point: it drops the IK objects and cached arrays and then rebuilds the bone maps, while
 * the linked sets stay. Lookups by name link the mesh's default animation first, so they can
 * answer before any set was linked by hand. AnimSets and AnimSetBoneMaps run in parallel by index.
 * SetActor can also fill the instance from a saved snapshot.
 */
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Anim/AnimInfo.h"
#include "engine/Anim/MeshAnimation.h"

#include "core/Base/Archive.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/MathSerialization.h"
#include "core/Package/StaticClassRegistry.h"

#include <new>

IMPLEMENT_CLASS(USkeletalMeshInstance)

namespace
{
	// The constant exists for its initialiser, which registers the class accessor during static
	// initialisation.
	const UBOOL InstalledSkeletalMeshInstance = appInstallStaticClassAccessor(TEXT("USkeletalMeshInstance"), &USkeletalMeshInstance::StaticClass);
	QWORD GEngineFrame = 0;
}

QWORD appEngineFrameCounter() { return GEngineFrame; }
void appSetEngineFrameCounter(QWORD Frame) { GEngineFrame = Frame; }

UClass* appSkeletalMeshInstanceClass()
{
	return USkeletalMeshInstance::StaticClass();
}

USkeletalMeshInstance::USkeletalMeshInstance(EInternal X)
	: ULodMeshInstance(X), LodState(-1000), LockedMeshToWorld(appUnitFrame()), bForceRefPose(0), bMirrored(0),
	  MirrorLegsOnly(0), MeshToWorld(appUnitFrame()), PelvisOffset(0.f), PelvisTarget(0.f), GroundHeights{ 0.f, 0.f, 0.f },
	  SkipFrame(0), ControllersApplied(0), IkCharacter(nullptr), IkCharacterState(nullptr), IkInput(nullptr),
	  LastDelta(0.f), bRootTrackLocked(0), RootMotionFrame(appUnitFrame()), CachedRootRotation(0, 0, 0),
	  AnimOwner(nullptr), bHavePose(0)
{
}

USkeletalMeshInstance::~USkeletalMeshInstance()
{
	ReleaseIk();
	DestroyOnce();
}

// The input block needs only appFree and goes first. The character and its state belong to the IK
// manager, so without a manager they are left alone.
void USkeletalMeshInstance::ReleaseIk()
{
	if (IkInput)
	{
		appFree(IkInput);
		IkInput = nullptr;
	}
	if (!appIkManagerExists()) return;
	FIkCharacterManager* Manager = GetIkCharacterManager();
	if (IkCharacterState) Manager->ReleaseIkCharacterInstance(IkCharacterState);
	IkCharacterState = nullptr;
	if (IkCharacter && appIkManagerExists()) GetIkCharacterManager()->ReleaseIkCharacter(IkCharacter);
	IkCharacter = nullptr;
}

void USkeletalMeshInstance::SetActor(UObject* InActor)
{
	ULodMeshInstance::SetActor(InActor);
	// A null actor only detaches; bounds and snapshot are not touched.
	if (!InActor) return;
	if (Mesh)
	{
		BoundingBox = Mesh->BoundingBox;
		BoundingSphere = Mesh->BoundingSphere;
	}
	// A saved game's snapshot comes back into the first instance the actor gets.
	const FMeshActorLink& Link = appGetMeshActorLink();
	// Slot is the address of the actor's own reference, so clearing it later makes the restore
	// happen once.
	UObject** Slot = Link.SnapshotSlot ? Link.SnapshotSlot(InActor) : nullptr;
	UAnimInfo* Snapshot = Slot ? Cast<UAnimInfo>(*Slot) : nullptr;
	if (!Snapshot) return;
	Snapshot->RestoreSnapshot(*this);
	*Slot = nullptr;
	// The slot is already null here, so the actor never holds a pointer to the deleted snapshot.
	delete Snapshot;
	if (Link.AnimationTakenOver) Link.AnimationTakenOver(InActor);
}

void USkeletalMeshInstance::SetMesh(UMesh* InMesh)
{
	ULodMeshInstance::SetMesh(InMesh);
	// Everything cached belongs to the old skeleton.
	ReleaseIk();
	CachedRotations.Empty();
	AddRotations.Empty();
	CachedPositions.Empty();
	AddPositions.Empty();
	// With BoneFrames empty, UpdateBoneFrames returns early until a pose has been sized for the
	// new mesh.
	BoneFrames.Empty();
	LocalFrames.Empty();
	JointPositions.Empty();
	BoneFlags.Empty();
	SecondaryStates.Empty();
	SectionIndexBuffers.Empty();
	BoneScales.Empty();
	BoneControllersA.Empty();
	BoneControllersB.Empty();
	// The maps go too, so that no track list made for the old skeleton is kept by the rebuild
	// below.
	AnimSetBoneMaps.Empty();
	bHavePose = 0;
	UpdateAnimSetBoneMaps();
}

void USkeletalMeshInstance::Serialize(FArchive& Ar)
{
	ULodMeshInstance::Serialize(Ar);
	// Packages and save games keep no instance state of their own.
	if (Ar.IsPersistent()) return;
	appSerializeAnimChannels(Ar, Channels);
	// In-memory walks see the references the instance holds.
	for (INT i = 0; i < AnimSets.Num(); ++i)
	{
		// Each set travels as a plain object reference and is stored back, so an archive that
		// changes the reference also updates the array.
		UObject* Set = reinterpret_cast<UObject*>(AnimSets(i));
		Ar << Set;
		AnimSets(i) = reinterpret_cast<UMeshAnimation*>(Set);
	}
}

FMeshAnimSeq* USkeletalMeshInstance::FindSequence(FName Name)
{
	if (UMeshAnimation* Set = FindAnimObject(Name)) return Set->FindSequence(Name);
	return nullptr;
}

void USkeletalMeshInstance::LinkDefaultAnimation()
{
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	// One set linked by hand is enough to keep the default out.
	if (AnimSets.Num() == 0 && SkelMesh && SkelMesh->DefaultAnimation) LinkAnimSet(SkelMesh->DefaultAnimation);
}

// Null and already linked sets also count as success, so a set appears at most once through this
// road.
UBOOL USkeletalMeshInstance::LinkAnimSet(UMeshAnimation* Set)
{
	if (!Set) return 1;
	if (AnimSets.FindItemIndex(Set) < 0) AnimSets.AddItem(Set);
	// Adds one map at most; UpdateAnimSetBoneMaps makes up any larger gap and fills the tracks.
	if (AnimSetBoneMaps.Num() < AnimSets.Num()) new (&AnimSetBoneMaps(AnimSetBoneMaps.Add())) FAnimSetBoneMap();
	return 1;
}

INT USkeletalMeshInstance::GetAnimCount()
{
	LinkDefaultAnimation();
	INT Count = 0;
	for (INT i = 0; i < AnimSets.Num(); ++i)
		if (AnimSets(i)) Count += AnimSets(i)->Sequences.Num();
	return Count;
}

FMeshAnimSeq* USkeletalMeshInstance::GetAnimIndexed(INT Index)
{
	// The set of the base channel, or the mesh's own when that names none.
	UMeshAnimation* Set = nullptr;
	// A set index past the linked sets is not an error here; the default animation then answers.
	if (Channels.Num() > 0 && Channels(0).AnimSetIndex < AnimSets.Num()) Set = AnimSets(Channels(0).AnimSetIndex);
	if (!Set && GetSkeletalMesh()) Set = GetSkeletalMesh()->DefaultAnimation;
	if (!Set || Index < 0 || Index >= Set->Sequences.Num()) return nullptr;
	return &Set->Sequences(Index);
}

// Unlike GetAnimIndexed this has no fallback: a bad channel, set index or null set gives null.
FMeshAnimSeq* USkeletalMeshInstance::GetChannelSequenceRecord(INT Channel)
{
	if (!IsValidChannel(Channel) || Channels(Channel).AnimSetIndex >= AnimSets.Num()) return nullptr;
	UMeshAnimation* Set = AnimSets(Channels(Channel).AnimSetIndex);
	return Set ? Set->FindSequence(Channels(Channel).AnimSequence) : nullptr;
}

UBOOL USkeletalMeshInstance::IsSequenceInGroup(FMeshAnimSeq* Seq, FName Group)
{
	return Seq && Seq->SeqGroups.FindItemIndex(Group) >= 0;
}

UMeshAnimation* USkeletalMeshInstance::FindAnimObject(FName Name)
{
	LinkDefaultAnimation();
	// Link order decides: when two sets hold the same name, the earlier one hides the later.
	for (INT i = 0; i < AnimSets.Num(); ++i)
		if (AnimSets(i) && AnimSets(i)->FindSequence(Name)) return AnimSets(i);
	return nullptr;
}

void USkeletalMeshInstance::UpdateAnimSetBoneMaps()
{
	USkeletalMesh* SkelMesh = Cast<USkeletalMesh>(Mesh);
	while (AnimSetBoneMaps.Num() < AnimSets.Num()) new (&AnimSetBoneMaps(AnimSetBoneMaps.Add())) FAnimSetBoneMap();
	for (INT i = 0; i < AnimSets.Num(); ++i)
	{
		FAnimSetBoneMap& Map = AnimSetBoneMaps(i);
		// A map is rebuilt only when its mesh or set pointer changed, which keeps repeated calls
		// cheap.
		if (Map.Mesh == SkelMesh && Map.AnimSet == AnimSets(i)) continue;
		Map.Mesh = SkelMesh;
		Map.AnimSet = AnimSets(i);
		Map.Tracks.Empty();
		if (!SkelMesh || !AnimSets(i)) continue;
		// Tracks is indexed by the mesh's bone number: Tracks(5) is what FindTrack gives for the
		// name of Bones(5).
		for (INT b = 0; b < SkelMesh->Bones.Num(); ++b) Map.Tracks.AddItem(AnimSets(i)->FindTrack(SkelMesh->Bones(b).Name));
	}
}
