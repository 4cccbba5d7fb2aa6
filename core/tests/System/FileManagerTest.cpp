#include "core/System/FileManagerLinux.h"
#include "core/Base/OutputDevice.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace
{
	namespace fs = std::filesystem;
	using coretest::Narrow;

	using coretest::FCaptureLog;

	class FProgressLog : public FCopyProgress
	{
	public:
		void Poll(FLOAT F) override { Fractions.push_back(F); }
		std::vector<FLOAT> Fractions;
	};

	std::u16string W(const std::string& S) { return coretest::Wide(S); }

	std::string Pattern(size_t N, int Seed)
	{
		std::string S(N, 0);
		for (size_t i = 0; i < N; ++i) S[i] = static_cast<char>((i * 13 + Seed) & 0xFF);
		return S;
	}

	// A game tree in a temporary folder with the default directory in its System folder.
	class FileManagerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Was = FM.GetDefaultDirectory();
			fs::create_directories(Dir / "System");
			ASSERT_TRUE(FM.SetDefaultDirectory(*FString(W(Dir / "System").c_str())));
		}
		void TearDown() override
		{
			FM.SetDefaultDirectory(*Was);
			std::error_code E;
			for (auto& P : fs::recursive_directory_iterator(Dir.Path, E))
				fs::permissions(P.path(), fs::perms::owner_all, fs::perm_options::add, E);
		}
		std::string Read(FArchive* Ar, INT Count)
		{
			std::string S(static_cast<size_t>(Count), 0);
			Ar->Serialize(S.data(), Count);
			return S;
		}
		coretest::TempDir Dir;
		FFileManagerWindows FM;
		FString Was;
	};
}

// Which bytes a reader serves from its buffer shows by changing the file under it.
TEST_F(FileManagerTest, ReaderFillsItsBufferToTheNextChunkKeepsItAcrossSeeksAndReadsLargeRequestsDirectly)
{
	const size_t Chunk = FFileManagerWindows::READ_CHUNK;
	const std::string Old = Pattern(3 * Chunk + 500, 1), New = Pattern(3 * Chunk + 500, 2);
	coretest::WriteFile(Dir / "System/Data.bin", Old);
	// A small read fills the buffer to the first chunk boundary: bytes before it come
	// from the buffer even after the file changed, bytes after it come from the file.
	FArchive* Ar = FM.CreateFileReader(TEXT("data.BIN"));
	ASSERT_NE(Ar, nullptr);
	EXPECT_TRUE(Ar->IsLoading() && Ar->IsPersistent());
	EXPECT_EQ(Ar->TotalSize(), static_cast<INT>(Old.size()));
	EXPECT_EQ(Read(Ar, 10), Old.substr(0, 10));
	coretest::WriteFile(Dir / "System/Data.bin", New);
	EXPECT_EQ(Read(Ar, static_cast<INT>(Chunk)), Old.substr(10, Chunk - 10) + New.substr(Chunk, 10));
	EXPECT_EQ(Ar->Tell(), static_cast<INT>(Chunk + 10));
	// The buffer now holds the second chunk: seeking inside it reads what it
	// holds, seeking outside it reads the file afresh.
	coretest::WriteFile(Dir / "System/Data.bin", Old);
	Ar->Seek(static_cast<INT>(Chunk + 5000));
	EXPECT_EQ(Read(Ar, 4), New.substr(Chunk + 5000, 4));
	Ar->Seek(100);
	EXPECT_EQ(Read(Ar, 4), Old.substr(100, 4));
	EXPECT_EQ(Ar->Tell(), 104);
	delete Ar;
	// 2000 bytes from a fresh reader go straight into the caller's memory: nothing is buffered after them.
	coretest::WriteFile(Dir / "System/Data.bin", New);
	Ar = FM.CreateFileReader(TEXT("Data.bin"));
	EXPECT_EQ(Read(Ar, 2000), New.substr(0, 2000));
	coretest::WriteFile(Dir / "System/Data.bin", Old);
	EXPECT_EQ(Read(Ar, 10), Old.substr(2000, 10));
	EXPECT_TRUE(Ar->Close());
	delete Ar;
	EXPECT_EQ(FM.CreateFileReader(TEXT("missing.bin")), nullptr);
	EXPECT_EQ(FM.CreateFileReader(TEXT("")), nullptr);
}

