// The root of every engine and game object: the common header, the object
// flags, and the operations that every class extends or calls.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Names.h"
#include "core/Base/Malloc.h"

#include <new>
#include <type_traits>

class FArchive;
class FOutputDevice;
class FOutputDeviceError;
class UObject;
class UField;
class UStruct;
class UState;
class UFunction;
class UClass;
class UPackage;
class ULinker;
class UProperty;
struct FScriptFrame;

// Object flags. Only these bits carry behaviour here; the package reader and
// writer and the script machine define their own further bits.
enum EObjectFlags : DWORD
{
	OF_Transactional = 0x00000001,
	OF_Unreachable = 0x00000002,
	OF_Public = 0x00000004,
	OF_TagImport = 0x00000008,
	OF_TagExport = 0x00000010,
	// Script: a singular function of this object is running.
	OF_InSingularFunc = 0x00000020,
	OF_TagGarbage = 0x00000040,
	OF_NeedLoad = 0x00000200,
	OF_ClearReferences = 0x00000400,
	// Script: set by every successful state switch; set while "EndState" runs.
	OF_StateChanged = 0x00001000,
	OF_InEndState = 0x00002000,
	OF_Transient = 0x00004000,
	// Set while a package reader reads the object's stored form.
	OF_BeingPreloaded = 0x00008000,
	OF_LoadForClient = 0x00010000,
	OF_LoadForServer = 0x00020000,
	OF_LoadForEdit = 0x00040000,
	OF_Standalone = 0x00080000,
	OF_NotForClient = 0x00100000,
	OF_NotForServer = 0x00200000,
	OF_NotForEdit = 0x00400000,
	OF_Destroyed = 0x00800000,
	OF_NeedPostLoad = 0x01000000,
	OF_HasStateFrame = 0x02000000,
	OF_Native = 0x04000000,
	// Carried over with OF_Native when an object is re-created in place.
	OF_NativeCompanion = 0x08000000,
	OF_ErrorShutdown = 0x10000000,

	OF_LoadContextFlags = OF_LoadForClient | OF_LoadForServer | OF_LoadForEdit,
	OF_KeepOnRecreate = OF_Native | OF_NativeCompanion,
	// The flags of every natively registered class object.
	OF_NativeClassFlags = OF_Public | OF_Transient | OF_Standalone | OF_Native,
};

// The outer that matches any outer in FindObject.
#define ANY_PACKAGE (reinterpret_cast<UObject*>(static_cast<PTRINT>(-1)))

// Selects the non-initialising constructor: it sets the virtual tables and
// leaves every byte the object system already wrote (header and defaults).
enum EInternal { EC_InternalConstructor };

// Constructs an instance of a class in given memory (the class's
// non-initialising constructor).
typedef void (*FInPlaceConstructor)(void* Memory);
// Run once on a class's default object: adds native properties and sets native defaults.
typedef void (UObject::*FStaticInitialiser)();

// Per-object script state: where the object's state code runs, its state and probes.
struct FStateFrame
{
	UStruct* Node;
	UObject* Object;
	BYTE* Code;
	BYTE* Locals;
	UState* CurrentState;
	UState* StateNode;
	QWORD ProbeMask;
	INT LatentAction;

	explicit FStateFrame(UObject* InObject);
};

// Registration texts of a native object until it is entered in the tables.
// Kept beside the header so that no 32-bit field has to hold a pointer.
struct FPendingRegistration
{
	const TCHAR* NameText;
	const TCHAR* PackageText;
	UObject* NextPending;
};

// Runs the non-initialising constructor of T in Memory (a plain object's for
// an abstract class, whose instances are never made).
template <class T> void appConstructInPlace(void* Memory);

