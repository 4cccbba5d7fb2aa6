// The actor's animation natives: each finds the actor's mesh instance and
// hands the call to it; without a mesh (or, for most, without a skeletal
// one) a native does nothing and answers its neutral value.
#include "ActorNativeSupport.h"
#include "engine/Level/Actor.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Mesh/SkeletalMesh.h"

namespace
{
	// The instance comes from the mesh rather than from the actor's MeshInstance member.
	// NativeSelf may answer null, so a missing actor and a missing mesh both end as a null
	// instance, and callers have one pointer to test.
	UMeshInstance* InstanceOf(AActor* Actor)
	{
		return Actor && Actor->Mesh ? Actor->Mesh->MeshGetInstance(Actor) : nullptr;
	}

	// Only a skeletal mesh's instance has channels to reach.
	USkeletalMeshInstance* SkeletalOf(AActor* Actor)
	{
		// The class is tested before the instance is requested, so a mesh of another kind is not
		// asked for one at all. Natives that write Cast over InstanceOf ask first and cast
		// afterwards.
		if (!Actor || !Actor->Mesh || !Actor->Mesh->IsA(USkeletalMesh::StaticClass())) return nullptr;
		return Cast<USkeletalMeshInstance>(Actor->Mesh->MeshGetInstance(Actor));
	}

	// Shared body of PlayAnim and LoopAnim, which differ just in bLoop. The P_GET lines take the
	// arguments off the script stream in order, so their order and types must match the script
	// declaration, and P_FINISH must come before the actor is used.
	void StartOnChannel(UObject* Self, FScriptFrame& Stack, UBOOL bLoop)
	{
		// Script passes the sequence first and the channel fourth, while AActor::PlayAnim wants
		// the channel first. A PlayAnim call from script with just the name Walk arrives as
		// PlayAnim(0, Walk, 1.f, 0.f, 0, 0, 0, 0).
		P_GET(FName, Sequence)
		P_GET_OPT(FLOAT, Rate, 1.f)
		P_GET_OPT(FLOAT, TweenTime, 0.f)
		P_GET_OPT(INT, Channel, 0)
		P_GET_OPT(INT, bBackward, 0)
		P_GET_OPT(INT, bKeepPosition, 0)
		P_FINISH
		if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->PlayAnim(Channel, Sequence, Rate, TweenTime, bLoop, bBackward, bKeepPosition, 0);
	}
}

// AActor::PlayAnim answers whether the start worked, but that answer is dropped, so a script
// learns nothing here about a start that failed.
static void intAActorexecPlayAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	StartOnChannel(Self, Stack, 0);
}
// The number is the index under which script code calls the native, so it must agree with the
// compiled scripts. Natives without such a line, StopAnimating for one, are listed by name in the
// table at the end.
IMPLEMENT_NATIVE_FUNCTION(intAActorexecPlayAnim, 259)

static void intAActorexecLoopAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	StartOnChannel(Self, Stack, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecLoopAnim, 260)

static void intAActorexecTweenAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A tween is a start at rate 0 without looping, with Time as the tween time. Time is required
	// here, unlike PlayAnim's optional TweenTime: Idle with 0.25 becomes PlayAnim(0, Idle, 0.f,
	// 0.25f, 0, 0, 0, 0).
	P_GET(FName, Sequence)
	P_GET(FLOAT, Time)
	P_GET_OPT(INT, Channel, 0)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->PlayAnim(Channel, Sequence, 0.f, Time, 0, 0, 0, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecTweenAnim, 294)

static void intAActorexecIsAnimating(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_OPT(INT, Channel, 0)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_RESULT(INT, Actor && Actor->IsAnimating(Channel) ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsAnimating, 282)

static void intAActorexecHasAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FName, Sequence)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// Like the missing mesh below, a missing actor returns before P_RESULT, so the result is not
	// written as 0.
	if (!Actor) return;
	if (!Actor->Mesh)
	{
		// The caller's result stays as it set it.
		Stack.Logf(NAME_Log, TEXT("HasAnim: No mesh"));
		return;
	}
	// A mesh that is not skeletal fails the cast and gets a written 0, in contrast to having no
	// mesh at all.
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(InstanceOf(Actor));
	P_RESULT(INT, Instance && Instance->FindSequence(Sequence) ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecHasAnim, 263)

static void intAActorexecStopAnimating(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// P_FINISH is needed even without parameters, because it moves the script past the
	// end-of-parameters mark. StopAllChannels is reached through the base instance type, so this
	// is not limited to skeletal meshes.
	P_FINISH
	if (UMeshInstance* Instance = InstanceOf(NativeSelf<AActor>(Self, Stack))) Instance->StopAllChannels();
}

