// The mesh family's base: shared drawable data that hands out one instance per
// actor (and one shared instance for no actor), and the per-actor instances.
#pragma once

#include "engine/World/Primitive.h"

#include "core/Object/UnClass.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/Matrix.h"

class UMeshInstance;
class UMaterial;
class FSceneNode;
class FRenderInterface;
struct FPrimitiveLightInfo;
struct FMeshAnimSeq;
struct FSequenceStartEntry;
struct FAnimOwner;

// What the mesh code needs of an actor until the actor family provides it:
// the actor's own mesh-instance reference and its deleted flag. Actors are
// passed as plain objects so that the mesh layer sits below the actors.
// What a mesh's draw reads of its owner actor beside its pose, in the
// thermal and remote views and in shadow-depth passes.
struct FMeshOwnerDrawValues
{
	// The owner's heat and its zone's; a warm owner shows them as they are, any other negated.
	FLOAT Heat = 0.f;
	FLOAT ZoneHeat = 0.f;
	UBOOL bWarm = 0;
	// The level information's thermal range.
	INT ThermalPair[2] = {0, 0};
	// The remote view's blend value, flag and byte, and the holder of its materials.
	FLOAT ViewBlendValue = 0.f;
	UBOOL ViewBlendFlag = 0;
	BYTE ViewBlendByte = 0;
	UObject* ViewBlendHolder = nullptr;
	// The owner's sections stay out of the first shadow-depth pass.
	UBOOL bSkipShadowDepth = 0;
	// The projections cast onto the owner (none: it holds none).
	const TArray<class UProjectorRenderInfo*>* Projectors = nullptr;
};

struct FMeshActorLink
{
	UMeshInstance** (*InstanceSlot)(UObject* Actor) = nullptr;
	UBOOL (*IsDeleted)(UObject* Actor) = nullptr;
	// A sequence started on a channel hands the owner its start events, or
	// else its start sounds with the sequence's name.
	void (*SequenceEvents)(UObject* Actor, const TArray<FSequenceStartEntry>& Events) = nullptr;
	void (*SequenceSounds)(UObject* Actor, const TArray<FSequenceStartEntry>& Sounds, FName Sequence) = nullptr;
	// The actor's saved animation snapshot, taken over by its next skeletal instance.
	UObject** (*SnapshotSlot)(UObject* Actor) = nullptr;
	// The actor's own material for a section of its mesh, or none.
	UMaterial* (*Skin)(UObject* Actor, INT Index) = nullptr;
	// A new instance took over the actor's saved animation state: the actor's
	// physics body, when it has one, is told.
	void (*AnimationTakenOver)(UObject* Actor) = nullptr;
	// After an actor's pose is built for a view, the frames of every actor
	// attached to it (and to those, on down) are built too.
	void (*AttachedFrames)(UObject* Actor, FSceneNode* Node) = nullptr;
	// The owner's values a draw reads (none: the defaults).
	void (*DrawValues)(UObject* Actor, FMeshOwnerDrawValues& Out) = nullptr;
	// Grows a render box by the static meshes seated at the actor's bones,
	// each carried from the world by ToSpace (none: the actor's own space).
	void (*BoneAttachmentsBox)(const AActor* Actor, const FMatrix* ToSpace, FBox& Box) = nullptr;
	// Grows a render sphere in the actor's own space by the same meshes.
	void (*BoneAttachmentsSphere)(const AActor* Actor, FSphere& Sphere) = nullptr;
	// What a skeletal instance reads of its actor's placement and kind when
	// it is asked about its pose outside the actor's tick and draw.
	void (*OwnerPlacement)(UObject* Actor, FAnimOwner& Owner) = nullptr;
};
void appSetMeshActorLink(const FMeshActorLink& Link);
const FMeshActorLink& appGetMeshActorLink();

// The material pass queries that the mesh's summary flags ask; set by the
// material tree (a mesh without it counts every material as answering false).
struct FMeshMaterialQueries
{
	UBOOL (*RenderFlag4)(UMaterial* Material) = nullptr;
	UBOOL (*RenderFlag5)(UMaterial* Material) = nullptr;
	UBOOL (*RenderFlag6)(UMaterial* Material) = nullptr;
};
void appSetMeshMaterialQueries(const FMeshMaterialQueries& Queries);

// True when Object's class or one of its super classes carries ClassName
// ("Material"): references read from packages are checked against the class
// they must have, also where this layer knows that class only by name.
UBOOL appIsObjectOfClassNamed(UObject* Object, const TCHAR* ClassName);
// A loaded reference of another class than ClassName is dropped with the
// warning every loaded reference of the wrong class gets.
void appDropReferenceUnlessOfClassNamed(UObject*& Object, const TCHAR* ClassName);