// Declares the registration interface of a native class.
#define DECLARE_BASE_CLASS(TClass, TSuperClass, TStaticFlags, TPackage) \
public: \
	typedef TSuperClass Super; \
	typedef TClass ThisClass; \
	enum { StaticClassFlags = (TStaticFlags) }; \
	static UClass* StaticClass(); \
	static UClass* RegisterNativeClass(const TCHAR* PackageText); \
	static void InitNativeClass(UClass* ClassObject); \
	static const TCHAR* StaticPackage() { return TEXT(#TPackage); } \
	static void InternalConstructor(void* Memory) { appConstructInPlace<TClass>(Memory); } \
	void* operator new(SIZE_T, void* Memory) { return Memory; } \
	void operator delete(void*, void*) {} \
	void operator delete(void* Memory) { appFree(Memory); }

// The destructor runs Destroy once, while this class's virtual table is in place.
#define DECLARE_CLASS(TClass, TSuperClass, TStaticFlags, TPackage) \
	DECLARE_BASE_CLASS(TClass, TSuperClass, TStaticFlags, TPackage) \
	typedef TClass PlainlyConstructed; \
	explicit TClass(EInternal X) : TSuperClass(X) {} \
	~TClass() override { DestroyOnce(); }

// A class whose instances must live inside an instance of TWithin.
#define DECLARE_WITHIN(TWithin) \
public: \
	typedef TWithin WithinType;

// The root of the object hierarchy.
class UObject
{
	DECLARE_BASE_CLASS(UObject, UObject, 0x1, Core)
	typedef UObject WithinType;
	static const TCHAR* StaticConfigName() { return TEXT("System"); }

	// The class whose non-initialising constructor is the plain one (its
	// parent's and its members' and nothing else); a class declaring its own
	// inherits its parent's name here, not its own.
	typedef UObject PlainlyConstructed;
	explicit UObject(EInternal) {}
	// The constructor used when memory already exists (a static or member
	// object): enters it through AllocateObject with GError as error device.
	UObject(UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags);
	// Native registration: the object waits in the pending list until registered.
	UObject(EInternal, UClass* InClass, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags);

	UObject(const UObject&) = delete;
	UObject& operator=(const UObject&) = delete;
	virtual ~UObject();

	// Reserved interface slots; no reference counting takes place.
	virtual DWORD QueryInterface(const void* Id, void** Out);
	virtual DWORD AddRef() { return 0; }
	virtual DWORD Release() { return 0; }
	// Actors run their state code here.
	virtual void RunStateCode() {}
	virtual UBOOL OfferNativeCall() { return 0; }
	virtual void NoteModified();
	virtual void PostLoad() {}
	virtual void Destroy();
	virtual void Serialize(FArchive& Ar);
	virtual UBOOL IsPendingDelete() { return 0; }
	virtual void CreateStateFrame();
	virtual void ReleaseAfterError() {}
	virtual void OnPropertiesChanged();
	virtual void OnPropertyChanged(UObject* Property) { (void)Property; }
	virtual void RegisterInTables();
	virtual void LoadLocalisedTexts();
	virtual INT GetInstanceSize() { return 0; }
	// Script entry points (the script machine implements them). A call whose
	// parameters follow in the caller's bytecode; a call from native code
	// with a parameter block; the function of a name (current state first,
	// class only when Global; none while scripting is off).
	virtual void InvokeScriptFunction(FScriptFrame& Stack, void* Result, UFunction* Function);
	virtual void CallScriptEvent(UFunction* Function, void* Parms);
	virtual UFunction* FindFunction(FName Name, UBOOL Global = 0);
	// 0: no state (not found, or None), 1: entered, 2: an end- or begin-state
	// event switched state again.
	virtual INT GotoState(FName StateName, UBOOL ForceEvents = 0);
	// 1 when the label was found and state code now continues there.
	virtual UBOOL GotoLabel(FName Label, UBOOL KeepCode = 0, UBOOL FollowOverrides = 0);
	// Runs a console command as the object's console function of that name; true when it was one.
	virtual UBOOL ExecAsScriptFunction(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor = nullptr);
	// Empty on the root; a class with native properties and defaults declares its own.
	void StaticConstructor() {}

	// Header access.
	INT GetIndex() const { return Index; }
	FName GetFName() const { return FName(static_cast<EName>(NameIndex)); }
	UObject* GetOuter() const { return Outer; }
	UClass* GetClass() const { return Class; }
	DWORD GetFlags() const { return ObjectFlags; }
	void SetFlags(DWORD Flags) { ObjectFlags |= Flags; }
	void ClearFlags(DWORD Flags) { ObjectFlags &= ~Flags; }
	ULinker* GetLinker() const { return Linker; }
	INT GetLinkerIndex() const { return LinkerIndex; }
	FStateFrame* GetStateFrame() const { return StateFrame; }
	UObject* GetNextInHash() const { return HashNext; }
	const FPendingRegistration* GetPendingRegistration() const { return Pending; }

	// Names and paths. Without a buffer the text lives in a temporary ring buffer.
	const TCHAR* GetName() const;
	const TCHAR* GetPath(const UObject* StopOuter = nullptr, TCHAR* Buffer = nullptr, INT BufferCount = 1024) const;
	const TCHAR* GetClassAndPath(TCHAR* Buffer = nullptr, INT BufferCount = 1024) const;
	// The null-safe form of GetClassAndPath.
	static const TCHAR* ClassAndPathOf(const UObject* Object, TCHAR* Buffer = nullptr, INT BufferCount = 1024);

	// Type and table tests.
	// Mostly asked of an object's own class: that answer needs no walk.
	UBOOL IsA(const UClass* SomeBase) const { return Class == SomeBase || IsAbove(SomeBase); }
	UBOOL IsIn(const UObject* SomeOuter) const;
	UBOOL IsValid() const;
	UBOOL IsInState(FName StateName) const;

	// Registration.
	void AddObject(INT InIndex);
	void HashObject();
	void UnhashObject();
	void ConditionalRegister();
	static void ProcessRegistrants();

	// State frame, reader and loading.
	void FreeStateFrame();
	// The old reader, if any, forgets the object first.
	void SetLinker(ULinker* InLinker, INT InLinkerIndex)
	{
		if (Linker) LeaveLinker();
		Linker = InLinker;
		LinkerIndex = InLinkerIndex;
	}
	void ConditionalPostLoad();
	// Drops the reader without telling it (the reader is going away itself).
	void ForgetLinker() { Linker = nullptr; LinkerIndex = INDEX_NONE; }

	// Fields of the class and, first, of the current state.
	UField* FindObjectField(FName FieldName, UBOOL GlobalOnly = 0) const;

	// Lifetime.
	UBOOL DestroyOnce();
	void ConditionalShutdownAfterError();
	void AddToRootSet();
	void RemoveFromRootSet();

	// Configuration.
	void LoadConfig(UBOOL Propagate = 0, UClass* ConfigClass = nullptr, const TCHAR* Filename = nullptr);
	void SaveConfig(DWORD RequiredFlags = 0x1000, const TCHAR* Filename = nullptr);
	static void ResetConfig(UClass* ConfigClass, const TCHAR* PropertyName = nullptr, UBOOL Propagate = 0);
	static void GlobalSetProperty(const TCHAR* Value, UClass* ConfigClass, UProperty* Property, INT Offset, UBOOL Immediate);

	// Finding.
	static UObject* FindObject(UClass* ObjectClass, UObject* InOuter, const TCHAR* InName, UBOOL ExactClass = 0);
	// Turns a dotted name (or an "ini:"/"usr:" reference) into an outer and the
	// last part. The result points into Work; a name that does not fit is refused.
	static UBOOL ResolveName(UObject*& InOuter, const TCHAR*& InName, UBOOL Create, UBOOL Report,
		TCHAR* Work, INT WorkCount);
	static UObject* GetIndexedObject(INT Index);
	static UPackage* CreatePackage(UObject* InOuter, const TCHAR* PackageName);

	// Creation.
	// Memory, when given, already holds a constructed object (the memory
	// constructor). KnownNew: the caller has just found no object of that name
	// under that outer, so none is looked for again.
	static UObject* AllocateObject(UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags,
		const BYTE* Template, FOutputDevice* Error, void* Memory = nullptr, UBOOL Instanced = 0, UBOOL KnownNew = 0);
	// Error none means GError.
	static UObject* ConstructObject(UClass* InClass, UObject* InOuter, FName InName = FName(NAME_None),
		DWORD InFlags = 0, const BYTE* Template = nullptr, FOutputDevice* Error = nullptr, UBOOL Instanced = 0);
	static FName MakeUniqueObjectName(UObject* InOuter, UClass* InClass);
	static void InitClassDefaults(BYTE* Defaults, UClass* InClass, UBOOL SetOuter);
	static void ExitProperties(BYTE* Data, UClass* InClass);

	// The object system.
	static void StaticInit();
	static void ExitObjectSystem();
	static void StaticShutdownAfterError();
	static UBOOL IsObjectSystemReady();

	// Load brackets.
	static void BeginLoad();
	static void EndLoad();
	static void ResetLoaders(UObject* Package, UBOOL DynamicOnly, UBOOL LoadDeferred);

	// Garbage collection.
	static void SerializeRootSet(FArchive& Ar, DWORD KeepFlags, DWORD RequiredFlags, UBOOL KeepClassObjects);
	static void CollectGarbage(DWORD KeepFlags, UBOOL KeepClassObjects = 0);
	static void PurgeGarbage();

	// Language.
	static const TCHAR* GetLanguage();
	static void SetLanguage(const TCHAR* Language);

protected:
	// IsA past the object's own class: none, or the class or one above it.
	UBOOL IsAbove(const UClass* SomeBase) const;
	// What AllocateObject keeps of an object it re-creates in place.
	struct FRecreated;
	// Tells the object's reader that the object leaves it.
	void LeaveLinker();
	friend class UClass;
	friend void appLinkNativeClass(UClass* ClassObject, UClass* SuperClass, UClass* WithinClass);
	// Relinks the hash chains when the object hash grows.
	friend void appGrowObjectHash(INT NewCount);
	// Makes a run's objects, writing their headers as AllocateObject does.
	friend struct FObjectRun;

	// Header. Pointer fields are pointer-sized; nothing here reaches a stored form.
	INT Index;
	UObject* HashNext;
	FStateFrame* StateFrame;
	ULinker* Linker;
	INT LinkerIndex;
	UObject* Outer;
	DWORD ObjectFlags;
	// The FName's index: a plain integer, so that the non-initialising
	// constructor leaves it as the object system wrote it.
	INT NameIndex;
	UClass* Class;
	// The texts and link of a native object waiting for registration; none otherwise.
	FPendingRegistration* Pending;
};

// Runs Construct on Memory, then puts back the bytes of every reflected
// property of Class within the first Size bytes: member constructors (strings,
// arrays) would otherwise drop the values copied in from the defaults.
// Plain: every constructor of T's chain is the plain one.
void appConstructKeepingValues(void* Memory, INT Size, UClass* Class, void (*Construct)(void*), UBOOL Plain = 0);

// Whether each class of T's chain has the plain non-initialising constructor.
template <class T> constexpr bool appIsPlainlyConstructed()
{
	if constexpr (std::is_same_v<T, UObject>)
		return true;
	else
		return std::is_same_v<typename T::PlainlyConstructed, T> && appIsPlainlyConstructed<typename T::Super>();
}

template <class T> void appConstructInPlace(void* Memory)
{
	if constexpr (std::is_abstract_v<T>)
		new (Memory) UObject(EC_InternalConstructor);
	else
	{
		// The class object never moves once made.
		static UClass* const Class = T::StaticClass();
		appConstructKeepingValues(Memory, static_cast<INT>(sizeof(T)), Class,
			[](void* At) { new (At) T(EC_InternalConstructor); }, appIsPlainlyConstructed<T>());
	}
}

// The object when it is of class T (or derives from it), else none.
template <class T> inline T* Cast(UObject* Src)
{
	return Src && Src->IsA(T::StaticClass()) ? static_cast<T*>(Src) : nullptr;
}
template <class T> inline const T* Cast(const UObject* Src)
{
	return Src && Src->IsA(T::StaticClass()) ? static_cast<const T*>(Src) : nullptr;
}
// As Cast, for objects that must be of the class: a mismatch is a critical error.
UObject* appCastCheckedFailed(UObject* Src, UClass* Target);
template <class T> inline T* CastChecked(UObject* Src)
{
	if (Src && !Src->IsA(T::StaticClass())) appCastCheckedFailed(Src, T::StaticClass());
	return static_cast<T*>(Src);
}

// Finds an object of class T.
template <class T> inline T* FindObject(UObject* Outer, const TCHAR* Name, UBOOL ExactClass = 0)
{
	return static_cast<T*>(UObject::FindObject(T::StaticClass(), Outer, Name, ExactClass));
}
// Constructs an object of class T.
template <class T> inline T* ConstructObject(UClass* Class, UObject* Outer, FName Name = FName(NAME_None), DWORD Flags = 0)
{
	return static_cast<T*>(UObject::ConstructObject(Class, Outer, Name, Flags));
}
