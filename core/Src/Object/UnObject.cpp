// Objects: the global tables, registration of native objects, finding objects
// by name, names and paths, the state frame and the header's serialisation.
#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"
#include "Object/ObjectTableInternal.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/NativeRegistry.h"
#include "core/Base/CharFunctions.h"
#include "core/Object/ObjectConfig.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/Localization.h"
#include "core/Base/Malloc.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"

#include <cstring>

TArray<UObject*> GObjectTable;
DWORD GObjectTableRemovals = 1;
TArray<INT> GObjectFreeSlots;
static UObject* GObjectHashFirst[OBJECT_HASH_BUCKETS];
UObject** GObjectHash = GObjectHashFirst;
INT GObjectHashMask = OBJECT_HASH_BUCKETS - 1;
static INT GObjectHashCount = 0;
TArray<UObject*> GRootSet;
UObject* GPendingRegistrants = nullptr;
TArray<UObject*> GRegistrantQueue;
INT GRegistrationDepth = 0;
UBOOL GObjectSystemReady = 0;
UPackage* GTransientPackage = nullptr;
FChangeRecorder* GChangeRecorder = nullptr;
FObjectSystemServices GObjectSystemServices = {};

IMPLEMENT_CLASS(UObject)

// --- Construction and registration ------------------------------------------------

UObject::UObject(EInternal, UClass* InClass, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags)
	: Index(INDEX_NONE), HashNext(nullptr), StateFrame(nullptr), Linker(nullptr), LinkerIndex(INDEX_NONE),
	  Outer(nullptr), ObjectFlags(InFlags | OF_Native), NameIndex(NAME_None), Class(InClass), Pending(nullptr)
{
	Pending = static_cast<FPendingRegistration*>(appMalloc(sizeof(FPendingRegistration), TEXT("PendingRegistration")));
	if (!Pending)
		appErrorf(TEXT("Out of memory registering %s"), InName);
	Pending->NameText = InName;
	Pending->PackageText = InPackageName;
	Pending->NextPending = GPendingRegistrants;
	GPendingRegistrants = this;
	if (GObjectSystemReady && Class == UObject::StaticClass())
		ConditionalRegister();
}

UObject::UObject(UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags)
{
	// The plain object's virtual table is in place; AllocateObject writes the header.
	AllocateObject(InClass, InOuter, InName, InFlags, nullptr, GError, this, 0);
}

void UObject::RegisterInTables()
{
	FPendingRegistration* Texts = Pending;
	if (!Texts) return;
	Pending = nullptr;
	Outer = CreatePackage(nullptr, Texts->PackageText);
	NameIndex = FName(Texts->NameText, NameAdd).GetIndex();
	LinkerIndex = INDEX_NONE;
	appFree(Texts);
	AddObject(INDEX_NONE);
}

void UObject::AddObject(INT InIndex)
{
	if (InIndex == INDEX_NONE)
	{
		if (GObjectFreeSlots.Num())
			InIndex = GObjectFreeSlots.Pop();
		else
			InIndex = GObjectTable.AddItem(nullptr);
	}
	GObjectTable(InIndex) = this;
	Index = InIndex;
	HashObject();
}

// Rebuilds the hash with NewCount buckets (a power of two above the present
// count). Each old bucket splits into new ones in order, so objects of one
// name stay newest first.
[[gnu::noinline]] void appGrowObjectHash(INT NewCount)
{
	const INT OldCount = GObjectHashMask + 1;
	UObject** New = static_cast<UObject**>(appMalloc(static_cast<SIZE_T>(NewCount) * sizeof(UObject*), TEXT("ObjectHash")));
	for (INT Bucket = 0; Bucket < NewCount; ++Bucket)
		New[Bucket] = nullptr;
	for (INT Bucket = 0; Bucket < OldCount; ++Bucket)
	{
		// Oldest first, each pushed in front of its new bucket: the newest
		// ends up first again, however many new buckets a bucket splits into.
		UObject* Oldest = nullptr;
		for (UObject* Object = GObjectHash[Bucket]; Object;)
		{
			UObject* Next = Object->HashNext;
			Object->HashNext = Oldest;
			Oldest = Object;
			Object = Next;
		}
		for (UObject* Object = Oldest; Object;)
		{
			UObject* Next = Object->HashNext;
			UObject*& Head = New[Object->GetFName().GetIndex() & (NewCount - 1)];
			Object->HashNext = Head;
			Head = Object;
			Object = Next;
		}
	}
	if (GObjectHash != GObjectHashFirst) appFree(GObjectHash);
	GObjectHash = New;
	GObjectHashMask = NewCount - 1;
}

