// Object configuration: which ini file, section and key each configuration
// value of an object or a class's defaults lives under, and loading, saving and
// resetting those values.
#include "core/Object/ObjectConfig.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnProperty.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/CharFunctions.h"
#include "core/System/ConfigCache.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/IniSeeding.h"
#include "core/Base/Strings.h"

UBOOL appGetConfigValue(const TCHAR* Section, const TCHAR* Key, TCHAR* Value, INT ValueCount, const TCHAR* Filename)
{
	if (ValueCount > 0) Value[0] = 0;
	return GConfig && GConfig->GetString(Section, Key, Value, ValueCount, Filename);
}

// A class default object has no index, so it uses its class's section even if the class is
// configured per object.
UBOOL appUsesPerObjectConfig(const UObject* Object)
{
	return (Object->GetClass()->ClassFlags & CLASS_PerObjectConfig) && Object->GetIndex() != INDEX_NONE;
}

// The caller's Filename wins; next, for a per-object configuration, comes the name of the outer,
// unless there is none or it is the transient package; the class's ConfigName is the fallback.
const TCHAR* appConfigFileOf(const UObject* Object, const TCHAR* Filename)
{
	if (Filename) return Filename;
	if (appUsesPerObjectConfig(Object) && Object->GetOuter() && Object->GetOuter() != GTransientPackage)
		return Object->GetOuter()->GetName();
	return *Object->GetClass()->ConfigName;
}

// A CPF_GlobalConfig property lives under the class that declares it, so subclasses share one
// value: if A declares it, loading for its subclass B still reads A's section. Other properties
// use the section of LoadedClass.
void appConfigSectionOf(const UObject* Object, UClass* LoadedClass, UProperty* Property, TCHAR* Section, INT SectionCount)
{
	if (appUsesPerObjectConfig(Object))
	{
		appStrncpy(Section, Object->GetName(), SectionCount);
		return;
	}
	UClass* Owner = LoadedClass;
	if (Property->PropFlags & CPF_GlobalConfig)
		if (UClass* Declaring = Cast<UClass>(Property->GetOuter()))
			Owner = Declaring;
	Owner->GetPath(nullptr, Section, SectionCount);
}

// A single value is keyed by its name alone, a static array Keys of 3 elements by Keys[0] to
// Keys[2].
void appConfigKeyOf(UProperty* Property, INT ElementIndex, TCHAR* Key, INT KeyCount)
{
	if (Property->ElementCount == 1)
		appStrncpy(Key, Property->GetName(), KeyCount);
	else
		appSnprintf(Key, KeyCount, TEXT("%s[%i]"), Property->GetName(), ElementIndex);
}

// For the property Speed, "speed" and "Speed[12]" match, while "SpeedScale" and "Speed[]" do not.
UBOOL appConfigKeyMatches(const TCHAR* Key, const TCHAR* PropertyName)
{
	const INT NameLength = appStrlen(PropertyName);
	if (appStrnicmp(Key, PropertyName, NameLength) != 0)
		return 0;
	const TCHAR* Rest = Key + NameLength;
	if (!*Rest) return 1;
	// "Name[n]": one element of a static array.
	if (*Rest++ != '[' || !appIsDigit(*Rest)) return 0;
	while (appIsDigit(*Rest)) ++Rest;
	return Rest[0] == ']' && Rest[1] == 0;
}

// --- Loading ------------------------------------------------------------------------------

