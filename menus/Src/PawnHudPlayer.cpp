/*
 * Answers the HUD's questions about the player by reading the live game objects at each call:
 * pawn, controller, camera, held item, mission, interactions and co-operative partner. Apart from
 * GetCoopKind, the methods start at Manager and follow small helpers to the object they need;
 * where a link is missing they fall back to zero, false or an empty result. Nothing is cached, so
 * two calls may see different objects. Some methods also write back, such as the mission timer,
 * saved pages, change flags and the use of an interaction, and these do nothing when their object
 * is missing.
 */
#include "menus/PawnHudPlayer.h"

#include "menus/MenusManager.h"

#include "game/Camera/CameraModes.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/RemoteViewDevice.h"
#include "gameplay/Rules/TesseraLevelInfo.h"

#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Inventory/EHandGun.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/EScopeAttachment.h"
#include "gameplay/Inventory/EShotgunAttach.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"
#include "gameplay/Inventory/EThrownAmmo.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/MissionPattern.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Render/Streamer.h"
#include "engine/Session/UnEngine.h"

#include "core/Object/UnClass.h"

namespace
{
	// A pawn of another class gives null, so readers of fields that only AEPawn has fall back to
	// zero instead of reading past a plain pawn.
	const AEPawn* GamePawn(const APawn* Pawn) { return Pawn && Pawn->IsA(AEPawn::StaticClass()) ? static_cast<const AEPawn*>(Pawn) : nullptr; }

	// The player's mission manager hangs off his controller: the HUD's end
	// screen and alarm counter read the mission's own result and alarms.
	UEMissionManager* MissionOf(CMenusManager* Manager)
	{
		// The manager hands out an interface, not an AController, hence the dynamic cast; it also
		// gives null for a null interface.
		AController* Controller = dynamic_cast<AController*>(Manager ? Manager->GetPlayerController() : nullptr);
		return Controller ? appMissionManagerOf(Controller) : nullptr;
	}

	// The kind follows from which of the gun's slots holds the active attachment, not from its
	// class.
	FHudHeldItem::EAttachment AttachmentKind(const AEMainGun& Gun)
	{
		const AEWeaponAttachment* Active = Gun.ActiveAttachment;
		// Must come before the slot comparisons: an empty launcher slot is null too, and a gun
		// with nothing active would otherwise be reported as having a launcher.
		if (!Active) return FHudHeldItem::ATTACH_None;
		if (Active == Gun.Launcher) return FHudHeldItem::ATTACH_Launcher;
		if (Active == Gun.SniperAttachment) return FHudHeldItem::ATTACH_Sniper;
		if (Active == Gun.ShotgunAttachment) return FHudHeldItem::ATTACH_Shotgun;
		return FHudHeldItem::ATTACH_Other;
	}

	// A yaw turned from the level's compass reference, as the 16 bits of a turn.
	_WORD CompassHeadingOf(INT Yaw, const ATesseraLevelInfo* Info)
	{
		// Only the low 16 bits count, so the difference is taken without overflow.
		DWORD Turned = static_cast<DWORD>(Yaw);
		if (Info && Info->CompassReference) Turned -= static_cast<DWORD>(Info->CompassReference->Rotation.Yaw);
		// A yaw of 1000 with a reference of 3000 wraps below zero, and its low 16 bits are 63536,
		// which is 2000 short of a full turn of 65536. Without a reference the yaw itself is cut
		// to 16 bits.
		return static_cast<_WORD>(Turned & 0xFFFFu);
	}
	AController* ControllerOf(CMenusManager* Manager) { return dynamic_cast<AController*>(Manager ? Manager->GetPlayerController() : nullptr); }

	// Null for a controller without a pawn as well. PerformInteraction relies on this when it
	// reads the pawn's health without testing the pawn.
	UEInteractionManager* OffersOf(CMenusManager* Manager)
	{
		AController* Controller = ControllerOf(Manager);
		return Controller && Controller->Pawn ? appInteractionManagerOf(Controller) : nullptr;
	}

