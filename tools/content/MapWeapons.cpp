/*
 * Finds the game package's hand gun class, or builds it, and spawns one gun of it at the player
 * start with its mesh, fire mode and spread. The clip goes into the class's default bytes, not
 * into the placed gun. Placing writes those defaults only when it has to build the class itself; a
 * class already in the package is taken as it stands.
 */
#include "MapWeapons.h"
#include "MapWriter.h"
#include "MapStaticMeshes.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Rules/GameScriptClasses.h"
#include "gameplay/Inventory/EHandGun.h"
#include "gameplay/Inventory/PlayerWeapon.h"

#include <cstring>

namespace
{
	// Holds the same value as DrawAsStaticMesh in MapStaticMeshes.h, so the two have to change
	// together.
	constexpr BYTE DrawsItsStaticMesh = 8;

	// The game's package holds the class when the tool made it first; a map made on its own builds it here.
	UClass* HandGunClass(FString& Error)
	{
		UObject* Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
		if (!Package)
		{
			Error = TEXT("the game's script package could not be made");
			return nullptr;
		}
		UClass* Class = FindObject<UClass>(Package, PLAYER_HANDGUN_CLASS);
		if (!Class && appBuildPlayerWeaponClass(Package, Error) && appGiveTheHandGunItsClip(Package, Error))
			Class = FindObject<UClass>(Package, PLAYER_HANDGUN_CLASS);
		// Keeps the reason a failed build step gave; this text is for the case where the steps
		// passed and the class still was not found.
		if (!Class && Error.IsEmpty()) Error = FString::Printf(TEXT("the game's script package has no class %s"), PLAYER_HANDGUN_CLASS);
		return Class;
	}
}

bool appGiveTheHandGunItsClip(UObject* GamePackage, FString& Error)
{
	using namespace FirstMap;
	UClass* Class = GamePackage ? FindObject<UClass>(GamePackage, PLAYER_HANDGUN_CLASS) : nullptr;
	const struct { const TCHAR* Property; INT Value; } Defaults[] = {
		{TEXT("ClipCapacity"), HandGunClip}, {TEXT("ClipAmmo"), HandGunClip}, {TEXT("Ammo"), HandGunClip},
	};
	for (const auto& D : Defaults)
	{
		UProperty* P = Class ? Class->FindProperty(D.Property) : nullptr;
		// The whole INT has to fit in the default bytes: at offset 100 they must number at least
		// 104. A missing class leaves P null and ends here too.
		if (!P || P->Offset + static_cast<INT>(sizeof(INT)) > Class->Defaults.Num())
		{
			Error = FString::Printf(TEXT("the game's script package has no class %s with %s"), PLAYER_HANDGUN_CLASS, D.Property);
			return false;
		}
		// Properties are written one at a time, so a failure at a later name leaves the earlier
		// defaults changed.
		std::memcpy(&Class->Defaults(P->Offset), &D.Value, sizeof(INT));
	}
	return true;
}

bool appPlaceFirstMapWeapons(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	UClass* Class = HandGunClass(Error);
	if (!Class) return false;
	UStaticMesh* Mesh = appBuildCrateMesh(Package, TEXT("HandGunBox"), HandGunHalfSize, Error);
	if (!Mesh) return false;
	AEHandGun* Gun = Cast<AEHandGun>(Level->SpawnActor(Class, NAME_None, PlayerStart, FRotator(0, 0, 0), nullptr, 1));
	if (!Gun)
	{
		Error = TEXT("the hand gun could not be placed");
		return false;
	}
	// Carried, it neither blocks nor is hit: the shots leave from its holder's eyes.
	Gun->SetCollision(0);
	Gun->StaticMesh = Mesh;
	Gun->SetDrawType(DrawsItsStaticMesh);
	Gun->ItemName = TEXT("HandGun");
	Gun->ItemFlags |= IIF_HandItem;
	Gun->Range = HandGunRange;
	FFireMode Mode;
	Mode.Damage = HandGunDamage;
	Mode.Momentum = HandGunMomentum;
	Gun->FireModes.AddItem(Mode);
	Gun->BaseSpread = HandGunBestSpread;
	Gun->MaxSpread = HandGunWorstSpread;
	Gun->SpreadRecovery = HandGunSpreadRecovery;
	// Outside co-operative play the disruptor is a charged shot, ready at the start.
	Gun->HandGunFlags |= HGF_ChargeMode;
	Gun->Charge = 1.f;
	return true;
}
