// The actor's bone and limb IK natives: each finds the actor's skeletal
// instance and hands the call to it; without one, or for an IK record the
// instance does not have, a native does nothing and answers its neutral value.
#include "ActorMeshAccess.h"
#include "ActorNativeSupport.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Actor.h"
#include "engine/Mesh/BoneFrames.h"
#include "engine/World/Primitive.h"

namespace
{
	// Script calls arrive here with their arguments still in the script stream. A native reads
	// them in declared order up to P_FINISH, and only then looks up its target and passes the
	// values on. Most bone calls go through SkeletalOf to the skeletal instance, and calls on one
	// IK record go on through IkTargetOf, which checks the index. Attachment, impulse,
	// displacement and foot calls go to AActor methods, which find the skeleton themselves.
	// Natives with a number are registered right after their body, the others by name in the table
	// at the end.
	USkeletalMeshInstance* SkeletalOf(UObject* Self, FScriptFrame& Stack)
	{
		return appActorSkeletalInstance(NativeSelf<AActor>(Self, Stack));
	}

	// Accepts a null instance, so callers can pass SkeletalOf's answer straight in. The pointer it
	// gives leads into the IKTargets array itself, so use it within the call and don't keep it:
	// the array may move its records when it grows.
	FIKTarget* IkTargetOf(USkeletalMeshInstance* Instance, INT Index)
	{
		// The tests run left to right, so the array is indexed only after the instance and both
		// bounds have passed. With 3 records, indices 0 to 2 give a record, while -1 and 3 give
		// null.
		return Instance && Index >= 0 && Index < Instance->IKTargets.Num() ? &Instance->IKTargets(Index) : nullptr;
	}
}

static void intAActorexecGetBoneCoords(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FName, BoneName)
	P_GET_OPT(INT, bForceUpdate, 0)
	P_FINISH
	USkeletalMeshInstance* Instance = SkeletalOf(Self, Stack);
	// A missing instance and an unknown bone both end up as a negative index, so the single test
	// below covers both, and Instance is dereferenced only when it exists.
	const INT Bone = Instance ? Instance->FindBone(BoneName) : -1;
	P_RESULT(FCoords, Bone < 0 ? appUnitFrame() : Instance->GetBoneCoords(Bone, bForceUpdate))
}

static void intAActorexecGetBoneRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The second argument has no effect here, but it must still be read: P_FINISH expects the
	// stream to stand at the end of the arguments.
	P_GET(FName, BoneName)
	P_GET_OPT(INT, Ignored, 0)
	P_FINISH
	(void)Ignored;
	USkeletalMeshInstance* Instance = SkeletalOf(Self, Stack);
	// The name goes to the instance unresolved, unlike in GetBoneCoords, so what an unknown bone
	// gives is decided there. The zero rotation here covers only an actor without a skeletal
	// instance.
	P_RESULT(FRotator, Instance ? Instance->GetBoneRotationByName(BoneName) : FRotator(0, 0, 0))
}

static void intAActorexecSetBoneScale(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Slot)
	P_GET_OPT(FLOAT, Scale, 1.f)
	P_GET_OPT(FName, BoneName, FName(NAME_None))
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(Self, Stack)) Instance->SetBoneScale(Slot, Scale, BoneName);
}

static void intAActorexecSetBoneLocation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Weight defaults to 0, not 1, and is passed on as it is, so a script call that leaves it out
	// sends a zero weight.
	P_GET(FName, BoneName)
	P_GET_OPT(FVector, Translation, FVector(0, 0, 0))
	P_GET_OPT(FLOAT, InRate, 0.f)
	P_GET_OPT(FLOAT, OutRate, 0.f)
	P_GET_OPT(FLOAT, Weight, 0.f)
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(Self, Stack)) Instance->SetBoneLocation(BoneName, Translation, InRate, OutRate, Weight);
}

static void intAActorexecSetBoneRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, BoneName)
	P_GET_OPT(FRotator, Rotation, FRotator(0, 0, 0))
	P_GET_OPT(INT, Space, 0)
	P_GET_OPT(FLOAT, InRate, 0.f)
	P_GET_OPT(FLOAT, OutRate, 0.f)
	P_GET_OPT(FLOAT, Weight, 0.f)
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(Self, Stack))
		Instance->SetBoneRotation(BoneName, Rotation, Space, InRate, OutRate, Weight);
}

