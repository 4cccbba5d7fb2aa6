/*
 * Runs a vehicle turret whose hull and cannon are separate spawned actors, the cannon riding on
 * the hull, both posed from one stored head rotation. In the sweeping state SweepStep lets the yaw
 * and pitch scans choose a pose and hands it to TurnHeadTo, which limits the yaw speed, poses the
 * parts and drives the turning sound. Fire checks the unspread line of aim first and shoots only
 * after that line has rested on the target for a while. The remembered yaw, its timer and the
 * wanted pitch link the states: tracking or a signalling NPC writes them, and the next sweep
 * searches around them.
 */
#include "gameplay/Objects/IFVTank.h"

#include "ai/Controller/EAIController.h"
#include "core/Base/Hashes.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Inventory/EMuzzleFlash.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_CLASS(AEIFVTank)

namespace
{
	// Initialising this constant at load time is what installs the accessor; the value itself is
	// just the result of that call.
	const UBOOL GIFVTankInstalled = appInstallStaticClassAccessor(TEXT("AEIFVTank"), &AEIFVTank::StaticClass);

	// The line of fire must stay on the target this long before the first shot.
	constexpr FLOAT IFVAimBeforeFiring = 0.75f;
	constexpr FLOAT IFVShakeRadius = 1000.f;
	constexpr FLOAT IFVShakeStrength = 0.5f;
	// A pitch above this is a downward one written as a whole turn less.
	constexpr INT IFVPitchWrap = 32000;
	// The simple-collision bit of the third flag word, which the parts do without.
	constexpr DWORD IFVPartSimpleCollision = 0x4000000;
	// Squared distances, to be compared with SizeSquared without a root: 640000 is 800 units, and
	// 900000 below is about 949.
	constexpr FLOAT IFVCloseForMotionSq = 640000.f;
	constexpr FLOAT IFVFlashNearSq = 900000.f;
	constexpr FLOAT IFVMovingSpeed = 0.1f;
	constexpr FLOAT IFVVisibilityFalloff = 0.000001f;
	constexpr DWORD IFVSightTraceFlags = 0x80100;
	// The physics mode that turns an actor by its rotation settings.
	constexpr BYTE IFVRotatingPhysics = 4;
	constexpr INT IFVBarrelRollRate = 150000;
	// A linked NPC facing this close to the cannon's yaw holds the scan rather than swinging it.
	constexpr INT IFVSignalDeadZone = 700;


	// Brings an angle into -32768..32767, so that 65000 becomes -536 and 32768 becomes -32768.
	INT IFVWrapSigned(INT Units)
	{
		Units &= 0xFFFF;
		return Units >= 32768 ? Units - 65536 : Units;
	}
	FLOAT IFVNextIdle() { return appFrandLocal() * 5.f + 5.f; }
}

