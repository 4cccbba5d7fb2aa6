// The one serialisation stream of the engine: the same code loads and saves,
// and the archive's mode flags say which way the bytes flow. Stored forms are
// little-endian and keep the exact widths of the primitive operators below
// (a UBOOL or bool travels as 4 bytes).
#pragma once

#include "core/Base/CoreTypes.h"

#include <bit>
#include <cstring>
#include <type_traits>

class FName;
class UObject;
class FLazyLoader;

class FArchive
{
public:
	// The program's own format revision written into new files.
	enum { CURRENT_VERSION = 100, CURRENT_SECONDARY_VERSION = 600, CURRENT_LICENSEE_VERSION = 124 };

	FArchive() = default;
	virtual ~FArchive() = default;

	// --- Virtual operations -------------------------------------------------
	// Raw bytes in or out.
	virtual void Serialize(void* V, INT Length) { (void)V; (void)Length; }
	// (LengthBits + 7) / 8 bytes; a load clears the bits of the last byte beyond LengthBits.
	virtual void SerializeBits(void* V, INT LengthBits);
	// The value as 4 bytes; Max does not change the encoding.
	virtual void SerializeInt(DWORD& Value, DWORD Max);
	virtual void Preload(UObject* Object) { (void)Object; }
	// Memory accounting: bytes in use and bytes allocated of a container.
	virtual void CountBytes(SIZE_T Num, SIZE_T Max) { (void)Num; (void)Max; }
	virtual FArchive& SerializeObject(UObject*& Object) { (void)Object; return *this; }
	virtual FArchive& SerializeName(FName& Name) { (void)Name; return *this; }
	virtual INT MapName(FName* Name) { (void)Name; return 0; }
	virtual INT MapObject(UObject* Object) { (void)Object; return 0; }
	virtual INT Tell() { return INDEX_NONE; }
	virtual INT TotalSize() { return INDEX_NONE; }
	virtual UBOOL AtEnd();
	virtual UBOOL AtStopper();
	virtual void SetStopper(INT InStopper) { Stopper = InStopper; }
	virtual void Seek(INT InPos) { (void)InPos; }
	virtual void Truncate(INT InPos) { (void)InPos; }
	virtual void AttachLazyLoader(FLazyLoader* Loader) { (void)Loader; }
	virtual void DetachLazyLoader(FLazyLoader* Loader) { (void)Loader; }
	virtual void Precache(INT Bytes) { (void)Bytes; }
	virtual void Flush() {}
	virtual UBOOL Close() { return !ArIsError; }
	virtual UBOOL GetError() { return ArIsError; }

	// --- Read window --------------------------------------------------------------
	// A loading archive that holds its next bytes in memory shows them as
	// [ArWindow, ArWindowEnd): reads that fit are copied from there without a
	// virtual call, exactly as Serialize would have read them. The archive
	// that sets a window takes ArWindow as its position while it shows one;
	// an archive in error reads through Serialize again.
	const BYTE* ArWindow = nullptr;
	const BYTE* ArWindowEnd = nullptr;
	void ClearWindow() { ArWindow = ArWindowEnd = nullptr; }
	// Serialize through the window when Length bytes fit in it.
	void SerializeFast(void* V, INT Length)
	{
		if (Length > 0 && ArWindowEnd - ArWindow >= Length && !ArIsError)
		{
			std::memcpy(V, ArWindow, static_cast<size_t>(Length));
			ArWindow += Length;
		}
		else
			Serialize(V, Length);
	}

	// --- Name table -------------------------------------------------------------
	// A loading archive that stores names as indices into a table it holds
	// shows the table as [ArNames, ArNames + ArNameCount): a stored index
	// inside it reads as that entry, exactly as SerializeName would read it.
	// Any other index is SerializeName's to judge.
	const FName* ArNames = nullptr;
	INT ArNameCount = 0;
	// Tells one shown table from another (0: none shown), including a table
	// whose memory another's took after it was gone: what was learnt about
	// a table's entries holds while the stamp is the same.
	DWORD ArNamesStamp = 0;

	// --- Object table -----------------------------------------------------------
	// A loading archive that stores references as indices into a table of its
	// own, whose objects it makes as it goes, shows the objects of the
	// positive indices: index i (1 to ArObjectCount) is the object pointer at
	// ArObjects + (i - 1) * ArObjectStride bytes, null while it is not made.
	// A stored 0 is no object. A shown object's index reads as that object,
	// and 0 as none, exactly as SerializeObject would read them; any other
	// index is SerializeObject's to judge.
	const BYTE* ArObjects = nullptr;
	INT ArObjectCount = 0;
	INT ArObjectStride = 0;

	// --- Byte order -----------------------------------------------------------
	// Serializes a multi-byte value so that the stored form is little-endian
	// whatever the host's order is.
	void ByteOrderSerialize(void* V, INT Length)
	{
		if constexpr (std::endian::native == std::endian::little)
			SerializeFast(V, Length);
		else
			ByteOrderSerializeSwapped(V, Length);
	}
	void ByteOrderSerializeSwapped(void* V, INT Length);
	// Raw bytes of any 64-bit length, passed to Serialize in pieces.
	void SerializeLarge(void* V, QWORD Length);

