/*
 * Gives three weapon attachments their aiming and firing behaviour. The base scope keeps a zoom
 * bit and a rotation and answers aim queries from them only while zoomed. The reflex sight reuses
 * that answer but reports it as spread instead of exact, and supplies fixed spread figures. The
 * sniper barrel fires from its own magazine through the weapon it is mounted on.
 */
#include "gameplay/Inventory/EScopeAttachment.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Inventory/EWeapon.h"

IMPLEMENT_CLASS(AEScopeAttachment)
IMPLEMENT_CLASS(AEReflexSightAttach)
IMPLEMENT_CLASS(AESniperAttach)

namespace
{
	const UBOOL GScopesInstalled = appInstallStaticClassAccessor(TEXT("AEScopeAttachment"), &AEScopeAttachment::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEReflexSightAttach"), &AEReflexSightAttach::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AESniperAttach"), &AESniperAttach::StaticClass);
}

#define SCOPE_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEScopeAttachment::StaticConstructor()
{
	const FNativeMember Members[] = {
		{SCOPE_MEMBER(ScopeRotation), NMK_Rotator},
		{SCOPE_MEMBER(ScopeFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEScopeAttachment::SetZoomed(UBOOL bZoomed)
{
	if (bZoomed) ScopeFlags |= SCF_Zoomed;
	else ScopeFlags &= ~static_cast<DWORD>(SCF_Zoomed);
}

BYTE AEScopeAttachment::GetAimRotation(FRotator& Rotation)
{
	// Unzoomed, Rotation is left unwritten, so a caller must check the result before using it.
	if (!IsZoomed()) return SCOPEAIM_None;
	Rotation = ScopeRotation;
	return SCOPEAIM_Exact;
}

UBOOL AEScopeAttachment::GetTargetOverride(FVector& Point)
{
	if (!IsZoomed() || !Weapon) return 0;
	// The target lies Range units along the scope's rotation: Range 5000 facing +X gives the fire
	// start plus (5000, 0, 0).
	Point = Weapon->GetFireStart() + ScopeRotation.Vector() * static_cast<FLOAT>(Weapon->Range);
	return 1;
}

UBOOL AEReflexSightAttach::AdjustAccuracy(FLOAT& BaseSpread, FLOAT& MaxSpread, FLOAT& SpreadRecovery)
{
	BaseSpread = 0.1f;
	MaxSpread = 8.0f;
	SpreadRecovery = 20.0f;
	return 1;
}

BYTE AEReflexSightAttach::GetAimRotation(FRotator& Rotation)
{
	// While zoomed the base call has already filled Rotation; only the returned code changes.
	return AEScopeAttachment::GetAimRotation(Rotation) == SCOPEAIM_None ? SCOPEAIM_None : SCOPEAIM_Spread;
}

void AESniperAttach::StaticConstructor()
{
	// Extra is published as FireModeIndex because Fire uses it to index the weapon's FireModes.
	const FNativeMember Members[] = {
		{MAGAZINE_MEMBER("ClipAmmo", ClipAmmo), NMK_Int},
		{MAGAZINE_MEMBER("ClipCapacity", ClipCapacity), NMK_Int},
		{MAGAZINE_MEMBER("TotalAmmo", TotalAmmo), NMK_Int},
		{MAGAZINE_MEMBER("FireModeIndex", Extra), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AESniperAttach::Fire()
{
	if (Magazine.ClipAmmo <= 0 || !IsZoomed() || !Weapon) return;
	APawn* Pawn = HolderPawn();
	// A mode the gun's table lacks would read past it: such a barrel does not fire.
	if (!Pawn || Magazine.Extra < 0 || Magazine.Extra >= Weapon->FireModes.Num()) return;
	// The guards above come first so that a refused shot costs nothing. A fired one takes from
	// both counts: 5 and 20 become 4 and 19.
	--Magazine.ClipAmmo;
	--Magazine.TotalAmmo;
	const FVector Start = Weapon->GetFireStart();
	const FVector D = Weapon->ApplySpread((Weapon->GetTargetPosition() - Start).SafeNormal());
	const FVector End = Start + D * (2.f * static_cast<FLOAT>(Weapon->Range));
	Weapon->TraceShot(Pawn, End, Start, Weapon->FireModes(Magazine.Extra), 0);
	RaiseEvent(FName(TEXT("FireEffect")));
	Weapon->NotifyAttachmentFired();
}
