#include "gameplay/Inventory/EHandGun.h"

#include "../ScriptMembers.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Inventory/EMuzzleFlash.h"

#include <algorithm>

IMPLEMENT_CLASS(AEOneHandedWeapon)
IMPLEMENT_CLASS(AEHandGun)

namespace
{
	const UBOOL GHandGunInstalled = appInstallStaticClassAccessor(TEXT("AEOneHandedWeapon"), &AEOneHandedWeapon::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEHandGun"), &AEHandGun::StaticClass);

	struct FDisruptorParms { UBOOL bContinuous; UBOOL ReturnValue; };
	struct FEffectParms { FVector HitLocation; };

	// A time of nothing would charge or drain at once instead of dividing by it.
	FLOAT Step(FLOAT DeltaTime, FLOAT Time) { return Time > 0.f ? DeltaTime / Time : 1.f; }
}

void AEOneHandedWeapon::PostBeginPlay()
{
	AEWeapon::PostBeginPlay();
	if (MuzzleFlash) MuzzleFlash->FlashTuning1 = 0.5f;
}

#define HANDGUN_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEHandGun::StaticConstructor()
{
	const FNativeMember Members[] = {
		{HANDGUN_MEMBER(HandGunFlags), NMK_Int},
		{HANDGUN_MEMBER(Charge), NMK_Float},
		{HANDGUN_MEMBER(ChargeTime), NMK_Float},
		{HANDGUN_MEMBER(ChargedRange), NMK_Float},
		{HANDGUN_MEMBER(RechargeTime), NMK_Float},
		{HANDGUN_MEMBER(BeamRange), NMK_Float},
		{HANDGUN_MEMBER(DrainTime), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEHandGun::UpdateBeam(UBOOL bTrace, UBOOL bStart)
{
	(void)bStart;
	APawn* Pawn = HolderPawn();
	if (!IsChargeMode() && Pawn && Pawn->Velocity.SizeSquared() > 0.f) bTrace = 0;
	AActor* Hit = nullptr;
	FName Bone;
	FVector HitLocation(0, 0, 0), HitNormal(0, 0, 0);
	if (bTrace && Pawn)
	{
		const FVector Start = GetFireStart();
		const FVector D = (GetTargetPosition() - Start).SafeNormal();
		const FVector End = Start + D * (IsChargeMode() ? ChargedRange : BeamRange);
		if (D.SizeSquared() > 0.f) Hit = Pawn->TraceBone(Bone, HitLocation, HitNormal, End, Start, nullptr, 1, 0);
	}
	bBeamOnTarget = 0;
	AActor* Target = Hit;
	AActor* Affected = nullptr;
	if (Hit && Hit->IsA(AEGameplayObject::StaticClass()))
	{
		FDisruptorParms P{!IsChargeMode(), 0};
		Hit->RaiseEvent(FName(TEXT("IsDisruptorActive")), &P);
		if (P.ReturnValue)
		{
			if (IsChargeMode())
			{
				FEffectParms E{HitLocation};
				Hit->RaiseEvent(FName(TEXT("DisruptorEffect")), &E);
			}
			bBeamOnTarget = 1;
			Affected = Hit;
		}
		else
			Target = nullptr;
	}
	if (!IsChargeMode() && AffectedObject && AffectedObject != Affected) AffectedObject->RaiseEvent(FName(TEXT("ReturnFromMalfunctionning")));
	AffectedObject = Affected;
	if (Target && !Target->IsWorldGeometry())
	{
		FShotDamageParms P;
		P.Instigator = Pawn;
		P.HitLocation = HitLocation;
		P.HitNormal = HitNormal;
		P.DamageType = 1;
		P.HitBone = Bone;
		Target->RaiseEvent(FName(TEXT("TakeDamage")), &P);
	}
}

void AEHandGun::PostBeginPlay()
{
	AEOneHandedWeapon::PostBeginPlay();
	const ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (Info && Info->IsCoopMap()) HandGunFlags &= ~static_cast<DWORD>(HGF_ChargeMode);
	else HandGunFlags |= HGF_ChargeMode;
}

UBOOL AEHandGun::Tick(FLOAT DeltaSeconds, INT TickType)
{
	(void)AEOneHandedWeapon::Tick(DeltaSeconds, TickType);
	// The controller's alternate-fire button, a byte its script-side class declares ("bAltFire").
	const BYTE* Button = HolderController ? appScriptMemberSlot<BYTE>(HolderController, TEXT("bAltFire"), UByteProperty::StaticClass()) : nullptr;
	TickDevice(DeltaSeconds, Button && *Button != 0);
	return 1;
}

void AEHandGun::TickDevice(FLOAT DeltaTime, UBOOL bButtonHeld)
{
	if (IsChargeMode())
	{
		if (Charge < 1.f)
		{
			Charge += Step(DeltaTime, ChargeTime);
			if (Charge >= 1.f)
			{
				Charge = 1.f;
				bBeamShown = 0;
				UpdateBeam(0, 0);
			}
		}
		return;
	}
	if (IsBeamActive() && bButtonHeld && Charge > 0.f)
	{
		UpdateBeam(1, 0);
		Charge = std::clamp(Charge - Step(DeltaTime, DrainTime), 0.f, 1.f);
		return;
	}
	BeamFlags &= ~static_cast<DWORD>(HGF_BeamActive);
	bBeamShown = 0;
	UpdateBeam(0, 0);
	Charge = std::clamp(Charge + Step(DeltaTime, RechargeTime), 0.f, 1.f);
}

void AEHandGun::AltFire()
{
	AEOneHandedWeapon::AltFire();
	if (IsChargeMode() && Charge < 1.f) return;
	BeamFlags |= HGF_BeamActive;
	bBeamShown = 1;
	if (IsChargeMode()) Charge = 0.f;
	UpdateBeam(1, 1);
}

void AEHandGun::HandleWeaponEvent(BYTE Kind, UBOOL bOn)
{
	if (Charge >= 1.f) return;
	if (Kind == 1 && bOn) bBeamShown = 1;
	else if (Kind == 2 && !bOn) bBeamShown = 0;
}
