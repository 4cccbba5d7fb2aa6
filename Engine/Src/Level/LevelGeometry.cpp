// The level's special-geometry services: the box query the movement code
// asks, the nearest narrow ladder, and switching elements off and on by tag.
#include "engine/Level/Level.h"
#include "engine/Level/GeometryElements.h"

#include <cstring>

// The returned list is the level's own and is refilled by the next query,
// FindNearestNarrowLadder's included, so copy what must outlast it.
TArray<FCollisionElement*>& ULevel::QueryGeometryTree(const FVector& Min, const FVector& Max)
{
	GeometryQueryResults.Empty();
	GeometryTree.QueryElements(Min, Max, GeometryQueryResults);
	return GeometryQueryResults;
}

UBOOL ULevel::FindNearestNarrowLadder(INT* Out, const FVector& Point, FLOAT Radius)
{
	const FVector Reach(Radius, Radius, Radius);
	QueryGeometryTree(Point - Reach, Point + Reach);
	const GENarrowLadder* Best = nullptr;
	// The box's corners lie beyond Radius (about 173 for 100), so distance decides: a ladder at
	// exactly Radius is refused, and on a tie the first found stays.
	FLOAT BestDistance = Radius;
	for (INT i = 0; i < GeometryQueryResults.Num(); ++i)
	{
		const FCollisionElement* E = GeometryQueryResults(i);
		if (!E || E->GetKind() != GEK_NarrowLadder) continue;
		const FLOAT Distance = E->DistanceTo(Point);
		if (Distance >= BestDistance) continue;
		BestDistance = Distance;
		Best = static_cast<const GENarrowLadder*>(E);
	}
	// A null Out asks only whether one exists; with none found, Out is left untouched.
	if (!Best || !Out) return Best != nullptr;
	Out[0] = Best->Number;
	Out[1] = static_cast<INT>(Best->ElementFlags);
	Out[2] = Best->Tag.GetIndex();
	const FVector* Points[3] = {&Best->PointA, &Best->PointB, &Best->PointC};
	for (INT p = 0; p < 3; ++p)
	{
		const FLOAT Words[3] = {Points[p]->X, Points[p]->Y, Points[p]->Z};
		// The floats' bits are copied unconverted into Out[3] to Out[11], so Out needs room for
		// twelve INTs.
		std::memcpy(Out + 3 + 3 * p, Words, sizeof(Words));
	}
	return 1;
}

void ULevel::SetGeometryElementState(FName Tag, INT State)
{
	// Any nonzero State, negative ones too, counts as on.
	GeometryTree.SetElementState(Tag, State != 0);
}

void ULevel::SwitchGeometry(FName Name, UBOOL On)
{
	GeometryTree.SetElementState(Name, On);
}
