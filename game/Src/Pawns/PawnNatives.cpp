// The character's script natives: each reads its arguments in order, finishes
// the parameter list and hands them to the pawn's own operation. Natives that
// need a skeletal mesh answer the neutral value without one.
#include "game/Pawns/EPawn.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Mesh/BoneFrames.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "game/Pawns/PawnAnimChannels.h"

namespace
{
	// Null for an object that is not an AEPawn. The natives look at it only after reading their
	// arguments, so the script's argument list is stepped past in full either way.
	AEPawn* PawnOf(UObject* Self) { return Cast<AEPawn>(Self); }

	// Null both for a wrong object and for a pawn without a skeletal mesh instance.
	USkeletalMeshInstance* InstanceOf(UObject* Self)
	{
		AEPawn* P = PawnOf(Self);
		return P ? P->GetSkelInstance() : nullptr;
	}

	// A channel script names that the instance does not hold is left alone.
	USkeletalMeshInstance* ChannelOwner(UObject* Self, INT Channel)
	{
		USkeletalMeshInstance* I = InstanceOf(Self);
		return I && I->IsValidChannel(Channel) ? I : nullptr;
	}

	// The channel-to-group pairs the upper-body and head layers share.
	const INT ChannelGroupPairs[][2] = {{5, 0}, {6, 0}, {7, 5}, {8, 6}, {11, 3}, {12, 3}, {4, 3}};
	// The channels FadeUpperChannels acts on. The base channel 0 is not among them.
	const INT UpperChannels[] = {1, 2, 3, 4, 5, 6, 9};
	constexpr DWORD ChannelSummaryBit = 0x4000;

	// The list grows with -1 up to the channel's index before the group is stored. On an empty
	// list the pair {5, 0} adds six entries of -1 and then sets the last to 0. Calling it again
	// stores the same values.
	void RegisterChannelGroups(USkeletalMeshInstance* I)
	{
		for (const auto& Pair : ChannelGroupPairs)
		{
			while (I->ChannelGroups.Num() <= Pair[0]) I->ChannelGroups.AddItem(-1);
			I->ChannelGroups(Pair[0]) = Pair[1];
		}
	}

	// Types 0-2 of the second limb request (feet, hands and hips) as limb bits.
	DWORD LimbBitOfTypeEx(BYTE Type) { return Type == 0 ? 16 : Type == 1 ? 2 : Type == 2 ? 8 : 0; }

	// Only pawns with the player flag can refuse. The switch is looked up by name in the tuning
	// object's script members, and a member that is not found counts as not refused.
	UBOOL TuningRefusesIK(AEPawn* P)
	{
		if (!P->HasPlayerFlag()) return 0;
		const INT* Off = appScriptMemberSlot<INT>(P->PawnTuning, TEXT("bNoIKRequests"), UIntProperty::StaticClass());
		return Off && *Off != 0;
	}

	void StartFidgetTiming(AEPawn* P, FLOAT Alpha, FLOAT Time)
	{
		const FLOAT Now = P->LevelInfo ? P->LevelInfo->LevelTime : 0.f;
		// Sets the stamp back so that the interval test in CanFidget passes at once: at time 100
		// with an interval of 12 it becomes 87, and 13 is more than 12.
		P->LastIdleTime = Now - (P->IsCrouched() ? P->IdleIntervalCrouch : P->IdleIntervalStand) - 1.f;
		FPawnAnimChannels(P->GetSkelInstance()).Fade(PAC_Fidget, Alpha, Time, 1);
		// Tells StartFidget to take over the fade begun here instead of starting its own.
		P->PawnFlagsA |= PAFA_IdleFidget;
		P->IdleStartTime = Now;
	}

	// World position of a bone, as up to date as the instance's BoneFrames and MeshToWorld. An
	// index outside the frames gives the zero vector.
	FVector BoneOrigin(USkeletalMeshInstance* I, INT Bone)
	{
		if (Bone < 0 || Bone >= I->BoneFrames.Num()) return FVector(0, 0, 0);
		return appComposeWithParent(I->BoneFrames(Bone), I->MeshToWorld).Origin;
	}

