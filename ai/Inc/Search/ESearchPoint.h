// A place the level designer marked for NPCs to look when they search: an
// NPC walks there, counts it searched for a while and picks the next one.
#pragma once

#include "engine/Level/Actor.h"

class UENavMesh;

// Bits of AESearchPoint::SearchPointFlags.
enum ESearchPointFlags : DWORD
{
	SPF_Enabled = 0x1,
};

class AESearchPoint : public AActor
{
	DECLARE_CLASS(AESearchPoint, AActor, 0, Tessera)

public:
	DWORD SearchPointFlags = SPF_Enabled;
	// Level time until which the point counts as searched.
	FLOAT SearchedUntil = 0.f;
	// The mesh and triangle the point stands on, looked up once.
	UENavMesh* CachedMesh = nullptr;
	INT CachedTriangle = -1;
	// The path length one search's last step measured to the enemy.
	FLOAT PathLengthScratch = 0.f;

	void StaticConstructor();
	// Outside loading and saving the cached mesh goes through the walk.
	void Serialize(FArchive& Ar) override;
	UBOOL IsEnabled() const { return (SearchPointFlags & SPF_Enabled) != 0; }
};
