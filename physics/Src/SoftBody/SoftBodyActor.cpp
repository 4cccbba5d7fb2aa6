/*
 * Gives a soft body its place in the level: the actor steps it on each tick, offers it as a
 * primitive, and passes hits, bursts, tears and detachments on to it. The script natives read
 * their parameters, check the object they run on and call the matching method. An actor may have
 * no body yet, so the forwarding methods here test for one first. A tear also reaches past the
 * body to the blocking actors, a navigation door and the actor's own flags.
 */
#include "physics/SoftBody/SoftBodyActor.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"

IMPLEMENT_CLASS(AESoftBodyActor)
IMPLEMENT_CLASS(UERumble)

namespace
{
	const UBOOL GAESoftBodyActorInstalled = appInstallStaticClassAccessor(TEXT("AESoftBodyActor"), &AESoftBodyActor::StaticClass);
	const UBOOL GUERumbleInstalled = appInstallStaticClassAccessor(TEXT("UERumble"), &UERumble::StaticClass);

	// The soft-body actor a native runs on; another object only has its parameters read.
	AESoftBodyActor* SoftBodySelf(UObject* Self, FScriptFrame& Stack)
	{
		// The cast is valid only after the class test. A null object is refused and logged like
		// one of the wrong class.
		if (Self && Self->IsA(AESoftBodyActor::StaticClass())) return static_cast<AESoftBodyActor*>(Self);
		Stack.Logf(NAME_ScriptWarning, TEXT("A soft-body native was called on an object of the wrong class"));
		return nullptr;
	}
}

