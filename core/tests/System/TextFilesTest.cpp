/*
 * Tests loading and saving whole files as strings or byte arrays, without touching the disk. A
 * file manager that keeps its files in a map is passed to each call, so a test can plant the exact
 * bytes to load and inspect the exact bytes saved. Writers collect data in a buffer and store it
 * in the map only on Close, which is also where a failing write shows up. A second manager returns
 * a reader that overstates its size, to provoke short reads.
 */
#include "core/System/TextFiles.h"
#include "core/System/FileManager.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Strings.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
	// Files held in memory, keyed by name; writers store on Close.
	class FMemoryFileManager : public FFileManager
	{
	public:
		std::map<std::u16string, std::vector<BYTE>> Files;
		// Holds the flags of the latest writer, so that tests can check which mode a save function
		// asked for.
		DWORD LastWriteFlags = 0xFFFFFFFF;
		// Read when a writer closes, not when it is created: opening and writing still succeed.
		bool FailWrites = false;

		FArchive* CreateFileReader(const TCHAR* Filename, DWORD, FOutputDevice*) override
		{
			auto It = Files.find(Filename);
			// An unknown name is a missing file, while a name with an empty vector is an existing
			// file of zero bytes.
			if (It == Files.end())
				return nullptr;
			return new FMemoryReader(It->second.data(), static_cast<INT>(It->second.size()), 1);
		}
		FArchive* CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags, FOutputDevice*) override
		{
			LastWriteFlags = WriteFlags;
			return new FFileWriter(*this, Filename);
		}

	private:
		class FFileWriter : public FBufferArchive
		{
		public:
			FFileWriter(FMemoryFileManager& InOwner, const TCHAR* InName) : Owner(InOwner), Name(InName) {}
			// A writer deleted without Close still stores its data; after an explicit Close the
			// flag makes this second call do nothing.
			~FFileWriter() override { Close(); }
			UBOOL Close() override
			{
				if (!Closed)
				{
					Closed = true;
					// A failed close leaves the map as it was and is reported through the
					// archive's error state.
					if (Owner.FailWrites)
						SetError();
					else
						Owner.Files[Name] = std::vector<BYTE>(Buffer.begin(), Buffer.end());
				}
				return !IsError();
			}
			// A reference, so the manager must outlive its writers.
			FMemoryFileManager& Owner;
			std::u16string Name;
			bool Closed = false;
		};
	};

	// A reader whose file is shorter than it claims.
	class FShortFileManager : public FMemoryFileManager
	{
	public:
		FArchive* CreateFileReader(const TCHAR*, DWORD, FOutputDevice*) override
		{
			struct FLiar : FMemoryReader
			{
				FLiar() : FMemoryReader(Data, 2, 1) {}
				// Claims ten bytes where two exist, so a load that trusts the size runs past the
				// end and must return false.
				INT TotalSize() override { return 10; }
				BYTE Data[2] = { 'a', 'b' };
			};
			return new FLiar();
		}
	};
}

TEST(TextFiles, LoadDecodesByteOrderMarks)
{
	struct FCase { std::vector<BYTE> Bytes; std::vector<TCHAR> Chars; const char* What; };
	// A mark counts only when the size is even. With the big-endian mark the bytes 0x20 0xAC make
	// 0x20AC, and without a mark 0xE9 must stay 0x00E9, where sign extension would give 0xFFE9.
	const FCase Cases[] = {
		{ { 0xFF, 0xFE, 0x41, 0x00 }, { 'A' }, "little-endian mark" },
		{ { 0xFE, 0xFF, 0x20, 0xAC, 0x00, 0x42 }, { 0x20AC, 'B' }, "big-endian mark" },
		{ { 'a', 'b', 'c' }, { 'a', 'b', 'c' }, "3 bytes are 8-bit text" },
		{ { 0xFF, 0xFE, 0x41 }, { 0xFF, 0xFE, 0x41 }, "odd size with a mark is 8-bit text" },
		{ { 0xE9, 'x' }, { 0xE9, 'x' }, "Latin-1, never sign-extended" },
		{ { 0xFF }, { 0xFF }, "one byte" },
		{ { 0xFF, 0xFE }, {}, "only the mark" },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FMemoryFileManager FM;
		FM.Files[u"f.txt"] = C.Bytes;
		// Old text in the string shows whether a load replaces it, above all when the file holds
		// only a mark.
		FString S(TEXT("old"));
		EXPECT_TRUE(appLoadFileToString(S, TEXT("f.txt"), &FM));
		ASSERT_EQ(S.Len(), static_cast<INT>(C.Chars.size()));
		for (size_t i = 0; i < C.Chars.size(); ++i)
			EXPECT_EQ(S[static_cast<INT>(i)], C.Chars[i]);
		// The terminator must follow the last character, even when there are none.
		EXPECT_EQ((*S)[S.Len()], 0);
	}
}

