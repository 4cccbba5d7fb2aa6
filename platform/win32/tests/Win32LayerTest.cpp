/*
 * Checks the layer's helpers for text, paths, settings files, file handles, starting programs and
 * memory, mostly by comparing exact results for fixed input. Text is UTF-16 on the plat side and
 * UTF-8 towards the host, with ToUtf8 and FromUtf8 between them. Tests that need files make their
 * own temporary folder. The memory test depends on its order: it writes, prefaults, checks the
 * contents and only then gives the block back with its size.
 */
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include "Win32TestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using win32test::TempFolder;

TEST(Win32Layer, Utf8RoundTripsAndRepairsBadInput)
{
	const std::u16string Texts[] = { u"plain", u"caf\u00e9", u"\u20ac and \U0001F600", u"" };
	for (const std::u16string& T : Texts)
		EXPECT_EQ(plat::FromUtf8(plat::ToUtf8(T.c_str()).c_str()), T);
	EXPECT_EQ(plat::FromUtf8("a\xff" "b"), u"a\uFFFDb");
	// A three-byte form cut off after two bytes gives one replacement character, not one for each
	// byte.
	EXPECT_EQ(plat::FromUtf8("\xe2\x82"), u"\uFFFD");
	// Overlong forms and surrogate halves are refused, so no zero hides in a text.
	EXPECT_EQ(plat::FromUtf8("a\xc0\x80" "b"), u"a\uFFFDb");
	// Decoded without a check, these bytes would give 0x2F, a slash, in a longer form than needed.
	EXPECT_EQ(plat::FromUtf8("\xe0\x80\xaf"), u"\uFFFD");
	EXPECT_EQ(plat::FromUtf8("\xf0\x80\x80\xaf"), u"\uFFFD");
	EXPECT_EQ(plat::FromUtf8("\xed\xa0\x80"), u"\uFFFD");
	// U+0080 is the smallest value that needs two bytes, and U+FFFD written out properly is valid
	// text: both must pass the checks unchanged.
	EXPECT_EQ(plat::FromUtf8("\xc2\x80\xef\xbf\xbd"), u"\u0080\uFFFD");
	EXPECT_EQ(plat::HostPath(u"..\\Save\\a.sav"), "../Save/a.sav");
}

TEST(Win32Layer, CommandLineQuotesArgumentsWithBlanks)
{
	const char* Argv[] = { "/opt/g/Glasshollow3", "-log", "INI=my file.ini" };
	EXPECT_EQ(plat::CommandLineFromArgs(3, Argv), u"/opt/g/Glasshollow3 -log \"INI=my file.ini\"");
}

TEST(Win32Layer, AbsolutePathResolvesDotsTextually)
{
	EXPECT_EQ(plat::AbsolutePath(u"/game/System/../Save/./x.sav"), u"/game/Save/x.sav");
	// Going up from the root stays at the root.
	EXPECT_EQ(plat::AbsolutePath(u"/../.."), u"/");
	EXPECT_EQ(plat::AbsolutePath(u"\\game\\Data\\"), u"/game/Data/");
}

TEST(Win32Layer, ProfileStringsReadLatin1AndUtf16Files)
{
	TempFolder T;
	{
		std::ofstream F(T.Path + "/s.ini", std::ios::binary);
		F << "; comment\r\n[Other]\r\nKey=wrong\r\n[localization]\r\n Language = fra\r\nKeyboard=\"Azerty\"\r\nCount=42\r\nBig=99999999999\r\n";
	}
	const std::u16string File = T.Wide("s.ini");
	// Section and key are found without regard to letter case, and the blanks around the key and
	// value are dropped.
	EXPECT_EQ(plat::GetProfileString(u"Localization", u"language", u"int", File.c_str()), u"fra");
	EXPECT_EQ(plat::GetProfileString(u"Localization", u"Keyboard", u"", File.c_str()), u"Azerty");
	EXPECT_EQ(plat::GetProfileString(u"Localization", u"Missing", u"dflt", File.c_str()), u"dflt");
	EXPECT_EQ(plat::GetProfileInt(u"Localization", u"Count", 0, File.c_str()), 42);
	// A number too large for an int stops at the largest one, 2147483647, instead of wrapping.
	EXPECT_EQ(plat::GetProfileInt(u"Localization", u"Big", 0, File.c_str()), 0x7fffffff);
	// The value "fra" does not start with a number, so the default is returned.
	EXPECT_EQ(plat::GetProfileInt(u"Localization", u"Language", 7, File.c_str()), 7);
	EXPECT_EQ(plat::GetProfileString(u"A", u"B", u"none", T.Wide("missing.ini").c_str()), u"none");
	{
		std::ofstream F(T.Path + "/w.ini", std::ios::binary);
		// FF FE marks little-endian UTF-16, so AC 20 is U+20AC. The text is full of zero bytes,
		// which is why its length comes from sizeof, less the zero that ends the literal.
		const char Bytes[] = "\xff\xfe[\0S\0]\0\n\0K\0=\0\xac\x20\n\0";
		F.write(Bytes, sizeof(Bytes) - 1);
	}
	EXPECT_EQ(plat::GetProfileString(u"S", u"K", u"", T.Wide("w.ini").c_str()), u"\u20ac");
}

