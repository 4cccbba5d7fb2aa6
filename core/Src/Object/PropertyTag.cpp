// The tag of the tagged property stream.
#include "core/Object/PropertyTag.h"

#include "core/Base/Archive.h"
#include "core/Base/Strings.h"

// Reads and writes the header before a value in the tagged stream, and moves a stream past or to
// the end of the value. A header is the name, an info byte packing type, size code and one flag,
// then a struct name, size and array index where these apply. The one operator serves both
// directions: saving builds the info byte from the tag's fields, loading fills the fields from it.
// Callers read the header first, then use its size to skip a value or to resync after reading it.
BYTE FPropertyTag::SizeCode(INT Size)
{
	switch (Size)
	{
		case 1: return 0;
		case 2: return 1;
		case 4: return 2;
		case 12: return 3;
		case 16: return 4;
		default: break;
	}
	if (Size >= 0 && Size <= 255) return 5;
	if (Size >= 0 && Size <= 65535) return 6;
	return 7;
}

BYTE FPropertyTag::MakeInfo() const
{
	// The flag bit has two meanings: a bool's value, or for other types that an array index
	// follows. A 12-byte element at index 3 gets size code 3 and the flag; at index 0 the flag
	// stays clear and no index is stored.
	BYTE Result = static_cast<BYTE>((Type & PROPTAG_TYPE_MASK) | (SizeCode(Size) << PROPTAG_SIZE_SHIFT));
	if (Type == PROPTAG_Bool ? BoolValue != 0 : ArrayIndex != 0)
		Result |= PROPTAG_ARRAY_OR_TRUE;
	return Result;
}

// One byte below 0x80, two bytes (0x80 | high bits) up to 0x3FFF, else four
// bytes (0xC0 | high bits), most significant first.
static void SerializeArrayIndex(FArchive& Ar, INT& Index)
{
	BYTE B[4] = { 0, 0, 0, 0 };
	if (Ar.IsLoading())
	{
		Ar << B[0];
		if (B[0] < 0x80)
			Index = B[0];
		else if (B[0] < 0xC0)
		{
			Ar << B[1];
			// Index 300 (0x12C) is stored as 0x81 0x2C and comes back as (1 << 8) | 0x2C.
			Index = ((B[0] & 0x7F) << 8) | B[1];
		}
		else
		{
			Ar << B[1] << B[2] << B[3];
			Index = ((B[0] & 0x3F) << 24) | (B[1] << 16) | (B[2] << 8) | B[3];
		}
		if (Ar.IsError()) Index = 0;
		return;
	}
	if (Index < 0 || Index > PROPTAG_MAX_ARRAY_INDEX)
	{
		Ar.SetError();
		return;
	}
	if (Index < 0x80)
	{
		B[0] = static_cast<BYTE>(Index);
		Ar << B[0];
	}
	else if (Index <= 0x3FFF)
	{
		B[0] = static_cast<BYTE>((Index >> 8) | 0x80);
		B[1] = static_cast<BYTE>(Index);
		Ar << B[0] << B[1];
	}
	else
	{
		B[0] = static_cast<BYTE>((Index >> 24) | 0xC0);
		B[1] = static_cast<BYTE>(Index >> 16);
		B[2] = static_cast<BYTE>(Index >> 8);
		B[3] = static_cast<BYTE>(Index);
		Ar << B[0] << B[1] << B[2] << B[3];
	}
}

// The common tag read whole from a loading archive's read window; false,
// with nothing consumed, for any other tag.
static UBOOL ReadWindowTag(FArchive& Ar, FPropertyTag& Tag)
{
	if (!Ar.ArWindow || Ar.IsError())
		return 0;
	const INT Used = appDecodeCommonTagShape(Ar.ArWindow, Ar.ArWindowEnd - Ar.ArWindow, Tag);
	// A tag of another shape gives 0 here, so the cursor stays at the info byte for the general
	// read.
	Ar.ArWindow += Used;
	return Used != 0;
}

