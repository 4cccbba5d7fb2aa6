/*
 * Builds the three script classes a guard uses into a package and finds them there by name. A
 * lookup that misses builds the whole set and searches once more. Body and controller go through
 * one helper that declares the knocked-out state on each, while the rifle gets its numbers as
 * class defaults.
 */
#include "MapGuardClasses.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnClass.h"
#include "engine/Level/Actor.h"
#include "game/Pawns/KnockOut.h"
#include "game/Rules/ScriptClassBuilder.h"

namespace
{
	// The channel the close action's traces (and the shots) read on what they meet.
	constexpr INT StrikeChannel = 3;
	// The response that has the trace test the body's own collision.
	constexpr BYTE TestsOwnPrimitive = 3;

	// Without script of its own the rifle fires natively, one shot each time its holder's shoot goal pulls the trigger.
	bool BuildRifleClass(UObject* Package, FString& Error)
	{
		using namespace FirstMap;
		UClass* Class = appNewGameScriptClass(Package, {GUARD_WEAPON_CLASS, TEXT("AETwoHandedWeapon")}, Error);
		if (!Class) return false;
		FScriptClassBuilder B(Package, Class);
		B.Finish();
		// Ammo includes the loaded clip: 30 in the clip and 90 spare make 120.
		const struct { const TCHAR* Property; INT Value; } Defaults[] = {
			{TEXT("ClipCapacity"), GuardRifleClip}, {TEXT("ClipAmmo"), GuardRifleClip}, {TEXT("Ammo"), GuardRifleClip + GuardRifleSpare},
			{TEXT("Range"), GuardRifleRange},
		};
		for (const auto& D : Defaults)
		{
			// No default here is -1, so a read that leaves Check untouched counts as a failure.
			INT Check = -1;
			B.SetDefault(D.Property, D.Value);
			B.GetDefault(D.Property, Check);
			if (Check != D.Value)
			{
				Error = FString::Printf(TEXT("%s has no %s to set"), GUARD_WEAPON_CLASS, D.Property);
				return false;
			}
		}
		return true;
	}

	UClass* BuildClass(UObject* Package, const TCHAR* Name, const TCHAR* Native, FString& Error)
	{
		UClass* Class = appNewGameScriptClass(Package, {Name, Native}, Error);
		if (!Class) return nullptr;
		FScriptClassBuilder B(Package, Class);
		B.State(KNOCKED_OUT_STATE);
		B.Finish();
		return Class;
	}
}

bool appBuildGuardClasses(UObject* Package, FString& Error)
{
	UClass* Body = BuildClass(Package, GUARD_BODY_CLASS, TEXT("AEAIPawn"), Error);
	if (!Body || !BuildClass(Package, GUARD_MIND_CLASS, TEXT("AEAIController"), Error)) return false;
	FScriptClassBuilder B(Package, Body);
	BYTE Channels[8] = {};
	// The array is written back whole, so the present responses are read first and only entry 3
	// changes.
	B.GetDefault(TEXT("ChannelResponse"), Channels);
	Channels[StrikeChannel] = TestsOwnPrimitive;
	B.SetDefault(TEXT("ChannelResponse"), Channels);
	return BuildRifleClass(Package, Error);
}

UClass* appGuardClass(UObject* Package, const TCHAR* Name, FString& Error)
{
	if (!Package)
	{
		Error = TEXT("no package to keep the guard's classes in");
		return nullptr;
	}
	UClass* Class = FindObject<UClass>(Package, Name);
	// The build reports only success, so the class is searched for again.
	if (!Class && appBuildGuardClasses(Package, Error)) Class = FindObject<UClass>(Package, Name);
	// Keeps a message the build already gave; this one covers a name outside the set.
	if (!Class && Error.IsEmpty()) Error = FString::Printf(TEXT("%s has no class %s"), Package->GetName(), Name);
	return Class;
}
