// UHkLevelData: the level's physics data. It owns the level's kit world,
// advances it in fixed steps of 1/60 s from the level's tick and carries the
// results back into the engine: simulated bodies move their actors, bodies
// placed by hand this frame lose their velocities.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "core/Math/Matrix.h"
#include "core/Math/Vector.h"
#include "physics/World/HkScene.h"

#include <functional>
#include <string>

class AActor;
class ULevel;
class KitWorld;
class KitRigidBody;
class KitReferenced;

// The fixed step, 1/60 as a 32-bit float; below the threshold a frame's time waits for the next.
constexpr FLOAT HK_STEP_SECONDS = 0.016666668f;
constexpr FLOAT HK_STEP_THRESHOLD = 0.015f;
constexpr INT HK_MAX_RAGDOLLS = 3;
// The actor's collision-response byte the world build reads, and what it asks for:
// the actor's own mesh (or brush), or its simple collision mesh.
constexpr INT HK_PHYSICS_CHANNEL = 1;
constexpr BYTE HK_RESPONSE_OwnMesh = 3;
constexpr BYTE HK_RESPONSE_SimpleMesh = 4;

class UHkLevelData : public UObject
{
	DECLARE_CLASS(UHkLevelData, UObject, 0, Engine)

	KitWorld* World = nullptr; // one counted reference while set
	FLOAT SimulatedTime = 0.f;
	FLOAT StepAccumulator = 0.f;
	INT NextSystemGroup = 0;
	TArray<AActor*> RigidBodyActors;
	TArray<AActor*> RagdollActors;
	TArray<AActor*> KeyframedActors;
	TArray<FHkScene> Scenes;

	void StepPhysicsWorld(FLOAT DeltaSeconds);
	void AddRigidBodyActor(AActor* Actor);
	void RemoveRigidBodyActor(AActor* Actor);
	void AddRagdollActor(AActor* Actor);
	void RemoveRagdollActor(AActor* Actor);
	void AddKeyframedActor(AActor* Actor);
	KitRigidBody* GetWorldFixedBody() const;
	// Bytes the kit reports in use: its first and third counters.
	virtual QWORD GetKitMemoryUsage() const;
	// Takes the world (adopting the caller's reference), releasing the one before with its listeners.
	void SetWorld(KitWorld* NewWorld);

	// A new world with the build's settings and filter, then the level's static collision.
	void BuildPhysicsWorld(ULevel* Level);
	// The level's BSP as one fixed mesh body, then the static colliding actors'
	// brushes and meshes, one body each; writes "PhyskitBuild.log" into the log folder.
	void BuildLevelCollision(ULevel* Level);
	// Each static, colliding actor without a physics object, in list order; Line logs what was added.
	void BuildStaticActorCollision(ULevel* Level, const std::function<void(const std::string&)>& Line);
	// One fixed triangle-mesh body of engine-space vertices placed by Transform.
	void AddStaticMesh(const TArray<FVector>& Vertices, const TArray<INT>& Indices, const FMatrix& Transform);

	// Scene records, by 1-based index; an index below 1 searches every record in order.
	INT AddScene(const FString& Name);
	KitRigidBody* FindSceneBody(const FString& Name, INT SceneIndex) const;
	KitReferenced* FindSceneConstraint(const FString& Name, INT SceneIndex) const;
	void SetSceneBodyTag(const KitRigidBody* Body, INT Tag, INT SceneIndex);
	void SetSceneConstraintTag(const KitReferenced* Constraint, INT Tag, INT SceneIndex);
	KitRigidBody* FindSceneBodyByTag(INT Tag, INT SceneIndex) const;
	// Engine units; an empty box outside 1..count.
	FBox GetSceneBounds(INT SceneIndex);
	void ClearScene(INT SceneIndex);
	// A physics scene file's bodies and constraints as a new record in the level's world, under
	// the name given, optionally mirrored across the XZ plane; a name already loaded is copied
	// instead. The new record's index, the record count when the file held one body or none,
	// or -1 when the file (also under "..\PhyskitData\") cannot be read or there is no world.
	INT LoadSceneFile(const FString& FileName, UBOOL bConvert);
	// A copy of a record's bodies and constraints, sharing its filter words; the new index.
	INT CopyScene(INT SceneIndex);

	// The base data, the next system group, the actor lists (the hand-placed one from
	// version 70), the scene records, the simulated time and (from 70) the accumulator.
	void Serialize(FArchive& Ar) override;

	// Appends the world's block to the named file (a map or a save); false when nothing was written.
	UBOOL SavePhysicsWorld(const TCHAR* FileName);
	// Adopts a world that a file read left pending.
	void PostLoad() override;
	void Destroy() override;
};
