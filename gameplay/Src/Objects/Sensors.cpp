/*
 * Runs a sensor that sweeps its head, picks a target among the actors it is told about, follows it
 * and raises an alarm. Notices from the level's changed actor list arrive in ReceiveAIEvent, which
 * keeps Candidates ranked by score and Target at its front. Tick reads Target and asks for state
 * changes by name; DeliverEvent turns those names into SetSensorState calls when the class has no
 * script for them. PostBeginPlay has to come before the first Tick, since it derives the sweep,
 * view and rest values from the settings in degrees.
 */
#include "gameplay/Objects/Sensors.h"

#include "../GameplayNatives.h"
#include "engine/Audio/Sound.h"
#include "core/Base/SafeArith.h"
#include "ai/Events/AIEvent.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"
#include "core/Math/CheckResult.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Inventory/EWeaponAttachment.h"

#include <cmath>

IMPLEMENT_CLASS(AESensor)

namespace
{
	const UBOOL GSensorInstalled = appInstallStaticClassAccessor(TEXT("AESensor"), &AESensor::StaticClass);

	// The sight trace sees the world and the actors that block sight.
	constexpr DWORD SensorSightTraceFlags = 0x80100;
	constexpr BYTE AIEventNoticed = 4;
	constexpr BYTE AIEventLost = 5;
	// The visibility score fades with the square of the distance at this rate.
	constexpr FLOAT VisibilityFalloff = 0.000001f;
	constexpr FLOAT WobbleStepPerFrame = 0.02f;
	constexpr FLOAT WobblePitchUnits = 5000.f;

	// A 16-bit angle difference, wrapped to -32768..32767.
	INT WrappedDelta(INT A, INT B) { return static_cast<SWORD>(static_cast<_WORD>(appWrapSub(A, B) & 0xFFFF)); }

	// The first function tells which actors may observe, the second hands an event on to the
	// observer. It takes in gameplay objects in general, but only sensors react to the event.
	const FChangedObjectObserverLink GObjectObserverLink = {
		[](AActor* Actor) -> UBOOL { return Cast<AEGameplayObject>(Actor) != nullptr; },
		[](AActor* Observer, const FAIEvent& Event)
		{
			if (AESensor* Sensor = Cast<AESensor>(Observer)) Sensor->ReceiveAIEvent(Event);
		},
	};
	// The comma expression yields 1 after the call, so the link is installed while statics are
	// initialised. The link is passed by address and therefore needs static lifetime.
	const UBOOL GObjectObserverLinkInstalled = (appInstallChangedObjectObserverLink(&GObjectObserverLink), 1);
}

