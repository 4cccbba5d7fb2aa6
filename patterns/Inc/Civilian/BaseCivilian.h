// ABaseCivilian: the behaviour pattern of a human NPC (and, through the
// soldier, of armed ones). Its frame keeps the NPC's mesh area, shares the
// alert of its leader or partner and counts its reaction timer down; it runs
// the latent searches of its behaviour over the NPC's search manager, and an
// unarmed NPC that is alarmed runs from the threat.
#pragma once

#include "patterns/Base/BasePattern.h"

#include "ai/Search/SearchManager.h"

class AESearchPoint;
class UEGoal;

// Bits of ABaseCivilian::CivilianFlags.
enum ECivilianFlags : DWORD
{
	CVF_WaitSignal = 0x2,
	CVF_NotReadyToPeek = 0x4,
	CVF_SecondThreat = 0x80,
	CVF_ChoosePoint = 0x800,
	CVF_InCombat = 0x1000,
};

// The latent actions of the civilian's natives, by the index of their poll.
enum ECivilianLatent : INT
{
	CLT_PickNextSearchPoint = 1479,
};

// Where a civilian's behaviour stands.
enum ECivilianBehaviour : BYTE
{
	CB_Default = 0,
	CB_Fleeing = 1,
	CB_Hiding = 2,
};

class ABaseCivilian : public ABasePattern, public FSearchHost
{
	DECLARE_CLASS(ABaseCivilian, ABasePattern, 0, TesseraAI)

public:
	INT FriendWarnIndex = 0;
	INT HideVertex = -1;
	// Counts down while 0 or more; script sets it.
	FLOAT ReactionTimer = -1.f;
	DWORD CivilianFlags = 0;
	AActor* ScriptedEventSource = nullptr;
	INT MoveStepIndex = 0;
	FLOAT MoveStepTime = -1.f;
	DWORD MoveFlags = 0;
	FLOAT MoveNearDistance = 150.f;
	FLOAT MoveFarDistance = 500.f;
	FLOAT MoveSpeedScale = 1.5f;
	FVector SearchVector{0.f, 0.f, 0.f};
	FVector Destination{0.f, 0.f, 0.f};
	AESearchPoint* SearchResultPoint = nullptr;
	// The NPC's search manager, made with the pattern's first search.
	UESearchManager* SearchManager = nullptr;
	// The search points of a pattern that plays outside a level.
	TArray<AESearchPoint*> SearchPointsOutsideLevel;
	BYTE CivilianBehaviour = CB_Default;
	// How often the pattern rose into alert.
	INT TimesAlerted = 0;

	void StaticConstructor();
	void AbortTimedBehavior() override;
	void StopBehavior() override;
	void Interrupt() override;
	INT GetOpenDoorType() override;
	void ResetMoveParameters() override;
	void OnAlerted(const FAIEvent* Event) override;
	void Destroy() override;

	UESearchManager* GetSearchManager();
	// Native 1486 and its poll: picks the next search point; Destination holds it when done.
	void StartPickNextSearchPoint(const FVector& Direction);
	// A goal of this pattern's for the NPC (none without a goal list): a walk to Where, or a wait there.
	UEGoal* GiveGoal(BYTE Type, const FVector& Where, FName Name, BYTE Priority, BYTE MoveFlag);
	// The goal is no longer in the NPC's goal list: it finished (or was taken away).
	UBOOL IsGoalOver(const UEGoal* Goal) const;
	// None of the group's members that take part in squad work is on this NPC's team.
	UBOOL HasNoTeamMates() const;
	// The group's members (mode 0; with bGroupWork only those in squad work); empty without a manager.
	void GetGroupMembers(TArray<APawn*>& Out, UBOOL bGroupWork) const;
	// The update rate the pawn's skeletal mesh takes this frame.
	FLOAT GetMeshUpdateRate() const;

	// FSearchHost
	FLOAT GetTime() const override { return AEPattern::GetTime(); }
	UENavMesh* GetNavMesh() const override;
	FVector GetPawnLocation() const override;
	INT GetPawnTriangle() const override;
	FLOAT GetPawnCollisionHeight() const override;
	UBOOL GetEnemyLocation(FVector& Out) const override;
	UBOOL CanSee(const FVector& Eye, const FVector& Point, AActor* Target) override;
	INT ZoneOf(const FVector& Point) const override;
	UBOOL TakePathTurn() override;
	void GetLevelSearchPoints(TArray<AESearchPoint*>& Out) const override;
	UBOOL IsGroupSearching() const override;
	void GetExposedTriangles(AActor* Target, const FVector& Point, FLOAT Radius, TArray<INT>& Out) override;

protected:
	void TickPattern(FLOAT DeltaSeconds) override;
	void HandleEvent(FAIEvent& Event) override;
	void PollLatent(INT Action) override;
	// An alarmed civilian runs to the place of its area farthest from the threat.
	void Flee(const FVector& Threat);
	UBOOL PawnIsAble() const;
	// Raises the alert to that of the members in the same mesh area.
	void ShareGroupAlert();
	UEGoal* FleeGoal = nullptr;
};