// A precache hint wider than a chunk is read whole at once, across chunk
// boundaries; a hint for bytes already held reads nothing.
TEST_F(FileManagerTest, PrecacheReadsTheWholeRangeItNamesInOneGo)
{
	const size_t Chunk = FFileManagerWindows::READ_CHUNK;
	const std::string Old = Pattern(3 * Chunk + 500, 3), New = Pattern(3 * Chunk + 500, 4);
	coretest::WriteFile(Dir / "System/Range.bin", Old);
	FArchive* Ar = FM.CreateFileReader(TEXT("Range.bin"));
	ASSERT_NE(Ar, nullptr);
	Ar->Seek(700);
	Ar->Precache(static_cast<INT>(2 * Chunk));
	coretest::WriteFile(Dir / "System/Range.bin", New);
	Ar->Precache(16);
	EXPECT_EQ(Read(Ar, static_cast<INT>(2 * Chunk)), Old.substr(700, 2 * Chunk));
	// Past the precached range the file is read again.
	EXPECT_EQ(Read(Ar, 8), New.substr(700 + 2 * Chunk, 8));
	// A hint beyond the end holds only up to the end.
	Ar->Seek(static_cast<INT>(3 * Chunk));
	Ar->Precache(MAXINT);
	EXPECT_EQ(Read(Ar, 500), New.substr(3 * Chunk, 500));
	EXPECT_FALSE(Ar->IsError());
	EXPECT_TRUE(Ar->Close());
	delete Ar;
}

// A seek before the start is refused and keeps the position; one past the end
// is taken, and the read from there fails.
TEST_F(FileManagerTest, ReaderSeeksOutsideTheFileFailCleanly)
{
	coretest::WriteFile(Dir / "System/Short.bin", "abcdef");
	FCaptureLog Log;
	FArchive* Ar = FM.CreateFileReader(TEXT("Short.bin"), 0, &Log);
	ASSERT_NE(Ar, nullptr);
	EXPECT_EQ(Read(Ar, 2), "ab");
	Ar->Seek(-1);
	EXPECT_TRUE(Ar->IsError());
	EXPECT_EQ(Ar->Tell(), 2);
	ASSERT_EQ(Log.Lines.size(), 1u);
	EXPECT_EQ(Log.Lines[0].rfind("SetFilePointer Failed -1/6: 2", 0), 0u) << Log.Lines[0];
	delete Ar;
	Log.Lines.clear();
	Ar = FM.CreateFileReader(TEXT("Short.bin"), 0, &Log);
	Ar->Seek(9);
	EXPECT_FALSE(Ar->IsError());
	EXPECT_EQ(Ar->Tell(), 9);
	char C;
	Ar->Serialize(&C, 1);
	EXPECT_TRUE(Ar->IsError());
	ASSERT_EQ(Log.Lines.size(), 1u);
	EXPECT_EQ(Log.Lines[0], "ReadFile beyond EOF 9+1/6");
	delete Ar;
}

TEST_F(FileManagerTest, PrecacheInTheMiddleOfTheBufferKeepsTheReadPosition)
{
	const std::string Data = Pattern(3000, 5);
	coretest::WriteFile(Dir / "System/Pre.bin", Data);
	FArchive* Ar = FM.CreateFileReader(TEXT("Pre.bin"));
	ASSERT_NE(Ar, nullptr);
	// The first read buffers up to byte 1024; a precache hint from the position
	// after it must still hand out the bytes that follow that position.
	EXPECT_EQ(Read(Ar, 10), Data.substr(0, 10));
	Ar->Precache(100);
	EXPECT_EQ(Read(Ar, 4), Data.substr(10, 4));
	EXPECT_EQ(Read(Ar, 1500), Data.substr(14, 1500));
	Ar->Seek(2990);
	Ar->Precache(MAXINT);
	Ar->Precache(MAXINT);
	EXPECT_EQ(Read(Ar, 10), Data.substr(2990, 10));
	EXPECT_TRUE(Ar->Close());
	delete Ar;
}

