// Traces of actors: a small trace-type number becomes the flags of the level's
// line and point checks, whose hit record goes back to the caller. The engine
// halves are called by game code directly; the script natives read their
// parameters and hand over.
#include "ActorNativeSupport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Render/Material.h"
#include "engine/World/TraceFlags.h"

namespace
{
	// These flags are part of what TraceTypeFlags returns for any type; TraceBone builds its flags
	// without them.
	constexpr DWORD BaseTraceFlags = TF_Pawns | TF_Movers | TF_Level | TF_UseResponses;

	// A bone out takes the hit record's bone as a name (None for an index without one).
	FName BoneNameOf(INT Index)
	{
		// The index comes out of a hit record and is looked up before the cast, so one without a
		// name entry becomes None instead of a bad name.
		return FName::EntryOf(Index) ? FName(static_cast<EName>(Index)) : FName(NAME_None);
	}
}

// A type outside 1 to 6, 0 included, gives the base flags alone. Type 5 is the one that depends on
// the caller: Trace passes 1 and reaches channel 8, while FastTraceLine and PointCheck pass 0 and
// get plain base flags. Type numbers and channel numbers part at 4, which selects channel 5.
DWORD AActor::TraceTypeFlags(INT TraceType, UBOOL bWithChannel8)
{
	switch (TraceType)
	{
	case 1: return BaseTraceFlags | TF_Channel1;
	case 2: return BaseTraceFlags | TF_Channel2;
	case 3: return BaseTraceFlags | TF_Channel3;
	case 4: return BaseTraceFlags | TF_Channel5;
	case 5: return bWithChannel8 ? BaseTraceFlags | TF_Channel8 : BaseTraceFlags;
	case 6: return BaseTraceFlags | TF_Channel1 | TF_Channel2;
	default: return BaseTraceFlags;
	}
}

// The location, normal and any material or primitive asked for are written from the record even
// when nothing was hit, so a caller must test the returned actor before using them. TraceBone
// behaves differently and leaves its outputs alone on a miss.
AActor* AActor::Trace(FVector& HitLocation, FVector& HitNormal, const FVector& End, const FVector& Start, const FVector& Extent,
	UMaterial** Material, INT TraceType, UBOOL bTraceVolumes, UPrimitive** Primitive, INT CacheSlot)
{
	// Only pawns keep the per-frame cache; other actors trace every time.
	if (CacheSlot == 1 || CacheSlot == 2)
		if (APawn* Pawn = Cast<APawn>(this))
			return Pawn->CachedTrace(CacheSlot, HitLocation, HitNormal, End, Start, Extent, Material, TraceType, bTraceVolumes, Primitive);
	DWORD Flags = TraceTypeFlags(TraceType, 1);
	if (bTraceVolumes) Flags |= TF_Volumes;
	if (Material) Flags |= TF_Material;
	FCheckResult Hit = FreshCheckResult();
	if (Level) Level->SingleLineCheck(Hit, this, End, Start, Flags, Extent);
	HitLocation = Hit.Location;
	HitNormal = Hit.Normal;
	if (Material) *Material = Hit.Material;
	if (Primitive) *Primitive = Hit.Primitive;
	return Hit.Actor;
}

// Answers 1 for a clear line and 0 for a blocked one. Only the presence of a hit matters, not
// which is nearest, so the check may stop at the first one.
UBOOL AActor::FastTraceLine(const FVector& End, const FVector& Start, const FVector& Extent, INT TraceType, UBOOL bTraceVolumes)
{
	DWORD Flags = TraceTypeFlags(TraceType, 0) | TF_StopAtFirstHit;
	if (bTraceVolumes) Flags |= TF_Volumes;
	FCheckResult Hit = FreshCheckResult();
	if (Level) Level->SingleLineCheck(Hit, this, End, Start, Flags, Extent);
	return Hit.Actor == nullptr;
}

