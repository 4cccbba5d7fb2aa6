/*
 * Manages a two-handed gun that carries up to two attachments, one active and one in reserve,
 * along with their ammo, spread and visible parts. AttachLoadout spawns the attachments and fills
 * the two places; SwapAttachments exchanges them, and both end in UpdateAttachments, which
 * rebuilds accuracy, indices and meshes. The attachments themselves are not drawn: ScopePart and
 * GripPart show the meshes that AttachmentMeshes lists for the active kind. For an animated
 * change, PartDiffers first chooses the part and SwitchStep then moves it through its steps.
 * Aiming, alternate fire and ammo calls go to the active attachment, the scope or the fitted
 * magazine, and otherwise to the base class.
 */
#include "gameplay/Inventory/EMainGun.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMuzzleFlash.h"
#include "gameplay/Inventory/EScopeAttachment.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"
#include "gameplay/Inventory/EShotgunAttach.h"

#include <cstddef>

IMPLEMENT_CLASS(AETwoHandedWeapon)
IMPLEMENT_CLASS(AEMainGun)

namespace
{
	const UBOOL GMainGunInstalled = appInstallStaticClassAccessor(TEXT("AETwoHandedWeapon"), &AETwoHandedWeapon::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEMainGun"), &AEMainGun::StaticClass);

	struct FScopeParms { AEScopeAttachment* ReturnValue; };
	struct FAdjustScopeParms { AEScopeAttachment* Scope; };
	struct FRecoilParms { FLOAT Amount; };

	// The holder controller's flag that keeps an attachment's shot from kicking the view.
	constexpr DWORD NoAltFireNotice = 1u << 12;

	// Accepts null and actors already being destroyed, so callers can pass their members
	// unchecked.
	void DestroyPart(ULevel* Level, AActor* A)
	{
		if (A && Level && !A->IsPendingDestroy()) Level->DestroyActor(A);
	}

	// The actor must not be null here.
	void SetHidden(AActor* A, UBOOL bHidden)
	{
		if (bHidden) A->ActorFlags3 |= AF3_Hidden;
		else A->ActorFlags3 &= ~static_cast<DWORD>(AF3_Hidden);
	}

	// The controller's word of flags, a member its script-side class declares ("ControllerFlags").
	DWORD ControllerFlagsOf(AController* C)
	{
		UProperty* P = C ? C->GetClass()->FindProperty(TEXT("ControllerFlags")) : nullptr;
		// The member's four bytes must end inside the object: an offset of 400 needs an instance
		// size of at least 404. A missing member, or one of another type, reads as no flags set.
		if (!P || !P->IsA(UIntProperty::StaticClass()) || P->Offset + static_cast<INT>(sizeof(DWORD)) > C->GetClass()->GetInstanceSize())
			return 0;
		return *reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(C) + P->Offset);
	}
}

