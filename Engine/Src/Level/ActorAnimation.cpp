// The actor's side of animation: each tick the channels of its skeletal mesh
// advance with the actor as the owner the advance reports to, and the
// engine-side forms of the animation natives (starts, synced starts, channel
// swaps and alpha fades).
#include "ActorMeshAccess.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Anim/AnimInfo.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Mesh/Mesh.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

namespace
{
	// The advance's end-of-animation reports go to the actor's own handling;
	// a change of bounds takes the actor out of its level's collision hash
	// and back, when it is in one.
	class FActorAnimEvents : public FAnimEventSink
	{
	public:
		explicit FActorAnimEvents(AActor* InActor) : Actor(InActor) {}
		void NotifyAnimEnd(INT Channel) override { Actor->NotifyAnimEnd(Channel); }
		// The feet's IK weight fades with the animation's own time.
		void TickTimedBlend(FLOAT DeltaTime) override { Actor->TickIKFade(DeltaTime); }
		void NotifyHandIK(INT First, FLOAT Value) override
		{
			if (APawn* Pawn = Cast<APawn>(Actor)) Pawn->ForwardHandIK(First, Value);
		}
		void StopHandAndHipsIk() override
		{
			if (APawn* Pawn = Cast<APawn>(Actor)) Pawn->IKEnableFlags &= ~0x2u;
		}
		FLOAT StepDampingFadeRate() override
		{
			const APawn* Pawn = Cast<APawn>(Actor);
			return Pawn && Pawn->Controller ? Pawn->Controller->eventStepDampingFadeOut() : FAnimEventSink::StepDampingFadeRate();
		}
		void BoundsChanging(UBOOL bBegin) override
		{
			FCollisionHashBase* Hash = Actor->Level ? Actor->Level->CollisionHash : nullptr;
			if (!Hash || !Actor->IsCollidingActors()) return;
			if (bBegin)
			{
				Hash->RemoveActor(Actor);
				return;
			}
			Hash->AddActor(Actor);
			Actor->ResetRenderData();
		}

	private:
		AActor* Actor;
	};


	void SequenceEventsToActor(UObject* Object, const TArray<FSequenceStartEntry>& Events)
	{
		if (AActor* Actor = Cast<AActor>(Object)) Actor->NotifySequenceEvents(Events);
	}

	void SequenceSoundsToActor(UObject* Object, const TArray<FSequenceStartEntry>& Sounds, FName Sequence)
	{
		if (AActor* Actor = Cast<AActor>(Object)) Actor->NotifySequenceSounds(Sounds, Sequence);
	}

	UObject** ActorSnapshotSlot(UObject* Object)
	{
		AActor* Actor = Cast<AActor>(Object);
		return Actor ? &Actor->AnimSnapshot : nullptr;
	}

	UMaterial* ActorSkin(UObject* Object, INT Index)
	{
		AActor* Actor = Cast<AActor>(Object);
		return Actor ? Actor->GetSkin(Index) : nullptr;
	}

	// The level keeps no zone heat or thermal range yet: both read 0.
	void ActorDrawValues(UObject* Object, FMeshOwnerDrawValues& Out)
	{
		AActor* Actor = Cast<AActor>(Object);
		if (!Actor) return;
		Out.Heat = Actor->ThermalHeat;
		Out.bWarm = Actor->HasFlag4(AF4_ThermalWarm);
		Out.ViewBlendValue = Actor->HeatIntensity;
		Out.ViewBlendFlag = Actor->GetMode42Flag();
		Out.ViewBlendByte = Actor->GetMode42Byte();
		Out.ViewBlendHolder = Actor->LevelInfo;
		Out.bSkipShadowDepth = Actor->HasFlag4(AF4_DrawInShadowPass);
		Out.Projectors = &Actor->Projectors;
	}

	void ActorAnimationTakenOver(UObject* Object)
	{
		if (AActor* Actor = Cast<AActor>(Object)) Actor->HkAnimationTakenOver();
	}

	// Attachments deeper than this are a loop in the lists, not a body.
	const INT MaxAttachDepth = 32;

	void BuildAttachedFramesOf(AActor* Actor, FSceneNode* Node, INT Depth)
	{
		if (Depth >= MaxAttachDepth) return;
		for (INT i = 0; i < Actor->Attached.Num(); ++i)
		{
			AActor* Child = Actor->Attached(i);
			if (!Child || Child == Actor) continue;
			if (Child->Mesh && Child->MeshInstance)
			{
				UMeshInstance* Instance = Child->MeshInstance;
				FOwnerLoan Lent(Cast<USkeletalMeshInstance>(Instance), Child->AnimPlacement());
				Instance->BuildPose(Child, Node, nullptr, 0, 0, 0);
			}
			BuildAttachedFramesOf(Child, Node, Depth + 1);
		}
	}

	void AttachedFramesOfActor(UObject* Object, FSceneNode* Node)
	{
		if (AActor* Actor = Cast<AActor>(Object)) BuildAttachedFramesOf(Actor, Node, 0);
	}

