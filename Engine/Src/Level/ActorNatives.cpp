// The actor family's seven tables through which script natives are also found
// by name ("int" + class + "exec" + function), and the out parameters of
// object type that its natives write.
#include "engine/Level/ActorNatives.h"
#include "ActorNativeSupport.h"

#include "core/Object/UnPropertyKinds.h"

UObject** appStepObjectOutParm(FScriptFrame& Stack, UObject*& Local, UClass*& OutClass)
{
	Local = nullptr;
	OutClass = nullptr;
	GPropAddr = nullptr;
	GProperty = nullptr;
	appStepOperand(Stack, Stack.Object, Local);
	if (!GPropAddr || Stack.Halted) return nullptr;
	// Bytecode comes from packages: only a variable that holds one object
	// reference may receive one.
	UObjectProperty* Variable = GProperty ? Cast<UObjectProperty>(GProperty) : nullptr;
	if (!Variable || Variable->ValueSize != sizeof(UObject*))
	{
		Stack.Logf(NAME_ScriptWarning, TEXT("An out parameter of object type was given a variable of another type"));
		return nullptr;
	}
	OutClass = Variable->ObjectClass;
	return reinterpret_cast<UObject**>(GPropAddr);
}

namespace
{
	FNativeSymbol GLevelInfoNativeSymbols[] = {{nullptr, nullptr}};
	FNativeSymbol GPlayerControllerNativeSymbols[] = {{nullptr, nullptr}};

	// The actor's natives live in one file per concern; each has its table.
	FNativeSymbol* const GActorTables[] = {GActorPlacementNativeSymbols, GActorLatentNativeSymbols,
		GActorSpawnNativeSymbols, GActorIteratorNativeSymbols, GActorTraceNativeSymbols, GActorQueryNativeSymbols,
		GActorAnimNativeSymbols, GActorBoneNativeSymbols, GActorUtilityNativeSymbols, GActorSoundNativeSymbols, GActorForwardNativeSymbols,
		GAIZoneNativeSymbols, GAIVolumeNativeSymbols};

	void* FindActorSymbol(const TCHAR* Symbol)
	{
		for (FNativeSymbol* Table : GActorTables)
			if (FNativeHandler* Found = appFindNativeSymbolIn(Table, Symbol)) return Found;
		return nullptr;
	}
	void* FindLevelInfoSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GLevelInfoNativeSymbols, Symbol); }
	void* FindZoneInfoSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GZoneInfoNativeSymbols, Symbol); }
	void* FindVolumeSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GVolumeNativeSymbols, Symbol); }
	FNativeSymbol* const GControllerTables[] = {GControllerNativeSymbols, GControllerMoveNativeSymbols, GControllerRouteNativeSymbols,
		GControllerSightNativeSymbols};
	void* FindControllerSymbol(const TCHAR* Symbol)
	{
		for (FNativeSymbol* Table : GControllerTables)
			if (FNativeHandler* Found = appFindNativeSymbolIn(Table, Symbol)) return Found;
		return nullptr;
	}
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