class UMesh : public UPrimitive
{
	DECLARE_BASE_CLASS(UMesh, UPrimitive, 0x40000, Engine)

	UMeshInstance* DefaultInstance;
	BYTE bAnyRenderFlag5;
	BYTE bAnyRenderFlag4;
	BYTE bAnyRenderFlag6;

	explicit UMesh(EInternal X);
	~UMesh() override { DestroyOnce(); }

	void Serialize(FArchive& Ar) override;
	// The kind of instance this mesh needs; none means the plain mesh instance.
	virtual UClass* MeshGetInstanceClass() { return nullptr; }
	// The instance that draws this mesh for Actor (none: the shared instance).
	virtual UMeshInstance* MeshGetInstance(UObject* Actor);

	void SetAnyRenderFlag4(BYTE V) { bAnyRenderFlag4 = V; }
	void SetAnyRenderFlag5(BYTE V) { bAnyRenderFlag5 = V; }
	void SetAnyRenderFlag6(BYTE V) { bAnyRenderFlag6 = V; }
};

class UMeshInstance : public UPrimitive
{
	DECLARE_BASE_CLASS(UMeshInstance, UPrimitive, 0, Engine)

	explicit UMeshInstance(EInternal X) : UPrimitive(X) {}
	~UMeshInstance() override { DestroyOnce(); }

	void Serialize(FArchive& Ar) override;
	// Collision and bounds questions go to the mesh the instance draws.
	UBOOL PointCheck(FCheckResult& Result, AActor* Owner, const FVector& Location, const FVector& Extent, DWORD ExtraNodeFlags) override;
	UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent,
		DWORD ExtraNodeFlags) override;
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	FSphere GetRenderBoundingSphere(const AActor* Owner) override;
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	virtual UObject* GetActor() { return nullptr; }
	virtual void SetActor(UObject* InActor) { (void)InActor; }
	virtual UMesh* GetMesh() { return nullptr; }
	virtual void SetMesh(UMesh* InMesh) { (void)InMesh; }
	virtual void SetStatus(INT InStatus) { (void)InStatus; }
	virtual INT GetStatus() { return 0; }

	// The animation interface; a mesh that does not animate answers 0 or none.
	virtual INT UpdateAnimation(FLOAT DeltaTime) { (void)DeltaTime; return 0; }
	virtual UBOOL PlayAnim(INT Channel, FName Sequence, FLOAT Rate, FLOAT TweenTime, UBOOL bLoop, UBOOL bBackward,
		UBOOL bKeepPosition, UBOOL bForceRestart, UBOOL bNoTweenAdvance)
	{
		(void)Channel; (void)Sequence; (void)Rate; (void)TweenTime; (void)bLoop; (void)bBackward;
		(void)bKeepPosition; (void)bForceRestart; (void)bNoTweenAdvance;
		return 0;
	}
	virtual INT GetAnimCount() { return 0; }
	virtual FMeshAnimSeq* GetAnimIndexed(INT Index) { (void)Index; return nullptr; }
	virtual FMeshAnimSeq* GetChannelSequenceRecord(INT Channel) { (void)Channel; return nullptr; }
	virtual FLOAT GetSequenceFrames(FMeshAnimSeq* Seq) { (void)Seq; return 0.f; }
	// Sequences without a rate of their own play at 15 frames a second.
	virtual FLOAT GetSequenceRate(FMeshAnimSeq* Seq) { (void)Seq; return 15.f; }
	virtual INT GetNotifyCount(FMeshAnimSeq* Seq) { (void)Seq; return 0; }
	virtual FLOAT GetNotifyTime(FMeshAnimSeq* Seq, INT Index) { (void)Seq; (void)Index; return 0.f; }
	virtual FName GetSequenceName(FMeshAnimSeq* Seq) { (void)Seq; return FName(NAME_None); }
	virtual DWORD GetSequenceFlags(FMeshAnimSeq* Seq) { (void)Seq; return 0; }
	virtual FName GetSequenceGroup(FMeshAnimSeq* Seq) { (void)Seq; return FName(NAME_None); }
	virtual FName GetNotifyName(FMeshAnimSeq* Seq, INT Index) { (void)Seq; (void)Index; return FName(NAME_None); }
	// The text of the notify's function name; empty for none.
	virtual const TCHAR* GetNotifyText(FMeshAnimSeq* Seq, INT Index) { (void)Seq; (void)Index; return TEXT(""); }
	virtual UBOOL IsAnimating(INT Channel) { (void)Channel; return 0; }
	virtual UBOOL StopAllChannels() { return 0; }
	virtual UBOOL IsTweening(INT Channel) { (void)Channel; return 0; }
	virtual UBOOL IsLooping(INT Channel) { (void)Channel; return 0; }
	virtual UBOOL IsReversed(INT Channel) { (void)Channel; return 0; }
	virtual UBOOL IsAnimAtEnd(INT Channel) { (void)Channel; return 0; }
	virtual UBOOL StopLooping(INT Channel) { (void)Channel; return 0; }
	virtual FName GetChannelSequence(INT Channel) { (void)Channel; return FName(NAME_None); }
	virtual FLOAT GetChannelRate(INT Channel) { (void)Channel; return 0.f; }
	virtual FLOAT GetChannelFrame(INT Channel) { (void)Channel; return 0.f; }
	virtual FLOAT GetChannelLastFrame(INT Channel) { (void)Channel; return 0.f; }
	// The channel whose notify is being fired.
	virtual INT GetNotifyChannel() { return 0; }
	virtual void SetMirrorState(INT State, INT Partial) { (void)State; (void)Partial; }
	virtual INT GetMirrorState() { return 0; }
	virtual void SetPoseOverride(INT Mode, INT Flag) { (void)Mode; (void)Flag; }
	virtual INT GetPoseOverride() { return 0; }
	virtual INT SetAnimPosition(FName Sequence, FLOAT NewFrame, INT Channel, UBOOL bLoop)
	{
		(void)Sequence; (void)NewFrame; (void)Channel; (void)bLoop;
		return 0;
	}

	// Drawing and bounds; a mesh that does not animate builds nothing.
	// The pose for Owner and the frame the draw uses.
	virtual void BuildFrame(UObject* Owner, FSceneNode* Node, INT LodRequest) { (void)Owner; (void)Node; (void)LodRequest; }
	// The material a material-list entry draws with for Actor (none: the mesh's own).
	virtual UMaterial* GetMaterial(INT Index, UObject* InActor) { (void)Index; (void)InActor; return nullptr; }
	// The pose of Owner, built at most once per engine frame.
	virtual void BuildPose(UObject* Owner, FSceneNode* Node, FVector* Result, INT Stride, INT LodRequest, DWORD TaskFlag)
	{
		(void)Owner; (void)Node; (void)Result; (void)Stride; (void)LodRequest; (void)TaskFlag;
	}
	virtual FMatrix GetMeshToWorldMatrix(UBOOL bNoPivot) { (void)bNoPivot; return FMatrix::Identity; }
	virtual void SetMeshScale(FLOAT X, FLOAT Y, FLOAT Z) { (void)X; (void)Y; (void)Z; }
	virtual void ComputeMeshBounds() {}
	// Draws the built frame for node N through RI in the viewer's render mode
	// (RecordFlags is the actor record's flag word; with bDefer only the
	// first-draw records are made); a mesh without a draw of its own draws nothing.
	virtual void Render(FSceneNode* N, FRenderInterface* RI, INT ViewerMode, DWORD& RecordFlags, const FPrimitiveLightInfo* LightSets,
		UBOOL bDefer)
	{
		(void)N; (void)RI; (void)ViewerMode; (void)RecordFlags; (void)LightSets; (void)bDefer;
	}
	// While the instance is replaced, the owner keeps its controllers and
	// animation sets for the next one; a mesh that does not animate has none.
	virtual void ParkAnimationState() {}
	virtual void RestoreAnimationState() {}
};

