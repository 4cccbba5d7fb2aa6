// The script natives of the game's level information.
#include "gameplay/Rules/TesseraLevelInfo.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Session/UnEngine.h"

namespace
{
	// The class is checked before the static_cast, which checks nothing itself. A null Self also
	// ends in the warning and a null result, so callers must test the pointer. They call this
	// after P_FINISH, when their parameters have been read, so a refused call still leaves the
	// script stream in the right place.
	ATesseraLevelInfo* LevelInfoSelf(UObject* Self, FScriptFrame& Stack)
	{
		if (Self && Self->IsA(ATesseraLevelInfo::StaticClass())) return static_cast<ATesseraLevelInfo*>(Self);
		Stack.Logf(NAME_ScriptWarning, TEXT("A level-information native was called on an object of another class"));
		return nullptr;
	}
}

static void intATesseraLevelInfoexecRegisterKey(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The four flags are read as whole INTs and handed on in the same order, without being reduced
	// to 0 or 1.
	P_GET(INT, Key)
	P_GET(UObject*, Owner)
	P_GET(INT, bFirst)
	P_GET(INT, bSecond)
	P_GET(INT, bThird)
	P_GET(INT, bFourth)
	P_FINISH
	if (ATesseraLevelInfo* Info = LevelInfoSelf(Self, Stack)) Info->RegisterKey(Key, Owner, bFirst, bSecond, bThird, bFourth);
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraLevelInfoexecRegisterKey, 1528)

static void intATesseraLevelInfoexecUnregisterKey(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Key)
	P_FINISH
	if (ATesseraLevelInfo* Info = LevelInfoSelf(Self, Stack)) Info->UnregisterKey(Key);
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraLevelInfoexecUnregisterKey, 1529)

static void intATesseraLevelInfoexecIsKeyRegistered(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Key)
	// Read so the calling code stays in step; it decides nothing.
	P_GET(UObject*, Unused)
	P_FINISH
	(void)Unused;
	ATesseraLevelInfo* Info = LevelInfoSelf(Self, Stack);
	// Script gets 0 both for a key that is not registered and for a call on the wrong class; only
	// the log line from LevelInfoSelf tells the two apart.
	P_RESULT(INT, Info ? Info->IsKeyRegistered(Key) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraLevelInfoexecIsKeyRegistered, 1530)

static void intATesseraLevelInfoexecIsKeyRegisteredBy(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Key)
	P_GET(UObject*, Owner)
	P_FINISH
	ATesseraLevelInfo* Info = LevelInfoSelf(Self, Stack);
	P_RESULT(INT, Info ? Info->IsKeyRegisteredBy(Key, Owner) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraLevelInfoexecIsKeyRegisteredBy, 1532)

static void intATesseraLevelInfoexecIsNetworkSession(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// There are no parameters, yet the end of the list must still be consumed. The answer depends
	// on the engine and not on the object called: both CoopSession and NetworkSession must be set,
	// so a co-op session without the network one gives 0, as does a missing engine.
	P_FINISH
	P_RESULT(INT, GTheEngine && GTheEngine->CoopSession && GTheEngine->NetworkSession ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraLevelInfoexecIsNetworkSession, 2525)

static void intATesseraLevelInfoexecCreateGlobalMissionManager(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ATesseraLevelInfo* Info = LevelInfoSelf(Self, Stack);
	// The result is written as an object reference even on failure, so script finds a null object
	// and not an unset value.
	P_RESULT(UObject*, Info ? Info->CreateGlobalMissionManager() : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraLevelInfoexecCreateGlobalMissionManager, 1401)

static void intATesseraLevelInfoexecRevealOnMap(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Key)
	P_FINISH
	if (ATesseraLevelInfo* Info = LevelInfoSelf(Self, Stack)) Info->RevealOnMap(Key);
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraLevelInfoexecRevealOnMap, 1534)

static void intATesseraLevelInfoexecProjectDecal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// DecalIndex comes after the unused INT: without that read, it would pick up the unused value
	// instead of its own.
	P_GET(FVector, Location)
	P_GET(FRotator, Rotation)
	P_GET(FLOAT, Size)
	// Read so the calling code stays in step; it decides nothing.
	P_GET(INT, Unused)
	P_GET(INT, DecalIndex)
	P_FINISH
	(void)Unused;
	if (ATesseraLevelInfo* Info = LevelInfoSelf(Self, Stack)) Info->ProjectDecal(Location, Rotation, Size, DecalIndex);
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraLevelInfoexecProjectDecal, 1599)
