// Object lifetime: start-up and shutdown of the object system, the one road by
// which objects are created, unique names, class defaults, destruction, load
// brackets, the shutdown after a critical error and the current language.
#include "core/Object/UnObject.h"
#include "core/System/Localization.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnObjectTable.h"
#include "Object/ObjectTableInternal.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/StartUp.h"
#include "core/Base/Malloc.h"
#include "core/System/ObjectHooks.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Base/SafeArith.h"
#include "core/System/PlatformTables.h"

#include <cstring>
#include <utility>

UBOOL GNoGC = 0;
UBOOL GExitPurge = 0;
INT GLoadDepth = 0;
TArray<UObject*> GLoadedObjects;
INT GResolvedImportCount = 0;


// --- Start-up and shutdown --------------------------------------------------------

// The core classes, linked in this order at start-up; their slots follow the reverse order.
static UClass* (*const GCoreClassAccessors[])() = {
	&UObject::StaticClass,
	&UClass::StaticClass,
	&USubsystem::StaticClass,
	&USystem::StaticClass,
	&UProperty::StaticClass,
	&UField::StaticClass,
	&ULanguage::StaticClass,
	&UPackage::StaticClass,
	&UCommandlet::StaticClass,
	&UEnum::StaticClass,
	&UTextBuffer::StaticClass,
	&UState::StaticClass,
	&UStruct::StaticClass,
};

void UObject::StaticInit()
{
	// CONFLICTS is read for compatibility; nothing changes with it.
	(void)appParseParam(appCmdLine(), TEXT("CONFLICTS"));
	GNoGC = appParseParam(appCmdLine(), TEXT("NOGC"));
	GExitPurge = 0;
	appClearObjectHash();

	for (UClass* (*Accessor)() : GCoreClassAccessors)
		Accessor();

	GObjectSystemReady = 1;
	ProcessRegistrants();

	GTransientPackage = static_cast<UPackage*>(ConstructObject(UPackage::StaticClass(), nullptr,
		FName(TEXT("Transient"), NameAdd), 0, nullptr, GError));
	GRootSet.AddItem(GTransientPackage);
}

void UObject::ExitObjectSystem()
{
	if (!GObjectSystemReady) return;
	GRootSet.RemoveItem(GTransientPackage);

	for (INT i = 0; i < GObjectTable.Num(); ++i)
		if (UObject* Object = GObjectTable(i))
			Object->ObjectFlags |= OF_Unreachable | OF_TagGarbage;
	for (INT i = 0; i < FName::GetMaxNames(); ++i)
		if (FNameEntry* Entry = FName::EntryOf(i))
			Entry->Flags |= OF_Unreachable;

	GExitPurge = 1;
	PurgeGarbage();

	GObjectTable.Empty();
	++GObjectTableRemovals;
	GLoadedObjects.Empty();
	GObjectFreeSlots.Empty();
	GRootSet.Empty();
	GRegistrantQueue.Empty();
	if (GObjectSystemServices.ExitLoaders) GObjectSystemServices.ExitLoaders();
	if (GObjectSystemServices.ExitMetadata) GObjectSystemServices.ExitMetadata();
	GTransientPackage = nullptr;
	GObjectSystemReady = 0;
}

// --- Creation ----------------------------------------------------------------------

