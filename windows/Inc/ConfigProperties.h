// The preferences tree of the property editor: the configuration classes the
// packages list as preferences, grouped under their captions. Values shown and
// edited are the class defaults'; every edit is saved to the class's ini.
#pragma once

#include "windows/Properties.h"

// One preferences entry of the packages' metadata.
struct FPreferencesEntry
{
	FString Caption;
	FString ParentCaption;
	FString ClassName; // empty for an entry that only groups others
	FName Category;    // None: every config property of the class
	UBOOL Immediate = 0;
};

// A grouping entry, the root of the preferences window among them.
class FConfigItem : public FSheetItem
{
public:
	FConfigItem(WProperties* InOwner, FSheetItem* InParent, const TCHAR* InCaption, const TArray<FPreferencesEntry>* InEntries)
		: FSheetItem(InOwner, InParent), Caption(InCaption), Entries(InEntries) { Expandable = 1; SortChildren = 1; }
	INT GetHeight() const override { return 20; }
	FString GetCaption() const override { return Caption; }
	QWORD GetIdentity() const override { return (static_cast<QWORD>(5) << 32) | GetTypeHash(FName(*Caption)); }
	void Expand() override;

	FString Caption;

private:
	const TArray<FPreferencesEntry>* Entries;
};

// One configuration class: its config properties, on its defaults.
class FObjectConfigItem : public FCaptionItem
{
public:
	FObjectConfigItem(WProperties* InOwner, FSheetItem* InParent, const FPreferencesEntry& InEntry)
		: FCaptionItem(InOwner, InParent, PROPMASK_Config, *InEntry.Caption, 0), Entry(InEntry) { Expandable = 1; SortChildren = 1; }
	void Expand() override;
	BYTE* GetContents(INT ObjectIndex) override;
	INT GetNumObjects() const override { return LoadedClass ? 1 : 0; }
	UObject* GetObject(INT ObjectIndex) const override;
	// Every edit below goes into the ini at once.
	void NotifyChange() override;
	void GetButtons(TArray<FString>& Keys) const override;
	// "DefaultsButton": the class's configuration back to the default ini.
	void PressButton(const TCHAR* Key) override;

	FPreferencesEntry Entry;
	UClass* LoadedClass = nullptr;
	UBOOL LoadFailed = 0;
};

class WConfigProperties : public WProperties
{
public:
	WConfigProperties(FName InPersistentName, const TArray<FPreferencesEntry>& InEntries, WWindow* InOwnerWindow = nullptr);
	~WConfigProperties() override { Root.Collapse(); }
	FSheetItem* GetRoot() override { return &Root; }

	TArray<FPreferencesEntry> Entries;
	FConfigItem Root;
};