	// Each link may be missing, so callers have to test for null.
	UAudioSubsystem* Audio()
	{
		FGameFlowEngine* Engine = GEngineGameFlow ? GEngineGameFlow->GetEngine() : nullptr;
		return Engine ? Engine->GetFlowAudio() : nullptr;
	}
}

// --- Physical reactions ----------------------------------------------------------------------

static void intAEPawnexecStartRagdoll(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// P_GET takes the next argument from the script stream and P_FINISH ends the list. Nothing may
	// return before P_FINISH, or the script would go on from the middle of the call.
	P_GET(FVector, Impulse)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->StartRagdollImpulse(Impulse);
}
// The number is the index by which scripts call this native, so it has to agree with the script
// declaration.
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecStartRagdoll, 1005)

static void intAEPawnexecAddBoneImpulse(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The part comes before the impulse in the script's list, the same order in which
	// AddBoneImpulse takes them.
	P_GET(INT, Part)
	P_GET(FVector, Impulse)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->AddBoneImpulse(Part, Impulse);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecAddBoneImpulse, 1006)

static void intAEPawnexecJitterBones(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, Scale)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->JitterBones(Scale);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecJitterBones, 1323)

static void intAEPawnexecWakeUp(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The flag is read even if there is no pawn to wake, which keeps the script stream in step.
	P_GET(FVector, Impulse)
	P_GET(UBOOL, bAsGoal)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->WakeUp(Impulse, bAsGoal);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecWakeUp, 1376)

static void intAEPawnexecPlayHitReaction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The three values go to the pawn unchanged. No range test is made on Type here.
	P_GET(INT, Type)
	P_GET(FVector, Direction)
	P_GET(BYTE, Flags)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->PlayHitReaction(Type, Direction, Flags);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecPlayHitReaction, 1196)

static void intAEPawnexecGetFacingVector(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPawn* P = PawnOf(Self);
	// The result is written on both paths, so script gets the zero vector when there is no pawn.
	P_RESULT(FVector, P ? P->GetFacingVector() : FVector(0, 0, 0))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecGetFacingVector, 1194)

static void intAEPawnexecRealignRootMotion(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Anim)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->RealignRootMotion(Anim);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecRealignRootMotion, 1537)

static void intAEPawnexecPlayLanding(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A reference argument is bound to the script's own variable, so what is written to it after
	// P_FINISH reaches the caller directly.
	P_GET_REF(UBOOL, bLanded)
	P_FINISH
	bLanded = 1;
	// The 1 written above remains only if Self is not a pawn. Otherwise the answer of PlayLanding
	// replaces it.
	if (AEPawn* P = PawnOf(Self)) bLanded = P->PlayLanding();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecPlayLanding, 1545)

static void intAEPawnexecUpdatePostureClass(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->UpdatePostureClass();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecUpdatePostureClass, 1699)

static void intAEPawnexecTurnToward(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The order here is rotation, rate, blend. The answer is 0 without a pawn.
	P_GET(FRotator, Desired)
	P_GET(INT, Rate)
	P_GET(FLOAT, Blend)
	P_FINISH
	AEPawn* P = PawnOf(Self);
	P_RESULT(UBOOL, P ? P->TurnToward(Desired, Rate, Blend) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecTurnToward, 3052)

static void intAEPawnexecGetMoveSpeedForType(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Type)
	P_FINISH
	AEPawn* P = PawnOf(Self);
	// Asks the same method that fills the speeds of the locomotion records, so script and
	// SelectLocomotionSet get their figures from one place.
	P_RESULT(FLOAT, P ? P->GetMoveSpeedForType(Type) : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecGetMoveSpeedForType, 3053)

static void intAEPawnexecReachedDestination(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Delta)
	P_GET(UObject*, Goal)
	P_FINISH
	AEPawn* P = PawnOf(Self);
	// Goal is read as a plain object and cast afterwards, so anything that is not an actor arrives
	// as null. Script cannot set the last argument, which is fixed at 0.
	P_RESULT(UBOOL, P ? P->ReachedDestination(Delta, Cast<AActor>(Goal), 0) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecReachedDestination, 1503)

// --- Props, flashlight and ambient effects -------------------------------------------------------

static void intAEPawnexecIgniteAmbientEffects(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The class is read as a byte, the type script passes, and goes on without a range test.
	P_GET(FVector, Direction)
	P_GET(BYTE, Class)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->IgniteAmbientEffects(Direction, Class);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecIgniteAmbientEffects, 1007)

static void intAEPawnexecClearAmbientEffects(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Probability precedes Count in the script's list. Both go to the pawn as given.
	P_GET(FLOAT, Probability)
	P_GET(INT, Count)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->ClearAmbientEffects(Probability, Count);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecClearAmbientEffects, 1008)

static void intAEPawnexecHasAmbientEffect(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPawn* P = PawnOf(Self);
	P_RESULT(UBOOL, P ? P->HasAmbientEffect() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecHasAmbientEffect, 1009)

static void intAEPawnexecSwitchFlashLight(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bOn)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->SwitchFlashLight(bOn);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecSwitchFlashLight, 1010)

static void intAEPawnexecSetFlashLight(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bOn)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->SetFlashLight(bOn);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecSetFlashLight, 1011)

