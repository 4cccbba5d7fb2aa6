#include "MapCoopFlightPath.h"

#include "core/Base/UnNames.h"
#include "core/Math/BSplineCurve.h"
#include "engine/Level/GameLists.h"
#include "gameplay/Rules/TesseraCinInfo.h"

namespace
{
	FCinKeyframe FlightKey(INT Sample, FLOAT Wait)
	{
		FCinKeyframe K;
		K.SampleIndex = Sample;
		K.Speed = FirstMap::FlightSpeed;
		K.WaitTime = Wait;
		K.BlendDistance = 100.f;
		return K;
	}
}

bool appPlaceCoopMapFlightPath(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UTesseraCinInfo* Path = Package && Level ? ConstructObject<UTesseraCinInfo>(UTesseraCinInfo::StaticClass(), Package, FName(FlightPathName)) : nullptr;
	if (!Path)
	{
		Error = TEXT("the helicopter's flight path could not be made");
		return false;
	}
	// Kept with the map although no actor names it: script finds the path by its name.
	Path->SetFlags(OF_Standalone);
	for (const FVector& P : FlightPoints) Path->CinPointsA.AddItem(P);
	// A quadratic curve: the N of its control points, then its order.
	Path->SplineOrder = FlightControlPoints - 1;
	Path->SplineParam = 3;
	Path->SampleCount = FlightSamples;
	// The points by sample, which the turn toward the following segment reads.
	FBSplineCurve Curve;
	Curve.Init(Path->SplineOrder, Path->SplineParam, Path->CinPointsA, Path->SampleCount);
	for (INT i = 0; i < FlightSamples; ++i) Path->CinPointsB.AddItem(Curve.EvaluateSample(i));
	Path->CinKeys.AddItem(FlightKey(0, 0.f));
	Path->CinKeys.AddItem(FlightKey(FlightSamples / 2, FlightHover));
	Path->CinKeys.AddItem(FlightKey(FlightSamples - 1, 0.f));
	Path->PathFlags = CINPATH_FaceAlongPath;
	Path->StartEventName = FName(FlightPattern);
	Path->StartEventLabel = FName(FlightLabel);
	return true;
}