// InitialiseFromDefaults itself, inlined where every new object passes.
[[gnu::always_inline]] static inline void FillFromDefaults(BYTE* Data, INT DataSize, UClass* DefaultsClass, const BYTE* DefaultData,
	INT DefaultsSize, UObject* DestObject, UBOOL Instanced)
{
	if (!DefaultData && DefaultsClass && DefaultsClass->Defaults.Num())
	{
		DefaultData = DefaultsClass->Defaults.GetData();
		DefaultsSize = DefaultsClass->Defaults.Num();
	}
	if (!DefaultData)
		DefaultsSize = 0;
	const INT HeaderSize = static_cast<INT>(sizeof(UObject));
	const INT CopyEnd = DefaultsSize < DataSize ? DefaultsSize : DataSize;
	if (CopyEnd > HeaderSize)
		std::memcpy(Data + HeaderSize, DefaultData + HeaderSize, static_cast<SIZE_T>(CopyEnd - HeaderSize));
	const INT ZeroStart = CopyEnd > HeaderSize ? CopyEnd : HeaderSize;
	if (DataSize > ZeroStart)
		std::memset(Data + ZeroStart, 0, static_cast<SIZE_T>(DataSize - ZeroStart));

	// Transient values never come from the source object of an instanced copy.
	if (Instanced && DestObject && DefaultsClass && DefaultsClass->Defaults.Num())
		for (UProperty* P = DestObject->GetClass()->PropertyLink; P; P = P->NextInLayout)
			if ((P->PropFlags & CPF_Transient) && P->Offset + P->ElementCount * P->ValueSize <= DefaultsClass->Defaults.Num())
				std::memcpy(Data + P->Offset, DefaultsClass->Defaults.GetData() + P->Offset,
					static_cast<SIZE_T>(P->ElementCount * P->ValueSize));

	if (DefaultsClass && !(DefaultsClass->ClassFlags & CLASS_NoDefaults) && DefaultData)
	{
		UObject* InstanceOuter = DestObject ? DestObject->GetOuter() : static_cast<UObject*>(GTransientPackage);
		for (UProperty* P = DefaultsClass->ConstructorLink; P; P = P->NextToConstruct)
			if (P->Offset < DefaultsSize)
			{
				// Mostly the default is an empty string or array (or a null
				// instanced reference): all its bytes are zero, the block copy
				// above put those zeros in place, and a deep copy of nothing is
				// nothing. Only values within the copied bytes are judged so.
				const INT Size = P->ElementCount * P->ValueSize;
				if (P->Offset + Size <= CopyEnd && appIsZeroBlock(DefaultData + P->Offset, static_cast<SIZE_T>(Size)))
					continue;
				std::memset(Data + P->Offset, 0, static_cast<SIZE_T>(Size));
				P->CopyAllElements(Data + P->Offset, DefaultData + P->Offset, InstanceOuter);
			}
	}
}

void InitialiseFromDefaults(BYTE* Data, INT DataSize, UClass* DefaultsClass, const BYTE* DefaultData,
	INT DefaultsSize, UObject* DestObject, UBOOL Instanced)
{
	FillFromDefaults(Data, DataSize, DefaultsClass, DefaultData, DefaultsSize, DestObject, Instanced);
}

// What re-creating an object in place keeps of the old one: its slot, its
// native bits and, for a class object, the class fields its constructor must
// find again. Apart from AllocateObject, whose common road makes a new object.
struct UObject::FRecreated
{
	INT Index = INDEX_NONE;
	UBOOL WasClass = 0;
	UClass* Within = nullptr;
	DWORD Abstract = 0;
	FInPlaceConstructor Constructor = nullptr;
	INT WithinOffset = 0, ConstructorOffset = 0, FlagsOffset = 0;

	// Destroys Existing and returns its memory as a plain object.
	[[gnu::noinline]] UObject* Take(UObject* Existing, DWORD& InFlags)
	{
		// Re-created in place: same address, same slot, native bits kept.
		InFlags |= Existing->ObjectFlags & OF_KeepOnRecreate;
		Index = Existing->Index;
		if (Existing->IsA(UClass::StaticClass()))
		{
			UClass* OldClass = static_cast<UClass*>(Existing);
			WasClass = 1;
			Within = OldClass->WithinClass;
			Abstract = OldClass->ClassFlags & CLASS_Abstract;
			Constructor = OldClass->InPlaceConstructor;
			// Until its class's constructor runs again the re-created object is a
			// plain UObject, so its class fields are restored as raw bytes at the
			// offsets taken from the living class object.
			WithinOffset = appMemberOffset(OldClass, &UClass::WithinClass);
			ConstructorOffset = appMemberOffset(OldClass, &UClass::InPlaceConstructor);
			FlagsOffset = appMemberOffset(OldClass, &UClass::ClassFlags);
		}
		Existing->~UObject();
		if (GObjectFreeSlots.Num() && GObjectFreeSlots.Last() == Index)
			GObjectFreeSlots.Pop();
		return new (static_cast<void*>(Existing)) UObject(EC_InternalConstructor);
	}

	[[gnu::noinline]] void Restore(UObject* Object) const
	{
		BYTE* Bytes = reinterpret_cast<BYTE*>(Object);
		std::memcpy(Bytes + WithinOffset, &Within, sizeof(Within));
		std::memcpy(Bytes + ConstructorOffset, &Constructor, sizeof(Constructor));
		DWORD Flags;
		std::memcpy(&Flags, Bytes + FlagsOffset, sizeof(Flags));
		Flags |= Abstract;
		std::memcpy(Bytes + FlagsOffset, &Flags, sizeof(Flags));
	}
};