	// The player's base channel names each new sequence in the log, so a run
	// (a time demo, say) can be checked for what the player's body showed.
	void NoteThePlayersBaseSequence(AActor* Actor, USkeletalMeshInstance* Instance)
	{
		if (!Actor->IsPlayerPawn() || !Instance->IsValidChannel(0)) return;
		const FName Sequence = Instance->Channels(0).AnimSequence;
		if (Sequence == Instance->LoggedBaseSequence) return;
		Instance->LoggedBaseSequence = Sequence;
		if (GLog && Sequence != FName(NAME_None))
			GLog->Logf(TEXT("Anim: the player's pawn %s plays %s on its base channel"), Actor->GetName(), *Sequence);
	}
}

USkeletalMeshInstance* appActorSkeletalInstance(AActor* Actor)
{
	return Actor && Actor->Mesh ? Cast<USkeletalMeshInstance>(Actor->Mesh->MeshGetInstance(Actor)) : nullptr;
}

void appAddActorAnimationLinks(FMeshActorLink& Link)
{
	Link.SequenceEvents = &SequenceEventsToActor;
	Link.SequenceSounds = &SequenceSoundsToActor;
	Link.SnapshotSlot = &ActorSnapshotSlot;
	Link.Skin = &ActorSkin;
	Link.AnimationTakenOver = &ActorAnimationTakenOver;
	Link.AttachedFrames = &AttachedFramesOfActor;
	Link.DrawValues = &ActorDrawValues;
	Link.BoneAttachmentsBox = [](const AActor* Actor, const FMatrix* ToSpace, FBox& Box) { Actor->GrowByBoneAttachments(Box, ToSpace); };
	Link.BoneAttachmentsSphere = [](const AActor* Actor, FSphere& Sphere) { Actor->GrowByBoneAttachments(Sphere); };
	Link.OwnerPlacement = [](UObject* Object, FAnimOwner& Owner) {
		if (const AActor* Actor = Cast<AActor>(Object))
		{
			Owner = Actor->AnimPlacement();
			Owner.bPawn = Actor->IsPawnActor();
		}
	};
}

FAnimOwner AActor::AnimPlacement() const
{
	FAnimOwner Owner;
	Owner.Location = Location;
	Owner.Rotation = Rotation;
	Owner.PrePivot = PrePivot;
	Owner.DrawScale = DrawScale;
	Owner.DrawScale3D = DrawScale3D;
	return Owner;
}

void appCaptureAnimSnapshots(ULevel* Level)
{
	if (!Level) return;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AActor* Actor = Level->Actors(i);
		if (!Actor) continue;
		USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Actor->MeshInstance);
		if (!Instance)
		{
			Actor->AnimSnapshot = nullptr;
			continue;
		}
		UAnimInfo* Snapshot = static_cast<UAnimInfo*>(UObject::ConstructObject(UAnimInfo::StaticClass(), Level));
		Snapshot->CaptureSnapshot(*Instance);
		Actor->AnimSnapshot = Snapshot;
	}
}

void appReleaseAnimSnapshots(ULevel* Level)
{
	if (!Level) return;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AActor* Actor = Level->Actors(i);
		if (!Actor || !Actor->AnimSnapshot) continue;
		UObject* Snapshot = Actor->AnimSnapshot;
		Actor->AnimSnapshot = nullptr;
		if (Cast<UAnimInfo>(Snapshot)) delete Snapshot;
	}
}

void AActor::TickMeshAnimation(FLOAT DeltaSeconds)
{
	if (DrawType != ACTOR_DrawTypeMesh || !Mesh) return;
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	if (!Instance) return;
	FActorAnimEvents Events(this);
	FAnimOwner Owner;
	const UBOOL bLent = Instance->AnimOwner == nullptr;
	if (bLent)
	{
		Owner = AnimPlacement();
		Owner.Velocity = Velocity;
		Owner.bPawn = IsPawnActor();
		// Flag word B's pawn bit marks the game's characters.
		Owner.bCharacter = HasFlag2(AF2_IsPawn);
		Owner.PhysicsMode = Physics;
		Owner.CollisionRadius = CollisionRadius;
		Owner.CollisionHeight = CollisionHeight;
		// The pawn flag word's bit 2 asks for the extra height.
		const APawn* Pawn = Cast<APawn>(this);
		Owner.bWideBounds = Pawn && (Pawn->PawnFlags & PF_IsLowPosture) != 0;
		// A pawn's limb switches choose the character steps of the advance.
		if (Pawn)
		{
			Owner.CharacterFlags = Pawn->IKEnableFlags;
			Owner.IKFootTargetA = Pawn->IKFootTargetA;
			Owner.IKFootTargetB = Pawn->IKFootTargetB;
			Owner.IKHipsTarget = Pawn->IKHipsTarget;
			Owner.IKHandTarget = Pawn->IKHandTarget;
		}
		Owner.Events = &Events;
		Instance->AnimOwner = &Owner;
	}
	NoteThePlayersBaseSequence(this, Instance);
	// The mesh's shared instance, which no actor holds, is never replaced under its advance.
	const UBOOL bShared = MeshInstance != Instance;
	Instance->UpdateAnimation(DeltaSeconds);
	// An instance replaced during its advance has deleted itself: only the
	// one the actor still holds is touched again. A shared one lives on and
	// must not keep the owner lent from this frame's stack.
	if (MeshInstance != Instance)
	{
		if (bShared && bLent) Instance->AnimOwner = nullptr;
		return;
	}
	// Actors on the bones follow the pose of this frame, built for the owner as lent.
	UpdateBoneAttachments();
	if (bLent) Instance->AnimOwner = nullptr;
}

