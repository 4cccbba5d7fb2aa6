#pragma once
// What the HUD reads of its local player each frame: the pawn's health and
// visibility, the noise levels, the views and the weapon in hand. The game
// answers it for the player's controller; a player without one leaves the HUD
// at rest.
#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

// The item in the player's hands as the weapon box shows it. Keys are the
// equipment keys under which "Equipments" names items and attachments.
struct FHudHeldItem
{
	enum EKind { ITEM_None = 0, ITEM_Plain, ITEM_Weapon, ITEM_HandGun, ITEM_MainGun };
	enum EAttachment { ATTACH_None = 0, ATTACH_Launcher, ATTACH_Sniper, ATTACH_Shotgun, ATTACH_Other };

	EKind Kind = ITEM_None;
	FString Key;
	INT Quantity = 0;
	// The item's category: 3 lowers the name box, 4 shows the quantity beside it.
	BYTE Category = 0;
	// A weapon's clip and reserve.
	INT Clip = 0, Reserve = 0;
	// A main gun's active attachment, with the counts the gun gives for it.
	EAttachment Attachment = ATTACH_None;
	FString AttachmentKey;
	INT SecondaryClip = 0, SecondaryReserve = 0;
	// The ammunition loaded in the main gun's launcher; empty without.
	FString LoadedAmmoKey;
	// A hand gun's charge, 0..1.
	FLOAT Charge = 0.0f;
};

// The line the mission's dialogue queue plays now.
struct FHudDialogLine
{
	FString Text;
	FLOAT Duration = 0.0f;
	FLOAT Elapsed = 0.0f;
};

// One goal of the mission as the HUD and the end screen list it: its line in the player's language.
struct FHudGoal
{
	FString Text;
	bool bCompleted = false;
};

// The mission's changed bits the HUD's icons follow.
enum EHudMissionChanges : DWORD { HUD_GoalsChanged = 0x1, HUD_NotesChanged = 0x2 };

// One row of the HUD's interaction list: an action of one of the interactions
// the player is offered now.
struct FHudInteractionChoice
{
	FString Text;
	// The interaction's place in the controller's list, and the action it takes.
	INT Interaction = 0;
	BYTE Action = 0;
	bool bBlocked = false;
	// An action of the two players together.
	bool bCoop = false;
};

// The other player of a co-operative game as the HUD's partner box shows him.
struct FHudPartner
{
	INT Health = 0, MaxHealth = 0;
	FString Name;
};

// What the co-operative action icon asks of the two players' controllers.
struct FHudCoopActions
{
	// This player's co-operative action runs.
	bool bActive = false;
	// The partner waits for this player to join one.
	bool bPartnerWaiting = false;
	// The partner could start one with this player, and this player could join it now.
	bool bPartnerPossible = false;
	bool bValid = false;
};

// The remote-view device as its screen shows it: what it aims at and how far
// its lock on it has come.
struct FHudRemoteView
{
	// The aimed target is locked on.
	bool bDesignated = false;
	// 1 while the device scans its target, 4 while it designates it.
	INT Mode = 0;
	bool bHasTarget = false;
	INT TargetValue = 0;
	// 0..10: a designation of 10 fills the meter.
	FLOAT DesignationLevel = 0.0f;
	bool bRecording = false;
	// Bits 0..5: what the target lets the device do, each with its icon.
	DWORD IconFlags = 0;
};

// The main gun's scope as its screen reads it.
// The sticky camera the player looks through, as its screen reads it.
struct FHudStickyCamera
{
	// The partner's camera, seen from this station: its link is the partner's to keep.
	bool bPartner = false;
	bool bNoSignal = false;
	// The camera's widest and current angles, degrees.
	FLOAT MaxFov = 0.0f;
	FLOAT CurrentFov = 0.0f;
};

struct FHudScope
{
	// The gun in hand is the main gun, and its sniper attachment is the active one.
	bool bMainGun = false;
	bool bSniperAttachment = false;
	// The gun's zoom level and its scope's fatigue, 0..1.
	FLOAT Zoom = 0.0f;
	FLOAT Fatigue = 0.0f;
	// Whether the controller aims at something, and how far it is in world units.
	bool bHasAimTarget = false;
	FLOAT AimDistance = 0.0f;
	// Where the scope points, turned from the level's compass reference in the 16 bits of a turn.
	bool bHasHeading = false;
	_WORD Heading = 0;
};

class FHudPlayer
{
public:
	enum EWeapon { WEAPON_None = 0, WEAPON_HandGun = 1, WEAPON_MainGun = 2 };

