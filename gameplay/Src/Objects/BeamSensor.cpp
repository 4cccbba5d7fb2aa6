/*
 * Runs a beam between a sensor and its partner and reports pawns that cut it. CreateBeam spawns a
 * stretched mesh and a trigger volume at the start of play, and OnDestroyActor removes both. Each
 * active Tick first looks in the volume for an allowed pawn near the beam, and only if there is
 * none traces the line for an intruder. SetBeamEnd then shows the result as the beam's length.
 */
#include "gameplay/Objects/BeamSensor.h"

#include "../GameplayNatives.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Objects/SmallGameplayClasses.h"

#include <algorithm>

IMPLEMENT_CLASS(AEIRSensor)

namespace
{
	const UBOOL GBeamSensorInstalled = appInstallStaticClassAccessor(TEXT("AEIRSensor"), &AEIRSensor::StaticClass);

	// The distance from P to the segment from A to B.
	FLOAT DistanceToSegment(const FVector& P, const FVector& A, const FVector& B)
	{
		const FVector AB = B - A;
		const FLOAT Len2 = AB.SizeSquared();
		// Two sensors at the same spot give no direction; T stays 0 and the distance is taken to
		// A.
		const FLOAT T = Len2 > 0.f ? std::clamp(((P - A) | AB) / Len2, 0.f, 1.f) : 0.f;
		return (P - (A + AB * T)).Size();
	}
}

#define BEAM_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEIRSensor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{BEAM_MEMBER(Partner), NMK_Object, 1, AEIRSensor::StaticClass()},
		{BEAM_MEMBER(bNoBeam), NMK_Byte},
		{BEAM_MEMBER(BeamKind), NMK_Byte},
		{BEAM_MEMBER(AllowOptions), NMK_Int},
		{BEAM_MEMBER(AllowedActors), NMK_ObjectArray, 1, AActor::StaticClass()},
		{BEAM_MEMBER(DetectRadius), NMK_Float},
		{BEAM_MEMBER(BeamOptions), NMK_Int},
		{BEAM_MEMBER(bBeamBroken), NMK_Byte},
		{BEAM_MEMBER(BeamMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AEIRSensor::IsAllowed(const AActor* A) const
{
	// Only AI pawns can be allowed: all of them with the lowest option bit, otherwise those in the
	// list. The const_cast is there for the lookup, as the list holds non-const pointers.
	return A && A->HasFlag2(AF2_IsAIPawn) && ((AllowOptions & 1) || AllowedActors.FindItemIndex(const_cast<AActor*>(A)) != INDEX_NONE);
}

void AEIRSensor::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	CreateBeam();
}

void AEIRSensor::CreateBeam()
{
	// A sensor that draws without a partner has nothing to aim at: it makes no beam.
	if (bNoBeam || Beam || !Partner || !Level) return;
	// Turned towards the partner here, since SetBeamEnd alters the length but never the direction.
	Beam = Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, Location, (Partner->Location - Location).Rotation(), nullptr, 1, 0, this));
	if (Beam)
	{
		Beam->SetCollision(0);
		Beam->StaticMesh = BeamMesh;
		// Starts hidden; Tick shows it once the beam is active.
		Beam->ActorFlags3 |= AF3_Hidden;
		SetBeamEnd(Partner->Location);
	}
	if (!VolumeTrigger)
	{
		VolumeTrigger = Cast<AEVolumeTrigger>(
			Level->SpawnActor(AEVolumeTrigger::StaticClass(), NAME_None, (Location + Partner->Location) * 0.5f, Rotation, nullptr, 1, 0, this));
		// The volume sits midway between the sensors, and its radius grows with their distance but
		// never falls below DetectRadius.
		if (VolumeTrigger)
			VolumeTrigger->SetCollisionSize(std::max(DetectRadius, TriggerReach * (Partner->Location - Location).Size()), TriggerHeight);
	}
}

void AEIRSensor::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	if (Level)
	{
		if (Beam) Level->DestroyActor(Beam);
		if (VolumeTrigger) Level->DestroyActor(VolumeTrigger);
	}
	// Cleared so that no later call reaches a destroyed actor; SetBeamEnd and SetBeamVisible do
	// nothing on a null beam.
	Beam = nullptr;
	VolumeTrigger = nullptr;
}