TEST_F(FileManagerTest, ReadingBeyondTheEndSetsTheErrorAndLogsOnce)
{
	struct Case { std::string Content; INT Skip; INT Read; const char* Line; } Cases[] = {
		{ "", 0, 4, "ReadFile beyond EOF 0+4/0" },
		{ "abc", 3, 1, "ReadFile beyond EOF 3+1/3" },
		{ "abc", 1, 4, "ReadFile beyond EOF 3+2/3" },
		{ std::string(10, 'x'), 0, 3000, "ReadFile failed: Count=10 Length=3000" },
	};
	for (const Case& C : Cases)
	{
		coretest::WriteFile(Dir / "System/f.bin", C.Content);
		FCaptureLog Log;
		FArchive* Ar = FM.CreateFileReader(TEXT("f.bin"), 0, &Log);
		ASSERT_NE(Ar, nullptr);
		std::vector<char> Buf(static_cast<size_t>(C.Skip + C.Read));
		Ar->Serialize(Buf.data(), C.Skip);
		EXPECT_FALSE(Ar->IsError());
		Ar->Serialize(Buf.data(), C.Read);
		EXPECT_TRUE(Ar->IsError());
		Ar->Serialize(Buf.data(), 1);
		ASSERT_EQ(Log.Lines.size(), 1u) << C.Line;
		EXPECT_EQ(Log.Lines[0].rfind(C.Line, 0), 0u) << Log.Lines[0];
		EXPECT_FALSE(Ar->Close());
		delete Ar;
	}
}

TEST_F(FileManagerTest, WriterBuffersAndHonoursItsFlags)
{
	FArchive* Ar = FM.CreateFileWriter(TEXT("Out.bin"));
	ASSERT_NE(Ar, nullptr);
	EXPECT_TRUE(Ar->IsSaving());
	std::string Data = Pattern(5000, 3);
	Ar->Serialize(Data.data(), 100);
	EXPECT_EQ(fs::file_size(Dir / "System/Out.bin"), 0u);
	Ar->Serialize(Data.data() + 100, 4900);
	EXPECT_EQ(fs::file_size(Dir / "System/Out.bin"), 4096u);
	EXPECT_EQ(Ar->Tell(), 5000);
	EXPECT_TRUE(Ar->Close());
	delete Ar;
	EXPECT_EQ(coretest::ReadFile(Dir / "System/Out.bin"), Data);
	// No replace: an existing file stays; append adds at the end.
	EXPECT_EQ(FM.CreateFileWriter(TEXT("OUT.bin"), FILEWRITE_NoReplaceExisting), nullptr);
	Ar = FM.CreateFileWriter(TEXT("out.BIN"), FILEWRITE_Append);
	ASSERT_NE(Ar, nullptr);
	EXPECT_EQ(Ar->Tell(), 5000);
	Ar->Serialize(const_cast<char*>("!!"), 2);
	delete Ar;
	EXPECT_EQ(fs::file_size(Dir / "System/Out.bin"), 5002u);
	// A read-only file is written only when the caller says so.
	chmod((Dir / "System/Out.bin").c_str(), 0444);
	EXPECT_TRUE(FM.IsReadOnly(TEXT("Out.bin")));
	EXPECT_EQ(FM.CreateFileWriter(TEXT("Out.bin")), nullptr);
	Ar = FM.CreateFileWriter(TEXT("Out.bin"), FILEWRITE_EvenIfReadOnly);
	ASSERT_NE(Ar, nullptr);
	delete Ar;
	EXPECT_EQ(FM.FileSize(TEXT("out.bin")), 0);
	// A new file keeps the case it was given.
	delete FM.CreateFileWriter(TEXT("..\\Data\\NewFile.TXT"));
	EXPECT_FALSE(fs::exists(Dir / "Data/NewFile.TXT"));
	fs::create_directory(Dir / "Data");
	delete FM.CreateFileWriter(TEXT("..\\data\\NewFile.TXT"));
	EXPECT_TRUE(fs::exists(Dir / "Data/NewFile.TXT"));
}

TEST_F(FileManagerTest, PathsIgnoreLetterCaseAndListingsAreSorted)
{
	fs::create_directories(Dir / "Data/Maps");
	for (const char* N : { "m2.umd", "M1.UMD", "a.txt", "Z0.umd" }) coretest::WriteFile(Dir / ("Data/Maps/" + std::string(N)), "x");
	fs::create_directories(Dir / "Data/Maps/Sub");
	coretest::WriteFile(Dir / "System/Glasshollow3.ini", "[A]\r\n");
	EXPECT_EQ(FM.FileSize(TEXT("glasshollow3.INI")), 5);
	EXPECT_EQ(FM.FileSize(TEXT("..\\SYSTEM\\Glasshollow3.ini")), 5);
	EXPECT_EQ(FM.FileSize(TEXT("../system/GLASSHOLLOW3.ini")), 5);
	TArray<FString> Found = FM.FindFiles(TEXT("..\\data\\MAPS\\*.umd"), 1, 0);
	ASSERT_EQ(Found.Num(), 3);
	EXPECT_EQ(Narrow(*Found(0)), "M1.UMD");
	EXPECT_EQ(Narrow(*Found(1)), "m2.umd");
	EXPECT_EQ(Narrow(*Found(2)), "Z0.umd");
	Found = FM.FindFiles(TEXT("..\\Data\\Maps\\*.*"), 0, 1);
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Narrow(*Found(0)), "Sub");
	UBOOL IsDir = 1;
	EXPECT_TRUE(FM.FileExists(TEXT("..\\data\\maps\\sub"), &IsDir));
	EXPECT_TRUE(IsDir);
	EXPECT_FALSE(FM.FileExists(TEXT("..\\data\\maps\\sub\\"), &IsDir));
	EXPECT_TRUE(FM.FileExists(TEXT("glasshollow3.ini"), &IsDir));
	EXPECT_FALSE(IsDir);
	EXPECT_EQ(FM.FileSize(TEXT("..\\Data")), -1);
}

