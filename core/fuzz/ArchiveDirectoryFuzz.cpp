// Fuzz entry over the packed archive's directory: each input is a whole
// archive file, served from memory. Every entry the directory accepts is read
// to its end, and no read may leave it.
#include "core/System/FileManagerArchive.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/OutputDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
	// Serves one file, the archive, out of memory.
	class FMemoryFiles : public FFileManager
	{
	public:
		const uint8_t* Data = nullptr;
		size_t Size = 0;
		FArchive* CreateFileReader(const TCHAR*, DWORD, FOutputDevice*) override
		{
			FArchive* Reader = new FMemoryReader(Data, static_cast<INT>(Size), 1);
			Reader->ArIsLoading = 1;
			return Reader;
		}
		FArchive* CreateFileWriter(const TCHAR*, DWORD, FOutputDevice*) override { return nullptr; }
	};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 20)) return 0;
	static FOutputDeviceNull Quiet;
	FOutputDevice* SavedLog = GLog;
	GLog = &Quiet;
	FMemoryFiles Files;
	Files.Data = Data;
	Files.Size = Size;
	{
		FFileManagerArchive Archive(&Files, TEXT("fuzz.umd"));
		Archive.Init(1);
		// Entries are named by their stored names; the readers of two entries interleave.
		for (INT i = 0; i < Archive.NumEntries() && i < 64; ++i)
		{
			const FFileManagerArchive::FEntry* Entry = Archive.EntryAt(i);
			const FString Path = FString(TEXT("..\\")) + Entry->Filename;
			std::unique_ptr<FArchive> Reader(Archive.CreateFileReader(*Path));
			if (!Reader) continue;
			if (Reader->TotalSize() > static_cast<INT>(Size)) std::abort();
			BYTE Chunk[256];
			while (!Reader->IsError() && Reader->Tell() < Reader->TotalSize())
			{
				INT Left = Reader->TotalSize() - Reader->Tell();
				Reader->Serialize(Chunk, Left < 256 ? Left : 256);
			}
		}
		Archive.Exit();
	}
	GLog = SavedLog;
	return 0;
}
