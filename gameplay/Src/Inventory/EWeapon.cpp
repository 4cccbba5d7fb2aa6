/*
 * Turns a pull of the trigger into a traced hit, damage, wall marks and a wider spread. Fire gets
 * a line from GetFireStart and GetTargetPosition, bends it by the spread for a player, and hands
 * it to TraceShot, which calls itself for what passes through. Tick feeds UpdateAccuracy, which
 * sets the spread that the next shot reads, so a shot widens later ones and not itself. The spread
 * and the wall marks draw from one RandomSeed, so the order of draws is part of the result. Ammo
 * includes the rounds in the clip.
 */
#include "gameplay/Inventory/EWeapon.h"

#include "ai/Controller/EAIController.h"
#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/UnProperty.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/MusicLink.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "game/Volumes/EVolume.h"
#include "gameplay/Inventory/EMuzzleFlash.h"
#include "gameplay/Inventory/EWallHit.h"
#include "gameplay/Inventory/EWeaponAttachment.h"

#include <cmath>
#include <cstddef>
#include <limits>

IMPLEMENT_CLASS(AEWeapon)

namespace
{
	// Initialised while the program loads, for the sake of the call: it registers the class
	// accessor under the class name.
	const UBOOL GWeaponInstalled = appInstallStaticClassAccessor(TEXT("AEWeapon"), &AEWeapon::StaticClass);

	constexpr double WeaponPi = 3.14159265358979323846;

	// Serves as both fallback and result: the caller fills ReturnValue first, and it stands if no
	// script overwrites it.
	struct FVectorResultParms { FVector ReturnValue; };
	// The event reads these by position in memory, so the order and types must match the
	// parameters of SetupRelative.
	struct FSetupRelativeParms
	{
		AEWeapon* Weapon;
		FVector Offset;
		UStaticMesh* Mesh;
	};
}

// A clip count other than zero wins and Rounds is ignored: 2 clips of 7 give 14, whatever Rounds
// says. Widening before the multiplication keeps large counts from overflowing.
long long appAmmoAmount(INT Clips, INT Rounds, INT Capacity)
{
	return Clips != 0 ? static_cast<long long>(Clips) * Capacity : static_cast<long long>(Rounds);
}

// The total stops at zero and at the INT limit, and the clip is then cut to the total. With 5
// rounds in all and 3 in the clip, taking 4 leaves 1 and 1.
void appChangeAmmo(INT& Total, INT& Clip, long long By)
{
	Total = appSaturatingAdd(Total, By);
	if (Total < 0) Total = 0;
	if (Clip > Total) Clip = Total;
}

// The sum is made in 64 bits and clamped, so a huge gift of ammo stays at the largest INT and does
// not wrap to a negative count.
INT appSaturatingAdd(INT A, long long B)
{
	const long long R = static_cast<long long>(A) + B;
	if (R > std::numeric_limits<INT>::max()) return std::numeric_limits<INT>::max();
	if (R < std::numeric_limits<INT>::min()) return std::numeric_limits<INT>::min();
	return static_cast<INT>(R);
}