	// An interaction in use is blocked; in a co-operative game so is one its map keeps for solo play.
	bool IsBlocked(const AEInteractObject* I, const AController* Controller)
	{
		// A missing object or controller counts as blocked, so an unclear case never allows a use.
		if (!I || !Controller) return true;
		const bool bCoop = Controller->LevelInfo && Controller->LevelInfo->IsCoopMap();
		// In a co-operative map either flag blocks; in solo play only IF_Locked counts, and the
		// other flag has no effect.
		return (I->InteractFlags & (bCoop ? IF_Locked | IF_UnavailableInCoop : IF_Locked)) != 0;
	}

	// The hand item of the pawn's inventory; none for a pawn that is not the game's character.
	AEInventoryItem* HandItemOf(APawn* Pawn)
	{
		UEInventory* Inventory = appInventoryOf(Pawn, 0);
		return Inventory ? Inventory->HandItem : nullptr;
	}

	AEPlayerController* PlayerOf(CMenusManager* Manager) { return Manager ? Manager->GetGamePlayer() : nullptr; }

	// The co-operative partner: the level's other player controller.
	AEPlayerController* PartnerOf(CMenusManager* Manager) { return Cast<AEPlayerController>(appOtherPlayer(PlayerOf(Manager))); }

	// A question the controller's script answers yes or no; no for a script that has not the event.
	bool AnswersYes(AEPlayerController* Player, const TCHAR* Question)
	{
		// The block stands for the script function's parameters, and the event writes its answer
		// into it. It starts at 0 so that a missing player or an unanswered event reads as no.
		struct { UBOOL ReturnValue; } Parms{0};
		if (Player) Player->RaiseEvent(FName(Question), &Parms);
		return Parms.ReturnValue != 0;
	}

	// A number the object's script answers; 0 for a script that has not the event.
	FLOAT ScriptNumber(AActor* Object, const TCHAR* Question)
	{
		// The block is passed untyped, so its field has to be of the type the script returns; a
		// function that answers with an integer must not be asked through here.
		struct { FLOAT ReturnValue; } Parms{0.0f};
		if (Object) Object->RaiseEvent(FName(Question), &Parms);
		return Parms.ReturnValue;
	}

	// The player camera's mode; CAM_None without a camera.
	INT CameraModeOf(CMenusManager* Manager)
	{
		// IsNonAimingMode includes CAM_None, so a missing camera also switches the aiming view
		// off.
		const AEPlayerController* Player = PlayerOf(Manager);
		return Player && Player->PlayerCam ? static_cast<INT>(Player->PlayerCam->CameraMode) : static_cast<INT>(CAM_None);
	}

	bool IsRemoteDeviceMode(INT Mode) { return Mode == CAM_RVD || Mode == CAM_VentRVD || Mode == CAM_SplitJumpRVD; }
	bool IsFirstPersonAimMode(INT Mode)
	{
		return Mode == CAM_FirstPerson || Mode == CAM_FirstPersonCr || Mode == CAM_Sniping || Mode == CAM_TeamShoulderSniping || appIsFirstPersonCameraMode(Mode);
	}
	// Views in which the pawn's hands are busy or the player sees through something else.
	bool IsNonAimingMode(INT Mode)
	{
		// First-person aiming is part of this list, which keeps VIEW_Aiming and VIEW_FirstPerson
		// in IsActiveView from being true together.
		return Mode == CAM_None || IsRemoteDeviceMode(Mode) || IsFirstPersonAimMode(Mode) || Mode == CAM_Dead || Mode == CAM_TomoeNage || Mode == CAM_Grab
			|| Mode == CAM_GrabFP || Mode == CAM_Carry || Mode == CAM_CarryCr || Mode == CAM_Throw || Mode == CAM_ThrowCr;
	}
}

FHudPlayer::ECoopKind FPawnHudPlayer::GetCoopKind() const
{
	// The co-operative session is tested first: without one the game counts as solo even if a
	// network session exists.
	if (!GTheEngine || !GTheEngine->CoopSession) return COOP_Solo;
	return GTheEngine->NetworkSession ? COOP_Network : COOP_SplitScreen;
}