// Name and offset both come from the same token, so renaming a member cannot leave the two out of
// step, though it does change the registered name.
#define IFV_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEIFVTank::StaticConstructor()
{
	UStruct* Part = appDevicePartStruct(GetClass());
	const FNativeMember Members[] = {
		{IFV_MEMBER(HullPart), NMK_Struct, 1, nullptr, Part},
		{IFV_MEMBER(CannonPart), NMK_Struct, 1, nullptr, Part},
		{IFV_MEMBER(Hull), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{IFV_MEMBER(Cannon), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{IFV_MEMBER(MaxPitch), NMK_Int},
		{IFV_MEMBER(MinPitch), NMK_Int},
		{IFV_MEMBER(IdleSound), NMK_Object, 1, USound::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// A centre of 90 degrees gives 65535 / (360 / 90) = 16383 after truncation. The result is derived
// from the stored degrees and not from the previous offset, so running it at setup and again at
// play start does no harm.
void AEIFVTank::ComputeSweepCentre()
{
	// The stored centre is in degrees; zero keeps the offset the sensor worked out.
	if (SweepCentreYaw != 0) SweepCentreOffset = appTruncToInt(65535.f / (360.f / static_cast<FLOAT>(SweepCentreYaw)));
}

// A filled slot is reused and only dressed again, so repeated setup does not spawn a second actor.
// Without a mesh or an owner the slot stays as it was.
void AEIFVTank::BuildPart(AEGameplayObject*& Slot, const FDevicePart& Record, AActor* Owner)
{
	if (!Record.Mesh || !Owner) return;
	if (!Slot && Level)
		Slot = Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0)));
	if (!Slot) return;
	Slot->SetStaticMesh(Record.Mesh);
	// Entries 1 and 3 are read back from the part itself and so keep their values, while the other
	// five are replaced.
	const BYTE Responses[7] = {4, Slot->ChannelResponse[1], 4, Slot->ChannelResponse[3], 4, 3, 0};
	for (INT i = 0; i < 7; ++i) Slot->ChannelResponse[i] = Responses[i];
	Slot->ActorFlags3 &= ~IFVPartSimpleCollision;
	Slot->DamageFlags &= ~GDF_Destructible;
	// The base comes first because the relative location and rotation below are measured from it.
	Slot->SetBase(Owner, FVector(0.f, 0.f, 1.f));
	Slot->SetRelativeLocation(Record.RelativeLocation);
	Slot->SetRelativeRotation(Record.RelativeRotation);
}

void AEIFVTank::SetupObject()
{
	AEBaseTurret::SetupObject();
	ComputeSweepCentre();
	BuildPart(Hull, HullPart, this);
	// The hull must be built before this call, since its pointer is passed as the owner; with no
	// hull, no cannon is built either.
	BuildPart(Cannon, CannonPart, Hull);
	// A cannon that already has rotation settings keeps them. Otherwise it borrows the vehicle's
	// own BarrelSpin by address, which is why OnDestroyActor has to take that pointer back.
	if (Cannon && !Cannon->RotationParams)
	{
		Cannon->Physics = IFVRotatingPhysics;
		// Only roll has a rate, so the physics turns the barrel about its own axis and leaves yaw
		// and pitch to SetHeadRotation.
		BarrelSpin.RotationRate = FRotator(0, 0, IFVBarrelRollRate);
		BarrelSpin.Flags |= FRotationParams::FixedDirection;
		Cannon->RotationParams = &BarrelSpin;
	}
}

void AEIFVTank::SetBarrelSpin(UBOOL bSpin)
{
	// Works on whatever settings the cannon holds, not on BarrelSpin directly. The rate stays
	// untouched; only the flag is switched.
	FRotationParams* Spin = Cannon ? Cannon->RotationParams : nullptr;
	if (!Spin) return;
	if (bSpin) Spin->Flags |= FRotationParams::FixedDirection;
	else Spin->Flags &= ~FRotationParams::FixedDirection;
}

void AEIFVTank::PostBeginPlay()
{
	AEBaseTurret::PostBeginPlay();
	ComputeSweepCentre();
	// The parts are levelled before SetHeadRotation, because that keeps the hull's pitch and roll
	// and the cannon's roll as it finds them.
	if (Hull) Hull->SetRelativeRotation(FRotator(0, 0, 0));
	if (Cannon) Cannon->SetRelativeRotation(FRotator(0, 0, 0));
	HeadRotation = FRotator(0, SweepCentreOffset, 0);
	SetHeadRotation(HeadRotation);
	IdleTimer = IFVNextIdle();
}

void AEIFVTank::OnDestroyActor()
{
	AEBaseTurret::OnDestroyActor();
	for (AEGameplayObject** Part : {&Hull, &Cannon})
	{
		// A cannon that outlives the vehicle must not point into it.
		if (*Part && (*Part)->RotationParams == &BarrelSpin) (*Part)->RotationParams = nullptr;
		// A part already on its way out is not destroyed a second time. Its slot is emptied either
		// way, so later queries fall back to the base turret's answers.
		if (*Part && Level && !(*Part)->IsPendingDelete()) Level->DestroyActor(*Part);
		*Part = nullptr;
	}
}

void AEIFVTank::CollectRelatedActors(TArray<AActor*>& OutList, INT Flag)
{
	AEBaseTurret::CollectRelatedActors(OutList, Flag);
	if (Hull) OutList.AddUniqueItem(Hull);
	if (Cannon) OutList.AddUniqueItem(Cannon);
}

// The meshes come from the part records and not from the spawned actors, so they are listed even
// while the parts do not exist.
UBOOL AEIFVTank::CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask)
{
	if (!AEBaseTurret::CollectVisibleMeshes(List, Mask)) return 0;
	appGatherResource(HullPart.Mesh, List);
	appGatherResource(CannonPart.Mesh, List);
	return 1;
}

FVector AEIFVTank::GetSensorLocation() { return Cannon ? Cannon->Location : AEBaseTurret::GetSensorLocation(); }

FVector AEIFVTank::GetSensorDirection() { return Cannon ? Cannon->Rotation.Vector() : AEBaseTurret::GetSensorDirection(); }

FVector AEIFVTank::GetMuzzleLocation()
{
	if (!Cannon) return AEBaseTurret::GetMuzzleLocation();
	// The offset is given in the cannon's own axes and turned by its full rotation, so the muzzle
	// follows pitch as well as yaw.
	return Cannon->Location + MuzzleOffset.TransformVectorBy(GMath.IdentityCoords * Cannon->Rotation);
}

// The hull takes only the yaw, the cannon yaw and pitch. The cannon's current roll is written back
// because the barrel spin lives there; a roll from the caller would undo it. HeadRotation is not
// stored here, callers do that themselves.
void AEIFVTank::SetHeadRotation(const FRotator& NewRotation)
{
	if (Hull) Hull->SetRotation(FRotator(Hull->Rotation.Pitch, NewRotation.Yaw, Hull->Rotation.Roll));
	if (Cannon) Cannon->SetRotation(FRotator(NewRotation.Pitch, NewRotation.Yaw, Cannon->Rotation.Roll));
}

void AEIFVTank::SetSensorState(BYTE NewState)
{
	AESensor::SetSensorState(NewState);
	// Each state change starts the aiming wait anew, so time gathered on an earlier target does
	// not count towards the next first shot.
	AimTimer = 0.f;
	SetBarrelSpin(NewState == SENSOR_Tracking);
}

// Yaw is measured from the sweep centre and pitch from level, both against half the range, with
// the edge itself outside. With a range of 16384 and a centre of 60000, yaw 2000 differs by
// -58000, wraps to 7536 and lies inside 8192.
UBOOL AEIFVTank::IsWithinSweepLimits(const FRotator& R) const
{
	const INT Yaw = IFVWrapSigned(R.Yaw - SweepCentreOffset);
	const INT Pitch = IFVWrapSigned(R.Pitch);
	const INT Half = SweepRange / 2;
	return std::abs(Yaw) < Half && std::abs(Pitch) < Half;
}

void AEIFVTank::ClampHeadRotation(FRotator& R)
{
	// A pitch of 65000 means -536; compared unwrapped it would be taken for a steep upward one and
	// set to MaxPitch.
	if (R.Pitch > IFVPitchWrap) R.Pitch -= 65536;
	if (R.Pitch >= MaxPitch) R.Pitch = MaxPitch;
	else if (R.Pitch < MinPitch) R.Pitch = MinPitch;
}

void AEIFVTank::ScanYawStep(FLOAT DeltaSeconds, FRotator& C)
{
	YawTimer -= DeltaSeconds;
	if (YawTimer <= 0.f)
	{
		// Each expiry flips between a turning and a resting phase.
		ScanFlags ^= ScanYaw;
		const UBOOL bTurning = (ScanFlags & ScanYaw) != 0;
		if (RememberedYaw > 0)
		{
			// With a remembered yaw a phase lasts 1.5 to 3 seconds, and turning phases grow as the
			// memory fades: with 5 seconds left, (20 - 5) * 0.1 adds another 1.5.
			YawTimer = (appFrand() + 1.f) * 1.5f;
			if (bTurning) YawTimer += (20.f - RememberTimer) * 0.1f;
			INT Current = HeadRotation.Yaw & 0xFFFF;
			INT Remembered = RememberedYaw;
			// Across the zero of the circle the two are compared a whole turn apart.
			if (Current > 50000 && Remembered < 16000) Remembered += 65536;
			else if (Remembered > 50000 && Current < 16000) Current += 65536;
			// YawDirection is a speed factor as well as a sign: around a remembered yaw the head
			// creeps at a fortieth of SweepRate, otherwise it uses the full rate. From 60000
			// towards 1000 the comparison is 60000 < 66536, so it goes up through zero.
			YawDirection = Current < Remembered ? 0.025f : -0.025f;
		}
		else
		{
			YawTimer = appFrand() * 3.f + 1.f;
			if (bTurning) YawTimer = appFrand() * 3.f + 1.f;
			YawDirection = appFrand() > 0.5f ? 1.f : -1.f;
		}
	}
	// Called between the phase change and the yaw step, so a signal overrides the phase and
	// direction just drawn and takes effect in this same frame.
	FollowSignal();
	if (ScanFlags & ScanYaw) C.Yaw = appTruncToInt(static_cast<DOUBLE>(SweepRate) * YawDirection * DeltaSeconds + C.Yaw);
}

void AEIFVTank::FollowSignal()
{
	APawn* Linked = Cast<APawn>(LinkedPawn);
	AEAIController* Mind = Linked ? Cast<AEAIController>(Linked->Controller) : nullptr;
	// The controller's per-frame bit: it is set for this frame only, so the vehicle swings while the NPC signals.
	if (!Mind || !(Mind->TickFlags & ATF_FrameBit)) return;
	const INT CannonYaw = (Cannon ? Cannon->Rotation.Yaw : HeadRotation.Yaw) & 0xFFFF;
	const INT Facing = Linked->Rotation.Yaw & 0xFFFF;
	// The raw difference runs from -65535 to 65535. Facing 60000 with the cannon at 1000 gives
	// 59000, more than half a turn, so the direction chosen below is downward through zero.
	const INT F = Facing - CannonYaw;
	if (std::abs(F) > IFVSignalDeadZone)
	{
		RememberedYaw = Facing;
		RememberTimer = appFrand() * 5.f + 15.f;
		ScanFlags |= ScanYaw;
		// Renewed on every signalled frame, so the phase does not flip in ScanYawStep while the
		// signal lasts and frames stay shorter than this.
		YawTimer = appFrand() + 0.25f;
		// The shorter way round toward where the NPC faces.
		YawDirection = (F >= 0 && F < 32768) || F < -32768 ? 1.f : -1.f;
		// A quarter of the way up the range: limits of -1000 and 3000 give 0.
		WantedPitch = MinPitch + appTruncToInt((static_cast<DOUBLE>(MaxPitch) - MinPitch) * 0.25);
	}
	else
	{
		ScanFlags &= ~ScanYaw;
		YawTimer = appFrand() + 0.5f;
	}
	// While this is set, TurnHeadTo does not replace the remembered yaw and wanted pitch with the
	// current aim.
	VehicleFlags |= VehicleFollowsSignal;
}

void AEIFVTank::ScanPitchStep(FLOAT DeltaSeconds)
{
	PitchTimer -= DeltaSeconds;
	if (PitchTimer <= 0.f)
	{
		ScanFlags ^= ScanPitch;
		PitchTimer = appFrand() * 2.f + 1.f;
	}
	// The phase timer above runs on regardless, but while a yaw is remembered the wanted pitch
	// stays where tracking or the signal put it.
	if (RememberedYaw >= 0 || !(ScanFlags & ScanPitch)) return;
	// Stored limits may be anything: the arithmetic is done wide enough not to overflow.
	const long long Half = (static_cast<long long>(MaxPitch) - MinPitch) / 2;
	// A range too narrow to draw a step from leaves the cannon's pitch where it is.
	if (Half <= 0) return;
	// The step is at least half the range and less than twice that half, which carries the wanted
	// pitch across the middle. With limits -1000 and 3000, a wanted pitch of 500 moves to
	// 2500..4499 and is then capped at 3000. The unsigned cast keeps a negative random number from
	// giving a negative remainder.
	const long long Step = Half + static_cast<long long>(static_cast<unsigned>(appRand())) % Half;
	const long long Wanted = WantedPitch <= MinPitch + Half ? WantedPitch + Step : WantedPitch - Step;
	WantedPitch = static_cast<INT>(Wanted < MinPitch ? MinPitch : Wanted > MaxPitch ? MaxPitch : Wanted);
}

void AEIFVTank::SweepStep(FLOAT DeltaSeconds)
{
	if (SensorState != SENSOR_Sweeping)
	{
		AEBaseTurret::SweepStep(DeltaSeconds);
		return;
	}
	AimTimer = std::max(AimTimer - DeltaSeconds, 0.f);
	// Cleared before ScanYawStep, which sets it again if the NPC is still signalling.
	if (RememberTimer > 0.f) VehicleFlags &= ~VehicleFollowsSignal;
	FRotator C = HeadRotation;
	if (C.Pitch > IFVPitchWrap) C.Pitch -= 65536;
	RememberTimer -= DeltaSeconds;
	if (RememberTimer <= 0.f)
	{
		RememberTimer = 0.f;
		// -1 marks that no yaw is remembered, which lets the pitch scan draw new targets again.
		RememberedYaw = -1;
	}
	ScanYawStep(DeltaSeconds, C);
	ScanPitchStep(DeltaSeconds);
	// C is only a trial pose. If it leaves the limits the head keeps its present yaw and waits
	// there for a phase that leads back inside.
	const INT Yaw = IsWithinSweepLimits(C) ? C.Yaw : HeadRotation.Yaw;
	INT Pitch = HeadRotation.Pitch;
	if (ScanFlags & ScanPitch)
	{
		// Pitch moves at a tenth of SweepRate and stops on the wanted value: 8000 units a second
		// over 0.05 seconds is a step of 40, yet from 100 towards 120 it ends at 120.
		const long long Step = appTruncToInt(static_cast<DOUBLE>(SweepRate) * DeltaSeconds * 0.1);
		const long long Moved = C.Pitch < WantedPitch ? std::min<long long>(C.Pitch + Step, WantedPitch) : std::max<long long>(C.Pitch - Step, WantedPitch);
		Pitch = static_cast<INT>(Moved >= MaxPitch ? MaxPitch : Moved < MinPitch ? MinPitch : Moved);
	}
	TurnHeadTo(DeltaSeconds, FRotator(Pitch, Yaw, C.Roll), 1);
}

// A negative result means there is no player with a pawn, so callers must test the sign before
// comparing it with a radius.
FLOAT AEIFVTank::NearestPlayerDistance()
{
	AController* Nearest = FindNearestPlayer(Level, Location);
	return Nearest && Nearest->Pawn ? (Nearest->Pawn->Location - Location).Size() : -1.f;
}

void AEIFVTank::StopTurnLoop()
{
	// The flag is dropped before the stop sound is played, so each started loop is answered by one
	// stop sound at most.
	if (!(SoundFlags & TurnLooping)) return;
	SoundFlags &= ~TurnLooping;
	if (TurnStopSound) appActorPlaySound(this, TurnStopSound, 0);
}

void AEIFVTank::UpdateTurnSound(UBOOL bMoved, UBOOL bWithSounds)
{
	if (!bMoved)
	{
		StopTurnLoop();
		return;
	}
	if (!GTheEngine || !GTheEngine->Audio) return;
	// Only the nearest player's pawn decides: the vehicle is heard within the inner radius and lost beyond the outer one.
	const FLOAT Distance = NearestPlayerDistance();
	// Between the two radii nothing changes, which keeps the loop from flickering at one border:
	// with 1000 and 1500, a player at 1200 keeps a running loop but does not start one.
	if (!IsPlayingOn(TurnLoopSound) && bWithSounds && TurnLoopSound && Distance >= 0.f && Distance < SoundInnerRadius)
	{
		// The flag is set only when playback began, so a failed start is tried again on a later
		// move.
		if (appActorPlaySound(this, TurnLoopSound, 0)) SoundFlags |= TurnLooping;
	}
	else if ((SoundFlags & TurnLooping) && (Distance < 0.f || Distance > SoundOuterRadius))
		StopTurnLoop();
}

void AEIFVTank::TurnHeadTo(FLOAT DeltaSeconds, FRotator Wanted, UBOOL bWithSounds)
{
	if (SensorState == SENSOR_Tracking && !(VehicleFlags & VehicleFollowsSignal))
	{
		// Having lost an enemy it keeps looking where it last aimed for a while.
		WantedPitch = HeadRotation.Pitch > IFVPitchWrap ? HeadRotation.Pitch - 65536 : HeadRotation.Pitch;
		RememberedYaw = HeadRotation.Yaw & 0xFFFF;
		RememberTimer = appFrand() * 5.f + 15.f;
		// Zeroed timers make both scans change phase on the first sweeping step after tracking
		// ends.
		YawTimer = 0.f;
		PitchTimer = 0.f;
	}
	if (SensorState != SENSOR_Sweeping)
	{
		ClampHeadRotation(Wanted);
		Wanted.Yaw &= 0xFFFF;
	}
	// Compared in normalised form, since the same direction may be written as 65000 or as -536.
	if (HeadRotation.Normalized() == Wanted.Normalized())
	{
		StopTurnLoop();
		LastHeadRotation = HeadRotation;
		return;
	}
	FRotator Next = Wanted;
	// Only yaw is limited by TurnRate; pitch and roll reach the wanted values in this one step. A
	// rate of 20000 over 0.05 seconds allows 1000 units.
	Next.Yaw = appTurnToward(static_cast<FLOAT>(appTruncToInt(static_cast<DOUBLE>(TurnRate) * DeltaSeconds)), HeadRotation.Yaw, Wanted.Yaw);
	SetHeadRotation(Next);
	// Has to be worked out before HeadRotation is overwritten, or the head would seem never to
	// move.
	const UBOOL bMoved = !(Next.Normalized() == HeadRotation.Normalized());
	HeadRotation = Next;
	UpdateTurnSound(bMoved, bWithSounds);
	LastHeadRotation = HeadRotation;
}

// The score is the pawn's speed. The result is 0 for a pawn that stays a candidate and 1
// otherwise, and only a rejected pawn is removed here.
UBOOL AEIFVTank::FilterByMotion(AActor* Actor, FLOAT& Score)
{
	if (!Cast<APawn>(Actor)) return 1;
	const FLOAT D2 = (Actor->Location - Location).SizeSquared();
	if (D2 < IFVFlashNearSq && MuzzleFlash) MuzzleFlash->FlashTuning2 = 0.5f;
	Score = Actor->Velocity.Size();
	// Standing close by is as good as moving.
	if (Score >= DetectionThreshold || D2 <= IFVCloseForMotionSq) return 0;
	RemoveCandidate(Actor);
	return 1;
}

UBOOL AEIFVTank::FilterByVisibility(AActor* Actor, FLOAT& Score)
{
	if (!Cast<APawn>(Actor)) return 1;
	const FLOAT D2 = (Actor->Location - Location).SizeSquared();
	// Visibility fades with the squared distance: at 1000 units the divisor is 1 + 1000000 *
	// 0.000001 = 2, which halves it.
	Score = Actor->GetVisibility() / (1.f + D2 * IFVVisibilityFalloff);
	// A dark pawn that moves is still seen.
	if (Score >= DetectionThreshold || Actor->Velocity.Size() >= IFVMovingSpeed) return 0;
	RemoveCandidate(Actor);
	return 1;
}

INT AEIFVTank::HasLineOfSight(const FVector& Point, AActor* Seen)
{
	if (!Hull) return AEBaseTurret::HasLineOfSight(Point, Seen);
	if (!Level) return 0;
	FCheckResult Hit;
	// The hull looks from where it stands, so the cannon on it never blocks the view.
	if (Level->SingleLineCheck(Hit, Hull, Point, Hull->Location, IFVSightTraceFlags)) return 1;
	return appSeesThroughBases(Hit.Actor, Seen);
}

AActor* AEIFVTank::TraceAim(const FVector& Start, const FVector& End)
{
	AActor* By = Hull ? static_cast<AActor*>(Hull) : this;
	FName Bone;
	FVector HitLocation, HitNormal;
	return By->TraceBone(Bone, HitLocation, HitNormal, End, Start, nullptr, 0, 0);
}

void AEIFVTank::Fire(FLOAT DeltaSeconds)
{
	FLOAT Interval = 0.f;
	// Until the next shot is due nothing below runs, so AimTimer does not grow and the fire loop
	// is left playing between shots.
	if (!GetShotInterval(Interval) || Interval > TimeSinceShot) return;
	const FVector Muzzle = GetMuzzleLocation();
	const FVector Aim = GetSensorDirection();
	// The aim test follows the exact barrel direction, while the shot itself is spread at random
	// inside a cone. A stray shot therefore does not count as lost aim.
	AActor* First = TraceAim(Muzzle, Muzzle + Aim * SightRange);
	AimTimer += DeltaSeconds;
	if (First == Target && AimTimer > IFVAimBeforeFiring)
	{
		SetBarrelSpin(1);
		const FVector Shot = appRandomConeDirection(Aim.Rotation(), SpreadAngle);
		FVector HitLocation, HitNormal;
		AActor* Hit = TraceShot(Muzzle, Muzzle + Shot * SightRange, HitLocation, HitNormal);
		// AimTimer is left alone here, so further shots follow at the plain interval for as long
		// as the line stays on the target.
		TimeSinceShot = 0.f;
		++ShotCount;
		StartFireLoop();
		SpawnShotEffects(Shot);
		StrikeShot(Hit, HitLocation, HitNormal, Shot, Aim);
		return;
	}
	if (First == Target)
	{
		if (AimSound && !IsPlayingOn(AimSound)) appActorPlaySound(this, AimSound, 0);
		SetBarrelSpin(1);
	}
	else
	{
		AimTimer = 0.f;
		SetBarrelSpin(0);
	}
	// Reached when a shot was due but not fired, either still aiming or off the target, so the
	// loop does not sound without shots.
	StopFireLoop();
}

void AEIFVTank::SpawnShotEffects(const FVector& Shot)
{
	// The flash is created on the first shot and kept for later ones. It has to exist before the
	// base turret's effects run at the end.
	if (!MuzzleFlash && Level)
	{
		MuzzleFlash = Cast<AEMuzzleFlash>(Level->SpawnActor(AEMuzzleFlash::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0)));
		if (MuzzleFlash)
		{
			MuzzleFlash->SetDrawScale(2.f);
			AActor* Gun = Cannon ? static_cast<AActor*>(Cannon) : this;
			SetupMuzzleFlash(Gun, MuzzleFlashMesh ? MuzzleFlashMesh : MuzzleFlash->StaticMesh);
		}
	}
	AEBaseTurret::SpawnShotEffects(Shot);
}

UBOOL AEIFVTank::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AEBaseTurret::Tick(DeltaSeconds, TickType)) return 0;
	// Runs on every completed tick, so the shake follows the vehicle for as long as it is active.
	if (ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo))
		Info->ShakeNearbyPlayers(Location.X, Location.Y, Location.Z, IFVShakeRadius, IFVShakeStrength, 0.f);
	IdleTimer -= DeltaSeconds;
	if (IdleTimer <= 0.f)
	{
		if (IdleSound) appActorPlaySound(this, IdleSound, 0);
		IdleTimer = IFVNextIdle();
	}
	return 1;
}
