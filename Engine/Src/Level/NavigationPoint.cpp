// Navigation points at path-building time: which other points a point may
// link to, the reach specs it builds with the scout, the pruning of specs a
// chain of easier ones replaces, settling onto the floor, and the player
// start's check that a pawn fits there.
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/ReachPath.h"
#include "engine/World/TraceFlags.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"
#include "core/Math/CheckResult.h"

#include <cmath>

namespace
{
	// Points farther apart than this are never linked.
	constexpr FLOAT MAX_PATH_DISTANCE_SQUARED = 2560000.f;
	// The value is a squared distance, so the spacing warning starts at about 8.5 units.
	constexpr FLOAT MIN_POINT_SPACING_SQUARED = 72.f;
	// Serves two tests: how near a ladder a point must lie, and the least height difference
	// between two points joined by that ladder.
	constexpr FLOAT LADDER_REACH = 200.f;
	// A chain replaces a direct spec while it is less than this much longer.
	constexpr FLOAT PRUNE_SLACK = 1.2f;
	constexpr INT REACH_LadderPath = 0x40;
	constexpr INT REACH_BlockedPath = 0x80;
	constexpr INT REACH_ForcedPath = 0x100;
	// Alternate paths deeper than this are not looked for (a cycle of zero-length specs would never end).
	constexpr INT MAX_ALTERNATE_DEPTH = 64;

	enum { WARN_Error = 0, WARN_Warning = 1 };
	void PathWarning(ANavigationPoint* Point, INT Severity, const TCHAR* Text)
	{
		if (GWarn) GWarn->Logf(NAME_Warning, TEXT("%s (%s): %s"), Point->GetName(), Severity == WARN_Error ? TEXT("error") : TEXT("warning"), Text);
	}

	UBOOL IsPlaceable(const AActor* Actor) { return !(Actor->GetClass()->ClassFlags & CLASS_Abstract); }

	// NAME_None marks an unused slot and is skipped, so that an empty slot cannot match a point
	// that has no name.
	UBOOL NamedIn(const FName (&Names)[4], FName Name)
	{
		for (const FName& N : Names)
			if (N != NAME_None && N == Name) return 1;
		return 0;
	}

	// The spec is created beside the level, in the level's own outer, and falls back to the
	// transient package when there is no such outer.
	UReachSpec* NewSpec(ANavigationPoint* Point)
	{
		UObject* Outer = Point->Level && Point->Level->GetOuter() ? Point->Level->GetOuter() : static_cast<UObject*>(GTransientPackage);
		return ConstructObject<UReachSpec>(UReachSpec::StaticClass(), Outer);
	}

}

// Returns 0 when the scout may test the link, 1 when it is ruled out, and 2 when the other point's
// name is listed as blocked. The direction and distance tests run first, so a blocked name more
// than 1600 units away gives 1 and leaves no blocked spec behind.
INT ANavigationPoint::CheckPathTo(ANavigationPoint* Other)
{
	if (HasNavFlag(NPF_OneWayPath) && ((Other->Location - Location) | Rotation.Vector()) <= 0.f) return 1;
	if ((Other->Location - Location).SizeSquared() > MAX_PATH_DISTANCE_SQUARED) return 1;
	if (NamedIn(BlockedPathNames, Other->GetFName())) return 2;
	return 0;
}

