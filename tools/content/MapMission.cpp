/*
 * Furnishes the first map with its mission by spawning actors into the level and by editing the
 * class defaults of the game's script classes. The item comes first because the pick-up and the
 * pattern are both handed a pointer to it, and the charge spots are placed in between. Script
 * classes are reached by name and their defaults as raw bytes at a property's offset, so each such
 * offset is checked against the size of the defaults before use. Each step reports failure by
 * returning false or null with Error, and the caller stops there; actors already spawned stay in
 * the level.
 */
#include "MapMission.h"
#include "MapScriptClasses.h"
#include "MapStaticMeshes.h"
#include "MapWriter.h"

#include <cstring>

#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Objects/PlaceableCharge.h"
#include "gameplay/Rules/MissionPattern.h"
#include "game/Rules/GameScriptClasses.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"

namespace
{
	constexpr BYTE ItemDrawsItsStaticMesh = 8;
	// An interaction reaches this much beyond the thing it sits on.
	constexpr FLOAT ItemInteractionMargin = 50.f;

	// The spot holds only the class of the charge, no charge actor. Its use radius equals its
	// distance from the wall: at 40 units off, a radius of 40 just reaches the wall's face.
	AEChargeInteraction* PlaceChargeSpot(ULevel* Level, UClass* ChargeClass, const FVector& At, INT Yaw, FString& Error)
	{
		using namespace FirstMap;
		AEChargeInteraction* Spot = Cast<AEChargeInteraction>(
			Level->SpawnActor(AEChargeInteraction::StaticClass(), NAME_None, At, FRotator(0, Yaw, 0), nullptr, 1));
		if (!Spot)
		{
			Error = TEXT("a charge's placing spot found no room in room A");
			return nullptr;
		}
		Spot->ChargeClass = ChargeClass;
		Spot->SetCollisionSize(ChargeUseRadius, ChargeUseRadius, 1);
		return Spot;
	}

	// Two charges on room A's walls, away from the demos' walk along +X: a
	// plain one on the far wall behind the start, and a remote one on the
	// side wall, set off by a second use from a few steps back.
	bool PlaceCharges(ULevel* Level, FString& Error)
	{
		using namespace FirstMap;
		UClass* ChargeClass = appMapGameScriptClass(MISSION_CHARGE_CLASS, Error);
		// The charge class's outer is the game's script package, where both helpers look up the
		// classes whose defaults they change.
		if (!ChargeClass || !appGiveTheChargeItsMesh(ChargeClass->GetOuter(), Error)) return false;
		if (!appGiveThePawnItsLoadout(ChargeClass->GetOuter(), Error)) return false;
		if (!PlaceChargeSpot(Level, ChargeClass, ChargeAt, ChargeYaw, Error)) return false;
		AEChargeInteraction* Remote = PlaceChargeSpot(Level, ChargeClass, RemoteChargeAt, RemoteChargeYaw, Error);
		if (!Remote) return false;
		// Added with OR so that options the spot already has are kept.
		Remote->ChargeOptions |= CHO_Remote;
		Remote->RemoteUseRadius = RemoteChargeUseRadius;
		// With the use radius of 300 above, this minimum of 200 leaves a band 100 units deep for
		// setting the charge off.
		Remote->MinDetonateDistance = RemoteChargeMinDistance;
		return true;
	}
}

bool appGiveThePawnItsLoadout(UObject* GamePackage, FString& Error)
{
	UClass* Pawn = GamePackage ? FindObject<UClass>(GamePackage, appGameScriptClassAt(0).Name) : nullptr;
	UArrayProperty* P = Pawn ? Cast<UArrayProperty>(Pawn->FindProperty(TEXT("InventoryClasses"))) : nullptr;
	// The whole array header must lie inside the defaults, since the cast below reads and writes
	// it in place. A null package or a missing class also ends here.
	if (!P || P->Offset + static_cast<INT>(sizeof(TArray<UClass*>)) > Pawn->Defaults.Num())
	{
		Error = TEXT("the player's pawn class has no list of inventory classes");
		return false;
	}
	TArray<UClass*>* List = reinterpret_cast<TArray<UClass*>*>(&Pawn->Defaults(P->Offset));
	// The check keeps a repeated call from listing the gun twice.
	if (!List->ContainsItem(AEMainGun::StaticClass())) List->AddItem(AEMainGun::StaticClass());
	return true;
}