void AESoftBodyActor::StaticConstructor()
{
	// Registered last field first: they are stored in field order.
	UClass* Class = GetClass();
	appRegisterNativeProperty<UByteProperty>(Class, TEXT("LightFactorB"), CPP_PROPERTY_OFFSET(LightFactorB), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UByteProperty>(Class, TEXT("LightFactorA"), CPP_PROPERTY_OFFSET(LightFactorA), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UIntProperty>(Class, TEXT("ThermalFlags"), CPP_PROPERTY_OFFSET(ThermalFlags), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UFloatProperty>(Class, TEXT("TearRadius"), CPP_PROPERTY_OFFSET(TearRadius), TEXT("SoftBody"), CPF_Edit);
	appRegisterNativeProperty<UIntProperty>(Class, TEXT("SoftBodyFlags"), CPP_PROPERTY_OFFSET(SoftBodyFlags), TEXT("SoftBody"), CPF_Edit);
	// Unlike the fields above, this one is registered without CPF_Edit, and it needs the class of
	// object it may refer to.
	appRegisterNativeProperty<UObjectProperty>(Class, TEXT("SoftBody"), CPP_PROPERTY_OFFSET(SoftBody), TEXT("SoftBody"), 0)->ObjectClass =
		UESoftBody::StaticClass();
}

void AESoftBodyActor::PostLoad()
{
	Super::PostLoad();
	// Applied on each load, whatever response was saved; entries in the list may be null.
	for (INT i = 0; i < BlockingActors.Num(); ++i)
		if (AActor* A = BlockingActors(i)) A->ChannelResponse[SB_PhysicsChannel] = 0;
}

UBOOL AESoftBodyActor::Tick(FLOAT DeltaSeconds, INT TickType)
{
	// Runs before the base tick and whatever the TickType; ConditionalStep itself skips a body
	// that has not been drawn lately.
	if (SoftBody) SoftBody->ConditionalStep();
	return Super::Tick(DeltaSeconds, TickType);
}

void AESoftBodyActor::PostEditMove()
{
	// An actor placed without a body gets one the first time it is moved in the editor.
	if (!SoftBody) CreateSoftBody();
	Super::PostEditMove();
}

// Returns null if all four values are 0, unless bAlways is set. The pointer leads into the actor
// itself, so it is valid only as long as the actor and must not be freed.
const INT* AESoftBodyActor::GetStateIds(UBOOL bAlways)
{
	if (bAlways || ThermalParams[0] || ThermalParams[1] || ThermalParams[2] || ThermalParams[3]) return ThermalParams;
	return nullptr;
}

UPrimitive* AESoftBodyActor::DefaultPrimitive() const
{
	return Level && Level->Services ? Level->Services->GetDefaultPrimitive() : nullptr;
}

UPrimitive* AESoftBodyActor::GetPrimitive(UBOOL bSimpleCollision)
{
	(void)bSimpleCollision;
	// Without a body the level's default primitive stands in, and that may be null as well.
	return SoftBody ? SoftBody : DefaultPrimitive();
}

UPrimitive* AESoftBodyActor::GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag)
{
	(void)Other;
	(void)QueryFlags;
	(void)bOutFlag;
	// Offers nothing for any query and leaves bOutFlag as the caller set it.
	return nullptr;
}

UPrimitive* AESoftBodyActor::SoftBodyForTrace(DWORD QueryFlags, UBOOL bAnyChannel) const
{
	static const struct { DWORD Flag; INT Channel; } Channels[] = {
		{0x20000, SB_TraceChannelA}, {0x400000, SB_TraceChannelB}, {0x80000, SB_TraceChannelC},
	};
	if (!SoftBody) return nullptr;
	// Without bAnyChannel only the first row counts, so the order of the table matters: a query of
	// 0x80000 alone finds the body only with bAnyChannel set and a response other than 0 on
	// SB_TraceChannelC.
	for (INT i = 0; i < (bAnyChannel ? 3 : 1); ++i)
		if ((QueryFlags & Channels[i].Flag) && ChannelResponse[Channels[i].Channel] != 0) return SoftBody;
	return nullptr;
}

void AESoftBodyActor::ApplyAttachedHit(AActor* Actor, const FVector& Impulse)
{
	if (SoftBody) SoftBody->ApplyAttachedHit(Actor, Impulse);
}

void AESoftBodyActor::SoftBodyHit(const FVector& Impulse)
{
	if (SoftBody) SoftBody->ApplyHitImpulse(Impulse);
}

void AESoftBodyActor::SoftBodyBurst(const FVector& WorldPoint, const FVector& Second)
{
	(void)Second;
	if (SoftBody) SoftBody->Burst(WorldPoint);
}

void AESoftBodyActor::SoftBodyTear(const FVector& WorldPoint)
{
	if (SoftBody) SoftBody->Tear(WorldPoint);
	// Happens on any tear, even a partial one or one without a body.
	for (INT i = 0; i < BlockingActors.Num(); ++i)
		if (AActor* A = BlockingActors(i))
		{
			// The neighbours of the physics channel: what a torn curtain no longer stops.
			A->ChannelResponse[SB_PhysicsChannel - 1] = 0;
			A->ChannelResponse[SB_PhysicsChannel + 1] = 0;
		}
	if (TearNavDoorKey != NAME_None && LevelInfo) LevelInfo->ApplyDoorSwitch(TearNavDoorKey, 0);
	// Set once no pair is left in either list, so a partial tear leaves the flag alone; a body
	// that never had pairs gets it on its first tear.
	if (SoftBody && SoftBody->WeldPairs.Num() == 0 && SoftBody->SeamPairs.Num() == 0) SoftBodyFlags |= SBAF_FullyTorn;
}

void AESoftBodyActor::SoftBodyDetach(AActor* Actor)
{
	// The actor's stored attachments and the body's live ones are separate lists, so the entry is
	// taken out of both.
	for (INT i = 0; i < AttachmentOriginals.Num(); ++i)
		if (AttachmentOriginals(i).Actor == Actor)
		{
			AttachmentOriginals.Remove(i);
			break;
		}
	if (SoftBody) SoftBody->Detach(Actor);
}

static void intAESoftBodyActorexecSoftBodyHit(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Parameters are read before the object is checked, here and in the other natives: the script
	// stream has to move past them even if the call is refused.
	P_GET(FVector, Impulse)
	P_FINISH
	if (AESoftBodyActor* A = SoftBodySelf(Self, Stack)) A->SoftBodyHit(Impulse);
}
// The number is the index by which compiled script calls the native, so it has to agree with the
// script declaration.
IMPLEMENT_NATIVE_FUNCTION(intAESoftBodyActorexecSoftBodyHit, 1137)

static void intAESoftBodyActorexecSoftBodyBurst(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, Point)
	P_GET(FVector, Second)
	P_FINISH
	if (AESoftBodyActor* A = SoftBodySelf(Self, Stack)) A->SoftBodyBurst(Point, Second);
}
IMPLEMENT_NATIVE_FUNCTION(intAESoftBodyActorexecSoftBodyBurst, 1138)

static void intAESoftBodyActorexecSoftBodyDetach(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Other)
	P_FINISH
	AESoftBodyActor* A = SoftBodySelf(Self, Stack);
	// Script hands over a plain object; one that is not an actor is passed on as null.
	AActor* Actor = Other && Other->IsA(AActor::StaticClass()) ? static_cast<AActor*>(Other) : nullptr;
	if (A) A->SoftBodyDetach(Actor);
}
IMPLEMENT_NATIVE_FUNCTION(intAESoftBodyActorexecSoftBodyDetach, 1164)

static void intAESoftBodyActorexecSoftBodyTear(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A script that leaves the point out gets the zero vector, which Tear takes as the order to
	// open every pair.
	P_GET_OPT(FVector, Point, FVector(0.f, 0.f, 0.f))
	P_FINISH
	if (AESoftBodyActor* A = SoftBodySelf(Self, Stack)) A->SoftBodyTear(Point);
}
IMPLEMENT_NATIVE_FUNCTION(intAESoftBodyActorexecSoftBodyTear, 1181)

static void intAESoftBodyActorexecSoftBodySetClimber(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Pawn)
	P_GET(INT, bAttach)
	P_GET(INT, bFirstEnd)
	P_FINISH
	AActor* Climber = Pawn && Pawn->IsA(AActor::StaticClass()) ? static_cast<AActor*>(Pawn) : nullptr;
	if (AESoftBodyActor* A = SoftBodySelf(Self, Stack)) A->SetClimber(Climber, bAttach != 0, bFirstEnd != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAESoftBodyActorexecSoftBodySetClimber, 1185)

static void intAESoftBodyActorexecSoftBodyClimbStep(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, bUp)
	P_FINISH
	AESoftBodyActor* A = SoftBodySelf(Self, Stack);
	// The result is written on the refused path too, as 0, so the calling script does not read an
	// unset value.
	P_RESULT(UBOOL, A ? A->ClimbStep(bUp != 0) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAESoftBodyActorexecSoftBodyClimbStep, 1186)
