/*
 * Lets the interface read files through the engine's file managers, one reader at a time, keeping
 * size and position here so that a request is cut to what is left.
 */
#include "ui/Engine/EngineFiles.h"

#include "ui/TextHelpers.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/FileManager.h"
#include "core/System/FileManagerArchive.h"

#include <cstring>

namespace tarsk {

FFileManager* ChooseFileManager()
{
	return GArchiveFileManager ? static_cast<FFileManager*>(GArchiveFileManager) : GFileManager;
}

bool FileAccessVortan::Open(const char* path)
{
	Close();
	// Close has already run, so a refused path leaves the object closed rather than on the old
	// file.
	if (!GFileManager || !path || std::strlen(path) > kMaxPath)
		return false;
	FFileManager* files = ChooseFileManager();
	reader_ = files ? files->CreateFileReader(WidenText(path).c_str(), 0, GNull) : nullptr;
	if (!reader_)
		return false;
	const INT total = reader_->TotalSize();
	// A negative total counts as empty: cast directly, -1 would become an enormous size.
	size_ = total > 0 ? static_cast<uint64_t>(total) : 0;
	position_ = 0;
	return true;
}

uint64_t FileAccessVortan::Size() const { return reader_ ? size_ : 0; }

// With size_ 10 and position_ 8, a request for 5 reads 2.
std::size_t FileAccessVortan::Read(void* buffer, std::size_t count)
{
	if (!reader_ || count == 0 || position_ >= size_)
		return 0;
	// The engine's reader reads exactly what it is asked for: never past the file's end.
	const std::size_t take = static_cast<std::size_t>(count < size_ - position_ ? count : size_ - position_);
	reader_->Serialize(buffer, static_cast<INT>(take));
	if (reader_->GetError())
		return 0;
	position_ += take;
	return take;
}

void FileAccessVortan::Close()
{
	delete reader_;
	reader_ = nullptr;
	size_ = 0;
	position_ = 0;
}

} // namespace tarsk