static void intAEPawnexecDropBoneProps(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->DropBoneProps();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecDropBoneProps, 1655)

static void intAEPawnexecDropProp(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// An object that is not an actor reaches DropProp as null.
	P_GET(UObject*, Prop)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->DropProp(Cast<AActor>(Prop));
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecDropProp, 1656)

static void intAEPawnexecDropAttachedTools(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bWithBriefcase)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->DropAttachedTools(bWithBriefcase);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecDropAttachedTools, 1659)

static void intAEPawnexecFindPropByBone(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FName, Bone)
	P_FINISH
	AEPawn* P = PawnOf(Self);
	// Null stands both for no pawn and for no prop found.
	P_RESULT(AActor*, P ? P->FindPropByBone(Bone) : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecFindPropByBone, 2523)

static void intAEPawnexecFindPropByAttachValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// This argument has no part in the search, but it must be read so that Value is taken from the
	// right place in the stream.
	P_GET(UObject*, Ignored)
	P_GET(INT, Value)
	P_FINISH
	(void)Ignored;
	AEPawn* P = PawnOf(Self);
	P_RESULT(AActor*, P ? P->FindPropByAttachValue(Value) : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecFindPropByAttachValue, 2524)

static void intAEPawnexecFindNavPointNear(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_FINISH
	AEPawn* P = PawnOf(Self);
	// Null when there is no pawn; otherwise whatever the pawn's search returns.
	P_RESULT(ANavigationPoint*, P ? P->FindNavPointNear(Point) : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecFindNavPointNear, 1552)

static void intAEPawnexecFindNearestNavPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPawn* P = PawnOf(Self);
	P_RESULT(ANavigationPoint*, P ? P->FindNearestNavPoint() : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecFindNearestNavPoint, 1553)

static void intAEPawnexecGetRouteCost(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, A)
	P_GET(UObject*, B)
	P_FINISH
	AEPawn* P = PawnOf(Self);
	ANavigationPoint* From = Cast<ANavigationPoint>(A);
	ANavigationPoint* To = Cast<ANavigationPoint>(B);
	// A cost is worked out only if both ends are navigation points. Otherwise the answer is 0,
	// which script cannot tell from a cost of 0.
	P_RESULT(INT, P && From && To ? P->RouteCostBetween(From, To) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecGetRouteCost, 1554)

// --- Channels, bones and the mesh instance ----------------------------------------------------------

static void intAEPawnexecRegisterChannelGroups(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Takes no arguments, but P_FINISH is still needed to step past the end of the list.
	P_FINISH
	if (USkeletalMeshInstance* I = InstanceOf(Self)) RegisterChannelGroups(I);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecRegisterChannelGroups, 1083)

static void intAEPawnexecRequestLimbIK(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, Type)
	P_GET(FVector, Direction)
	P_GET(FVector, Facing)
	P_GET(FLOAT, YawMin)
	P_GET(FLOAT, YawMax)
	P_GET(FLOAT, PitchMin)
	P_GET(FLOAT, PitchMax)
	P_FINISH
	AEPawn* P = PawnOf(Self);
	// A refusal by the tuning object leaves the head and LastLimbRequest as they were. The result
	// of RequestLimbIK is not passed on, so script does not learn whether the request was taken.
	if (P && !TuningRefusesIK(P)) P->RequestLimbIK(Type, Direction, Facing, YawMin, YawMax, PitchMin, PitchMax);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecRequestLimbIK, 1106)

