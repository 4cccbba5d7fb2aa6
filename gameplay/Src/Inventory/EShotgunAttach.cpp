/*
 * Fires a shotgun barrel mounted on a weapon. One shot traces several pellets inside a cone, marks
 * each surface they strike and gathers the hits by actor. Only when all pellets are traced does
 * each struck actor get a single TakeDamage event with the combined result. Ammunition comes from
 * the attachment's own magazine, while damage and momentum come from the weapon's fire mode.
 */
#include "gameplay/Inventory/EShotgunAttach.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Inventory/EWeapon.h"

IMPLEMENT_CLASS(AEShotgunAttach)

namespace
{
	const UBOOL GShotgunInstalled = appInstallStaticClassAccessor(TEXT("AEShotgunAttach"), &AEShotgunAttach::StaticClass);

	// What the pellets of one shot did to one actor.
	struct FPelletHits
	{
		AActor* Actor;
		INT Count;
		// The two sums are not averages: the normal is normalised before use, while the direction
		// keeps its length, which grows as pellets agree.
		FVector DirectionSum;
		FVector Location;
		FVector NormalSum;
		FName Bone;
	};
}

void AEShotgunAttach::StaticConstructor()
{
	const FNativeMember Members[] = {
		{MAGAZINE_MEMBER("ClipAmmo", ClipAmmo), NMK_Int},
		{MAGAZINE_MEMBER("ClipCapacity", ClipCapacity), NMK_Int},
		{MAGAZINE_MEMBER("TotalAmmo", TotalAmmo), NMK_Int},
		{MAGAZINE_MEMBER("ShotgunWord", Extra), NMK_Int},
		{TEXT("PelletCount"), CPP_PROPERTY_OFFSET(PelletCount), NMK_Int},
		{TEXT("PelletCone"), CPP_PROPERTY_OFFSET(PelletCone), NMK_Int},
		{TEXT("PelletRange"), CPP_PROPERTY_OFFSET(PelletRange), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEShotgunAttach::Fire()
{
	if (Magazine.ClipAmmo <= 0 || !Weapon) return;
	APawn* Pawn = HolderPawn();
	// Without the gun's pellet mode, or a holder to trace from, nothing leaves the barrel.
	if (!Pawn || Weapon->FireModes.Num() <= SHOTGUN_FireMode) return;
	// Effect and notification run before the ammunition is spent, so their handlers still see the
	// count from before the shot.
	RaiseEvent(FName(TEXT("FireEffect")));
	Weapon->NotifyAttachmentFired();
	--Magazine.ClipAmmo;
	--Magazine.TotalAmmo;
	const FVector Start = Weapon->GetFireStart();
	const FVector D = (Weapon->GetTargetPosition() - Start).SafeNormal();
	// A copy, so the shot keeps one set of values even if a handler changes the weapon's table.
	const FFireMode Mode = Weapon->FireModes(SHOTGUN_FireMode);
	// The count is a stored default: a huge one would trace without end.
	const INT Pellets = PelletCount < 0 ? 0 : (PelletCount > SHOTGUN_MaxPellets ? SHOTGUN_MaxPellets : PelletCount);
	// One slot per possible pellet, so the table holds even when each pellet strikes a different
	// actor.
	FPelletHits Hits[SHOTGUN_MaxPellets];
	INT HitCount = 0;
	for (INT i = 0; i < Pellets; ++i)
	{
		const FVector Di = Weapon->ConeDirection(D, PelletCone);
		FName Bone;
		FVector HitLocation, HitNormal;
		UMaterial* Material = nullptr;
		AActor* Hit = Pawn->TraceBone(Bone, HitLocation, HitNormal, Start + Di * static_cast<FLOAT>(PelletRange), Start, &Material, 1, 0);
		if (!Hit) continue;
		Weapon->SpawnWallHit(Hit, HitLocation, HitNormal, Di, Material, i > 0);
		// These actors keep the mark made above but take no damage.
		if (Hit == this || Hit == Pawn || Hit->IsWorldGeometry()) continue;
		INT h = 0;
		while (h < HitCount && Hits[h].Actor != Hit) ++h;
		if (h == HitCount)
		{
			Hits[HitCount++] = {Hit, 1, Di, HitLocation, HitNormal, Bone};
			continue;
		}
		++Hits[h].Count;
		Hits[h].DirectionSum += Di;
		Hits[h].NormalSum += HitNormal;
		// Each new hit weighs half, so order matters: hits at 0, 8 and 16 give 4, then 10. The
		// bone stays that of the first pellet.
		Hits[h].Location = Hits[h].Location * 0.5f + HitLocation * 0.5f;
	}
	for (INT h = 0; h < HitCount; ++h)
	{
		const FPelletHits& R = Hits[h];
		FShotDamageParms P;
		// A stored damage times the pellets can pass the integer's range.
		P.Damage = appSaturatingAdd(0, static_cast<long long>(R.Count) * Mode.Damage);
		P.Instigator = Pawn;
		P.HitLocation = R.Location;
		P.HitNormal = R.NormalSum.SafeNormal();
		// The sum already grows with the pellets and is multiplied by their count again, so four
		// parallel pellets push sixteen times as hard as one.
		P.Momentum = R.DirectionSum * static_cast<FLOAT>(Mode.Momentum) * static_cast<FLOAT>(R.Count);
		P.DamageType = static_cast<BYTE>(Mode.DamageType & 0xFF);
		P.HitBone = R.Bone;
		R.Actor->RaiseEvent(FName(TEXT("TakeDamage")), &P);
		if (AEPawn* Victim = AEWeapon::IsNpcPawn(R.Actor) ? Cast<AEPawn>(R.Actor) : nullptr) Victim->HitClass = WEAPON_HeavyHitReaction;
	}
}
