/*
 * Runs a handgun whose alternate fire is a beam device with two modes, chosen in PostBeginPlay by
 * whether the map is a coop one. In charge mode AltFire needs a full Charge, spends it on one
 * trace and waits for the refill. In the other mode AltFire starts a beam that lasts while the
 * button is held, the holder stands still to affect things, and Charge drains. Tick reads the
 * button and hands it to TickDevice, which moves Charge between 0 and 1 and calls UpdateBeam.
 * UpdateBeam does the trace, tells the objects hit through script events and remembers the one it
 * affects in AffectedObject.
 */
#include "gameplay/Inventory/EHandGun.h"

#include "../ScriptMembers.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/ActorFlags.h"
#include "gameplay/Inventory/EMuzzleFlash.h"
#include "gameplay/Inventory/EWeaponAttachment.h"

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
		{HANDGUN_MEMBER(HandPart), NMK_Object, 1, AEWeaponAttachment::StaticClass()},
		{HANDGUN_MEMBER(HandPartMesh), NMK_Object, 1, UObject::StaticClass()},
		{HANDGUN_MEMBER(Beam), NMK_Object, 1, AEWeaponAttachment::StaticClass()},
		{HANDGUN_MEMBER(BeamMesh), NMK_Object, 1, UObject::StaticClass()},
		{HANDGUN_MEMBER(BeamHitSkin), NMK_Object, 1, UObject::StaticClass()},
		{HANDGUN_MEMBER(HandGunFlags), NMK_Int},
		{HANDGUN_MEMBER(Charge), NMK_Float},
		{HANDGUN_MEMBER(ChargeTime), NMK_Float},
		{HANDGUN_MEMBER(ChargedRange), NMK_Float},
		{HANDGUN_MEMBER(CoopPart), NMK_Object, 1, AActor::StaticClass()},
		{HANDGUN_MEMBER(CoopPartMesh), NMK_Object, 1, UObject::StaticClass()},
		{HANDGUN_MEMBER(RechargeTime), NMK_Float},
		{HANDGUN_MEMBER(BeamRange), NMK_Float},
		{HANDGUN_MEMBER(DrainTime), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// With bTrace at 0 this is the release path: nothing counts as hit, so the beam's hit skin goes
// and, outside charge mode, the object held so far is told to recover.
void AEHandGun::UpdateBeam(UBOOL bTrace, UBOOL bStart)
{
	(void)bStart;
	APawn* Pawn = HolderPawn();
	// Outside charge mode the slightest movement of the holder turns the trace into a release.
	if (!IsChargeMode() && Pawn && Pawn->Velocity.SizeSquared() > 0.f) bTrace = 0;
	AActor* Hit = nullptr;
	FName Bone;
	FVector HitLocation(0, 0, 0), HitNormal(0, 0, 0);
	if (bTrace && Pawn)
	{
		const FVector Start = GetFireStart();
		const FVector D = (GetTargetPosition() - Start).SafeNormal();
		const FVector End = Start + D * (IsChargeMode() ? ChargedRange : BeamRange);
		// A target lying on the start point gives a zero direction, and then there is no line to
		// trace.
		if (D.SizeSquared() > 0.f) Hit = Pawn->TraceBone(Bone, HitLocation, HitNormal, End, Start, nullptr, 1, 0);
	}
	if (Beam) Beam->SectionMaterials.Empty();
	AActor* Target = Hit;
	AActor* Affected = nullptr;
	if (Hit && Hit->IsA(AEGameplayObject::StaticClass()))
	{
		// ReturnValue starts at 0, so a gameplay object whose script gives no answer counts as not
		// active: it gets no skin and, with Target cleared, no damage either.
		FDisruptorParms P{!IsChargeMode(), 0};
		Hit->RaiseEvent(FName(TEXT("IsDisruptorActive")), &P);
		if (P.ReturnValue)
		{
			if (IsChargeMode())
			{
				FEffectParms E{HitLocation};
				Hit->RaiseEvent(FName(TEXT("DisruptorEffect")), &E);
			}
			// The list was emptied above, so this single entry is what IsBeamOnTarget counts.
			if (Beam) Beam->SectionMaterials.AddItem(BeamHitSkin);
			Affected = Hit;
		}
		else
			Target = nullptr;
	}
	// This has to run while AffectedObject still holds the last result. An object hit again
	// without a break equals Affected and is not released in between.
	if (!IsChargeMode() && AffectedObject && AffectedObject != Affected) AffectedObject->RaiseEvent(FName(TEXT("ReturnFromMalfunctionning")));
	AffectedObject = Affected;
	// Actors that are not gameplay objects skip the disruptor question and come here with Target
	// still set, so a pawn in the beam takes damage directly.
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

UBOOL AEHandGun::IsBeamShown() const
{
	return Beam && !Beam->HasFlag3(AF3_Hidden);
}

UBOOL AEHandGun::IsBeamOnTarget() const
{
	return Beam && Beam->SectionMaterials.Num() == 1;
}

void AEHandGun::ShowBeam(UBOOL bShow)
{
	if (!Beam) return;
	if (bShow) Beam->ActorFlags3 &= ~static_cast<DWORD>(AF3_Hidden);
	else Beam->ActorFlags3 |= AF3_Hidden;
}

namespace
{
	// Gives null when the spawn fails; the beam's users check for that before touching it.
	AEWeaponAttachment* SpawnPart(AEHandGun* Gun, UStaticMesh* Mesh)
	{
		AEWeaponAttachment* Part = Cast<AEWeaponAttachment>(
			Gun->Level->SpawnActor(AEWeaponAttachment::StaticClass(), NAME_None, Gun->Location, Gun->Rotation, nullptr, 1, 0, Gun));
		if (!Part) return nullptr;
		Part->LockStepFlags &= ~static_cast<DWORD>(GLF_LockStepCheck);
		Part->StaticMesh = Mesh;
		return Part;
	}
}

// Parts that are already set are kept, so a second call does not spawn a second set. Without level
// information the gun falls back to charge mode.
void AEHandGun::PostBeginPlay()
{
	AEOneHandedWeapon::PostBeginPlay();
	if (Level)
	{
		if (!HandPart) HandPart = SpawnPart(this, HandPartMesh);
		if (!Beam) Beam = SpawnPart(this, BeamMesh);
		ShowBeam(0);
	}
	const ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (Info && Info->IsCoopMap())
	{
		HandGunFlags &= ~static_cast<DWORD>(HGF_ChargeMode);
		if (!CoopPart && Level) CoopPart = SpawnPart(this, CoopPartMesh);
	}
	else
		HandGunFlags |= HGF_ChargeMode;
}

void AEHandGun::OnDestroyActor()
{
	AEOneHandedWeapon::OnDestroyActor();
	AActor* Parts[] = {HandPart, Beam, CoopPart};
	for (AActor* Part : Parts)
		if (Part && Level && !Part->IsPendingDestroy()) Level->DestroyActor(Part);
	HandPart = nullptr;
	Beam = nullptr;
	CoopPart = nullptr;
}

UBOOL AEHandGun::Tick(FLOAT DeltaSeconds, INT TickType)
{
	(void)AEOneHandedWeapon::Tick(DeltaSeconds, TickType);
	// The controller's alternate-fire button, a byte its script-side class declares ("bAltFire").
	const BYTE* Button = HolderController ? appScriptMemberSlot<BYTE>(HolderController, TEXT("bAltFire"), UByteProperty::StaticClass()) : nullptr;
	TickDevice(DeltaSeconds, Button && *Button != 0);
	return 1;
}

// Each tick moves Charge by its share of the mode's time: with a ChargeTime of 2 seconds, a tick
// of 0.5 adds 0.25, and four such ticks fill it.
void AEHandGun::TickDevice(FLOAT DeltaTime, UBOOL bButtonHeld)
{
	if (IsChargeMode())
	{
		if (Charge < 1.f)
		{
			Charge += Step(DeltaTime, ChargeTime);
			// Runs once per refill, as Charge is then exactly 1 and the outer test fails until
			// AltFire spends it. It also ends the display that AltFire started.
			if (Charge >= 1.f)
			{
				Charge = 1.f;
				ShowBeam(0);
				UpdateBeam(0, 0);
			}
		}
		return;
	}
	// The tick that drains Charge to 0 still traces; the next one fails this test and falls
	// through to shut the beam down.
	if (IsBeamActive() && bButtonHeld && Charge > 0.f)
	{
		UpdateBeam(1, 0);
		Charge = std::clamp(Charge - Step(DeltaTime, DrainTime), 0.f, 1.f);
		return;
	}
	// Dropping the flag means that pressing the button is not enough to resume: AltFire has to set
	// it again. These lines also run on idle ticks, where they leave the beam hidden and just
	// refill Charge.
	BeamFlags &= ~static_cast<DWORD>(HGF_BeamActive);
	ShowBeam(0);
	UpdateBeam(0, 0);
	Charge = std::clamp(Charge + Step(DeltaTime, RechargeTime), 0.f, 1.f);
}

void AEHandGun::AltFire()
{
	AEOneHandedWeapon::AltFire();
	// The base class has already handled the shot by now; a partial charge stops the beam alone.
	if (IsChargeMode() && Charge < 1.f) return;
	BeamFlags |= HGF_BeamActive;
	ShowBeam(1);
	// Falling below 1 is what makes TickDevice start refilling.
	if (IsChargeMode()) Charge = 0.f;
	appActorPlaySound(this, AltFireSound, 0);
	UpdateBeam(1, 1);
}

// At full charge both events are ignored, so the beam's visibility changes here during a refill or
// drain and not on a ready gun.
void AEHandGun::HandleWeaponEvent(BYTE Kind, UBOOL bOn)
{
	if (Charge >= 1.f) return;
	if (Kind == 1 && bOn) ShowBeam(1);
	else if (Kind == 2 && !bOn) ShowBeam(0);
}
