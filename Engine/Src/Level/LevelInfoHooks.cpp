// The level information's answers as an actor: its zone, the AI zones' keys,
// the objects it owns, and what it tidies when its map is loaded.
#include "engine/Level/LevelInfo.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/GameLists.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/Weather.h"
#include "engine/Render/Streamer.h"
#include "engine/Client/UnViewport.h"
#include "core/Base/CoreGlobals.h"
#include "core/Math/BSplineCurve.h"

namespace
{
	// Bit 0 of an AI zone's flag word: the zone is on (a player is inside).
	constexpr DWORD AIZoneOn = 0x1;
	// The mode that leaves the viewport's effect as it is.
	constexpr BYTE ViewModeUnchanged = 3;
	// Samples along a patrol spline when its length is measured.
	constexpr INT PatrolSplineSamples = 100;

	// A slot's stored length: a fifth of the sampled spline's length, whole units.
	void MeasurePatrolSlot(FPatrolSlot& Slot)
	{
		if (Slot.ControlPoints.Num() <= 2) return;
		FBSplineCurve Curve;
		Curve.Init(Slot.Values[2], Slot.Values[3], Slot.ControlPoints, PatrolSplineSamples);
		FLOAT Sum = 0.f;
		FVector Previous = Curve.EvaluateSample(0);
		for (INT i = 1; i < PatrolSplineSamples; ++i)
		{
			const FVector Point = Curve.EvaluateSample(i);
			Sum += (Point - Previous).Size();
			Previous = Point;
		}
		Slot.Values[1] = static_cast<INT>(Sum * 0.2f);
	}
}

void ALevelInfo::SetZone(UBOOL bTest, UBOOL bForceRefresh)
{
	(void)bTest;
	(void)bForceRefresh;
	if (IsPendingDelete()) return;
	Region = FPointRegion(this, INDEX_NONE, 0);
}

UBOOL ALevelInfo::ZoneKeyAllowed(INT Key)
{
	for (AEAIZone* Zone : AIZones)
		if (Zone && (Zone->ZoneFlags & AIZoneOn) && Zone->HasActivationKey(Key)) return 0;
	return 1;
}

void ALevelInfo::ZoneKeyPairChanged(INT A, INT B)
{
	// A zone's answer may change the list: walk a copy.
	const TArray<AEAIZone*> Zones = AIZones;
	for (AEAIZone* Zone : Zones)
		if (Zone) Zone->ZoneKeyPairChanged(A, B);
}

void ALevelInfo::DestroyOwnedObject(UObject* Object)
{
	if (!Object) return;
	const INT Index = OwnedObjects.FindItemIndex(Object);
	if (Index != INDEX_NONE) OwnedObjects(Index) = nullptr;
	Object->Destroy();
	delete Object;
}

void ALevelInfo::PostLoad()
{
	for (INT i = DoorSwitches.Num() - 1; i >= 0; --i)
		if (!DoorSwitches(i).NavMeshActor) DoorSwitches.Remove(i);
	PushViewMode();
	if (GIsEditor)
		for (FSplinePathGroup& Group : SplinePathGroups)
			for (UEPatrolInfo* Patrol : Group.Patrols)
				if (Patrol)
					for (FPatrolSlot& Slot : Patrol->PatrolSlots) MeasurePatrolSlot(Slot);
	AZoneInfo::PostLoad();
}

void ALevelInfo::OnPropertiesChanged()
{
	AZoneInfo::OnPropertiesChanged();
	if (UStreamer* Holder = Cast<UStreamer>(Streamers)) Holder->Disable();
	if (Weather) Weather->Attach(this, 1);
	PushViewMode();
}

void ALevelInfo::PushViewMode()
{
	if (!Level || !IsWetnessOff() || LevelViewMode == ViewModeUnchanged || !Level->Services) return;
	for (INT i = 0; i < Level->Services->NumViewports(); ++i)
	{
		UViewport* Viewport = Level->Services->GetViewport(i);
		if (!Viewport || !Viewport->Effect) continue;
		Viewport->Effect->Mode = LevelViewMode;
		for (INT& Value : Viewport->Effect->Values) Value = 0;
		return;
	}
}
