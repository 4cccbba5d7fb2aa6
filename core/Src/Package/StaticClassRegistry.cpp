// Class objects for the native classes of the modules, made lazily from the
// static class table. Until a module's C++ class exists, its row's class is a
// class object of the right name, package, super class and within class whose
// instances are built as the nearest existing ancestor.
#include "core/Package/StaticClassRegistry.h"

#include "core/Base/CharFunctions.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/Malloc.h"
#include "core/Object/NativeTables.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/UnFactory.h"
#include "core/Object/UnNativeRegistration.h"

#include <new>
#include <string>
#include <vector>

extern FStaticClassAccessor GStaticClassAccessors[];

namespace
{
	struct FRowState
	{
		UClass* ClassObject = nullptr;
		FStaticClassAccessor Real = nullptr;
		UBOOL Making = 0;
		// The class object keeps pointers to these texts until it registers.
		std::u16string NameText, PackageText;
	};

	std::vector<FRowState>& Rows()
	{
		static std::vector<FRowState> States(static_cast<size_t>(appStaticClassCount()));
		return States;
	}

	std::u16string Widen(const ANSICHAR* Text)
	{
		std::u16string Out;
		for (const ANSICHAR* C = Text; C && *C; ++C) Out.push_back(static_cast<TCHAR>(static_cast<BYTE>(*C)));
		return Out;
	}

	INT RowOf(const FStaticClassRow* Row)
	{
		for (INT i = 0; i < appStaticClassCount(); ++i)
			if (appStaticClassAt(i) == Row) return i;
		return -1;
	}

	// A super or within class: another row, or one of the core's roots.
	UClass* ResolveClass(const ANSICHAR* Name)
	{
		if (!Name || !*Name) return nullptr;
		const std::u16string Wide = Widen(Name);
		if (const FStaticClassRow* Row = appFindStaticClass(Wide.c_str())) return appGetStaticClassAt(RowOf(Row));
		if (!appStricmpAnsi(Name, "UObject")) return UObject::StaticClass();
		if (!appStricmpAnsi(Name, "USubsystem")) return USubsystem::StaticClass();
		if (!appStricmpAnsi(Name, "UFactory")) return UFactory::StaticClass();
		if (!appStricmpAnsi(Name, "UCommandlet")) return UCommandlet::StaticClass();
		return nullptr;
	}

	FNativeSymbolLookup GLookups[MAX_NATIVE_SYMBOL_LOOKUPS];
	INT GLookupCount = 0;

	void* CoreObjectLookup(const TCHAR* Symbol) { return appFindCoreNativeSymbol(Symbol); }
	void* CoreCommandletLookup(const TCHAR* Symbol) { return appFindCoreCommandletSymbol(Symbol); }
	void* PlaceholderLookup(const TCHAR* Symbol) { return appFindPlaceholderNativeSymbol(Symbol); }
}

FStaticClassAccessor appStaticClassAccessor(INT Row)
{
	return Row >= 0 && Row < appStaticClassCount() ? GStaticClassAccessors[Row] : nullptr;
}

UClass* appGetStaticClassAt(INT Row)
{
	const FStaticClassRow* R = appStaticClassAt(Row);
	if (!R) return nullptr;
	FRowState& S = Rows()[static_cast<size_t>(Row)];
	if (S.ClassObject) return S.ClassObject;
	if (S.Making)
		appErrorf(TEXT("Class %hs is its own super class or within class"), R->Name);
	S.Making = 1;
	if (S.Real)
	{
		S.ClassObject = S.Real();
		S.Making = 0;
		return S.ClassObject;
	}
	// The super class first: the new class is laid out and built like it.
	UClass* Super = R->SuperName ? ResolveClass(R->SuperName) : nullptr;
	if (!Super) Super = UObject::StaticClass();
	S.NameText = Widen(R->Name + 1);
	S.PackageText = Widen(R->Package);
	void* Memory = appMalloc(sizeof(UClass), TEXT("UClass"));
	if (!Memory) appErrorf(TEXT("Out of memory registering class %hs"), R->Name);
	static const DWORD NoGuid[4] = {0, 0, 0, 0};
	UClass* C = new (Memory) UClass(EC_InternalConstructor, Super->GetInstanceSize(),
		Super->ClassFlags & CLASS_Inherit, NoGuid, S.NameText.c_str(), S.PackageText.c_str(), TEXT("System"),
		OF_NativeClassFlags, Super->InPlaceConstructor, Super->StaticInitialiser);
	// Stored before the within class is made, which may name this class again.
	S.ClassObject = C;
	UClass* Within = ResolveClass(R->WithinName);
	if (!Within) Within = UObject::StaticClass();
	appLinkNativeClass(C, Super, Within);
	S.Making = 0;
	return C;
}

UClass* appGetStaticClass(const TCHAR* Name)
{
	const FStaticClassRow* Row = Name ? appFindStaticClass(Name) : nullptr;
	return Row ? appGetStaticClassAt(RowOf(Row)) : nullptr;
}