bool FPawnHudPlayer::GetPartner(FHudPartner& Out) const
{
	const AEPlayerController* Other = PartnerOf(Manager);
	// Out is left untouched when there is no partner, so the caller may read it only after a true
	// result.
	if (!Other) return false;
	Out = FHudPartner();
	Out.Name = Other->PlayerName;
	// A partner without a pawn still counts; his name is filled in and the health fields keep
	// their defaults.
	if (const APawn* Pawn = Other->Pawn)
	{
		Out.Health = Pawn->Health;
		// The class's default object holds the health a pawn of that class is set up with, which
		// serves as the maximum. GetMaxHealth uses the same rule for this player.
		const UObject* Defaults = Pawn->GetClass()->GetDefaultObject();
		Out.MaxHealth = Defaults ? static_cast<const APawn*>(Defaults)->Health : 0;
	}
	return true;
}

FHudCoopActions FPawnHudPlayer::GetCoopActions() const
{
	FHudCoopActions Actions;
	AEPlayerController* Player = PlayerOf(Manager);
	AEPlayerController* Partner = PartnerOf(Manager);
	// Both controllers are needed. In solo play, or before the partner exists, the answers stay at
	// their defaults.
	if (!Player || !Partner) return Actions;
	// The partner waits for this player: his script's waiting flag, or the readiness
	// handshake, whose first player waits in its state for the second to answer.
	Actions.bPartnerWaiting = Partner->bWaiting != 0 || Partner->IsInState(FName(TEXT("s_coopSyncAction")));
	Actions.bPartnerPossible = AnswersYes(Partner, TEXT("IsPossibleContextualAction"));
	Actions.bValid = AnswersYes(Player, TEXT("IsValidContextualAction"));
	return Actions;
}

bool FPawnHudPlayer::GetRemoteView(FHudRemoteView& Out) const
{
	const AEPlayerController* Player = PlayerOf(Manager);
	const UERVD* Device = Player ? Player->RVD : nullptr;
	if (!Device) return false;
	Out = FHudRemoteView();
	Out.bDesignated = (Device->ScanFlags & RVDF_Locked) != 0;
	Out.Mode = Device->DeviceState;
	Out.bHasTarget = Device->DeviceTarget != nullptr;
	// The same field is given twice, here as a signed number and below as the bits for the icons.
	Out.TargetValue = static_cast<INT>(Device->TargetCaps);
	Out.DesignationLevel = Device->HoldTime;
	Out.IconFlags = Device->TargetCaps;
	Out.bRecording = (Device->RecordFlags & RVDREC_Recording) != 0;
	return true;
}

// Fills Out in two stages: the aim target comes from the controller and is available with empty
// hands, while everything after it needs a main gun in hand.
void FPawnHudPlayer::GetScope(FHudScope& Out) const
{
	Out = FHudScope();
	// How far the aim rests is the controller's to tell, whatever is in hand.
	if (const AEPlayerController* Player = PlayerOf(Manager); Player && (Player->AimFlags & PAIM_Valid) && Player->AimTarget)
	{
		Out.bHasAimTarget = true;
		// Measured from the controller's own location, not from the pawn's or the gun's.
		Out.AimDistance = (Player->AimPoint - Player->Location).Size();
	}
	AEMainGun* Gun = Cast<AEMainGun>(HandItemOf(GetPawn()));
	if (!Gun) return;
	Out.bMainGun = true;
	Out.bSniperAttachment = AttachmentKind(*Gun) == FHudHeldItem::ATTACH_Sniper;
	Out.Zoom = ScriptNumber(Gun, TEXT("GetCurrentZoomLevel"));
	// Fatigue comes from the scope attachment, not the gun, so a gun without one keeps the
	// default.
	if (AEScopeAttachment* Scope = Gun->GetScope()) Out.Fatigue = ScriptNumber(Scope, TEXT("GetFatigueLevel"));
	// The gun's script tells where the scope points.
	struct { FRotator Aim; UBOOL ReturnValue; } Parms{FRotator(0, 0, 0), 0};
	// The event fills Parms.Aim, which starts at zero. Its own yes or no is not consulted, so a
	// heading is reported for any main gun in hand, scoped or not.
	Gun->RaiseEvent(FName(TEXT("IsInScopeMode")), &Parms);
	Out.bHasHeading = true;
	Out.Heading = CompassHeadingOf(Parms.Aim.Yaw, Cast<ATesseraLevelInfo>(Gun->LevelInfo));
}