// Builds the name and the offset from one token, so the registered name cannot drift from the
// member it points to.
#define WEAPON_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEWeapon::StaticConstructor()
{
	// A fire mode is three integers; the table travels with the weapon's class defaults and its save.
	const FNativeMember ModeMembers[] = {
		{TEXT("DamageType"), static_cast<INT>(offsetof(FFireMode, DamageType)), NMK_Int},
		{TEXT("Damage"), static_cast<INT>(offsetof(FFireMode, Damage)), NMK_Int},
		{TEXT("Momentum"), static_cast<INT>(offsetof(FFireMode, Momentum)), NMK_Int},
	};
	UStruct* Mode = appMakeNativeMemberStruct(GetClass(), TEXT("FireMode"), ModeMembers, appNativeMemberCount(ModeMembers),
		static_cast<INT>(sizeof(FFireMode)));
	// The array property needs an inner property that describes one element. Its offset is 0
	// because it is counted from the start of the element, not of the weapon.
	UArrayProperty* Modes = appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("FireModes"), CPP_PROPERTY_OFFSET(FireModes), TEXT(""), CPF_Edit);
	appRegisterStructProperty(Modes, TEXT("FireModesElement"), 0, Mode, TEXT(""), CPF_Edit);
	// What a save keeps of a weapon: its counters and the state of its spread.
	const FNativeMember Members[] = {
		{WEAPON_MEMBER(ClipAmmo), NMK_Int},
		{WEAPON_MEMBER(ClipCapacity), NMK_Int},
		{WEAPON_MEMBER(Ammo), NMK_Int},
		{WEAPON_MEMBER(FireModeIndex), NMK_Byte},
		{WEAPON_MEMBER(ShotsToFire), NMK_Int},
		{WEAPON_MEMBER(Range), NMK_Int},
		{WEAPON_MEMBER(MuzzleOffset), NMK_Vector},
		{WEAPON_MEMBER(MaxSpread), NMK_Float},
		{WEAPON_MEMBER(SpreadRecovery), NMK_Float},
		{WEAPON_MEMBER(BaseSpread), NMK_Float},
		{WEAPON_MEMBER(CurrentSpread), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Null both for a weapon without a controller and for a controller without a pawn, so callers have
// to test the result.
APawn* AEWeapon::HolderPawn() const
{
	return HolderController ? HolderController->Pawn : nullptr;
}

UBOOL AEWeapon::IsPlayerHeld() const
{
	return Cast<APlayerController>(HolderController) != nullptr;
}

namespace
{
	// What a controller whose script does not answer the aiming events gets:
	// shots from its pawn's eyes along its view.
	FVector EyesOf(APawn* Pawn) { return Pawn->Location + FVector(0.f, 0.f, Pawn->BaseEyeHeight); }
}

// A player's shot starts where his controller says, with his eyes as the fallback, or the muzzle
// if he has no pawn. Any other weapon fires from its muzzle, and no event is raised.
FVector AEWeapon::GetFireStart()
{
	if (IsPlayerHeld())
	{
		FVectorResultParms P{HolderPawn() ? EyesOf(HolderPawn()) : LocalToWorld(MuzzleOffset)};
		HolderController->RaiseEvent(FName(TEXT("GetFireStart")), &P);
		return P.ReturnValue;
	}
	return LocalToWorld(MuzzleOffset);
}

// Here NPC controllers are asked too, unlike in GetFireStart. The fallback is the point Range
// units along the view, or the weapon's own location when there is no pawn.
FVector AEWeapon::GetTargetPosition()
{
	APawn* Pawn = HolderPawn();
	FVectorResultParms P{Pawn ? EyesOf(Pawn) + HolderController->Rotation.Vector() * static_cast<FLOAT>(Range) : Location};
	if (HolderController) HolderController->RaiseEvent(FName(TEXT("GetTargetPosition")), &P);
	return P.ReturnValue;
}

FLOAT AEWeapon::NextRandom()
{
	// xorshift32: the same seed gives the same shots on every machine.
	RandomSeed ^= RandomSeed << 13;
	// The state must not be zero, because these shifts turn zero into zero and every later draw
	// would be the same.
	RandomSeed ^= RandomSeed >> 17;
	RandomSeed ^= RandomSeed << 5;
	// The top 24 bits divided by 2^24 give a value from 0 up to but not including 1. A FLOAT holds
	// 24 bits exactly, so the result cannot round up to 1.
	return static_cast<FLOAT>((RandomSeed >> 8) * (1.0 / 16777216.0));
}

INT AEWeapon::SpreadCone() const
{
	// A negative spread would give no number at all; it aims straight. A spread
	// beyond any angle from bad data still gives a whole number.
	if (!(EffectiveSpread > 0.f)) return 0;
	// The full cone angle in whole degrees, growing with the root of the spread: a spread of 4
	// gives 9, so a shot strays by up to 4.5 degrees to either side.
	return appTruncToInt(std::sqrt(static_cast<double>(EffectiveSpread)) * 4.5);
}

FVector AEWeapon::ApplySpread(const FVector& Direction) { return ConeDirection(Direction, SpreadCone()); }

// Returns a unit vector whatever the length of Direction. Both random numbers are drawn even for a
// cone of 0, so the width of the cone does not shift the sequence for later draws.
FVector AEWeapon::ConeDirection(const FVector& Direction, INT Cone)
{
	// Yaw and pitch give three perpendicular unit axes. Straight up or down still works, since
	// atan2 of two zeros is 0 and Side stays well defined.
	const double Yaw = std::atan2(Direction.Y, Direction.X);
	const double Pitch = std::atan2(Direction.Z, std::sqrt(Direction.X * Direction.X + Direction.Y * Direction.Y));
	const FVector Forward(static_cast<FLOAT>(std::cos(Pitch) * std::cos(Yaw)), static_cast<FLOAT>(std::cos(Pitch) * std::sin(Yaw)),
		static_cast<FLOAT>(std::sin(Pitch)));
	const FVector Side(static_cast<FLOAT>(-std::sin(Yaw)), static_cast<FLOAT>(std::cos(Yaw)), 0.f);
	const FVector Up(static_cast<FLOAT>(-std::sin(Pitch) * std::cos(Yaw)), static_cast<FLOAT>(-std::sin(Pitch) * std::sin(Yaw)),
		static_cast<FLOAT>(std::cos(Pitch)));
	// Roll about the forward axis, then tilt about the rolled side axis by up to half the cone.
	const double Roll = (NextRandom() * 2.0 - 1.0) * WeaponPi;
	// The tilt is spread evenly over the angle, not over the area of the cone, so shots gather
	// towards the middle.
	const double Tilt = (NextRandom() * 2.0 - 1.0) * 0.5 * Cone * WeaponPi / 180.0;
	const FVector RolledUp = Up * static_cast<FLOAT>(std::cos(Roll)) - Side * static_cast<FLOAT>(std::sin(Roll));
	return Forward * static_cast<FLOAT>(std::cos(Tilt)) + RolledUp * static_cast<FLOAT>(std::sin(Tilt));
}

void AEWeapon::AddAmmo(BYTE Kind, INT Clips, INT Rounds)
{
	(void)Kind;
	appChangeAmmo(Ammo, ClipAmmo, appAmmoAmount(Clips, Rounds, ClipCapacity));
}

void AEWeapon::RemoveAmmo(BYTE Kind, INT Clips, INT Rounds)
{
	(void)Kind;
	appChangeAmmo(Ammo, ClipAmmo, -appAmmoAmount(Clips, Rounds, ClipCapacity));
}

// Restores the counters and the fire mode from the class defaults; the spread is left alone. The
// default object itself has nothing to copy from and is skipped.
void AEWeapon::ResetAmmo(BYTE Kind)
{
	(void)Kind;
	const AEWeapon* D = static_cast<const AEWeapon*>(GetClass()->GetDefaultObject());
	if (!D || D == this) return;
	ClipAmmo = D->ClipAmmo;
	ClipCapacity = D->ClipCapacity;
	Ammo = D->Ammo;
	FireModeIndex = D->FireModeIndex;
}

void AEWeapon::FillClip()
{
	// NPCs never run dry.
	ClipAmmo = IsPlayerHeld() && Ammo < ClipCapacity ? (Ammo > 0 ? Ammo : 0) : ClipCapacity;
}

// Finds the spread that the holder's movement calls for, jumps up to it at once or sinks to it
// over time, and leaves the result in EffectiveSpread for SpreadCone. Reloading counts as moving
// at full input.
void AEWeapon::UpdateAccuracy(FLOAT DeltaTime, FLOAT MoveInput, UBOOL bReloading, UBOOL bCrouched, UBOOL bStanceChanged,
	FLOAT SpeedFactor, UBOOL bAimHelp)
{
	const FLOAT M = bReloading ? 1.f : std::fabs(std::fmax(-1.f, std::fmin(1.f, MoveInput)));
	const FLOAT B = bCrouched ? BaseSpread * 0.6f : BaseSpread;
	FLOAT T = std::fmax(B, SpeedFactor * MaxSpread);
	// Input up to 0.4 costs nothing; the rest is stretched to the full span, so 0.7 asks for half
	// of MaxSpread and 1 for all of it.
	if (M > 0.4f) T = std::fmax(T, std::fmax(B, (M - 0.4f) * 1.6666666f * MaxSpread));
	// A shot or a change of stance replaces the target with a kick of 15% of MaxSpread: from 4
	// with a maximum of 10 it goes to 5.5. The flag is cleared below so that one shot kicks once.
	if ((FireFlags & WF_JustFired) || bStanceChanged) T = std::fmin(CurrentSpread + 0.15f * MaxSpread, MaxSpread);
	FireFlags &= ~static_cast<DWORD>(WF_JustFired);
	if (CurrentSpread < T)
		CurrentSpread = T;
	else if (CurrentSpread > T)
	{
		// A weapon whose worst spread is its best has no span to recover over.
		const FLOAT Span = MaxSpread - B;
		// Recovery slows as the spread nears its base, with a floor of 0.01 so that it does not
		// stall. With base 2, maximum 10 and current 6, F is 0.5; a recovery of 8 over 0.1 s then
		// takes off 0.4.
		const FLOAT F = Span > 0.f ? std::fmax((CurrentSpread - B) / Span, 0.01f) : 0.01f;
		CurrentSpread = std::fmax(B, std::fmax(T, CurrentSpread - DeltaTime * F * SpreadRecovery * (bAimHelp ? 2.f : 1.f)));
	}
	TargetSpread = T;
	EffectiveSpread = CurrentSpread;
	// Aim help cuts the spread to a fifth once it has nearly settled. CurrentSpread keeps its real
	// value, so recovery is not disturbed.
	if (bAimHelp && std::fabs(CurrentSpread - B) < 0.2f) EffectiveSpread *= 0.2f;
}

// A Fire function in script takes precedence; the native Fire steps in when the script has none.
// Other events go to the base class.
void AEWeapon::DeliverEvent(FName Event, void* Parms)
{
	static const FName FireEvent(TEXT("Fire"), NameAddPermanent);
	if (Event == FireEvent && !FindFunction(Event))
	{
		Fire();
		return;
	}
	AEInventoryItem::DeliverEvent(Event, Parms);
}

UBOOL AEWeapon::Fire()
{
	// A weapon nobody holds, or a mode the table lacks, fires nothing.
	APawn* Pawn = HolderPawn();
	if (!Pawn || FireModeIndex >= FireModes.Num()) return 0;
	--ShotsToFire;
	FireFlags |= WF_JustFired;
	const FVector Start = GetFireStart();
	FVector Direction = (GetTargetPosition() - Start).SafeNormal();
	if (Direction.SizeSquared() == 0.f) return 0;
	// NPC shots keep their exact direction and draw no random numbers here.
	if (IsPlayerHeld()) Direction = ApplySpread(Direction);
	const FVector End = Start + Direction * static_cast<FLOAT>(Range);
	TraceShot(Pawn, End, Start, FireModes(FireModeIndex), 0);
	// Both counters go down because Ammo includes the clip. Each is tested by itself, so neither
	// falls below zero.
	if (ClipAmmo > 0) --ClipAmmo;
	if (Ammo > 0) --Ammo;
	HolderController->RaiseEvent(FName(TEXT("NotifyFiring")));
	TriggerHoldersVolume();
	return 1;
}

// Follows one leg of a shot: Depth 0 is the shot itself, higher values are what came out of an
// actor. FireMode is a copy, so weakening it for the next leg leaves the weapon's table untouched.
void AEWeapon::TraceShot(APawn* Instigator, const FVector& InEnd, const FVector& InStart, FFireMode FireMode, INT Depth)
{
	if (!Instigator) return;
	FVector End = InEnd, Start = InStart;
	FName Bone;
	FVector HitLocation = End, HitNormal(0, 0, 0);
	UMaterial* Material = nullptr;
	AActor* Hit = nullptr;
	AEAIController* Npc = IsPlayerHeld() ? nullptr : Cast<AEAIController>(HolderController);
	FNpcPreparedShot* Prepared = Npc ? &Npc->PreparedShot : nullptr;
	// Kept in a member because bReady is cleared when the prepared shot is used, while deeper legs
	// still need to know that the controller set the damage.
	if (Depth == 0) bShotPrepared = Prepared && Prepared->bReady;
	if (Prepared && Prepared->bReady)
	{
		// The controller worked the shot out: where it goes, and what it hits unless it is to be traced again.
		Prepared->bReady = 0;
		End = Prepared->End;
		Start = Prepared->Start;
		if (Prepared->bTraceAgain)
			Hit = Instigator->TraceBone(Bone, HitLocation, HitNormal, End, Start, &Material, 1, 0);
		else
		{
			Hit = Prepared->HitActor;
			Bone = Prepared->HitBone;
			HitLocation = Prepared->HitLocation;
			HitNormal = Prepared->HitNormal;
			Material = Prepared->HitMaterial;
		}
	}
	else
		Hit = Instigator->TraceBone(Bone, HitLocation, HitNormal, End, Start, &Material, 1, 0);
	// A miss ends at the far end of the line, which the near miss warning and LastHitLocation then
	// use.
	if (!Hit) HitLocation = End;
	// A prepared shot's damage is the controller's for the whole shot, its passes through included.
	const UBOOL bPreparedDamage = Prepared && bShotPrepared;
	const FLOAT D = bPreparedDamage ? Prepared->Damage : static_cast<FLOAT>(FireMode.Damage);
	const UBOOL bForcedDamage = bPreparedDamage && Prepared->bForcedDamage;
	if (Depth == 0)
	{
		LastHitLocation = HitLocation;
		LastHitActor = Hit;
	}
	const UBOOL bNpcShooter = IsNpcPawn(HolderPawn()) && !IsPlayerHeld();
	// An NPC's shot warns whatever it hits; a player's does so when it hits nothing or something
	// other than a pawn.
	if (bNpcShooter) WarnOfNearMiss(Instigator, Start, HitLocation, 1);
	else if (!Hit || !Hit->IsPawnActor()) WarnOfNearMiss(Instigator, Start, HitLocation, 0);
	if (!Hit) return;
	UBOOL bShieldHit = 0;
	if (bNpcShooter)
	{
		// A refused hit ends the shot here, before any mark, damage or passage through the target.
		if (!PassesFriendlyFire(Instigator, Hit, FireMode, bShieldHit)) return;
		PlayNearMissSounds(Instigator, Start, End);
	}

	// A shot that lands closer than the flash is long shortens the flash to the landing.
	if (Depth == 0 && MuzzleFlash)
	{
		const FLOAT Full = MuzzleFlash->FullLength();
		const FLOAT Distance = (HitLocation - Start).Size();
		// With a flash 200 long and a landing 50 away, the fraction is 0.25.
		if (Full > 0.f && Distance < Full) MuzzleFlash->LengthFraction = Distance / Full;
	}
	const FVector Direction = (End - Start).SafeNormal();
	LastHitMaterial = Material;
	SpawnWallHit(Hit, HitLocation, HitNormal, Direction, Material, 0);
	PlayShotRemark(Hit);
	// The mark is already made by now, so world geometry and the holder get one but take no damage
	// and let nothing through.
	if (Hit == this || Hit == HolderPawn()) return;
	if (Hit->IsWorldGeometry()) return;

	FShotDamageParms P;
	// A shield weakens what passes on through it (FireMode), not the hit itself (D).
	FLOAT Damage = D;
	// NPCs shoot each other only for show: a shot at another NPC does exactly 1, a shield takes the full shot.
	if (bNpcShooter && IsNpcPawn(Hit) && !bShieldHit) Damage = 1.f;
	if (bNpcShooter && Hit->IsPlayerPawn() && D != 0.f && bForcedDamage) Damage = WEAPON_ForcedDamage;
	P.Damage = appTruncToInt(Damage);
	// The holder is named even on later legs, where Instigator may be an NPC the shot went
	// through.
	P.Instigator = HolderPawn();
	P.HitLocation = HitLocation;
	P.HitNormal = HitNormal;
	P.Momentum = Direction * static_cast<FLOAT>(FireMode.Momentum);
	// Only the low byte travels in the event: 258 arrives as 2.
	P.DamageType = static_cast<BYTE>(FireMode.DamageType & 0xFF);
	P.HitBone = Bone;
	Hit->RaiseEvent(FName(TEXT("TakeDamage")), &P);
	// The pawn's hit reaction: a strong shot of a player's makes it a heavy hit.
	if (AEPawn* Victim = IsPlayerHeld() ? Cast<AEPawn>(Hit) : nullptr)
		Victim->HitClass = FireMode.Damage > WEAPON_HeavyHitDamage ? WEAPON_HeavyHitReaction : WEAPON_HitReaction;

	// The damage event may have destroyed the target, so this test has to come after it. Legs run
	// from Depth 0 to WEAPON_MaxPenetrations, which bounds the recursion.
	if (Depth >= WEAPON_MaxPenetrations || Hit->IsPendingDestroy()) return;
	// The shot's channel tells what of the actor it met: its primitive, or its static mesh.
	const BYTE Kind = Hit->ChannelResponse[3];
	UPrimitive* Primitive = Kind == WEAPON_PassThroughPrimitive ? Hit->GetPrimitive()
		: Kind == WEAPON_PassThroughStaticMesh ? static_cast<UPrimitive*>(Hit->StaticMesh) : nullptr;
	if (!Primitive) return;
	const INT ExitSpread = FireMode.Damage <= WEAPON_StrongShotDamage ? WEAPON_WeakExitSpread : WEAPON_StrongExitSpread;
	FPenetrationSurface Surface;
	Surface.Kind = Hit->PenetrationKind;
	Surface.SurfaceType = Hit->SurfaceType;
	// Goes in as the damage of this leg; its value after ComputePenetration becomes the damage of
	// the next.
	INT Power = FireMode.Damage;
	FVector ExitLocation, ExitDirection, ExitNormal;
	UMaterial* ExitMaterial = nullptr;
	if (!Hit->ComputePenetration(ExitSpread, &Surface, HitLocation, Direction, Power, ExitLocation, ExitDirection, ExitNormal, ExitMaterial,
			Primitive))
		return;
	SpawnWallHit(Hit, ExitLocation, ExitNormal, -ExitNormal, ExitMaterial, 0);
	APawn* Next = Instigator;
	if (IsNpcPawn(Hit)) Next = static_cast<APawn*>(Hit);
	FFireMode Rest = FireMode;
	Rest.Damage = Power;
	// The next leg starts at the exit point and gets the full Range again, not what was left of
	// it.
	TraceShot(Next, ExitLocation + ExitDirection * static_cast<FLOAT>(Range), ExitLocation, Rest, Depth + 1);
}

void AEWeapon::eventResetAttachment(AEWeaponAttachment* Part, const FVector& Offset)
{
	struct
	{
		AEWeaponAttachment* Part;
		FVector Offset;
	} Parms{Part, Offset};
	RaiseEvent(FName(TEXT("ResetAttachment")), &Parms);
}

// The chance is drawn from appFrandLocal and not from NextRandom, so a remark does not alter where
// later shots go.
void AEWeapon::PlayShotRemark(AActor* Hit)
{
	if (!IsPlayerHeld() || !Hit || !Hit->IsWorldGeometry()) return;
	const ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo);
	DWORD MusicFlags = 0;
	if (!Info || Info->IsCoopMap() || !appMusicFlags(Info->MusicActor, MusicFlags) || (MusicFlags & MUSIC_NoShotRemark)) return;
	if (appFrandLocal() >= WEAPON_RemarkChance) return;
	const AEPlayerController* Player = Cast<AEPlayerController>(HolderController);
	if (Player && Player->RemarkSound) appActorPlaySound(Player->Pawn, Player->RemarkSound, WEAPON_RemarkSlot);
}

void AEWeapon::SpawnWallHit(AActor* HitActor, const FVector& HitLocation, const FVector& HitNormal, const FVector& Direction,
	UMaterial* Material, UBOOL bNoOwner)
{
	LastHitMaterial = Material;
	if (!Level) return;
	FRotator Rotation = HitNormal.Rotation();
	// A random turn about the normal keeps marks from looking alike; 65536 units are a full
	// circle. This uses one draw of the shared seed for each mark.
	Rotation.Roll = static_cast<INT>(NextRandom() * 65536.f);
	AEWallHit* W = Cast<AEWallHit>(Level->SpawnActor(AEWallHit::StaticClass(), NAME_None, HitLocation + HitNormal, Rotation,
		nullptr, 1, 0, bNoOwner ? nullptr : HolderPawn()));
	if (W) W->Initialise(HitActor, Material, Direction, 0);
}

namespace
{
	// One of the controller's input axes, a member its script-side class declares, as a fraction of a full key.
	FLOAT MoveInputOf(AController* C, const TCHAR* Axis)
	{
		// The member is read by raw offset, so its type and its end within the instance are
		// checked first. A missing axis counts as no input.
		UProperty* P = C->GetClass()->FindProperty(Axis);
		if (!P || !P->IsA(UFloatProperty::StaticClass()) || P->Offset + static_cast<INT>(sizeof(FLOAT)) > C->GetClass()->GetInstanceSize())
			return 0.f;
		const FLOAT V = *reinterpret_cast<const FLOAT*>(reinterpret_cast<const BYTE*>(C) + P->Offset) / WEAPON_FullMoveInput;
		return std::fmax(-1.f, std::fmin(1.f, V));
	}
}

// Returns 1 when the accuracy was updated and 0 otherwise, such as for a weapon held by an NPC.
UBOOL AEWeapon::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AEInventoryItem::Tick(DeltaSeconds, TickType)) return 0;
	if (!(WeaponFlags & WF_UpdateAccuracy) || !(AccuracyFlags & WF_AccuracyActive)) return 0;
	APlayerController* C = Cast<APlayerController>(HolderController);
	APawn* Pawn = C ? C->Pawn : nullptr;
	if (!Pawn) return 0;
	const FLOAT Move = std::fmax(std::fabs(MoveInputOf(C, TEXT("aBaseY"))), std::fabs(MoveInputOf(C, TEXT("aStrafe"))));
	// The pawn's smoothed speed factor is the controller's matter; its speed over its ground speed stands for it.
	const FLOAT Speed2D = FVector(Pawn->Velocity.X, Pawn->Velocity.Y, 0.f).Size();
	const FLOAT SpeedFactor = Pawn->GroundSpeed > 0.f ? std::fmin(1.f, Speed2D / Pawn->GroundSpeed) : 0.f;
	const UBOOL bCrouched = Pawn->IsCrouched();
	UpdateAccuracy(DeltaSeconds, Move, IsInState(FName(TEXT("s_Reloading"))), bCrouched, bCrouched != bHolderWasCrouched, SpeedFactor, 0);
	// Stored after the update, which compares it with the present stance; storing it earlier would
	// hide each change.
	bHolderWasCrouched = bCrouched;
	return 1;
}