// A mesh already set as the default is kept, so a second call builds nothing. If building fails,
// the defaults are left unchanged.
bool appGiveTheChargeItsMesh(UObject* GamePackage, FString& Error)
{
	UClass* Class = GamePackage ? FindObject<UClass>(GamePackage, MISSION_CHARGE_CLASS) : nullptr;
	UProperty* P = Class ? Class->FindProperty(TEXT("StaticMesh")) : nullptr;
	if (!P || P->Offset + static_cast<INT>(sizeof(UObject*)) > Class->Defaults.Num())
	{
		Error = FString::Printf(TEXT("the game's script package has no class %s drawn by a static mesh"), MISSION_CHARGE_CLASS);
		return false;
	}
	UObject* Mesh = nullptr;
	// The defaults are plain bytes, so the pointer is copied out and later back in, which asks
	// nothing of its alignment.
	std::memcpy(&Mesh, &Class->Defaults(P->Offset), sizeof(Mesh));
	if (Mesh) return true;
	Mesh = appBuildCrateMesh(GamePackage, TEXT("PlaceableChargeBox"), FirstMap::ChargeHalfSize, Error);
	if (!Mesh) return false;
	std::memcpy(&Class->Defaults(P->Offset), &Mesh, sizeof(Mesh));
	return true;
}

bool appPlaceFirstMapMission(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UStaticMesh* Mesh = appBuildCrateMesh(Package, TEXT("MissionItemBox"), ItemHalfSize, Error);
	if (!Mesh) return false;
	UClass* ItemClass = appMapGameScriptClass(MISSION_ITEM_CLASS, Error);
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
	// The collision matches the box's half size, and ItemAt lies that same 12 units above the
	// floor, so the item rests on it.
	Item->SetCollisionSize(ItemHalfSize, ItemHalfSize);

	AEPickupInteraction* Pickup = Cast<AEPickupInteraction>(
		Level->SpawnActor(AEPickupInteraction::StaticClass(), NAME_None, ItemAt, FRotator(0, 0, 0), nullptr, 1, 0, Item));
	if (!Pickup)
	{
		Error = TEXT("the item's pick-up could not be placed");
		return false;
	}
	// Reaches 12 + 50 = 62 units from the item's centre.
	Pickup->SetCollisionSize(ItemHalfSize + ItemInteractionMargin, ItemHalfSize + ItemInteractionMargin, 1);

	if (!PlaceCharges(Level, Error)) return false;

	UClass* PatternClass = appMapGameScriptClass(MISSION_PATTERN_CLASS, Error);
	if (!PatternClass) return false;
	AActor* Pattern = Level->SpawnActor(PatternClass, NAME_None, PlayerStart, FRotator(0, 0, 0), nullptr, 1);
	if (!Pattern)
	{
		Error = TEXT("the mission's pattern could not be placed");
		return false;
	}
	// The members are found by name, so the name and the type given here must agree with what the
	// pattern's class declares.
	appSetMapMember<BYTE>(Pattern, TEXT("GoalZone"), MissionGoalZone);
	appSetMapMember<UObject*>(Pattern, TEXT("MissionItem"), Item);
	appSetMapMember<FLOAT>(Pattern, TEXT("TimeLimit"), MissionSeconds);
	appSetMapMember<INT>(Pattern, TEXT("AlarmLimit"), MissionAlarmLimit);
	return true;
}
