// What the navigation mesh asks of the level around it: line checks and zones
// for its build and its zone-filtered queries, the level's doors, area points
// and door switches, and the places where a build reports to the designer.
// The level adapter answers from a real level; tests answer from boxes.
#pragma once

#include "engine/Level/NavDoorSwitch.h"

class FString;
class UENavMesh;
class UModel;

// Whether the model's zone table marks zone To as seen from zone From. A zone
// number the table has no row or bit for sees nothing; without a model, nothing.
UBOOL appZoneSeesZone(const UModel* Model, INT From, INT To);

struct FNavLineHit
{
	FVector Location{0.f, 0.f, 0.f};
	FLOAT Time = 1.f; // fraction of the line travelled before the hit
	AActor* Actor = nullptr;
};

class FNavWorld
{
public:
	virtual ~FNavWorld() = default;

	// 1 when something blocks the line from Start to End (Hit then says where).
	virtual UBOOL LineBlocked(FNavLineHit& Hit, const FVector& Start, const FVector& End, const FVector& Extent,
		DWORD TraceFlags, AActor* Source) = 0;
	// The zone number of a point.
	virtual INT ZoneOf(const FVector& P) const = 0;
	// Whether zone To belongs to zone From's connectivity or visibility set;
	// zones the sets cannot hold belong to none.
	virtual UBOOL ZoneConnects(INT From, INT To) const { (void)From; (void)To; return 0; }
	virtual UBOOL ZoneSees(INT From, INT To) const { (void)From; (void)To; return 0; }

	// A problem the level designer must see. A headless build cannot wait on a
	// message box, so the report is logged and the build goes on.
	virtual void Report(const FString& Message);
	virtual void Progress(const FString& Text, INT Done, INT Total) { (void)Text; (void)Done; (void)Total; }

	// --- Doors and the level's actors ------------------------------------------
	virtual UBOOL IsDoor(AActor* Actor) const { (void)Actor; return 0; }
	// The actor whose tag the hit actor's link name holds, or none.
	virtual AActor* LinkedActor(AActor* Actor) const { (void)Actor; return nullptr; }
	virtual UBOOL IsPendingDelete(AActor* Actor) const;
	// Where the level's information points that separate areas stand.
	virtual void AreaSeparatorPoints(TArray<FVector>& Out) const { (void)Out; }
	// The level information's door switches; none in a level without them.
	virtual TArray<FNavDoorSwitch>* DoorSwitches() { return nullptr; }

	// --- What door switches do to the level ---------------------------------------
	virtual void GetPose(AActor* Actor, FVector& Location, FRotator& Rotation) const;
	virtual void SetPose(AActor* Actor, const FVector& Location, const FRotator& Rotation);
	virtual void SetCollision(AActor* Actor, UBOOL On) { (void)Actor; (void)On; }
	// Tears the level's collision hash down and builds it again.
	virtual void RebuildCollision() {}
	virtual void SwitchGeometry(FName Name, UBOOL On) { (void)Name; (void)On; }
	// A door the switch governs goes back to its state (it moves itself).
	virtual void NotifyDoorSwitch(AActor* Door) { (void)Door; }
	// Starts a half-second glide of Actor to its second pose, with its two
	// blocking responses off while it moves.
	virtual void BeginPendingMove(AActor* Actor, const FVector& Location, const FRotator& Rotation)
	{
		SetPose(Actor, Location, Rotation);
	}
	// Every AI controller that plans on Mesh plans again.
	virtual void NotifyNavMeshChanged(UENavMesh* Mesh) { (void)Mesh; }
};
