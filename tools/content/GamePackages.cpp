// The game's script-side classes, saved as the game's script package, with
// the player pawn's body among its objects.
#include "ContentTool.h"
#include "GameHudTextures.h"
#include "MapMission.h"
#include "MapWeapons.h"
#include "PawnBody.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnProperty.h"
#include "core/Package/UnLinker.h"
#include "game/Rules/GameScriptClasses.h"
#include "gameplay/Inventory/PlayerWeapon.h"
#include "gameplay/Objects/SlidingDoorScript.h"
#include "engine/Mesh/SkeletalMesh.h"

#include <cstring>

namespace
{
	// The drawing kind of an actor drawn with its mesh.
	constexpr BYTE DrawAsMesh = 2;

	template <class T> void SetClassDefault(UClass* Class, const TCHAR* Property, const T& Value)
	{
		UProperty* P = Class->FindProperty(Property);
		if (P && P->Offset + static_cast<INT>(sizeof(T)) <= Class->Defaults.Num()) std::memcpy(&Class->Defaults(P->Offset), &Value, sizeof(T));
	}

	// The player's pawn class draws the body, idles, walks and runs on it, standing and crouched.
	bool GiveThePawnItsBody(UObject* Package, FString& Error)
	{
		UClass* Pawn = FindObject<UClass>(Package, appGameScriptClassAt(0).Name);
		if (!Pawn)
		{
			Error = TEXT("the player's pawn class is missing");
			return false;
		}
		USkeletalMesh* Body = appBuildPawnBody(Package, Error);
		if (!Body) return false;
		SetClassDefault<UObject*>(Pawn, TEXT("Mesh"), Body);
		SetClassDefault<BYTE>(Pawn, TEXT("DrawType"), DrawAsMesh);
		// The base set of both postures; crouched, the run layer is the crouched walk itself.
		const struct { const TCHAR* Property; const TCHAR* Sequence; } BaseSet[] = {
			{TEXT("IdleAnim"), PAWN_BODY_IDLE}, {TEXT("WalkAnim"), PAWN_BODY_WALK}, {TEXT("RunAnim"), PAWN_BODY_RUN},
			{TEXT("CrouchIdleAnim"), PAWN_BODY_CROUCH_IDLE}, {TEXT("CrouchWalkAnim"), PAWN_BODY_CROUCH_WALK},
			{TEXT("CrouchRunAnim"), PAWN_BODY_CROUCH_WALK},
		};
		for (const auto& B : BaseSet)
			if (Pawn->FindProperty(B.Property)) SetClassDefault<FName>(Pawn, B.Property, FName(B.Sequence));
		return true;
	}
}

bool WriteGamePackages(const FString& GameDir, FString& Error)
{
	UPackage* Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
	if (!Package)
	{
		Error = TEXT("the game's script package could not be made");
		return false;
	}
	if (!appBuildGameScriptClasses(Package, Error)) return false;
	if (!appBuildPlayerWeaponClass(Package, Error) || !appGiveTheHandGunItsClip(Package, Error)) return false;
	if (!appBuildSlidingDoorClass(Package, Error)) return false;
	if (!GiveThePawnItsBody(Package, Error)) return false;
	if (!appGiveTheChargeItsMesh(Package, Error)) return false;
	if (!appGiveThePawnItsLoadout(Package, Error)) return false;
	if (!appMakeHudTextureManager(Package, Error)) return false;
	const FString File = GameDir + TEXT("/System/") + GAME_SCRIPT_PACKAGE + TEXT(".u");
	if (!appSavePackage(Package, nullptr, OF_Standalone, *File))
	{
		Error = FString(TEXT("could not save ")) + *File;
		return false;
	}
	return true;
}
