// The actor family's script natives that place, turn, size, re-base and
// re-own actors, and the family's seven tables through which script natives
// are also found by name ("int" + class + "exec" + function).
#include "engine/Level/ActorNatives.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"

#include "core/Script/CoreNatives.h"

namespace
{
	// The actor a native runs on; a call on another object changes nothing
	// (its parameters have been read, so the calling code stays in step).
	template <class T> T* NativeSelf(UObject* Self, FScriptFrame& Stack)
	{
		if (Self && Self->IsA(T::StaticClass())) return static_cast<T*>(Self);
		Stack.Logf(NAME_ScriptWarning, TEXT("An actor native was called on an object of the wrong class"));
		return nullptr;
	}
}

static void intAActorexecSetCollision(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, bEnable)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetCollision(bEnable != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetCollision, 262)

static void intAActorexecMove(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Delta)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	UBOOL bMoved = 0;
	if (Actor && Actor->Level)
	{
		FCheckResult Hit(1.0f);
		bMoved = Actor->Level->MoveActor(Actor, Delta, Actor->Rotation, Hit);
	}
	P_RESULT(INT, bMoved)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecMove, 266)

static void intAActorexecSetLocation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, NewLocation)
	P_GET_OPT(INT, bFlag, 0)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_RESULT(INT, Actor ? Actor->SetLocation(NewLocation, bFlag != 0) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetLocation, 267)

static void intAActorexecSetOwner(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, NewOwner)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// Only an actor can own one; anything else clears the owner.
	if (Actor) Actor->SetOwner(Cast<AActor>(NewOwner));
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetOwner, 272)

static void intAActorexecSetCollisionSize(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FLOAT, NewRadius)
	P_GET(FLOAT, NewHeight)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetCollisionSize(NewRadius, NewHeight, 0);
	P_RESULT(INT, 1)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetCollisionSize, 283)

static void intAActorexecSetBase(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, NewBase)
	P_GET_OPT(FVector, FloorNormal, FVector(0, 0, 1))
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetBase(Cast<AActor>(NewBase), FloorNormal, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetBase, 298)

static void intAActorexecSetRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FRotator, NewRotation)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_RESULT(INT, Actor ? Actor->SetRotation(NewRotation) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetRotation, 299)

static void intAActorexecSetDrawScale(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, NewScale)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack))
	{
		Actor->SetDrawScale(NewScale);
		Actor->ResetRenderData();
	}
}

static void intAActorexecSetDrawScale3D(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, NewScale3D)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack))
	{
		Actor->SetDrawScale3D(NewScale3D);
		Actor->ResetRenderData();
	}
}

static void intAActorexecSetDrawType(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, NewDrawType)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack))
	{
		Actor->SetDrawType(NewDrawType);
		Actor->ResetRenderData();
	}
}

static void intAActorexecSetRelativeLocation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, NewLocation)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_RESULT(INT, Actor ? Actor->SetRelativeLocation(NewLocation) : 0)
}

static void intAActorexecSetRelativeRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FRotator, NewRotation)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_RESULT(INT, Actor ? Actor->SetRelativeRotation(NewRotation) : 0)
}

static void intAControllerexecPickWallAdjust(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The wall normal is read but the pawn's own look at its destination decides.
	P_GET(FVector, WallNormal)
	P_FINISH
	(void)WallNormal;
	AController* Controller = NativeSelf<AController>(Self, Stack);
	P_RESULT(INT, Controller && Controller->Pawn ? Controller->Pawn->PickWallAdjust() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecPickWallAdjust, 526)

namespace
{
#define ACTOR_SYMBOL(Class, Name) {TEXT("int") TEXT(#Class) TEXT("exec") TEXT(#Name), &int##Class##exec##Name},
	FNativeSymbol GActorNativeSymbols[] = {
		ACTOR_SYMBOL(AActor, SetCollision)
		ACTOR_SYMBOL(AActor, Move)
		ACTOR_SYMBOL(AActor, SetLocation)
		ACTOR_SYMBOL(AActor, SetOwner)
		ACTOR_SYMBOL(AActor, SetCollisionSize)
		ACTOR_SYMBOL(AActor, SetBase)
		ACTOR_SYMBOL(AActor, SetRotation)
		ACTOR_SYMBOL(AActor, SetDrawScale)
		ACTOR_SYMBOL(AActor, SetDrawScale3D)
		ACTOR_SYMBOL(AActor, SetDrawType)
		ACTOR_SYMBOL(AActor, SetRelativeLocation)
		ACTOR_SYMBOL(AActor, SetRelativeRotation)
		{nullptr, nullptr}};
	FNativeSymbol GControllerNativeSymbols[] = {
		ACTOR_SYMBOL(AController, PickWallAdjust)
		{nullptr, nullptr}};
#undef ACTOR_SYMBOL
	// The natives of these classes come with the level's code; until they do,
	// their tables are empty and the placeholders answer for them.
	FNativeSymbol GLevelInfoNativeSymbols[] = {{nullptr, nullptr}};
	FNativeSymbol GZoneInfoNativeSymbols[] = {{nullptr, nullptr}};
	FNativeSymbol GVolumeNativeSymbols[] = {{nullptr, nullptr}};
	FNativeSymbol GPlayerControllerNativeSymbols[] = {{nullptr, nullptr}};
	FNativeSymbol GHUDNativeSymbols[] = {{nullptr, nullptr}};

	void* FindActorSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GActorNativeSymbols, Symbol); }
	void* FindLevelInfoSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GLevelInfoNativeSymbols, Symbol); }
	void* FindZoneInfoSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GZoneInfoNativeSymbols, Symbol); }
	void* FindVolumeSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GVolumeNativeSymbols, Symbol); }
	void* FindControllerSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GControllerNativeSymbols, Symbol); }
	void* FindPlayerControllerSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GPlayerControllerNativeSymbols, Symbol); }
	void* FindHUDSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GHUDNativeSymbols, Symbol); }

	const FNativeSymbolLookup GActorFamilyLookups[] = {&FindActorSymbol, &FindLevelInfoSymbol, &FindZoneInfoSymbol,
		&FindVolumeSymbol, &FindControllerSymbol, &FindPlayerControllerSymbol, &FindHUDSymbol};
}

INT appInstallActorNativeLookups()
{
	INT Installed = 0;
	for (FNativeSymbolLookup Lookup : GActorFamilyLookups)
	{
		if (appInstallNativeSymbolLookup(Lookup)) ++Installed;
	}
	return Installed;
}
