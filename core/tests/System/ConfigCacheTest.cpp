/*
 * Drives the config cache against real files in a temporary folder and checks both the values it
 * hands out and the bytes it leaves on disk. The fixture points the global file manager at its
 * own, starts the cache on Sys.ini and Usr.ini, and puts the global back afterwards. Most tests
 * write a file, read or set through the cache, then flush and compare. A flush with a nonzero
 * first argument also drops the files it wrote, so the next read parses the disk again. Input has
 * to be on disk before the cache first looks at it.
 */
#include "core/System/ConfigCache.h"
#include "core/System/FileManagerArchive.h"
#include "core/System/FileManagerLinux.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/OutputDevice.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
	namespace fs = std::filesystem;
	using coretest::Narrow;

	// Config files in a temporary System folder, read through a real file manager.
	class ConfigCacheTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The old directory is kept for TearDown. The change comes before Cache.Init, so bare
			// names such as "Sys.ini" resolve in the temporary System folder.
			Was = Real.GetDefaultDirectory();
			fs::create_directories(Xdg.Dir / "System");
			ASSERT_TRUE(Real.SetDefaultDirectory(*FString(coretest::Wide(Xdg.Dir / "System").c_str())));
			SavedFM = GFileManager;
			GFileManager = &Real;
			Cache.Init(TEXT("Sys.ini"), TEXT("Usr.ini"), 1);
		}
		void TearDown() override
		{
			// The last flush needs GFileManager to point at Real still; the global is put back
			// only after it, and before Real is destroyed with the fixture.
			Cache.Flush(1);
			GFileManager = SavedFM;
			GArchiveFileManager = nullptr;
			Real.SetDefaultDirectory(*Was);
		}
		std::string Path(const std::string& Name) { return Xdg.Dir / ("System/" + Name); }
		// Size must not exceed 1024, the fixed buffer's length. "<missing>" tells an absent key
		// from one whose value is empty, which gives "".
		std::string Get(const TCHAR* Section, const TCHAR* Key, const TCHAR* File, INT Size = 1024)
		{
			TCHAR Buf[1024];
			if (!Cache.GetString(Section, Key, Buf, Size, File)) return "<missing>";
			return Narrow(Buf);
		}
		// Declared first and so destroyed last: the temporary folder's owner outlives the file
		// manager and the cache.
		coretest::ScopedXdgHome Xdg;
		FFileManagerWindows Real;
		FFileManager* SavedFM = nullptr;
		FString Was;
		FConfigCacheIni Cache;
	};
}

