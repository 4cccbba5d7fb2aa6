/*
 * Makes a pair of goggles that can be picked up, together with the script classes they need. The
 * classes are built first, since the goggles and both vision modes are spawned from classes looked
 * up by name in Package. The modes are then attached to the goggles and registered with them, and
 * a separate pick-up actor is placed at the same spot. A failure at any step returns false with
 * Error set.
 */
#include "MapGoggles.h"

#include "MapStaticMeshes.h"

#include "core/Math/Color.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Rules/ScriptClassBuilder.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Inventory/EGoggle.h"

namespace
{
	constexpr BYTE DrawsItsStaticMesh = 8;

	// The goggles' class answers its pick-up natively; the modes are script actors without script.
	bool BuildClasses(UObject* Package, FString& Error)
	{
		// A package that was given them once keeps them.
		if (FindObject<UClass>(Package, GOGGLES_CLASS)) return true;
		UClass* Goggles = appNewGameScriptClass(Package, {GOGGLES_CLASS, TEXT("AEGoggle")}, Error);
		if (!Goggles) return false;
		FScriptClassBuilder B(Package, Goggles);
		// The event's return value and its parameter are declared before Finish closes the class.
		UFunction* Pickup = B.Event(TEXT("NotifyPickup"));
		B.Property<UIntProperty>(Pickup, TEXT("ReturnValue"), SCRIPTPARM_Return);
		B.ObjectProperty(Pickup, TEXT("User"), appGetStaticClass(TEXT("AController")), SCRIPTPARM_In);
		B.Finish();
		for (const TCHAR* Mode : {NIGHT_VISION_CLASS, THERMAL_VISION_CLASS})
		{
			UClass* Class = appNewGameScriptClass(Package, {Mode, TEXT("AActor")}, Error);
			if (!Class) return false;
			// The mode classes add no members, but they are finished like the goggles' class.
			FScriptClassBuilder(Package, Class).Finish();
		}
		return true;
	}

	AActor* PlaceMode(UObject* Package, ULevel* Level, AEGoggle* Goggles, const TCHAR* ClassName, FString& Error)
	{
		// A class missing from Package and a failed spawn both end in the same error below.
		UClass* Class = FindObject<UClass>(Package, ClassName);
		AActor* Mode = Class ? Level->SpawnActor(Class, NAME_None, Goggles->Location, Goggles->Rotation, nullptr, 1) : nullptr;
		if (!Mode)
		{
			Error = FString::Printf(TEXT("the goggles' mode %s could not be placed"), ClassName);
			return nullptr;
		}
		// Unseen, it goes wherever the goggles go.
		Mode->ActorFlags3 |= AF3_Hidden;
		// The mode was spawned at the goggles' own location and rotation, so it is attached
		// without an offset.
		Mode->SetBase(Goggles);
		Goggles->AddVision(Mode);
		return Mode;
	}
}

bool appPlaceFirstMapGoggles(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	if (!Level)
	{
		Error = TEXT("no level to place the goggles in");
		return false;
	}
	if (!BuildClasses(Package, Error)) return false;
	UStaticMesh* Mesh = appBuildBoxMesh(Package, TEXT("GogglesBox"), GogglesHalfSize, FColor(40, 60, 45, 255), Error);
	if (!Mesh) return false;
	AEGoggle* Goggles = Cast<AEGoggle>(Level->SpawnActor(FindObject<UClass>(Package, GOGGLES_CLASS), NAME_None, GogglesAt, FRotator(0, 0, 0)));
	if (!Goggles)
	{
		Error = TEXT("the goggles found no room on room A's floor");
		return false;
	}
	Goggles->StaticMesh = Mesh;
	Goggles->SetDrawType(DrawsItsStaticMesh);
	// The radius comes from the longer horizontal half, 10 rather than 6, so the collision reaches
	// the ends of the box; the half height is 3.
	Goggles->SetCollisionSize(GogglesHalfSize.Y, GogglesHalfSize.Z);
	// The order matters: night vision is added before thermal vision, and the LastVision of 0 set
	// below counts on it being first.
	if (!PlaceMode(Package, Level, Goggles, NIGHT_VISION_CLASS, Error) || !PlaceMode(Package, Level, Goggles, THERMAL_VISION_CLASS, Error)) return false;
	// The first toggle turns on night vision.
	Goggles->LastVision = 0;

	AEPickupInteraction* Pickup = Cast<AEPickupInteraction>(
		Level->SpawnActor(AEPickupInteraction::StaticClass(), NAME_None, GogglesAt, FRotator(0, 0, 0), nullptr, 1, 0, Goggles));
	if (!Pickup)
	{
		Error = TEXT("the goggles' pick-up could not be placed");
		return false;
	}
	// With the margin of 30 the pick-up has a radius of 40 and a half height of 33, much larger
	// than the goggles, so a player need not stand right on them.
	Pickup->SetCollisionSize(GogglesHalfSize.Y + GogglesUseMargin, GogglesHalfSize.Z + GogglesUseMargin, 1);
	return true;
}