void appReserveObjectHash(INT Count)
{
	// The bucket count the growth on the way would reach, made at once: each
	// step of doubling would fill fresh memory and walk every object again.
	const SQWORD Objects = static_cast<SQWORD>(GObjectHashCount) + (Count > 0 ? Count : 0);
	INT Buckets = GObjectHashMask + 1;
	while (Objects > 2 * static_cast<SQWORD>(Buckets) && Buckets <= (1 << 24))
		Buckets *= 2;
	if (Buckets > GObjectHashMask + 1) appGrowObjectHash(Buckets);
}

void appClearObjectHash()
{
	for (INT Bucket = 0; Bucket <= GObjectHashMask; ++Bucket)
		GObjectHash[Bucket] = nullptr;
	GObjectHashCount = 0;
}

void UObject::HashObject()
{
	if (GObjectHashCount >= 2 * (GObjectHashMask + 1) && GObjectHashMask < (1 << 24)) [[unlikely]]
		appGrowObjectHash(2 * (GObjectHashMask + 1));
	const INT Bucket = GetObjectHashBucket(GetFName());
	HashNext = GObjectHash[Bucket];
	GObjectHash[Bucket] = this;
	++GObjectHashCount;
}

void UObject::UnhashObject()
{
	UObject** Link = &GObjectHash[GetObjectHashBucket(GetFName())];
	while (*Link)
	{
		if (*Link == this)
		{
			*Link = HashNext;
			HashNext = nullptr;
			--GObjectHashCount;
			return;
		}
		Link = &(*Link)->HashNext;
	}
}

void UObject::ConditionalRegister()
{
	if (Index == INDEX_NONE && Pending)
		RegisterInTables();
}

void UObject::ProcessRegistrants()
{
	if (++GRegistrationDepth == 1)
	{
		// Newest first, as they stand in the list.
		while (GPendingRegistrants)
		{
			UObject* Object = GPendingRegistrants;
			GPendingRegistrants = Object->Pending ? Object->Pending->NextPending : nullptr;
			if (Object->Pending) Object->Pending->NextPending = nullptr;
			GRegistrantQueue.AddItem(Object);
		}
		for (INT i = 0; i < GRegistrantQueue.Num(); ++i)
			GRegistrantQueue(i)->ConditionalRegister();
		GRegistrantQueue.Empty();
	}
	--GRegistrationDepth;
}

UObject* UObject::GetIndexedObject(INT InIndex)
{
	return InIndex >= 0 && InIndex < GObjectTable.Num() ? GObjectTable(InIndex) : nullptr;
}

UBOOL UObject::IsObjectSystemReady() { return GObjectSystemReady; }

// The texts of the Core package's "Errors" section, with the program's own
// wording where the localisation file does not give one.
const TCHAR* appCoreErrorText(const TCHAR* Key)
{
	static const struct { const TCHAR* Key; const TCHAR* Text; } Builtin[] = {
		{TEXT("ConfigNotFound"), TEXT("Can't find %s in configuration file")},
		{TEXT("Abstract"), TEXT("Can't create object %s: class %s is abstract")},
		{TEXT("NotPackaged"), TEXT("Object is not packaged: %s %s")},
		{TEXT("NotWithin"), TEXT("Object %s %s created in %s instead of %s")},
	};
	const TCHAR* Text = Localize(TEXT("Errors"), Key, TEXT("Core"), nullptr, 1);
	if (Text && Text[0] && appStrcmp(Text, Key) != 0 && Text[0] != '<')
		return Text;
	for (const auto& Entry : Builtin)
		if (appStricmp(Entry.Key, Key) == 0)
			return Entry.Text;
	return Key;
}

