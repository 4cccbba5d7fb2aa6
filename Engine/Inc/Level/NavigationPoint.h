// Navigation points: the nodes of the AI route network. Each keeps the reach
// specifications that leave it and, between searches, the route search's
// state (costs, open-list links, the way back), so that a search allocates
// nothing.
#pragma once

#include "engine/Level/Actor.h"

class APawn;
class UReachSpec;

enum ENavPointFlags : DWORD
{
	// Route search.
	NPF_RouteGoal = 1u << 0,
	NPF_ScriptedCost = 1u << 1,
	NPF_Blocked = 1u << 3,
	NPF_PrepareMove = 1u << 9,
	// Path building.
	NPF_OneWayPath = 1u << 16,
	NPF_NoAutoConnect = 1u << 17,
	NPF_NotBased = 1u << 18,
	NPF_PathsChanged = 1u << 19,
	NPF_LadderPoint = 1u << 20,
	NPF_MustBeBased = 1u << 21,
	NPF_LadderTop = 1u << 22,
};

// The cost of a point no route has reached yet.
inline constexpr INT NAV_NoRouteCost = 10000000;

class ANavigationPoint : public AActor
{
	DECLARE_CLASS(ANavigationPoint, AActor, 0, Engine)
	void StaticConstructor();

	TArray<UReachSpec*> OutPaths;
	ANavigationPoint* NextNavPoint = nullptr;
	ANavigationPoint* NextOpen = nullptr;
	ANavigationPoint* PrevOpen = nullptr;
	ANavigationPoint* RoutePrev = nullptr;
	INT RouteCost = NAV_NoRouteCost;
	INT EntryCost = 0;
	INT FixedCost = 0;
	DWORD NavFlags = 0;
	FName BlockedPathNames[4];
	FName ForcedPathNames[4];
	// Number of the ladder element a ladder point climbs (0: none).
	INT LadderRef = 0;

	UBOOL HasNavFlag(DWORD Bit) const { return (NavFlags & Bit) != 0; }
	void SetNavFlag(DWORD Bit, UBOOL bOn)
	{
		if (bOn) NavFlags |= Bit;
		else NavFlags &= ~Bit;
	}

	// Path building. 1: no path may be made to Other, 2: Other is named as blocked, else 0.
	virtual INT CheckPathTo(ANavigationPoint* Other);
	virtual void AddReachSpecs(APawn* Scout, UBOOL bOnlyChanged);
	virtual void SnapToFloor();
	void ClearPaths();
	// Marks specs that a chain of no harder specs replaces; the number marked.
	INT PruneReachSpecs();
	UBOOL FindAlternatePath(UReachSpec* Spec, INT Accumulated, INT Depth = 0);
	void RemovePrunedSpecs();
	void MarkPathsChanged() { NavFlags |= NPF_PathsChanged; }
	// A destroyed point leaves the level's list of navigation points.
	void OnDestroyActor() override;

	// The script's cost of entering the point for Pawn ("SpecialCost").
	INT eventSpecialCost(APawn* Pawn);
	void eventSuggestMovePreparation(APawn* Pawn);
};

class APathNode : public ANavigationPoint
{
	DECLARE_CLASS(APathNode, ANavigationPoint, 0, Engine)
};

class APlayerStart : public ANavigationPoint
{
	DECLARE_CLASS(APlayerStart, ANavigationPoint, 0, Engine)

	// A start that goes leaves the point lists, and the level information
	// forgets it as its first start.
	void OnDestroyActor() override;
	void UnregisterStart();
	// The points' specs, then whether a pawn fits at the start.
	void AddReachSpecs(APawn* Scout, UBOOL bOnlyChanged) override;
};
