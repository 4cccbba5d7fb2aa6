/*
 * Gives a sensor a gun: once it has tracked a target for long enough, it fires traced shots with
 * damage, marks, a muzzle flash and tracers. The sensor base supplies the state, the target and
 * the aim, and Tick calls Fire while tracking. Fire checks the pause and the shot interval, traces
 * along the true aim to decide whether to shoot, then traces a scattered line to find what is
 * struck. The wall turret at the end adds a set of skins that follows the sensor state.
 */
#include "gameplay/Objects/Turret.h"

#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"
#include "engine/Session/UnEngine.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "gameplay/Inventory/EMuzzleFlash.h"
#include "gameplay/Inventory/EWallHit.h"
#include "gameplay/Inventory/EWeaponAttachment.h"
#include "gameplay/Objects/Tracer.h"

#include <cmath>

IMPLEMENT_CLASS(AEBaseTurret)

namespace
{
	const UBOOL GTurretInstalled = appInstallStaticClassAccessor(TEXT("AEBaseTurret"), &AEBaseTurret::StaticClass);

	// Half of the shots whose line of fire meets something other than the target still go.
	constexpr FLOAT TurretStrayShotChance = 0.5f;
	// The loop of fire is heard as far as a gunshot and keeps its masking.
	constexpr FLOAT TurretFireLoopMasking = 60.f;
	constexpr FLOAT TurretTracerSpeed = 5000.f;

	// Handed to the script event as its raw parameter block, so the order and types of the fields
	// must match the event's parameters.
	struct FTurretFlashSetupParms
	{
		AActor* Gun;
		FLOAT X, Y, Z;
		UStaticMesh* Mesh;
	};
	struct FTurretFlashParms { INT Kind; };
}