void FPawnHudPlayer::PrepareMissionEnd()
{
	if (AEPlayerController* Player = PlayerOf(Manager)) Player->PrepareMissionEnd();
}

APawn* FPawnHudPlayer::GetPawn() const
{
	FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr;
	UObject* Pawn = Controller ? Controller->GetPawn() : nullptr;
	// The interface returns a plain object, so its class is tested before the static cast. This is
	// the entry point for the pawn and held-item queries below.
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
	// The result is 0 without a pawn, so a caller that divides by it to get a share of health has
	// to test for that first.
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
	// Valid indexes run from 0 to PAWN_SPEED_SAMPLES - 1; outside that range, or for a pawn of
	// another class, the sample reads as 0.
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

namespace
{
	// Whose gadgets the camera screen reads: the partner's while the player looks through his camera.
	AEPlayerController* CameraOwnerOf(CMenusManager* Manager)
	{
		AEPlayerController* Player = PlayerOf(Manager);
		// The switch to the partner counts only in a networked co-operative game. In split screen
		// the flag is ignored and the player's own cameras are used. The result is null if no
		// partner is found.
		if (Player && Player->bViewsPartnerCamera && GTheEngine && GTheEngine->CoopSession && GTheEngine->NetworkSession) return PartnerOf(Manager);
		return Player;
	}

	AEStickyCamera* ViewedCameraOf(CMenusManager* Manager)
	{
		const AEPlayerController* Owner = CameraOwnerOf(Manager);
		// The range test covers both an empty list and an index that selects no camera.
		if (!Owner || !Owner->StickyCameras.IsValidIndex(Owner->CurrentStickyCamera)) return nullptr;
		return Cast<AEStickyCamera>(Owner->StickyCameras(Owner->CurrentStickyCamera));
	}
}

bool FPawnHudPlayer::IsActiveView(BYTE Kind) const
{
	// Without a pawn no view is active, including those decided by the camera mode or the view
	// target alone.
	if (!GetPawn()) return false;
	const INT Mode = CameraModeOf(Manager);
	switch (Kind)
	{
	// Aiming wants a weapon in the hands; looking through the device or being thrown do not.
	case VIEW_Aiming: return !IsNonAimingMode(Mode) && Cast<AEWeapon>(HandItemOf(GetPawn())) != nullptr;
	case VIEW_FirstPerson: return IsFirstPersonAimMode(Mode);
	case VIEW_RemoteDevice: return IsRemoteDeviceMode(Mode);
	case VIEW_TomoeNage: return Mode == CAM_TomoeNage;
	// The player looks through the sticky camera his gadgets have in view.
	case VIEW_StickyCamera:
	{
		AEStickyCamera* Camera = ViewedCameraOf(Manager);
		const AEPlayerController* Player = PlayerOf(Manager);
		// A selected camera is not enough: the player's view target must be that very camera, so
		// the view ends as soon as he looks elsewhere.
		return Camera && Player && Player->ViewTarget == Camera;
	}
	default: return false;
	}
}

bool FPawnHudPlayer::IsThrowing() const
{
	const AEPlayerController* Player = PlayerOf(Manager);
	if (!Player) return false;
	const INT Mode = CameraModeOf(Manager);
	// Either sign is enough: the camera mode, or the controller's throw state while the camera is
	// in some other mode.
	return Mode == CAM_Throw || Mode == CAM_ThrowCr || Player->IsInState(FName(TEXT("s_Throw")));
}

bool FPawnHudPlayer::IsInThrowMove() const
{
	const AEPlayerController* Player = PlayerOf(Manager);
	// Tests a different controller state from IsThrowing, so the two can be true independently of
	// each other.
	return Player && Player->IsInState(FName(TEXT("s_CoopTomoeP")));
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
	// Without a mission manager the mission counts as running, so a missing one is not mistaken
	// for an ended mission.
	return Mission ? INT(Mission->MissionResult) : INT(MR_Running);
}

void FPawnHudPlayer::GetGoals(TArray<FHudGoal>& Out) const
{
	// Emptied before the mission is looked up, so a caller that reuses its array does not keep the
	// goals of an earlier mission.
	Out.Empty();
	const UEMissionManager* Mission = MissionOf(Manager);
	if (!Mission) return;
	for (const FMissionGoal& Goal : Mission->Goals)
	{
		FHudGoal Line;
		Line.Text = Goal.Text1;
		// Any state other than completed is shown as not completed; the HUD line makes no further
		// distinction.
		Line.bCompleted = Goal.State == MGS_Completed;
		Out.AddItem(Line);
	}
}

void FPawnHudPlayer::GetSavedPages(TArray<DWORD>& Out) const
{
	const UEMissionManager* Mission = MissionOf(Manager);
	// Out receives a copy, so changes to it reach the mission only through SetSavedPages.
	Out = Mission ? Mission->OpenPages : TArray<DWORD>();
}

void FPawnHudPlayer::SetSavedPages(const TArray<DWORD>& Pages)
{
	if (UEMissionManager* Mission = MissionOf(Manager)) Mission->OpenPages = Pages;
}

// Fills in more as the item's class gets more specific: name and quantity for any item, ammunition
// for a weapon, then charge for a hand gun or attachment data for a main gun. Fields that do not
// apply keep their defaults, so Kind has to be read first.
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
	// Stays in place for a weapon that is neither a hand gun nor a main gun; otherwise one of the
	// branches below overwrites it.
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
		// Launcher needs no null test: ATTACH_Launcher is given only when a non-null active
		// attachment equals that slot. A launcher with nothing loaded leaves the key at its
		// default.
		if (Out.Attachment == FHudHeldItem::ATTACH_Launcher && Gun->Launcher->LoadedAmmo) Out.LoadedAmmoKey = Gun->Launcher->LoadedAmmo->ItemName;
		Gun->GetAttachmentAmmo(Out.SecondaryClip, Out.SecondaryReserve);
	}
	return true;
}