[[gnu::always_inline]] inline void FObjectRun::WriteHeader(UObject* Object, UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags)
{
	Object->HashNext = nullptr;
	Object->StateFrame = nullptr;
	Object->Linker = nullptr;
	Object->Index = INDEX_NONE;
	Object->LinkerIndex = INDEX_NONE;
	Object->Outer = InOuter;
	Object->ObjectFlags = (InClass->ClassFlags & CLASS_Transient) ? InFlags | OF_Transient : InFlags;
	Object->NameIndex = InName.GetIndex();
	Object->Class = InClass;
	Object->Pending = nullptr;
}

UObject* UObject::AllocateObject(UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags,
	const BYTE* Template, FOutputDevice* Error, void* Memory, UBOOL Instanced, UBOOL KnownNew)
{
	if (!Error) Error = GError;
	if (!InClass)
	{
		Error->Logf(TEXT("Empty class for object %s"), *InName);
		return nullptr;
	}
	if (InClass->Index == INDEX_NONE && GRegistrationDepth == 0)
	{
		Error->Logf(TEXT("Unregistered class for %s"), *InName);
		return nullptr;
	}
	if (InClass->ClassFlags & CLASS_Abstract)
	{
		Error->Logf(appCoreErrorText(TEXT("Abstract")), *InName, InClass->GetName());
		return nullptr;
	}
	if (!InOuter && InClass != UPackage::StaticClass())
	{
		Error->Logf(appCoreErrorText(TEXT("NotPackaged")), InClass->GetName(), *InName);
		return nullptr;
	}
	if (InOuter && InClass->WithinClass && !InOuter->IsA(InClass->WithinClass))
	{
		Error->Logf(appCoreErrorText(TEXT("NotWithin")), InClass->GetName(), *InName,
			InOuter->GetClass()->GetName(), InClass->WithinClass->GetName());
		return nullptr;
	}
	if (InName.IsTooLong())
	{
		Error->Logf(TEXT("Name of a new %s is longer than 63 characters"), InClass->GetName());
		return nullptr;
	}
	if (InName == NAME_None)
		InName = MakeUniqueObjectName(InOuter, InClass);

	UObject* Existing = nullptr;
	if (!(InClass->ClassFlags & CLASS_NoLookup) && !KnownNew)
		Existing = appFindObjectByName(InClass, InOuter, InName);
	// An object whose stored form is being read right now (a package can name it
	// twice) cannot be rebuilt under the reader's feet.
	if (Existing && (Existing->GetFlags() & OF_BeingPreloaded))
	{
		Error->Logf(TEXT("Can't re-create %s while it is being loaded"), *InName);
		return nullptr;
	}

	FRecreated Kept;
	UObject* Object;
	// The class's size, asked once the object's memory is known.
	INT Size = -1;
	if (Existing)
		Object = Kept.Take(Existing, InFlags);
	else if (Memory)
		Object = static_cast<UObject*>(Memory);
	else
	{
		Size = InClass->GetInstanceSize();
		const SIZE_T AllocSize = Size < static_cast<INT>(sizeof(UObject)) ? sizeof(UObject) : static_cast<SIZE_T>(Size);
		// Tags only label allocations: one fixed tag spares a large load the
		// widening of every object's name.
		void* NewMemory = appMalloc(AllocSize, TEXT("UObject"));
		if (!NewMemory)
		{
			Error->Logf(TEXT("Out of memory creating %s"), *InName);
			return nullptr;
		}
		// No zero fill: the header is written below and every byte after it
		// comes from the defaults or is zeroed by InitialiseFromDefaults.
		Object = new (NewMemory) UObject(EC_InternalConstructor);
	}

	if (Size < 0) Size = InClass->GetInstanceSize();
	FObjectRun::WriteHeader(Object, InClass, InOuter, InName, InFlags);

	FillFromDefaults(reinterpret_cast<BYTE*>(Object), Size, InClass, Template, Template ? Size : 0, Object, Instanced);

	Object->AddObject(Kept.Index);

	if (InClass->ClassFlags & CLASS_PerObjectConfig)
	{
		Object->LoadConfig();
		Object->LoadLocalisedTexts();
	}
	if (Kept.WasClass)
		Kept.Restore(Object);
	return Object;
}

