#pragma once
// The library's files over the engine's file managers: UI packages, fonts and
// glyph pages are found wherever the engine finds files, loose or inside the
// engine's archive.
#include "ui/Stream.h"

class FArchive;
class FFileManager;

namespace tarsk {

class FileAccessVortan : public FileAccess {
public:
	// The longest path a UI file may have.
	static constexpr std::size_t kMaxPath = 1023;

	~FileAccessVortan() override { Close(); }
	// False without a file manager, for a path longer than kMaxPath and for a
	// file the chosen file manager cannot open.
	bool Open(const char* path) override;
	uint64_t Size() const override;
	// Nothing for a count of 0 or a closed file; a short or failed read
	// answers the bytes it did read.
	std::size_t Read(void* buffer, std::size_t count) override;
	void Close() override;

private:
	FArchive* reader_ = nullptr;
	uint64_t size_ = 0;
	uint64_t position_ = 0;
};

class FileSystemVortan : public FileSystem {
public:
	FileAccess* CreateFileAccess() override { return new FileAccessVortan; }
};

// The engine's archive file manager when the core set one up, else GFileManager.
FFileManager* ChooseFileManager();

} // namespace tarsk