// Any other weapon gives WEAPON_None just as an empty hand does, so this cannot be used to tell
// whether the player is armed.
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
	// GetSpread returns its number whether or not this flag is set, so the caller has to ask here
	// whether the value applies.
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
	// The timer lives in the mission manager and the HUD keeps no copy here, so a value written is
	// what GetMissionTimer returns next, unless the mission changes it in between.
	if (UEMissionManager* Mission = MissionOf(Manager)) Mission->MissionTimer = Seconds;
}

bool FPawnHudPlayer::GetDialogLine(FHudDialogLine& Out) const
{
	const UEMissionManager* Mission = MissionOf(Manager);
	const FDialogLine* Line = Mission ? Mission->GetCurrentDialogLine() : nullptr;
	// Out is not reset on this path, so its old contents remain and must not be taken for a
	// current line.
	if (!Line) return false;
	Out.Text = Line->Text;
	Out.Duration = Line->Duration;
	Out.Elapsed = Line->Elapsed;
	return true;
}

void FPawnHudPlayer::AdvanceDialogLine(FLOAT Seconds)
{
	if (UEMissionManager* Mission = MissionOf(Manager)) Mission->AdvanceDialogLine(Seconds);
}

// Counts every offer, blocked ones included. A true result therefore does not mean that
// PerformInteraction will carry anything out.
bool FPawnHudPlayer::CanInteract() const
{
	const UEInteractionManager* Offers = OffersOf(Manager);
	return Offers && Offers->GetInteractionCount() > 0;
}

