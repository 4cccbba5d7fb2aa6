// The gate becomes the game's sliding door: the one placed as a plain door
// gives way to one of the script class (whose events answer the use's
// trigger), keeping its mesh, collision, slide, pace and switches.
#include "MapGateUse.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObject.h"
#include "engine/Level/Level.h"
#include "game/Rules/GameScriptClasses.h"
#include "gameplay/Interactions/DoorInteractions.h"
#include "gameplay/Objects/ESlidingDoor.h"
#include "gameplay/Objects/SlidingDoorScript.h"

#include <cstring>

namespace
{
	// The game's package holds the class when the tool made it first; a map made on its own builds it here.
	UClass* SlidingDoorClass(FString& Error)
	{
		UObject* Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
		if (!Package)
		{
			Error = TEXT("the game's script package could not be made");
			return nullptr;
		}
		UClass* Class = FindObject<UClass>(Package, SLIDING_DOOR_SCRIPT_CLASS);
		if (!Class && appBuildSlidingDoorClass(Package, Error)) Class = FindObject<UClass>(Package, SLIDING_DOOR_SCRIPT_CLASS);
		if (!Class && Error.IsEmpty()) Error = FString::Printf(TEXT("the game's script package has no class %s"), SLIDING_DOOR_SCRIPT_CLASS);
		return Class;
	}

	// The first door placed as a plain door.
	AEBaseDoor* FindGate(ULevel* Level)
	{
		for (INT i = 0; i < Level->Actors.Num(); ++i)
		{
			AEBaseDoor* Door = Cast<AEBaseDoor>(Level->Actors(i));
			if (Door && Door->GetClass() == AEBaseDoor::StaticClass()) return Door;
		}
		return nullptr;
	}
}

bool appMakeFirstMapGateUsable(UObject* Package, ULevel* Level, FString& Error)
{
	(void)Package;
	UClass* Class = SlidingDoorClass(Error);
	if (!Class) return false;
	AEBaseDoor* Gate = FindGate(Level);
	if (!Gate)
	{
		Error = TEXT("the first map has no gate to make usable");
		return false;
	}
	AESlidingDoor* Door = Cast<AESlidingDoor>(Level->SpawnActor(Class, NAME_None, Gate->Location, Gate->Rotation, nullptr, 1));
	if (!Door)
	{
		Error = TEXT("the gate's sliding door found no room");
		return false;
	}
	Door->StaticMesh = Gate->StaticMesh;
	Door->SetDrawType(Gate->DrawType);
	Door->ColType = Gate->ColType;
	std::memcpy(Door->ChannelResponse, Gate->ChannelResponse, sizeof(Door->ChannelResponse));
	Door->ActorFlags3 = Gate->ActorFlags3;
	Door->SlideOffset = Gate->OpenOffset;
	Door->OpenOffset = Gate->OpenOffset;
	Door->MoveTime = Gate->MoveTime;
	Door->DoorOptions = Gate->DoorOptions;
	Door->DoorState = Gate->DoorState;
	Door->InitialSide = Gate->InitialSide;
	Door->OpenedDoorSwitch = Gate->OpenedDoorSwitch;
	Door->ClosingDoorSwitch = Gate->ClosingDoorSwitch;
	Level->DestroyActor(Gate);
	Door->SetCollision(1);

	AESlidingDoorInteraction* Use = Cast<AESlidingDoorInteraction>(
		Level->SpawnActor(AESlidingDoorInteraction::StaticClass(), NAME_None, Door->Location, Door->Rotation, nullptr, 1, 0, Door));
	if (!Use)
	{
		Error = TEXT("the gate's interaction found no room");
		return false;
	}
	// It rides on the door and stands on room A's side of it (its begin play places it at the door's edge).
	Use->SetBase(Door);
	Door->InteractionZone = Use;
	return true;
}
