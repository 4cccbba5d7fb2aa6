// Archives over memory: a reader over a block of bytes, a writer into a byte
// array, and the counting archives (neither loading nor saving) that measure
// memory use or stored size.
#pragma once

#include "core/Base/Archive.h"
#include "core/Base/DynamicArray.h"

// Reads from a block it does not own. A read past the end sets the error
// flag, zeroes the destination and moves nothing.
class FMemoryReader : public FArchive
{
public:
	FMemoryReader(const void* InData, INT InSize, UBOOL InPersistent = 0);
	explicit FMemoryReader(const TArray<BYTE>& InBytes, UBOOL InPersistent = 0);

	void Serialize(void* V, INT Length) override;
	INT Tell() override { return Pos; }
	INT TotalSize() override { return Size; }
	void Seek(INT InPos) override;

private:
	const BYTE* Bytes;
	INT Size;
	INT Pos = 0;
};

// Writes into a byte array it does not own, at the current position
// (growing the array at the end).
class FMemoryWriter : public FArchive
{
public:
	explicit FMemoryWriter(TArray<BYTE>& InBytes, UBOOL InPersistent = 0);

	void Serialize(void* V, INT Length) override;
	INT Tell() override { return Pos; }
	INT TotalSize() override { return Bytes.Num(); }
	void Seek(INT InPos) override;
	void Truncate(INT InPos) override;

private:
	TArray<BYTE>& Bytes;
	INT Pos = 0;
};

// A writer that owns its bytes.
class FBufferArchive : public FMemoryWriter
{
public:
	FBufferArchive() : FMemoryWriter(Buffer) {}
	TArray<BYTE> Buffer;
};

// Adds up what containers report through CountBytes (in use and allocated).
class FArchiveCountMem : public FArchive
{
public:
	void CountBytes(SIZE_T InNum, SIZE_T InMax) override { Num += InNum; Max += InMax; }
	SIZE_T GetNum() const { return Num; }
	SIZE_T GetMax() const { return Max; }

private:
	SIZE_T Num = 0;
	SIZE_T Max = 0;
};

// Counts the raw bytes passed through Serialize, without storing them.
class FArchiveByteCounter : public FArchive
{
public:
	void Serialize(void* V, INT Length) override { (void)V; if (Length > 0) Count += static_cast<QWORD>(Length); }
	QWORD GetCount() const { return Count; }

private:
	QWORD Count = 0;
};