class ULodMeshInstance : public UMeshInstance
{
	DECLARE_BASE_CLASS(ULodMeshInstance, UMeshInstance, 0x8, Engine)

	UMesh* Mesh;
	UObject* Actor;
	// 0 idle, 1 inside its per-frame update, 2 replaced during that update.
	INT Status;
	// Engine frame of the last built pose; -1 before the first.
	SQWORD LastFrameStamp;
	// The first is the draw's standard-view switch.
	DWORD LodWords[2];
	// Switches of the mesh-to-world frame: keep the mesh origin where the mesh
	// has it, and place the mesh by the owner's turn and location alone (no
	// pivot, no mesh rotation). Never stored: instances keep only their bounds.
	INT bNoMeshOrigin;
	INT bWorldSpaceFrame;

	explicit ULodMeshInstance(EInternal X);
	~ULodMeshInstance() override { DestroyOnce(); }

	void Serialize(FArchive& Ar) override;
	UObject* GetActor() override { return Actor; }
	void SetActor(UObject* InActor) override { Actor = InActor; }
	UMesh* GetMesh() override { return Mesh; }
	void SetMesh(UMesh* InMesh) override { Mesh = InMesh; }
	void SetStatus(INT InStatus) override { Status = InStatus; }
	INT GetStatus() override { return Status; }
	// Up to Count points of the posed mesh in the world, Stride bytes apart
	// from Result; how many were written.
	virtual INT GetSkinnedPoints(UObject* Owner, FVector* Result, INT Stride, INT Count)
	{
		(void)Owner; (void)Result; (void)Stride; (void)Count;
		return 0;
	}
};