// Fills the first two fields of a row, name and offset, from one identifier, so renaming a field
// also renames what is registered.
#define SENSOR_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AESensor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SENSOR_MEMBER(InitialPitch), NMK_Int},
		{SENSOR_MEMBER(InitialYaw), NMK_Int},
		{SENSOR_MEMBER(InitialRoll), NMK_Int},
		{SENSOR_MEMBER(SensorOptions), NMK_Int},
		{SENSOR_MEMBER(SweepAngle), NMK_Int},
		{SENSOR_MEMBER(SweepPeriod), NMK_Int},
		{SENSOR_MEMBER(TurnRate), NMK_Int},
		{SENSOR_MEMBER(SweepCentreYaw), NMK_Int},
		{SENSOR_MEMBER(LensOffset), NMK_Vector},
		{SENSOR_MEMBER(FieldOfView), NMK_Float},
		{SENSOR_MEMBER(SightRange), NMK_Float},
		{SENSOR_MEMBER(DetectionKind), NMK_Byte},
		{SENSOR_MEMBER(DetectionThreshold), NMK_Float},
		{SENSOR_MEMBER(NoticeCategory), NMK_Byte},
		{SENSOR_MEMBER(AlarmDelay), NMK_Float},
		{SENSOR_MEMBER(DetectOptions), NMK_Int},
		{SENSOR_MEMBER(SensorState), NMK_Byte},
		{SENSOR_MEMBER(Target), NMK_Object, 1, AActor::StaticClass()},
		{SENSOR_MEMBER(TrackTimer), NMK_Float},
		{SENSOR_MEMBER(HeadBone), NMK_Name},
		{SENSOR_MEMBER(AttachmentBone), NMK_Name},
		{SENSOR_MEMBER(BaseBone), NMK_Name},
		{SENSOR_MEMBER(HeadRotation), NMK_Rotator},
		{SENSOR_MEMBER(LinkedPawn), NMK_Object, 1, AActor::StaticClass()},
		{SENSOR_MEMBER(VehicleFlags), NMK_Int},
		{SENSOR_MEMBER(TurnLoopSound), NMK_Object, 1, USound::StaticClass()},
		{SENSOR_MEMBER(TurnStopSound), NMK_Object, 1, USound::StaticClass()},
		{SENSOR_MEMBER(AimSound), NMK_Object, 1, USound::StaticClass()},
		{SENSOR_MEMBER(SweepEndSound), NMK_Object, 1, USound::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// True only if the actor was reported with the same notice value. Once its PriorityByte has
// changed, it may become a candidate again. The first match decides, which is enough because
// OnTargetReported keeps one entry per actor.
UBOOL appSensorAlreadyReported(const TArray<FSensorReport>& Reported, const AActor* Actor, BYTE Notice)
{
	for (INT i = 0; i < Reported.Num(); ++i)
		if (Reported(i).Actor == Actor) return Reported(i).Notice == Notice;
	return 0;
}

INT AESensor::DegreesToUnits(INT Degrees)
{
	// Zero is caught here because the formula below divides by it. For 90 degrees it computes
	// 65535 / 4 = 16383.75, which is cut to 16383.
	if (Degrees == 0) return 0;
	// A setting far past a turn saturates rather than overflowing.
	return appTruncToInt(65535.0 / (360.0 / static_cast<DOUBLE>(Degrees)));
}

void AESensor::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	const FRotator Offset(DegreesToUnits(InitialPitch), DegreesToUnits(InitialYaw), DegreesToUnits(InitialRoll));
	// The rest rotation is the placed rotation plus the initial offsets; sweep limits are measured
	// from it.
	RestRotation = (Rotation + Offset).Normalized();
	HeadRotation = RestRotation;
	SetHeadRotation(RestRotation);
	// The period is the time of a full turn in seconds: 10 gives 6553 units a second. A zero
	// period leaves the rate untouched.
	if (SweepPeriod != 0) SweepRate = appSafeDiv(65535, SweepPeriod);
	if (SweepAngle != 0) SweepRange = DegreesToUnits(SweepAngle);
	SweepCentreOffset = DegreesToUnits(SweepCentreYaw);
	// Kept as a cosine so that CanSeePoint can compare it with a dot product; a 90 degree field
	// gives about 0.707.
	CosHalfFov = std::cos(appDegToRad(FieldOfView * 0.5f));
	// This scales the setting in place, so a second run would scale it again.
	LensOffset = LensOffset * DrawScale;
	LastHeadRotation = HeadRotation;
	// The manager tells the sensor what it sees.
	RegisterWithChanges();
}

void AESensor::RegisterWithChanges()
{
	if (FChangedActors* Changes = appLevelChangedActors(Level)) Changes->AddObserver(this, NoticeCategory, DetectionKind == SENSORDET_Motion);
}

void AESensor::DeliverEvent(FName Event, void* Parms)
{
	// A sensor whose class has no script of its own keeps its watch natively:
	// the alert follows what it saw, the patrol sweeps again.
	static const FName GotoStateSafe(TEXT("GotoStateSafe"));
	// Script wins where it exists. In the native case, state names other than the two below are
	// swallowed and change nothing.
	if (Event == GotoStateSafe && Parms && !FindFunction(Event))
	{
		const FName State = *static_cast<const FName*>(Parms);
		if (State == FName(TEXT("s_Alert"))) SetSensorState(SENSOR_Tracking);
		else if (State == FName(TEXT("s_Patrol"))) SetSensorState(SENSOR_Sweeping);
		return;
	}
	AEGameplayObject::DeliverEvent(Event, Parms);
}

// The lens offset is turned with the head, so the point moves as the sensor looks around.
FVector AESensor::GetSensorLocation()
{
	// Without a skeleton the head turns about the actor's own origin.
	FVector Origin = Location;
	if (Mesh && Cast<USkeletalMeshInstance>(MeshInstance)) Origin = GetBoneLocation(HeadBone);
	return Origin + LensOffset.TransformVectorBy(GMath.IdentityCoords * HeadRotation);
}

FVector AESensor::GetSensorDirection() { return HeadRotation.Vector(); }

void AESensor::SetHeadRotation(const FRotator& NewRotation)
{
	if (USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(MeshInstance))
		Inst->SetBoneDirection(HeadBone, 0, NewRotation, FVector(0, 0, 0), 1.f);
	// A sensor of one rigid piece has no head of its own: the whole body turns.
	else if (!Mesh)
		SetRotation(NewRotation);
}

