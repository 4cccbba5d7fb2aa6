#pragma once
// The HUD's player in the game: the local player's controller as the menus
// manager finds it, the pawn it controls, the pawn's inventory and the
// player's mission manager. The view kinds come from the player camera's
// mode. What the game does not keep yet (the noise levels)
// reads as at rest.
#include "menus/HudPlayer.h"

class APawn;
class CMenusManager;

class FPawnHudPlayer : public FHudPlayer
{
public:
	explicit FPawnHudPlayer(CMenusManager* InManager) : Manager(InManager) {}

	// The pawn of the manager's player controller this frame; none without one.
	APawn* GetPawn() const;

	bool HasPawn() const override { return GetPawn() != nullptr; }
	INT GetHealth() const override;
	// The health the pawn's class starts with.
	INT GetMaxHealth() const override;
	FLOAT GetSpeed() const override;
	FLOAT GetSpeedSample(INT Index) const override;
	FLOAT GetLightVisibility() const override;
	bool IsVisibilityReduced() const override { return false; }
	bool IsCrouched() const override;
	FLOAT GetEnvironmentNoise() const override { return 0.0f; }
	FLOAT GetPlayerNoise() const override { return 0.0f; }
	bool IsActiveView(BYTE Kind) const override;
	bool IsHudSuppressed() const override;
	bool IsThrowing() const override;
	// No co-operative controller plays here.
	bool CanStartThrowMove() const override { return false; }
	bool IsInThrowMove() const override;
	EWeapon GetWeapon() const override;
	bool HasSpread() const override;
	FLOAT GetSpread() const override;
	INT GetAlarmCount() const override;
	FLOAT GetMissionTimer() const override;
	void SetMissionTimer(FLOAT Seconds) override;
	bool IsGamePaused() const override;
	bool GetHeldItem(FHudHeldItem& Out) const override;
	bool GetDialogLine(FHudDialogLine& Out) const override;
	void AdvanceDialogLine(FLOAT Seconds) override;
	bool GetMissionMessage(FString& Out) const override;
	void ClearMissionMessage() override;
	DWORD GetMissionChanges() const override;
	void ClearMissionChanges(DWORD Bits) override;
	bool CanInteract() const override;
	bool GetInteractionChoices(TArray<FHudInteractionChoice>& Out) const override;
	void SetIgnoringInput(bool bIgnore) override;
	void PerformInteraction(INT Interaction, BYTE Action) override;
	INT GetMissionResult() const override;
	void GetGoals(TArray<FHudGoal>& Out) const override;
	void GetSavedPages(TArray<DWORD>& Out) const override;
	void SetSavedPages(const TArray<DWORD>& Pages) override;
	bool ContinuesOnAnotherMap() const override { return false; }
	// The game has none of these interactions yet.
	INT GetInteractionType() const override { return 0; }
	DOUBLE GetLevelTime() const override;
	void PlayMissionEndMusic(bool bSuccess) override;
	// From the engine's co-operative and network flags.
	ECoopKind GetCoopKind() const override;
	// The level's other player controller.
	bool GetPartner(FHudPartner& Out) const override;
	// The partner waiting, and the two controllers' scripts on the contextual action
	// they may take together. No action reads as running: the controller that offers
	// a move to its partner, and whose offer makes one run, is not in this game.
	FHudCoopActions GetCoopActions() const override;
	// The level's texture and mesh streamers still have requests pending (none for a level without streamers).
	bool IsStreamingInProgress() const override;
	void PrepareMissionEnd() override;
	// The device's lock is the designation, its hold action's seconds the designation level
	// and the target's capabilities the icons; it keeps no recording.
	bool GetRemoteView(FHudRemoteView& Out) const override;
	// The gun's and its scope's scripts answer the zoom and the fatigue; the controller keeps no aim point.
	void GetScope(FHudScope& Out) const override;

	// The camera at the gadget state's index, the partner's while the player views the partner's camera.
	bool GetStickyCamera(FHudStickyCamera& Out) const override;
	void SetStickyCameraLinkIdle(bool bIdle) override;
	bool GetSharedViewMapFlag() const override;
	bool DoPlayersShareView() const override;
	bool GetCompassHeading(_WORD& Out) const override;

private:
	CMenusManager* Manager;
};
