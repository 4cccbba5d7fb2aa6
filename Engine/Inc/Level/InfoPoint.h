// AEInfoPoint: a placed marker that tells the NPCs where to look, search,
// patrol or throw a flare. Points link to each other in a directed list; a
// patrol point also carries where it stands on its patrol path and what the
// NPC does there, which the AI reads.
#pragma once

#include "engine/Level/SmallActors.h"

class AEInfoPoint;

// Bits of AEInfoPoint::PointFlags.
enum EInfoPointFlags : DWORD
{
	IPF_SearchPoint = 0x01,
	IPF_FocusPoint = 0x02,
	IPF_FlarePoint = 0x10,
};

// Bits of AEInfoPoint::PointFlags2.
enum EInfoPointFlags2 : DWORD
{
	IPF2_PatrolPoint = 0x01,
};

struct FInfoPointLink
{
	AEInfoPoint* Point = nullptr;
	INT Value = 0;
};

class AEInfoPoint : public AKeypoint
{
	DECLARE_CLASS(AEInfoPoint, AKeypoint, 0, Engine)
	void StaticConstructor();

public:
	DWORD PointFlags = 0;
	TArray<FInfoPointLink> Links;
	DWORD PointFlags2 = 0;

	// A patrol point's part of its path: the path's name (a patrol goal's tag
	// names it), its place on the path and whether the path closes into a loop.
	FName PatrolPathName;
	INT PatrolIndex = 0;
	INT bPatrolLoop = 0;
	// Seconds the NPC stands here (-1 for ever), or none when it walks on through.
	FLOAT PatrolWaitTime = 0.f;
	INT bPassThrough = 0;
	// How the NPC walks the leg that starts here and stands at its end.
	BYTE LegMoveFlag = 0;
	BYTE LegPosture = 0;
	FLOAT LegSpeed = -1.f;
	// Whom the NPC faces while it stands here; none: the point's own facing.
	AActor* FacingActor = nullptr;
	// The pattern event the level sends on when the NPC leaves the point.
	FName PatternEventName;
	FName PatternEventLabel;
	// What the NPC plays standing here: each animation its repeat count of
	// times, or with bit 0x1 of PatrolAnimFlags one of them drawn at random;
	// only when it wins the chance (percent).
	BYTE PatrolAnimChance = 0;
	DWORD PatrolAnimFlags = 0;
	FName PatrolAnims[5];
	INT PatrolAnimRepeats[5] = {0, 0, 0, 0, 0};

	UBOOL IsPatrolPoint() const { return (PointFlags2 & IPF2_PatrolPoint) != 0; }
	// Drops every link to Target and every empty link; the others keep their order.
	void RemoveLink(AEInfoPoint* Target);
	// A point that goes leaves no link to it behind in the level.
	void OnDestroyActor() override;
	// In the editor, links whose point is gone are dropped as the point loads.
	void PostLoad() override;
	// An edit in the editor: the point takes the icon of its kind, and every
	// point it links to, directly or through points that become focus points
	// on the way, becomes a focus point.
	void OnPropertiesChanged() override;
	// The icon of the point's kind among the loaded textures (none loaded:
	// no icon): focus, search, patrol, flare, else the plain point.
	void ChooseIcon();
};
