#pragma once
// The byte reader package readers read through, over a host file.
#include "ui/Memory.h"

#include <cstddef>
#include <cstdint>

namespace tarsk {

// A file the host opened; readers never read past what it holds.
class FileAccess {
public:
	TARSK_ALLOCATED
	virtual ~FileAccess() = default;
	virtual bool Open(const char* path) = 0;
	virtual uint64_t Size() const = 0;
	// Bytes actually read (fewer at the end of the file).
	virtual std::size_t Read(void* buffer, std::size_t count) = 0;
	virtual void Close() = 0;
};

class FileSystem {
public:
	TARSK_ALLOCATED
	virtual ~FileSystem() = default;
	// A new, closed file access owned by the caller; null when none can be made.
	virtual FileAccess* CreateFileAccess() = 0;
};

// Not owned until DestroyFileSystem.
void SetFileSystem(FileSystem* fileSystem);
void DestroyFileSystem();
FileSystem* GetFileSystem();

// Little-endian reads; each answers false (and leaves its output 0) once the
// data runs out.
class BinaryInputStream {
public:
	TARSK_ALLOCATED
	virtual ~BinaryInputStream() = default;
	// Not owned.
	virtual void Attach(FileAccess* file) = 0;
	virtual bool ReadBytes(void* out, std::size_t count) = 0;
	bool ReadU8(uint8_t& out);
	bool ReadU16(uint16_t& out);
	bool ReadU32(uint32_t& out);
	bool ReadI8(int8_t& out);
	bool ReadI16(int16_t& out);
	bool ReadI32(int32_t& out);
	bool ReadF32(float& out);
	virtual uint64_t Position() const = 0;
	virtual uint64_t Remaining() const = 0;
};

// "TARSK", a marker word whose top byte is 0xAB, version 9 and a flag byte;
// the stream stands after the 14 header bytes when it passes.
bool CheckBinaryHeader(BinaryInputStream& stream);
constexpr uint32_t kBinaryPackageVersion = 9;
constexpr std::size_t kBinaryHeaderSize = 14;

} // namespace tarsk