void AEWeapon::TriggerHoldersVolume()
{
	APawn* Pawn = HolderPawn();
	if (AEVolume* Volume = Pawn ? Cast<AEVolume>(Pawn->PhysicsVolume) : nullptr) Volume->DamageTouchingActors(Location);
}

void AEWeapon::PostBeginPlay()
{
	AEInventoryItem::PostBeginPlay();
	if (WeaponPartMesh && Level)
	{
		WeaponPart = Cast<AEWeaponAttachment>(
			Level->SpawnActor(AEWeaponAttachment::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, this));
		if (WeaponPart)
		{
			// The part is set up before ResetAttachment is raised, so the script finds its mesh
			// and offset in place.
			WeaponPart->LockStepFlags &= ~static_cast<DWORD>(GLF_LockStepCheck);
			WeaponPart->StaticMesh = WeaponPartMesh;
			WeaponPart->AttachOffset = WeaponPartOffset;
			eventResetAttachment(WeaponPart, WeaponPartOffset);
		}
	}
	UpdateMuzzleFlash();
}

// The weapon spawned its part and takes it along when destroyed.
void AEWeapon::OnDestroyActor()
{
	AEInventoryItem::OnDestroyActor();
	if (WeaponPart && Level) Level->DestroyActor(WeaponPart);
	WeaponPart = nullptr;
}

