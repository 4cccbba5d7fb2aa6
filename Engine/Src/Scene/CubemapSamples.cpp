#include "engine/Scene/CubemapSamples.h"

#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/Level.h"

#include <cmath>

ACubemapSampleInfo* appFindNearestCubemapSample(const AActor* Actor, UBOOL bSameZoneOnly)
{
	if (!Actor || !Actor->Level) return nullptr;
	ACubemapSampleInfo* Best = nullptr;
	FLOAT BestDistSquared = 0.f;
	for (AActor* Other : Actor->Level->Actors)
	{
		ACubemapSampleInfo* Sample = Cast<ACubemapSampleInfo>(Other);
		if (!Sample || (bSameZoneOnly && Sample->Region.ZoneNumber != Actor->Region.ZoneNumber)) continue;
		const FLOAT DistSquared = (Sample->Location - Actor->Location).SizeSquared();
		// A sample at no real place would otherwise beat every later one.
		if (std::isnan(DistSquared)) continue;
		// Strictly nearer only: the first of equally near samples stays.
		if (!Best || DistSquared < BestDistSquared)
		{
			Best = Sample;
			BestDistSquared = DistSquared;
		}
	}
	return Best;
}