static void intAActorexecSetBoneDirection(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The read order is the script's argument order and differs from the order SetBoneDirection
	// takes: Space is read last but passed second. Reordering these reads to match the method
	// would give each variable another argument's value.
	P_GET(FName, BoneName)
	P_GET_OPT(FRotator, Direction, FRotator(0, 0, 0))
	P_GET_OPT(FVector, Offset, FVector(0, 0, 0))
	P_GET_OPT(FLOAT, Alpha, 1.f)
	P_GET_OPT(INT, Space, 3)
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(Self, Stack))
		Instance->SetBoneDirection(BoneName, static_cast<DWORD>(Space), Direction, Offset, Alpha);
}

static void intAActorexecSetIKFade(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Despite the native's name, the two values go to the instance's look speeds; no IK record is
	// touched, and neither argument has a default.
	P_GET(FLOAT, TurnSpeed)
	P_GET(FLOAT, ReturnSpeed)
	P_FINISH
	if (USkeletalMeshInstance* Instance = SkeletalOf(Self, Stack)) Instance->SetLookSpeeds(TurnSpeed, ReturnSpeed);
}

static void intAActorexecFreezeBone(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Only the name and the last argument are used. A, B and C are read to move the stream on to
	// Value; dropping one of the reads would make Value take the wrong argument.
	P_GET(FName, BoneName)
	P_GET_OPT(FLOAT, A, 0.f)
	P_GET_OPT(INT, B, 0)
	P_GET_OPT(FLOAT, C, 0.f)
	P_GET_OPT(INT, Value, 0)
	P_FINISH
	(void)A;
	(void)B;
	(void)C;
	// Value comes from script as a whole number and is converted by value, so 1 becomes 1.0; left
	// out, it is 0.
	if (USkeletalMeshInstance* Instance = SkeletalOf(Self, Stack)) Instance->FreezeBone(BoneName, static_cast<FLOAT>(Value));
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecFreezeBone, 1705)

static void intAActorexecAddIKTarget(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Even a native without arguments needs this, to step over the end marker of the argument
	// list.
	P_FINISH
	USkeletalMeshInstance* Instance = SkeletalOf(Self, Stack);
	// The answer is the index that script hands to the other IK target natives. The -1 for a
	// missing instance is harmless there, since IkTargetOf turns it into a null record.
	P_RESULT(INT, Instance ? Instance->AddIKTarget() : -1)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecAddIKTarget, 1123)

static void intAActorexecSetIKTargetFlags(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(INT, bEnable)
	P_GET(FLOAT, SwitchTime)
	P_FINISH
	if (FIKTarget* T = IkTargetOf(SkeletalOf(Self, Stack), Index)) T->SetSwitch(bEnable, Index, SwitchTime);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetIKTargetFlags, 1112)

static void intAActorexecSetIKTargetBone(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(FName, EndBone)
	P_FINISH
	USkeletalMeshInstance* Instance = SkeletalOf(Self, Stack);
	// A record that was found implies an instance, so testing T alone is enough before Instance is
	// used.
	FIKTarget* T = IkTargetOf(Instance, Index);
	if (T) Instance->SetIKTargetChain(*T, EndBone);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetIKTargetBone, 1124)

static void intAActorexecSetIKTargetParam(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(FLOAT, Slack)
	P_FINISH
	if (FIKTarget* T = IkTargetOf(SkeletalOf(Self, Stack), Index)) T->IKSlack = Slack;
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetIKTargetParam, 1373)

static void intAActorexecSetIKTargetPair(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(INT, A)
	P_GET(INT, B)
	P_FINISH
	if (FIKTarget* T = IkTargetOf(SkeletalOf(Self, Stack), Index))
	{
		// AActor::UpdateFootPlacement reads the first number as a reference height when
		// FOOTPLACE_KeepHeight is set: it adds IKFadeB.Current * (mesh height - IKRefPair[0]) to
		// the foot's offset. With a fade of 0.5, a bone height of 12 and a first number of 8, the
		// offset grows by 2.
		T->IKRefPair[0] = A;
		T->IKRefPair[1] = B;
	}
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetIKTargetPair, 1127)

static void intAActorexecSetIKTargetValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(INT, Value)
	P_FINISH
	if (FIKTarget* T = IkTargetOf(SkeletalOf(Self, Stack), Index)) T->IKValue = static_cast<DWORD>(Value);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetIKTargetValue, 1128)

static void intAActorexecGetIKTargetValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Index)
	P_FINISH
	const FIKTarget* T = IkTargetOf(SkeletalOf(Self, Stack), Index);
	// The cast undoes the one in SetIKTargetValue, so a stored -1 comes back as -1. A 0 may mean a
	// stored 0 or no such record; script can't tell them apart.
	P_RESULT(INT, T ? static_cast<INT>(T->IKValue) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetIKTargetValue, 1129)

static void intAActorexecSetIKTargetVectors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// For an active record these values last until UpdateFootPlacement next handles that limb. A
	// foot then gets all three anew from its trace, while the hand and hips keep Position and
	// Normal and have only Offset worked out again.
	P_GET(INT, Index)
	P_GET(FVector, Offset)
	P_GET(FVector, Position)
	P_GET(FVector, Normal)
	P_FINISH
	if (FIKTarget* T = IkTargetOf(SkeletalOf(Self, Stack), Index)) T->SetVectors(Offset, Position, Normal);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetIKTargetVectors, 1114)

static void StartIkTargetFade(UObject* Self, FScriptFrame& Stack, UBOOL bFadeA)
{
	// Both fade natives read their arguments here, so neither may touch the stream before calling;
	// bFadeA picks the fade and doesn't come from script.
	P_GET(INT, Index)
	P_GET(FLOAT, Target)
	P_GET(FLOAT, Duration)
	P_GET_OPT(INT, Force, 0)
	P_FINISH
	FIKTarget* T = IkTargetOf(SkeletalOf(Self, Stack), Index);
	if (!T) return;
	// Force counts only when above zero, so a negative number acts like 0. Fade B is the one that
	// scales the kept height in UpdateFootPlacement and that SetFeetIKFade drives.
	if (bFadeA) T->StartFadeA(Target, Duration, Force > 0);
	else T->StartFadeB(Target, Duration, Force > 0);
}

static void intAActorexecStartIKTargetFadeA(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	StartIkTargetFade(Self, Stack, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecStartIKTargetFadeA, 2512)

static void intAActorexecStartIKTargetFadeB(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	StartIkTargetFade(Self, Stack, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecStartIKTargetFadeB, 2513)

static void intAActorexecGetIKTargetFade(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET_REF(FLOAT, Weight)
	P_GET_REF(FLOAT, Duration)
	P_GET_REF(FLOAT, Target)
	P_FINISH
	const FIKTarget* T = IkTargetOf(SkeletalOf(Self, Stack), Index);
	// All three outputs are written on either path, so a bad index leaves zeros in the script's
	// variables, not their old values. They come from IKWeight, not from fade B.
	Weight = T ? T->IKWeight.Current : 0.f;
	Duration = T ? T->IKWeight.Duration : 0.f;
	Target = T ? T->IKWeight.Target : 0.f;
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetIKTargetFade, 1380)

static void intAActorexecAttachToBone(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, AttachmentObject)
	P_GET(FName, BoneName)
	P_GET_OPT(INT, BoneIndex, INDEX_NONE)
	P_GET_OPT(INT, Flag, 0)
	P_GET_OPT(FLOAT, O1, 0.f)
	P_GET_OPT(FLOAT, O2, 0.f)
	P_GET_OPT(FLOAT, O3, 0.f)
	P_GET_OPT(FVector, O4, FVector(0, 0, 0))
	P_GET_OPT(FVector, O5, FVector(0, 0, 0))
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// The name wins: BoneIndex and Flag are stored only when the skeleton doesn't know BoneName.
	// With a known name and a BoneIndex of 7, the 7 is dropped and INDEX_NONE is stored. An object
	// that isn't an actor casts to null, which AttachToBone answers with 0.
	P_RESULT(INT, Actor ? Actor->AttachToBone(Cast<AActor>(AttachmentObject), BoneName, BoneIndex, Flag, O1, O2, O3, O4, O5) : 0)
}

static void intAActorexecDetachFromBone(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, AttachmentObject)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_RESULT(INT, Actor ? Actor->DetachFromBone(Cast<AActor>(AttachmentObject)) : 0)
}