FArchive& operator<<(FArchive& Ar, FPropertyTag& Tag)
{
	// The end of a stream is a bare name with no info byte, so nothing more may be read after it.
	Ar << Tag.Name;
	if (Tag.IsEnd())
		return Ar;
	if (Ar.IsLoading() && ReadWindowTag(Ar, Tag))
		return Ar;

	if (!Ar.IsLoading())
	{
		// A bool's flag bit already holds its value, which leaves no way to store an index for it.
		if (Tag.Size < 0 || (Tag.Type == PROPTAG_Bool && Tag.ArrayIndex != 0))
		{
			Ar.SetError();
			return Ar;
		}
		Tag.Info = Tag.MakeInfo();
	}
	Ar << Tag.Info;
	if (Ar.IsLoading())
		Tag.Type = static_cast<BYTE>(Tag.Info & PROPTAG_TYPE_MASK);
	// The struct name lies between the info byte and the size, so the type must be known by now.
	if (Tag.Type == PROPTAG_Struct)
		Ar << Tag.StructName;

	switch ((Tag.Info & PROPTAG_SIZE_MASK) >> PROPTAG_SIZE_SHIFT)
	{
		case 0: Tag.Size = 1; break;
		case 1: Tag.Size = 2; break;
		case 2: Tag.Size = 4; break;
		case 3: Tag.Size = 12; break;
		case 4: Tag.Size = 16; break;
		case 5:
		{
			// The local copy narrows the size when saving and widens it when loading: 200 travels
			// as one byte.
			BYTE B = static_cast<BYTE>(Tag.Size);
			Ar << B;
			Tag.Size = B;
			break;
		}
		case 6:
		{
			_WORD W = static_cast<_WORD>(Tag.Size);
			Ar << W;
			Tag.Size = W;
			break;
		}
		default:
			Ar << Tag.Size;
			break;
	}

	if (Tag.Type == PROPTAG_Bool)
	{
		if (Ar.IsLoading())
			Tag.BoolValue = (Tag.Info & PROPTAG_ARRAY_OR_TRUE) != 0;
		Tag.ArrayIndex = 0;
	}
	else if (Tag.Info & PROPTAG_ARRAY_OR_TRUE)
		SerializeArrayIndex(Ar, Tag.ArrayIndex);
	else if (Ar.IsLoading())
		Tag.ArrayIndex = 0;

	if (Ar.IsLoading())
	{
		// A size the read window holds is within the archive (a window never
		// shows bytes past the archive's end), so only a larger one needs
		// the bytes that remain.
		const UBOOL InWindow = Tag.Size >= 0 && Ar.ArWindowEnd - Ar.ArWindow >= Tag.Size && !Ar.IsError();
		const SQWORD Left = InWindow ? Tag.Size : Ar.RemainingBytes();
		// A negative Left means the remaining length is unknown, and the size is then accepted as
		// it is.
		if (Tag.Size < 0 || (Left >= 0 && Tag.Size > Left))
			Ar.SetError();
		if (Ar.IsError())
		{
			// A failed tag is left as the end's name with no size, so a loop over tags stops on
			// it.
			Tag.Name = FName(NAME_None);
			Tag.Size = 0;
			Tag.ArrayIndex = 0;
		}
	}
	return Ar;
}

void appSkipTaggedValue(FArchive& Ar, const FPropertyTag& Tag)
{
	const INT Pos = Ar.Tell();
	if (Pos != INDEX_NONE && Ar.TotalSize() != INDEX_NONE)
	{
		// Checked before the addition below, so that Pos + Tag.Size stays within the archive.
		if (Tag.Size < 0 || Tag.Size > Ar.RemainingBytes())
		{
			Ar.SetError();
			return;
		}
		Ar.Seek(Pos + Tag.Size);
		return;
	}
	// Without a position, read the bytes away in pieces.
	BYTE Scratch[256];
	// A size of 600 is read as 256, 256 and 88 bytes; zero or less reads nothing.
	for (INT Left = Tag.Size; Left > 0 && !Ar.IsError(); )
	{
		const INT Piece = Left < static_cast<INT>(sizeof(Scratch)) ? Left : static_cast<INT>(sizeof(Scratch));
		Ar.Serialize(Scratch, Piece);
		Left -= Piece;
	}
}

// Returns 1 when the stream already stood at the value's end or positions are unknown, and 0 when
// it had to be moved or the end lay outside the archive, which sets the error.
UBOOL appResyncTaggedValue(FArchive& Ar, const FPropertyTag& Tag, INT ValueStart)
{
	const INT Pos = Ar.Tell();
	if (Pos == INDEX_NONE || ValueStart == INDEX_NONE)
		return 1;
	const SQWORD End = static_cast<SQWORD>(ValueStart) + Tag.Size;
	if (Pos == End)
		return 1;
	if (End < 0 || End > Ar.TotalSize())
		Ar.SetError();
	else
		Ar.Seek(static_cast<INT>(End));
	return 0;
}

void appReadOldStringTagValue(FArchive& Ar, const FPropertyTag& Tag, FString& Out)
{
	Out.Empty();
	// A size of zero means the length was not stored, so a fixed limit bounds the search for the
	// closing zero.
	SQWORD Limit = Tag.Size ? Tag.Size : PROPTAG_OLD_STRING_UNSIZED_BYTES;
	const SQWORD Left = Ar.RemainingBytes();
	if (Left >= 0 && Limit > Left)
		Limit = Left;
	for (SQWORD i = 0; i < Limit && !Ar.IsError(); ++i)
	{
		BYTE C = 0;
		Ar << C;
		if (!C || Ar.IsError())
			break;
		// Longer values are cut; their bytes are still read up to the zero.
		if (Out.Len() < PROPTAG_OLD_STRING_MAX_CHARS)
			Out += static_cast<TCHAR>(C);
	}
}

UBOOL appTaggedElementGrowthAllowed(FArchive& Ar, INT ArrayIndex, INT CurrentNum, INT ElementSize)
{
	if (ArrayIndex < 0 || CurrentNum < 0 || ElementSize <= 0)
		return 0;
	if (ArrayIndex < CurrentNum)
		return 1;
	// Growing from 2 elements to hold index 9 gives NewNum 10 and Added 8. In 64 bits neither the
	// + 1 nor the product with the element size can overflow.
	const QWORD NewNum = static_cast<QWORD>(ArrayIndex) + 1;
	const QWORD Added = NewNum - static_cast<QWORD>(CurrentNum);
	if (NewNum > PROPTAG_MAX_GROWN_ELEMENTS || NewNum * static_cast<QWORD>(ElementSize) > PROPTAG_MAX_GROWN_BYTES)
		return 0;
	const SQWORD Left = Ar.RemainingBytes();
	// Growth is tied to the bytes left, at most one element more than these: adding 8 needs at
	// least 7. An unknown length leaves only the fixed limits above.
	return Left < 0 || Added <= static_cast<QWORD>(Left) + 1;
}
