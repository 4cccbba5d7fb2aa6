// What a level answers the navigation mesh when it does not say otherwise,
// and the adapter over a real level.
#include "ai/NavMesh/NavLevelWorld.h"
#include "ai/NavMesh/NavMesh.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"
#include "core/Math/CheckResult.h"
#include "engine/Level/Actor.h"
#include "engine/Level/InfoPoint.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"

namespace
{
	// Bit of the first actor flag word that door actors carry.
	constexpr DWORD DOOR_FLAG = 0x40000;
	// Bit of an information point's flags: the point separates two areas.
	constexpr DWORD SEPARATOR_POINT = 0x8;
}

void FNavWorld::Report(const FString& Message)
{
	// The message is passed as an argument, not as the format, so a percent sign in it is printed
	// as it stands.
	GLog->Logf(TEXT("%s"), *Message);
}

UBOOL FNavWorld::IsPendingDelete(AActor* Actor) const
{
	// A null actor counts as going away, so one test covers both cases for the caller.
	return !Actor || Actor->IsPendingDelete();
}

void FNavWorld::GetPose(AActor* Actor, FVector& Location, FRotator& Rotation) const
{
	// For a null actor both outputs keep their old values, so the caller should set them
	// beforehand.
	if (!Actor) return;
	Location = Actor->Location;
	Rotation = Actor->Rotation;
}

void FNavWorld::SetPose(AActor* Actor, const FVector& Location, const FRotator& Rotation)
{
	// Writes the two fields directly, whereas FNavLevelWorld's version goes through the actor's
	// SetLocation and SetRotation.
	if (!Actor) return;
	Actor->Location = Location;
	Actor->Rotation = Rotation;
}

UBOOL FNavLevelWorld::LineBlocked(FNavLineHit& Hit, const FVector& Start, const FVector& End, const FVector& Extent,
	DWORD TraceFlags, AActor* Source)
{
	FCheckResult Result;
	// The level's check returns nonzero when the line is clear, the opposite of this method's
	// answer. It also takes End before Start. Hit is filled only when something blocks.
	if (Level.SingleLineCheck(Result, Source, End, Start, TraceFlags, Extent)) return 0;
	Hit.Location = Result.Location;
	Hit.Time = Result.Time;
	Hit.Actor = Result.Actor;
	return 1;
}

INT FNavLevelWorld::ZoneOf(const FVector& P) const
{
	// Without a model every point is in zone 0.
	if (!Level.Model) return 0;
	return Level.Model->PointRegion(Level.GetLevelInfo(), P).ZoneNumber;
}

UBOOL FNavLevelWorld::ZoneConnects(INT From, INT To) const
{
	// A zone number past the model's records is in no set.
	if (!Level.Model || From < 0 || From >= Level.Model->Zones.Num()) return 0;
	// Only From's own set is read, so the answer for (1, 2) may differ from that for (2, 1).
	return Level.Model->Zones(From).Connectivity.Contains(To);
}

UBOOL appZoneSeesZone(const UModel* Model, INT From, INT To)
{
	// Reads the zone's visibility set, not the connectivity set that ZoneConnects uses. It takes
	// the model itself, so code without an FNavLevelWorld can ask too; a missing model or a From
	// outside the records sees nothing.
	if (!Model || From < 0 || From >= Model->Zones.Num()) return 0;
	return Model->Zones(From).Visibility.Contains(To);
}

UBOOL FNavLevelWorld::ZoneSees(INT From, INT To) const { return appZoneSeesZone(Level.Model, From, To); }

UBOOL FNavLevelWorld::IsDoor(AActor* Actor) const
{
	return Actor && Actor->HasFlag1(DOOR_FLAG);
}

AActor* FNavLevelWorld::LinkedActor(AActor* Actor) const
{
	// An actor without an attach tag is linked to nothing; without this test NAME_None would match
	// the first actor that has no tag.
	if (!Actor || Actor->AttachTag == NAME_None) return nullptr;
	for (INT i = 0; i < Level.Actors.Num(); ++i)
	{
		AActor* Candidate = Level.Actors(i);
		// With several actors of the same tag, the first in the level's list wins. The list is
		// scanned on each call.
		if (Candidate && Candidate->Tag == Actor->AttachTag) return Candidate;
	}
	return nullptr;
}

void FNavLevelWorld::AreaSeparatorPoints(TArray<FVector>& Out) const
{
	for (INT i = 0; i < Level.Actors.Num(); ++i)
	{
		const AEInfoPoint* Point = Cast<AEInfoPoint>(Level.Actors(i));
		// Points are appended; what Out already holds stays, so a caller wanting only these must
		// empty it first.
		if (Point && (Point->PointFlags & SEPARATOR_POINT)) Out.AddItem(Point->Location);
	}
}

void FNavLevelWorld::SetPose(AActor* Actor, const FVector& Location, const FRotator& Rotation)
{
	if (!Actor) return;
	Actor->SetLocation(Location);
	Actor->SetRotation(Rotation);
}

void FNavLevelWorld::SetCollision(AActor* Actor, UBOOL On)
{
	if (Actor) Actor->SetCollision(On);
}

void FNavLevelWorld::RebuildCollision()
{
	// Off first, then on: the reverse order would leave the level's actors without collision.
	Level.SetActorCollision(0);
	Level.SetActorCollision(1);
}

TArray<FNavDoorSwitch>* FNavLevelWorld::DoorSwitches()
{
	ALevelInfo* Info = Level.GetLevelInfo();
	// Points into the level info itself, so changes made through it alter the level. Null when the
	// level has no info, which callers must test.
	return Info ? &Info->DoorSwitches : nullptr;
}

void FNavLevelWorld::SwitchGeometry(FName Name, UBOOL On)
{
	Level.SwitchGeometry(Name, On);
}

void FNavLevelWorld::NotifyDoorSwitch(AActor* Door)
{
	if (Door) Door->ResetState();
}

void FNavLevelWorld::BeginPendingMove(AActor* Actor, const FVector& Location, const FRotator& Rotation)
{
	ALevelInfo* Info = Level.GetLevelInfo();
	if (!Actor) return;
	// The list of pending moves lives in the level info. Without one the actor is put at its end
	// pose at once, and its channel responses stay as they were.
	if (!Info)
	{
		SetPose(Actor, Location, Rotation);
		return;
	}
	// The gliding actor blocks nothing on the way.
	Actor->ChannelResponse[0] = 0;
	Actor->ChannelResponse[2] = 0;
	FNavPendingMove Move;
	Move.Actor = Actor;
	// The start pose is taken now, and the actor is not moved here. The record holds both ends of
	// the move, and whoever works through PendingMoves has to carry it out.
	Move.StartLocation = Actor->Location;
	Move.StartRotation = Actor->Rotation;
	Move.EndLocation = Location;
	Move.EndRotation = Rotation;
	Info->PendingMoves.AddItem(Move);
}

void FNavLevelWorld::NotifyNavMeshChanged(UENavMesh* Mesh)
{
	if (ALevelInfo* Info = Level.GetLevelInfo()) Info->NotifyNavMeshChanged(Mesh);
}
