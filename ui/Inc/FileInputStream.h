#pragma once
// The library's byte reader over a host file.
#include "ui/Stream.h"

namespace tarsk {

class FileInputStream : public BinaryInputStream {
public:
	FileInputStream() = default;
	explicit FileInputStream(FileAccess* file) { Attach(file); }
	void Attach(FileAccess* file) override;
	// Fails without reading when fewer bytes remain than asked for.
	bool ReadBytes(void* out, std::size_t count) override;
	uint64_t Position() const override { return position_; }
	uint64_t Remaining() const override { return size_ - position_; }

private:
	FileAccess* file_ = nullptr;
	uint64_t size_ = 0;
	uint64_t position_ = 0;
};

} // namespace tarsk
