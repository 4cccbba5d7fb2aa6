// The level physics the engine calls: installed when the program starts, it
// steps each level's physics data and makes, places and removes actor bodies.
#include "engine/Level/LevelPhysics.h"

#include "physics/Bodies/HkActorBody.h"
#include "physics/World/HkLevelData.h"

#include "engine/Level/Level.h"

namespace
{
	class FHkLevelPhysics : public FLevelPhysics
	{
	public:
		void StepLevel(ULevel* Level, FLOAT DeltaSeconds) override
		{
			if (UHkLevelData* Data = Level ? Cast<UHkLevelData>(Level->PhysicsData) : nullptr) Data->StepPhysicsWorld(DeltaSeconds);
		}
		void InitBody(AActor* Actor) override { appHkInitBody(Actor, 0); }
		void SetBodyTransform(AActor* Actor) override { appHkSetBodyTransform(Actor); }
		void TermBody(AActor* Actor) override { appHkTermBody(Actor); }
	};

	FHkLevelPhysics GHkLevelPhysics;
	const bool GInstalled = (GLevelPhysics = &GHkLevelPhysics, true);
}
