// Terrain actors. Levels and scripts that name the terrain classes load, but
// terrain is neither built, stored nor drawn: a terrain actor reads and
// writes nothing of its own (the package loader finds every export at its
// own offset, so what a map stored for it is passed over). The level only
// needs to recognise terrain actors: after a load each one is listed on the
// zone it lies in.
#pragma once

#include "engine/Level/Info.h"
#include "engine/World/Primitive.h"

class UTerrainSector;
class UTerrainPrimitive;

class ATerrainInfo : public AInfo
{
	DECLARE_CLASS(ATerrainInfo, AInfo, 0, Engine)

	TArray<UTerrainSector*> Sectors;
	UTerrainPrimitive* TerrainPrimitive = nullptr;

	void Destroy() override;
	// The actor's own primitive while it has no sectors, which is always.
	UPrimitive* GetPrimitive(UBOOL bSimpleCollision = 0) override;
	void PostLoad() override {}
	void OnPropertiesChanged() override {}
	// Nothing is read or written, not even the properties; the reference
	// walk of the collector still sees what the actor holds.
	void Serialize(FArchive& Ar) override;
};

class UTerrainPrimitive : public UPrimitive
{
	DECLARE_CLASS(UTerrainPrimitive, UPrimitive, 0, Engine)

	ATerrainInfo* Owner = nullptr;

	void Serialize(FArchive& Ar) override;
	// Every trace stops here, without a hit record of its own.
	UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags) override;
};

enum { TERRAINSECTOR_LoadedFlag = 0x20000000 };

class UTerrainSector : public UObject
{
	DECLARE_CLASS(UTerrainSector, UObject, 0, Engine)

	ATerrainInfo* Terrain = nullptr;

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
};