// Builds the specs from this point to the others, choosing the first case that applies: blocked by
// name, shared ladder, forced by name, then a scout test. A result of 1 from CheckPathTo rules out
// just the scout test; ladder and forced links are still made at that range.
void ANavigationPoint::AddReachSpecs(APawn* Scout, UBOOL bOnlyChanged)
{
	// A full build marks this point as changed, which lets each pair through the filter in the
	// loop. An incremental build keeps a pair when at least one of its ends is marked.
	if (!bOnlyChanged) NavFlags |= NPF_PathsChanged;
	if (!Base && IsPlaceable(this) && !HasNavFlag(NPF_NotBased) && HasNavFlag(NPF_MustBeBased))
		PathWarning(this, WARN_Error, TEXT("Navigation point not on valid base, or too close to steep slope"));
	if (Region.ZoneNumber == 0) PathWarning(this, WARN_Error, TEXT("Navigation point imbedded in level geometry"));
	if (!Level) return;

	// One spare spec is reset and reused for candidate after candidate. It is replaced by a new
	// one once it has been stored in OutPaths, since the stored object must not be written again.
	UReachSpec* Spec = NewSpec(this);
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		ANavigationPoint* D = Level->Actors(i) && Level->Actors(i)->IsA(ANavigationPoint::StaticClass()) ? static_cast<ANavigationPoint*>(Level->Actors(i)) : nullptr;
		if (!D || D == this || D->IsPendingDestroy() || D->HasNavFlag(NPF_NoAutoConnect)) continue;
		if (!HasNavFlag(NPF_PathsChanged) && !D->HasNavFlag(NPF_PathsChanged)) continue;
		const FLOAT DistanceSquared = (D->Location - Location).SizeSquared();
		if (DistanceSquared < MIN_POINT_SPACING_SQUARED && IsPlaceable(D))
			PathWarning(this, WARN_Warning, TEXT("May be too close to other navigation points"));
		const INT Check = CheckPathTo(D);
		Spec->Init();
		UBOOL bMade = 0;
		if (Check == 2)
		{
			Spec->Start = this;
			Spec->End = D;
			// A blocked link is stored as a spec of its own, with its size and distance left as
			// Init set them.
			Spec->ReachFlags = REACH_BlockedPath;
			bMade = 1;
		}
		else if (HasNavFlag(NPF_LadderPoint) && D->HasNavFlag(NPF_LadderPoint))
		{
			// The lookup fills twelve integers, of which the first identifies the ladder here. Two
			// ladder points that do not share one get no spec at all, because the forced and scout
			// branches below are skipped for such a pair.
			INT Mine[12], Theirs[12];
			if (Level->FindNearestNarrowLadder(Mine, Location, LADDER_REACH) && Level->FindNearestNarrowLadder(Theirs, D->Location, LADDER_REACH)
				&& Mine[0] == Theirs[0] && std::fabs(D->Location.Z - Location.Z) > LADDER_REACH)
			{
				LadderRef = Mine[0];
				// Linking a ladder also changes this point itself: collision goes on and the
				// radius grows to at least 125.
				SetCollision(1);
				if (CollisionRadius < 125.f) CollisionRadius = 125.f;
				(D->Location.Z > Location.Z ? D : this)->NavFlags |= NPF_LadderTop;
				Spec->Start = this;
				Spec->End = D;
				Spec->CollisionRadius = 36;
				Spec->CollisionHeight = 92;
				Spec->ReachFlags = REACH_LadderPath;
				// A ladder costs four times its length, so points 300 units apart get a distance
				// of 1200 and route costs lean towards other ways.
				Spec->Distance = 4 * static_cast<INT>(std::sqrt(DistanceSquared));
				bMade = 1;
			}
		}
		else if (NamedIn(ForcedPathNames, D->GetFName()))
		{
			// A forced link gets a fixed size and its straight distance without asking the scout,
			// so it exists even where the scout could not walk.
			Spec->Start = this;
			Spec->End = D;
			Spec->CollisionRadius = 36;
			Spec->CollisionHeight = 92;
			Spec->ReachFlags = REACH_ForcedPath;
			Spec->Distance = static_cast<INT>(std::sqrt(DistanceSquared));
			bMade = 1;
		}
		else if (Check == 0 && Scout)
			bMade = Spec->DefineBetween(this, D, Scout);
		if (!bMade) continue;
		OutPaths.AddItem(Spec);
		Spec = NewSpec(this);
	}
}

void APlayerStart::AddReachSpecs(APawn* Scout, UBOOL bOnlyChanged)
{
	ANavigationPoint::AddReachSpecs(Scout, bOnlyChanged);
	if (!Scout || !Level) return;
	// The size has to be set before the move, because the move is what tests whether a body of
	// this size fits at the start.
	Scout->SetCollisionSize(36.f, 88.f, 1);
	if (!Level->FarMoveActor(Scout, Location, 1)) PathWarning(this, WARN_Error, TEXT("PlayerStart is not useable"));
}

// Sweeps a thin box down by two collision heights and rests the point on a floor flatter than
// about 45 degrees. A hit at Z 100 with a CollisionHeight of 50 puts the centre at 149, sunk by
// one unit. A pawn underneath can set the height but does not become the base; with no usable
// floor the base is cleared.
void ANavigationPoint::SnapToFloor()
{
	if (Region.ZoneNumber == 0 || !Level) return;
	const FLOAT R = CollisionRadius < 36.f ? CollisionRadius : 36.f;
	FCheckResult Hit(1.f);
	Level->SingleLineCheck(Hit, this, Location - FVector(0, 0, 2.f * CollisionHeight), Location, 0x10008, FVector(R, R, 1.f));
	AActor* Found = Hit.Actor && Hit.Actor->IsPawnActor() ? nullptr : Hit.Actor;
	if (Hit.Time < 1.f && Hit.Normal.Z > 0.707f)
		Level->FarMoveActor(this, FVector(Hit.Location.X, Hit.Location.Y, Hit.Location.Z + CollisionHeight - 1.f), 0, 1);
	else
		Found = nullptr;
	SetBase(Found, Hit.Normal, 1);
}

void ANavigationPoint::ClearPaths()
{
	NextNavPoint = NextOpen = PrevOpen = RoutePrev = nullptr;
	OutPaths.Empty();
}

INT ANavigationPoint::PruneReachSpecs()
{
	INT Pruned = 0;
	for (INT i = 0; i < OutPaths.Num(); ++i)
	{
		UReachSpec* I = OutPaths(i);
		if (!I || !I->End) continue;
		for (INT j = 0; j < OutPaths.Num(); ++j)
		{
			UReachSpec* J = OutPaths(j);
			if (j == i || !J || J->ExtraFlag || !J->End) continue;
			if (*J <= *I && J->End->FindAlternatePath(I, J->Distance))
			{
				I->ExtraFlag = 1;
				++Pruned;
				break;
			}
		}
	}
	RemovePrunedSpecs();
	return Pruned;
}