// --- Virtual operations ---------------------------------------------------------------

DWORD UObject::QueryInterface(const void* Id, void** Out)
{
	(void)Id;
	if (Out) *Out = nullptr;
	return 0;
}

void UObject::NoteModified()
{
	if (GChangeRecorder && (ObjectFlags & OF_Transactional))
		GChangeRecorder->NoteObject(this);
}

void UObject::OnPropertiesChanged() { NoteModified(); }

// --- Finding ------------------------------------------------------------------------------

UBOOL UObject::IsAbove(const UClass* SomeBase) const
{
	if (!SomeBase) return 1;
	for (const UClass* C = Class ? Class->GetSuperClass() : nullptr; C; C = C->GetSuperClass())
		if (C == SomeBase) return 1;
	return 0;
}

UBOOL UObject::IsIn(const UObject* SomeOuter) const
{
	for (const UObject* O = Outer; O; O = O->Outer)
		if (O == SomeOuter) return 1;
	return SomeOuter == nullptr;
}

UBOOL UObject::IsValid() const
{
	return Index >= 0 && Index < GObjectTable.Num() && GObjectTable(Index) == this;
}

UObject* UObject::FindObject(UClass* ObjectClass, UObject* InOuter, const TCHAR* InName, UBOOL ExactClass)
{
	if (!InName) return nullptr;
	const UBOOL AnyPackage = InOuter == ANY_PACKAGE;
	if (AnyPackage) InOuter = nullptr;

	TCHAR Work[NAME_RESOLVE_SIZE];
	if (!ResolveName(InOuter, InName, 0, 0, Work, ARRAY_COUNT(Work)))
		return nullptr;
	return appFindHashedObject(ObjectClass, AnyPackage ? ANY_PACKAGE : InOuter, FName(InName, NameFindOnly), ExactClass);
}

static inline UObject* FindInObjectHash(UClass* ObjectClass, UObject* InOuter, FName ObjectName, UBOOL ExactClass)
{
	if (ObjectName == NAME_None)
		return nullptr;
	const UBOOL AnyPackage = InOuter == ANY_PACKAGE;
	const INT NameIndex = ObjectName.GetIndex();
	for (UObject* Hash = GObjectHash[GetObjectHashBucket(ObjectName)]; Hash; Hash = Hash->GetNextInHash())
	{
		if (Hash->GetFName().GetIndex() != NameIndex) continue;
		if (!AnyPackage && Hash->GetOuter() != InOuter) continue;
		if (ObjectClass && (ExactClass ? Hash->GetClass() != ObjectClass : !Hash->IsA(ObjectClass))) continue;
		return Hash;
	}
	return nullptr;
}

UObject* appFindHashedObject(UClass* ObjectClass, UObject* InOuter, FName ObjectName, UBOOL ExactClass)
{
	return FindInObjectHash(ObjectClass, InOuter, ObjectName, ExactClass);
}

// A name without a dot names no outer levels and no configuration value, so its
// text needs no resolving: the hash is searched for the name itself.
UObject* appFindObjectByName(UClass* ObjectClass, UObject* InOuter, FName ObjectName, UBOOL ExactClass)
{
	if (ObjectName.HasDot())
		return UObject::FindObject(ObjectClass, InOuter, *ObjectName, ExactClass);
	return FindInObjectHash(ObjectClass, InOuter, ObjectName, ExactClass);
}

static UBOOL StartsWithNoCase(const TCHAR* Text, const TCHAR* Prefix)
{
	return appStrnicmp(Text, Prefix, appStrlen(Prefix)) == 0;
}

