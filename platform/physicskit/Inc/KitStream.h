// Byte streams of the kit: the writer and reader interfaces that a user puts
// over its own files and archives, and the little-endian byte buffers the
// archive is made of. The buffer reader never reads past its end: a short or
// bad read marks it failed and yields zeros from then on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class KitStreamWriter
{
public:
	virtual ~KitStreamWriter() = default;
	virtual void Write(const void* Data, size_t Size) = 0;
};

class KitStreamReader
{
public:
	virtual ~KitStreamReader() = default;
	// Bytes actually read; fewer than asked at the end or on an error.
	virtual size_t Read(void* Data, size_t Size) = 0;
	virtual bool IsOk() const = 0;
};

class KitByteWriter
{
public:
	void U8(uint8_t V) { Bytes.push_back(V); }
	void U32(uint32_t V);
	void U64(uint64_t V);
	void F32(float V);
	void String(const std::string& S);
	void Raw(const void* Data, size_t Size);
	const std::vector<uint8_t>& GetBytes() const { return Bytes; }

private:
	std::vector<uint8_t> Bytes;
};

class KitByteReader
{
public:
	KitByteReader(const uint8_t* InData, size_t InSize) : Data(InData), Size(InSize) {}
	uint8_t U8();
	uint32_t U32();
	uint64_t U64();
	float F32();
	// A length-prefixed string of at most MaxLength bytes.
	std::string String(size_t MaxLength);
	// A count of elements of at least MinElementSize bytes each that the rest can hold.
	uint32_t Count(size_t MinElementSize);
	void Fail(const std::string& Why);
	bool Failed() const { return !Error.empty(); }
	const std::string& GetError() const { return Error; }
	size_t Remaining() const { return Size - Offset; }
	size_t GetOffset() const { return Offset; }

private:
	bool Take(void* Out, size_t Count);
	const uint8_t* Data;
	size_t Size;
	size_t Offset = 0;
	std::string Error;
};
