// What the level information passes on to the NPCs, the players' missions,
// the doors and the map: the level's notices that the classes above the game
// library carry out.
#include "gameplay/Rules/TesseraLevelInfo.h"

#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Rules/LevelMapLink.h"
#include "game/Rules/TesseraLevelGameplay.h"

// Walks the actors instead of following the pawn's own controller link, so each non-player
// controller that points at this pawn is flagged.
void ATesseraLevelInfo::FlagControllersOfPawn(APawn* Pawn)
{
	if (!Level || !Pawn) return;
	FTesseraLevelGameplay& Gameplay = appTesseraLevelGameplay();
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AController* C = Cast<AController>(Level->Actors(i));
		if (C && !C->IsA(APlayerController::StaticClass()) && C->Pawn == Pawn) Gameplay.FlagAIController(C, Pawn);
	}
}

void ATesseraLevelInfo::NotifyActorChanged(AActor* Actor)
{
	appTesseraLevelGameplay().NotifyActorChanged(this, Actor);
}

void ATesseraLevelInfo::AddStatisticForAllPlayers(BYTE Kind, UObject* Object)
{
	TArray<APlayerController*> Players;
	GetPlayerControllers(Players);
	for (APlayerController* C : Players) appTesseraLevelGameplay().AddStatistic(C, Kind, Object);
}

// The result is held in the member as well as returned, since Serialize reports that member to the
// collector. Another call replaces the manager held before.
UObject* ATesseraLevelInfo::CreateGlobalMissionManager()
{
	GlobalMissionManager = appTesseraLevelGameplay().CreateGlobalMissionManager(this);
	return GlobalMissionManager;
}

INT ATesseraLevelInfo::StartHacking(APlayerController* Controller, UObject* Object, INT Extra)
{
	if (!Controller || !Object) return 0;
	// HackRecordOf adds the record here if the object has none, which is what lets
	// CountHackAttempt find it afterwards.
	return appTesseraLevelGameplay().StartHacking(Controller, Object, HackRecordOf(Object), Extra);
}

void ATesseraLevelInfo::RevealOnMap(INT Key)
{
	if (MapSystem) appTesseraLevelGameplay().RevealOnMap(MapSystem, Key);
}

void ATesseraLevelInfo::UpdateMapPlayerZone()
{
	const FLevelMapLink* Link = appLevelMapLinkSlot();
	if (!MapSystem || !Link || !Link->SetPlayerZone) return;
	const APawn* Pawn = FirstPlayerPawn();
	UObject* Zone = Pawn ? Pawn->Region.Zone : nullptr;
	// The link is called only on a change. Leaving the last level without a pawn counts as one too
	// and sends a null zone. While the map or the link is absent the stored zone stays as it was,
	// so the change is sent once both are there.
	if (Zone == MapPlayerZone) return;
	MapPlayerZone = Zone;
	Link->SetPlayerZone(MapSystem, Zone);
}

// Several doors may share one linked object: LinkedDoors then holds each door, DoorLinkedObjects
// the object once. A negative FirstDynamicActor starts the walk at 0.
void ATesseraLevelInfo::GatherDoorLinks()
{
	LinkedDoors.Empty();
	DoorLinkedObjects.Empty();
	if (!Level) return;
	FTesseraLevelGameplay& Gameplay = appTesseraLevelGameplay();
	for (INT i = Level->FirstDynamicActor < 0 ? 0 : Level->FirstDynamicActor; i < Level->Actors.Num(); ++i)
	{
		AActor* Door = Level->Actors(i);
		AActor* Linked = Door ? Gameplay.DoorLinkedObject(Door) : nullptr;
		if (!Linked) continue;
		LinkedDoors.AddItem(Door);
		DoorLinkedObjects.AddUniqueItem(Linked);
	}
}

// Works in two passes whose order matters: the first gives every linked object the same flag, the
// second clears it where a door is not closed. An object shared by two doors therefore loses its
// flag as soon as one is open. One player in control mode 2 clears all the flags, and the doors
// are not asked.
void ATesseraLevelInfo::UpdateDoorLinks()
{
	if (!DoorLinkedObjects.Num()) return;
	FTesseraLevelGameplay& Gameplay = appTesseraLevelGameplay();
	TArray<APlayerController*> Players;
	GetPlayerControllers(Players);
	UBOOL bAnyInMode2 = 0;
	for (APlayerController* C : Players)
		if (AEPlayerController* P = Cast<AEPlayerController>(C)) bAnyInMode2 |= P->ControlMode == 2;
	for (INT i = 0; i < DoorLinkedObjects.Num(); ++i)
		if (DoorLinkedObjects(i)) Gameplay.SetDoorLinkFlag(DoorLinkedObjects(i), !bAnyInMode2);
	if (bAnyInMode2) return;
	// A linked object stays usable exactly while its door is closed.
	for (INT i = 0; i < LinkedDoors.Num(); ++i)
	{
		AActor* Door = LinkedDoors(i);
		AActor* Linked = Door ? Gameplay.DoorLinkedObject(Door) : nullptr;
		if (Linked && !Gameplay.IsDoorClosed(Door)) Gameplay.SetDoorLinkFlag(Linked, 0);
	}
}

void ATesseraLevelInfo::PostBeginPlay()
{
	ALevelInfo::PostBeginPlay();
	FTesseraLevelGameplay& Gameplay = appTesseraLevelGameplay();
	Gameplay.LoadMiniGameClasses();
	GatherDoorLinks();
	ChooseAnimationSets();
	// A manager that is already set is kept.
	if (!HollywoodManager) HollywoodManager = Gameplay.CreateViewScoringManager(this);
}
