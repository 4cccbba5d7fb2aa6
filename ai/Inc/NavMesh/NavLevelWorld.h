// The navigation mesh's view of a real level: line checks through the level,
// zones of its BSP model, and the level's actors moved and switched as door
// switches ask.
#pragma once

#include "ai/NavMesh/NavWorld.h"

class ULevel;

class FNavLevelWorld : public FNavWorld
{
public:
	explicit FNavLevelWorld(ULevel& InLevel) : Level(InLevel) {}

	UBOOL LineBlocked(FNavLineHit& Hit, const FVector& Start, const FVector& End, const FVector& Extent, DWORD TraceFlags,
		AActor* Source) override;
	INT ZoneOf(const FVector& P) const override;
	UBOOL ZoneConnects(INT From, INT To) const override;
	UBOOL ZoneSees(INT From, INT To) const override;
	// A door carries bit 0x40000 of its first flag word.
	UBOOL IsDoor(AActor* Actor) const override;
	// A door's frame or handle names its door in its attachment tag.
	AActor* LinkedActor(AActor* Actor) const override;
	// The level's information points marked as area separators.
	void AreaSeparatorPoints(TArray<FVector>& Out) const override;
	void SetPose(AActor* Actor, const FVector& Location, const FRotator& Rotation) override;
	void SetCollision(AActor* Actor, UBOOL On) override;
	void RebuildCollision() override;

	// The level information's switches and pending moves.
	TArray<FNavDoorSwitch>* DoorSwitches() override;
	void SwitchGeometry(FName Name, UBOOL On) override;
	void NotifyDoorSwitch(AActor* Door) override;
	void BeginPendingMove(AActor* Actor, const FVector& Location, const FRotator& Rotation) override;
	void NotifyNavMeshChanged(UENavMesh* Mesh) override;

private:
	ULevel& Level;
};
