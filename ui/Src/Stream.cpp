/*
 * Keeps the one global file system and builds the typed reads of binary data on ReadBytes. Signed
 * and float reads go through the unsigned read of the same width, which ReadLittle assembles from
 * bytes. CheckBinaryHeader uses them to test how a package begins.
 */
#include "ui/Stream.h"

#include <cstring>

namespace tarsk {
namespace {
FileSystem* GFileSystem = nullptr;

// Sets out to 0 first, so a failed read leaves 0; the signed and float reads convert their local
// before anyone tests the result and depend on that. The bytes 34 12 give 0x1234 on any host.
template <typename T> bool ReadLittle(BinaryInputStream& stream, T& out)
{
	unsigned char bytes[sizeof(T)];
	out = 0;
	if (!stream.ReadBytes(bytes, sizeof(T)))
		return false;
	uint64_t value = 0;
	for (std::size_t i = 0; i < sizeof(T); ++i)
		value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
	out = static_cast<T>(value);
	return true;
}
} // namespace

// Takes ownership and deletes the previous object. Setting the same pointer again must not delete
// it, or a dead object would stay installed.
void SetFileSystem(FileSystem* fileSystem)
{
	if (fileSystem != GFileSystem)
		delete GFileSystem;
	GFileSystem = fileSystem;
}

void DestroyFileSystem()
{
	delete GFileSystem;
	GFileSystem = nullptr;
}

FileSystem* GetFileSystem() { return GFileSystem; }

bool BinaryInputStream::ReadU8(uint8_t& out) { return ReadLittle(*this, out); }
bool BinaryInputStream::ReadU16(uint16_t& out) { return ReadLittle(*this, out); }
bool BinaryInputStream::ReadU32(uint32_t& out) { return ReadLittle(*this, out); }

bool BinaryInputStream::ReadI8(int8_t& out)
{
	uint8_t v;
	const bool ok = ReadU8(v);
	out = static_cast<int8_t>(v);
	return ok;
}

bool BinaryInputStream::ReadI16(int16_t& out)
{
	uint16_t v;
	const bool ok = ReadU16(v);
	out = static_cast<int16_t>(v);
	return ok;
}

bool BinaryInputStream::ReadI32(int32_t& out)
{
	uint32_t v;
	const bool ok = ReadU32(v);
	out = static_cast<int32_t>(v);
	return ok;
}

bool BinaryInputStream::ReadF32(float& out)
{
	uint32_t v;
	const bool ok = ReadU32(v);
	std::memcpy(&out, &v, sizeof out);
	return ok;
}

bool CheckBinaryHeader(BinaryInputStream& stream)
{
	char magic[6] = {};
	if (!stream.ReadBytes(magic, 5))
		return false;
	// Compared as text: a zero byte inside the five ends the match early, so only "TARSK" passes.
	if (std::strcmp(magic, "TARSK") != 0)
		return false;
	uint32_t marker = 0, version = 0;
	uint8_t flags = 0;
	if (!stream.ReadU32(marker) || (marker >> 24) != 0xABu)
		return false;
	if (!stream.ReadU32(version) || version != kBinaryPackageVersion)
		return false;
	// The flags value is dropped, but its byte must be there for the header to pass.
	return stream.ReadU8(flags);
}

} // namespace tarsk
