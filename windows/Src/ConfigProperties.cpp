/*
 * Fills the tree of the advanced options window from the registered preferences. Expanding a plain
 * item asks for the entries listed under its caption and makes a further folder or a class item of
 * each. A class item loads its class when first expanded and lists the properties that pass its
 * filters. Edits act on the class default object, which NotifyChange then saves to the
 * configuration.
 */
#include "windows/ConfigProperties.h"

#include "core/Base/CharFunctions.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/UnLinker.h"
#include "core/System/Localization.h"

WConfigProperties::WConfigProperties(FName InPersistentName, WWindow* InOwnerWindow)
	: WProperties(InPersistentName, InOwnerWindow),
	  Root(this, nullptr, Localize(TEXT("General"), TEXT("AdvancedOptionsTitle"), TEXT("Window")))
{
}

void FConfigItem::Expand()
{
	Collapse();
	// The root's caption is the window's title, which the top entries name as their parent.
	TArray<FPreferencesInfo> Entries;
	appGetPreferences(Entries, *Caption, 0);
	for (INT i = 0; i < Entries.Num(); ++i)
	{
		const FPreferencesInfo& E = Entries(i);
		UBOOL Present = 0;
		// Captions are compared without regard to case, so "Audio" and "audio" give one child, the
		// first listed.
		for (INT c = 0; c < Children.Num(); ++c) Present |= appStricmp(*Children(c)->GetCaption(), *E.Caption) == 0;
		if (Present) continue;
		// An entry without a class is a folder, whose caption is the parent name for the next
		// level.
		if (E.Class.IsEmpty()) Children.AddItem(new FConfigItem(Owner, this, *E.Caption));
		else Children.AddItem(new FObjectConfigItem(Owner, this, E));
	}
	FSheetItem::Expand();
}

void FObjectConfigItem::Expand()
{
	Collapse();
	// LoadFailed remembers a failed load, so expanding again does not retry it.
	if (!LoadedClass && !LoadFailed)
	{
		LoadedClass = appLoadClass(UObject::StaticClass(), nullptr, *Entry.Class, nullptr, LOAD_QuietMissing);
		if (!LoadedClass)
		{
			LoadFailed = 1;
			Expandable = 0;
			Caption = FString::Printf(Localize(TEXT("General"), TEXT("FailedConfigLoad"), TEXT("Window")), *Entry.Class);
		}
	}
	if (LoadedClass)
	{
		BaseClass = LoadedClass;
		if (UObject* Defaults = LoadedClass->GetDefaultObject()) Defaults->LoadConfig();
		for (TFieldIterator<UProperty> It(LoadedClass); It; ++It)
		{
			UProperty* P = *It;
			if (!AcceptFlags(P->PropFlags)) continue;
			// An inherited global setting is left out here, since it is stored under the class
			// that declares it.
			if (P->GetOuter() != LoadedClass && (P->PropFlags & CPF_GlobalConfig)) continue;
			if (Entry.Category != NAME_None && P->Category != Entry.Category) continue;
			Children.AddItem(new FPropertyItem(Owner, this, P, FName(P->GetName()), P->Offset, INDEX_NONE));
		}
	}
	FSheetItem::Expand();
}

UObject* FObjectConfigItem::GetObject(INT ObjectIndex) const
{
	// There is one object to edit, at index 0; other indices give null, as does an unloaded class.
	return ObjectIndex == 0 && LoadedClass ? LoadedClass->GetDefaultObject() : nullptr;
}

BYTE* FObjectConfigItem::GetContents(INT ObjectIndex)
{
	return reinterpret_cast<BYTE*>(GetObject(ObjectIndex));
}

void FObjectConfigItem::NotifyChange()
{
	if (UObject* Defaults = GetObject(0)) Defaults->SaveConfig();
	FCaptionItem::NotifyChange();
}

void FObjectConfigItem::GetButtons(TArray<FString>& Keys) const
{
	Keys.Empty();
	if (LoadedClass) Keys.AddItem(FString(TEXT("DefaultsButton")));
}

void FObjectConfigItem::PressButton(const TCHAR* Key)
{
	if (!LoadedClass || appStricmp(Key, TEXT("DefaultsButton")) != 0) return;
	UObject::ResetConfig(LoadedClass);
	if (Owner) Owner->Refresh();
}