TEST(TextFiles, LoadOfEmptyMissingAndShortFiles)
{
	FMemoryFileManager FM;
	FM.Files[u"empty.txt"] = {};
	FString S(TEXT("old"));
	EXPECT_TRUE(appLoadFileToString(S, TEXT("empty.txt"), &FM));
	EXPECT_EQ(S.Len(), 0);
	// The one element is the terminator, so an empty file still gives a terminated array.
	EXPECT_EQ(S.GetCharArray().Num(), 1);

	S = TEXT("untouched");
	EXPECT_FALSE(appLoadFileToString(S, TEXT("missing.txt"), &FM));
	EXPECT_TRUE(S == TEXT("untouched"));

	FShortFileManager Short;
	EXPECT_FALSE(appLoadFileToString(S, TEXT("any"), &Short));
	TArray<BYTE> Bytes;
	EXPECT_FALSE(appLoadFileToArray(Bytes, TEXT("any"), &Short));
}

TEST(TextFiles, SaveChoosesTheNarrowestForm)
{
	const TCHAR Wide[] = { 'A', 0x20AC, 0 };
	struct FCase { FString Text; std::vector<BYTE> Bytes; const char* What; };
	// One character above 0xFF makes the whole text two bytes wide, low byte first: 'A' and 0x20AC
	// take six bytes with the mark.
	const FCase Cases[] = {
		{ FString(TEXT("ab")), { 'a', 'b' }, "Latin-1 text: no mark, no terminator" },
		{ FString("\xE9"), { 0xE9 }, "character 233 stays one byte" },
		{ FString(Wide), { 0xFF, 0xFE, 'A', 0, 0xAC, 0x20 }, "wide text with a mark" },
		{ FString(), {}, "an empty string empties the file" },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FMemoryFileManager FM;
		// Longer than some of the results, so bytes left over from the old file would show.
		FM.Files[u"out.txt"] = { 'o', 'l', 'd' };
		EXPECT_TRUE(appSaveStringToFile(C.Text, TEXT("out.txt"), &FM));
		EXPECT_EQ(FM.Files[u"out.txt"], C.Bytes);
		EXPECT_EQ(FM.LastWriteFlags, static_cast<DWORD>(FILEWRITE_EvenIfReadOnly | FILEWRITE_Atomic));

		// Loading must undo whichever form the save chose.
		FString Back;
		EXPECT_TRUE(appLoadFileToString(Back, TEXT("out.txt"), &FM));
		EXPECT_TRUE(Back == C.Text);
	}
}

TEST(TextFiles, ByteArrays)
{
	FMemoryFileManager FM;
	TArray<BYTE> Out;
	// The cast wraps at 256, so the data holds each byte value at least once, zero included.
	for (INT i = 0; i < 300; ++i) Out.AddItem(static_cast<BYTE>(i));
	EXPECT_TRUE(appSaveArrayToFile(Out, TEXT("b.bin"), &FM));
	// Unlike strings, arrays are saved without the flag for overwriting read-only files.
	EXPECT_EQ(FM.LastWriteFlags, static_cast<DWORD>(FILEWRITE_Atomic));
	TArray<BYTE> In;
	// The load must drop this element: the count below is 300, not 301.
	In.AddItem(7);
	EXPECT_TRUE(appLoadFileToArray(In, TEXT("b.bin"), &FM));
	ASSERT_EQ(In.Num(), 300);
	for (INT i = 0; i < 300; ++i) EXPECT_EQ(In[i], static_cast<BYTE>(i));
	EXPECT_FALSE(appLoadFileToArray(In, TEXT("nope.bin"), &FM));

	// A writer that fails on close is reported as a failure.
	FM.FailWrites = true;
	EXPECT_FALSE(appSaveArrayToFile(Out, TEXT("c.bin"), &FM));
	EXPECT_FALSE(appSaveStringToFile(FString(TEXT("x")), TEXT("c.txt"), &FM));
}

TEST(TextFiles, NoFileManagerFailsCleanly)
{
	// With the argument and the global both null there is no manager left to use. The EXPECT
	// checks do not leave the test on failure, so the restore at the end is still reached.
	FFileManager* Saved = GFileManager;
	GFileManager = nullptr;
	FString S;
	TArray<BYTE> B;
	EXPECT_FALSE(appLoadFileToString(S, TEXT("x"), nullptr));
	EXPECT_FALSE(appSaveStringToFile(S, TEXT("x"), nullptr));
	EXPECT_FALSE(appLoadFileToArray(B, TEXT("x"), nullptr));
	EXPECT_FALSE(appSaveArrayToFile(B, TEXT("x"), nullptr));
	GFileManager = Saved;
}