static void intAActorexecIsTweening(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_OPT(INT, Channel, 0)
	P_FINISH
	UMeshInstance* Instance = InstanceOf(NativeSelf<AActor>(Self, Stack));
	P_RESULT(INT, Instance && Instance->IsTweening(Channel) ? 1 : 0)
}

static void intAActorexecLinkSkelAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Anim)
	P_FINISH
	USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack));
	// This test has to precede the fallback below, which reads the default set from the instance's
	// own mesh.
	if (!Instance) return;
	// Passing none, or an object that is not an animation set, gives null here and so links the
	// mesh's default animation instead of unlinking.
	UMeshAnimation* Set = Cast<UMeshAnimation>(Anim);
	Instance->LinkAnimSet(Set ? Set : Instance->GetSkeletalMesh()->DefaultAnimation);
}

static void intAActorexecLockRootTrack(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Called without an argument this locks; unlocking takes an explicit 0.
	P_GET_OPT(INT, Lock, 1)
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack))) Instance->LockRootTrack(Lock);
}

static void intAActorexecAnimBlendParams(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Just the channel is required. Leaving out BlendAlpha sends 0 and does not keep the channel's
	// present weight.
	P_GET(INT, Channel)
	P_GET_OPT(FLOAT, BlendAlpha, 0.f)
	P_GET_OPT(FLOAT, InTime, 0.f)
	P_GET_OPT(FLOAT, OutTime, 0.f)
	P_GET_OPT(FName, BoneName, FName(NAME_None))
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack)))
		Instance->SetBlendParams(Channel, BlendAlpha, InTime, OutTime, BoneName);
}

static void intAActorexecAnimBlendToAlpha(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The actor's method turns this into SetChannelTween with the given alpha and time, and
	// ignores the call when there is no skeletal instance.
	P_GET(INT, Channel)
	P_GET(FLOAT, Alpha)
	P_GET(FLOAT, Time)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->AnimBlendToAlpha(Channel, Alpha, Time);
}

static void intAActorexecGetNotifyChannel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack));
	// 0 is also the number of the base channel, so this answer alone does not tell channel 0 from
	// an actor without a skeletal instance.
	P_RESULT(INT, Instance ? Instance->NotifyChannel : 0)
}

static void intAActorexecEnableChannelNotify(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Channel)
	P_GET_OPT(INT, Switch, 1)
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack))) Instance->EnableChannelNotify(Channel, Switch);
}

static void intAActorexecGetAnimParams(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Channel)
	P_GET_REF(FName, OutSequence)
	P_GET_REF(FLOAT, OutFrame)
	P_GET_REF(FLOAT, OutRate)
	P_GET_REF(FLOAT, OutLastFrame)
	P_FINISH
	OutSequence = FName(NAME_None);
	// The outputs refer to the script's own variables. Clearing them before the instance is looked
	// up means an actor without one yields None and zeros, not whatever the variables held before.
	OutFrame = OutRate = OutLastFrame = 0.f;
	if (UMeshInstance* Instance = InstanceOf(NativeSelf<AActor>(Self, Stack)))
	{
		OutSequence = Instance->GetChannelSequence(Channel);
		OutFrame = Instance->GetChannelFrame(Channel);
		OutRate = Instance->GetChannelRate(Channel);
		OutLastFrame = Instance->GetChannelLastFrame(Channel);
	}
}

static void intAActorexecAnimIsInGroup(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Channel)
	P_GET(FName, Group)
	P_FINISH
	UBOOL bIn = 0;
	if (USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(InstanceOf(NativeSelf<AActor>(Self, Stack))))
	{
		// The channel gives just a name, while the group test wants the sequence record, so the
		// name is looked up again. An idle channel named None skips the lookup and answers 0.
		const FName Sequence = Instance->GetChannelSequence(Channel);
		if (Sequence != FName(NAME_None)) bIn = Instance->IsSequenceInGroup(Instance->FindSequence(Sequence), Group);
	}
	P_RESULT(INT, bIn)
}

static void intAActorexecGetAnimFrame(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_OPT(INT, Channel, 0)
	P_FINISH
	UMeshInstance* Instance = InstanceOf(NativeSelf<AActor>(Self, Stack));
	P_RESULT(FLOAT, Instance ? Instance->GetChannelFrame(Channel) : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetAnimFrame, 1555)

static void intAActorexecSetAnimRate(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Channel)
	P_GET(FLOAT, Rate)
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack))) Instance->SetAnimRate(Channel, Rate);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetAnimRate, 1160)

static void intAActorexecSetAnimFrameValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Channel)
	P_GET(FLOAT, Value)
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack))) Instance->SetAnimFrameValue(Channel, Value);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetAnimFrameValue, 1168)

static void intAActorexecSetAnimFrame(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The last argument of SetAnimFrame is fixed at 0, as in AActor::PlayAnimSynced; script has no
	// say in it.
	P_GET(INT, Channel)
	P_GET(FLOAT, Frame)
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack))) Instance->SetAnimFrame(Channel, Frame, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetAnimFrame, 1550)

static void intAActorexecSetChannelReverse(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Channel)
	P_GET(INT, bReverse)
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack))) Instance->SetChannelReverse(Channel, bReverse);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetChannelReverse, 1218)

static void intAActorexecIsChannelReversed(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Channel)
	P_FINISH
	USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack));
	P_RESULT(INT, Instance && Instance->IsReversed(Channel) ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsChannelReversed, 1260)

static void intAActorexecIsAnimOnBaseChannel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FName, Sequence)
	P_FINISH
	USkeletalMeshInstance* Instance = SkeletalOf(NativeSelf<AActor>(Self, Stack));
	// This compares animation sets, not sequences: the answer is 1 when the set found for Sequence
	// is the one channel 0 uses, even if channel 0 is playing another sequence of that set.
	UMeshAnimation* Set = Instance ? Instance->FindAnimObject(Sequence) : nullptr;
	// Testing Set first keeps two null sets from counting as a match, and it also guards Instance,
	// since Set can be non-null just when Instance is.
	P_RESULT(INT, Set && Set == Instance->GetChannelAnimSet(0) ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsAnimOnBaseChannel, 1540)

static void intAActorexecGetAnimNumFrames(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FName, Sequence)
	P_FINISH
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(InstanceOf(NativeSelf<AActor>(Self, Stack)));
	FMeshAnimSeq* Seq = Instance ? Instance->FindSequence(Sequence) : nullptr;
	// A non-null Seq implies a non-null Instance. The answer is in frames, not seconds;
	// GetAnimDuration divides by the sequence's rate, so 30 frames at rate 15 last 2 seconds.
	P_RESULT(FLOAT, Seq ? Instance->GetSequenceFrames(Seq) : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetAnimNumFrames, 3456)

static void intAActorexecGetAnimDuration(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FName, Sequence)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// The actor's method reads its MeshInstance member directly. While that is null it answers 0,
	// whereas GetAnimNumFrames asks the mesh for an instance.
	P_RESULT(FLOAT, Actor ? Actor->GetAnimDuration(Sequence) : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetAnimDuration, 1507)

static void intAActorexecPlayAnimSynced(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// BlendAlpha defaults to 0; passing -1 keeps the channel's present alpha, but just while
	// bTweenAlpha is 0. BoneName is likewise used just in that case. bProportional counts only
	// together with bKeepPosition: with the sync channel at frame 10 of 40 and this channel's last
	// frame at 20, the share is 0.25 and the channel is set to frame 5.
	P_GET(FName, Sequence)
	P_GET(INT, Channel)
	P_GET(INT, bLoop)
	P_GET_OPT(FLOAT, TweenTime, -1.f)
	P_GET_OPT(FLOAT, BlendAlpha, 0.f)
	P_GET_OPT(FName, BoneName, FName(NAME_None))
	P_GET_OPT(INT, SyncChannel, 0)
	P_GET_OPT(INT, bBackward, 0)
	P_GET_OPT(INT, bKeepPosition, 0)
	P_GET_OPT(INT, bProportional, 0)
	P_GET_OPT(INT, bTweenAlpha, 0)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack))
		Actor->PlayAnimSynced(Channel, Sequence, TweenTime, bLoop, SyncChannel, BlendAlpha, BoneName, bBackward, bKeepPosition,
			bProportional, bTweenAlpha);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecPlayAnimSynced, 1513)

static void intAActorexecSwapAnimChannels(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Not a two-way exchange: the actor makes one CopyChannel call, then fades From to Alpha and
	// To to 0 over Time. Unless bForce is set, two channels with the same sequence are left alone.
	P_GET(INT, From)
	P_GET(INT, To)
	P_GET(FLOAT, Alpha)
	P_GET(FLOAT, Time)
	P_GET_OPT(INT, bForce, 0)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SwapAnimChannels(From, To, Alpha, Time, bForce);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSwapAnimChannels, 1516)