#define TURRET_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEBaseTurret::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TURRET_MEMBER(TurretOptions), NMK_Int},
		{TURRET_MEMBER(FireDelay), NMK_Float},
		{TURRET_MEMBER(RateOfFire), NMK_Float},
		{TURRET_MEMBER(Damage), NMK_Int},
		{TURRET_MEMBER(DesignatedTarget), NMK_Object, 1, AActor::StaticClass()},
		{TURRET_MEMBER(SpreadAngle), NMK_Int},
		{TURRET_MEMBER(TracerInterval), NMK_Int},
		{TURRET_MEMBER(PauseChance), NMK_Float},
		{TURRET_MEMBER(MaxPause), NMK_Float},
		{TURRET_MEMBER(MuzzleFlash), NMK_Object, 1, AEMuzzleFlash::StaticClass()},
		{TURRET_MEMBER(MuzzleOffset), NMK_Vector},
		{TURRET_MEMBER(MuzzleFlashMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{TURRET_MEMBER(FireLoopSound), NMK_Object, 1, USound::StaticClass()},
		{TURRET_MEMBER(FireStopSound), NMK_Object, 1, USound::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEBaseTurret::PostBeginPlay()
{
	AESensor::PostBeginPlay();
	// Set after the base class has started, so the designated target is the one that stands.
	if (DesignatedTarget) Target = DesignatedTarget;
}

// Answers 1 when the target is a pawn with no health left; a target that is not a pawn gives 0.
UBOOL AEBaseTurret::OnTargetReported()
{
	APawn* P = Cast<APawn>(Target);
	return P && P->Health <= 0;
}

void AEBaseTurret::OnDestroyActor()
{
	AESensor::OnDestroyActor();
	// The flash is a separate actor spawned by this turret, so it has to be removed along with it.
	if (MuzzleFlash && Level) Level->DestroyActor(MuzzleFlash);
	MuzzleFlash = nullptr;
}

UBOOL AEBaseTurret::IsPlayingOn(USound* Sound) const
{
	UAudioSubsystem* Audio = GTheEngine ? GTheEngine->Audio : nullptr;
	return Sound && Audio && Audio->IsPlaying(const_cast<AEBaseTurret*>(this), Sound);
}

void AEBaseTurret::StartFireLoop()
{
	// The check keeps repeated shots from starting the loop again on top of itself.
	if (FireLoopSound && !IsPlayingOn(FireLoopSound)) appActorPlaySound(this, FireLoopSound, 0, 0.f, 0, TurretFireLoopMasking, 1);
}

// The stop sound depends on the loop being heard, so a turret that has not been firing stays quiet
// however often this is called.
void AEBaseTurret::StopFireLoop()
{
	if (IsPlayingOn(FireLoopSound) && FireStopSound) appActorPlaySound(this, FireStopSound, 0);
}

UBOOL AEBaseTurret::GetShotInterval(FLOAT& Seconds) const
{
	// A rate of fire of zero, below it or no number at all allows no shot, rather than dividing by it.
	if (!(RateOfFire > 0.f) || !std::isfinite(RateOfFire)) return 0;
	// RateOfFire counts shots per minute: 600 gives 0.1 seconds.
	Seconds = 60.f / RateOfFire;
	return 1;
}

// MuzzleOffset is given relative to the gun's aim, so it turns with the sensor's direction before
// being added.
FVector AEBaseTurret::GetMuzzleLocation()
{
	return GetSensorLocation() + MuzzleOffset.TransformVectorBy(GMath.IdentityCoords * GetSensorDirection().Rotation());
}

AActor* AEBaseTurret::TraceShot(const FVector& Start, const FVector& End, FVector& HitLocation, FVector& HitNormal)
{
	FName Bone;
	// TraceBone takes the end before the start, the reverse of this method. The bone it reports is
	// not used.
	return TraceBone(Bone, HitLocation, HitNormal, End, Start, nullptr, 0, 0);
}

void AEBaseTurret::Fire(FLOAT DeltaSeconds)
{
	// The pause runs down only through calls to Fire, so it stands still while the turret is not
	// tracking.
	PauseTimer -= DeltaSeconds;
	if (PauseTimer > 0.f) return;
	FLOAT Interval = 0.f;
	if (!GetShotInterval(Interval) || Interval > TimeSinceShot) return;
	const FVector Muzzle = GetMuzzleLocation();
	const FVector Aim = GetSensorDirection();
	FVector HitLocation, HitNormal;
	// This first trace follows the exact aim and decides whether to fire at all; its hit point is
	// overwritten by the second trace.
	AActor* First = TraceShot(Muzzle, Muzzle + Aim * SightRange, HitLocation, HitNormal);
	const FLOAT R = appFrand();
	// With the target first in line the shot goes. With something else there, a draw of 0.3 holds
	// fire and 0.7 shoots anyway. An empty line holds fire unless there is no target either.
	if (First != Target && (!First || R <= TurretStrayShotChance)) return;
	const FVector Shot = appRandomConeDirection(Aim.Rotation(), SpreadAngle);
	// The scattered shot may strike something other than the first trace did, and this is the hit
	// that takes the mark and the damage.
	AActor* Hit = TraceShot(Muzzle, Muzzle + Shot * SightRange, HitLocation, HitNormal);
	++ShotCount;
	// Set to zero without carrying over the excess, so at most one shot goes per tick. With an
	// interval of 0.1 and ticks of 0.04, shots come every 0.12 seconds.
	TimeSinceShot = 0.f;
	const FLOAT Q = appFrand();
	if (PauseChance != 0.f && Q < PauseChance)
	{
		if (FireStopSound) appActorPlaySound(this, FireStopSound, 0);
		// A PauseChance of 0.1 makes about one shot in ten end in a pause of random length, up to
		// MaxPause. The shot that begins the pause is still fired below.
		PauseTimer = appFrand() * MaxPause;
	}
	else StartFireLoop();
	SpawnShotEffects(Shot);
	StrikeShot(Hit, HitLocation, HitNormal, Shot, Aim);
}

void AEBaseTurret::StrikeShot(AActor* Hit, const FVector& HitLocation, const FVector& HitNormal, const FVector& Shot, const FVector& Aim)
{
	if (!Hit) return;
	SpawnImpact(Hit, HitLocation, HitNormal, -Shot, nullptr);
	// The level's own geometry takes a mark but no damage.
	if (Hit->HasFlag1(AF1_WorldGeometry)) return;
	FTakeDamageParms P;
	P.Damage = Damage;
	P.HitLocation = HitLocation;
	P.HitNormal = HitNormal;
	// The push goes along the gun's aim, not the scattered shot.
	P.Momentum = Aim;
	appRaiseTakeDamage(Hit, P);
}

void AEBaseTurret::SpawnImpact(AActor* Hit, const FVector& HitLocation, const FVector& HitNormal, const FVector& Reversed,
	UMaterial* HitItem)
{
	LastHitInfo = HitItem;
	if (!Level) return;
	const FRotator Facing = HitNormal.Rotation();
	// A random roll over the full turn of 65536 units keeps repeated marks from looking alike.
	const FRotator Mark(Facing.Pitch, Facing.Yaw, appTruncToInt(appFrand() * 65536.f));
	// Spawned a step out along the normal, so the impact does not start inside the surface.
	if (AEWallHit* Impact = Cast<AEWallHit>(Level->SpawnActor(AEWallHit::StaticClass(), NAME_None, HitLocation + HitNormal, Mark)))
		Impact->Initialise(Hit, HitItem, Reversed, 1);
}

void AEBaseTurret::SetupMuzzleFlash(AActor* Gun, UStaticMesh* FlashMesh)
{
	if (!MuzzleFlash) return;
	FTurretFlashSetupParms P{Gun, MuzzleOffset.X, MuzzleOffset.Y, MuzzleOffset.Z, FlashMesh};
	MuzzleFlash->RaiseEvent(FName(TEXT("SetupRelative")), &P);
}

void AEBaseTurret::SpawnShotEffects(const FVector& Shot)
{
	if (!Level) return;
	// The flash is made at the first shot and reused for later ones. If the spawn fails, the next
	// shot tries again and this one goes on without it.
	if (!MuzzleFlash)
	{
		MuzzleFlash = Cast<AEMuzzleFlash>(Level->SpawnActor(AEMuzzleFlash::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0)));
		if (MuzzleFlash)
		{
			SetupMuzzleFlash(this, MuzzleFlash->StaticMesh);
			MuzzleFlash->SetDrawScale(0.5f);
			MuzzleFlash->SetDrawScale3D(FVector(2.f, 1.f, 1.f));
			AttachToBone(MuzzleFlash, HeadBone, -1, 0, 0.f, 0.f, 0.f, FVector(0, 0, 0), FVector(0, 0, 0));
		}
	}
	if (MuzzleFlash)
	{
		FTurretFlashParms P{0};
		MuzzleFlash->RaiseEvent(FName(TEXT("Flash")), &P);
	}
	if (!ShotCarriesTracer()) return;
	// The tracer flies along the scattered shot, so it shows where the bullet really went. It is
	// for show: the damage comes from the trace.
	if (AActor* Tracer = Level->SpawnActor(AETracer::StaticClass(), NAME_None, GetMuzzleLocation(), Shot.Rotation()))
		Tracer->Velocity = Shot * TurretTracerSpeed;
}

UBOOL AEBaseTurret::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AESensor::Tick(DeltaSeconds, TickType)) return 0;
	// Counts in every state, so a turret that has been idle for longer than the interval need not
	// wait for it on its first shot.
	TimeSinceShot += DeltaSeconds;
	if (SensorState == SENSOR_Sweeping && DesignatedTarget)
	{
		Target = DesignatedTarget;
		// A designated target is taken up straight from sweeping, without having to be found
		// first. Firing waits for a later tick, when the state is tracking.
		appGotoStateSafe(this, TEXT("s_Alert"));
	}
	else if (SensorState == SENSOR_Tracking && IsFireEnabled() && TrackTimer >= FireDelay)
		Fire(DeltaSeconds);
	if (SensorState != SENSOR_Tracking) StopFireLoop();
	return 1;
}

