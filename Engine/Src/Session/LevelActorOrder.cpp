/*
 * Reorders a level's actor list into two fixed head slots, static placement kinds, other statics,
 * static lights and then the dynamic actors, and reports where each static group ends. Grouping is
 * stable: within a group the actors keep their earlier order. Unless the mode keeps the dynamic
 * order, that last part is rebuilt by pulling owners and a pawn's controller in just before the
 * actor being added. Null entries are dropped on the way.
 */
#include "engine/Session/LevelActorOrder.h"

#include "engine/Level/Level.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Info.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/SmallActors.h"

namespace
{
	constexpr DWORD SortFlag2PlacementKind = 0x00020000;
	constexpr BYTE SortDrawTypeBrush = 3;

	// The static kinds that lead the list: they describe the map's layout.
	UBOOL SortIsPlacementKind(AActor* A)
	{
		return A->IsA(AInfo::StaticClass()) || A->IsA(ANavigationPoint::StaticClass()) || A->IsA(ABrush::StaticClass())
			|| (A->Brush && A->DrawType == SortDrawTypeBrush) || A->HasFlag2(SortFlag2PlacementKind)
			|| A->IsA(ACamera::StaticClass()) || A->IsA(AKeypoint::StaticClass());
	}

	void SortAddOnce(TArray<AActor*>& List, AActor* A)
	{
		if (List.FindItemIndex(A) == INDEX_NONE) List.AddItem(A);
	}

	// Owners outermost first, then a pawn's controller, then the actor.
	void SortAddWithOwners(TArray<AActor*>& Fresh, AActor* A, ALevelInfo* Info)
	{
		TArray<AActor*> Chain;
		// The walk ends at the level information, a static owner, one already placed, or one met
		// before in this chain, so a ring of owners cannot loop forever. For A owned by B owned by
		// C, Chain holds B, C and is added backwards: C, B, then A.
		for (AActor* O = A->Owner; O && O != Info && !O->HasFlag1(AF1_Static) && Fresh.FindItemIndex(O) == INDEX_NONE
			&& Chain.FindItemIndex(O) == INDEX_NONE; O = O->Owner)
			Chain.AddItem(O);
		for (INT i = Chain.Num() - 1; i >= 0; --i) SortAddOnce(Fresh, Chain(i));
		if (A->HasFlag2(AF2_IsPawn))
			if (APawn* P = Cast<APawn>(A); P && P->Controller) SortAddOnce(Fresh, P->Controller);
		SortAddOnce(Fresh, A);
	}
}

FLevelActorBoundaries appSortLevelActors(ULevel* Level, INT Mode)
{
	FLevelActorBoundaries B;
	if (!Level) return B;
	TArray<AActor*>& Actors = Level->Actors;
	TArray<AActor*> Sorted;
	// These slots keep their place whatever their flags. With five actors, slots 0 and 1 are
	// copied and grouping starts at slot 2.
	const INT Head = Actors.Num() < 2 ? Actors.Num() : 2;
	for (INT i = 0; i < Head; ++i)
		if (Actors(i)) Sorted.AddItem(Actors(i));

	enum EGroup { StaticKinds, StaticOthers, StaticLights, Lights, Others, GroupCount };
	TArray<AActor*> Groups[GroupCount];
	for (INT i = Head; i < Actors.Num(); ++i)
	{
		AActor* A = Actors(i);
		if (!A) continue;
		const UBOOL Static = A->HasFlag1(AF1_Static), Light = A->HasFlag1(AF1_IsLight);
		// The placement test runs only for statics that are not lights, so a static light that is
		// also a placement kind lands in StaticLights.
		const EGroup G = Static ? (Light ? StaticLights : (SortIsPlacementKind(A) ? StaticKinds : StaticOthers)) : (Light ? Lights : Others);
		Groups[G].AddItem(A);
	}
	auto Append = [&Sorted](const TArray<AActor*>& From) { for (INT i = 0; i < From.Num(); ++i) Sorted.AddItem(From(i)); };
	Append(Groups[StaticKinds]);
	B.StaticKindsEnd = Sorted.Num();
	Append(Groups[StaticOthers]);
	B.StaticOthersEnd = Sorted.Num();
	Append(Groups[StaticLights]);
	B.FirstDynamicActor = Sorted.Num();
	Append(Groups[Lights]);
	Append(Groups[Others]);

	if (Mode != ACTORSORT_KeepDynamicOrder)
	{
		ALevelInfo* Info = Level->GetLevelInfo();
		TArray<AActor*> Fresh;
		for (INT i = B.FirstDynamicActor; i < Sorted.Num(); ++i) SortAddWithOwners(Fresh, Sorted(i), Info);
		// An owner found in the dynamic part moved ahead; one from outside it is not taken twice.
		TArray<AActor*> Head2;
		// The part before the dynamic actors is copied unchanged, so the boundaries measured above
		// still hold after the rebuild.
		for (INT i = 0; i < B.FirstDynamicActor; ++i) Head2.AddItem(Sorted(i));
		for (INT i = 0; i < Fresh.Num(); ++i)
			if (Head2.FindItemIndex(Fresh(i)) == INDEX_NONE) Head2.AddItem(Fresh(i));
		Sorted = Head2;
	}
	Actors.Empty();
	for (INT i = 0; i < Sorted.Num(); ++i) Actors.AddItem(Sorted(i));
	Level->FirstDynamicActor = B.FirstDynamicActor;
	if (Mode == ACTORSORT_KeepDynamicOrder)
		for (INT i = 0; i < Actors.Num(); ++i) Actors(i)->ResetRenderData();
	return B;
}
