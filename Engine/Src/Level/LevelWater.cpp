// Water traces: the flat ocean surfaces listed on the zones. A water hit's
// time is a distance in world units, not a fraction of the segment, so the
// sorted hit list puts water after the model and actor hits of the same trace.
#include "engine/Level/Level.h"
#include "LevelChecks.h"

#include "engine/Level/LevelInfo.h"
#include "engine/Level/OceanInfo.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/World/Model.h"
#include "core/Base/OutputDevice.h"

#include <algorithm>

IMPLEMENT_CLASS(AEOceanInfo)

namespace
{
	// The segment meets the surface strictly inside its rectangle, strictly between the ends' heights.
	UBOOL CrossesOcean(const AEOceanInfo& Ocean, const FVector& Start, const FVector& End, FVector& Out)
	{
		const FLOAT Z = Ocean.Location.Z;
		if (!(std::min(Start.Z, End.Z) < Z && Z < std::max(Start.Z, End.Z))) return 0;
		const FLOAT T = (Z - Start.Z) / (End.Z - Start.Z);
		Out = Start + (End - Start) * T;
		Out.Z = Z;
		const FLOAT DX = Out.X - Ocean.Location.X, DY = Out.Y - Ocean.Location.Y;
		return (DX < 0 ? -DX : DX) < Ocean.HalfSizeX && (DY < 0 ? -DY : DY) < Ocean.HalfSizeY;
	}
}

INT appCollectWaterHits(ULevel& Level, const FVector& Start, const FVector& End, FCheckResult* Hits, INT Max)
{
	if (!Level.Model) return 0;
	INT Count = 0;
	// Zones sharing one zone actor (or the level information) share its list:
	// each list is visited once, so one surface gives one hit.
	TArray<const AZoneInfo*> Visited;
	for (INT z = 0; z < Level.Model->Zones.Num(); ++z)
	{
		const AZoneInfo* Zone = Cast<AZoneInfo>(Level.Model->Zones(z).ZoneActor);
		if (!Zone) Zone = Level.GetLevelInfo();
		if (!Zone || Visited.FindItemIndex(Zone) != INDEX_NONE) continue;
		Visited.AddItem(Zone);
		for (AActor* A : Zone->Oceans)
		{
			const AEOceanInfo* Ocean = Cast<AEOceanInfo>(A);
			FVector Location;
			if (!Ocean || Count >= Max || !CrossesOcean(*Ocean, Start, End, Location)) continue;
			FCheckResult& R = Hits[Count++];
			R = FreshCheckResult();
			R.Actor = A;
			R.Location = Location;
			R.Normal = FVector(0, 0, 1);
			R.Material = Ocean->Material;
			R.Time = (Location - Start).Size();
		}
	}
	return Count;
}
