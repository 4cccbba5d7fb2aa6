/*
 * Runs the file layer against real files in temporary folders and checks the outcome on disk
 * through std::filesystem and ReadBytes, so that the layer is not judged by its own answers alone.
 * T.Wide gives a path in the UTF-16 form the plat calls take, while T / name gives the same place
 * as a host path with its exact letter case. Many calls therefore name a file in another case than
 * the one it was made with. A handle from FsOpen ends with FsClose; an overlapped request is
 * waited for or cancelled before its result is read, and is freed separately from its file.
 */
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Layer.h"

#include "Win32TestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;
using win32test::TempFolder;
using win32test::ReadBytes;
using win32test::WriteBytes;

TEST(FileSystem, ResolvesEveryComponentWithoutLetterCase)
{
	TempFolder T;
	fs::create_directories(T / "System/Sub");
	WriteBytes(T / "System/Sub/Glasshollow3.ini", "x");
	// Names that only begin or end like the wanted one, and an accented one.
	WriteBytes(T / "System/Sub/Glasshollow3.ini.bak", "y");
	WriteBytes(T / "System/Sub/Glasshollow3.in", "z");
	// The literal is split because a hex escape swallows every hex digit after it, and the c of
	// "cran" is one.
	WriteBytes(T / "System/Sub/\xc3\x89" "cran.ini", "w");
	// Only the spelling of parts found on disk changes. Slashes at the end and a ".." part
	// survive, and the part after ".." is matched afresh, so SYSTEM becomes System a second time.
	struct Case { const char* Given; const char* Expected; } Cases[] = {
		{ "System/Sub/Glasshollow3.ini", "System/Sub/Glasshollow3.ini" },
		{ "system/sub/GLASSHOLLOW3.INI.BAK", "System/Sub/Glasshollow3.ini.bak" },
		{ "system/sub/glasshollow3.IN", "System/Sub/Glasshollow3.in" },
		{ "system/sub/\xc3\xa9" "CRAN.ini", "System/Sub/\xc3\x89" "cran.ini" },
		{ "system\\SUB\\glasshollow3.INI", "System/Sub/Glasshollow3.ini" },
		{ "SYSTEM/sub/", "System/Sub/" },
		// A missing part keeps the caller's case, and so does everything after it.
		{ "system/New/File.TXT", "System/New/File.TXT" },
		{ "System/../SYSTEM/sub", "System/../System/Sub" },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(plat::ResolvePath(T.Wide(C.Given).c_str()), T / C.Expected) << C.Given;
	// An exact match wins over case-only variants.
	WriteBytes(T / "System/glasshollow3.ini", "a");
	WriteBytes(T / "System/GLASSHOLLOW3.INI", "b");
	EXPECT_EQ(plat::ResolvePath(T.Wide("System/glasshollow3.ini").c_str()), T / "System/glasshollow3.ini");
	// Neither variant matches exactly here, yet the choice is fixed: GLASSHOLLOW3.INI comes first
	// in character order, G being 0x47 and g 0x67.
	EXPECT_EQ(plat::ResolvePath(T.Wide("System/Glasshollow3.Ini").c_str()), T / "System/GLASSHOLLOW3.INI");
}

// Every call of the file API sees a name that differs only in letter case as
// the same file: queries, opens, writes and deletion.
TEST(FileSystem, EveryFileCallAgreesOnLetterCase)
{
	TempFolder T;
	fs::create_directories(T / "Save");
	WriteBytes(T / "Save/Running.ini", "marker");
	const std::u16string Other = T.Wide("SAVE/running.INI");
	EXPECT_TRUE(plat::FsStat(Other.c_str()).Exists);
	EXPECT_TRUE(plat::FsFileExists(Other.c_str()));
	EXPECT_FALSE(plat::FsDirectoryExists(Other.c_str()));
	EXPECT_TRUE(plat::FsDirectoryExists(T.Wide("save").c_str()));
	EXPECT_FALSE(plat::FsFileExists(T.Wide("save").c_str()));
	EXPECT_TRUE(plat::FsIsDirectoryWritable(T.Wide("SAVE").c_str()));
	EXPECT_GE(plat::FileAgeSeconds(Other.c_str()), 0);

	plat::FsFile* F = plat::FsOpen(Other.c_str(), plat::FS_Read);
	ASSERT_NE(F, nullptr);
	char Bytes[6] = {};
	// The six bytes fill the array and leave no terminating zero, so the text is built with its
	// length below.
	EXPECT_EQ(plat::FsRead(F, Bytes, sizeof(Bytes)), 6);
	EXPECT_TRUE(plat::FsClose(F));
	EXPECT_EQ(std::string(Bytes, 6), "marker");

	// Writing through another case replaces the one file; no second file appears.
	F = plat::FsOpen(Other.c_str(), plat::FS_Write | plat::FS_Create | plat::FS_Truncate);
	ASSERT_NE(F, nullptr);
	EXPECT_EQ(plat::FsWrite(F, "new", 3), 3);
	EXPECT_TRUE(plat::FsClose(F));
	EXPECT_EQ(ReadBytes(T / "Save/Running.ini"), "new");
	// Counting the folder's entries shows that no SAVE/running.INI came into being beside the
	// first file.
	EXPECT_EQ(std::distance(fs::directory_iterator(T / "Save"), fs::directory_iterator()), 1);

	EXPECT_TRUE(plat::FsDeleteFile(Other.c_str()));
	EXPECT_FALSE(fs::exists(T / "Save/Running.ini"));
	EXPECT_FALSE(plat::FsFileExists(Other.c_str()));
	// A missing file has the age -1, which no existing file gives, as the check for 0 or more
	// above shows.
	EXPECT_EQ(plat::FileAgeSeconds(Other.c_str()), -1);
}

TEST(FileSystem, WildcardsMatchWithoutLetterCase)
{
	// As on Windows, "*.*" also takes a name without a dot. A question mark stands for exactly one
	// character, so a?c refuses "ac", while a star may stand for none. The pattern with four stars
	// makes the matcher back up over a long run of a's before it can give up for want of a b.
	struct Case { const char16_t* Pattern; const char16_t* Name; bool Match; } Cases[] = {
		{ u"*.ini", u"Default.INI", true }, { u"*.ini", u"Default.int", false },
		{ u"*.*", u"README", true }, { u"Core.*", u"core.int", true },
		{ u"a?c", u"ABC", true }, { u"a?c", u"ac", false }, { u"*a*a*a*b", u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false },
		{ u"\u00e9t\u00e9*", u"\u00c9T\u00c9.sav", true }, { u"", u"x", false }, { u"*", u"", true },
	};
	for (const Case& C : Cases)
		EXPECT_EQ(plat::WildcardMatch(C.Pattern, C.Name), C.Match) << plat::ToUtf8(C.Pattern) << " " << plat::ToUtf8(C.Name);
}

TEST(FileSystem, ListsInSortedOrderAndNeverTakesLinksForFolders)
{
	TempFolder T;
	fs::create_directories(T / "Data/Maps");
	fs::create_directories(T / "Data/Sub");
	for (const char* N : { "b.ini", "A.ini", "c.INI", "a.int", "B.ini" }) WriteBytes(T / ("Data/" + std::string(N)), "x");
	fs::create_directory_symlink(T / "Data/Sub", T / "Data/Link");
	std::vector<std::u16string> Out;
	// The first flag asks for files, the second for folders. The pattern ignores letter case and
	// so takes c.INI, but the order goes by character code, which puts B.ini before b.ini.
	ASSERT_TRUE(plat::FsList(T.Wide("DATA\\*.ini").c_str(), true, false, Out));
	EXPECT_EQ(Out, (std::vector<std::u16string>{ u"A.ini", u"B.ini", u"b.ini", u"c.INI" }));
	// Link points to a folder and is still left out here; the next call finds it among the files.
	// Code that walks down the listed folders thus does not leave the tree through a link.
	ASSERT_TRUE(plat::FsList(T.Wide("data/*").c_str(), false, true, Out));
	EXPECT_EQ(Out, (std::vector<std::u16string>{ u"Maps", u"Sub" }));
	ASSERT_TRUE(plat::FsList(T.Wide("data/L*").c_str(), true, false, Out));
	EXPECT_EQ(Out, (std::vector<std::u16string>{ u"Link" }));
	EXPECT_FALSE(plat::FsList(T.Wide("Missing/*").c_str(), true, true, Out));
	// Out still held Link from the call before, so a failed listing must clear it.
	EXPECT_TRUE(Out.empty());
}

TEST(FileSystem, StatGivesSizeTimesAndReadOnly)
{
	TempFolder T;
	WriteBytes(T / "f.bin", "12345");
	plat::FsInfo I = plat::FsStat(T.Wide("F.BIN").c_str());
	EXPECT_TRUE(I.Exists);
	EXPECT_FALSE(I.IsDirectory);
	EXPECT_EQ(I.Size, 5);
	// Some time after the year 2000, in 100 ns ticks since 1601.
	EXPECT_GT(I.WriteTime, 125911584000000000LL);
	// Takes the tick count back to a calendar date, which checks the 1601 starting point from the
	// other side.
	plat::FsLocalTime L{};
	ASSERT_TRUE(plat::FsFileTimeToLocal(I.WriteTime, L));
	EXPECT_GE(L.Year, 2000);
	ASSERT_TRUE(plat::FsSetReadOnly(T.Wide("f.bin").c_str(), true));
	EXPECT_TRUE(plat::FsStat(T.Wide("f.bin").c_str()).IsReadOnly);
	ASSERT_TRUE(plat::FsSetReadOnly(T.Wide("f.bin").c_str(), false));
	EXPECT_FALSE(plat::FsStat(T.Wide("f.bin").c_str()).IsReadOnly);
	EXPECT_FALSE(plat::FsStat(T.Wide("none").c_str()).Exists);
	uint64_t Free = 0;
	EXPECT_TRUE(plat::FsFreeSpace(T.Wide("").c_str(), Free));
	EXPECT_GT(Free, 0u);
}

TEST(FileSystem, MoveIsAtomicAndNeverLosesTheDestination)
{
	TempFolder T;
	WriteBytes(T / "src", "new");
	WriteBytes(T / "Dest", "old");
	// Without Replace an existing destination stays and the source stays too.
	EXPECT_FALSE(plat::FsMove(T.Wide("src").c_str(), T.Wide("dest").c_str(), false));
	EXPECT_EQ(ReadBytes(T / "Dest"), "old");
	EXPECT_EQ(ReadBytes(T / "src"), "new");
	// With Replace the case-insensitive match is replaced in one step.
	EXPECT_TRUE(plat::FsMove(T.Wide("src").c_str(), T.Wide("DEST").c_str(), true));
	// The replaced file keeps its own spelling, Dest, and not the DEST the caller gave.
	EXPECT_EQ(ReadBytes(T / "Dest"), "new");
	EXPECT_FALSE(fs::exists(T / "src"));
	// A failed move (missing source) leaves the destination alone.
	EXPECT_FALSE(plat::FsMove(T.Wide("src").c_str(), T.Wide("Dest").c_str(), true));
	EXPECT_EQ(ReadBytes(T / "Dest"), "new");
	// Without Replace a move still succeeds when the destination name is free.
	EXPECT_TRUE(plat::FsMove(T.Wide("Dest").c_str(), T.Wide("Fresh").c_str(), false));
	EXPECT_EQ(ReadBytes(T / "Fresh"), "new");
}

TEST(FileSystem, CopyReplacesOnlyWhenAskedAndLeavesNoPartialFile)
{
	TempFolder T;
	WriteBytes(T / "a", std::string(200000, 'q'));
	WriteBytes(T / "b", "keep");
	EXPECT_FALSE(plat::FsCopy(T.Wide("a").c_str(), T.Wide("B").c_str(), false));
	EXPECT_EQ(ReadBytes(T / "b"), "keep");
	EXPECT_TRUE(plat::FsCopy(T.Wide("A").c_str(), T.Wide("b").c_str(), true));
	EXPECT_EQ(ReadBytes(T / "b"), std::string(200000, 'q'));
	// A copy into a folder that cannot be written fails and leaves nothing behind.
	fs::create_directory(T / "ro");
	fs::permissions(T / "ro", fs::perms::owner_read | fs::perms::owner_exec);
	// A user such as root may write despite the mode bits, and the copy would then rightly
	// succeed, so the check runs only where writing is really refused.
	if (access((T / "ro").c_str(), W_OK) != 0)
	{
		EXPECT_FALSE(plat::FsCopy(T.Wide("a").c_str(), T.Wide("ro/x").c_str(), true));
		EXPECT_TRUE(fs::is_empty(T / "ro"));
	}
	fs::permissions(T / "ro", fs::perms::owner_all);
	EXPECT_FALSE(plat::FsCopy(T.Wide("missing").c_str(), T.Wide("c").c_str(), true));
	EXPECT_FALSE(fs::exists(T / "c"));
	std::vector<std::u16string> Left;
	plat::FsList(T.Wide("*").c_str(), true, true, Left);
	// Listing the whole folder shows more than the missing "c": no copy, whether it succeeded or
	// failed, left a helper file behind.
	EXPECT_EQ(Left, (std::vector<std::u16string>{ u"a", u"b", u"ro" }));
}

TEST(FileSystem, TreeDeletionRemovesLinksWithoutFollowingThem)
{
	TempFolder T;
	fs::create_directories(T / "outside/inner");
	WriteBytes(T / "outside/inner/precious", "x");
	fs::create_directories(T / "tree/a/b");
	WriteBytes(T / "tree/a/b/file", "x");
	WriteBytes(T / "tree/top", "x");
	// Both links lead out of the tree. A deletion that followed the folder link would empty
	// "outside" and take the precious file with it.
	fs::create_directory_symlink(T / "outside", T / "tree/a/link");
	fs::create_symlink(T / "outside/inner/precious", T / "tree/filelink");
	EXPECT_TRUE(plat::FsDeleteTree(T.Wide("TREE").c_str()));
	EXPECT_FALSE(fs::exists(T / "tree"));
	EXPECT_EQ(ReadBytes(T / "outside/inner/precious"), "x");
	// A link given as the root is removed itself.
	fs::create_directory_symlink(T / "outside", T / "rootlink");
	EXPECT_TRUE(plat::FsDeleteTree(T.Wide("rootlink").c_str()));
	EXPECT_TRUE(fs::exists(T / "outside/inner/precious"));
	// A root that does not exist counts as a failure, not as a tree already deleted.
	EXPECT_FALSE(plat::FsDeleteTree(T.Wide("gone").c_str()));
}

TEST(FileSystem, OpenFilesReadWriteSeekAndTruncate)
{
	TempFolder T;
	plat::FsFile* F = plat::FsOpen(T.Wide("f").c_str(), plat::FS_Write | plat::FS_Create | plat::FS_Truncate);
	ASSERT_NE(F, nullptr);
	EXPECT_EQ(plat::FsWrite(F, "hello world", 11), 11);
	EXPECT_TRUE(plat::FsTruncate(F, 5));
	EXPECT_TRUE(plat::FsClose(F));
	// The file exists as "f", so NoReplace refuses "F" too; otherwise two files differing only in
	// case could arise.
	EXPECT_EQ(plat::FsOpen(T.Wide("F").c_str(), plat::FS_Write | plat::FS_NoReplace), nullptr);
	F = plat::FsOpen(T.Wide("F").c_str(), plat::FS_Write | plat::FS_Create | plat::FS_Append);
	ASSERT_NE(F, nullptr);
	// Append starts at the end already when the file is opened, before the first write: the
	// truncated "hello" is 5 bytes long.
	EXPECT_EQ(plat::FsTell(F), 5);
	plat::FsWrite(F, "!", 1);
	plat::FsClose(F);
	F = plat::FsOpen(T.Wide("f").c_str(), plat::FS_Read);
	ASSERT_NE(F, nullptr);
	char Buf[16] = {};
	EXPECT_EQ(plat::FsSize(F), 6);
	EXPECT_TRUE(plat::FsSeek(F, 1));
	// From offset 1 of a 6-byte file 5 bytes are left, so a read of 16 returns a short count and
	// no error. Buf began as zeros, which ends the text for the comparison below.
	EXPECT_EQ(plat::FsRead(F, Buf, 16), 5);
	EXPECT_STREQ(Buf, "ello!");
	// The sequential read has reached the end of the file, but this call brings its own offset, 0.
	// It overwrites just the first two bytes of Buf.
	EXPECT_EQ(plat::FsReadAt(F, Buf, 2, 0), 2);
	EXPECT_EQ(std::string(Buf, 2), "he");
	plat::FsClose(F);
	EXPECT_EQ(plat::FsOpen(T.Wide("missing").c_str(), plat::FS_Read), nullptr);
	EXPECT_EQ(plat::FsOpen(T.Wide("").c_str(), plat::FS_Read), nullptr);
}

TEST(FileSystem, OverlappedReadsCompleteCancelAndFree)
{
	TempFolder T;
	std::string Data(1 << 20, 0);
	for (size_t i = 0; i < Data.size(); ++i) Data[i] = static_cast<char>(i * 7);
	WriteBytes(T / "stream.bin", Data);
	plat::FsAsyncFile* F = plat::FsOpenAsync(T.Wide("STREAM.BIN").c_str());
	ASSERT_NE(F, nullptr);
	// These buffers are filled in the background and must stay alive and in place until their
	// requests are done.
	std::vector<char> A(4096), B(4096), C(100);
	plat::FsAsyncRequest* Ra = plat::FsReadAsync(F, A.data(), 8192, A.size());
	plat::FsAsyncRequest* Rb = plat::FsReadAsync(F, B.data(), 0, B.size());
	// Starts 50 bytes before the end and asks for 100, so its result is 50.
	plat::FsAsyncRequest* Rc = plat::FsReadAsync(F, C.data(), Data.size() - 50, C.size());
	// The worker completes the reads; the bound (a minute) only ends a broken test.
	for (int i = 0; i < 60000 && !(plat::FsRequestDone(Ra) && plat::FsRequestDone(Rb) && plat::FsRequestDone(Rc)); ++i)
		usleep(1000);
	ASSERT_TRUE(plat::FsRequestDone(Ra) && plat::FsRequestDone(Rb) && plat::FsRequestDone(Rc));
	EXPECT_EQ(plat::FsRequestResult(Ra), 4096);
	EXPECT_EQ(0, std::memcmp(A.data(), Data.data() + 8192, 4096));
	EXPECT_EQ(0, std::memcmp(B.data(), Data.data(), 4096));
	EXPECT_EQ(plat::FsRequestResult(Rc), 50);
	plat::FsFreeRequest(Ra);
	plat::FsFreeRequest(Rb);
	plat::FsFreeRequest(Rc);
	// Many requests, then cancel: every one ends done, none is left running.
	std::vector<std::vector<char>> Buffers(64, std::vector<char>(16384));
	std::vector<plat::FsAsyncRequest*> Reqs;
	for (size_t i = 0; i < Buffers.size(); ++i)
		Reqs.push_back(plat::FsReadAsync(F, Buffers[i].data(), i * 16384, 16384));
	// A 64-bit offset beyond the file reads nothing.
	plat::FsAsyncRequest* Far = plat::FsReadAsync(F, C.data(), 5ull << 32, C.size());
	// Frees a request that may still be waiting or running. It leaves the list at once, so that it
	// is neither queried nor freed again, while its buffer lives on in Buffers.
	plat::FsFreeRequest(Reqs[10]);
	Reqs.erase(Reqs.begin() + 10);
	plat::FsCancelAll(F);
	for (plat::FsAsyncRequest* R : Reqs)
	{
		// No waiting here: once FsCancelAll returns, each request must already be done, either
		// read or cancelled.
		EXPECT_TRUE(plat::FsRequestDone(R));
		const int64_t Got = plat::FsRequestResult(R);
		EXPECT_TRUE(Got == 16384 || Got == -1);
	}
	EXPECT_TRUE(plat::FsRequestDone(Far));
	// Nothing read gives 0 and a cancelled request -1, depending on how far the worker got.
	EXPECT_LE(plat::FsRequestResult(Far), 0);
	// Cancelling does not shut the file: it still takes a new request. Closing then settles that
	// request, which stays valid after its file is gone and is freed on its own.
	plat::FsAsyncRequest* Late = plat::FsReadAsync(F, C.data(), 0, C.size());
	plat::FsCloseAsync(F);
	EXPECT_TRUE(plat::FsRequestDone(Late));
	for (plat::FsAsyncRequest* R : Reqs) plat::FsFreeRequest(R);
	plat::FsFreeRequest(Far);
	plat::FsFreeRequest(Late);
	EXPECT_EQ(plat::FsOpenAsync(T.Wide("none").c_str()), nullptr);
}

TEST(FileSystem, CommandLinesSplitAndProcessesAreWaitedFor)
{
	// Without the C++ escapes the text is: prog "a b" c\\"d e" x\y \"q. Two backslashes before a
	// quote give one backslash and the quote still opens a quoted part, a backslash before a quote
	// makes it an ordinary character, and before anything else it stays as it is.
	EXPECT_EQ(plat::SplitCommandLine(u"prog \"a b\" c\\\\\"d e\" x\\y \\\"q"),
		(std::vector<std::string>{ "prog", "a b", "c\\d e", "x\\y", "\"q" }));
	TempFolder T;
	// The double quotes keep the script together as the one argument after -c; the single quotes
	// are for the shell and protect the path. The short sleep exposes a call that returns before
	// the child has ended.
	const std::u16string Cmd = u"sh -c \"sleep 0.2; echo done > '" + T.Wide("out") + u"'; exit 3\"";
	EXPECT_EQ(plat::FsRunAndWait(Cmd.c_str()), 3);
	// The child has ended and its output is complete when the call returns.
	EXPECT_EQ(ReadBytes(T / "out"), "done\n");
	// -1 means that no program was run, while a program's own exit code, like the 3 above, is
	// passed on.
	EXPECT_EQ(plat::FsRunAndWait(u"/nonexistent/program"), -1);
	EXPECT_EQ(plat::FsRunAndWait(u""), -1);
}

TEST(FileSystem, CurrentDirectoryAndFolders)
{
	TempFolder T;
	// The current directory belongs to the whole process, so it is restored for later tests and
	// before the folder is removed.
	const std::u16string Was = plat::FsGetCurrentDirectory();
	EXPECT_TRUE(plat::FsMakeDirectory(T.Wide("Save").c_str()));
	// A folder that already exists, even under another case, counts as made. A file in the way
	// does not, as the check on "f" below shows.
	EXPECT_TRUE(plat::FsMakeDirectory(T.Wide("SAVE").c_str()));
	ASSERT_TRUE(plat::FsSetCurrentDirectory(T.Wide("save").c_str()));
	// The folder is reported as it is spelled on disk, not as "save" was asked for.
	EXPECT_EQ(plat::FsGetCurrentDirectory(), T.Wide("Save"));
	ASSERT_TRUE(plat::FsSetCurrentDirectory(Was.c_str()));
	EXPECT_TRUE(plat::FsRemoveDirectory(T.Wide("save").c_str()));
	EXPECT_FALSE(plat::FsRemoveDirectory(T.Wide("save").c_str()));
	WriteBytes(T / "f", "x");
	EXPECT_FALSE(plat::FsMakeDirectory(T.Wide("f").c_str()));
	EXPECT_TRUE(plat::FsDeleteFile(T.Wide("F").c_str()));
	EXPECT_FALSE(plat::FsDeleteFile(T.Wide("F").c_str()));
}

// Modes change on the file named, never on the one a link there names: the
// read-only switch refuses a link, and a new file takes a replaced file's bits
// through its open handle.
TEST(FileSystem, ModesAreNeverChangedThroughALink)
{
	TempFolder T;
	WriteBytes(T / "victim", "v");
	// With the read bit alone, a switch to writable that went through the link would show up as an
	// added write bit.
	fs::permissions(T / "victim", fs::perms::owner_read);
	fs::create_symlink(T / "victim", T / "link");
	EXPECT_FALSE(plat::FsSetReadOnly(T.Wide("link").c_str(), false));
	EXPECT_FALSE(plat::FsSetReadOnly(T.Wide("link").c_str(), true));
	EXPECT_EQ(fs::status(T / "victim").permissions() & fs::perms::all, fs::perms::owner_read);

	WriteBytes(T / "kept", "k");
	fs::permissions(T / "kept", fs::perms::owner_read | fs::perms::group_read | fs::perms::group_write);
	struct Case { const char* Replaced; fs::perms Expected; } Cases[] = {
		// The owner's write bit comes with the bits of the file replaced.
		{ "kept", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write },
		// A link's target lends nothing: the new file keeps the bits it was made with.
		{ "link", fs::perms::owner_read | fs::perms::owner_write },
		{ "none", fs::perms::owner_read | fs::perms::owner_write },
	};
	for (const Case& C : Cases)
	{
		std::error_code E;
		// NoReplace refuses an existing name, so the file of the round before has to go first.
		fs::remove(T / "new", E);
		plat::FsFile* F = plat::FsOpen(T.Wide("new").c_str(), plat::FS_Write | plat::FS_NoReplace | plat::FS_NoFollow);
		ASSERT_NE(F, nullptr);
		// Sets known starting bits, so the expected values do not hang on the umask. For "kept",
		// 0460 with the owner's write bit added gives 0660.
		fs::permissions(T / "new", fs::perms::owner_read | fs::perms::owner_write);
		EXPECT_TRUE(plat::FsKeepPermissions(F, T.Wide(C.Replaced).c_str())) << C.Replaced;
		EXPECT_TRUE(plat::FsClose(F));
		EXPECT_EQ(fs::status(T / "new").permissions() & fs::perms::all, C.Expected) << C.Replaced;
	}
	EXPECT_EQ(fs::status(T / "victim").permissions() & fs::perms::all, fs::perms::owner_read);
}