UObject* UObject::ConstructObject(UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags,
	const BYTE* Template, FOutputDevice* Error, UBOOL Instanced)
{
	UObject* Object = AllocateObject(InClass, InOuter, InName, InFlags, Template, Error, nullptr, Instanced);
	if (Object && InClass->InPlaceConstructor)
		InClass->InPlaceConstructor(Object);
	return Object;
}

UObject* appConstructNewObject(UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags, FOutputDevice* Error)
{
	UObject* Object = UObject::AllocateObject(InClass, InOuter, InName, InFlags, nullptr, Error, nullptr, 0, 1);
	if (Object && InClass->InPlaceConstructor)
		InClass->InPlaceConstructor(Object);
	return Object;
}

// An object whose bytes after the header are, right now, its class's
// defaults (block-copied by a run, with nothing deep-copied or read in): the
// constructor's keeping of values compares against the defaults themselves
// and needs no copy of its own. Taken by the first keeping that is handed
// this memory.
// Kept is set when the constructor run on it was the plain one and left
// every byte it was handed as the defaults had them.
static struct
{
	const void* Memory;
	const BYTE* Bytes;
	INT Size;
	UBOOL Kept;
} GFilledFromDefaults;

UBOOL FObjectRun::Prepare(UClass* InClass, UObject* InOuter)
{
	Class = nullptr;
	// The checks of AllocateObject that depend on the class and the outer
	// alone; a class they stop goes the ordinary road, which reports it.
	if (!InClass || !InOuter || InClass->Index == INDEX_NONE) return 0;
	if (InClass->ClassFlags & (CLASS_Abstract | CLASS_PerObjectConfig)) return 0;
	if (InClass->WithinClass && !InOuter->IsA(InClass->WithinClass)) return 0;
	const INT InSize = InClass->GetInstanceSize();
	// Defaults that cover the whole object: the fill is one block copy.
	if (InSize < static_cast<INT>(sizeof(UObject)) || InClass->Defaults.Num() < InSize) return 0;
	Outer = InOuter;
	Within = InClass->WithinClass;
	Defaults = InClass->Defaults.GetData();
	Size = InSize;
	DefaultsSize = InClass->Defaults.Num();
	ClassFlags = InClass->ClassFlags;
	Layouts = GPropertyLayouts;
	Removals = GObjectTableRemovals;
	MakesStructs = InClass->IsChildOf(UStruct::StaticClass());
	MakesClasses = InClass->IsChildOf(UClass::StaticClass());
	KeptVirtualTable = nullptr;
	Class = InClass;
	return 1;
}

UObject* FObjectRun::Make(FName Name, DWORD Flags) const
{
	if (Name == NAME_None || Name.IsTooLong()) return nullptr;
	// A default that is deep-copied (a string or array that is not empty, an
	// instanced reference) takes the ordinary fill, as do its neighbours.
	if (!(ClassFlags & CLASS_NoDefaults))
		for (UProperty* P = Class->ConstructorLink; P; P = P->NextToConstruct)
		{
			// Counted wide: two 16-bit factors overflow an INT.
			const SIZE_T ValueBytes = static_cast<SIZE_T>(P->ElementCount) * P->ValueSize;
			if (P->Offset + ValueBytes > static_cast<SIZE_T>(Size) || !appIsZeroBlock(Defaults + P->Offset, ValueBytes))
				return nullptr;
		}
	void* Memory = appMalloc(static_cast<SIZE_T>(Size), TEXT("UObject"));
	if (!Memory) return nullptr;
	// The first lines of the object eight on, where the stride from the last
	// one says it will be: its constructor's writes are read back (the kept
	// values' compare), which waits on lines not fetched. A fetch never
	// faults, wherever it points.
	const PTRINT At = reinterpret_cast<PTRINT>(Memory);
	// Four lines whatever the size: past a smaller object's end they are
	// the next objects' first lines, fetched a little early.
	if (LastMemory)
	{
		const PTRINT Ahead = At + 8 * (At - LastMemory);
		__builtin_prefetch(reinterpret_cast<const void*>(Ahead));
		__builtin_prefetch(reinterpret_cast<const void*>(Ahead + 64));
		__builtin_prefetch(reinterpret_cast<const void*>(Ahead + 128));
		__builtin_prefetch(reinterpret_cast<const void*>(Ahead + 192));
	}
	LastMemory = At;
	UObject* Object = new (Memory) UObject(EC_InternalConstructor);
	WriteHeader(Object, Class, Outer, Name, Flags);
	const SIZE_T HeaderSize = sizeof(UObject);
	std::memcpy(reinterpret_cast<BYTE*>(Object) + HeaderSize, Defaults + HeaderSize, static_cast<SIZE_T>(Size) - HeaderSize);
	Object->AddObject(INDEX_NONE);
	if (KeptVirtualTable)
	{
		// What the constructor wrote to the run's first object, and all it
		// wrote: the class's virtual table over the copied defaults.
		std::memcpy(static_cast<void*>(Object), &KeptVirtualTable, sizeof(KeptVirtualTable));
	}
	else if (FInPlaceConstructor Construct = Class->InPlaceConstructor)
	{
		GFilledFromDefaults = { Object, Defaults, Size, 0 };
		Construct(Object);
		GFilledFromDefaults.Memory = nullptr;
		if (GFilledFromDefaults.Kept)
			std::memcpy(&KeptVirtualTable, static_cast<const void*>(Object), sizeof(KeptVirtualTable));
	}
	return Object;
}

