/*
 * Brings players into a level and sets up the game object that does it. Login takes the player's
 * number from the options, finds the start for it, and passes that start with a controller class
 * and a pawn class to the spawn helper. Both classes are looked up by name in the object's class
 * properties, with native classes to fall back on. Script code reaches the same Login through a
 * function found by its symbol name, which static initialisers make known before any level runs.
 */
#include "gameplay/Rules/TesseraGameInfo.h"

#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EPawn.h"
#include "core/System/ConfigCache.h"
#include "core/Base/CoreGlobals.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/PlayerSpawn.h"

IMPLEMENT_CLASS(ATesseraGameInfo)

namespace
{
	const UBOOL GTesseraGameInfoInstalled = appInstallStaticClassAccessor(TEXT("ATesseraGameInfo"), &ATesseraGameInfo::StaticClass);

	// A class named by a class property of the object's class, when it is a child of Base.
	UClass* ClassFromProperty(UObject* Object, const TCHAR* Name, UClass* Base)
	{
		// The cast gives null when the class has no such property or one of another kind.
		UClassProperty* P = Cast<UClassProperty>(Object->GetClass()->FindProperty(Name));
		// The whole pointer must lie inside the object: with pointers of 8 bytes, an offset of
		// 1000 needs an instance of at least 1008.
		if (!P || P->Offset + static_cast<INT>(sizeof(UClass*)) > Object->GetClass()->GetInstanceSize()) return nullptr;
		UClass* C = *reinterpret_cast<UClass**>(reinterpret_cast<BYTE*>(Object) + P->Offset);
		return C && C->IsChildOf(Base) ? C : nullptr;
	}
}

// Offsets are taken on the class default object, where every member is in place.
#define GAME_INFO_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void ATesseraGameInfo::StaticConstructor()
{
	const FNativeMember Members[] = {
		{GAME_INFO_MEMBER(GameVariables), NMK_Object},
		{GAME_INFO_MEMBER(TickMarker), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL ATesseraGameInfo::Tick(FLOAT DeltaSeconds, INT TickType)
{
	// Cleared before the base class ticks, so code run from there already sees 0.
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

AActor* ATesseraGameInfo::FindPlayerStart(INT PlayerId)
{
	return appFindPlayerStart(Level, PlayerId);
}

APlayerController* ATesseraGameInfo::Login(const FString& Portal, const FString& Options, FString& Error)
{
	(void)Portal;
	// Co-operative players come in at starts of their own, the same on every
	// station, rather than inside each other at the first.
	INT PlayerId = 1;
	// With "PlayerID=3" the start for player 3 is looked up; without the option the number stays
	// 1.
	appParseInt(*Options, TEXT("PlayerID="), PlayerId);
	return appSpawnPlayerAt(Level, FindPlayerStart(PlayerId), GetPlayerControllerClass(), GetDefaultPawnClass(), Error);
}

void ATesseraGameInfo::PostBeginPlay()
{
	AGameInfo::PostBeginPlay();
	UBOOL bRecycling = 0;
	// Without a configuration the switch stays 0, and it is still passed on below, so a value set
	// earlier does not linger.
	if (GConfig) GConfig->GetBool(TEXT("Init"), TEXT("UseSkelMeshRecycling"), bRecycling);
	appSetSkelMeshRecycling(bRecycling);
}

namespace
{
	// The script-side game's login, bound by name.
	void intAGHGameInfoexecLogin(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		ATesseraGameInfo* Game = Cast<ATesseraGameInfo>(Self);
		// The frame's locals are read as this struct, so its layout must match the script
		// function's parameters and return value. The result is written back in place.
		FLoginEventParms* P = reinterpret_cast<FLoginEventParms*>(Stack.Locals);
		if (!Game || !P) return;
		P->ReturnValue = Game->Login(P->Portal, P->Options, P->Error);
	}

	// The null entry marks the end of the table for the search.
	FNativeSymbol GGameInfoSymbols[] = {
		{TEXT("intAGHGameInfoexecLogin"), &intAGHGameInfoexecLogin},
		{nullptr, nullptr},
	};

	void* FindGameInfoSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GGameInfoSymbols, Symbol); }

	const UBOOL GGameInfoSymbolsInstalled = appInstallNativeSymbolLookup(&FindGameInfoSymbol);
}
