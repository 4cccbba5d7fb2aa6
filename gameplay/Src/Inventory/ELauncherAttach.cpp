/*
 * Fires and reloads a launcher attached to a weapon. Fire either throws the loaded ammo from the
 * weapon's fire point or traces a straight line and puts the ammo actor at the place it meets.
 * After a straight shot by a player it also tells nearby NPCs about the miss, then passes the
 * contact to the ammo's native handler or its script. ReloadStep is driven from outside in steps
 * and keeps its progress in ReloadState.
 */
#include "gameplay/Inventory/ELauncherAttach.h"

#include "core/Math/CheckResult.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/World/Model.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"
#include "gameplay/Inventory/EWeapon.h"

IMPLEMENT_CLASS(AELauncherAttach)

namespace
{
	const UBOOL GLauncherInstalled = appInstallStaticClassAccessor(TEXT("AELauncherAttach"), &AELauncherAttach::StaticClass);

	// The line of a straight shot meets what blocks a shot and the world's geometry.
	constexpr DWORD LauncherTraceFlags = 0x20100;
	// Near misses of a launched round are told to NPCs whose heads it passes this close.
	constexpr FLOAT LauncherNearMiss = 35.f;
	// Added to a pawn's Location to estimate where its head is.
	constexpr FLOAT HeadHeight = 85.f;
	// A blocker carrying both bits takes no straight-fired round (the second and third flag words).
	constexpr DWORD RefusesRoundsB = 1u << 17;
	constexpr DWORD RefusesRoundsC = 1u << 19;

	// Script receives this as one block of parameters, so the order and types of the fields have
	// to match the event's.
	struct FThrowParms
	{
		AController* Thrower;
		FVector Velocity;
	};
	struct FContactParms
	{
		FVector Direction;
		FVector HitNormal;
		AActor* HitActor;
	};
	struct FShooterParms { APawn* Shooter; };

	// Projects P on the line and clamps to its ends. With A at the origin, B at (100,0,0) and P at
	// (50,20,0), T is 5000 / 10000 = 0.5 and the result is (50,0,0).
	FVector NearestOnSegment(const FVector& P, const FVector& A, const FVector& B)
	{
		const FVector AB = B - A;
		const FLOAT Length2 = AB.SizeSquared();
		// Two equal ends would otherwise divide by zero below.
		if (Length2 <= 0.f) return A;
		FLOAT T = ((P - A) | AB) / Length2;
		T = T < 0.f ? 0.f : (T > 1.f ? 1.f : T);
		return A + AB * T;
	}
}