FName UObject::MakeUniqueObjectName(UObject* InOuter, UClass* InClass)
{
	// Names are at most 63 characters in the name table; base and number together must fit.
	enum { MAX_UNIQUE_NAME = 63 };
	TCHAR Base[MAX_UNIQUE_NAME + 1];
	appStrncpy(Base, InClass->GetName(), ARRAY_COUNT(Base));
	INT BaseLength = appStrlen(Base);
	while (BaseLength > 0 && Base[BaseLength - 1] >= '0' && Base[BaseLength - 1] <= '9')
		Base[--BaseLength] = 0;
	if (InClass->ClassFlags & CLASS_NoLookup)
		return FName(Base, NameAdd);

	TCHAR Candidate[MAX_UNIQUE_NAME + 1];
	for (;;)
	{
		const INT Number = InClass->ClassUnique;
		InClass->ClassUnique = appWrapAdd(InClass->ClassUnique, 1);
		TCHAR Digits[16];
		appSnprintf(Digits, ARRAY_COUNT(Digits), TEXT("%i"), Number);
		const INT Keep = BaseLength + appStrlen(Digits) > MAX_UNIQUE_NAME ? MAX_UNIQUE_NAME - appStrlen(Digits) : BaseLength;
		appStrncpy(Candidate, Base, Keep + 1);
		appStrcat(Candidate, Digits);
		if (!FindObject(nullptr, InOuter, Candidate))
			break;
	}
	return FName(Candidate, NameAdd);
}

void UObject::InitClassDefaults(BYTE* Defaults, UClass* InClass, UBOOL SetOuter)
{
	const INT Size = InClass->GetInstanceSize();
	std::memset(Defaults, 0, sizeof(UObject));
	UObject* Object = new (Defaults) UObject(EC_InternalConstructor);
	Object->Index = INDEX_NONE;
	Object->LinkerIndex = INDEX_NONE;
	Object->Class = InClass;
	if (SetOuter)
		Object->Outer = InClass->GetOuter();
	InitialiseFromDefaults(Defaults, Size, InClass->GetSuperClass(), nullptr, 0, SetOuter ? Object : nullptr, 0);
	// The default object is an instance of its own class, built by the class's
	// own non-initialising constructor (so every virtual table is the class's).
	if (InClass->InPlaceConstructor)
		InClass->InPlaceConstructor(Defaults);
}

void UObject::ExitProperties(BYTE* Data, UClass* InClass)
{
	if (!InClass) return;
	for (UProperty* P = InClass->ConstructorLink; P; P = P->NextToConstruct)
		P->FreeValue(Data + P->Offset);
}

// --- Destruction -------------------------------------------------------------------

UBOOL UObject::DestroyOnce()
{
	if (Index != INDEX_NONE && !(ObjectFlags & OF_Destroyed))
	{
		ObjectFlags |= OF_Destroyed;
		Destroy();
		return 1;
	}
	return 0;
}

void UObject::Destroy()
{
	ExitProperties(reinterpret_cast<BYTE*>(this), Class);
	SetLinker(nullptr, INDEX_NONE);
}