IMPLEMENT_CLASS(AETurret)

namespace
{
	const UBOOL GWallTurretInstalled = appInstallStaticClassAccessor(TEXT("AETurret"), &AETurret::StaticClass);
}

// Builds a script struct of three materials and uses it as the element of the StateSkins array.
// Its size must be that of FTurretStateSkins, or script and C++ would disagree on where each
// element starts.
void AETurret::StaticConstructor()
{
	const FNativeMember Skins[] = {
		{TEXT("Skins"), static_cast<INT>(offsetof(FTurretStateSkins, Skins)), NMK_Object, 3, UMaterial::StaticClass()},
	};
	UStruct* Triple = appMakeNativeMemberStruct(GetClass(), TEXT("TurretStateSkins"), Skins, appNativeMemberCount(Skins),
		static_cast<INT>(sizeof(FTurretStateSkins)));
	UArrayProperty* List = appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("StateSkins"), CPP_PROPERTY_OFFSET(StateSkins), TEXT(""), CPF_Edit);
	appRegisterStructProperty(List, TEXT("StateSkinsElement"), 0, Triple, TEXT(""), CPF_Edit);
}

// Several states share a look: waiting and sweeping use entry 0, off and alarmed entry 1. When it
// returns 0, Index is left untouched.
UBOOL AETurret::StateSkinIndex(BYTE State, INT& Index)
{
	switch (State)
	{
	case SENSOR_Waiting:
	case SENSOR_Sweeping: Index = 0; return 1;
	case SENSOR_Off:
	case SENSOR_Alarmed: Index = 1; return 1;
	case SENSOR_Tracking: Index = 2; return 1;
	case SENSOR_Still: Index = 3; return 1;
	// A wobbling turret keeps the look of the state it came from.
	default: return 0;
	}
}

void AETurret::SetSensorState(BYTE NewState)
{
	AEBaseTurret::SetSensorState(NewState);
	// A list that is too short is emptied and refilled with null entries, so the three writes
	// below have room. Materials it held before are dropped.
	if (SectionMaterials.Num() < SkinCount)
	{
		SectionMaterials.Empty();
		SectionMaterials.AddZeroed(SkinCount);
	}
	INT Index = 0;
	// A look the defaults do not list leaves the skins as they are rather than reading past the list.
	if (StateSkinIndex(NewState, Index) && StateSkins.IsValidIndex(Index))
		for (INT i = 0; i < 3; ++i) SectionMaterials[FirstStateSkin + i] = StateSkins[Index].Skins[i];
	// Every state change ends the fire sound, also one into tracking; the next shot starts the
	// loop again.
	StopFireLoop();
}