// Tests range and view cone only, not obstacles; HasLineOfSight does that. The range test compares
// squares and so needs no root.
INT AESensor::CanSeePoint(const FVector& Point)
{
	const FVector From = GetSensorLocation();
	FVector To = Point - From;
	if (To.SizeSquared() > SightRange * SightRange) return 0;
	// A point exactly at the lens has no direction to test and counts as seen.
	if (!To.Normalize()) return 1;
	return (To | GetSensorDirection()) >= CosHalfFov;
}

INT AESensor::HasLineOfSight(const FVector& Point, AActor* Seen)
{
	if (!Level) return 0;
	FCheckResult Hit;
	// A nonzero result means nothing stood in the way. Otherwise the hit still counts as sight if
	// the blocking actor is the one looked for or rides on it.
	if (Level->SingleLineCheck(Hit, this, Point, GetSensorLocation(), SensorSightTraceFlags)) return 1;
	return appSeesThroughBases(Hit.Actor, Seen);
}

UBOOL appSeesThroughBases(AActor* Hit, AActor* Seen)
{
	// A base chain that loops back on itself ends the walk rather than spinning.
	INT Steps = 0;
	for (AActor* A = Hit; A && Steps < 64; A = A->Base, ++Steps)
		if (A == Seen) return 1;
	return 0;
}

// Gives the value candidates are ranked by: speed for motion, faded visibility for sight, and -1
// for no actor or another kind. At a distance of 1000 the divisor is 1 + 1000000 * 0.000001 = 2,
// so visibility counts half.
FLOAT AESensor::ScoreOf(AActor* Actor) const
{
	if (!Actor) return -1.f;
	if (DetectionKind == SENSORDET_Motion) return Actor->Velocity.Size();
	if (DetectionKind == SENSORDET_Visibility)
	{
		const FLOAT D2 = (Actor->Location - Location).SizeSquared();
		return Actor->GetVisibility() / (1.f + D2 * VisibilityFalloff);
	}
	return -1.f;
}

// Returns 1 when the actor is too slow. It also drops an actor accepted earlier, which may change
// Target through RemoveCandidate.
UBOOL AESensor::FilterByMotion(AActor* Actor, FLOAT& Score)
{
	Score = Actor ? Actor->Velocity.Size() : 0.f;
	if (Score >= DetectionThreshold) return 0;
	RemoveCandidate(Actor);
	return 1;
}

UBOOL AESensor::FilterByVisibility(AActor* Actor, FLOAT& Score)
{
	Score = ScoreOf(Actor);
	if (Score >= DetectionThreshold) return 0;
	RemoveCandidate(Actor);
	return 1;
}

void AESensor::AfterCandidateLeft()
{
	// Target changes here only once the list is empty. While others remain, the caller picks the
	// new front entry.
	if (Candidates.Num() == 0) Target = GetForcedTarget();
}

void AESensor::RemoveCandidate(AActor* Actor)
{
	const INT Before = Candidates.Num();
	Candidates.RemoveItem(Actor);
	if (Candidates.Num() != Before) AfterCandidateLeft();
}

void AESensor::AddCandidate(AActor* Actor)
{
	if (!Actor) return;
	// A full list turns newcomers away, but an actor already in it may still be ranked anew.
	if (Candidates.FindItemIndex(Actor) == INDEX_NONE && Candidates.Num() >= MaxCandidates) return;
	if (appSensorAlreadyReported(Reported, Actor, Actor->PriorityByte)) return;
	FLOAT Score = -1.f;
	UBOOL bRejected = 0;
	if (DetectionKind == SENSORDET_Motion) bRejected = FilterByMotion(Actor, Score);
	else if (DetectionKind == SENSORDET_Visibility) bRejected = FilterByVisibility(Actor, Score);
	if (bRejected) return;
	// The old entry is taken out first, so an actor never stands in the list twice. Null entries
	// go as well, before the ranking starts.
	Candidates.RemoveItem(Actor);
	Candidates.Insert(0);
	Candidates(0) = Actor;
	Candidates.RemoveItem(nullptr);
	// The newcomer stands in front of the first entry that scores lower than it.
	INT At = 0;
	// The other scores are computed afresh, and equals keep their place ahead of the newcomer.
	// With 9, 5, 3 in the list, a newcomer of 5 ends up third.
	while (At + 1 < Candidates.Num() && ScoreOf(Candidates(At + 1)) >= Score)
	{
		Candidates(At) = Candidates(At + 1);
		Candidates(At + 1) = Actor;
		++At;
	}
}

