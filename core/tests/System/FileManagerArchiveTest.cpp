/*
 * Checks the file manager that serves entries of one packed archive in front of a real one. Each
 * test starts in a temporary tree with System as the default directory, writes an archive there,
 * builds the manager over the fixture's real manager and calls Init before asking for anything.
 * The tests then cover name lookup, precedence over loose files, independent readers and the
 * rejection of damaged archives. Log lines are captured through GLog, so a test can also check
 * what was reported.
 */
#include "core/System/FileManagerArchive.h"
#include "core/System/FileManagerLinux.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/OutputDevice.h"
#include "CoreTestSupport.h"
#include "PackedArchive.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <random>
#include <vector>

namespace
{
	namespace fs = std::filesystem;
	using coretest::Narrow;

	using coretest::FCaptureLog;

	using coretest::BuildArchive;
	using coretest::FPacked;

	class FileManagerArchiveTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Kept before the directory changes, because TearDown hands this value back to the
			// real manager.
			Was = Real.GetDefaultDirectory();
			fs::create_directories(Dir / "System");
			fs::create_directories(Dir / "Data");
			ASSERT_TRUE(Real.SetDefaultDirectory(*FString(coretest::Wide(Dir / "System").c_str())));
			SavedLog = GLog;
			GLog = &Log;
		}
		void TearDown() override
		{
			// Log is a member and dies with the fixture, so GLog must stop pointing at it here.
			GLog = SavedLog;
			Real.SetDefaultDirectory(*Was);
		}
		// Written into the default directory, which is why the tests can name the archive without
		// a path.
		void Pack(const std::string& Bytes) { coretest::WriteFile(Dir / "System/dynamic-pc.umd", Bytes); }
		// Failures come back as marker strings, so a comparison tells a missing file, a failed
		// read and an empty file apart. Close is called before the delete because its result
		// decides between content and "<error>".
		std::string ReadAll(FFileManager& FM, const TCHAR* Name)
		{
			FArchive* Ar = FM.CreateFileReader(Name);
			if (!Ar) return "<none>";
			std::string S(static_cast<size_t>(Ar->TotalSize()), 0);
			Ar->Serialize(S.data(), Ar->TotalSize());
			const bool Ok = Ar->Close();
			delete Ar;
			return Ok ? S : "<error>";
		}
		coretest::TempDir Dir;
		FFileManagerWindows Real;
		FString Was;
		FCaptureLog Log;
		FOutputDevice* SavedLog = nullptr;
	};

	const std::vector<FPacked> GFiles = {
		{ "System\\Default.ini", "[Engine]\r\nA=1\r\n" },
		{ "Data\\File.bin", std::string(3000, 'd') },
		{ "System\\Glasshollow3.ini", "[Packed]\r\n" },
	};
}