UBOOL UObject::ResolveName(UObject*& InOuter, const TCHAR*& InName, UBOOL Create, UBOOL Report, TCHAR* Work, INT WorkCount)
{
	const TCHAR* Original = InName;
	if (appStrlen(InName) >= WorkCount)
		return 0;
	appStrncpy(Work, InName, WorkCount);

	// "ini:Section.Key" and "usr:Section.Key" name a value of the system or user configuration.
	const UBOOL IsIni = StartsWithNoCase(Work, TEXT("ini:"));
	const UBOOL IsUsr = StartsWithNoCase(Work, TEXT("usr:"));
	if ((IsIni || IsUsr) && appStrchr(Work, '.'))
	{
		TCHAR Section[NAME_RESOLVE_SIZE];
		appStrncpy(Section, Work + 4, ARRAY_COUNT(Section));
		TCHAR* Dot = const_cast<TCHAR*>(appStrrchr(Section, '.'));
		*Dot = 0;
		const TCHAR* Key = Dot + 1;
		TCHAR Value[NAME_RESOLVE_SIZE] = {};
		if (!appGetConfigValue(Section, Key, Value, ARRAY_COUNT(Value), IsIni ? TEXT("System") : TEXT("User")))
		{
			if (Report)
				appRecordErrorf(appCoreErrorText(TEXT("ConfigNotFound")), Original);
			return 0;
		}
		if (appStrlen(Value) >= WorkCount)
			return 0;
		appStrncpy(Work, Value, WorkCount);
	}

	// Each part before a "." names a package level.
	TCHAR* Rest = Work;
	while (TCHAR* Dot = const_cast<TCHAR*>(appStrchr(Rest, '.')))
	{
		*Dot = 0;
		UObject* Level;
		if (Create)
			Level = CreatePackage(InOuter, Rest);
		else
		{
			Level = FindObject(UPackage::StaticClass(), InOuter, Rest);
			if (!Level) Level = FindObject(nullptr, InOuter, Rest);
		}
		if (!Level)
			return 0;
		InOuter = Level;
		Rest = Dot + 1;
	}
	InName = Rest;
	return 1;
}

UBOOL UObject::IsInState(FName StateName) const
{
	return StateFrame && StateFrame->StateNode && reinterpret_cast<UObject*>(StateFrame->StateNode)->GetFName() == StateName;
}

UField* UObject::FindObjectField(FName FieldName, UBOOL GlobalOnly) const
{
	if (StateFrame && StateFrame->StateNode && !GlobalOnly)
		if (UField* Found = StateFrame->StateNode->FindHashedField(FieldName))
			return Found;
	return Class ? Class->FindHashedField(FieldName) : nullptr;
}

// --- Names and paths ------------------------------------------------------------------

const TCHAR* UObject::GetName() const { return *GetFName(); }

static void AppendBounded(TCHAR* Buffer, INT BufferCount, INT& Length, const TCHAR* Text, UBOOL& Overflow)
{
	const INT TextLength = appStrlen(Text);
	if (Length + TextLength >= BufferCount)
	{
		Overflow = 1;
		return;
	}
	appStrcpy(Buffer + Length, Text);
	Length += TextLength;
}

const TCHAR* UObject::GetPath(const UObject* StopOuter, TCHAR* Buffer, INT BufferCount) const
{
	if (!Buffer)
	{
		Buffer = appTextRingBuffer();
		BufferCount = 1024;
	}
	Buffer[0] = 0;
	if (this == StopOuter)
	{
		appStrncpy(Buffer, TEXT("None"), BufferCount);
		return Buffer;
	}
	// Outers up to the stop outer, outermost first.
	const UObject* Chain[256];
	INT Depth = 0;
	for (const UObject* O = this; O && O != StopOuter && Depth < static_cast<INT>(ARRAY_COUNT(Chain)); O = O->Outer)
		Chain[Depth++] = O;
	INT Length = 0;
	UBOOL Overflow = 0;
	for (INT i = Depth - 1; i >= 0 && !Overflow; --i)
	{
		AppendBounded(Buffer, BufferCount, Length, Chain[i]->GetName(), Overflow);
		if (i > 0) AppendBounded(Buffer, BufferCount, Length, TEXT("."), Overflow);
	}
	if (Overflow)
		appRecordErrorf(TEXT("Path of %s does not fit in %i characters"), GetName(), BufferCount);
	return Buffer;
}