	// --- Mode queries ---------------------------------------------------------
	UBOOL IsLoading() const { return ArIsLoading; }
	UBOOL IsSaving() const { return ArIsSaving; }
	UBOOL IsTransacting() const { return ArIsTransacting; }
	UBOOL IsPersistent() const { return ArIsPersistent; }
	UBOOL ForEdit() const { return ArForEdit; }
	UBOOL ForClient() const { return ArForClient; }
	UBOOL ForServer() const { return ArForServer; }
	UBOOL IsError() const { return ArIsError; }
	INT Ver() const { return Version; }
	INT LicenseeVer() const { return LicenseeVersion; }

	// The error flag only ever goes from clear to set.
	void SetError() { ArIsError = 1; }

	// Bytes left between Tell and TotalSize, or -1 when the archive has no
	// position or size.
	SQWORD RemainingBytes();

	// Readers of outside data call this before allocating for a count read
	// from the archive: Count elements of at least MinBytesEach stored bytes
	// must fit into what remains (or, without a known size, into a sane
	// limit on the memory it would take, MemoryBytesEach per element). A
	// negative or oversized count, or an archive already in error, sets the
	// error flag and fails.
	UBOOL CheckLoadCount(INT Count, SIZE_T MinBytesEach, SIZE_T MemoryBytesEach = 0);

	// Largest block a load accepts when the archive cannot tell its size.
	enum { MAX_UNSIZED_LOAD_BYTES = 1 << 30 };

	// --- State ----------------------------------------------------------------
	INT Version = CURRENT_VERSION;
	INT SecondaryVersion = CURRENT_SECONDARY_VERSION;
	INT LicenseeVersion = CURRENT_LICENSEE_VERSION;
	INT ExtraVersionA = 0;
	INT ExtraVersionB = 0;
	UBOOL ArIsLoading = 0;
	UBOOL ArIsSaving = 0;
	UBOOL ArIsTransacting = 0;
	UBOOL ArIsPersistent = 0;
	UBOOL ArForEdit = 1;
	UBOOL ArForClient = 1;
	UBOOL ArForServer = 1;
	UBOOL ArIsError = 0;
	INT Stopper = INDEX_NONE;

	// --- Primitive operators --------------------------------------------------
	friend FArchive& operator<<(FArchive& Ar, BYTE& V) { Ar.SerializeFast(&V, 1); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, SBYTE& V) { Ar.SerializeFast(&V, 1); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, ANSICHAR& V) { Ar.SerializeFast(&V, 1); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, _WORD& V) { Ar.ByteOrderSerialize(&V, 2); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, SWORD& V) { Ar.ByteOrderSerialize(&V, 2); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, TCHAR& V) { Ar.ByteOrderSerialize(&V, 2); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, INT& V) { Ar.ByteOrderSerialize(&V, 4); return Ar; }
	// DWORD and UBOOL are one type: both travel as 4 bytes.
	friend FArchive& operator<<(FArchive& Ar, DWORD& V) { Ar.ByteOrderSerialize(&V, 4); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, QWORD& V) { Ar.ByteOrderSerialize(&V, 8); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, SQWORD& V) { Ar.ByteOrderSerialize(&V, 8); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, FLOAT& V) { Ar.ByteOrderSerialize(&V, 4); return Ar; }
	friend FArchive& operator<<(FArchive& Ar, DOUBLE& V) { Ar.ByteOrderSerialize(&V, 8); return Ar; }
	// A C++ bool is stored as a 32-bit UBOOL.
	friend FArchive& operator<<(FArchive& Ar, bool& V)
	{
		UBOOL B = V ? 1 : 0;
		Ar.ByteOrderSerialize(&B, 4);
		if (Ar.IsLoading()) V = B != 0;
		return Ar;
	}
	friend FArchive& operator<<(FArchive& Ar, FName& N) { return Ar.SerializeName(N); }
	friend FArchive& operator<<(FArchive& Ar, UObject*& Obj) { return Ar.SerializeObject(Obj); }
};

// A loaded reference stays in a field only when the object is of the class
// the field holds (or a subclass): a file may name any object in any field,
// and code trusts the field's class. A wrong one is reported and dropped.
// Defined with the object system, which knows classes.
void appDropMistypedReference(UObject*& Object, class UClass* FieldClass);

// Typed object references pass through the archive's object operation. Any
// change is written back, loading or not: reference walks clear references to
// purged objects through the same operator.
template <typename T, typename = std::enable_if_t<std::is_base_of_v<UObject, T> && !std::is_same_v<UObject, T>>>
inline FArchive& operator<<(FArchive& Ar, T*& Obj)
{
	UObject* Base = Obj;
	Ar.SerializeObject(Base);
	if (Base && Ar.IsLoading()) appDropMistypedReference(Base, T::StaticClass());
	if (Base != static_cast<UObject*>(Obj)) Obj = static_cast<T*>(Base);
	return Ar;
}