void AESensor::ReceiveAIEvent(const FAIEvent& Event)
{
	if (Event.Code == AIEventNoticed) AddCandidate(Event.Subject);
	else if (Event.Code == AIEventLost) RemoveCandidate(Event.Subject);
	// An empty list is left alone here, since RemoveCandidate has already put the forced target in
	// place.
	if (Candidates.Num() > 0 && Target != Candidates(0)) Target = Candidates(0);
}

// Remembers the target's current PriorityByte, adding an entry or updating the old one, so
// AddCandidate can refuse the actor until that byte changes. It returns 0 on each path, which lets
// Tick stay on the target.
UBOOL AESensor::OnTargetReported()
{
	if (!Target) return 0;
	for (INT i = 0; i < Reported.Num(); ++i)
		if (Reported(i).Actor == Target)
		{
			Reported(i).Notice = Target->PriorityByte;
			return 0;
		}
	FSensorReport R;
	R.Actor = Target;
	R.Notice = Target->PriorityByte;
	Reported.AddItem(R);
	return 0;
}

// Relies on the order of the state values: up to tracking the sensor is enabled, from there up to
// alarmed it is disabled, and later values leave the flag as it is. Entering the alarmed state
// also activates the zone at the sensor's own location.
void AESensor::SetSensorState(BYTE NewState)
{
	SensorState = NewState;
	if (NewState <= SENSOR_Tracking) StateFlags |= GSF_Enabled;
	else if (NewState <= SENSOR_Alarmed)
	{
		StateFlags &= ~GSF_Enabled;
		if (NewState == SENSOR_Alarmed)
			if (AEAIZone* Zone = Cast<AEAIZone>(InteractionZone)) Zone->Activate(0, 0, Location, 0, Instigator);
	}
}

// Gives up the current target, but patrols only if no other is left. With a second candidate
// waiting, the state stays and the next tick follows that one.
void AESensor::ReturnToPatrol()
{
	RemoveCandidate(Target);
	if (Candidates.Num() == 0) Target = GetForcedTarget();
	else Target = Candidates(0);
	if (!Target) appGotoStateSafe(this, TEXT("s_Patrol"));
}

// Both pitch and yaw must lie strictly inside half the range around the rest rotation. A sweep of
// 90 degrees gives 16383 units and a half of 8191. The difference wraps, so yaws of 65500 and 100
// are 136 units apart.
UBOOL AESensor::IsWithinSweepLimits(const FRotator& R) const
{
	const INT Half = SweepRange / 2;
	return std::abs(WrappedDelta(R.Pitch, RestRotation.Pitch)) < Half && std::abs(WrappedDelta(R.Yaw, RestRotation.Yaw)) < Half;
}

void AESensor::SweepStep(FLOAT DeltaSeconds)
{
	INT Yaw = appTruncToInt(static_cast<DOUBLE>(SweepRate) * DeltaSeconds + HeadRotation.Yaw);
	if (!IsWithinSweepLimits(FRotator(HeadRotation.Pitch, Yaw, HeadRotation.Roll)))
	{
		// Past the limit the direction flips first, and the new sign then tells which end was
		// reached: a rate that is now positive means the lower end. The yaw is set to that end so
		// the head does not run on beyond it.
		SweepRate = appWrapNeg(SweepRate);
		const INT Centre = appWrapAdd(RestRotation.Yaw, SweepCentreOffset);
		Yaw = SweepRate > 0 ? appWrapSub(Centre, SweepRange / 2) : appWrapAdd(Centre, SweepRange / 2);
	}
	TurnHeadTo(DeltaSeconds, FRotator(RestRotation.Pitch, Yaw, HeadRotation.Roll), 1);
}

// Moves pitch and yaw by at most one step, while roll is taken over at once. The step is cut to
// whole units: a rate of 8192 over a sixtieth of a second gives 136. The flag keeps the call going
// even when the head is already in place.
void AESensor::TurnHeadTo(FLOAT DeltaSeconds, FRotator Wanted, UBOOL bWithSounds)
{
	if (HeadRotation.Normalized() == Wanted.Normalized() && !bWithSounds) return;
	const FLOAT Step = static_cast<FLOAT>(appTruncToInt(static_cast<DOUBLE>(TurnRate) * DeltaSeconds));
	ClampHeadRotation(Wanted);
	FRotator Next;
	Next.Pitch = appTurnToward(Step, HeadRotation.Pitch, Wanted.Pitch);
	Next.Yaw = appTurnToward(Step, HeadRotation.Yaw, Wanted.Yaw);
	Next.Roll = Wanted.Roll;
	SetHeadRotation(Next);
	HeadRotation = Next;
	LastHeadRotation = HeadRotation;
}