const TCHAR* UObject::GetClassAndPath(TCHAR* Buffer, INT BufferCount) const
{
	if (!Buffer)
	{
		Buffer = appTextRingBuffer();
		BufferCount = 1024;
	}
	TCHAR Path[1024];
	GetPath(nullptr, Path, ARRAY_COUNT(Path));
	const TCHAR* ClassName = Class ? Class->GetName() : TEXT("None");
	if (appStrlen(ClassName) + 1 + appStrlen(Path) >= BufferCount)
	{
		appRecordErrorf(TEXT("Path of %s does not fit in %i characters"), GetName(), BufferCount);
		appStrncpy(Buffer, ClassName, BufferCount);
		return Buffer;
	}
	appSnprintf(Buffer, BufferCount, TEXT("%s %s"), ClassName, Path);
	return Buffer;
}

const TCHAR* UObject::ClassAndPathOf(const UObject* Object, TCHAR* Buffer, INT BufferCount)
{
	if (Object) return Object->GetClassAndPath(Buffer, BufferCount);
	if (!Buffer)
	{
		Buffer = appTextRingBuffer();
		BufferCount = 1024;
	}
	appStrncpy(Buffer, TEXT("None"), BufferCount);
	return Buffer;
}

UObject* appCastCheckedFailed(UObject* Src, UClass* Target)
{
	appErrorf(TEXT("Cast of %s to %s failed"), UObject::ClassAndPathOf(Src), Target ? Target->GetName() : TEXT("None"));
}

// --- State frame and reader -----------------------------------------------------------

FStateFrame::FStateFrame(UObject* InObject)
	: Node(InObject->GetClass()), Object(InObject), Code(nullptr), Locals(nullptr), CurrentState(nullptr),
	  StateNode(InObject->GetClass()), ProbeMask(~static_cast<QWORD>(0)), LatentAction(0)
{
}

static FStateFrame* NewStateFrame(UObject* Object)
{
	void* Memory = appMalloc(sizeof(FStateFrame), TEXT("ObjectStateFrame"));
	// Script state without its frame cannot run; go no further.
	if (!Memory)
		appErrorf(TEXT("Out of memory for the state frame of %s"), Object->GetName());
	return new (Memory) FStateFrame(Object);
}

void UObject::FreeStateFrame()
{
	if (StateFrame)
	{
		StateFrame->~FStateFrame();
		appFree(StateFrame);
		StateFrame = nullptr;
	}
}

void UObject::CreateStateFrame()
{
	FreeStateFrame();
	StateFrame = NewStateFrame(this);
	ObjectFlags |= OF_HasStateFrame;
}

void UObject::LeaveLinker()
{
	if (GObjectSystemServices.ClearExportObject)
		GObjectSystemServices.ClearExportObject(Linker, LinkerIndex);
}

void UObject::ConditionalPostLoad()
{
	if (ObjectFlags & OF_NeedPostLoad)
	{
		ObjectFlags &= ~OF_NeedPostLoad;
		PostLoad();
	}
}

// --- Serialisation --------------------------------------------------------------------