namespace
{
	// Installs run while the modules' statics are made, in no fixed order
	// against this file's: the list is made on its first use.
	std::vector<std::u16string>& RefusedNames()
	{
		static std::vector<std::u16string> Names;
		return Names;
	}
}

INT appRefusedStaticClassCount() { return static_cast<INT>(RefusedNames().size()); }

const TCHAR* appRefusedStaticClassAt(INT Index)
{
	return Index >= 0 && Index < appRefusedStaticClassCount() ? RefusedNames()[static_cast<size_t>(Index)].c_str() : nullptr;
}

UBOOL appInstallStaticClassAccessor(const TCHAR* Name, FStaticClassAccessor Accessor)
{
	const FStaticClassRow* Row = Name ? appFindStaticClass(Name) : nullptr;
	if (Name && !Row && Accessor) RefusedNames().emplace_back(Name);
	if (!Row || !Accessor) return 0;
	FRowState& S = Rows()[static_cast<size_t>(RowOf(Row))];
	if (S.ClassObject || S.Making) return 0;
	S.Real = Accessor;
	return 1;
}

INT appRegisterStaticClasses()
{
	// A stored class's properties are imports of these kinds, and an import of
	// a native class is found only once that class exists: a kind nothing has
	// asked for yet (no native class has a class-valued member) would leave
	// the loaded script class without those properties.
	static UClass* (*const PropertyKinds[])() = {
		&UByteProperty::StaticClass, &UIntProperty::StaticClass, &UBoolProperty::StaticClass,
		&UFloatProperty::StaticClass, &UNameProperty::StaticClass, &UObjectProperty::StaticClass,
		&UClassProperty::StaticClass, &UStrProperty::StaticClass, &UFixedArrayProperty::StaticClass,
		&UArrayProperty::StaticClass, &UMapProperty::StaticClass, &UStructProperty::StaticClass,
	};
	for (UClass* (*Kind)() : PropertyKinds) Kind();
	INT Made = 0;
	for (INT Row = 0; Row < appStaticClassCount(); ++Row)
		if (GStaticClassAccessors[Row]()) ++Made;
	return Made;
}

UBOOL appInstallNativeSymbolLookup(FNativeSymbolLookup Lookup)
{
	if (!Lookup || GLookupCount >= MAX_NATIVE_SYMBOL_LOOKUPS) return 0;
	for (INT i = 0; i < GLookupCount; ++i)
		if (GLookups[i] == Lookup) return 0;
	GLookups[GLookupCount++] = Lookup;
	return 1;
}

// Binding passes no strict flag; it changes no answer anyway.
static void* FindNativeSymbolForBinding(const TCHAR* Symbol)
{
	return appFindNativeSymbol(Symbol);
}

void appInstallNativeSymbolLookups()
{
	GFindNativeSymbol = &FindNativeSymbolForBinding;
	appInstallNativeSymbolLookup(&CoreObjectLookup);
	appInstallNativeSymbolLookup(&CoreCommandletLookup);
	appInstallNativeSymbolLookup(&appFindStaticClassSymbol);
	appInstallNativeSymbolLookup(&PlaceholderLookup);
}

void* appFindNativeSymbol(const TCHAR* Symbol, UBOOL Strict)
{
	(void)Strict;
	if (!Symbol) return nullptr;
	// The placeholders answer last whatever their slot: a module's look-up
	// installed after them (the engine's, when it starts) still wins.
	UBOOL HasPlaceholders = 0;
	for (INT i = 0; i < GLookupCount; ++i)
	{
		if (GLookups[i] == &PlaceholderLookup)
			HasPlaceholders = 1;
		else if (void* Found = GLookups[i](Symbol))
			return Found;
	}
	return HasPlaceholders ? PlaceholderLookup(Symbol) : nullptr;
}

INT appNativeSymbolLookupCount()
{
	return GLookupCount;
}

void appResetNativeSymbolLookups()
{
	GLookupCount = 0;
}

void* appFindStaticClassSymbol(const TCHAR* Symbol)
{
	static const TCHAR Prefix[] = u"autoclass";
	if (!Symbol || appStrncmp(Symbol, Prefix, 9) != 0) return nullptr;
	const TCHAR* Name = Symbol + 9;
	// Exact case, unlike the table's own name look-up.
	for (INT Row = 0; Row < appStaticClassCount(); ++Row)
	{
		const ANSICHAR* A = appStaticClassAt(Row)->Name;
		const TCHAR* W = Name;
		while (*A && *W == static_cast<TCHAR>(static_cast<BYTE>(*A))) ++A, ++W;
		// Binding takes the class object itself from the answer, so the row's
		// class is made here on first request.
		if (!*A && !*W) return appGetStaticClassAt(Row);
	}
	return nullptr;
}
