// Actors for the actor-family tests: one that records the script events it is
// sent (and can run a step as its "script"), and a level with level information.
#pragma once

#include "FakeLevel.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"

#include <functional>
#include <string>
#include <vector>

struct FRecordedEvent
{
	std::string Name;
	AActor* Receiver;
	AActor* Other;
};

// Events of every test actor, in the order they were delivered.
std::vector<FRecordedEvent>& RecordedEvents();

class ATestEventActor : public AActor
{
	DECLARE_CLASS(ATestEventActor, AActor, 0, EngineTest)
	std::function<void(ATestEventActor*, const std::string&, AActor*)> Script;
	void DeliverEvent(FName Event, void* Parms) override;
};

class ATestEventPawn : public APawn
{
	DECLARE_CLASS(ATestEventPawn, APawn, 0, EngineTest)
	void DeliverEvent(FName Event, void* Parms) override;
};

class ATestEventController : public AController
{
	DECLARE_CLASS(ATestEventController, AController, 0, EngineTest)
	void DeliverEvent(FName Event, void* Parms) override;
};

// A fake level with its level information (play begun) and a floor at Z 0.
struct FActorWorld
{
	UFakeLevel* Level;
	ALevelInfo* Info;
	FActorWorld();
	~FActorWorld();
	template <class T> T* Spawn(const FVector& Location = FVector(0, 0, 0))
	{
		T* Actor = ConstructObject<T>(T::StaticClass(), Level);
		Level->Adopt(Actor);
		Actor->Location = Location;
		Actor->AttachBoneIndex = INDEX_NONE;
		return Actor;
	}
};