static void intAEPawnexecRequestLimbIKEx(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// All seven arguments are read to keep the stream in step, though the answer depends on Type
	// alone.
	P_GET(BYTE, Type)
	P_GET(FVector, Target)
	P_GET(FVector, Normal)
	P_GET(FLOAT, A)
	P_GET(FLOAT, B)
	P_GET(FLOAT, C)
	P_GET(FLOAT, D)
	P_FINISH
	(void)Target;
	(void)Normal;
	(void)A;
	(void)B;
	(void)C;
	(void)D;
	AEPawn* P = PawnOf(Self);
	// Type 1 gives limb bit 2, for example, while type 5 gives 0 and is turned down below.
	const DWORD Limb = LimbBitOfTypeEx(Type);
	UBOOL bTaken = 0;
	// No request is made for a type outside 0-2 or without an instance: the answer is 0 then.
	if (P && P->GetSkelInstance() && Limb)
	{
		// Shares this member with RequestLimbIK, so the later of the two requests is the one it
		// holds.
		P->LastLimbRequest = Limb;
		bTaken = 1;
	}
	P_RESULT(INT, bTaken)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecRequestLimbIKEx, 1108)

static void intAEPawnexecBlink(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->Blink();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecBlink, 1143)

// Two indices the scripts call for nothing: kept so that their calls step cleanly.
static void intAEPawnexecStub1145(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// Reading the end of the list is all the work there is; without it the script would continue
	// at the wrong place.
	P_FINISH
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecStub1145, 1145)

static void intAEPawnexecStub1192(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_FINISH
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecStub1192, 1192)

static void intAEPawnexecUpdateMeshToWorld(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Brings the transform up to date at once, for scripts that go on to ask for bone positions in
	// the same step.
	P_FINISH
	if (USkeletalMeshInstance* I = InstanceOf(Self)) I->ComputeMeshToWorld();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecUpdateMeshToWorld, 1375)

static void intAEPawnexecGetReferenceBoneLocations(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET_REF(FVector, First)
	P_GET_REF(FVector, Second)
	P_FINISH
	USkeletalMeshInstance* I = InstanceOf(Self);
	USkeletalMesh* SkelMesh = I ? I->GetSkeletalMesh() : nullptr;
	// Without a skeletal mesh both script variables keep the values they had.
	if (!SkelMesh) return;
	// A mesh whose fixed bone index lies outside the frames gives the zero vector for that bone.
	First = BoneOrigin(I, SkelMesh->FixedBoneA);
	Second = BoneOrigin(I, SkelMesh->FixedBoneB);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecGetReferenceBoneLocations, 1377)

static void intAEPawnexecSetChannelRate(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Goes through ChannelOwner, so a channel number the instance does not hold changes nothing.
	P_GET(INT, Channel)
	P_GET(FLOAT, Rate)
	P_FINISH
	if (USkeletalMeshInstance* I = ChannelOwner(Self, Channel)) I->SetAnimRate(Channel, Rate);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecSetChannelRate, 1420)

static void intAEPawnexecPlayFullBodyAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The two switches between Tween and bKeepRecovery are read for their place in the list only.
	P_GET(FName, Anim)
	P_GET_OPT(FLOAT, Rate, 1.f)
	P_GET(FLOAT, Tween)
	P_GET(UBOOL, bSwitchA)
	P_GET(UBOOL, bSwitchB)
	P_GET(UBOOL, bKeepRecovery)
	P_GET(UBOOL, bHardCut)
	P_FINISH
	(void)bSwitchA;
	(void)bSwitchB;
	// The animation plays once here, and layers fade out unless bHardCut is set.
	if (AEPawn* P = PawnOf(Self)) P->PlayFullBodyFading(Anim, Rate, Tween, bKeepRecovery, bHardCut);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecPlayFullBodyAnim, 1531)

static void intAEPawnexecPlayBaseChannelAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The three switches have no effect on what is played, but stay in the list so that the stream
	// is read to its end.
	P_GET(FName, Anim)
	P_GET_OPT(FLOAT, Rate, 1.f)
	P_GET(FLOAT, Tween)
	P_GET(UBOOL, bSwitchA)
	P_GET(UBOOL, bSwitchB)
	P_GET(UBOOL, bSwitchC)
	P_FINISH
	(void)bSwitchA;
	(void)bSwitchB;
	(void)bSwitchC;
	// In contrast to PlayFullBodyAnim, the layers are cleared at once and the animation loops.
	if (AEPawn* P = PawnOf(Self)) P->PlayFullBodyClearing(Anim, Rate, Tween);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecPlayBaseChannelAnim, 1533)

static void intAEPawnexecDirectionalBlend(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The set is read as one struct argument, so its layout has to match the script's struct.
	P_GET(FDirectionalAnimSet, Set)
	P_GET(FVector, Direction)
	P_GET(FLOAT, Threshold)
	P_GET(INT, Switches)
	P_GET(FLOAT, MaxAlpha)
	P_FINISH
	(void)Threshold;
	// Only the lowest bit counts: 3 switches it on, 2 does not.
	if (AEPawn* P = PawnOf(Self)) P->PlayDirectionalBlend(Set, Direction, (Switches & 1) != 0, MaxAlpha);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecDirectionalBlend, 1542)

// The same blend with the set's five names passed one by one.
static void intAEPawnexecDirectionalBlendEx(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The names are stepped by hand straight into the struct's fields. Their order here is the
	// order of the script's parameters and must stay forward, backward, left, right, extra.
	FDirectionalAnimSet Set;
	appStepOperand(Stack, Stack.Object, Set.Forward);
	appStepOperand(Stack, Stack.Object, Set.Backward);
	appStepOperand(Stack, Stack.Object, Set.Left);
	appStepOperand(Stack, Stack.Object, Set.Right);
	appStepOperand(Stack, Stack.Object, Set.Extra);
	P_GET(FVector, Direction)
	P_GET(FLOAT, Threshold)
	P_GET(INT, Switches)
	P_GET(FLOAT, MaxAlpha)
	P_FINISH
	(void)Threshold;
	// From here on the call is the same as the struct form, including the use of the lowest bit
	// alone.
	if (AEPawn* P = PawnOf(Self)) P->PlayDirectionalBlend(Set, Direction, (Switches & 1) != 0, MaxAlpha);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecDirectionalBlendEx, 1543)

static void intAEPawnexecUpdateIdle(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The turn speed comes first, and an omitted tween means 0, so the idle then cuts in directly.
	P_GET(FLOAT, TurnSpeed)
	P_GET_OPT(FLOAT, Tween, 0.f)
	P_GET(UBOOL, bPostureChange)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->UpdateIdle(TurnSpeed, Tween, bPostureChange);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecUpdateIdle, 1544)

static void intAEPawnexecIsPlayingAnySound(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPawn* P = PawnOf(Self);
	UAudioSubsystem* A = Audio();
	// Needs both the pawn and an audio subsystem. Script gets 0 when either is missing, the same
	// as for silence.
	P_RESULT(UBOOL, P && A ? A->IsActorPlayingAnySound(P) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecIsPlayingAnySound, 1546)

static void intAEPawnexecHasChannelReached(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Channel)
	P_GET_OPT(FLOAT, Frame, -1.f)
	P_FINISH
	USkeletalMeshInstance* I = ChannelOwner(Self, Channel);
	// Stays 0 for a channel the instance does not hold, so script cannot tell that case from an
	// animation still on its way.
	UBOOL bReached = 0;
	if (I)
	{
		// With a last frame of 0.95, a request for 2 or the default -1 becomes 0.95, while 0.5 is
		// kept. Without this cap, a request past the end would never be met.
		const FLOAT Last = I->GetLastFrame(Channel);
		// A frame past the end (or none) asks for the end itself.
		const FLOAT Wanted = Frame < 0.f || Frame > Last ? Last : Frame;
		bReached = I->GetChannelFrame(Channel) >= Wanted;
	}
	P_RESULT(UBOOL, bReached)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecHasChannelReached, 1548)

