#include "menus/PawnHudPlayer.h"

#include "menus/MenusManager.h"

#include "game/Pawns/EPawn.h"

#include "gameplay/Inventory/EHandGun.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/EScopeAttachment.h"
#include "gameplay/Inventory/EShotgunAttach.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"
#include "gameplay/Rules/EMissionManager.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"

#include "core/Object/UnClass.h"

namespace
{
	const AEPawn* GamePawn(const APawn* Pawn) { return Pawn && Pawn->IsA(AEPawn::StaticClass()) ? static_cast<const AEPawn*>(Pawn) : nullptr; }

	// The player's mission manager hangs off his controller: the HUD's end
	// screen and alarm counter read the mission's own result and alarms.
	UEMissionManager* MissionOf(CMenusManager* Manager)
	{
		AController* Controller = dynamic_cast<AController*>(Manager ? Manager->GetPlayerController() : nullptr);
		return Controller ? appMissionManagerOf(Controller) : nullptr;
	}

	FHudHeldItem::EAttachment AttachmentKind(const AEMainGun& Gun)
	{
		const AEWeaponAttachment* Active = Gun.ActiveAttachment;
		if (!Active) return FHudHeldItem::ATTACH_None;
		if (Active == Gun.Launcher) return FHudHeldItem::ATTACH_Launcher;
		if (Active == Gun.SniperAttachment) return FHudHeldItem::ATTACH_Sniper;
		if (Active == Gun.ShotgunAttachment) return FHudHeldItem::ATTACH_Shotgun;
		return FHudHeldItem::ATTACH_Other;
	}

	// The hand item of the pawn's inventory; none for a pawn that is not the game's character.
	AEInventoryItem* HandItemOf(APawn* Pawn)
	{
		UEInventory* Inventory = appInventoryOf(Pawn, 0);
		return Inventory ? Inventory->HandItem : nullptr;
	}
}

APawn* FPawnHudPlayer::GetPawn() const
{
	FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr;
	UObject* Pawn = Controller ? Controller->GetPawn() : nullptr;
	return Pawn && Pawn->IsA(APawn::StaticClass()) ? static_cast<APawn*>(Pawn) : nullptr;
}

INT FPawnHudPlayer::GetHealth() const
{
	const APawn* Pawn = GetPawn();
	return Pawn ? Pawn->Health : 0;
}

INT FPawnHudPlayer::GetMaxHealth() const
{
	APawn* Pawn = GetPawn();
	UObject* Defaults = Pawn ? Pawn->GetClass()->GetDefaultObject() : nullptr;
	return Defaults ? static_cast<APawn*>(Defaults)->Health : 0;
}

FLOAT FPawnHudPlayer::GetSpeed() const
{
	const APawn* Pawn = GetPawn();
	return Pawn ? Pawn->Velocity.Size() : 0.0f;
}

FLOAT FPawnHudPlayer::GetSpeedSample(INT Index) const
{
	const AEPawn* Pawn = GamePawn(GetPawn());
	return Pawn && Index >= 0 && Index < PAWN_SPEED_SAMPLES ? Pawn->SpeedSamples[Index] : 0.0f;
}

FLOAT FPawnHudPlayer::GetLightVisibility() const
{
	const AEPawn* Pawn = GamePawn(GetPawn());
	return Pawn ? Pawn->CachedVisibility : 0.0f;
}

bool FPawnHudPlayer::IsCrouched() const
{
	const APawn* Pawn = GetPawn();
	return Pawn && Pawn->IsCrouched();
}

bool FPawnHudPlayer::IsGamePaused() const
{
	FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr;
	return Controller && Controller->IsPaused();
}

INT FPawnHudPlayer::GetAlarmCount() const
{
	const UEMissionManager* Mission = MissionOf(Manager);
	return Mission ? Mission->GetStatCount(MISSION_STAT_ALARM) : 0;
}