// The distance to Point becomes the X scale, on top of the sensor's own: 300 units away with
// DrawScale3D.X 1 gives 301.
void AEIRSensor::SetBeamEnd(const FVector& Point)
{
	if (!Beam) return;
	const FLOAT D = (Point - Location).Size();
	Beam->DrawScale3D = FVector(D + DrawScale3D.X, DrawScale3D.Y, DrawScale3D.Z);
}

void AEIRSensor::SetBeamVisible(UBOOL bOn)
{
	if (!Beam) return;
	if (BeamKind == BeamKindDisplayFlags)
		Beam->ActorFlags4 = bOn ? (Beam->ActorFlags4 | BeamDisplayFlags) : (Beam->ActorFlags4 & ~BeamDisplayFlags);
	else
		SetBit(Beam->ActorFlags3, AF3_Hidden, !bOn);
	// An inactive beam is not resized by Tick, so showing one restores its full length here.
	if (bOn && !IsBeamActive() && Partner) SetBeamEnd(Partner->Location);
}

AActor* AEIRSensor::TraceBeam(FVector& HitLocation)
{
	if (!Partner) return nullptr;
	FName Bone;
	FVector Normal;
	return TraceBone(Bone, HitLocation, Normal, Partner->Location, Location, nullptr, 0, 0);
}

UBOOL AEIRSensor::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AEGameplayObject::Tick(DeltaSeconds, TickType)) return 0;
	if (!Partner || !IsBeamActive()) return 0;
	// A break at either end puts the whole beam out, so the two sensors need not be told of each
	// other's state.
	if (bBeamBroken || Partner->bBeamBroken)
	{
		SetBeamVisible(0);
		return 0;
	}
	SetBeamVisible(1);
	if (VolumeTrigger)
		for (INT i = 0; i < VolumeTrigger->Touching.Num(); ++i)
		{
			AActor* A = VolumeTrigger->Touching(i);
			if (!A || !A->HasFlag2(AF2_IsPawn)) continue;
			// The volume is only a coarse filter; the exact test is the distance from the pawn's
			// location to the line.
			if (IsAllowed(A) && DistanceToSegment(A->Location, Location, Partner->Location) <= DetectRadius)
			{
				// An end at the sensor itself gives distance 0, which draws the beam in. Returning
				// here skips the trace, so this tick raises no alarm.
				SetBeamEnd(Location);
				return 1;
			}
		}
	FVector HitLocation = Partner->Location;
	AActor* Hit = TraceBeam(HitLocation);
	AActor* Intruder = nullptr;
	FVector End = Partner->Location;
	// An allowed actor in the line leaves the beam at full length and is not reported.
	if (Hit && !IsAllowed(Hit))
	{
		Intruder = Hit;
		End = HitLocation;
	}
	SetBeamEnd(End);
	APawn* Pawn = Cast<APawn>(Intruder);
	// Other obstacles shorten the beam but send no event.
	if (!Pawn) return 1;
	if (Pawn->HasFlag2(AF2_IsPlayerPawn))
	{
		UAudioSubsystem* Audio = GTheEngine ? GTheEngine->Audio : nullptr;
		// Tick gets here every frame while the player stands in the beam, so the sound starts only
		// when it is not already playing.
		if (AlarmSound && Audio && !Audio->IsPlaying(this, AlarmSound)) appActorPlaySound(this, AlarmSound, 0);
		if (AEAIZone* Zone = Cast<AEAIZone>(InteractionZone)) Zone->Activate(0, 0, Pawn->Location, 0, Pawn);
	}
	// Sent for NPC intruders as well as players, and again on each tick that the beam stays cut.
	SendMessageToOwner(CutEvent, this);
	NotifyObjectEvent(CutEvent, Pawn);
	return 1;
}

static void intAEIRSensorexecSetBeamEnd(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, End)
	P_FINISH
	if (AEIRSensor* S = GameplayNativeSelf<AEIRSensor>(Self, Stack)) S->SetBeamEnd(End);
}
IMPLEMENT_NATIVE_FUNCTION(intAEIRSensorexecSetBeamEnd, 1040)

static void intAEIRSensorexecSetBeamVisible(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bVisible)
	P_FINISH
	if (AEIRSensor* S = GameplayNativeSelf<AEIRSensor>(Self, Stack)) S->SetBeamVisible(bVisible);
}
IMPLEMENT_NATIVE_FUNCTION(intAEIRSensorexecSetBeamVisible, 1041)