FLOAT AESensor::eventGetHeightFactor()
{
	// The result starts at zero, so an event that nobody answers makes the sensor aim at the
	// target's Location.
	struct { FLOAT ReturnValue; } P{0.f};
	RaiseEvent(FName(TEXT("GetHeightFactor")), &P);
	return P.ReturnValue;
}

// Reads Target without a test, so the caller must make sure there is one, as Tick does.
UBOOL AESensor::KeepsTarget()
{
	APawn* P = Cast<APawn>(Target);
	if (P && IsPlayerPawn(Level, P)) return 1;
	if (P && NoticeCategory == NoticeKeepsNpcs) return 1;
	return Target->PriorityByte != 0 || Target == GetForcedTarget();
}

UBOOL AESensor::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AEGameplayObject::Tick(DeltaSeconds, TickType)) return 0;
	if (SensorState == SENSOR_Off || SensorState == SENSOR_Alarmed) return 0;
	TrackTimer += DeltaSeconds;
	switch (SensorState)
	{
	case SENSOR_Waiting:
		if (IsDetectionEnabled() && Target) appGotoStateSafe(this, TEXT("s_Alert"));
		break;
	case SENSOR_Sweeping:
		if (SensorOptions & SENSOROPT_FixedHead) TurnHeadTo(DeltaSeconds, RestRotation, 1);
		else SweepStep(DeltaSeconds);
		// The target must lie within the sweep limits too, since tracking would give it up at once
		// otherwise.
		if (IsDetectionEnabled() && Target && IsWithinSweepLimits((Target->Location - GetSensorLocation()).Rotation()))
		{
			appGotoStateSafe(this, TEXT("s_Alert"));
			return 0;
		}
		break;
	case SENSOR_Tracking:
	{
		if (!IsDetectionEnabled() || !Target)
		{
			ReturnToPatrol();
			return 0;
		}
		if (!KeepsTarget())
		{
			RemoveCandidate(Target);
			ReturnToPatrol();
			return 0;
		}
		if (DetectionKind == SENSORDET_Visibility && Target->GetVisibility() == 0.f)
		{
			ReturnToPatrol();
			return 0;
		}
		// The lift is turned with the target, so it follows the body's own up axis. A factor of
		// 0.5 and a height of 80 aim 40 units along it.
		const FVector Lift(0.f, 0.f, eventGetHeightFactor() * Target->CollisionHeight);
		const FVector Aim = Target->Location + Lift.TransformVectorBy(GMath.IdentityCoords * Target->Rotation);
		const FRotator R = (Aim - GetSensorLocation()).Rotation();
		if (!IsWithinSweepLimits(R))
		{
			ReturnToPatrol();
			return 0;
		}
		TurnHeadTo(DeltaSeconds, R, 0);
		if (TrackTimer >= AlarmDelay)
		{
			// Restarting the timer makes the alarm repeat after each further AlarmDelay for as
			// long as the target is held.
			TrackTimer = 0.f;
			NotifyObjectEvent(AlarmEvent, nullptr);
			AActor* Seen = Target;
			if (AEAIZone* Zone = Cast<AEAIZone>(InteractionZone)) Zone->Activate(0, 0, Seen->Location, 0, Seen);
			APawn* P = Cast<APawn>(Seen);
			// Players are not entered in the report list, so AddCandidate does not refuse them for
			// having been reported.
			if (P && !IsPlayerPawn(Level, P) && OnTargetReported())
			{
				ReturnToPatrol();
				return 0;
			}
		}
		break;
	}
	case SENSOR_Wobbling:
	{
		const FRotator R = GetSensorDirection().Rotation();
		// The phase advances per tick, not per second: a full wobble takes about 314 ticks. The
		// pitch swings by 5000 units, roughly 27 degrees, while the yaw turns on without a limit
		// check here.
		WobblePhase += WobbleStepPerFrame;
		const INT Yaw = appTruncToInt(static_cast<DOUBLE>(SweepRate) * DeltaSeconds + R.Yaw);
		const INT Pitch = appTruncToInt(std::sin(WobblePhase) * WobblePitchUnits);
		TurnHeadTo(DeltaSeconds, FRotator(Pitch, Yaw, R.Roll), 1);
		break;
	}
	default:
		break;
	}
	return 1;
}

static void intAESensorexecSetSensorState(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The argument is read before the object is checked, so the script stream is consumed even
	// when the call then does nothing.
	P_GET(BYTE, NewState)
	P_FINISH
	if (AESensor* S = GameplayNativeSelf<AESensor>(Self, Stack)) S->SetSensorState(NewState);
}
IMPLEMENT_NATIVE_FUNCTION(intAESensorexecSetSensorState, 2090)