// Lists one entry per text, not per object. True means that an interaction manager was found; the
// list may still be empty.
bool FPawnHudPlayer::GetInteractionChoices(TArray<FHudInteractionChoice>& Out) const
{
	Out.Empty();
	AController* Controller = ControllerOf(Manager);
	UEInteractionManager* Offers = OffersOf(Manager);
	if (!Offers) return false;
	for (INT i = 0; i < Offers->GetInteractionCount(); ++i)
	{
		AEInteractObject* I = Offers->GetInteraction(i);
		if (!I) continue;
		// Its texts may depend on who asks.
		I->UserController = Controller;
		TArray<FInteractionText> Texts;
		I->AddInteractItems(Texts, Controller);
		for (INT t = 0; t < Texts.Num(); ++t)
		{
			FHudInteractionChoice Choice;
			Choice.Text = Texts(t).Text;
			// The offer's index and the text's kind together are what PerformInteraction takes
			// back. If offer 0 is null and offer 1 adds two texts, the list has two choices, both
			// with Interaction 1. The index holds only as long as the manager's offers stay the
			// same.
			Choice.Interaction = i;
			Choice.Action = Texts(t).Kind;
			// Blocked choices are listed too and only marked, which leaves it to the HUD how to
			// show them.
			Choice.bBlocked = IsBlocked(I, Controller);
			Choice.bCoop = (I->InteractFlags & IF_CoopAction) != 0;
			Out.AddItem(Choice);
		}
	}
	return true;
}

void FPawnHudPlayer::PerformInteraction(INT Interaction, BYTE Action)
{
	AController* Controller = ControllerOf(Manager);
	UEInteractionManager* Offers = OffersOf(Manager);
	AEInteractObject* I = Offers ? Offers->GetInteraction(Interaction) : nullptr;
	// Blocking is tested again because the object may have been taken since the choices were
	// listed. A dead pawn can use nothing. A non-null object implies a controller with a pawn,
	// since OffersOf returns no manager otherwise.
	if (!I || IsBlocked(I, Controller) || Controller->Pawn->Health <= 0) return;
	I->UserController = Controller;
	// Starting the use does not guarantee that it takes effect, so the play-through below runs
	// only if this object has become the controller's current interaction.
	I->InitInteract(Controller, Action);
	// The character's use of it runs through at once, as the interaction button's does.
	if (appCurrentInteractionOf(Controller) == I) appPlayThroughUse(I, Controller);
}

void FPawnHudPlayer::SetIgnoringInput(bool bIgnore)
{
	AEPlayerController* Player = PlayerOf(Manager);
	if (!Player) return;
	if (bIgnore) Player->BeginIgnoreInput();
	else Player->EndIgnoreInput();
}

bool FPawnHudPlayer::GetMissionMessage(FString& Out) const
{
	const UEMissionManager* Mission = MissionOf(Manager);
	if (!Mission) return false;
	Mission->GetPatternMessage(Out);
	// A mission with nothing to say gives the same answer as no mission, so the HUD has a single
	// case for showing no message.
	return !Out.IsEmpty();
}

void FPawnHudPlayer::ClearMissionMessage()
{
	if (UEMissionManager* Mission = MissionOf(Manager)) Mission->ClearPatternMessage();
}

DWORD FPawnHudPlayer::GetMissionChanges() const
{
	const UEMissionManager* Mission = MissionOf(Manager);
	return Mission ? Mission->ChangeFlags : 0;
}

void FPawnHudPlayer::ClearMissionChanges(DWORD Bits)
{
	// Clears only the bits passed in, so changes of other kinds stay pending. Flags of 6 with Bits
	// of 2 leave 4.
	if (UEMissionManager* Mission = MissionOf(Manager)) Mission->ChangeFlags &= ~Bits;
}

