/*
 * Serves byte strings from a map, keyed by path, through the FileSystem interface; a File reads
 * the map's own string without copying it, so an entry must not change or go while a File has it
 * open.
 */
#pragma once
// Files held in memory behind the library's file interface, for the tests and
// the fuzz targets.
#include "ui/Stream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace tarsk::test {

class MemoryFiles : public FileSystem {
public:
	class File : public FileAccess {
	public:
		explicit File(const MemoryFiles& files) : files_(files) {}
		bool Open(const char* path) override
		{
			auto it = files_.files.find(path);
			if (it == files_.files.end())
				return false;
			data_ = &it->second;
			at_ = 0;
			return true;
		}
		uint64_t Size() const override { return data_ ? data_->size() : 0; }
		std::size_t Read(void* buffer, std::size_t count) override
		{
			if (!data_)
				return 0;
			// Capped at what is left: with 10 bytes held and 8 read, a request for 4 copies 2, and
			// the next gets 0.
			const std::size_t n = std::min(count, data_->size() - at_);
			std::memcpy(buffer, data_->data() + at_, n);
			at_ += n;
			return n;
		}
		void Close() override { data_ = nullptr; }

	private:
		const MemoryFiles& files_;
		const std::string* data_ = nullptr;
		std::size_t at_ = 0;
	};

	FileAccess* CreateFileAccess() override { return new File(*this); }
	std::map<std::string, std::string> files;
};

} // namespace tarsk::test
