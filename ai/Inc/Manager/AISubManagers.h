// Three of the helpers the AI manager drives every frame (the view-scoring
// manager is the gameplay rules'): changed actors, barks and reaction actors.
#pragma once

#include "ai/Manager/Barks.h"
#include "ai/Manager/ChangedActors.h"
#include "core/Object/UnObject.h"

#include <memory>

class AEAIController;
class AESRA;
class ALevelInfo;
class ULevel;

class UEAISubManager : public UObject
{
	DECLARE_CLASS(UEAISubManager, UObject, 0, Tessera)

public:
	INT Updates = 0;
	virtual void Update(FLOAT DeltaSeconds) { (void)DeltaSeconds; ++Updates; }
};

// Schedules and plays the level's NPC barks after every actor ticked.
class UEBarkManager : public UEAISubManager
{
	DECLARE_CLASS(UEBarkManager, UEAISubManager, 0, Tessera)

public:
	FBarks Barks;
	ULevel* Level = nullptr;
	// Owner of the bark table; the manager reads the table there before each use.
	ALevelInfo* LevelInfo = nullptr;
	// Answers for the level's pawns and voices; tests put their own here.
	FBarkWorld* World = nullptr;

	void Update(FLOAT DeltaSeconds) override;
	void Serialize(FArchive& Ar) override;
	FBarkWorld* GetWorld();

private:
	std::unique_ptr<FBarkWorld> LevelWorld;
};

// The changed-actor record of the level's AI manager (its helpers made when
// it has none yet); none in a level without an AI manager.
FChangedActors* appLevelChangedActors(ULevel* Level);
// An actor of the level has changed, raising Code, by Responsible's hand, or
// is back as it was: the level's NPCs may notice the change.
void appMarkChangedInLevel(AActor* Actor, BYTE Code, AActor* Responsible);
void appClearChangedInLevel(AActor* Actor);

// Examines one changed actor of the level per AI manager tick.
class UEChangedActorManager : public UEAISubManager
{
	DECLARE_CLASS(UEChangedActorManager, UEAISubManager, 0, Tessera)

public:
	FChangedActors Changes;
	// The level whose actors are examined; without one a pass does nothing.
	ULevel* Level = nullptr;
	// Answers for the level's actors; tests put their own world here.
	FChangedActorWorld* World = nullptr;

	void Update(FLOAT DeltaSeconds) override;
	void Serialize(FArchive& Ar) override;
	FChangedActorWorld* GetWorld();

private:
	std::unique_ptr<FChangedActorWorld> LevelWorld;
};

// The level's reaction actors: which one an NPC may use, and, one actor a
// frame, whether a player can see it.
class UESRAManager : public UEAISubManager
{
	DECLARE_CLASS(UESRAManager, UEAISubManager, 0, Tessera)

public:
	TArray<AESRA*> ReactionActors;
	INT UpdateCursor = 0;
	ULevel* Level = nullptr;

	INT Add(AESRA* Actor);
	void Remove(AESRA* Actor);
	AESRA* FindFor(AEAIController* Controller);
	// An NPC idle for more than a second and playing no scene starts one of
	// a reaction actor near it, when the actor's standing point is on its mesh.
	AESRA* OfferScene(AEAIController* Controller, FLOAT Now);
	void UpdateNext(const TArray<AActor*>& Viewers);
	void Update(FLOAT DeltaSeconds) override;
	void Serialize(FArchive& Ar) override;
};