	virtual ~FHudPlayer() = default;
	virtual bool HasPawn() const = 0;
	virtual INT GetHealth() const = 0;
	virtual INT GetMaxHealth() const = 0;
	// The length of the pawn's velocity, and the controller's ten recent speed samples.
	virtual FLOAT GetSpeed() const = 0;
	virtual FLOAT GetSpeedSample(INT Index) const = 0;
	// The pawn's cached light visibility, 0..128 before the corrections.
	virtual FLOAT GetLightVisibility() const = 0;
	virtual bool IsVisibilityReduced() const = 0;
	virtual bool IsCrouched() const = 0;
	// Noise levels in decibels: of the surroundings and of the player.
	virtual FLOAT GetEnvironmentNoise() const = 0;
	virtual FLOAT GetPlayerNoise() const = 0;
	// Whether the player looks through that kind of view now: 1 aiming from
	// behind the pawn, 2 a sticky camera, 3 the optic cable, 4 aiming in first
	// person, 5 the remote-view device, 9 the co-operative throw move.
	enum EViewKind : BYTE { VIEW_Aiming = 1, VIEW_StickyCamera = 2, VIEW_OpticCable = 3, VIEW_FirstPerson = 4, VIEW_RemoteDevice = 5, VIEW_TomoeNage = 9 };
	virtual bool IsActiveView(BYTE Kind) const = 0;
	// Either of the controller's flags that hide the HUD's marks.
	virtual bool IsHudSuppressed() const = 0;
	// The controller is in its throwing state.
	virtual bool IsThrowing() const = 0;
	// The co-operative controller's throw move could start now; false in solo play.
	virtual bool CanStartThrowMove() const = 0;
	// The controller is in the co-operative throw move's state.
	virtual bool IsInThrowMove() const = 0;
	virtual EWeapon GetWeapon() const = 0;
	virtual bool HasSpread() const = 0;
	virtual FLOAT GetSpread() const = 0;
	virtual INT GetAlarmCount() const = 0;
	// The mission manager's count-down in seconds, which the HUD runs down.
	virtual FLOAT GetMissionTimer() const = 0;
	virtual void SetMissionTimer(FLOAT Seconds) = 0;
	virtual bool IsGamePaused() const = 0;
	// What the hands hold; false for nothing or while the weapon box is hidden.
	virtual bool GetHeldItem(FHudHeldItem& Out) const = 0;
	// The current line of the mission's dialogue queue; false for none.
	virtual bool GetDialogLine(FHudDialogLine& Out) const = 0;
	// The frame's time goes to the current line, which leaves the queue once its time is up.
	virtual void AdvanceDialogLine(FLOAT Seconds) = 0;
	// The mission's message of the moment, which the HUD empties once it has shown it; false for none.
	virtual bool GetMissionMessage(FString& Out) const = 0;
	virtual void ClearMissionMessage() = 0;
	// The mission manager's changed bits: 1 goals, 2 notes.
	virtual DWORD GetMissionChanges() const = 0;
	virtual void ClearMissionChanges(DWORD Bits) = 0;
	// The controller is offered interactions it may take now.
	virtual bool CanInteract() const = 0;
	// Every action of every offered interaction, in order; false without a controller or its interactions.
	virtual bool GetInteractionChoices(TArray<FHudInteractionChoice>& Out) const = 0;
	// While the HUD's interaction list is open the controller ignores the game's input.
	virtual void SetIgnoringInput(bool bIgnore) = 0;
	// Starts the action of the offered interaction; nothing for one gone, blocked or with a dead pawn.
	virtual void PerformInteraction(INT Interaction, BYTE Action) = 0;
	// 1 is a success; every other result a failure.
	virtual INT GetMissionResult() const = 0;
	// The mission's goals in their order; empty without a mission.
	virtual void GetGoals(TArray<FHudGoal>& Out) const = 0;
	// The name ids of the player's menu pages open under a save, kept with the
	// mission's state so that a game loaded from the front end reopens them.
	virtual void GetSavedPages(TArray<DWORD>& Out) const = 0;
	virtual void SetSavedPages(const TArray<DWORD>& Pages) = 0;
	// The current map's mission goes on on another map.
	virtual bool ContinuesOnAnotherMap() const = 0;
	// The kind of interaction the player is in: 1 hacking, 5 a bomb, 6 a cryo tank, 7 a missile, 8 a crane; 0 none.
	virtual INT GetInteractionType() const = 0;
	// The level's play time in seconds.
	virtual DOUBLE GetLevelTime() const = 0;
	// The level's music takes the mission's end: its success or its failure.
	virtual void PlayMissionEndMusic(bool bSuccess) = 0;
	// Solo, two players on one machine, or two over the network.
	enum ECoopKind : BYTE { COOP_Solo = 0, COOP_SplitScreen = 1, COOP_Network = 2 };
	virtual ECoopKind GetCoopKind() const = 0;
	// The other player's controller as his box shows it; false without one.
	virtual bool GetPartner(FHudPartner& Out) const = 0;
	virtual FHudCoopActions GetCoopActions() const = 0;
	// Textures or meshes are still streaming in.
	virtual bool IsStreamingInProgress() const = 0;
	// A won mission readies the controller for its end: its HUD actor starts over.
	virtual void PrepareMissionEnd() = 0;
	// The remote-view device's state; false while the controller has none.
	virtual bool GetRemoteView(FHudRemoteView& Out) const = 0;
	virtual void GetScope(FHudScope& Out) const = 0;
	// The sticky camera in view; false when the player looks through none.
	virtual bool GetStickyCamera(FHudStickyCamera& Out) const { (void)Out; return false; }
	// The camera's link-idle mark: set while its picture is live, clear while its link comes or goes.
	virtual void SetStickyCameraLinkIdle(bool bIdle) { (void)bIdle; }
	// Bit 2 of the level's map flags, and whether both players' controllers hold the same shared-view value.
	virtual bool GetSharedViewMapFlag() const { return false; }
	virtual bool DoPlayersShareView() const { return false; }
	// The controller's view yaw turned from the level's compass reference, in the 16 bits of a turn; false without a controller.
	virtual bool GetCompassHeading(_WORD& Out) const { (void)Out; return false; }
};
