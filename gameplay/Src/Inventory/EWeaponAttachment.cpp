/*
 * Ties parts mounted on a weapon to its holder and runs the reload that loads one round at a time.
 * Attachments reach the controller and pawn through their Weapon. The reload is driven from
 * outside by numbered steps, and ReloadState carries the progress from one step to the next.
 */
#include "gameplay/Inventory/EWeaponAttachment.h"
#include "../ScriptMembers.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Inventory/EWeapon.h"

IMPLEMENT_CLASS(AEWeaponAttachment)
IMPLEMENT_CLASS(AEForegripAttach)

namespace
{
	const UBOOL GAttachmentInstalled = appInstallStaticClassAccessor(TEXT("AEWeaponAttachment"), &AEWeaponAttachment::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEForegripAttach"), &AEForegripAttach::StaticClass);
}

#define ATTACHMENT_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEWeaponAttachment::StaticConstructor()
{
	const FNativeMember Members[] = {
		{ATTACHMENT_MEMBER(Weapon), NMK_Object, 1, AEWeapon::StaticClass()},
		{ATTACHMENT_MEMBER(AttachOffset), NMK_Vector},
		{ATTACHMENT_MEMBER(AttachName), NMK_Str},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Looked up through the weapon on each call, so a change of holder needs no update here.
AController* AEWeaponAttachment::HolderController() const
{
	return Weapon ? Weapon->HolderController : nullptr;
}

APawn* AEWeaponAttachment::HolderPawn() const
{
	return Weapon ? Weapon->HolderPawn() : nullptr;
}

void AEWeaponAttachment::Fire()
{
	RaiseEvent(FName(TEXT("FireEffect")));
	if (Weapon) Weapon->NotifyAttachmentFired();
}

// Changes the caller's values in place, so a second call compounds: a base spread of 10 becomes 6,
// then 3.6.
UBOOL AEForegripAttach::AdjustAccuracy(FLOAT& BaseSpread, FLOAT& MaxSpread, FLOAT& SpreadRecovery)
{
	BaseSpread *= 0.6f;
	MaxSpread *= 0.625f;
	SpreadRecovery *= 1.6f;
	return 1;
}

void appGotoStateSafe(AActor* Target, const TCHAR* State)
{
	struct { FName State; FName Label; } P{FName(State), NAME_None};
	if (Target) Target->RaiseEvent(FName(TEXT("GotoStateSafe")), &P);
}

// A controller whose class lacks the member counts as wanting no more.
UBOOL appWantsMoreRounds(AController* C)
{
	const BYTE* Continue = appScriptMemberSlot<BYTE>(C, TEXT("bReloadContinue"), UByteProperty::StaticClass());
	return Continue && *Continue != 0;
}

// Step 0 starts the reload, step 1 puts in a round, and step 2 picks the next animation or, once
// ending, returns the weapon to its selected state.
void appCartridgeReloadStep(AEWeaponAttachment* Part, FCartridgeMagazine& M, BYTE Step)
{
	AController* C = Part->HolderController();
	APawn* Pawn = Part->HolderPawn();
	switch (Step)
	{
	case 0:
		appActorPlaySound(Part, M.BeginSound, 0);
		if (C) C->RaiseEvent(FName(TEXT("NotifyReloading")));
		if (Pawn) Pawn->PlayAnim(RELOAD_AnimChannel, FName(RELOAD_BEGIN_ANIM), 1.f, 0.2f, 0);
		M.ReloadState = CRS_Begun;
		return;
	case 1:
		// The closing animation already has EndSound, so a round loaded during it adds no shell
		// sound.
		if (M.ReloadState != CRS_Ending) appActorPlaySound(Part, M.ShellSound, 0);
		// The total counts the clip, so it does not change; a clip never holds more
		// than is carried or than it can (an extra notify would make rounds).
		if (M.ClipAmmo < M.TotalAmmo && M.ClipAmmo < M.ClipCapacity) ++M.ClipAmmo;
		return;
	case 2:
	{
		if (M.ReloadState == CRS_Ending)
		{
			appGotoStateSafe(Part->Weapon, TEXT("s_Selected"));
			return;
		}
		if (C) C->RaiseEvent(FName(TEXT("NotifyReloading")));
		if (Pawn) Pawn->AnimBlendToAlpha(RELOAD_AnimChannel, 1.f, 0.f);
		// Stops one round early because the closing animation can still load one through step 1:
		// with a capacity of 8, a clip at 7 goes to the end.
		const UBOOL bMore = M.ClipAmmo != M.ClipCapacity - 1 && M.ClipAmmo != M.TotalAmmo - 1 && appWantsMoreRounds(C);
		if (bMore)
		{
			if (Pawn) Pawn->PlayAnim(RELOAD_AnimChannel, FName(RELOAD_NEXT_ANIM), 1.f, 0.02f, 0);
			M.ReloadState = CRS_Continuing;
		}
		else
		{
			if (Pawn) Pawn->PlayAnim(RELOAD_AnimChannel, FName(RELOAD_END_ANIM), 1.f, 0.02f, 0);
			appActorPlaySound(Part, M.EndSound, 0);
			M.ReloadState = CRS_Ending;
		}
		return;
	}
	default:
		return;
	}
}
