/*
 * Keeps named rebuild configurations in a list that owns them, with a separate current one, and
 * stores the list in an ini section. Init starts from a default configuration and lays the stored
 * entries over it, and Save writes the section anew from the list. Lookups by name share
 * FindIndex, so finding, adding, removing and selecting agree on which names match. Current is a
 * copy and not a pointer into the list, so removing or editing an entry does not change it.
 */
#include "engine/Level/RebuildConfigList.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/Parse.h"
#include "core/System/ConfigCache.h"

FRebuildConfigList GRebuildConfigs;

namespace
{
	const TCHAR* const EditorIni = TEXT("VortanEd.ini");
	const TCHAR* const Section = TEXT("Rebuild Configs");

	// Every comma splits, so empty parts count: "A,,1" has three.
	TArray<FString> SplitAtCommas(const FString& Text)
	{
		TArray<FString> Parts;
		FString Part;
		for (INT i = 0; i < Text.Len(); ++i)
		{
			if (Text[i] == ',')
			{
				Parts.AddItem(Part);
				Part = FString();
			}
			else
				Part += FString::FromChar(Text[i]);
		}
		Parts.AddItem(Part);
		return Parts;
	}
}

FRebuildConfigList::~FRebuildConfigList()
{
	Empty();
}

// Current is set to null so that a second call, such as the destructor's, has nothing left to
// delete.
void FRebuildConfigList::Empty()
{
	for (INT i = 0; i < Configs.Num(); ++i) delete Configs(i);
	Configs.Empty();
	delete Current;
	Current = nullptr;
}

INT FRebuildConfigList::Init()
{
	Empty();
	Configs.AddItem(new FRebuildConfig());
	// Must exist before the entries are read, since FindOrAdd copies it for new names.
	Current = new FRebuildConfig(*Configs(0));
	INT Count = 0;
	// Without a stored count the list holds just the default configuration. Otherwise the result
	// is the stored count, which can differ from the number of entries taken.
	if (!GConfig || !GConfig->GetInt(Section, TEXT("NumItems"), Count, EditorIni)) return 0;
	// The count is the file's word: no more keys are looked for than the section has lines.
	FConfigSection* Lines = GConfig->GetSectionPrivate(Section, 0, 1, EditorIni);
	INT Present = 0;
	for (INT i = 0; Lines && i < Lines->Num(); ++i)
		if (appStricmp(*Lines->PairAt(i).Key, TEXT("NumItems")) != 0) ++Present;
	// Missing keys are skipped, and the search ends once as many entries are found as the section
	// has other lines. A count of 1000000 over three entries, Config0 to Config2, stops after the
	// third.
	for (INT i = 0, Found = 0; i < Count && Found < Present; ++i)
	{
		FString Text;
		if (!GConfig->GetFString(Section, *FString::Printf(TEXT("Config%d"), i), Text, EditorIni)) continue;
		++Found;
		const TArray<FString> Parts = SplitAtCommas(Text);
		if (Parts.Num() != 5 && Parts.Num() != 6) continue;
		// A name that occurs twice, or equals the default's, overwrites the earlier entry. For
		// "A,1,2,3,4" Setting3 is 1, Setting1 is 2, Setting2 is 3, Setting4 is 4 and Setting5
		// falls back to 1.
		FRebuildConfig* Config = FindOrAdd(*Parts(0));
		// The stored order is the third, first, second and fourth setting.
		Config->Setting3 = appAtoi(*Parts(1));
		Config->Setting1 = appAtoi(*Parts(2));
		Config->Setting2 = appAtoi(*Parts(3));
		Config->Setting4 = appAtoi(*Parts(4));
		Config->Setting5 = Parts.Num() == 6 ? appAtoi(*Parts(5)) : 1;
	}
	return Count;
}

void FRebuildConfigList::Save()
{
	if (!GConfig) return;
	// Clearing first removes keys beyond the new count: going from five entries to three, Config3
	// and Config4 would otherwise stay behind.
	GConfig->EmptySection(Section, EditorIni);
	GConfig->SetInt(Section, TEXT("NumItems"), Configs.Num(), EditorIni);
	for (INT i = 0; i < Configs.Num(); ++i)
	{
		const FRebuildConfig& C = *Configs(i);
		// The order of the settings must match the one Init reads.
		GConfig->SetString(Section, *FString::Printf(TEXT("Config%d"), i),
			*FString::Printf(TEXT("%s,%d,%d,%d,%d,%d"), *C.ConfigName, C.Setting3, C.Setting1, C.Setting2, C.Setting4, C.Setting5),
			EditorIni);
	}
}

// The list keeps ownership, so the pointer is good until that entry is removed or the list
// emptied. Adding entries does not move it, because the list holds pointers.
FRebuildConfig* FRebuildConfigList::Find(const TCHAR* Name)
{
	const INT Index = FindIndex(Name);
	return Index == INDEX_NONE ? nullptr : Configs(Index);
}

// Case is ignored and the first match wins.
INT FRebuildConfigList::FindIndex(const TCHAR* Name) const
{
	for (INT i = 0; i < Configs.Num(); ++i)
		if (appStricmp(*Configs(i)->ConfigName, Name) == 0) return i;
	return INDEX_NONE;
}

FRebuildConfig* FRebuildConfigList::FindOrAdd(const TCHAR* Name)
{
	if (FRebuildConfig* Found = Find(Name)) return Found;
	// A new name starts with the current settings, or with the defaults while there is no current
	// configuration.
	FRebuildConfig* Added = new FRebuildConfig(Current ? *Current : FRebuildConfig());
	Added->ConfigName = Name;
	Configs.AddItem(Added);
	return Added;
}

void FRebuildConfigList::Remove(const TCHAR* Name)
{
	const INT Index = FindIndex(Name);
	if (Index == INDEX_NONE) return;
	delete Configs(Index);
	Configs.Remove(Index);
}

void FRebuildConfigList::SetCurrent(const TCHAR* Name)
{
	const FRebuildConfig* Found = Find(Name);
	// A name outside the list leaves the current configuration as it was.
	if (!Found) return;
	if (!Current) Current = new FRebuildConfig();
	*Current = *Found;
}
