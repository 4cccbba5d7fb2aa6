/*
 * Applies the game's rules to a level: picks the controller and pawn classes, finds a player
 * start, and joins a player by spawning both actors and linking them. Login drives this, taking
 * the player number from the options and asking FindPlayerStart and the two class getters for the
 * rest. The getters prefer a class named by a property of the object and fall back to a native
 * one.
 */
#include "game/Rules/TesseraGameInfo.h"

#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/PhysicsConstants.h"
#include "game/Pawns/EPawn.h"
#include "core/System/ConfigCache.h"
#include "core/Base/CoreGlobals.h"
#include "game/Pawns/EPlayerController.h"
#include "GameNativeMembers.h"

IMPLEMENT_CLASS(ATesseraGameInfo)

namespace
{
	// The variable is there for its initialiser, which registers the accessor by name during
	// static initialisation.
	const UBOOL GTesseraGameInfoInstalled = appInstallStaticClassAccessor(TEXT("ATesseraGameInfo"), &ATesseraGameInfo::StaticClass);

	// A class named by a class property of the object's class, when it is a child of Base.
	UClass* ClassFromProperty(UObject* Object, const TCHAR* Name, UClass* Base)
	{
		UClassProperty* P = Cast<UClassProperty>(Object->GetClass()->FindProperty(Name));
		// The value is read straight from the object's memory, so the property must lie wholly
		// inside the instance.
		if (!P || P->Offset + static_cast<INT>(sizeof(UClass*)) > Object->GetClass()->GetInstanceSize()) return nullptr;
		UClass* C = *reinterpret_cast<UClass**>(reinterpret_cast<BYTE*>(Object) + P->Offset);
		// A class outside Base counts as unset, which sends the caller to its native fallback.
		return C && C->IsChildOf(Base) ? C : nullptr;
	}

	// The engine's controller marks a finished login; a controller class
	// without the mark has nothing to set.
	template <class TController> void MarkLoggedIn(TController& Controller)
	{
		// This works only inside a template: elsewhere a missing member would be a compile error
		// instead of a false condition.
		if constexpr (requires { Controller.LoginLink = 1; }) Controller.LoginLink = 1;
	}
}

void ATesseraGameInfo::StaticConstructor()
{
	const FGameMember Members[] = {
		{GAME_MEMBER(GameVariables), GMK_Object},
		{GAME_MEMBER(TickMarker), GMK_Int},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
}

UBOOL ATesseraGameInfo::Tick(FLOAT DeltaSeconds, INT TickType)
{
	// Cleared before the base tick, so whatever that tick runs starts from zero.
	TickMarker = 0;
	return AGameInfo::Tick(DeltaSeconds, TickType);
}

UClass* ATesseraGameInfo::GetPlayerControllerClass()
{
	UClass* C = ClassFromProperty(this, TEXT("PlayerControllerClass"), APlayerController::StaticClass());
	return C ? C : AEPlayerController::StaticClass();
}

UClass* ATesseraGameInfo::GetDefaultPawnClass()
{
	UClass* C = ClassFromProperty(this, TEXT("DefaultPawnClass"), APawn::StaticClass());
	return C ? C : AEPawn::StaticClass();
}

// Starts are counted from 1 in actor list order, leaving out those pending deletion. With three
// starts, id 2 gives the second, while 0 or 5 matches none and gives the first.
AActor* ATesseraGameInfo::FindPlayerStart(INT PlayerId)
{
	if (!Level) return nullptr;
	AActor* First = nullptr;
	INT Seen = 0;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AActor* A = Level->Actors(i);
		if (!A || A->IsPendingDelete() || !A->IsA(APlayerStart::StaticClass())) continue;
		if (!First) First = A;
		if (++Seen == PlayerId) return A;
	}
	return First;
}

APlayerController* ATesseraGameInfo::Login(const FString& Portal, const FString& Options, FString& Error)
{
	(void)Portal;
	// Co-operative players come in at starts of their own, the same on every
	// station, rather than inside each other at the first.
	INT PlayerId = 1;
	appParseInt(*Options, TEXT("PlayerID="), PlayerId);
	AActor* Start = FindPlayerStart(PlayerId);
	// A missing level ends here too, since FindPlayerStart then returns null, so Level can be used
	// below.
	if (!Start)
	{
		Error = TEXT("The map has no player start");
		return nullptr;
	}
	APlayerController* Controller = Cast<APlayerController>(
		Level->SpawnActor(GetPlayerControllerClass(), NAME_None, Start->Location, Start->Rotation));
	if (!Controller)
	{
		Error = TEXT("The player's controller could not be spawned");
		return nullptr;
	}
	APawn* Pawn = Cast<APawn>(Level->SpawnActor(GetDefaultPawnClass(), NAME_None, Start->Location, Start->Rotation));
	if (!Pawn)
	{
		// The controller already exists by now; destroying it keeps a failed login from leaving
		// one behind without a pawn.
		Level->DestroyActor(Controller);
		Error = TEXT("There is no room for the player at the player start");
		return nullptr;
	}
	// The links are set both ways before SetPhysics and SetupPlayer run, so those calls find the
	// pair complete.
	Controller->Pawn = Pawn;
	Pawn->Controller = Controller;
	Pawn->Owner = Controller;
	Controller->SetRotation(Start->Rotation);
	Pawn->SetPhysics(PM_Walking);
	if (AEPlayerController* Player = Cast<AEPlayerController>(Controller)) Player->SetupPlayer();
	MarkLoggedIn(*Controller);
	return Controller;
}

void ATesseraGameInfo::PostBeginPlay()
{
	AGameInfo::PostBeginPlay();
	UBOOL bRecycling = 0;
	if (GConfig) GConfig->GetBool(TEXT("Init"), TEXT("UseSkelMeshRecycling"), bRecycling);
	// Passed on even without a config, in which case recycling is switched off.
	appSetSkelMeshRecycling(bRecycling);
}