static void intAEPawnexecIsChannelPlaying(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Channel)
	P_FINISH
	USkeletalMeshInstance* I = ChannelOwner(Self, Channel);
	// A channel that is not there counts as not playing.
	P_RESULT(UBOOL, I ? I->IsAnimating(Channel) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecIsChannelPlaying, 1549)

static void intAEPawnexecFadeUpperChannels(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, Alpha)
	P_GET(FLOAT, Time)
	P_FINISH
	const FPawnAnimChannels Ch(InstanceOf(Self));
	// Each channel gets the same target and time, whatever its present weight, so they end their
	// fades together.
	for (INT Channel : UpperChannels) Ch.Fade(Channel, Alpha, Time, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecFadeUpperChannels, 1660)

static void intAEPawnexecGetAnimSequenceValue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FName, Anim)
	P_FINISH
	USkeletalMeshInstance* I = InstanceOf(Self);
	FMeshAnimSeq* Seq = I ? I->FindSequence(Anim) : nullptr;
	// The first word of the sequence as stored. A missing sequence gives 0 too.
	P_RESULT(INT, Seq ? Seq->Words[0] : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecGetAnimSequenceValue, 1687)

static void intAEPawnexecGetChannelBlend(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Three references follow the channel number; they are written after the list has ended.
	P_GET(INT, Channel)
	P_GET_REF(FLOAT, Alpha)
	P_GET_REF(FLOAT, Target)
	P_GET_REF(FLOAT, Remaining)
	P_FINISH
	USkeletalMeshInstance* I = ChannelOwner(Self, Channel);
	const FPawnAnimChannels Ch(I);
	// All three are written on every call. For a channel that is not there they become 0, so no
	// value from an earlier call survives in the script's variables.
	Alpha = I ? Ch.Alpha(Channel) : 0.f;
	Target = I ? Ch.FadeTarget(Channel) : 0.f;
	Remaining = I ? Ch.FadeLeft(Channel) : 0.f;
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecGetChannelBlend, 1700)

static void intAEPawnexecPlayBaseSet(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// An omitted tween takes 0.2, the value UpdateIdle uses when it rebuilds the set itself.
	P_GET(FLOAT, StartFrame)
	P_GET_OPT(FLOAT, Tween, 0.2f)
	P_GET(UBOOL, bFlag)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->PlayBaseSet(StartFrame, Tween, bFlag);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecPlayBaseSet, 1701)

static void intAEPawnexecStartFidget(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Only starts the fade and marks the fidget as pending. The fidget animation itself is put on
	// by StartFidget, from a later UpdateIdle or PlayBaseSet.
	P_GET(FLOAT, Alpha)
	P_GET(FLOAT, Time)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) StartFidgetTiming(P, Alpha, Time);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecStartFidget, 1702)

static void intAEPawnexecStopFidget(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The default of 0.3 is the fade the locomotion code uses for its own stops. The call also
	// restarts the wait for the next fidget.
	P_GET_OPT(FLOAT, FadeTime, 0.3f)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->StopFidget(FadeTime);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecStopFidget, 1703)

static void intAEPawnexecCopyChannel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, From)
	P_GET(INT, To)
	P_FINISH
	USkeletalMeshInstance* I = ChannelOwner(Self, From);
	// ChannelOwner has checked only the source, so the target needs its own test before the copy.
	if (I && I->IsValidChannel(To)) I->CopyChannel(From, To);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecCopyChannel, 2301)