DOUBLE FPawnHudPlayer::GetLevelTime() const
{
	const AController* Controller = ControllerOf(Manager);
	// The time is 0 without a level, so differences taken across such a moment do not measure real
	// time.
	return Controller && Controller->Level ? Controller->Level->TimeSeconds : 0.0;
}

void FPawnHudPlayer::PlayMissionEndMusic(bool bSuccess)
{
	AController* Controller = ControllerOf(Manager);
	ATesseraLevelInfo* Info = Controller ? Cast<ATesseraLevelInfo>(Controller->LevelInfo) : nullptr;
	// The music is changed by sending the level's music actor into a script state. A level of
	// another class, or one without such an actor, stays as it is.
	if (Info && Info->MusicActor) Info->MusicActor->GotoState(FName(bSuccess ? TEXT("s_Success") : TEXT("s_Failure")));
}

bool FPawnHudPlayer::IsHudSuppressed() const
{
	const AEPlayerController* Player = PlayerOf(Manager);
	// The two flags are independent, and either of them alone hides the HUD.
	return Player && (Player->HudSuppressFlags[0] || Player->HudSuppressFlags[1]);
}

bool FPawnHudPlayer::IsStreamingInProgress() const
{
	const AEPlayerController* Player = PlayerOf(Manager);
	UStreamer* Streamer = Player && Player->LevelInfo ? Cast<UStreamer>(Player->LevelInfo->Streamers) : nullptr;
	// Asked for the level's current time, or 0 without a level. A missing streamer, or an object
	// of another class in its place, reads as not streaming.
	return Streamer && Streamer->IsStreaming(0, Player->Level ? Player->Level->TimeSeconds : 0.0) != 0;
}

bool FPawnHudPlayer::GetStickyCamera(FHudStickyCamera& Out) const
{
	// Reset before the lookup, so a false result leaves defaults behind instead of the last
	// camera's values.
	Out = FHudStickyCamera();
	AEStickyCamera* Camera = ViewedCameraOf(Manager);
	if (!Camera) return false;
	// The owner differs from the player only while he looks through the partner's cameras in a
	// networked game.
	Out.bPartner = CameraOwnerOf(Manager) != PlayerOf(Manager);
	Out.bNoSignal = Camera->IsOddlyPlaced();
	Out.MaxFov = ScriptNumber(Camera, TEXT("GetMaxFOV"));
	Out.CurrentFov = ScriptNumber(Camera, TEXT("GetCurrentFOV"));
	return true;
}

void FPawnHudPlayer::SetStickyCameraLinkIdle(bool bIdle)
{
	// The partner's camera keeps the link mark his own station gives it.
	if (CameraOwnerOf(Manager) != PlayerOf(Manager)) return;
	if (AEStickyCamera* Camera = ViewedCameraOf(Manager))
	{
		if (bIdle) Camera->CameraFlags |= SCAM_LinkIdle;
		else Camera->CameraFlags &= ~static_cast<DWORD>(SCAM_LinkIdle);
	}
}

bool FPawnHudPlayer::GetSharedViewMapFlag() const
{
	const AEPlayerController* Player = PlayerOf(Manager);
	return Player && Player->LevelInfo && (Player->LevelInfo->MapFlags & 0x4) != 0;
}

bool FPawnHudPlayer::GetCompassHeading(_WORD& Out) const
{
	AController* Controller = ControllerOf(Manager);
	if (!Controller) return false;
	// Uses the controller's own yaw, against the same level reference as the scope's heading, so
	// the two can be compared directly.
	Out = CompassHeadingOf(Controller->Rotation.Yaw, Cast<ATesseraLevelInfo>(Controller->LevelInfo));
	return true;
}

bool FPawnHudPlayer::DoPlayersShareView() const
{
	const AEPlayerController* Player = PlayerOf(Manager);
	const AEPlayerController* Partner = PartnerOf(Manager);
	// Only equality counts; the value itself is not interpreted. Without a partner the answer is
	// no, so solo play never counts as a shared view.
	return Player && Partner && Player->SharedViewValue == Partner->SharedViewValue;
}