void UObject::LoadConfig(UBOOL Propagate, UClass* ConfigClass, const TCHAR* Filename)
{
	UClass* Loaded = ConfigClass ? ConfigClass : Class;
	if (!Loaded || !(Loaded->ClassFlags & CLASS_Config) || !GConfig)
		return;
	// Super classes load first, so that a value in a more derived class's section overwrites the
	// inherited one. The climb ends at the first class without CLASS_Config.
	if (Propagate && Loaded->GetSuperClass())
		LoadConfig(1, Loaded->GetSuperClass(), Filename);

	const TCHAR* File = appConfigFileOf(this, Filename);
	BYTE* const Data = reinterpret_cast<BYTE*>(this);
	for (TFieldIterator<UProperty> It(Loaded); It; ++It)
	{
		UProperty* P = *It;
		if (!(P->PropFlags & CPF_Config) || P->IsMapValue())
			continue;
		TCHAR Section[1024];
		appConfigSectionOf(this, Loaded, P, Section, ARRAY_COUNT(Section));
		if (UProperty* Element = P->GetDynamicArrayElement())
		{
			FConfigSection* Lines = GConfig->GetSectionPrivate(Section, 0, 1, File);
			// A missing section leaves the array as it was, but a section without lines for this
			// key empties it.
			if (!Lines) continue;
			TArray<FString> Values;
			for (const auto& Line : *Lines)
				if (appStricmp(*Line.Key, P->GetName()) == 0)
					Values.AddItem(Line.Value);
			FArray* Array = reinterpret_cast<FArray*>(Data + P->Offset);
			// The elements release what they own before Empty drops their memory; the new ones
			// start zeroed, so ImportText never meets leftover bytes.
			for (INT i = 0; i < Array->Num(); ++i)
				Element->FreeValue(static_cast<BYTE*>(Array->GetData()) + i * Element->ValueSize);
			Array->Empty(Element->ValueSize);
			Array->AddZeroed(Element->ValueSize, Values.Num());
			for (INT i = 0; i < Values.Num(); ++i)
				Element->ImportText(*Values(i), static_cast<BYTE*>(Array->GetData()) + i * Element->ValueSize, 0);
			continue;
		}
		for (INT i = 0; i < P->ElementCount; ++i)
		{
			TCHAR Key[256];
			appConfigKeyOf(P, i, Key, ARRAY_COUNT(Key));
			TCHAR Value[1024];
			// A missing key keeps the element's current value, such as one loaded from a super
			// class's section.
			if (GConfig->GetString(Section, Key, Value, ARRAY_COUNT(Value), File))
				P->ImportText(Value, Data + P->Offset + i * P->ValueSize, 0);
		}
	}
}

// --- Saving ---------------------------------------------------------------------------------

void UObject::SaveConfig(DWORD RequiredFlags, const TCHAR* Filename)
{
	if (!GConfig || !Class) return;
	const TCHAR* File = appConfigFileOf(this, Filename);
	BYTE* const Data = reinterpret_cast<BYTE*>(this);
	for (TFieldIterator<UProperty> It(Class); It; ++It)
	{
		UProperty* P = *It;
		if ((P->PropFlags & RequiredFlags) != RequiredFlags)
			continue;
		TCHAR Section[1024];
		appConfigSectionOf(this, Class, P, Section, ARRAY_COUNT(Section));
		if (UProperty* Element = P->GetDynamicArrayElement())
		{
			FConfigSection* Lines = GConfig->GetSectionPrivate(Section, 1, 0, File);
			if (!Lines) continue;
			// Each element becomes a line of its own under the same key, so the old lines must go
			// first or every save would lengthen the list.
			Lines->Remove(FString(P->GetName()));
			FArray* Array = reinterpret_cast<FArray*>(Data + P->Offset);
			for (INT i = 0; i < Array->Num(); ++i)
			{
				const BYTE* Value = static_cast<const BYTE*>(Array->GetData()) + i * Element->ValueSize;
				FString Text;
				// No delta: a structure element written against itself would lose every member.
				Element->ValueToText(Text, Value, nullptr, 0);
				Lines->Add(FString(P->GetName()), Text);
			}
			continue;
		}
		if (P->IsMapValue())
		{
			// Map values are not written; lines stored under their name are removed, and
			// LoadConfig skips them as well.
			if (FConfigSection* Lines = GConfig->GetSectionPrivate(Section, 1, 0, File))
				Lines->Remove(FString(P->GetName()));
			continue;
		}
		for (INT i = 0; i < P->ElementCount; ++i)
		{
			TCHAR Key[256];
			appConfigKeyOf(P, i, Key, ARRAY_COUNT(Key));
			FString Text;
			P->ValueToTextIfChanged(i, Text, Data, Data, 0);
			GConfig->SetString(Section, Key, *Text, File);
		}
	}
	GConfig->Flush(0, nullptr);

	// Reload the defaults of the whole configured class family.
	UClass* Top = Class;
	// Climbs while the super class is configured too, so that sibling classes, which may read the
	// sections just saved, reload as well.
	while (Top->GetSuperClass() && (Top->GetSuperClass()->ClassFlags & CLASS_Config))
		Top = Top->GetSuperClass();
	for (TObjectIterator<UClass> It; It; ++It)
		if (It->IsChildOf(Top) && !(It->ClassFlags & CLASS_NoDefaults) && It->GetDefaultObject())
			It->GetDefaultObject()->LoadConfig(1);
}