static void intAActorexecResetBoneAttachment(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_GET(UObject*, OtherObject)
	P_FINISH
	AActor* Other = Cast<AActor>(OtherObject);
	if (!Other) return;
	// This changes the actor passed in, not Self. Without an index PlaceOnBone goes back to
	// AttachBoneName; the base, the name and the offsets stay as they were.
	Other->AttachBoneIndex = INDEX_NONE;
	Other->AttachBoneFlag = 0;
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecResetBoneAttachment, 3972)

static void intAActorexecClearBodyImpulses(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->ClearBodyImpulses();
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecClearBodyImpulses, 1193)

static void intAActorexecSetFeetIKFade(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, bOn)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetFeetIKFade(bOn != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetFeetIKFade, 2511)

static void intAActorexecTraceFootPlacement(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, HitLocation)
	P_GET_REF(FVector, HitNormal)
	P_GET(FVector, Point)
	UObject* HitActorLocal = nullptr;
	UClass* HitActorClass = nullptr;
	// This output sits between Point and the primitive in the argument list, so it must be stepped
	// at this place. It also yields the class the script variable is declared with, needed for the
	// check before writing.
	UObject** HitActorOut = appStepObjectOutParm(Stack, HitActorLocal, HitActorClass);
	P_GET_REF(INT, PrimitiveOut)
	P_GET_OPT(INT, CacheSlot, 0)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	AActor* Hit = nullptr;
	UPrimitive* Primitive = nullptr;
	// The trace starts at Point unless that lies less than 10 inside the collision radius or
	// beyond it. With a radius of 40, a point 35 out is pulled in to 30, and one 25 out stays.
	if (Actor) Hit = Actor->TraceFootPlacement(HitLocation, HitNormal, Point, &Primitive, CacheSlot);
	// A hit of another class than the variable's leaves the variable unchanged, while the return
	// value still gives the actor. No hit clears the variable.
	if (HitActorOut && (!Hit || !HitActorClass || Hit->IsA(HitActorClass))) *HitActorOut = Hit;
	// Script holds the primitive met only as a number: its object index, or -1.
	PrimitiveOut = Primitive ? Primitive->GetIndex() : INDEX_NONE;
	P_RESULT(AActor*, Hit)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecTraceFootPlacement, 1369)

static void intAActorexecUpdateFootPlacement(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Flags)
	P_GET_OPT(FLOAT, Weight, 1.f)
	P_GET_OPT(INT, Ignored, 0)
	P_FINISH
	(void)Weight;
	(void)Ignored;
	// Flags choose the feet, hand and hips to update. Weight is read but scales nothing, and a
	// limb whose IK record isn't active is skipped.
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->UpdateFootPlacement(static_cast<DWORD>(Flags));
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecUpdateFootPlacement, 1122)

static void intAActorexecAddMeshDisplacement(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, Delta)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->AddMeshDisplacement(Delta);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecAddMeshDisplacement, 1372)

FNativeSymbol GActorBoneNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, AttachToBone)
	ACTOR_NATIVE_SYMBOL(AActor, DetachFromBone)
	ACTOR_NATIVE_SYMBOL(AActor, GetBoneCoords)
	ACTOR_NATIVE_SYMBOL(AActor, GetBoneRotation)
	ACTOR_NATIVE_SYMBOL(AActor, SetBoneScale)
	ACTOR_NATIVE_SYMBOL(AActor, SetBoneLocation)
	ACTOR_NATIVE_SYMBOL(AActor, SetBoneRotation)
	ACTOR_NATIVE_SYMBOL(AActor, SetBoneDirection)
	ACTOR_NATIVE_SYMBOL(AActor, SetIKFade)
	{nullptr, nullptr}};