void AELauncherAttach::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("LoadedAmmo"), CPP_PROPERTY_OFFSET(LoadedAmmo), NMK_Object, 1, AESecondaryAmmo::StaticClass()},
		{TEXT("LauncherFlags"), CPP_PROPERTY_OFFSET(LauncherFlags), NMK_Int},
		{TEXT("ReloadState"), CPP_PROPERTY_OFFSET(ReloadState), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// A reload is step 0, then step 2 twice: the first step 2 plays the end animation and sets
// ReloadState to 2, the second finds that value and completes the load. Other steps do nothing.
void AELauncherAttach::ReloadStep(BYTE Step)
{
	AController* C = HolderController();
	APawn* Pawn = C ? C->Pawn : nullptr;
	if (Step == 0)
	{
		appActorPlaySound(this, BeginSound, 0);
		if (C) C->RaiseEvent(FName(TEXT("NotifyReloading")));
		if (Pawn) Pawn->PlayAnim(RELOAD_AnimChannel, FName(RELOAD_BEGIN_ANIM), 1.f, 0.2f, 0);
		ReloadState = 1;
		return;
	}
	if (Step != 2) return;
	if (ReloadState == 2)
	{
		LauncherFlags |= LAF_Loaded;
		appActorPlaySound(this, LoadedSound, 0);
		appGotoStateSafe(Weapon, TEXT("s_Selected"));
		return;
	}
	if (C) C->RaiseEvent(FName(TEXT("NotifyReloading")));
	if (Pawn)
	{
		Pawn->AnimBlendToAlpha(RELOAD_AnimChannel, 1.f, 0.f);
		Pawn->PlayAnim(RELOAD_AnimChannel, FName(RELOAD_END_ANIM), 1.f, 0.02f, 0);
	}
	appActorPlaySound(this, EndSound, 0);
	ReloadState = 2;
}

void AELauncherAttach::Fire()
{
	if (!LoadedAmmo || !Weapon || !Level) return;
	AController* C = HolderController();
	AESecondaryAmmo* Ammo = LoadedAmmo;
	if (Ammo->LaunchKind == LAUNCH_Thrown)
	{
		AEWeaponAttachment::Fire();
		Ammo->SetLocation(Weapon->GetFireStart());
		const FRotator Aim = C ? C->Rotation : Weapon->Rotation;
		Ammo->SetRotation(Aim);
		// The throw follows the controller's view, not the line to the target position that a
		// straight shot uses.
		FThrowParms P{C, Aim.Vector() * LAUNCHER_ThrowSpeed};
		Ammo->RaiseEvent(FName(TEXT("Throw")), &P);
		return;
	}
	const FVector Start = Weapon->GetFireStart();
	const FVector D = (Weapon->GetTargetPosition() - Start).SafeNormal();
	const FVector End = Start + D * static_cast<FLOAT>(Weapon->Range);
	FCheckResult Hit(1.f);
	Level->SingleLineCheck(Hit, Weapon->HolderPawn(), End, Start, LauncherTraceFlags);
	// The round does not stick to a blocker that refuses it.
	if (Hit.Actor && Hit.Actor->HasFlag2(RefusesRoundsB) && Hit.Actor->HasFlag3(RefusesRoundsC)) return;
	// Called after the refusal test, so a refused round returns with the ammo actor still unmoved
	// and the base class not told of a shot.
	AEWeaponAttachment::Fire();
	AActor* HitActor = Hit.Actor;
	FVector Location = Hit.Location, Normal = Hit.Normal;
	UBOOL bMissed = 0;
	if (!HitActor)
	{
		// A miss is treated as contact with the level's first actor at the end of the range,
		// facing the shooter, so that the steps below need no separate path.
		HitActor = Level->Actors.Num() ? Level->Actors(0) : nullptr;
		Location = End;
		Normal = -D;
		bMissed = 1;
	}
	// Detached before the move, so the ammo no longer follows what carried it.
	if (Ammo->Base) Ammo->SetBase(nullptr);
	Ammo->RaiseEvent(FName(TEXT("ProcessUseItem")));
	// The normal has to face against the flight, as the ammo is pushed out along it below. For a
	// flight of (1,0,0) a normal of (1,0,0) becomes (-1,0,0); unflipped, it would push the round
	// onward into the surface.
	if ((Normal | D) > 0.f) Normal = -Normal;
	APawn* Shooter = Weapon->HolderPawn();
	if (Cast<APlayerController>(C) && !(HitActor && HitActor->IsPawnActor()) && Level->Model)
		for (INT i = 0; i < Level->Actors.Num(); ++i)
		{
			AController* Other = Cast<AController>(Level->Actors(i));
			if (!Other || Cast<APlayerController>(Other) || !Other->Pawn || Other->IsInState(FName(TEXT("s_Grabbed")))) continue;
			const FVector Head = Other->Pawn->Location + FVector(0.f, 0.f, HeadHeight);
			const FVector Near = NearestOnSegment(Head, Start, Location);
			// Squared distances save a root: a head 30 units off the line gives 900, below 1225,
			// and is told; one 40 units off gives 1600 and is skipped.
			if ((Head - Near).SizeSquared() >= LauncherNearMiss * LauncherNearMiss) continue;
			// The closest point must share the pawn's zone, which leaves out NPCs near the line
			// but in another zone.
			if (Level->Model->PointRegion(Level->GetLevelInfo(), Near).ZoneNumber != Other->Pawn->Region.ZoneNumber) continue;
			FShooterParms P{Shooter};
			Other->RaiseEvent(FName(TEXT("NotifyShotJustMissed")), &P);
		}
	Ammo->SetCollision(1);
	// Moved out by its own radius, so the ammo rests against the surface instead of being centred
	// on it.
	Level->FarMoveActor(Ammo, Location + Normal * Ammo->CollisionRadius, 0, 1);
	Ammo->SetRotation(Normal.Rotation());
	// A zero answer means the native handler did not take the contact, and script gets it instead.
	if (!Ammo->HandleContact(D, Normal, bMissed, HitActor))
	{
		FContactParms P{D, Normal, HitActor};
		Ammo->RaiseEvent(FName(TEXT("AmmoContact")), &P);
	}
}
