#include "gameplay/Objects/Turret.h"

#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "gameplay/Inventory/EWallHit.h"
#include "gameplay/Inventory/EWeaponAttachment.h"

#include <cmath>

IMPLEMENT_CLASS(AEBaseTurret)

namespace
{
	const UBOOL GTurretInstalled = appInstallStaticClassAccessor(TEXT("AEBaseTurret"), &AEBaseTurret::StaticClass);

	// Half of the shots whose line of fire meets something other than the target still go.
	constexpr FLOAT StrayShotChance = 0.5f;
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
		{TURRET_MEMBER(MuzzleOffset), NMK_Vector},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEBaseTurret::PostBeginPlay()
{
	AESensor::PostBeginPlay();
	if (DesignatedTarget) Target = DesignatedTarget;
}

UBOOL AEBaseTurret::OnTargetReported()
{
	APawn* P = Cast<APawn>(Target);
	return P && P->Health <= 0;
}

UBOOL AEBaseTurret::GetShotInterval(FLOAT& Seconds) const
{
	// A rate of fire of zero, below it or no number at all allows no shot, rather than dividing by it.
	if (!(RateOfFire > 0.f) || !std::isfinite(RateOfFire)) return 0;
	Seconds = 60.f / RateOfFire;
	return 1;
}

FVector AEBaseTurret::GetMuzzleLocation()
{
	return GetSensorLocation() + MuzzleOffset.TransformVectorBy(GMath.IdentityCoords * GetSensorDirection().Rotation());
}

AActor* AEBaseTurret::TraceShot(const FVector& Start, const FVector& End, FVector& HitLocation, FVector& HitNormal)
{
	FName Bone;
	return TraceBone(Bone, HitLocation, HitNormal, End, Start, nullptr, 0, 0);
}

void AEBaseTurret::Fire(FLOAT DeltaSeconds)
{
	PauseTimer -= DeltaSeconds;
	if (PauseTimer > 0.f) return;
	FLOAT Interval = 0.f;
	if (!GetShotInterval(Interval) || Interval > TimeSinceShot) return;
	const FVector Muzzle = GetMuzzleLocation();
	const FVector Aim = GetSensorDirection();
	FVector HitLocation, HitNormal;
	AActor* First = TraceShot(Muzzle, Muzzle + Aim * SightRange, HitLocation, HitNormal);
	const FLOAT R = appFrand();
	if (First != Target && (!First || R <= StrayShotChance)) return;
	const FVector Shot = appRandomConeDirection(Aim.Rotation(), SpreadAngle);
	AActor* Hit = TraceShot(Muzzle, Muzzle + Shot * SightRange, HitLocation, HitNormal);
	++ShotCount;
	TimeSinceShot = 0.f;
	const FLOAT Q = appFrand();
	if (PauseChance != 0.f && Q < PauseChance) PauseTimer = appFrand() * MaxPause;
	if (!Hit) return;
	if (Level)
		if (AEWallHit* Mark = Cast<AEWallHit>(Level->SpawnActor(AEWallHit::StaticClass(), NAME_None, HitLocation + HitNormal,
				FRotator(HitNormal.Rotation().Pitch, HitNormal.Rotation().Yaw, appTruncToInt(appFrand() * 65536.f)))))
			Mark->Initialise(Hit, nullptr, -Shot, 1);
	// The level's own geometry takes a mark but no damage.
	if (Hit->HasFlag1(AF1_WorldGeometry)) return;
	FTakeDamageParms P;
	P.Damage = Damage;
	P.HitLocation = HitLocation;
	P.HitNormal = HitNormal;
	P.Momentum = Aim;
	appRaiseTakeDamage(Hit, P);
}

UBOOL AEBaseTurret::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AESensor::Tick(DeltaSeconds, TickType)) return 0;
	TimeSinceShot += DeltaSeconds;
	if (SensorState == SENSOR_Sweeping && DesignatedTarget)
	{
		Target = DesignatedTarget;
		appGotoStateSafe(this, TEXT("s_Alert"));
	}
	else if (SensorState == SENSOR_Tracking && IsFireEnabled() && TrackTimer >= FireDelay)
		Fire(DeltaSeconds);
	return 1;
}