// Depth-first search from this point to the end of Spec, where Accumulated is the length walked so
// far. Each link used must be no harder than Spec and keep the total under the allowance.
UBOOL ANavigationPoint::FindAlternatePath(UReachSpec* Spec, INT Accumulated, INT Depth)
{
	if (!Spec || !Spec->Start || !Spec->End || Depth > MAX_ALTERNATE_DEPTH) return 0;
	const FVector Dir = Spec->End->Location - Spec->Start->Location;
	const FLOAT Allowed = static_cast<FLOAT>(Spec->Distance) * PRUNE_SLACK;
	for (INT i = 0; i < OutPaths.Num(); ++i)
	{
		UReachSpec* R = OutPaths(i);
		// The first unpruned spec that leads straight to the end settles the answer, yes or no;
		// longer ways from here are then not tried.
		if (R && !R->ExtraFlag && R->End == Spec->End && ((Spec->End->Location - Location) | Dir) >= 0.f)
			return Allowed > static_cast<FLOAT>(Accumulated + R->Distance) && *R <= *Spec;
	}
	for (INT i = 0; i < OutPaths.Num(); ++i)
	{
		UReachSpec* R = OutPaths(i);
		if (!R || R->ExtraFlag || R->Distance <= 0 || !R->End) continue;
		if (!(Allowed > static_cast<FLOAT>(Accumulated + R->Distance)) || !(*R <= *Spec)) continue;
		ANavigationPoint* N = R->End;
		// Steps that lead backwards against the direct line, or return to its start, are refused,
		// which keeps the search from wandering.
		if (((N->Location - Location) | Dir) < 0.f || N == Spec->Start) continue;
		if (N->FindAlternatePath(Spec, Accumulated + R->Distance, Depth + 1)) return 1;
	}
	return 0;
}

void ANavigationPoint::RemovePrunedSpecs()
{
	// Runs from the back because a removal shifts the later entries down.
	for (INT i = OutPaths.Num() - 1; i >= 0; --i)
		if (OutPaths(i) && OutPaths(i)->ExtraFlag) OutPaths.Remove(i);
	if (OutPaths.Max() > 2 * OutPaths.Num() + 4) OutPaths.Shrink();
}

void ANavigationPoint::OnDestroyActor()
{
	if (LevelInfo)
	{
		// Link holds the address of the pointer that leads to the current point, so unlinking the
		// head and unlinking a middle entry are the same assignment. The step limit ends the walk
		// if the list loops.
		ANavigationPoint** Link = &LevelInfo->FirstNavPoint;
		for (INT Walked = 0; *Link && Walked < 1000000; ++Walked)
		{
			if (*Link == this)
			{
				*Link = NextNavPoint;
				break;
			}
			Link = &(*Link)->NextNavPoint;
		}
	}
	// Cleared after the unlinking, which still needs it to join the neighbours.
	NextNavPoint = nullptr;
	AActor::OnDestroyActor();
}

void APlayerStart::OnDestroyActor()
{
	UnregisterStart();
}

// Also runs the parent's destruction, which is why OnDestroyActor calls nothing else. The list
// head is changed only if it names this start.
void APlayerStart::UnregisterStart()
{
	// The actor's own part lets go of the level: what it knew is kept for the list.
	ULevel* OwnLevel = Level;
	ALevelInfo* Info = LevelInfo ? LevelInfo : (Level ? Level->GetLevelInfo() : nullptr);
	ANavigationPoint::OnDestroyActor();
	if (!Info || Info->PlayerStartList != this) return;
	// The list is headed by the first live start of the level's actors: the
	// next one takes over, so that the head never names a destroyed start.
	Info->PlayerStartList = nullptr;
	if (!OwnLevel) return;
	for (INT i = 0; i < OwnLevel->Actors.Num(); ++i)
		if (APlayerStart* Start = Cast<APlayerStart>(OwnLevel->Actors(i)); Start && Start != this && !Start->IsPendingDestroy())
		{
			Info->PlayerStartList = Start;
			break;
		}
}

INT ANavigationPoint::eventSpecialCost(APawn* Pawn)
{
	// The block is laid out as the script function expects it, argument first and result after it.
	// The result starts at 0, so an event that writes nothing costs nothing extra.
	struct { APawn* Pawn; INT ReturnValue; } P{Pawn, 0};
	RaiseEvent(FName(TEXT("SpecialCost")), &P);
	return P.ReturnValue;
}

void ANavigationPoint::eventSuggestMovePreparation(APawn* Pawn)
{
	struct { APawn* Pawn; } P{Pawn};
	RaiseEvent(FName(TEXT("SuggestMovePreparation")), &P);
}