static void intAActorexecSetMesh(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, MeshObject)
	P_GET_OPT(INT, bKeepAnim, 0)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// An object that is not a mesh becomes null here, so it clears the actor's mesh just as
	// passing none does.
	UMesh* NewMesh = Cast<UMesh>(MeshObject);
	// Setting the mesh the actor already has changes nothing, whatever bKeepAnim says, so running
	// animations are not disturbed.
	if (!Actor || NewMesh == Actor->Mesh) return;
	// The handover must come before Actor->Mesh is assigned, because InstanceOf asks whichever
	// mesh the actor holds at that moment. Without an old mesh there is no instance to carry over.
	if (NewMesh && NewMesh->IsA(USkeletalMesh::StaticClass()) && bKeepAnim && Actor->Mesh)
		// The instance goes over to the new mesh with its channels; the actor's
		// next instance request then finds it bound to the new mesh and keeps it.
		if (USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(InstanceOf(Actor))) Instance->SetMesh(NewMesh);
	// Without bKeepAnim the MeshInstance member is left as it was, so it can still hold the
	// previous instance until one is next requested through the new mesh.
	Actor->Mesh = NewMesh;
}

static void intAActorexecSetPoseOverride(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The override goes to the mesh instance through its base type, so the mesh need not be
	// skeletal.
	P_GET(INT, Mode)
	P_GET_OPT(INT, Flag, 0)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetPoseOverride(Mode, Flag);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetPoseOverride, 1109)

static void intAActorexecGetPoseOverride(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// 0 is the answer for a missing actor, mesh or instance alike.
	P_RESULT(INT, Actor ? Actor->GetPoseOverride() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetPoseOverride, 1177)

static void intAActorexecSetChannelFlag80(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Unlike the pose override, this takes effect only on a skeletal instance; the actor's method
	// drops the call otherwise.
	P_GET(INT, Channel)
	P_GET(INT, bOn)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetChannelFlag80(Channel, bOn);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetChannelFlag80, 1110)

FNativeSymbol GActorAnimNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, PlayAnim)
	ACTOR_NATIVE_SYMBOL(AActor, LoopAnim)
	ACTOR_NATIVE_SYMBOL(AActor, TweenAnim)
	ACTOR_NATIVE_SYMBOL(AActor, IsAnimating)
	ACTOR_NATIVE_SYMBOL(AActor, HasAnim)
	ACTOR_NATIVE_SYMBOL(AActor, StopAnimating)
	ACTOR_NATIVE_SYMBOL(AActor, IsTweening)
	ACTOR_NATIVE_SYMBOL(AActor, LinkSkelAnim)
	ACTOR_NATIVE_SYMBOL(AActor, LockRootTrack)
	ACTOR_NATIVE_SYMBOL(AActor, AnimBlendParams)
	ACTOR_NATIVE_SYMBOL(AActor, AnimBlendToAlpha)
	ACTOR_NATIVE_SYMBOL(AActor, GetNotifyChannel)
	ACTOR_NATIVE_SYMBOL(AActor, EnableChannelNotify)
	ACTOR_NATIVE_SYMBOL(AActor, GetAnimParams)
	ACTOR_NATIVE_SYMBOL(AActor, AnimIsInGroup)
	ACTOR_NATIVE_SYMBOL(AActor, GetAnimFrame)
	ACTOR_NATIVE_SYMBOL(AActor, SetAnimRate)
	ACTOR_NATIVE_SYMBOL(AActor, SetAnimFrameValue)
	ACTOR_NATIVE_SYMBOL(AActor, SetAnimFrame)
	ACTOR_NATIVE_SYMBOL(AActor, SetChannelReverse)
	ACTOR_NATIVE_SYMBOL(AActor, IsChannelReversed)
	ACTOR_NATIVE_SYMBOL(AActor, IsAnimOnBaseChannel)
	ACTOR_NATIVE_SYMBOL(AActor, GetAnimNumFrames)
	ACTOR_NATIVE_SYMBOL(AActor, GetAnimDuration)
	ACTOR_NATIVE_SYMBOL(AActor, PlayAnimSynced)
	ACTOR_NATIVE_SYMBOL(AActor, SwapAnimChannels)
	ACTOR_NATIVE_SYMBOL(AActor, SetMesh)
	ACTOR_NATIVE_SYMBOL(AActor, SetPoseOverride)
	ACTOR_NATIVE_SYMBOL(AActor, GetPoseOverride)
	ACTOR_NATIVE_SYMBOL(AActor, SetChannelFlag80)
	{nullptr, nullptr}};