INT FPawnHudPlayer::GetMissionResult() const
{
	const UEMissionManager* Mission = MissionOf(Manager);
	return Mission ? INT(Mission->MissionResult) : INT(MR_Running);
}

bool FPawnHudPlayer::GetHeldItem(FHudHeldItem& Out) const
{
	Out = FHudHeldItem();
	AEInventoryItem* Item = HandItemOf(GetPawn());
	if (!Item) return false;
	Out.Key = Item->ItemName;
	Out.Quantity = Item->Quantity;
	AEWeapon* Weapon = Cast<AEWeapon>(Item);
	if (!Weapon)
	{
		Out.Kind = FHudHeldItem::ITEM_Plain;
		return true;
	}
	Out.Kind = FHudHeldItem::ITEM_Weapon;
	Weapon->GetAmmo(Out.Clip, Out.Reserve);
	if (AEHandGun* HandGun = Cast<AEHandGun>(Weapon))
	{
		Out.Kind = FHudHeldItem::ITEM_HandGun;
		Out.Charge = HandGun->Charge;
	}
	else if (AEMainGun* Gun = Cast<AEMainGun>(Weapon))
	{
		Out.Kind = FHudHeldItem::ITEM_MainGun;
		Out.Attachment = AttachmentKind(*Gun);
		if (Gun->ActiveAttachment) Out.AttachmentKey = Gun->ActiveAttachment->AttachName;
		if (Out.Attachment == FHudHeldItem::ATTACH_Launcher && Gun->Launcher->LoadedAmmo) Out.LoadedAmmoKey = Gun->Launcher->LoadedAmmo->ItemName;
		Gun->GetAttachmentAmmo(Out.SecondaryClip, Out.SecondaryReserve);
	}
	return true;
}

FHudPlayer::EWeapon FPawnHudPlayer::GetWeapon() const
{
	AEInventoryItem* Item = HandItemOf(GetPawn());
	if (Cast<AEHandGun>(Item)) return WEAPON_HandGun;
	if (Cast<AEMainGun>(Item)) return WEAPON_MainGun;
	return WEAPON_None;
}

bool FPawnHudPlayer::HasSpread() const
{
	const AEWeapon* Weapon = Cast<AEWeapon>(HandItemOf(GetPawn()));
	return Weapon && (Weapon->AccuracyFlags & WF_AccuracyActive) != 0;
}

FLOAT FPawnHudPlayer::GetSpread() const
{
	const AEWeapon* Weapon = Cast<AEWeapon>(HandItemOf(GetPawn()));
	return Weapon ? Weapon->CurrentSpread : 0.0f;
}

FLOAT FPawnHudPlayer::GetMissionTimer() const
{
	const UEMissionManager* Mission = MissionOf(Manager);
	return Mission ? Mission->MissionTimer : 0.0f;
}

void FPawnHudPlayer::SetMissionTimer(FLOAT Seconds)
{
	if (UEMissionManager* Mission = MissionOf(Manager)) Mission->MissionTimer = Seconds;
}

bool FPawnHudPlayer::GetDialogLine(FHudDialogLine& Out) const
{
	const UEMissionManager* Mission = MissionOf(Manager);
	const FDialogLine* Line = Mission ? Mission->GetCurrentDialogLine() : nullptr;
	if (!Line) return false;
	Out.Text = Line->Text;
	Out.Duration = Line->Duration;
	Out.Elapsed = Line->Elapsed;
	return true;
}

void FPawnHudPlayer::SetDialogLineElapsed(FLOAT Seconds)
{
	UEMissionManager* Mission = MissionOf(Manager);
	if (Mission && Mission->DialogLines.Num()) Mission->DialogLines(0).Elapsed = Seconds;
}

void FPawnHudPlayer::PopDialogLine()
{
	if (UEMissionManager* Mission = MissionOf(Manager)) Mission->PopDialogLine();
}
