// The preferences tree of the property editor: the configuration classes the
// packages' metadata list as preferences, grouped under their captions. Values shown and
// edited are the class defaults'; every edit is saved to the class's ini.
#pragma once

#include "windows/Properties.h"

#include "core/Package/UnFactory.h"

// A grouping entry, the root of the preferences window among them.
class FConfigItem : public FSheetItem
{
public:
	FConfigItem(WProperties* InOwner, FSheetItem* InParent, const TCHAR* InCaption)
		: FSheetItem(InOwner, InParent), Caption(InCaption) { Expandable = 1; SortChildren = 1; }
	INT GetHeight() const override { return 20; }
	void Draw(void* DC, const plat::RECT& Rect) override { DrawCaptionRow(DC, Rect); }
	FString GetCaption() const override { return Caption; }
	QWORD GetIdentity() const override { return (static_cast<QWORD>(5) << 32) | GetTypeHash(FName(*Caption)); }
	// The entries of the packages' metadata under this caption.
	void Expand() override;

	FString Caption;
};

// One configuration class: its config properties, on its defaults.
class FObjectConfigItem : public FCaptionItem
{
public:
	FObjectConfigItem(WProperties* InOwner, FSheetItem* InParent, const FPreferencesInfo& InEntry)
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

	FPreferencesInfo Entry;
	UClass* LoadedClass = nullptr;
	UBOOL LoadFailed = 0;
};

class WConfigProperties : public WProperties
{
public:
	explicit WConfigProperties(FName InPersistentName, WWindow* InOwnerWindow = nullptr);
	~WConfigProperties() override { Root.Collapse(); }
	FSheetItem* GetRoot() override { return &Root; }

	FConfigItem Root;
};
