#include "MapMission.h"
#include "MapStaticMeshes.h"
#include "MapWriter.h"

#include <cstring>

#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/EGameplayObject.h"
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

	UClass* MissionPatternClass(FString& Error)
	{
		UObject* Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
		if (!Package)
		{
			Error = TEXT("the game's script package could not be made");
			return nullptr;
		}
		UClass* Class = FindObject<UClass>(Package, MISSION_PATTERN_CLASS);
		if (!Class && !FindObject<UClass>(Package, appGameScriptClassAt(0).Name))
		{
			appInstallNativeSymbolLookups();
			if (!appBuildGameScriptClasses(Package, Error)) return nullptr;
			Class = FindObject<UClass>(Package, MISSION_PATTERN_CLASS);
		}
		if (!Class) Error = FString::Printf(TEXT("the game's script package has no class %s"), MISSION_PATTERN_CLASS);
		return Class;
	}
}

bool appPlaceFirstMapMission(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UStaticMesh* Mesh = appBuildCrateMesh(Package, TEXT("MissionItemBox"), ItemHalfSize, Error);
	if (!Mesh) return false;
	AEGameplayObject* Item = Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, ItemAt, FRotator(0, 0, 0)));
	if (!Item)
	{
		Error = TEXT("the mission's item found no room in room B");
		return false;
	}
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

	UClass* PatternClass = MissionPatternClass(Error);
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