TEST(Win32Layer, FilesOpenCreateAppendAndRefuseDirectories)
{
	TempFolder T;
	const std::u16string Name = T.Wide("f.bin");
	plat::FsFile* F = plat::FsOpen(Name.c_str(), plat::FS_Write | plat::FS_Create | plat::FS_Truncate);
	ASSERT_NE(F, nullptr);
	EXPECT_EQ(plat::FsWrite(F, "abc", 3), 3);
	EXPECT_TRUE(plat::FsClose(F));
	F = plat::FsOpen(Name.c_str(), plat::FS_Write | plat::FS_Append);
	EXPECT_EQ(plat::FsWrite(F, "de", 2), 2);
	plat::FsClose(F);
	F = plat::FsOpen(Name.c_str(), plat::FS_Read);
	ASSERT_NE(F, nullptr);
	EXPECT_EQ(plat::FsSize(F), 5);
	char Buf[8] = {};
	// Eight bytes are asked for and five exist; the zeros left in Buf end the string.
	EXPECT_EQ(plat::FsRead(F, Buf, 8), 5);
	EXPECT_EQ(std::string(Buf), "abcde");
	plat::FsClose(F);
	EXPECT_EQ(plat::FsOpen(Name.c_str(), plat::FS_Write | plat::FS_NoReplace), nullptr);
	// A folder is never opened as a file, for reading or writing.
	EXPECT_EQ(plat::FsOpen(plat::FromUtf8(T.Path.c_str()).c_str(), plat::FS_Read), nullptr);
	EXPECT_EQ(plat::FsOpen(plat::FromUtf8(T.Path.c_str()).c_str(), plat::FS_Write), nullptr);
	EXPECT_TRUE(plat::FsDeleteFile(Name.c_str()));
	EXPECT_FALSE(plat::FsFileExists(Name.c_str()));
}

TEST(Win32Layer, ShellOpensOnlyWebAddressesAndExistingFiles)
{
	// Nothing is started for these: the checks refuse them first.
	EXPECT_FALSE(plat::OpenWithShell(u""));
	EXPECT_FALSE(plat::OpenWithShell(u"javascript:alert(1)"));
	EXPECT_FALSE(plat::OpenWithShell(u"file:///etc/passwd"));
	EXPECT_FALSE(plat::OpenWithShell(u"/no/such/file.txt"));
	const char* Empty[] = { "", nullptr };
	EXPECT_FALSE(plat::SpawnDetached(Empty));
	const char* Missing[] = { "/no/such/program", nullptr };
	// Although the program would run detached, a failure to start it still reaches the caller.
	EXPECT_FALSE(plat::SpawnDetached(Missing));
}

TEST(Win32Layer, MemoryComesIn64KBlocks)
{
	void* P = plat::VirtualAlloc64K(100000);
	ASSERT_NE(P, nullptr);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(P) % 65536, 0u);
	static_cast<char*>(P)[99999] = 1;
	// Prefaulting is only a hint: what was written stays, the rest stays zero.
	plat::PrefaultMemory(P, 100000);
	plat::PrefaultMemory(nullptr, 0);
	EXPECT_EQ(static_cast<char*>(P)[99999], 1);
	// This byte was never written, so it shows that prefaulting leaves fresh memory zero.
	EXPECT_EQ(static_cast<char*>(P)[4096], 0);
	plat::VirtualFree64K(P, 100000);
	EXPECT_GT(plat::PageSize(), 0u);
	// Large-page memory starts on a 2 MB boundary, and goes back in pieces.
	const size_t Bytes = size_t(3) << 20;
	char* L = static_cast<char*>(plat::VirtualAllocLargePages(Bytes));
	ASSERT_NE(L, nullptr);
	EXPECT_EQ(plat::LargePageSize(), size_t(2) << 20);
	EXPECT_EQ(reinterpret_cast<uintptr_t>(L) % plat::LargePageSize(), 0u);
	L[0] = 1;
	L[Bytes - 1] = 2;
	// Gives back just the first 64 KB. The rest must stay usable until it is freed below from the
	// address where this piece ended.
	plat::VirtualFree64K(L, 65536);
	EXPECT_EQ(L[Bytes - 1], 2);
	plat::VirtualFree64K(L + 65536, Bytes - 65536);
	// A size that wraps when rounded is refused.
	EXPECT_EQ(plat::VirtualAllocLargePages(~size_t(0) - 100), nullptr);
	EXPECT_EQ(plat::VirtualAlloc64K(~size_t(0) - 100), nullptr);
}