UBOOL AActor::PointCheck(const FVector& Point, const FVector& Extent, INT TraceType, UBOOL bTraceVolumes)
{
	DWORD Flags = TraceTypeFlags(TraceType, 0);
	if (bTraceVolumes) Flags |= TF_Volumes;
	// Without a level the answer is 1, whereas the script native answers 0 when it has no actor.
	return Level ? Level->SinglePointCheck(Point, Extent, Flags, this, nullptr) : 1;
}

// The line has no extent. On a miss the function returns before any output is written, so the
// caller's old values stay. With bOwnerOfGameplayCollision the result is the part's Owner, and the
// outputs are already filled from the part by then.
AActor* AActor::TraceBone(FName& HitBone, FVector& HitLocation, FVector& HitNormal, const FVector& End, const FVector& Start,
	UMaterial** Material, UBOOL bOwnerOfGameplayCollision, UBOOL bAIChannel)
{
	// One of three flag sets is chosen: channel 3 without bAIChannel, channel 4 with it, and
	// channels 9 and 4 together when the actor also has AF2_TracesChannel2. Bones are asked for in
	// each case.
	DWORD Flags = TF_Channel3 | TF_Bones;
	if (bAIChannel && HasFlag2(AF2_TracesChannel2))
	{
		// The collision hash sets the mark again when only the AI channel let the line through.
		if (APawn* Pawn = Cast<APawn>(this)) Pawn->PawnFlags &= ~static_cast<DWORD>(PF_TraceMetAIChannel);
		Flags = TF_Channel9 | TF_Channel4 | TF_Bones;
	}
	else if (bAIChannel)
		Flags = TF_Channel4 | TF_Bones;
	if (bOwnerOfGameplayCollision) Flags |= TF_Water;
	if (Material) Flags |= TF_Material;
	FCheckResult Hit = FreshCheckResult();
	if (Level) Level->SingleLineCheck(Hit, this, End, Start, Flags, FVector(0, 0, 0));
	if (!Hit.Actor) return nullptr;
	HitLocation = Hit.Location;
	HitNormal = Hit.Normal;
	HitBone = BoneNameOf(Hit.HitBone);
	if (Material) *Material = Hit.Material;
	// A gameplay object's collision part stands for the object that owns it.
	if (bOwnerOfGameplayCollision && appIsObjectOfClassNamed(Hit.Actor, TEXT("EGameplayColl"))) return Hit.Actor->Owner;
	return Hit.Actor;
}

// The parameters are stepped off the script's stack in declaration order, so the reads can't be
// reordered. They are read even without an actor, since the script has to go on after the last
// one.
static void intAActorexecTrace(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Resolved before the parameters because the default for TraceStart is the actor's own
	// location.
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_GET_REF(FVector, HitLocation)
	P_GET_REF(FVector, HitNormal)
	P_GET(FVector, TraceEnd)
	P_GET_OPT(FVector, TraceStart, Actor ? Actor->Location : FVector(0, 0, 0))
	P_GET(FVector, Extent)
	UObject* MaterialLocal = nullptr;
	// The script's variable may be declared with a narrower material class than the one hit; this
	// is the class the write below is tested against.
	UClass* MaterialClass = nullptr;
	UObject** MaterialOut = appStepObjectOutParm(Stack, MaterialLocal, MaterialClass);
	P_GET(BYTE, TraceType)
	P_GET(INT, bTraceVolumes)
	P_GET(INT, CacheSlot)
	P_FINISH
	AActor* Hit = nullptr;
	if (Actor)
	{
		// Always asks for the material, so script traces always carry its flag.
		UMaterial* HitMaterial = nullptr;
		Hit = Actor->Trace(HitLocation, HitNormal, TraceEnd, TraceStart, Extent, &HitMaterial, TraceType, bTraceVolumes != 0,
			nullptr, CacheSlot);
		UObject* AsObject = HitMaterial;
		// A material of the wrong class is not written and the script's variable keeps its old
		// value. A null material is written, so a trace that finds none clears the variable.
		if (MaterialOut && (!AsObject || !MaterialClass || AsObject->IsA(MaterialClass))) *MaterialOut = AsObject;
	}
	P_RESULT(AActor*, Hit)
}
// Compiled script calls a native by this number, so it must stay equal to the one in the script's
// declaration.
IMPLEMENT_NATIVE_FUNCTION(intAActorexecTrace, 277)

