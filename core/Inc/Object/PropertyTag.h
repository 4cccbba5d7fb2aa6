// The tag that precedes each value of the tagged property stream: the
// property's name, kind, size and element index, so that readers can match
// values to properties by name and skip what they do not know.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Names.h"

class FArchive;
class FString;

enum EPropertyTagInfo
{
	PROPTAG_TYPE_MASK = 0x0F,
	PROPTAG_SIZE_MASK = 0x70,
	PROPTAG_SIZE_SHIFT = 4,
	// An array index follows; for a bool tag, the value true.
	PROPTAG_ARRAY_OR_TRUE = 0x80,
};

// Kinds whose tags the stream treats specially (the numbers of the hard-coded
// property names).
enum EPropertyTagKind
{
	PROPTAG_Bool = NAME_BoolProperty,
	PROPTAG_OldString = NAME_StringProperty,
	PROPTAG_Array = NAME_ArrayProperty,
	PROPTAG_Struct = NAME_StructProperty,
	PROPTAG_Str = NAME_StrProperty,
};

enum EPropertyTagLimits
{
	// Largest index the four-byte form holds.
	PROPTAG_MAX_ARRAY_INDEX = 0x3FFFFFFF,
	// Old-form string values: characters kept, and bytes read when the tag gives no size.
	PROPTAG_OLD_STRING_MAX_CHARS = 255,
	PROPTAG_OLD_STRING_UNSIZED_BYTES = 254,
	// Most elements and bytes that element tags may make a dynamic array grow to.
	PROPTAG_MAX_GROWN_ELEMENTS = 1 << 20,
	PROPTAG_MAX_GROWN_BYTES = 64 << 20,
};

struct FPropertyTag
{
	FName Name;          // None ends the stream
	BYTE Type = 0;       // property kind, 1-15
	BYTE Info = 0;       // as stored
	FName StructName;    // structure of a structure property
	INT Size = 0;        // bytes of the value that follows
	INT ArrayIndex = 0;
	UBOOL BoolValue = 0;

	FPropertyTag() = default;
	FPropertyTag(FName InName, BYTE InType, INT InArrayIndex, INT InSize, FName InStructName = FName(), UBOOL InBoolValue = 0)
		: Name(InName), Type(InType), StructName(InStructName), Size(InSize), ArrayIndex(InArrayIndex), BoolValue(InBoolValue)
	{
		Info = MakeInfo();
	}

	UBOOL IsEnd() const { return Name == FName(NAME_None); }
	// The size code of a value size: 1, 2, 4, 12, 16 by their codes 0-4, else
	// 5 up to 255, 6 up to 65535, 7 above.
	static BYTE SizeCode(INT Size);
	BYTE MakeInfo() const;

	// Writing fails (archive error) for a negative size, an index outside
	// 0..0x3FFFFFFF, or a bool tag with an index. Reading fails for a size
	// that is negative or larger than what is left of the archive.
	friend FArchive& operator<<(FArchive& Ar, FPropertyTag& Tag);
};

// The value size that a tag's info byte gives by itself, which is the most
// common tag: a size by its code (1, 2, 4, 12 or 16 bytes) and no index or
// bool value. 0 for any other info byte.
inline INT appPlainTagSize(BYTE Info)
{
	return Info < 0x50 ? static_cast<INT>((0x100C040201ull >> ((Info >> PROPTAG_SIZE_SHIFT) * 8)) & 0xFF) : 0;
}

// Decodes the common tag shape after its name from Avail bytes at W: no
// structure name, a size by its code or one byte, an index of one byte if
// any, and the value's bytes within Avail as well. Returns the bytes the tag
// takes before its value, or 0 (nothing set) for any other shape.
inline INT appDecodeCommonTagShape(const BYTE* W, SQWORD Avail, BYTE& Info, INT& Size, INT& ArrayIndex)
{
	if (Avail < 1)
		return 0;
	const BYTE I = W[0];
	const BYTE Type = static_cast<BYTE>(I & PROPTAG_TYPE_MASK);
	if (Type == PROPTAG_Struct)
		return 0;
	if (const INT Plain = appPlainTagSize(I))
	{
		if (Avail - 1 < Plain)
			return 0;
		Info = I;
		Size = Plain;
		ArrayIndex = 0;
		return 1;
	}
	// The same sizes by their codes with an index or bool value, else a size byte.
	INT Used = 1;
	INT S = appPlainTagSize(static_cast<BYTE>(I & ~PROPTAG_ARRAY_OR_TRUE));
	if (!S)
	{
		if ((I & PROPTAG_SIZE_MASK) >> PROPTAG_SIZE_SHIFT != 5 || Avail < 2)
			return 0;
		S = W[Used++];
	}
	INT Index = 0;
	if (Type != PROPTAG_Bool && (I & PROPTAG_ARRAY_OR_TRUE))
	{
		if (Avail <= Used || W[Used] >= 0x80)
			return 0;
		Index = W[Used++];
	}
	if (Avail - Used < S)
		return 0;
	Info = I;
	Size = S;
	ArrayIndex = Index;
	return Used;
}
inline INT appDecodeCommonTagShape(const BYTE* W, SQWORD Avail, FPropertyTag& Tag)
{
	const INT Used = appDecodeCommonTagShape(W, Avail, Tag.Info, Tag.Size, Tag.ArrayIndex);
	if (Used)
	{
		Tag.Type = static_cast<BYTE>(Tag.Info & PROPTAG_TYPE_MASK);
		if (Tag.Type == PROPTAG_Bool)
			Tag.BoolValue = (Tag.Info & PROPTAG_ARRAY_OR_TRUE) != 0;
	}
	return Used;
}
// Reads and discards the tag's value.
void appSkipTaggedValue(FArchive& Ar, const FPropertyTag& Tag);
// After a value was read from ValueStart, puts the archive at the value's
// end when the read took fewer or more bytes than the tag says, so that the
// stream goes on at the next tag. Returns false when it had to move.
UBOOL appResyncTaggedValue(FArchive& Ar, const FPropertyTag& Tag, INT ValueStart);
// Reads an old-form 8-bit string value: at most Size bytes (254 when the
// tag's size is 0, and never more than the archive holds), stopping after a
// zero byte; keeps at most 255 characters.
void appReadOldStringTagValue(FArchive& Ar, const FPropertyTag& Tag, FString& Out);
// Whether an element tag may grow a dynamic array of CurrentNum elements of
// ElementSize bytes so that ArrayIndex exists: the new elements must stay
// within the sane limits and within what the rest of the archive could
// describe (at least one byte per element added).
UBOOL appTaggedElementGrowthAllowed(FArchive& Ar, INT ArrayIndex, INT CurrentNum, INT ElementSize);

// --- The tagged stream over a structure's properties ---------------------------

class UStruct;
class UClass;

// Writes (any archive that is not loading) or reads the property values of
// Data, a block laid out by Struct, as tags ending in None. DefaultsClass,
// when given, supplies the comparison block: values equal to it are not
// written. Unknown, mismatched or unserialised tags are skipped; a value that
// reads fewer or more bytes than its tag says is resynchronised at the tag's
// end, and reads never pass that end.
void appSerializeTaggedProperties(UStruct* Struct, FArchive& Ar, BYTE* Data, UClass* DefaultsClass);
// Every serialised property's elements in declaration order, without tags.
void appSerializeBinaryProperties(UStruct* Struct, FArchive& Ar, BYTE* Data);
