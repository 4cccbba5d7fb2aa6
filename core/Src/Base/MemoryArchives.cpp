// Memory-backed archives.
#include "core/Base/MemoryArchives.h"

#include <cstring>

// Keeps the pointer and copies nothing, so the bytes must outlive the reader. Null data or a size
// of zero or less gives an empty reader.
FMemoryReader::FMemoryReader(const void* InData, INT InSize, UBOOL InPersistent)
	: Bytes(static_cast<const BYTE*>(InData)), Size(InData && InSize > 0 ? InSize : 0)
{
	ArIsLoading = 1;
	ArIsPersistent = InPersistent;
}

FMemoryReader::FMemoryReader(const TArray<BYTE>& InBytes, UBOOL InPersistent)
	: FMemoryReader(InBytes.GetData(), InBytes.Num(), InPersistent)
{
}

void FMemoryReader::Serialize(void* V, INT Length)
{
	if (Length <= 0)
		return;
	// Subtracting on this side avoids an overflow in Pos + Length. A failed read yields zeros and
	// leaves Pos alone: asking for 4 bytes with 3 left gives four zeros.
	if (ArIsError || Length > Size - Pos)
	{
		SetError();
		std::memset(V, 0, static_cast<SIZE_T>(Length));
		return;
	}
	std::memcpy(V, Bytes + Pos, static_cast<SIZE_T>(Length));
	Pos += Length;
}

void FMemoryReader::Seek(INT InPos)
{
	if (InPos < 0 || InPos > Size)
	{
		SetError();
		return;
	}
	Pos = InPos;
}

FMemoryWriter::FMemoryWriter(TArray<BYTE>& InBytes, UBOOL InPersistent)
	: Bytes(InBytes)
{
	ArIsSaving = 1;
	ArIsPersistent = InPersistent;
}

void FMemoryWriter::Serialize(void* V, INT Length)
{
	if (Length <= 0 || ArIsError)
		return;
	if (static_cast<SQWORD>(Pos) + Length > MAXINT)
	{
		SetError();
		return;
	}
	const INT End = Pos + Length;
	// Only the part past the end is added: at Pos 6 of 8 bytes, writing 4 overwrites two and adds
	// two.
	if (End > Bytes.Num())
		Bytes.Add(End - Bytes.Num());
	std::memcpy(Bytes.GetData() + Pos, V, static_cast<SIZE_T>(Length));
	Pos = End;
}

void FMemoryWriter::Seek(INT InPos)
{
	if (InPos < 0 || InPos > Bytes.Num())
	{
		SetError();
		return;
	}
	Pos = InPos;
}

void FMemoryWriter::Truncate(INT InPos)
{
	if (InPos >= 0 && InPos < Bytes.Num())
		Bytes.Remove(InPos, Bytes.Num() - InPos);
	if (Pos > Bytes.Num())
		Pos = Bytes.Num();
}