TEST_F(FileManagerArchiveTest, NameFormsFindTheirEntries)
{
	Pack(BuildArchive(GFiles));
	FFileManagerArchive FM(&Real, TEXT("dynamic-pc.umd"));
	FM.Init(1);
	ASSERT_EQ(FM.NumEntries(), 3);
	// A bare name is looked up under System and "..\" starts from the folder above it.
	// "Data\File.bin" without the dots therefore misses the entry that "..\Data\File.bin" finds.
	// 15 is the length of Default.ini with both of its CRLF pairs.
	struct Case { const TCHAR* Path; INT Size; } Cases[] = {
		{ TEXT("Default.ini"), 15 }, { TEXT("..\\System\\Default.ini"), 15 }, { TEXT("..\\system/default.INI"), 15 },
		{ TEXT("../System/Default.ini"), 15 }, { TEXT("..\\Data\\File.bin"), 3000 }, { TEXT("..\\DATA/file.BIN"), 3000 },
		{ TEXT("Data\\File.bin"), -1 }, { TEXT("Default"), -1 }, { TEXT("..\\System\\Default.ini.bak"), -1 },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(FM.FileSize(C.Path), C.Size) << Narrow(C.Path);
	EXPECT_EQ(Narrow(*FFileManagerArchive::NormalisePath(TEXT("..\\Data\\X"))), "Data\\X");
	EXPECT_EQ(Narrow(*FFileManagerArchive::NormalisePath(TEXT("Default.ini"))), "System\\Default.ini");
	EXPECT_TRUE(FFileManagerArchive::MatchName(TEXT("System\\*.ini"), TEXT("SYSTEM/Default.INI")));
	EXPECT_TRUE(FFileManagerArchive::MatchName(TEXT("system/default.INI"), TEXT("System\\Default.ini")));
	EXPECT_TRUE(FFileManagerArchive::MatchName(TEXT("\u00e9t\u00e9"), TEXT("\u00c9T\u00c9")));
	// The text holds no "b", so the match must fail. A matcher that retried every split between
	// the stars would take impractically long to find that out.
	EXPECT_FALSE(FFileManagerArchive::MatchName(TEXT("*a*a*a*a*b"), TEXT("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")));
	EXPECT_EQ(ReadAll(FM, TEXT("default.ini")), GFiles[0].Data);
}

TEST_F(FileManagerArchiveTest, TheArchiveWinsOverLooseFilesForReadsOnly)
{
	Pack(BuildArchive(GFiles));
	coretest::WriteFile(Dir / "System/Glasshollow3.ini", "[Loose]\r\nLonger=1\r\n");
	coretest::WriteFile(Dir / "System/OnlyLoose.ini", "loose");
	FFileManagerArchive FM(&Real, TEXT("dynamic-pc.umd"));
	FM.Init(1);
	EXPECT_EQ(ReadAll(FM, TEXT("Glasshollow3.ini")), "[Packed]\r\n");
	// The packed file has 10 bytes and the loose one 19, so the size alone shows which was used.
	EXPECT_EQ(FM.FileSize(TEXT("Glasshollow3.ini")), 10);
	EXPECT_EQ(ReadAll(FM, TEXT("OnlyLoose.ini")), "loose");
	EXPECT_EQ(FM.FileSize(TEXT("OnlyLoose.ini")), 5);
	// Existence and listings see loose files only.
	EXPECT_FALSE(FM.FileExists(TEXT("Default.ini")));
	EXPECT_TRUE(FM.FileExists(TEXT("OnlyLoose.ini")));
	// The two are Glasshollow3.ini and OnlyLoose.ini; Default.ini exists only in the archive at
	// this point and is not listed.
	EXPECT_EQ(FM.FindFiles(TEXT("*.ini"), 1, 0).Num(), 2);
	// Writes go to loose files.
	FArchive* W = FM.CreateFileWriter(TEXT("Default.ini"));
	ASSERT_NE(W, nullptr);
	W->Serialize(const_cast<char*>("new"), 3);
	// Deleting the writer puts its buffered bytes on disk, so this must come before the file is
	// read back.
	delete W;
	EXPECT_EQ(coretest::ReadFile(Dir / "System/Default.ini"), "new");
	EXPECT_EQ(ReadAll(FM, TEXT("Default.ini")), GFiles[0].Data);
}

TEST_F(FileManagerArchiveTest, EntryReadersInterleaveAndStayInsideTheirEntry)
{
	std::vector<FPacked> Files = { { "System\\A.bin", std::string(5000, 0) }, { "System\\B.bin", std::string(5000, 0) } };
	// At the same index the two values differ by 2i + 1, which is odd and so never a multiple of
	// 256. A byte served from the other entry at the same offset would always show.
	for (size_t i = 0; i < 5000; ++i) { Files[0].Data[i] = static_cast<char>(i); Files[1].Data[i] = static_cast<char>(i * 3 + 1); }
	Pack(BuildArchive(Files));
	FFileManagerArchive FM(&Real, TEXT("dynamic-pc.umd"));
	FM.Init(1);
	FArchive* A = FM.CreateFileReader(TEXT("a.bin"));
	FArchive* B = FM.CreateFileReader(TEXT("B.BIN"));
	ASSERT_TRUE(A && B);
	std::string GotA, GotB;
	// 50 steps of 100 bytes use up both entries exactly, leaving each reader at its end for the
	// next check.
	for (int Step = 0; Step < 50; ++Step)
	{
		char Buf[100];
		A->Serialize(Buf, 100); GotA.append(Buf, 100);
		B->Serialize(Buf, 100); GotB.append(Buf, 100);
	}
	EXPECT_EQ(GotA, Files[0].Data);
	EXPECT_EQ(GotB, Files[1].Data);
	EXPECT_FALSE(A->IsError() || B->IsError());
	// One byte past the entry is refused: it would be the next entry's data.
	char One;
	A->Serialize(&One, 1);
	EXPECT_TRUE(A->IsError());
	// 4990 + 20 is 5010, so this read starts inside the entry and ends 10 bytes past it.
	B->Seek(4990);
	char Tail[20] = {};
	B->Serialize(Tail, 20);
	EXPECT_TRUE(B->IsError());
	delete A;
	// A new reader on the same entry must work although A is gone and B is still open in its error
	// state.
	FArchive* C = FM.CreateFileReader(TEXT("a.bin"));
	C->Seek(4000);
	char Buf[4];
	C->Serialize(Buf, 4);
	EXPECT_EQ(std::string(Buf, 4), Files[0].Data.substr(4000, 4));
	EXPECT_TRUE(C->Close());
	delete C;
	delete B;
}

TEST_F(FileManagerArchiveTest, HostileArchivesServeNothingAndSayWhy)
{
	const std::string Good = BuildArchive(GFiles);
	// The trailer is the last 20 bytes: the tag comes first, and the directory offset follows 4
	// bytes later.
	const size_t TrailerAt = Good.size() - 20;
	auto WithWord = [&](size_t At, DWORD V) { std::string S = Good; std::memcpy(&S[At], &V, 4); return S; };
	DWORD DirOffset;
	std::memcpy(&DirOffset, &Good[TrailerAt + 4], 4);
	// The first entry's fields are reached from DirOffset by skipping one byte of entry count, one
	// byte of name length and 19 bytes of name, the 18 characters of "System\Default.ini" and a
	// terminator. The offset stands there and the size 4 bytes after it. A size of DirOffset + 1
	// is too large wherever the entry starts.
	const std::string Cases[] = {
		"",                                   // empty file
		Good.substr(0, 19),                   // shorter than the trailer
		WithWord(TrailerAt, 0x12345678),      // wrong tag
		WithWord(TrailerAt + 4, 0x7FFFFFF0),  // directory beyond the file
		WithWord(TrailerAt + 4, 0xFFFFFFF0),  // negative directory offset
		WithWord(DirOffset + 1 + 1 + 19, 0x7FFFFFFF), // first entry's offset far out
		WithWord(DirOffset + 1 + 1 + 19 + 4, 0xFFFFFFFF), // negative size
		WithWord(DirOffset + 1 + 1 + 19 + 4, static_cast<DWORD>(DirOffset) + 1), // runs into the directory
		Good.substr(0, DirOffset) + std::string("\x7F\xFF\xFF\xFF\x0F", 5) + Good.substr(TrailerAt), // huge count
		Good.substr(0, DirOffset) + std::string("\x01\xC0\xFF\xFF\xFF\x07", 6) + Good.substr(TrailerAt), // name count beyond
	};
	for (const std::string& Bytes : Cases)
	{
		SCOPED_TRACE(&Bytes - Cases);
		Pack(Bytes);
		// The log is shared by all cases, so it is emptied to let the count below cover this
		// archive alone.
		Log.Lines.clear();
		FFileManagerArchive FM(&Real, TEXT("dynamic-pc.umd"));
		FM.Init(1);
		EXPECT_EQ(FM.NumEntries(), 0);
		ASSERT_EQ(Log.Lines.size(), 1u);
		EXPECT_NE(Log.Lines[0].find("damaged"), std::string::npos) << Log.Lines[0];
		EXPECT_EQ(FM.FileSize(TEXT("Default.ini")), -1);
	}
	fs::remove(Dir / "System/dynamic-pc.umd");
	Log.Lines.clear();
	FFileManagerArchive Missing(&Real, TEXT("dynamic-pc.umd"));
	Missing.Init(1);
	EXPECT_EQ(Missing.NumEntries(), 0);
	ASSERT_EQ(Log.Lines.size(), 1u);
	EXPECT_NE(Log.Lines[0].find("not found"), std::string::npos);
	// Random damage never crashes and never yields an entry outside the file.
	std::mt19937 Rng(7);
	for (int Round = 0; Round < 400; ++Round)
	{
		std::string Bytes = Good;
		for (int k = 0; k < 3; ++k) Bytes[Rng() % Bytes.size()] = static_cast<char>(Rng());
		Pack(Bytes);
		FFileManagerArchive FM(&Real, TEXT("dynamic-pc.umd"));
		FM.Init(1);
		for (const TCHAR* Name : { TEXT("Default.ini"), TEXT("..\\Data\\File.bin"), TEXT("Glasshollow3.ini") })
			if (FArchive* Ar = FM.CreateFileReader(Name))
			{
				// The extra byte keeps the buffer non-empty when damage has left an entry with
				// size 0.
				std::vector<char> Buf(static_cast<size_t>(Ar->TotalSize()) + 1);
				Ar->Serialize(Buf.data(), Ar->TotalSize());
				EXPECT_LE(Ar->TotalSize(), static_cast<INT>(Bytes.size()));
				delete Ar;
			}
	}
}
