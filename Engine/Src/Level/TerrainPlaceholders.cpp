// Terrain placeholders: classes that load by name and keep nothing.
#include "engine/Level/TerrainInfo.h"

#include "core/Base/Archive.h"
#include "core/Package/StaticClassRegistry.h"

// Gives terrain classes just enough behaviour to be loaded and queried. The terrain actor builds
// one primitive on first request and keeps it, and the three Serialize overrides pass on only
// archives that neither load nor save.
IMPLEMENT_CLASS(UTerrainPrimitive)
IMPLEMENT_CLASS(UTerrainSector)

namespace
{
	const UBOOL GTerrainPrimitiveInstalled = appInstallStaticClassAccessor(TEXT("UTerrainPrimitive"), &UTerrainPrimitive::StaticClass);
	const UBOOL GTerrainSectorInstalled = appInstallStaticClassAccessor(TEXT("UTerrainSector"), &UTerrainSector::StaticClass);

	UBOOL ReadsOrWrites(const FArchive& Ar) { return Ar.IsLoading() || Ar.IsSaving(); }
}

UPrimitive* ATerrainInfo::GetPrimitive(UBOOL bSimpleCollision)
{
	// With no sectors the base class answers, even if a terrain primitive was built earlier.
	if (Sectors.Num() == 0) return AInfo::GetPrimitive(bSimpleCollision);
	if (!TerrainPrimitive)
	{
		TerrainPrimitive = ::ConstructObject<UTerrainPrimitive>(UTerrainPrimitive::StaticClass(), this);
		if (TerrainPrimitive) TerrainPrimitive->Owner = this;
	}
	return TerrainPrimitive;
}

void ATerrainInfo::Serialize(FArchive& Ar)
{
	// A reference walk neither loads nor saves, so it still reaches the base class and sees the
	// objects held there.
	if (!ReadsOrWrites(Ar)) AInfo::Serialize(Ar);
}

void UTerrainPrimitive::Serialize(FArchive& Ar)
{
	if (!ReadsOrWrites(Ar)) UPrimitive::Serialize(Ar);
}

UBOOL UTerrainPrimitive::LineCheck(FCheckResult& Result, AActor* InOwner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags)
{
	(void)Result; (void)InOwner; (void)End; (void)Start; (void)Extent; (void)ExtraNodeFlags;
	return 0;
}

void UTerrainSector::Serialize(FArchive& Ar)
{
	if (!ReadsOrWrites(Ar)) UObject::Serialize(Ar);
}

void UTerrainSector::PostLoad()
{
	UObject::PostLoad();
	// Set after the base class has finished its own post-load work.
	SetFlags(TERRAINSECTOR_LoadedFlag);
}