TEST_F(FileManagerTest, DeleteCopyAndMoveKeepDataSafe)
{
	coretest::WriteFile(Dir / "System/a.txt", "alpha");
	coretest::WriteFile(Dir / "System/B.txt", "beta");
	EXPECT_TRUE(FM.Delete(TEXT("none.txt")));
	EXPECT_FALSE(FM.Delete(TEXT("none.txt"), 1));
	// Copy: no replace keeps the destination; replace takes the source.
	EXPECT_EQ(FM.Copy(TEXT("b.txt"), TEXT("A.TXT"), 0), DWORD(COPY_Fail));
	EXPECT_EQ(coretest::ReadFile(Dir / "System/B.txt"), "beta");
	EXPECT_EQ(FM.Copy(TEXT("b.txt"), TEXT("A.TXT"), 1), DWORD(COPY_OK));
	EXPECT_EQ(coretest::ReadFile(Dir / "System/B.txt"), "alpha");
	// The chunked copy reports its progress from 0 to 1, and also after a failure.
	const std::string Big = Pattern(10000, 4);
	coretest::WriteFile(Dir / "System/big.bin", Big);
	FProgressLog Progress;
	EXPECT_EQ(FM.Copy(TEXT("copy.bin"), TEXT("BIG.bin"), 1, 0, 0, &Progress), DWORD(COPY_OK));
	EXPECT_EQ(coretest::ReadFile(Dir / "System/copy.bin"), Big);
	ASSERT_GE(Progress.Fractions.size(), 4u);
	EXPECT_EQ(Progress.Fractions.front(), 0.f);
	EXPECT_EQ(Progress.Fractions.back(), 1.f);
	Progress.Fractions.clear();
	EXPECT_EQ(FM.Copy(TEXT("copy2.bin"), TEXT("missing.bin"), 1, 0, 0, &Progress), DWORD(COPY_Fail));
	EXPECT_FALSE(fs::exists(Dir / "System/copy2.bin"));
	EXPECT_EQ(Progress.Fractions.back(), 1.f);
	// Move onto an existing file replaces it in one step; a failed move keeps it.
	EXPECT_TRUE(FM.Move(TEXT("B.TXT"), TEXT("copy.bin")));
	EXPECT_EQ(coretest::ReadFile(Dir / "System/B.txt"), Big);
	EXPECT_FALSE(fs::exists(Dir / "System/copy.bin"));
	EXPECT_FALSE(FM.Move(TEXT("b.txt"), TEXT("copy.bin")));
	EXPECT_EQ(coretest::ReadFile(Dir / "System/B.txt"), Big);
	EXPECT_FALSE(FM.Move(TEXT("b.txt"), TEXT("a.txt"), 0));
	EXPECT_EQ(coretest::ReadFile(Dir / "System/a.txt"), "alpha");
	// Read-only files need the caller's word.
	chmod((Dir / "System/a.txt").c_str(), 0444);
	EXPECT_FALSE(FM.Delete(TEXT("a.txt")));
	EXPECT_FALSE(FM.Move(TEXT("A.txt"), TEXT("b.txt")));
	EXPECT_TRUE(FM.Move(TEXT("A.txt"), TEXT("b.txt"), 1, 1));
	EXPECT_EQ(coretest::ReadFile(Dir / "System/a.txt"), Big);
	chmod((Dir / "System/a.txt").c_str(), 0444);
	EXPECT_TRUE(FM.Delete(TEXT("a.txt"), 1, 1));
	EXPECT_FALSE(fs::exists(Dir / "System/a.txt"));
}