UBOOL AActor::PlayAnim(INT Channel, FName Sequence, FLOAT Rate, FLOAT TweenTime, UBOOL bLoop, UBOOL bBackward,
	UBOOL bKeepPosition, UBOOL bForceRestart)
{
	if (!Mesh) return 0;
	UMeshInstance* Instance = Mesh->MeshGetInstance(this);
	return Instance && Instance->PlayAnim(Channel, Sequence, Rate, TweenTime, bLoop, bBackward, bKeepPosition, bForceRestart, 0);
}

void AActor::AnimBlendToAlpha(INT Channel, FLOAT Alpha, FLOAT Time)
{
	if (USkeletalMeshInstance* Instance = appActorSkeletalInstance(this)) Instance->SetChannelTween(Channel, Alpha, Time, 1);
}

void AActor::PlayAnimSynced(INT Channel, FName Sequence, FLOAT TweenTime, UBOOL bLoop, INT SyncChannel, FLOAT BlendAlpha,
	FName BoneName, UBOOL bBackward, UBOOL bKeepPosition, UBOOL bProportional, UBOOL bTweenAlpha)
{
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	if (!Instance) return;
	if (bTweenAlpha)
		Instance->SetChannelTween(Channel, BlendAlpha, TweenTime, 1);
	else
		Instance->SetBlendParams(Channel, BlendAlpha == -1.f ? Instance->GetBlendAlpha(Channel) : BlendAlpha, 0.f, 0.f, BoneName);
	if (!bKeepPosition)
	{
		Instance->SetChannelSequence(Channel, Sequence);
		Instance->SetAnimFrame(Channel, Instance->GetChannelFrame(SyncChannel), 0);
	}
	else if (bProportional)
	{
		Instance->SetChannelSequence(Channel, Sequence);
		const FLOAT SyncLast = Instance->GetChannelLastFrame(SyncChannel);
		// A synced channel without a last key has no share to pass on.
		const FLOAT Share = SyncLast != 0.f ? Instance->GetChannelFrame(SyncChannel) / SyncLast : 0.f;
		Instance->SetAnimFrame(Channel, Instance->GetChannelLastFrame(Channel) * Share, 0);
	}
	PlayAnim(Channel, Sequence, 1.f, TweenTime, bLoop, bBackward, bKeepPosition, 0);
	if (bKeepPosition) Instance->SetTweenTargetFrame(Channel, Instance->GetTweenTargetFrame(SyncChannel));
}

void AActor::SwapAnimChannels(INT From, INT To, FLOAT Alpha, FLOAT Time, UBOOL bForce)
{
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	if (!Instance) return;
	if (!bForce && Instance->GetChannelSequence(From) == Instance->GetChannelSequence(To)) return;
	Instance->CopyChannel(From, To);
	Instance->SetChannelTween(From, Alpha, Time, 1);
	Instance->SetChannelTween(To, 0.f, Time, 1);
}

FLOAT AActor::GetAnimDuration(FName Sequence)
{
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(MeshInstance);
	FMeshAnimSeq* Seq = Instance ? Instance->FindSequence(Sequence) : nullptr;
	if (!Seq) return 0.f;
	const FLOAT Rate = Instance->GetSequenceRate(Seq);
	// A sequence without a rate has no length in seconds.
	return Rate > 0.f ? Instance->GetSequenceFrames(Seq) / Rate : 0.f;
}

void AActor::SetPoseOverride(INT Mode, INT Flag)
{
	if (Mesh)
		if (UMeshInstance* Instance = Mesh->MeshGetInstance(this)) Instance->SetPoseOverride(Mode, Flag);
}

INT AActor::GetPoseOverride()
{
	UMeshInstance* Instance = Mesh ? Mesh->MeshGetInstance(this) : nullptr;
	return Instance ? Instance->GetPoseOverride() : 0;
}

void AActor::SetChannelFlag80(INT Channel, UBOOL bOn)
{
	if (USkeletalMeshInstance* Instance = appActorSkeletalInstance(this)) Instance->SetChannelFlag80(Channel, bOn);
}