void AEMainGun::StaticConstructor()
{
	// Describes one element of the AttachmentMeshes array, so that the property system can reach
	// into it.
	const FNativeMember MeshMembers[] = {
		{TEXT("ScopeMesh"), static_cast<INT>(offsetof(FAttachmentMeshes, ScopeMesh)), NMK_Object, 1, UObject::StaticClass()},
		{TEXT("GripMesh"), static_cast<INT>(offsetof(FAttachmentMeshes, GripMesh)), NMK_Object, 1, UObject::StaticClass()},
	};
	UStruct* Meshes = appMakeNativeMemberStruct(GetClass(), TEXT("AttachmentMeshPair"), MeshMembers, appNativeMemberCount(MeshMembers),
		static_cast<INT>(sizeof(FAttachmentMeshes)));
	UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("AttachmentMeshes"), CPP_PROPERTY_OFFSET(AttachmentMeshes),
		TEXT(""), CPF_Edit);
	appRegisterStructProperty(A, TEXT("AttachmentMeshesElement"), 0, Meshes, TEXT(""), CPF_Edit);
	const FNativeMember Members[] = {
		{TEXT("ActiveIndex"), CPP_PROPERTY_OFFSET(ActiveIndex), NMK_Byte},
		{TEXT("OtherIndex"), CPP_PROPERTY_OFFSET(OtherIndex), NMK_Byte},
		{TEXT("SwitchPart"), CPP_PROPERTY_OFFSET(SwitchPart), NMK_Byte},
		{TEXT("ScopePart"), CPP_PROPERTY_OFFSET(ScopePart), NMK_Object, 1, AEWeaponAttachment::StaticClass()},
		{TEXT("GripPart"), CPP_PROPERTY_OFFSET(GripPart), NMK_Object, 1, AEWeaponAttachment::StaticClass()},
		{TEXT("ShiftPart"), CPP_PROPERTY_OFFSET(ShiftPart), NMK_Object, 1, AEWeaponAttachment::StaticClass()},
		{TEXT("ActiveAttachment"), CPP_PROPERTY_OFFSET(ActiveAttachment), NMK_Object, 1, AEWeaponAttachment::StaticClass()},
		{TEXT("OtherAttachment"), CPP_PROPERTY_OFFSET(OtherAttachment), NMK_Object, 1, AEWeaponAttachment::StaticClass()},
		{TEXT("ReflexSight"), CPP_PROPERTY_OFFSET(ReflexSight), NMK_Object, 1, AEReflexSightAttach::StaticClass()},
		{TEXT("Foregrip"), CPP_PROPERTY_OFFSET(Foregrip), NMK_Object, 1, AEForegripAttach::StaticClass()},
		{TEXT("Launcher"), CPP_PROPERTY_OFFSET(Launcher), NMK_Object, 1, AELauncherAttach::StaticClass()},
		{TEXT("SniperAttachment"), CPP_PROPERTY_OFFSET(SniperAttachment), NMK_Object, 1, AESniperAttach::StaticClass()},
		{TEXT("ShotgunAttachment"), CPP_PROPERTY_OFFSET(ShotgunAttachment), NMK_Object, 1, AEShotgunAttach::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// The index found here is stored as ActiveIndex or OtherIndex and picks the row in
// AttachmentMeshes, so the order of this list, the ATTACH_ values and the rows of the table must
// agree.
INT AEMainGun::KindOf(const AEWeaponAttachment* A) const
{
	if (!A) return INDEX_NONE;
	const AEWeaponAttachment* Owned[ATTACH_KindCount] = {Foregrip, Launcher, SniperAttachment, ShotgunAttachment};
	for (INT k = 0; k < ATTACH_KindCount; ++k)
		if (Owned[k] == A) return k;
	return INDEX_NONE;
}

// Script decides which scope is in use; with no answer the result stays null.
AEScopeAttachment* AEMainGun::GetScope()
{
	FScopeParms P{nullptr};
	RaiseEvent(FName(TEXT("GetScope")), &P);
	return P.ReturnValue;
}

// Starts again from the class defaults, because the adjustments change the fields in place. If an
// attachment halved a spread of 4, a second pass without the reset would give 1 instead of 2.
void AEMainGun::RecomputeAccuracy()
{
	if (const AEMainGun* D = static_cast<const AEMainGun*>(GetClass()->GetDefaultObject()); D && D != this)
	{
		BaseSpread = D->BaseSpread;
		MaxSpread = D->MaxSpread;
		SpreadRecovery = D->SpreadRecovery;
	}
	AEScopeAttachment* Scope = GetScope();
	if (Scope)
	{
		Scope->RaiseEvent(FName(TEXT("ResetNoise")));
		// A scope affects the spread just while zoomed, so a change of zoom needs this method run
		// again.
		if (Scope->IsZoomed()) Scope->AdjustAccuracy(BaseSpread, MaxSpread, SpreadRecovery);
	}
	if (ActiveAttachment)
	{
		// Works on the values the scope has already changed; the order matters wherever the two
		// adjustments do not commute.
		ActiveAttachment->AdjustAccuracy(BaseSpread, MaxSpread, SpreadRecovery);
		FAdjustScopeParms P{Scope};
		ActiveAttachment->RaiseEvent(FName(TEXT("AdjustScope")), &P);
	}
}

void AEMainGun::UpdateAttachments()
{
	RecomputeAccuracy();
	if (ActiveAttachment)
	{
		const INT Kind = KindOf(ActiveAttachment);
		// An attachment that is not one of the four owned kinds leaves the last index in place.
		if (Kind != INDEX_NONE) ActiveIndex = static_cast<BYTE>(Kind);
		// A table shorter than the kinds (script fills it) leaves the parts' meshes as they are.
		if (AttachmentMeshes.IsValidIndex(ActiveIndex))
		{
			if (ScopePart) ScopePart->StaticMesh = AttachmentMeshes(ActiveIndex).ScopeMesh;
			if (GripPart) GripPart->StaticMesh = AttachmentMeshes(ActiveIndex).GripMesh;
		}
		// Any refresh with an active attachment puts the shift part back at rest; a caller that
		// wants it shifted has to do so afterwards.
		PlaceShiftPart(1);
	}
	if (OtherAttachment)
	{
		const INT Kind = KindOf(OtherAttachment);
		if (Kind != INDEX_NONE) OtherIndex = static_cast<BYTE>(Kind);
	}
}

// With a single attachment there is nothing to exchange, and the active place must not become
// empty. The indices are not swapped here, since UpdateAttachments derives them from the new
// pointers.
void AEMainGun::SwapAttachments()
{
	if (!ActiveAttachment || !OtherAttachment) return;
	AEWeaponAttachment* A = ActiveAttachment;
	ActiveAttachment = OtherAttachment;
	OtherAttachment = A;
	UpdateAttachments();
}

void AEMainGun::PlaceShiftPart(UBOOL bAtRest)
{
	if (!ShiftPart) return;
	// Both positions are computed from the fixed AttachOffset, so repeated calls do not add up.
	ShiftPart->SetRelativeLocation(bAtRest ? ShiftPart->AttachOffset : ShiftPart->AttachOffset + FVector(MAINGUN_ShiftDistance, 0.f, 0.f));
}

// Also records the part in SwitchPart when its mesh differs, and SwitchStep works on that part.
// When both kinds share a mesh, SwitchPart keeps its old value.
UBOOL AEMainGun::PartDiffers(BYTE Part)
{
	if (Part > SWITCH_Grip || !AttachmentMeshes.IsValidIndex(OtherIndex) || !AttachmentMeshes.IsValidIndex(ActiveIndex)) return 0;
	const FAttachmentMeshes& O = AttachmentMeshes(OtherIndex);
	const FAttachmentMeshes& A = AttachmentMeshes(ActiveIndex);
	const UBOOL bDiffers = Part == SWITCH_Scope ? O.ScopeMesh != A.ScopeMesh : O.GripMesh != A.GripMesh;
	if (bDiffers) SwitchPart = Part;
	return bDiffers;
}

// Meant to run in order from 1 to 4: the part goes to the pawn's bone, is hidden and given its new
// mesh, is shown again, and returns to the gun.
void AEMainGun::SwitchStep(INT Step)
{
	AEWeaponAttachment* Part = SwitchPart == SWITCH_Scope ? ScopePart : GripPart;
	APawn* Pawn = HolderPawn();
	if (!Part) return;
	switch (Step)
	{
	case 1:
		// This step alone needs the pawn; the later ones still finish if the holder is gone.
		if (!Pawn) return;
		// Onto the pawn's bone with no offset: the engine places actors based on a bone at the bone.
		Part->AttachBoneName = FName(SwitchPart == SWITCH_Scope ? MAINGUN_ScopeBone : MAINGUN_GripBone);
		Part->SetBase(Pawn);
		Part->SetRelativeLocation(FVector(0, 0, 0));
		Part->SetRelativeRotation(FRotator(0, 0, 0));
		return;
	case 2:
		SetHidden(Part, 1);
		// The mesh comes from the reserve attachment's row, the one about to become active; after
		// SwapAttachments the same index would name the old one.
		if (AttachmentMeshes.IsValidIndex(OtherIndex))
			Part->StaticMesh = SwitchPart == SWITCH_Scope ? AttachmentMeshes(OtherIndex).ScopeMesh : AttachmentMeshes(OtherIndex).GripMesh;
		return;
	case 3:
		SetHidden(Part, 0);
		return;
	case 4:
	{
		// Lets go of the pawn and its bone before the part is reset to its own offset.
		Part->SetBase(nullptr);
		Part->AttachBoneName = NAME_None;
		eventResetAttachment(Part, Part->AttachOffset);
		return;
	}
	default:
		return;
	}
}

// Fills the active place first, then the reserve. With both taken it returns null before spawning,
// so no unowned actor is left in the level.
AEWeaponAttachment* AEMainGun::SpawnAttachment(UClass* Class)
{
	if ((ActiveAttachment && OtherAttachment) || !Class || !Level) return nullptr;
	AEWeaponAttachment* A = Cast<AEWeaponAttachment>(Level->SpawnActor(Class, NAME_None, Location, Rotation, nullptr, 1, 0, this));
	if (!A) return nullptr;
	A->LockStepFlags &= ~static_cast<DWORD>(GLF_LockStepCheck);
	// Attachments are not drawn: the gun's parts show them.
	A->StaticMesh = nullptr;
	if (!ActiveAttachment) ActiveAttachment = A;
	else OtherAttachment = A;
	return A;
}

// The order of these lines decides the places. On a bare gun, launcher and shotgun make the
// launcher active and the shotgun the reserve; asking for foregrip, sniper and shotgun leaves the
// shotgun out. Kinds already fitted are not spawned again.
void AEMainGun::AttachLoadout(UBOOL bForegrip, UBOOL bLauncher, UBOOL bSniper, UBOOL bShotgun)
{
	if (bForegrip && !Foregrip) Foregrip = Cast<AEForegripAttach>(SpawnAttachment(AEForegripAttach::StaticClass()));
	if (bLauncher && !Launcher) Launcher = Cast<AELauncherAttach>(SpawnAttachment(AELauncherAttach::StaticClass()));
	if (bSniper && !SniperAttachment) SniperAttachment = Cast<AESniperAttach>(SpawnAttachment(AESniperAttach::StaticClass()));
	if (bShotgun && !ShotgunAttachment) ShotgunAttachment = Cast<AEShotgunAttach>(SpawnAttachment(AEShotgunAttach::StaticClass()));
	if (!ReflexSight && Level)
		ReflexSight = Cast<AEReflexSightAttach>(
			Level->SpawnActor(AEReflexSightAttach::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1, 0, this));
	// Done before UpdateAttachments, whose accuracy pass looks at the zoom.
	if (ReflexSight) ReflexSight->SetZoomed(0);
	UpdateAttachments();
	// Must come last, as UpdateAttachments puts the part at rest when there is an active
	// attachment.
	PlaceShiftPart(0);
}

void AEMainGun::RemoveAttachments(UBOOL bForegrip, UBOOL bLauncher, UBOOL bSniper, UBOOL bShotgun)
{
	if (bForegrip) DestroyPart(Level, Foregrip);
	if (bLauncher) DestroyPart(Level, Launcher);
	if (bSniper) DestroyPart(Level, SniperAttachment);
	if (bShotgun) DestroyPart(Level, ShotgunAttachment);
	Foregrip = nullptr;
	Launcher = nullptr;
	SniperAttachment = nullptr;
	ShotgunAttachment = nullptr;
	ActiveAttachment = nullptr;
	OtherAttachment = nullptr;
}

// An active attachment may supply its own aim point; Point is used just when it reports having set
// one.
FVector AEMainGun::GetTargetPosition()
{
	FVector Point;
	if (ActiveAttachment && ActiveAttachment->GetTargetOverride(Point)) return Point;
	return AETwoHandedWeapon::GetTargetPosition();
}

// A scope can replace the direction altogether: an exact aim skips the spread, a spread aim gets
// it around the scope's rotation. With no scope, or one that gives no aim, the caller's direction
// is spread.
FVector AEMainGun::ApplySpread(const FVector& Direction)
{
	AEScopeAttachment* Scope = GetScope();
	FRotator Aim;
	switch (Scope ? Scope->GetAimRotation(Aim) : static_cast<BYTE>(SCOPEAIM_None))
	{
	case SCOPEAIM_Exact: return Aim.Vector();
	case SCOPEAIM_Spread: return AETwoHandedWeapon::ApplySpread(Aim.Vector());
	default: return AETwoHandedWeapon::ApplySpread(Direction);
	}
}

void AEMainGun::AltFire()
{
	AETwoHandedWeapon::AltFire();
	if (ActiveAttachment) ActiveAttachment->Fire();
}

// The volume is triggered even when the controller's flag suppresses the kick. A zoomed scope
// takes the recoil itself, and the controller is told in the other cases.
void AEMainGun::NotifyAttachmentFired()
{
	TriggerHoldersVolume();
	if (ControllerFlagsOf(HolderController) & NoAltFireNotice) return;
	AEScopeAttachment* Scope = GetScope();
	if (Scope && Scope->IsZoomed())
	{
		FRecoilParms P{2.0f};
		Scope->RaiseEvent(FName(TEXT("Recoil")), &P);
	}
	else if (HolderController)
		HolderController->RaiseEvent(FName(TEXT("NotifyAltFiring")));
}

// The pointer leads into the attachment actor, so it must not be kept past that actor's life. Null
// means the kind is not fitted or has no magazine here.
FCartridgeMagazine* AEMainGun::MagazineOf(BYTE Kind)
{
	if (Kind == GUNAMMO_Sniper) return SniperAttachment ? &SniperAttachment->Magazine : nullptr;
	if (Kind == GUNAMMO_Shotgun) return ShotgunAttachment ? &ShotgunAttachment->Magazine : nullptr;
	return nullptr;
}

void AEMainGun::AddAmmo(BYTE Kind, INT Clips, INT Rounds)
{
	// Ammo that is not for an attachment belongs to the gun's own magazine, which the base class
	// keeps.
	if (Kind != GUNAMMO_Sniper && Kind != GUNAMMO_Shotgun) return AETwoHandedWeapon::AddAmmo(Kind, Clips, Rounds);
	FCartridgeMagazine* M = MagazineOf(Kind);
	if (!M) return;
	appChangeAmmo(M->TotalAmmo, M->ClipAmmo, appAmmoAmount(Clips, Rounds, M->ClipCapacity));
}

void AEMainGun::RemoveAmmo(BYTE Kind, INT Clips, INT Rounds)
{
	if (Kind != GUNAMMO_Sniper && Kind != GUNAMMO_Shotgun) return AETwoHandedWeapon::RemoveAmmo(Kind, Clips, Rounds);
	FCartridgeMagazine* M = MagazineOf(Kind);
	if (!M) return;
	// The same change as in AddAmmo with the sign turned, so both go through appChangeAmmo.
	appChangeAmmo(M->TotalAmmo, M->ClipAmmo, -appAmmoAmount(Clips, Rounds, M->ClipCapacity));
}

void AEMainGun::ResetAmmo(BYTE Kind)
{
	if (Kind != GUNAMMO_Sniper && Kind != GUNAMMO_Shotgun) return AETwoHandedWeapon::ResetAmmo(Kind);
	AEWeaponAttachment* A = Kind == GUNAMMO_Sniper ? static_cast<AEWeaponAttachment*>(SniperAttachment) : ShotgunAttachment;
	FCartridgeMagazine* M = MagazineOf(Kind);
	// A magazine implies a fitted attachment, so this test also protects the use of A below.
	if (!M) return;
	const AEWeaponAttachment* D = static_cast<const AEWeaponAttachment*>(A->GetClass()->GetDefaultObject());
	// The class's default object has nothing to copy from but itself.
	if (!D || D == A) return;
	const FCartridgeMagazine& From = Kind == GUNAMMO_Sniper ? static_cast<const AESniperAttach*>(D)->Magazine
															 : static_cast<const AEShotgunAttach*>(D)->Magazine;
	M->ClipAmmo = From.ClipAmmo;
	M->ClipCapacity = From.ClipCapacity;
	M->TotalAmmo = From.TotalAmmo;
	M->Extra = From.Extra;
}

// Returns 0 just when no attachment is active. A foregrip or an empty launcher returns 1 with Clip
// and Reserve untouched, so the caller should set both beforehand.
UBOOL AEMainGun::GetAttachmentAmmo(INT& Clip, INT& Reserve)
{
	if (!ActiveAttachment) return 0;
	const FCartridgeMagazine* M = ActiveAttachment == SniperAttachment ? &SniperAttachment->Magazine
		: ActiveAttachment == ShotgunAttachment ? &ShotgunAttachment->Magazine : nullptr;
	if (M)
	{
		Clip = M->ClipAmmo;
		// TotalAmmo includes the rounds in the clip: 30 in total with 5 in the clip leaves 25 in
		// reserve.
		Reserve = M->TotalAmmo - M->ClipAmmo;
	}
	else if (ActiveAttachment == Launcher && Launcher->LoadedAmmo)
	{
		Clip = Launcher->LoadedAmmo->Quantity;
		// A launcher has no reserve count, and -1 tells that apart from a reserve of zero.
		Reserve = -1;
	}
	return 1;
}

// The end of event 1 brings the shift part to rest and the start of event 2 shifts it; the
// opposite edges are ignored.
void AEMainGun::HandleWeaponEvent(BYTE Kind, UBOOL bOn)
{
	if (Kind == 1 && !bOn) PlaceShiftPart(1);
	else if (Kind == 2 && bOn) PlaceShiftPart(0);
}

void AEMainGun::PostBeginPlay()
{
	AETwoHandedWeapon::PostBeginPlay();
	if (!MuzzleFlash) return;
	MuzzleFlash->FlashTuning1 = 0.1f;
	MuzzleFlash->FlashTuning2 = 2.0f;
	MuzzleFlash->FlashTuning3 = 0.5f;
	MuzzleFlash->FlashTuning4 = 0.5f;
	MuzzleFlash->FlashFlags &= ~1u;
}

void AEMainGun::OnDestroyActor()
{
	AETwoHandedWeapon::OnDestroyActor();
	// ActiveAttachment and OtherAttachment are not listed, because they point at attachments
	// already named here. They are cleared with the rest so that nothing refers to a destroyed
	// actor.
	AActor* Owned[] = {ScopePart, GripPart, ShiftPart, ReflexSight, Foregrip, Launcher, SniperAttachment, ShotgunAttachment};
	for (AActor* A : Owned) DestroyPart(Level, A);
	ScopePart = GripPart = ShiftPart = nullptr;
	ReflexSight = nullptr;
	Foregrip = nullptr;
	Launcher = nullptr;
	SniperAttachment = nullptr;
	ShotgunAttachment = nullptr;
	ActiveAttachment = OtherAttachment = nullptr;
}