// --- Resetting ------------------------------------------------------------------------------

void UObject::ResetConfig(UClass* ConfigClass, const TCHAR* PropertyName, UBOOL Propagate)
{
	if (!ConfigClass || !GConfig) return;
	const TCHAR* DefaultFile;
	// Only classes kept under the System or User configuration have a defaults file to reset from;
	// for others nothing happens.
	if (ConfigClass->ConfigName == FName(NAME_System))
		DefaultFile = TEXT("Default.ini");
	else if (ConfigClass->ConfigName == FName(NAME_User))
		DefaultFile = appGetDefaultUserIniName();
	else
		return;

	TCHAR Section[1024];
	ConfigClass->GetPath(nullptr, Section, ARRAY_COUNT(Section));
	enum { SECTION_TEXT = 32000 };
	TCHAR* Lines = static_cast<TCHAR*>(appMalloc(SECTION_TEXT * sizeof(TCHAR), TEXT("ResetConfig")));
	if (!Lines) return;
	if (GConfig->GetSection(Section, Lines, SECTION_TEXT, DefaultFile))
	{
		// The section arrives as texts that each end in a null, with an empty one closing the
		// list: "A=1" is stepped over by 4 characters.
		for (TCHAR* Line = Lines; *Line; Line += appStrlen(Line) + 1)
		{
			// The line is cut in place at its first '=', so the value may hold further ones.
			TCHAR* Equals = const_cast<TCHAR*>(appStrchr(Line, '='));
			if (!Equals) continue;
			*Equals = 0;
			// Only the property's own key (or its indexed keys), never keys that merely contain its name.
			if (!PropertyName || !PropertyName[0] || appConfigKeyMatches(Line, PropertyName))
				GConfig->SetString(Section, Line, Equals + 1, *ConfigClass->ConfigName);
			*Equals = '=';
		}
	}
	appFree(Lines);

	// The values so far changed only in GConfig; the defaults of ConfigClass and its subclasses
	// take them up here, then the existing objects.
	for (TObjectIterator<UClass> It; It; ++It)
		if (It->IsChildOf(ConfigClass) && !(It->ClassFlags & CLASS_NoDefaults) && It->GetDefaultObject())
			It->GetDefaultObject()->LoadConfig(Propagate);
	for (FObjectIterator It(ConfigClass); It; ++It)
	{
		It->LoadConfig(Propagate);
		It->OnPropertiesChanged();
	}
}

// Offset is the value's byte position from the start of the object, so the caller can address one
// array element. Without Immediate, existing objects keep their values and only the default object
// changes.
void UObject::GlobalSetProperty(const TCHAR* Value, UClass* ConfigClass, UProperty* Property, INT Offset, UBOOL Immediate)
{
	if (!ConfigClass || !Property) return;
	if (Immediate)
		for (FObjectIterator It(ConfigClass); It; ++It)
		{
			Property->ImportText(Value, reinterpret_cast<BYTE*>(*It) + Offset, PPF_Localized);
			It->OnPropertiesChanged();
		}
	if (!(ConfigClass->ClassFlags & CLASS_NoDefaults) && ConfigClass->GetDefaultObject())
	{
		Property->ImportText(Value, ConfigClass->GetDefaults() + Offset, PPF_Localized);
		// Saves all CPF_Config properties of the default object, not just this one, and then
		// reloads the defaults of the class family.
		ConfigClass->GetDefaultObject()->SaveConfig(CPF_Config);
	}
}

void UObject::LoadLocalisedTexts()
{
	appReadLocalisedProperties(this, 1, GetClass());
}