UObject::~UObject()
{
	if (Index != INDEX_NONE && GObjectSystemReady && !GIsCriticalError)
	{
		DestroyOnce();
		UnhashObject();
		if (Index < GObjectTable.Num() && GObjectTable(Index) == this)
		{
			GObjectTable(Index) = nullptr;
			++GObjectTableRemovals;
			GObjectFreeSlots.AddItem(Index);
		}
	}
	FreeStateFrame();
	if (Pending)
	{
		appFree(Pending);
		Pending = nullptr;
	}
}

// --- Load brackets -------------------------------------------------------------------

void UObject::BeginLoad() { ++GLoadDepth; }

// Fetches the lines of an object past its first for writing, up to a few.
static void PrefetchObjectBody(UObject* Object)
{
	enum { LINE = 64, MOST_BYTES = 512 };
	const UClass* Class = Object->GetClass();
	const INT Bytes = Class ? Class->PropertiesSize : 0;
	const BYTE* const At = reinterpret_cast<const BYTE*>(Object);
	for (INT Offset = LINE; Offset < Bytes && Offset < MOST_BYTES; Offset += LINE) __builtin_prefetch(At + Offset, 1);
}

void UObject::EndLoad()
{
	if (GLoadDepth <= 0 || --GLoadDepth > 0)
		return;

	TArray<UObject*> Loaded(std::move(GLoadedObjects));
	for (INT i = 0; i < Loaded.Num(); ++i)
	{
		UObject* Object = Loaded(i);
		// A large load's objects were made long before their turn comes and
		// are out of the cache by then, and the preload writes all through
		// them: the one after next has its first line fetched during this
		// one's preload, and the next one (whose first line came so) the rest.
		if (i + 2 < Loaded.Num()) __builtin_prefetch(Loaded(i + 2));
		if (i + 1 < Loaded.Num()) PrefetchObjectBody(Loaded(i + 1));
		if ((Object->ObjectFlags & OF_NeedLoad) && GObjectSystemServices.PreloadObject)
			GObjectSystemServices.PreloadObject(Object);
		// Objects created by that preload are completed in this same bracket.
		for (INT j = 0; j < GLoadedObjects.Num(); ++j)
			Loaded.AddItem(GLoadedObjects(j));
		// Kept allocated: nearly every preload adds to it again.
		GLoadedObjects.Reset();
	}
	GLoadedObjects.Empty();
	// Most post-loads are a flag's test: the fetch goes further ahead.
	enum { POSTLOAD_AHEAD = 8 };
	for (INT i = 0; i < Loaded.Num(); ++i)
	{
		if (i + POSTLOAD_AHEAD < Loaded.Num()) __builtin_prefetch(Loaded(i + POSTLOAD_AHEAD));
		Loaded(i)->ConditionalPostLoad();
	}

	if (GResolvedImportCount)
	{
		if (GObjectSystemServices.ForgetResolvedImports)
			GObjectSystemServices.ForgetResolvedImports();
		GResolvedImportCount = 0;
	}
}

void UObject::ResetLoaders(UObject* Package, UBOOL DynamicOnly, UBOOL LoadDeferred)
{
	if (GObjectSystemServices.ResetLoaders)
		GObjectSystemServices.ResetLoaders(Package, DynamicOnly, LoadDeferred);
}

// --- Shutdown after a critical error -------------------------------------------------

void UObject::ConditionalShutdownAfterError()
{
	if (!(ObjectFlags & OF_ErrorShutdown))
	{
		ObjectFlags |= OF_ErrorShutdown;
		ReleaseAfterError();
	}
}

void UObject::StaticShutdownAfterError()
{
	static UBOOL Done = 0;
	if (Done || !GObjectSystemReady)
		return;
	Done = 1;
	for (INT i = 0; i < GObjectTable.Num(); ++i)
		if (UObject* Object = GObjectTable(i))
			Object->ConditionalShutdownAfterError();
}

void appObjectsShutdownAfterError() { UObject::StaticShutdownAfterError(); }

// --- Language ---------------------------------------------------------------------------

// The language itself lives with the localisation below the object system;
// on a change every object reads its localised values again.
namespace
{
	void ReloadLocalisedTexts()
	{
		for (INT i = 0; i < GObjectTable.Num(); ++i)
			if (UObject* Object = GObjectTable(i))
				Object->LoadLocalisedTexts();
	}
	const bool GLanguageHookInstalled = (GLanguageChanged = &ReloadLocalisedTexts, true);
}