TEST_F(ConfigCacheTest, ParsesLinesAsWritten)
{
	// Mixes the line endings on purpose: CR LF, a lone LF and a lone CR each end a line. The entry
	// ahead of the first section is dropped, and the second [A] adds to the first instead of
	// replacing it.
	coretest::WriteFile(Path("T.ini"),
		"Before=ignored\r\n[A]\r\nName=\"quoted text\"\r\nEmpty=\r\n=x\r\n Spaced = v \r\nPaths=A\r\nno equals line\r\n"
		"Paths=B\n\n[B]\rK=\"\r\nHalf=\"open\r\n[A]\r\nMore=1\r\n[Last]\r\nFinal=no line break");
	// Blanks around a key or value belong to it, while section and key match without case. Of
	// repeated keys the last one wins, so PATHS gives "B". Quotes go only as a pair: Name loses
	// both, K and Half keep their single one.
	struct Case { const TCHAR* Section; const TCHAR* Key; const char* Value; } Cases[] = {
		{ TEXT("A"), TEXT("Name"), "quoted text" }, { TEXT("A"), TEXT("Empty"), "" }, { TEXT("A"), TEXT(""), "x" },
		{ TEXT("A"), TEXT(" Spaced "), " v " }, { TEXT("A"), TEXT("Spaced"), "<missing>" }, { TEXT("a"), TEXT("PATHS"), "B" },
		{ TEXT("B"), TEXT("K"), "\"" }, { TEXT("B"), TEXT("Half"), "\"open" }, { TEXT("A"), TEXT("More"), "1" },
		{ TEXT("Last"), TEXT("Final"), "no line break" }, { TEXT("A"), TEXT("Before"), "<missing>" },
		{ TEXT("Nope"), TEXT("K"), "<missing>" },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(Get(C.Section, C.Key, TEXT("T.ini")), C.Value) << Narrow(C.Section) << "." << Narrow(C.Key);
	EXPECT_EQ(Get(TEXT("A"), TEXT("Name"), TEXT("missing.ini")), "<missing>");
	// The size counts the terminator, so 4 leaves three characters of "quoted text". The file name
	// matches without case as well.
	EXPECT_EQ(Get(TEXT("A"), TEXT("Name"), TEXT("t.INI"), 4), "quo");
	TArray<FString> Paths;
	// MultiFind returns each value of a repeated key in file order, where the single lookup above
	// gave just the last.
	Cache.GetSectionPrivate(TEXT("A"), 0, 1, TEXT("T.ini"))->MultiFind(FString(TEXT("Paths")), Paths);
	ASSERT_EQ(Paths.Num(), 2);
	EXPECT_EQ(Narrow(*Paths(0)), "A");
	EXPECT_EQ(Narrow(*Paths(1)), "B");
}

TEST_F(ConfigCacheTest, TypedGetsAndSets)
{
	coretest::WriteFile(Path("Sys.ini"), "[S]\r\nT=tRUE\r\nOne=1\r\nYes=yes\r\nN=-42x\r\nF=2.5\r\n");
	// Only "1" and "true" in any case read as true. Other text such as "yes" reads as false, yet
	// the call still returns true because the key exists.
	struct BoolCase { const TCHAR* Key; UBOOL Value; } Bools[] = { { TEXT("T"), 1 }, { TEXT("One"), 1 }, { TEXT("Yes"), 0 }, { TEXT("N"), 0 } };
	for (const BoolCase& C : Bools)
	{
		// Starts at 2, which neither outcome produces, so an output left unwritten fails the
		// check.
		UBOOL V = 2;
		EXPECT_TRUE(Cache.GetBool(TEXT("S"), C.Key, V));
		EXPECT_EQ(V, C.Value) << Narrow(C.Key);
	}
	INT I = 0;
	FLOAT F = 0;
	// "System" is another name for Sys.ini, the file also used when none is given. The number ends
	// at the first character that is no digit, so "-42x" gives -42.
	EXPECT_TRUE(Cache.GetInt(TEXT("S"), TEXT("N"), I, TEXT("System")));
	EXPECT_EQ(I, -42);
	EXPECT_TRUE(Cache.GetFloat(TEXT("S"), TEXT("F"), F));
	EXPECT_FLOAT_EQ(F, 2.5f);
	EXPECT_FALSE(Cache.GetInt(TEXT("S"), TEXT("None"), I));
	FString S;
	EXPECT_FALSE(Cache.GetFString(TEXT("S"), TEXT("None"), S));
	// Without a file name the setters write to the system file. Floats are stored with six
	// decimals and booleans as words.
	Cache.SetInt(TEXT("W"), TEXT("I"), 7);
	Cache.SetFloat(TEXT("W"), TEXT("F"), 1.5f);
	Cache.SetBool(TEXT("W"), TEXT("B"), 0);
	EXPECT_EQ(Get(TEXT("W"), TEXT("I"), nullptr), "7");
	EXPECT_EQ(Get(TEXT("W"), TEXT("F"), nullptr), "1.500000");
	EXPECT_EQ(Get(TEXT("W"), TEXT("B"), TEXT("System.ini")), "False");
	EXPECT_EQ(Narrow(Cache.GetStr(TEXT("S"), TEXT("F"))), "2.5");
}

TEST_F(ConfigCacheTest, WritesExactBytesAndWideTextWhenNeeded)
{
	Cache.SetString(TEXT("Engine"), TEXT("Key"), TEXT("Value"), TEXT("Out.ini"));
	Cache.SetString(TEXT("Engine"), TEXT("Other"), TEXT(""), TEXT("Out.ini"));
	Cache.SetString(TEXT("Second"), TEXT("K"), TEXT("v"), TEXT("Out.ini"));
	// A zero first argument writes the file but keeps it cached, so the Name set below joins the
	// sections already there.
	Cache.Flush(0, TEXT("Out.ini"));
	EXPECT_EQ(coretest::ReadFile(Path("Out.ini")), "[Engine]\r\nKey=Value\r\nOther=\r\n\r\n[Second]\r\nK=v\r\n\r\n");
	// A character above U+00FF makes the whole file UTF-16 with a byte-order mark.
	Cache.SetString(TEXT("Second"), TEXT("Name"), TEXT("\u0141"), TEXT("Out.ini"));
	Cache.Flush(1, TEXT("Out.ini"));
	const std::string Wide = coretest::ReadFile(Path("Out.ini"));
	ASSERT_GE(Wide.size(), 4u);
	// The mark FF FE means low byte first: '[' becomes 5B 00 and U+0141 becomes 41 01. The
	// explicit lengths are needed because a plain literal would end at its zero byte.
	EXPECT_EQ(Wide.substr(0, 4), std::string("\xFF\xFE[\0", 4));
	EXPECT_NE(Wide.find(std::string("\x41\x01", 2)), std::string::npos);
	// Read back from disk after the cache forgot it.
	EXPECT_EQ(Cache.Num(), 0);
	TCHAR Buf[16];
	ASSERT_TRUE(Cache.GetString(TEXT("Second"), TEXT("Name"), Buf, 16, TEXT("Out.ini")));
	EXPECT_EQ(Buf[0], 0x141);
	// Latin-1 above 127 stays 8-bit.
	Cache.SetString(TEXT("L"), TEXT("K"), TEXT("caf\u00e9"), TEXT("Latin.ini"));
	Cache.Flush(0, TEXT("Latin.ini"));
	EXPECT_EQ(coretest::ReadFile(Path("Latin.ini")), "[L]\r\nK=caf\xE9\r\n\r\n");
}

TEST_F(ConfigCacheTest, SetStringKeepsCaseOnlyChangesAndRefusesLineBreaks)
{
	coretest::WriteFile(Path("Usr.ini"), "[U]\r\nFlag=True\r\n");
	// The new value differs from "True" only in case, so the set changes nothing: the file stays
	// clean and keeps its old spelling.
	Cache.SetString(TEXT("U"), TEXT("Flag"), TEXT("true"), TEXT("User"));
	// This pointer is used to the end of the test. That works because the flush below passes 0 and
	// so leaves the file in the cache.
	FConfigFile* File = Cache.Find(TEXT("User"), 0);
	ASSERT_NE(File, nullptr);
	EXPECT_FALSE(File->Dirty);
	EXPECT_EQ(Get(TEXT("U"), TEXT("Flag"), TEXT("User")), "True");
	// Written out, this value would become three lines and open a new section. Such a value or key
	// is refused whole, which the unset Dirty flag shows.
	Cache.SetString(TEXT("U"), TEXT("Flag"), TEXT("Evil\r\n[Injected]\r\nX=1"), TEXT("User"));
	Cache.SetString(TEXT("U"), TEXT("Bad\nKey"), TEXT("1"), TEXT("User"));
	EXPECT_FALSE(File->Dirty);
	Cache.SetString(TEXT("U"), TEXT("Flag"), TEXT("False"), TEXT("User"));
	EXPECT_TRUE(File->Dirty);
	// Flushing by the short name finds the resolved file.
	Cache.Flush(0, TEXT("User"));
	EXPECT_FALSE(File->Dirty);
	EXPECT_EQ(coretest::ReadFile(Path("Usr.ini")), "[U]\r\nFlag=False\r\n\r\n");
}

TEST_F(ConfigCacheTest, AFailedWriteStaysDirtyAndIsRetried)
{
	fs::create_directories(Xdg.Dir / "Locked");
	Cache.SetString(TEXT("S"), TEXT("K"), TEXT("V"), TEXT("..\\Locked\\L.ini"));
	fs::permissions(Xdg.Dir / "Locked", fs::perms::owner_read | fs::perms::owner_exec);
	// A privileged user can write despite the folder's permissions. The write then succeeds, so
	// the check for a failed one must be skipped.
	const bool CanWrite = access((Xdg.Dir / "Locked").c_str(), W_OK) == 0;
	// Asks for the file to be dropped, but a failed write keeps it cached and dirty, or the
	// setting would be lost.
	Cache.Flush(1, TEXT("..\\Locked\\L.ini"));
	if (!CanWrite)
	{
		FConfigFile* File = Cache.Find(TEXT("..\\Locked\\L.ini"), 0);
		ASSERT_NE(File, nullptr);
		EXPECT_TRUE(File->Dirty);
	}
	fs::permissions(Xdg.Dir / "Locked", fs::perms::owner_all);
	// Exit writes what is still dirty before it empties the cache, so the value reaches the disk
	// now that the folder is writable.
	Cache.Exit();
	EXPECT_EQ(coretest::ReadFile(Xdg.Dir / "Locked/L.ini"), "[S]\r\nK=V\r\n\r\n");
	EXPECT_EQ(Cache.Num(), 0);
}

TEST_F(ConfigCacheTest, SectionsEmptyDetachAndResolveNames)
{
	coretest::WriteFile(Path("Sec.ini"), "[S]\r\nA=1\r\nB=22\r\n");
	TCHAR Buf[32];
	ASSERT_TRUE(Cache.GetSection(TEXT("S"), Buf, 32, TEXT("Sec.ini")));
	// Each entry ends in its own zero and one more closes the list: 3 + 1 + 4 + 1 + 1 = 10
	// characters.
	EXPECT_EQ(std::u16string(Buf, 10), std::u16string(u"A=1\0B=22\0\0", 10));
	// Too small for the whole section: false, never a silent cut.
	EXPECT_FALSE(Cache.GetSection(TEXT("S"), Buf, 8, TEXT("Sec.ini")));
	// With 8 characters the first entry takes 4, and the second would need 5 plus the closing
	// zero. It is left out whole, and the list is still closed properly.
	EXPECT_EQ(std::u16string(Buf, 5), std::u16string(u"A=1\0\0", 5));
	EXPECT_FALSE(Cache.GetSection(TEXT("None"), Buf, 32, TEXT("Sec.ini")));
	Cache.EmptySection(TEXT("S"), TEXT("Sec.ini"));
	EXPECT_TRUE(Cache.Find(TEXT("Sec.ini"), 0)->Dirty);
	EXPECT_EQ(Get(TEXT("S"), TEXT("A"), TEXT("Sec.ini")), "<missing>");
	// The second argument decides whether an unknown section is created: 0 gives null, 1 adds it.
	EXPECT_EQ(Cache.GetSectionPrivate(TEXT("Other"), 0, 1, TEXT("Sec.ini")), nullptr);
	EXPECT_NE(Cache.GetSectionPrivate(TEXT("Other"), 1, 0, TEXT("Sec.ini")), nullptr);
	// A detached file takes settings in memory, but no flush writes it to disk.
	Cache.Detach(TEXT("Det.ini"));
	Cache.SetString(TEXT("D"), TEXT("K"), TEXT("V"), TEXT("Det.ini"));
	Cache.Flush(1);
	EXPECT_FALSE(fs::exists(Path("Det.ini")));
	// One or two characters after a dot do not count as an extension: "Pkg.fr" becomes
	// "Pkg.fr.ini", while "Core.int" stays. The names User and System map to the two files given
	// to Init, with or without ".ini" and in any case.
	struct Case { const TCHAR* Given; std::string Resolved; } Cases[] = {
		{ nullptr, "Sys.ini" }, { TEXT("User"), "Usr.ini" }, { TEXT("USER.INI"), "Usr.ini" }, { TEXT("system"), "Sys.ini" },
		{ TEXT("Settings.ini"), "Settings.ini" }, { TEXT("Core.int"), "Core.int" }, { TEXT("Game"), "Game.ini" },
		{ TEXT("a.b"), "a.b.ini" }, { TEXT("Pkg.fr"), "Pkg.fr.ini" }, { TEXT("Pkg.euro"), "Pkg.euro" },
		// A longer extension is the file's own; a dot in a folder name or at the start of the file's name is none.
		{ TEXT("Lobby.vortan"), "Lobby.vortan" }, { TEXT("..\\Data\\Lobby.Vortan"), "..\\Data\\Lobby.Vortan" },
		{ TEXT("Saves.backup\\Game"), "Saves.backup\\Game.ini" }, { TEXT("Saves.backup/Game"), "Saves.backup/Game.ini" },
		{ TEXT("Data\\.hidden"), "Data\\.hidden.ini" },
		{ TEXT("VelAccounts"), Xdg.Dir / "data/Velmora/Glasshollow Ironlattice\\VelAccounts.ini" },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(Narrow(*Cache.ResolveName(C.Given)), C.Resolved) << (C.Given ? Narrow(C.Given) : "null");
}

TEST_F(ConfigCacheTest, TheArchiveCopyIsReadFirstAndWrittenLoose)
{
	FBufferArchive Ar;
	const std::string Packed = "[P]\r\nFrom=archive\r\n";
	Ar.Serialize(const_cast<char*>(Packed.data()), static_cast<INT>(Packed.size()));
	// Taken after the content and before the directory, so it is the position where the directory
	// starts. The trailer below carries it as its second value.
	DWORD DirOffset = static_cast<DWORD>(Ar.Tell());
	INT Count = 1, Offset = 0, Size = static_cast<INT>(Packed.size()), Reserved = 0;
	FString Name(TEXT("System\\Game.ini"));
	// The directory is a count followed by name, offset, size and one further field per file. The
	// content was written first, hence offset 0.
	Ar << AR_INDEX(Count) << Name << Offset << Size << Reserved;
	DWORD Tag = 0x2EA4F7B7, Zero = 0;
	Ar << Tag << DirOffset << Zero << Zero << Zero;
	coretest::WriteFile(Path("dynamic-pc.umd"), std::string(reinterpret_cast<const char*>(Ar.Buffer.GetData()), static_cast<size_t>(Ar.Buffer.Num())));
	coretest::WriteFile(Path("game.ini"), "[P]\r\nFrom=loose\r\n");
	FFileManagerArchive Archive(&Real, TEXT("dynamic-pc.umd"));
	Archive.Init(1);
	// Start-up hands the cache the archive; the global alone changes nothing.
	GArchiveFileManager = &Archive;
	EXPECT_EQ(Get(TEXT("P"), TEXT("From"), TEXT("Game")), "loose");
	// Drops the loose copy from the cache; otherwise the next read would return "loose" without
	// looking at the archive.
	Cache.Flush(1, TEXT("Game"));
	Cache.SetFileManagers(&Real, &Archive);
	EXPECT_EQ(Get(TEXT("P"), TEXT("From"), TEXT("Game")), "archive");
	Cache.SetString(TEXT("P"), TEXT("Added"), TEXT("1"), TEXT("Game"));
	Cache.Flush(1);
	// The loose file is rewritten from the archive's settings plus the new key, so its own
	// "From=loose" is gone.
	EXPECT_EQ(coretest::ReadFile(Path("game.ini")), "[P]\r\nFrom=archive\r\nAdded=1\r\n\r\n");
	// A fresh read still prefers the archive's copy.
	EXPECT_EQ(Get(TEXT("P"), TEXT("Added"), TEXT("Game")), "<missing>");
	// Archive is a local of this test, and TearDown flushes after it is destroyed, so the cache
	// must let go of it here.
	Cache.SetFileManagers(nullptr, nullptr);
	GArchiveFileManager = nullptr;
}

TEST_F(ConfigCacheTest, HostileFilesParseWithoutHarm)
{
	// A fixed seed gives the same bytes on each run, so a failing round can be repeated.
	std::mt19937 Rng(11);
	for (int Round = 0; Round < 50; ++Round)
	{
		std::string Bytes(static_cast<size_t>(Rng() % 20000), 0);
		for (char& C : Bytes)
		{
			const unsigned R = Rng() % 10;
			// About half of the bytes are characters with a meaning to the parser, so sections,
			// keys and quotes turn up often in otherwise random data.
			C = R == 0 ? '[' : R == 1 ? ']' : R == 2 ? '=' : R == 3 ? '\n' : R == 4 ? '"' : static_cast<char>(Rng());
		}
		// Odd rounds are read as UTF-16 with an odd byte count, which cuts the last character in
		// half: 10 random bytes give 2 + 10 + 1 = 13, and 11 give 2 + 11 = 13.
		if (Round % 2) Bytes = std::string("\xFF\xFE", 2) + Bytes + (Bytes.size() % 2 ? "" : "x");
		coretest::WriteFile(Path("H.ini"), Bytes);
		// A new cache each round, so H.ini is parsed afresh and not served from the round before.
		FConfigCacheIni Fresh;
		Fresh.Init(TEXT("Sys.ini"), TEXT("Usr.ini"), 1);
		TCHAR Buf[64];
		Fresh.GetString(TEXT("A"), TEXT("B"), Buf, 64, TEXT("H.ini"));
		TCHAR Section[256];
		Fresh.GetSection(TEXT(""), Section, 256, TEXT("H.ini"));
		FConfigFile* File = Fresh.Find(TEXT("H.ini"), 0);
		ASSERT_NE(File, nullptr);
		File->BuildText();
		Fresh.Flush(1);
	}
	// One very long line reads whole.
	coretest::WriteFile(Path("Long.ini"), "[S]\r\nK=" + std::string(100000, 'v') + "\r\n");
	FString Long;
	EXPECT_TRUE(Cache.GetFString(TEXT("S"), TEXT("K"), Long, TEXT("Long.ini")));
	EXPECT_EQ(Long.Len(), 100000);
}

TEST_F(ConfigCacheTest, WhatIsSetReadsBackUnchangedAfterAFlush)
{
	std::string Long(5000, 'v');
	// The last character differs from the rest, so a value cut short or missing its end cannot
	// compare equal.
	Long[4999] = 'e';
	const std::u16string LongWide(Long.begin(), Long.end());
	struct FCase { const TCHAR* Section; const TCHAR* Key; const TCHAR* Value; } Cases[] = {
		{TEXT("Q"), TEXT("Quoted"), TEXT("\"in quotes\"")},
		{TEXT("Q"), TEXT("Half"), TEXT("\"only at the start")},
		{TEXT("Q"), TEXT("Long"), LongWide.c_str()},
		{TEXT("Q"), TEXT("Plain"), TEXT("plain value]")},
		// Keys that start like a section line: their lines must not read as one.
		{TEXT("Q"), TEXT("[Looks"), TEXT("like a section]")},
		{TEXT("Q"), TEXT("[Evil"), TEXT("]")},
		{TEXT("Q"), TEXT("[Open"), TEXT("x")},
		{TEXT("Q"), TEXT("[Both]"), TEXT("")},
		{TEXT("Q"), TEXT("[Half"), TEXT("\"a]")},
		{TEXT("[Q]"), TEXT("[In]"), TEXT("[a section name in brackets]")},
	};
	for (const FCase& C : Cases) Cache.SetString(C.Section, C.Key, C.Value, TEXT("Back.ini"));
	// Names that would write as more or other lines than they are refused.
	Cache.SetString(TEXT("Q\r\n[Injected]"), TEXT("K"), TEXT("1"), TEXT("Back.ini"));
	Cache.SetString(TEXT("Q"), TEXT("[Line\nBreak"), TEXT("1"), TEXT("Back.ini"));
	// Refused although creation is asked for: the name would be written as two lines.
	EXPECT_EQ(Cache.GetSectionPrivate(TEXT("New\nSection"), 1, 0, TEXT("Back.ini")), nullptr);
	Cache.Flush(1, TEXT("Back.ini"));
	// Round 0 reads what the first flush wrote, round 1 what the rewrite wrote.
	for (INT Round = 0; Round < 2; ++Round)
	{
		for (const FCase& C : Cases)
		{
			FString Value;
			ASSERT_TRUE(Cache.GetFString(C.Section, C.Key, Value, TEXT("Back.ini"))) << Narrow(C.Key);
			EXPECT_EQ(Narrow(*Value), Narrow(C.Value)) << Narrow(C.Key) << " round " << Round;
			// A rewrite of the file keeps the value as it is.
			Cache.SetString(C.Section, C.Key, TEXT("changed"), TEXT("Back.ini"));
			// The detour through "changed" marks the file dirty. Setting the same value directly
			// would leave it clean, and the flush would write nothing.
			Cache.SetString(C.Section, C.Key, C.Value, TEXT("Back.ini"));
		}
		Cache.Flush(1, TEXT("Back.ini"));
	}
	const std::string Text = coretest::ReadFile(Path("Back.ini"));
	EXPECT_EQ(Text.find("Injected"), std::string::npos);
	EXPECT_EQ(Text.find("Break"), std::string::npos);
	EXPECT_EQ(Text.find("New"), std::string::npos);
	// Unquoted, the line would be "[Evil=]" and read back as a section. The quotes make it end in
	// '"' instead of ']'.
	EXPECT_NE(Text.find("[Evil=\"]\"\r\n"), std::string::npos) << Text;
	// The file's only section lines are its two sections.
	std::vector<std::string> SectionLines;
	for (size_t At = 0; At < Text.size();)
	{
		size_t End = Text.find("\r\n", At);
		if (End == std::string::npos) End = Text.size();
		const std::string Line = Text.substr(At, End - At);
		if (Line.size() >= 2 && Line.front() == '[' && Line.back() == ']') SectionLines.push_back(Line);
		At = End + 2;
	}
	EXPECT_EQ(SectionLines, (std::vector<std::string>{"[Q]", "[[Q]]"}));
}

TEST_F(ConfigCacheTest, AFileThatDoesNotParseToItsEndIsNeverWrittenOver)
{
	using namespace std::string_literals;
	// The s suffix keeps the zero byte and all that follows; as a plain literal the text would end
	// there.
	const std::string Original = "[A]\r\nFirst=1\r\n\0Lost=2\r\n[B]\r\nKept=3\r\n"s;
	coretest::WriteFile(Path("Nul.ini"), Original);
	EXPECT_EQ(Get(TEXT("A"), TEXT("First"), TEXT("Nul.ini")), "1");
	// The parse stops at the zero byte, so the cache never saw Lost or [B]. Writing its view back
	// would delete them, and the flush must leave the file as it was.
	Cache.SetString(TEXT("A"), TEXT("First"), TEXT("changed"), TEXT("Nul.ini"));
	Cache.Flush(1, TEXT("Nul.ini"));
	EXPECT_EQ(coretest::ReadFile(Path("Nul.ini")), Original);
}

namespace
{
	// Records the flags of every writer asked for.
	class FRecordingFiles : public FFileManagerWindows
	{
	public:
		FArchive* CreateFileWriter(const TCHAR* Filename, DWORD Flags, FOutputDevice* Error) override
		{
			// Notes the flags and then passes the call on, so the file is really written and its
			// content can be checked too.
			Seen.push_back(Flags);
			return FFileManagerWindows::CreateFileWriter(Filename, Flags, Error);
		}
		std::vector<DWORD> Seen;
	};
}

TEST_F(ConfigCacheTest, FlushesGoThroughTheAtomicWriter)
{
	FRecordingFiles Files;
	ASSERT_TRUE(Files.SetDefaultDirectory(*FString(coretest::Wide(Xdg.Dir / "System").c_str())));
	GFileManager = &Files;
	coretest::WriteFile(Path("Atomic.ini"), "[A]\r\nK=old\r\n");
	Cache.SetString(TEXT("A"), TEXT("K"), TEXT("new"), TEXT("Atomic.ini"));
	Cache.Flush(1, TEXT("Atomic.ini"));
	// Files is a local of this test, so the global must point at Real again before TearDown
	// flushes.
	GFileManager = &Real;
	// One dirty file asks for exactly one writer, and after the write no temporary file may be
	// left in the folder.
	ASSERT_EQ(Files.Seen.size(), 1u);
	EXPECT_TRUE(Files.Seen[0] & FILEWRITE_Atomic);
	EXPECT_EQ(coretest::ReadFile(Path("Atomic.ini")), "[A]\r\nK=new\r\n\r\n");
	for (const auto& Entry : fs::directory_iterator(Xdg.Dir / "System"))
		EXPECT_NE(Entry.path().extension(), ".tmp") << Entry.path();
}