TEST_F(FileManagerTest, CopyOntoItselfFailsAndKeepsTheFile)
{
	// The same file under another letter case is still the same file: copying it
	// onto itself must not truncate or delete it, with or without progress.
	const std::string Data = Pattern(6000, 7);
	for (const bool WithProgress : { false, true })
	{
		coretest::WriteFile(Dir / "System/Self.bin", Data);
		FProgressLog Progress;
		EXPECT_EQ(FM.Copy(TEXT("SELF.bin"), TEXT("self.BIN"), 1, 1, 0, WithProgress ? &Progress : nullptr), DWORD(COPY_Fail)) << WithProgress;
		ASSERT_TRUE(fs::exists(Dir / "System/Self.bin")) << WithProgress;
		EXPECT_EQ(coretest::ReadFile(Dir / "System/Self.bin"), Data) << WithProgress;
	}
}

TEST_F(FileManagerTest, DirectoryTreesAreMadeAndRemovedWithoutFollowingLinks)
{
	EXPECT_TRUE(FM.MakeDirectory(TEXT("..\\a\\b\\c"), 1));
	EXPECT_TRUE(fs::is_directory(Dir / "a/b/c"));
	EXPECT_TRUE(FM.MakeDirectory(TEXT("..\\A\\B"), 0));
	EXPECT_FALSE(FM.MakeDirectory(TEXT("..\\x\\y"), 0));
	coretest::WriteFile(Dir / "a/b/c/file", "x");
	chmod((Dir / "a/b/c/file").c_str(), 0444);
	fs::create_directories(Dir / "keep");
	coretest::WriteFile(Dir / "keep/precious", "x");
	fs::create_directory_symlink(Dir / "keep", Dir / "a/b/link");
	EXPECT_FALSE(FM.DeleteDirectory(TEXT("..\\a"), 1, 0));
	EXPECT_TRUE(FM.DeleteDirectory(TEXT("..\\A"), 1, 1));
	EXPECT_FALSE(fs::exists(Dir / "a"));
	EXPECT_TRUE(fs::exists(Dir / "keep/precious"));
	EXPECT_TRUE(FM.DeleteDirectory(TEXT("..\\a"), 0, 1));
	EXPECT_FALSE(FM.DeleteDirectory(TEXT("..\\a"), 1, 1));
	EXPECT_FALSE(FM.DeleteDirectory(TEXT(""), 0, 1));
	EXPECT_TRUE(FM.EnsureDirectory(TEXT("..\\e\\f")));
	EXPECT_TRUE(FM.EnsureDirectory(TEXT("..\\E\\F")));
	EXPECT_TRUE(fs::is_directory(Dir / "e/f"));
}

TEST_F(FileManagerTest, SaveFoldersTakeOnlyPlainNames)
{
	FString Out;
	const TCHAR* Bad[] = { TEXT(""), TEXT(".."), TEXT("."), TEXT("a\\b"), TEXT("a/b"), TEXT("..\\System"), TEXT("c:x") };
	for (const TCHAR* Name : Bad)
	{
		EXPECT_FALSE(FM.MakeSaveSubdirectory(Name, Out)) << Narrow(Name);
		EXPECT_FALSE(FM.GetSaveSubdirectory(Name, Out)) << Narrow(Name);
		EXPECT_FALSE(FM.DeleteSaveSubdirectory(Name)) << Narrow(Name);
	}
	EXPECT_TRUE(fs::exists(Dir / "System"));
	TArray<FString> List;
	EXPECT_FALSE(FM.ListSaveSubdirectories(List));
	EXPECT_TRUE(fs::is_directory(Dir / "Save"));
	EXPECT_FALSE(FM.GetSaveSubdirectory(TEXT("Profiles"), Out));
	ASSERT_TRUE(FM.MakeSaveSubdirectory(TEXT("Profiles"), Out));
	EXPECT_EQ(Narrow(*Out), "..\\Save\\Profiles\\");
	ASSERT_TRUE(FM.MakeSaveSubdirectory(TEXT("Alice"), Out));
	coretest::WriteFile(Dir / "Save/Alice/slot.sav", "x");
	coretest::WriteFile(Dir / "Save/NotAFolder", "x");
	EXPECT_FALSE(FM.MakeSaveSubdirectory(TEXT("notafolder"), Out));
	ASSERT_TRUE(FM.GetSaveSubdirectory(TEXT("alice"), Out));
	ASSERT_TRUE(FM.ListSaveSubdirectories(List));
	ASSERT_EQ(List.Num(), 2);
	EXPECT_EQ(Narrow(*List(0)), "Alice");
	EXPECT_EQ(Narrow(*List(1)), "Profiles");
	EXPECT_TRUE(FM.DeleteSaveSubdirectory(TEXT("ALICE")));
	EXPECT_FALSE(fs::exists(Dir / "Save/Alice"));
	EXPECT_FALSE(FM.DeleteSaveSubdirectory(TEXT("Alice")));
	QWORD Free = 0;
	EXPECT_TRUE(FM.HasFreeSpace(0, Free));
	EXPECT_GT(Free, 0u);
	EXPECT_FALSE(FM.HasFreeSpace(~QWORD(0), Free));
}