static void intAEPawnexecHasActiveUpperBodyChannels(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPawn* P = PawnOf(Self);
	// Answers 0 without a pawn, the same as for a pawn whose upper body is at rest.
	P_RESULT(UBOOL, P ? P->HasActiveUpperBodyChannels() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecHasActiveUpperBodyChannels, 2515)

static void intAEPawnexecResetInstanceWeights(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Count)
	P_FINISH
	USkeletalMeshInstance* I = InstanceOf(Self);
	USkeletalMesh* SkelMesh = I ? I->GetSkeletalMesh() : nullptr;
	// Without a mesh there is no bone count to limit the list by, so the old weights are kept.
	if (!SkelMesh) return;
	// Script's count sizes the list: never past one weight a bone, never empty.
	const INT Bones = SkelMesh->Bones.Num() > 0 ? SkelMesh->Bones.Num() : 1;
	// With 60 bones, a count of 500 gives 60 weights, and 0 or a negative count gives 1. A mesh
	// without bones is treated as having one.
	const INT Wanted = Count < 1 ? 1 : Count > Bones ? Bones : Count;
	// Emptied first, so the list ends up with exactly Wanted entries and each of them is 1,
	// whatever it held before.
	I->InstanceWeights.Empty();
	for (INT i = 0; i < Wanted; ++i) I->InstanceWeights.AddItem(1.f);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecResetInstanceWeights, 2516)

static void intAEPawnexecSetBoneDirection(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The two rates are read to reach Flag behind them and do not affect the turn.
	P_GET(FName, Bone)
	P_GET(FRotator, Turn)
	P_GET(FVector, Offset)
	P_GET(FLOAT, RateA)
	P_GET(FLOAT, RateB)
	P_GET(INT, Flag)
	P_FINISH
	(void)RateA;
	(void)RateB;
	// Sets rotation and location together. The last argument is 1 only for a Flag of exactly 1; 2
	// or -1 gives 0.
	if (USkeletalMeshInstance* I = InstanceOf(Self))
		I->SetBoneDirection(Bone, BCF_Rotation | BCF_Location, Turn, Offset, Flag == 1 ? 1.f : 0.f);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecSetBoneDirection, 2517)

static void intAEPawnexecClearBoneDirection(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Bone)
	P_FINISH
	USkeletalMeshInstance* I = InstanceOf(Self);
	if (!I) return;
	// Runs from the end because Remove moves the later entries down; counting up would skip the
	// one after each removal. It does not stop at the first match, so several controllers on one
	// bone all go.
	for (INT i = I->BoneControllersA.Num() - 1; i >= 0; --i)
		if (I->BoneControllersA(i).BoneName == Bone) I->BoneControllersA.Remove(i);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecClearBoneDirection, 2518)

static void intAEPawnexecHasChannelSummaryBit(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	USkeletalMeshInstance* I = InstanceOf(Self);
	// The mask reduces the summary to a single bit, and the comparison turns it into 0 or 1 for
	// script.
	P_RESULT(UBOOL, I ? (I->GetVisibleSeqFlag4000() & ChannelSummaryBit) != 0 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecHasChannelSummaryBit, 2519)

static void intAEPawnexecSpawnFootprint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The first argument is read only to reach the kind behind it.
	P_GET(INT, Ignored)
	P_GET(BYTE, Kind)
	P_FINISH
	(void)Ignored;
	if (AEPawn* P = PawnOf(Self)) P->SpawnFootprint(Kind);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecSpawnFootprint, 2521)

static void intAEPawnexecStartTalking(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Anything that is not a sound reaches StartTalking as null, unlike the lip-sync native below,
	// which then does nothing.
	P_GET(UObject*, Sound)
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->StartTalking(Cast<USound>(Sound));
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecStartTalking, 2526)

static void intAEPawnexecStartLipSync(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Sound)
	P_FINISH
	USound* Line = Cast<USound>(Sound);
	// The mode passed for each line started from script; script has no argument for it.
	constexpr INT ScriptLineMode = 2;
	// Calls BeginLipSync directly, so the HasLipSync test of StartLipSync is not made. The pawn's
	// previous player is deleted and replaced, while a call without a valid sound leaves it
	// running.
	if (AEPawn* P = PawnOf(Self); P && Line) P->BeginLipSync(Line, ScriptLineMode);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecStartLipSync, 1167)

static void intAEPawnexecStopTalking(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Takes no arguments, and does nothing when Self is not a pawn.
	P_FINISH
	if (AEPawn* P = PawnOf(Self)) P->StopTalking();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecStopTalking, 2527)
