// The editor's named BSP rebuild configurations, kept in "VortanEd.ini". The
// game never drives them; the list and its stored form are kept so that an
// editor ini written by the tools reads back the same.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"
#include "core/Base/DynamicArray.h"

struct FRebuildConfig
{
	FString ConfigName = FString(TEXT("Default"));
	INT Setting1 = 2;
	INT Setting2 = 79;
	INT Setting3 = 15;
	INT Setting4 = 70;
	INT Setting5 = 1;
};

class FRebuildConfigList
{
public:
	FRebuildConfigList() = default;
	~FRebuildConfigList();
	FRebuildConfigList(const FRebuildConfigList&) = delete;
	FRebuildConfigList& operator=(const FRebuildConfigList&) = delete;

	// Reloads the list from the ini; the number its "NumItems" key gives.
	INT Init();
	void Save();
	FRebuildConfig* FindOrAdd(const TCHAR* Name);
	FRebuildConfig* Find(const TCHAR* Name);
	INT FindIndex(const TCHAR* Name) const;
	void Remove(const TCHAR* Name);
	void SetCurrent(const TCHAR* Name);

	INT Num() const { return Configs.Num(); }
	const FRebuildConfig& At(INT Index) const { return *Configs(Index); }
	// Null until Init.
	const FRebuildConfig* GetCurrent() const { return Current; }

private:
	void Empty();

	FRebuildConfig* Current = nullptr;
	TArray<FRebuildConfig*> Configs;
};

// The program's one list, empty until an editor calls Init.
extern FRebuildConfigList GRebuildConfigs;