TEST_F(FileManagerTest, TimesPickTheNewestAndSortListsOfAnyLength)
{
	TArray<FString> Files;
	std::vector<std::string> Names;
	for (int i = 0; i < 300; ++i)
	{
		Names.push_back("f" + std::to_string(i));
		coretest::WriteFile(Dir / ("System/" + Names.back()), "x");
		// Times go down and up again so the order is not the list order.
		struct utimbuf T { 1000000000 + (i * 7919) % 300, 1000000000 + (i * 7919) % 300 };
		utime((Dir / ("System/" + Names.back())).c_str(), &T);
		Files.AddItem(FString(W(Names.back()).c_str()));
	}
	Files.AddItem(FString(TEXT("missing")));
	TArray<FString> Sorted;
	ASSERT_TRUE(FM.SortFilesByTime(Files, Sorted));
	ASSERT_EQ(Sorted.Num(), 300);
	for (INT i = 1; i < Sorted.Num(); ++i)
		EXPECT_GT(FM.GetTimestamp(*Sorted(i - 1)), FM.GetTimestamp(*Sorted(i)));
	const INT Newest = FM.GetNewestFile(Files, 1);
	ASSERT_GE(Newest, 0);
	EXPECT_EQ(Narrow(*Files(Newest)), Narrow(*Sorted(0)));
	// Equal times: the first wins.
	TArray<FString> Pair;
	Pair.AddItem(FString(TEXT("missing")));
	struct utimbuf Same { 1200000000, 1200000000 };
	utime((Dir / "System/f1").c_str(), &Same);
	utime((Dir / "System/f2").c_str(), &Same);
	Pair.AddItem(FString(TEXT("f2")));
	Pair.AddItem(FString(TEXT("F1")));
	EXPECT_EQ(FM.GetNewestFile(Pair, 1), 1);
	EXPECT_EQ(FM.GetNewestFile(TArray<FString>(), 1), -1);
	EXPECT_EQ(FM.GetTimestamp(TEXT("missing")), 0);
	FString Y, Mo, D, H, Mi;
	ASSERT_TRUE(FM.GetFileDateParts(TEXT("f1"), Y, Mo, D, H, Mi));
	EXPECT_EQ(Narrow(*Y), "2008");
	EXPECT_EQ(Narrow(*Mo), "01") << "January, in every time zone";
	for (const FString* Part : {&D, &H, &Mi}) EXPECT_EQ(Part->Len(), 2);
	EXPECT_FALSE(FM.GetFileDateParts(TEXT("missing"), Y, Mo, D, H, Mi));
}

TEST_F(FileManagerTest, ExecuteProcessWaitsForTheChild)
{
	const FString Cmd(W("sh -c \"sleep 0.2; echo done > " + (Dir / "System/out") + "\"").c_str());
	EXPECT_TRUE(FM.ExecuteProcess(*Cmd));
	EXPECT_EQ(coretest::ReadFile(Dir / "System/out"), "done\n");
	EXPECT_FALSE(FM.ExecuteProcess(TEXT("/nonexistent/tool")));
}

TEST(FileManagerNull, AnswersNothing)
{
	FFileManager* FM = appNullFileManager();
	EXPECT_EQ(FM->CreateFileReader(TEXT("x")), nullptr);
	EXPECT_EQ(FM->CreateFileWriter(TEXT("x")), nullptr);
	EXPECT_EQ(FM->FileSize(TEXT("x")), -1);
	EXPECT_FALSE(FM->FileExists(TEXT("x")));
	EXPECT_EQ(FM->FindFiles(TEXT("*"), 1, 1).Num(), 0);
	EXPECT_EQ(FM->GetDefaultDirectory().Len(), 0);
	EXPECT_EQ(Narrow(*FM->GetPlatformPath(TEXT("a\\b"))), "a\\b");
}

