/*
 * Reads bytes from an attached file and keeps failures predictable: whatever could not be read is
 * zeroed in the caller's buffer, and the position moves to the end.
 */
#include "ui/FileInputStream.h"

#include <cstring>

namespace tarsk {

void FileInputStream::Attach(FileAccess* file)
{
	file_ = file;
	size_ = file ? file->Size() : 0;
	position_ = 0;
}

bool FileInputStream::ReadBytes(void* out, std::size_t count)
{
	if (count == 0)
		return true;
	// A request beyond the end reads nothing, not even the bytes that remain.
	if (!file_ || count > Remaining()) {
		std::memset(out, 0, count);
		position_ = size_;
		return false;
	}
	const std::size_t got = file_->Read(out, count);
	if (got != count) {
		std::memset(static_cast<unsigned char*>(out) + got, 0, count - got);
		position_ = size_;
		return false;
	}
	position_ += count;
	return true;
}

} // namespace tarsk