static void intAActorexecFastTrace(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, TraceEnd)
	P_GET(FVector, TraceStart)
	P_GET(BYTE, TraceType)
	P_GET(INT, bTraceVolumes)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// No actor gives 0, which a script reads as a blocked line.
	P_RESULT(INT, Actor ? Actor->FastTraceLine(TraceEnd, TraceStart, FVector(0, 0, 0), TraceType, bTraceVolumes != 0) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecFastTrace, 548)

static void intAActorexecPointCheck(UObject* Self, FScriptFrame& Stack, void* Result)
{
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// A point the script leaves out becomes the actor's location, which is why the actor is
	// resolved first.
	P_GET_OPT(FVector, Point, Actor ? Actor->Location : FVector(0, 0, 0))
	P_GET(FVector, Extent)
	P_GET(BYTE, TraceType)
	P_GET(INT, bTraceVolumes)
	P_FINISH
	P_RESULT(INT, Actor ? Actor->PointCheck(Point, Extent, TraceType, bTraceVolumes != 0) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecPointCheck, 1105)

static void intAActorexecTraceBone(UObject* Self, FScriptFrame& Stack, void* Result)
{
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_GET_REF(FName, HitBone)
	P_GET_REF(FVector, HitLocation)
	P_GET_REF(FVector, HitNormal)
	P_GET(FVector, TraceEnd)
	P_GET_OPT(FVector, TraceStart, Actor ? Actor->Location : FVector(0, 0, 0))
	UObject* MaterialLocal = nullptr;
	UClass* MaterialClass = nullptr;
	UObject** MaterialOut = appStepObjectOutParm(Stack, MaterialLocal, MaterialClass);
	P_GET(INT, bOwnerOfGameplayCollision)
	P_FINISH
	AActor* Hit = nullptr;
	if (Actor)
	{
		UMaterial* HitMaterial = nullptr;
		// The last 0 keeps the AI channel off, so traces from script use channel 3.
		Hit = Actor->TraceBone(HitBone, HitLocation, HitNormal, TraceEnd, TraceStart, &HitMaterial, bOwnerOfGameplayCollision != 0, 0);
		UObject* AsObject = HitMaterial;
		// Unlike the Trace native, this one also needs a hit: after a miss the material variable
		// keeps its value, just as TraceBone leaves the location, normal and bone.
		if (Hit && MaterialOut && (!AsObject || !MaterialClass || AsObject->IsA(MaterialClass))) *MaterialOut = AsObject;
	}
	P_RESULT(AActor*, Hit)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecTraceBone, 1107)

static void intAActorexecFastTraceModel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Answers 1 when there is no actor or no level, the opposite of the FastTrace native without
	// an actor.
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_GET(FVector, TraceEnd)
	P_GET_OPT(FVector, TraceStart, Actor ? Actor->Location : FVector(0, 0, 0))
	P_FINISH
	P_RESULT(INT, Actor && Actor->Level ? Actor->Level->ModelFastLineCheck(TraceEnd, TraceStart) : 1)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecFastTraceModel, 1240)

FNativeSymbol GActorTraceNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, Trace)
	ACTOR_NATIVE_SYMBOL(AActor, FastTrace)
	ACTOR_NATIVE_SYMBOL(AActor, PointCheck)
	ACTOR_NATIVE_SYMBOL(AActor, TraceBone)
	ACTOR_NATIVE_SYMBOL(AActor, FastTraceModel)
	{nullptr, nullptr}};
