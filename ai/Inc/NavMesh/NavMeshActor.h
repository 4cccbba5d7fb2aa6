// ANavMeshActor: the placed actor that owns a level's navigation mesh. Its
// static mesh holds the triangles as the level designer edits them (the
// same vertex indices as the mesh's), and the mesh is made ready for play
// when the actor is loaded.
#pragma once

#include "engine/Level/StaticMeshActor.h"

class FNavLevelWorld;
class ULevel;
class UENavMesh;

class ANavMeshActor : public AStaticMeshActor
{
	DECLARE_CLASS(ANavMeshActor, AStaticMeshActor, 0, Engine)
	void StaticConstructor();

public:
	// Actors the actor's traces with trace flag 0x2000 pass through.
	TArray<AActor*> TraceIgnoreList;
	UENavMesh* NavMesh = nullptr;

	// The mesh is read before the actor's post-load step needs it.
	void Serialize(FArchive& Ar) override;
	// The mesh learns its owner and gets ready for play (warnings outside the editor).
	void PostLoad() override;
	void Destroy() override;
	// The level's door switches that edit this actor's mesh go with it.
	void OnDestroyActor() override;
	INT GetTraceCollisionMode(AActor* Tested, DWORD QueryFlags) override;
	void ApplyNavDoorSwitch(FNavDoorSwitch& Switch, INT Quiet) override;

	// In the editor: the BSP leaves around the mesh's vertices, each once.
	void GetNavMeshLeaves(TArray<INT>& Out);
	// Makes this actor the owner of Mesh, as the editor does when it places one.
	void TakeNavMesh(UENavMesh* Mesh);

private:
	// The level as the mesh's zone queries and door switches see it.
	FNavLevelWorld* LevelWorld = nullptr;
	FNavLevelWorld* World();
	ULevel* OwnLevel() const;
};
