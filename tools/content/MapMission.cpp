#include "MapMission.h"
#include "MapStaticMeshes.h"
#include "MapWriter.h"

#include <cstring>

#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Objects/PlaceableCharge.h"
#include "gameplay/Rules/MissionPattern.h"
#include "game/Rules/GameScriptClasses.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"

namespace
{
	constexpr BYTE ItemDrawsItsStaticMesh = 8;
	// An interaction reaches this much beyond the thing it sits on.
	constexpr FLOAT ItemInteractionMargin = 50.f;

	// The pattern is a class of the game's script package: the one built before
	// the map when the tool runs, else built here (a map made on its own).
	template <class T> void SetMember(UObject* Object, const TCHAR* Name, const T& Value)
	{
		UProperty* P = Object->GetClass()->FindProperty(Name);
		if (P && P->Offset + static_cast<INT>(sizeof(T)) <= Object->GetClass()->GetInstanceSize())
			std::memcpy(reinterpret_cast<BYTE*>(Object) + P->Offset, &Value, sizeof(T));
	}

	UClass* GameScriptClass(const TCHAR* Name, FString& Error)
	{
		UObject* Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
		if (!Package)
		{
			Error = TEXT("the game's script package could not be made");
			return nullptr;
		}
		UClass* Class = FindObject<UClass>(Package, Name);
		if (!Class && !FindObject<UClass>(Package, appGameScriptClassAt(0).Name))
		{
			appInstallNativeSymbolLookups();
			if (!appBuildGameScriptClasses(Package, Error)) return nullptr;
			Class = FindObject<UClass>(Package, Name);
		}
		if (!Class) Error = FString::Printf(TEXT("the game's script package has no class %s"), Name);
		return Class;
	}

	// A plain charge on room A's far wall, away from the demos' walk along +X:
	// the player who goes there may stick it on the wall.
	bool PlaceCharge(ULevel* Level, FString& Error)
	{
		using namespace FirstMap;
		AEChargeInteraction* Spot = Cast<AEChargeInteraction>(
			Level->SpawnActor(AEChargeInteraction::StaticClass(), NAME_None, ChargeAt, FRotator(0, ChargeYaw, 0), nullptr, 1));
		if (!Spot)
		{
			Error = TEXT("the charge's placing spot found no room in room A");
			return false;
		}
		Spot->ChargeClass = AEPlaceableCharge::StaticClass();
		Spot->SetCollisionSize(ChargeUseRadius, ChargeUseRadius, 1);
		return true;
	}
}

bool appPlaceFirstMapMission(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UStaticMesh* Mesh = appBuildCrateMesh(Package, TEXT("MissionItemBox"), ItemHalfSize, Error);
	if (!Mesh) return false;
	UClass* ItemClass = GameScriptClass(MISSION_ITEM_CLASS, Error);
	if (!ItemClass) return false;
	AEInventoryItem* Item = Cast<AEInventoryItem>(Level->SpawnActor(ItemClass, NAME_None, ItemAt, FRotator(0, 0, 0)));
	if (!Item)
	{
		Error = TEXT("the mission's item found no room in room B");
		return false;
	}
	Item->ItemName = TEXT("MissionBox");
	Item->StaticMesh = Mesh;
	Item->SetDrawType(ItemDrawsItsStaticMesh);
	Item->SetCollisionSize(ItemHalfSize, ItemHalfSize);

	AEPickupInteraction* Pickup = Cast<AEPickupInteraction>(
		Level->SpawnActor(AEPickupInteraction::StaticClass(), NAME_None, ItemAt, FRotator(0, 0, 0), nullptr, 1, 0, Item));
	if (!Pickup)
	{
		Error = TEXT("the item's pick-up could not be placed");
		return false;
	}
	Pickup->SetCollisionSize(ItemHalfSize + ItemInteractionMargin, ItemHalfSize + ItemInteractionMargin, 1);

	if (!PlaceCharge(Level, Error)) return false;

	UClass* PatternClass = GameScriptClass(MISSION_PATTERN_CLASS, Error);
	if (!PatternClass) return false;
	AActor* Pattern = Level->SpawnActor(PatternClass, NAME_None, PlayerStart, FRotator(0, 0, 0), nullptr, 1);
	if (!Pattern)
	{
		Error = TEXT("the mission's pattern could not be placed");
		return false;
	}
	SetMember<BYTE>(Pattern, TEXT("GoalZone"), MissionGoalZone);
	SetMember<UObject*>(Pattern, TEXT("MissionItem"), Item);
	SetMember<FLOAT>(Pattern, TEXT("TimeLimit"), MissionSeconds);
	return true;
}