// Spawns the flash on first need and reuses it on later calls, sending the offset and mesh anew
// each time. A zero MuzzleOffset means no flash is spawned.
void AEWeapon::UpdateMuzzleFlash()
{
	if (!MuzzleFlash)
	{
		if (MuzzleOffset.IsZero() || !Level) return;
		MuzzleFlash = Cast<AEMuzzleFlash>(Level->SpawnActor(AEMuzzleFlash::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0)));
		if (!MuzzleFlash) return;
	}
	FSetupRelativeParms P{this, MuzzleOffset, MuzzleFlashMesh};
	MuzzleFlash->RaiseEvent(FName(TEXT("SetupRelative")), &P);
}

UBOOL AEWeapon::IsSeenByPlayer() const
{
	if (Owner && Owner->IsPlayerPawn()) return 1;
	if (!Level) return 0;
	// The players are the level's player controllers: the game keeps no list of its own yet.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		const APlayerController* C = Cast<APlayerController>(Level->Actors(i));
		if (!C || C->IsPendingDestroy()) continue;
		// A positive dot product means the weapon lies in the half space ahead of the view.
		// Distance and walls are not considered: facing along X from the origin, (100, 500, 0)
		// counts as seen and (-1, 0, 0) does not.
		if ((C->Rotation.Vector() | (Location - C->Location)) > 0.f) return 1;
	}
	return 0;
}