TEST_F(FileManagerTest, AtomicWritersReplaceTheFileOnlyWhenClosedWhole)
{
	const std::string Target = Dir / "System/User.ini";
	auto Temporaries = [&] {
		INT Count = 0;
		for (const auto& Entry : fs::directory_iterator(Dir / "System"))
			if (Entry.path().extension() == ".tmp") ++Count;
		return Count;
	};
	struct FCase { const char* Name; bool GiveUp; bool Close; const char* Expected; } Cases[] = {
		{"closed", false, true, "new contents"},
		{"given up", true, true, "old contents"},
		{"never closed", false, false, "old contents"},
	};
	for (const FCase& C : Cases)
	{
		coretest::WriteFile(Target, "old contents");
		FArchive* Ar = FM.CreateFileWriter(TEXT("User.ini"), FILEWRITE_Atomic);
		ASSERT_NE(Ar, nullptr) << C.Name;
		std::string Text = "new contents";
		Ar->Serialize(Text.data(), static_cast<INT>(Text.size()));
		Ar->Flush();
		// While it is written the old file is still whole.
		EXPECT_EQ(coretest::ReadFile(Target), "old contents") << C.Name;
		if (C.GiveUp) Ar->SetError();
		if (C.Close) { EXPECT_EQ(Ar->Close(), !C.GiveUp) << C.Name; }
		delete Ar;
		EXPECT_EQ(coretest::ReadFile(Target), C.Expected) << C.Name;
		EXPECT_EQ(Temporaries(), 0) << C.Name;
	}
	// A read-only file is refused unless the caller asks, and is then replaced whole.
	chmod(Target.c_str(), 0444);
	EXPECT_EQ(FM.CreateFileWriter(TEXT("User.ini"), FILEWRITE_Atomic), nullptr);
	FArchive* Ar = FM.CreateFileWriter(TEXT("User.ini"), FILEWRITE_Atomic | FILEWRITE_EvenIfReadOnly);
	ASSERT_NE(Ar, nullptr);
	EXPECT_TRUE(Ar->Close());
	delete Ar;
	EXPECT_EQ(coretest::ReadFile(Target), "");
	// A folder in the target's place is never written.
	fs::create_directory(Dir / "System/Folder.ini");
	EXPECT_EQ(FM.CreateFileWriter(TEXT("Folder.ini"), FILEWRITE_Atomic), nullptr);
	EXPECT_EQ(Temporaries(), 0);
}

namespace
{
	unsigned ModeOf(const std::string& Path)
	{
		struct stat St;
		return lstat(Path.c_str(), &St) == 0 ? static_cast<unsigned>(St.st_mode & 07777) : 0u;
	}
}

// A link planted at a name the file manager writes, removes or changes is never
// followed: the file it names keeps its bytes and its mode, whatever the call.
TEST_F(FileManagerTest, NoWriteRemovalOrModeChangeGoesThroughAPlantedLink)
{
	const std::string Victim = Dir / "Victim.txt", Link = Dir / "System/Planted.sav";
	coretest::WriteFile(Dir / "System/Source.bin", "source");
	struct FCase { const char* Name; unsigned VictimMode; std::function<void()> Call; } Cases[] = {
		{"atomic write even if read-only", 0444, [&] {
			FArchive* Ar = FM.CreateFileWriter(TEXT("Planted.sav"), FILEWRITE_Atomic | FILEWRITE_EvenIfReadOnly);
			ASSERT_NE(Ar, nullptr);
			Ar->Serialize(const_cast<char*>("saved"), 5);
			EXPECT_TRUE(Ar->Close());
			delete Ar;
			// The link is replaced by the new file, a file of the user's own.
			EXPECT_FALSE(fs::is_symlink(Link));
			EXPECT_EQ(coretest::ReadFile(Link), "saved");
		}},
		{"atomic write of a writable target", 0644, [&] {
			FArchive* Ar = FM.CreateFileWriter(TEXT("Planted.sav"), FILEWRITE_Atomic);
			ASSERT_NE(Ar, nullptr);
			Ar->Serialize(const_cast<char*>("saved"), 5);
			EXPECT_TRUE(Ar->Close());
			delete Ar;
			EXPECT_EQ(coretest::ReadFile(Link), "saved");
		}},
		{"delete even if read-only", 0444, [&] {
			EXPECT_TRUE(FM.Delete(TEXT("Planted.sav"), 1, 1));
			EXPECT_FALSE(fs::exists(fs::symlink_status(Link)));
		}},
		{"plain write even if read-only", 0444, [&] { delete FM.CreateFileWriter(TEXT("Planted.sav"), FILEWRITE_EvenIfReadOnly); }},
		{"plain write", 0644, [&] { delete FM.CreateFileWriter(TEXT("Planted.sav")); }},
		{"append", 0644, [&] {
			if (FArchive* Ar = FM.CreateFileWriter(TEXT("Planted.sav"), FILEWRITE_Append))
			{
				Ar->Serialize(const_cast<char*>("more"), 4);
				delete Ar;
			}
		}},
		{"copy even if read-only", 0444, [&] { FM.Copy(TEXT("Planted.sav"), TEXT("Source.bin"), 1, 1); }},
	};
	for (const FCase& C : Cases)
	{
		std::error_code E;
		fs::remove(Link, E);
		fs::permissions(Victim, fs::perms::owner_all, E);
		coretest::WriteFile(Victim, "not to be touched");
		chmod(Victim.c_str(), C.VictimMode);
		fs::create_symlink(Victim, Link);
		C.Call();
		EXPECT_EQ(coretest::ReadFile(Victim), "not to be touched") << C.Name;
		EXPECT_EQ(ModeOf(Victim), C.VictimMode) << C.Name;
	}
}

// The new file takes the place of the user's file with the permissions the user gave it.
TEST_F(FileManagerTest, AnAtomicReplacementKeepsThePermissionsOfTheFileItReplaces)
{
	const std::string Target = Dir / "System/Private.ini";
	// Group write is never among the bits a new file gets from the default mode, so these are kept ones.
	struct FCase { unsigned Before; DWORD Flags; unsigned After; } Cases[] = {
		{0660, 0, 0660},
		{0620, 0, 0620},
		// Written even though read-only: the owner's write bit is given back, as the flag says.
		{0460, FILEWRITE_EvenIfReadOnly, 0660},
	};
	for (const FCase& C : Cases)
	{
		coretest::WriteFile(Target, "old");
		chmod(Target.c_str(), C.Before);
		FArchive* Ar = FM.CreateFileWriter(TEXT("Private.ini"), FILEWRITE_Atomic | C.Flags);
		ASSERT_NE(Ar, nullptr) << std::oct << C.Before;
		Ar->Serialize(const_cast<char*>("new"), 3);
		EXPECT_TRUE(Ar->Close());
		delete Ar;
		EXPECT_EQ(coretest::ReadFile(Target), "new");
		EXPECT_EQ(ModeOf(Target), C.After) << std::oct << C.Before;
	}
}

// Writes cut short leave "<name>.<pid><salt>.tmp": the next write into the folder
// removes those of processes that have ended, and only those.
TEST_F(FileManagerTest, TemporariesOfEndedWritersGoWhenTheFolderIsNextWritten)
{
	const pid_t Ended = fork();
	if (Ended == 0) _exit(0);
	ASSERT_GT(Ended, 0);
	int Status = 0;
	ASSERT_EQ(waitpid(Ended, &Status, 0), Ended);
	auto TempName = [](const std::string& Name, long Pid, const char* Salt) {
		char Hex[16];
		std::snprintf(Hex, sizeof Hex, "%08lX", Pid);
		return Name + "." + Hex + Salt + ".tmp";
	};
	fs::create_directories(Dir / "Other");
	const std::string Gone[] = {
		Dir / ("System/" + TempName("User.ini", Ended, "0BADF00D")),
		Dir / ("System/" + TempName("Game.u", Ended, "12345678")),
	};
	const std::string Kept[] = {
		// This process's and a running one's writes may still be going on.
		Dir / ("System/" + TempName("User.ini", getpid(), "0BADF00D")),
		Dir / ("System/" + TempName("User.ini", 1, "0BADF00D")),
		// Not the name of an atomic writer's temporary.
		Dir / "System/Scratch1234.tmp",
		Dir / ("System/" + TempName("User.ini", Ended, "0BADF0")),
		// Another folder is not written.
		Dir / ("Other/" + TempName("User.ini", Ended, "0BADF00D")),
	};
	for (const std::string& P : Gone) coretest::WriteFile(P, "cut short");
	for (const std::string& P : Kept) coretest::WriteFile(P, "cut short");
	FArchive* Ar = FM.CreateFileWriter(TEXT("User.ini"), FILEWRITE_Atomic);
	ASSERT_NE(Ar, nullptr);
	EXPECT_TRUE(Ar->Close());
	delete Ar;
	for (const std::string& P : Gone) EXPECT_FALSE(fs::exists(P)) << P;
	for (const std::string& P : Kept) EXPECT_TRUE(fs::exists(P)) << P;
}
