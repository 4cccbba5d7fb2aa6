#pragma once
// A player for the HUD to read: every answer is a field the test sets.
#include "menus/HudPlayer.h"

#include <utility>
#include <vector>

namespace menustest {

struct FHudPlayerDouble : FHudPlayer
{
	bool HasPawnValue = true;
	INT Health = 100, MaxHealth = 100;
	FLOAT Speed = 0.0f;
	FLOAT Samples[10] = {};
	FLOAT Light = 0.0f;
	bool Reduced = false, Crouched = false;
	FLOAT EnvironmentNoise = 0.0f, PlayerNoise = 0.0f;
	// Bit n: view kind n is active. The first view is the plain aiming one.
	DWORD ActiveViews = 1u << 1;
	bool Suppressed = false, Throwing = false, ThrowMovePossible = false, InThrowMove = false;
	DOUBLE LevelTime = 0.0;
	INT InteractionType = 0;
	// The end music asked for, in order: true a success.
	std::vector<bool> EndMusic;
	EWeapon Weapon = WEAPON_None;
	bool SpreadFlag = true;
	FLOAT Spread = 0.0f;
	INT Alarms = 0;
	FLOAT Timer = 0.0f;
	bool Paused = false;
	INT MissionResult = 0;
	TArray<FHudGoal> Goals;
	TArray<DWORD> SavedPages;
	bool OnAnotherMap = false;
	// Kind ITEM_None: empty hands.
	FHudHeldItem Held;
	// A line is queued while HasLine; its time up, it is popped.
	bool HasLine = false;
	FHudDialogLine Line;
	INT Pops = 0;
	// The interactions offered: every choice, and the actions started.
	bool Offered = false;
	TArray<FHudInteractionChoice> Choices;
	std::vector<std::pair<INT, BYTE>> Performed;
	// Begun minus ended ignoring of the game's input.
	INT IgnoreCount = 0;
	DWORD Changes = 0;
	// The mission's message of the moment.
	FString Message;
	ECoopKind CoopKind = COOP_Solo;
	bool HasPartner = false;
	FHudPartner Partner;
	FHudCoopActions CoopActions;
	bool Streaming = false;
	INT MissionEndsPrepared = 0;
	// The remote-view device's state while HasRemoteView.
	bool HasRemoteView = false;
	// The heading the compass reads while HasHeading.
	bool HasHeading = true;
	_WORD Heading = 0;
	FHudRemoteView RemoteView;
	FHudScope Scope;
	// The sticky camera in view while HasCamera; its link-idle mark as the screen last set it.
	bool HasCamera = false;
	FHudStickyCamera Camera;
	INT LinkIdle = -1;
	bool SharedFlag = false, ShareView = false;

	bool HasPawn() const override { return HasPawnValue; }
	INT GetHealth() const override { return Health; }
	INT GetMaxHealth() const override { return MaxHealth; }
	FLOAT GetSpeed() const override { return Speed; }
	FLOAT GetSpeedSample(INT Index) const override { return Index >= 0 && Index < 10 ? Samples[Index] : 0.0f; }
	FLOAT GetLightVisibility() const override { return Light; }
	bool IsVisibilityReduced() const override { return Reduced; }
	bool IsCrouched() const override { return Crouched; }
	FLOAT GetEnvironmentNoise() const override { return EnvironmentNoise; }
	FLOAT GetPlayerNoise() const override { return PlayerNoise; }
	bool IsActiveView(BYTE Kind) const override { return Kind < 32 && (ActiveViews >> Kind) & 1u; }
	bool IsHudSuppressed() const override { return Suppressed; }
	bool IsThrowing() const override { return Throwing; }
	bool CanStartThrowMove() const override { return ThrowMovePossible; }
	bool IsInThrowMove() const override { return InThrowMove; }
	EWeapon GetWeapon() const override { return Weapon; }
	bool HasSpread() const override { return SpreadFlag; }
	FLOAT GetSpread() const override { return Spread; }
	INT GetAlarmCount() const override { return Alarms; }
	FLOAT GetMissionTimer() const override { return Timer; }
	void SetMissionTimer(FLOAT Seconds) override { Timer = Seconds; }
	bool IsGamePaused() const override { return Paused; }
	INT GetMissionResult() const override { return MissionResult; }
	void GetGoals(TArray<FHudGoal>& Out) const override { Out = Goals; }
	void GetSavedPages(TArray<DWORD>& Out) const override { Out = SavedPages; }
	void SetSavedPages(const TArray<DWORD>& Pages) override { SavedPages = Pages; }
	bool ContinuesOnAnotherMap() const override { return OnAnotherMap; }
	INT GetInteractionType() const override { return InteractionType; }
	DOUBLE GetLevelTime() const override { return LevelTime; }
	void PlayMissionEndMusic(bool bSuccess) override { EndMusic.push_back(bSuccess); }
	bool GetHeldItem(FHudHeldItem& Out) const override
	{
		Out = Held;
		return Held.Kind != FHudHeldItem::ITEM_None;
	}
	bool GetDialogLine(FHudDialogLine& Out) const override
	{
		if (HasLine) Out = Line;
		return HasLine;
	}
	void AdvanceDialogLine(FLOAT Seconds) override
	{
		Line.Elapsed += Seconds;
		if (Line.Elapsed < Line.Duration) return;
		HasLine = false;
		++Pops;
	}
	bool GetMissionMessage(FString& Out) const override
	{
		Out = Message;
		return !Message.IsEmpty();
	}
	void ClearMissionMessage() override { Message = FString(); }
	DWORD GetMissionChanges() const override { return Changes; }
	void ClearMissionChanges(DWORD Bits) override { Changes &= ~Bits; }
	bool CanInteract() const override { return Offered; }
	bool GetInteractionChoices(TArray<FHudInteractionChoice>& Out) const override
	{
		Out = Choices;
		return true;
	}
	void SetIgnoringInput(bool bIgnore) override { IgnoreCount += bIgnore ? 1 : -1; }
	void PerformInteraction(INT Interaction, BYTE Action) override { Performed.emplace_back(Interaction, Action); }
	ECoopKind GetCoopKind() const override { return CoopKind; }
	bool GetPartner(FHudPartner& Out) const override
	{
		if (HasPartner) Out = Partner;
		return HasPartner;
	}
	FHudCoopActions GetCoopActions() const override { return CoopActions; }
	bool IsStreamingInProgress() const override { return Streaming; }
	void PrepareMissionEnd() override { ++MissionEndsPrepared; }
	bool GetRemoteView(FHudRemoteView& Out) const override
	{
		if (HasRemoteView) Out = RemoteView;
		return HasRemoteView;
	}
	void GetScope(FHudScope& Out) const override { Out = Scope; }
	bool GetStickyCamera(FHudStickyCamera& Out) const override
	{
		Out = Camera;
		return HasCamera;
	}
	void SetStickyCameraLinkIdle(bool bIdle) override { LinkIdle = bIdle ? 1 : 0; }
	bool GetSharedViewMapFlag() const override { return SharedFlag; }
	bool DoPlayersShareView() const override { return ShareView; }
	bool GetCompassHeading(_WORD& Out) const override
	{
		Out = Heading;
		return HasHeading;
	}
};

} // namespace menustest