const TCHAR* UObject::GetLanguage() { return appGetLanguage(); }

void UObject::SetLanguage(const TCHAR* Language) { appSetLanguage(Language); }

// Puts back, from Saved, the bytes of every reflected property in Link that
// lies after the header and within Size. Strings and arrays are plain records
// of pointer and counts, so their bytes move back as they are.
static void RestoreValues(BYTE* Data, const BYTE* Saved, INT Size, UProperty* Link)
{
	for (UProperty* P = Link; P; P = P->NextInLayout)
	{
		const INT Start = P->Offset;
		const INT End = Start + P->GetSize();
		if (Start >= static_cast<INT>(sizeof(UObject)) && End <= Size && End > Start)
		{
			// The sizes of most values, copied without a call.
			switch (End - Start)
			{
				case 1: Data[Start] = Saved[Start]; break;
				case 4: std::memcpy(Data + Start, Saved + Start, 4); break;
				case 8: std::memcpy(Data + Start, Saved + Start, 8); break;
				case 12: std::memcpy(Data + Start, Saved + Start, 12); break;
				case 16: std::memcpy(Data + Start, Saved + Start, 16); break;
				default: std::memcpy(Data + Start, Saved + Start, static_cast<SIZE_T>(End - Start)); break;
			}
		}
	}
}

// The keeping with a copy of its own of the bytes before the constructor.
[[gnu::noinline]] static void ConstructSavingValues(BYTE* Data, INT Size, UClass* Class, UProperty* Link, void (*Construct)(void*))
{
	// Most objects are small: their values wait on the stack.
	BYTE Local[2048];
	BYTE* const Saved = Size <= static_cast<INT>(sizeof(Local)) ? Local
		: static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(Size), TEXT("ConstructKeepingValues")));
	if (!Saved)
		appErrorf(TEXT("Out of memory constructing %s"), Class->GetName());
	// The header is never put back: only the bytes after it are kept.
	const SIZE_T HeaderSize = sizeof(UObject);
	std::memcpy(Saved + HeaderSize, Data + HeaderSize, static_cast<SIZE_T>(Size) - HeaderSize);
	Construct(Data);
	// Mostly the constructor resets members to what the defaults hold already
	// (empty strings and arrays, None names): then nothing goes back.
	if (std::memcmp(Data + HeaderSize, Saved + HeaderSize, static_cast<SIZE_T>(Size) - HeaderSize) != 0)
		RestoreValues(Data, Saved, Size, Link);
	if (Saved != Local) appFree(Saved);
}

// The chain of properties whose values a construction keeps: a class's own
// includes its parents'; while a class is being registered its chain is not
// built yet, and only its parents' values are set.
static UProperty* KeptValuesOf(UClass* Class)
{
	UProperty* Link = Class ? Class->PropertyLink : nullptr;
	if (!Link && Class && Class->GetSuperClass())
		Link = Class->GetSuperClass()->PropertyLink;
	return Link;
}

void appConstructKeepingValues(void* Memory, INT Size, UClass* Class, void (*Construct)(void*), UBOOL Plain)
{
	BYTE* const Data = static_cast<BYTE*>(Memory);
	const SIZE_T HeaderSize = sizeof(UObject);
	// When a run has just copied the bytes from the defaults, those defaults
	// are the bytes as they were before the constructor.
	if (Memory == GFilledFromDefaults.Memory)
	{
		GFilledFromDefaults.Memory = nullptr;
		if (Size > static_cast<INT>(HeaderSize) && Size <= GFilledFromDefaults.Size)
		{
			const BYTE* const Before = GFilledFromDefaults.Bytes;
			Construct(Memory);
			if (std::memcmp(Data + HeaderSize, Before + HeaderSize, static_cast<SIZE_T>(Size) - HeaderSize) != 0)
			{
				if (UProperty* Link = KeptValuesOf(Class)) RestoreValues(Data, Before, Size, Link);
			}
			else
				GFilledFromDefaults.Kept = Plain;
			return;
		}
	}
	UProperty* const Link = KeptValuesOf(Class);
	if (!Link || Size <= static_cast<INT>(HeaderSize))
	{
		Construct(Memory);
		return;
	}
	ConstructSavingValues(Data, Size, Class, Link, Construct);
}