void UObject::Serialize(FArchive& Ar)
{
	UClass* const ClassClass = UClass::StaticClass();
	// Only a class still to be read has anything for an archive to preload:
	// nearly every object's class was read long before (or never from a file).
	if (Class != ClassClass && (!Class || (Class->GetFlags() & OF_NeedLoad)))
		Ar.Preload(Class);

	const UBOOL Walking = !Ar.IsLoading() && !Ar.IsSaving();
	if (Walking || Ar.IsTransacting())
	{
		FName NewName = GetFName();
		UObject* NewOuter = Outer;
		UObject* NewClass = Class;
		Ar << NewName << NewOuter << NewClass;
		if (Ar.IsLoading())
		{
			if (NewName != GetFName() || NewOuter != Outer)
			{
				const UBOOL WasHashed = Outer || NameIndex != NAME_None;
				if (WasHashed) UnhashObject();
				NameIndex = NewName.GetIndex();
				Outer = NewOuter;
				HashObject();
			}
			Class = static_cast<UClass*>(NewClass);
		}
	}
	// The object's package reader is a plain C++ object owned by the package
	// loader, not a UObject: reference walks have nothing to visit there.

	if (!Ar.IsTransacting())
	{
		if (ObjectFlags & OF_HasStateFrame)
		{
			if (!StateFrame)
				StateFrame = NewStateFrame(this);
			UObject* Node = StateFrame->Node;
			UObject* StateNode = StateFrame->StateNode;
			Ar << Node << StateNode;
			if (Ar.IsLoading())
			{
				// A stored frame naming objects of the wrong kind keeps no code to run.
				StateFrame->Node = Cast<UStruct>(Node);
				StateFrame->StateNode = Cast<UState>(StateNode);
				if ((Node && !StateFrame->Node) || (StateNode && !StateFrame->StateNode))
				{
					appRecordErrorf(TEXT("State frame of %s names objects that are not code"), GetName());
					StateFrame->Node = nullptr;
					StateFrame->StateNode = nullptr;
				}
			}
			Ar << StateFrame->ProbeMask << StateFrame->LatentAction;
			if (Ar.IsLoading() && StateFrame->LatentAction && !appIsLatentPoll(StateFrame->LatentAction))
			{
				// The runner would call that native each tick with a float as its
				// result: any other native reads operands it has not got, or writes past it.
				if (GLog)
					GLog->Logf(NAME_Warning, TEXT("State frame of %s waits on native %i, which is no latent poll: refused"),
						GetName(), StateFrame->LatentAction);
				StateFrame->LatentAction = 0;
				Ar.SetError();
			}
			if (UStruct* CodeNode = StateFrame->Node)
			{
				Ar.Preload(CodeNode);
				INT CodeOffset = StateFrame->Code && CodeNode->Script.Num()
					? static_cast<INT>(StateFrame->Code - CodeNode->Script.GetData()) : INDEX_NONE;
				Ar << AR_INDEX(CodeOffset);
				if (Ar.IsLoading())
				{
					if (CodeOffset == INDEX_NONE)
						StateFrame->Code = nullptr;
					else if (CodeOffset >= 0 && CodeOffset < CodeNode->Script.Num())
						StateFrame->Code = CodeNode->Script.GetData() + CodeOffset;
					else
					{
						// A position outside the script would run arbitrary bytes as code.
						appRecordErrorf(TEXT("State code position %i of %s is outside its script (%i bytes)"),
							CodeOffset, GetName(), CodeNode->Script.Num());
						StateFrame->Code = nullptr;
					}
				}
			}
			else
				StateFrame->Code = nullptr;
		}
		else if (StateFrame)
			FreeStateFrame();
	}

	if (Class != ClassClass && Class)
	{
		if ((Ar.IsLoading() || Ar.IsSaving()) && !Ar.IsTransacting())
			Class->SerializeTaggedProperties(Ar, reinterpret_cast<BYTE*>(this), Class);
		else
			Class->SerializeBinary(Ar, reinterpret_cast<BYTE*>(this));
	}
	if (Class)
		Ar.CountBytes(static_cast<SIZE_T>(Class->PropertiesSize), static_cast<SIZE_T>(Class->PropertiesSize));
}

// --- Iterators --------------------------------------------------------------------------

FObjectIterator::FObjectIterator(UClass* InClass) : Class(InClass), Position(-1)
{
	++*this;
}

void FObjectIterator::operator++()
{
	while (++Position < GObjectTable.Num())
	{
		UObject* Object = GObjectTable(Position);
		if (Object && (!Class || Object->IsA(Class)))
			return;
	}
}

FObjectIterator::operator bool() const { return Position < GObjectTable.Num(); }
