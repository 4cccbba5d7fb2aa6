/*
 * Runs the options code against a real AURO.INI in a folder owned by the fixture. A test puts text
 * in the file, calls SND_fn_vInitOptions to have it read, then checks what the getters answer or
 * the exact bytes left in the file after a set or a defaulted get. The setters' results are not
 * looked at, so failed writes are seen through the reports instead. The last test follows the
 * supervisor switch, whose state outlasts a single init.
 */
#include "SndOptionsFolder.h"
#include "SndTestSupport.h"
#include "sound/SndOptions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
class SndOptionsTest : public SndTest
{
protected:
	void WriteIni(const std::string& Text) { Options.Write(Text); }
	std::string ReadIni() { return Options.Read(); }
	SndOptionsFolder Options;
	// Both references point into Options, which must stay declared above them because members are
	// initialised in declaration order.
	const std::string& Folder = Options.Folder;
	const std::string& Ini = Options.Ini;
};

TEST_F(SndOptionsTest, NoneInAnyCaseIsAbsentAndEmptyIsPresent)
{
	// The blanks around 44100 are not part of the value, and "C=" gives an empty value that still
	// counts as present. E sits under [Other], so a search of [Options] has to end at the next
	// section header.
	WriteIni("[Options]\r\nA=none\r\nB=NONE\r\nC=\r\nD= 44100 \r\n[Other]\r\nE=1\r\n");
	SND_fn_vInitOptions();
	struct Case
	{
		const char* Section;
		const char* Key;
		bool Present;
		// What Out must hold even when the answer is false: the file's own spelling of none if the
		// key has a line, and "None" if no line was found.
		const char* Value;
	} Cases[] = {
		{"Options", "A", false, "none"},
		{"Options", "B", false, "NONE"},
		{"Options", "C", true, ""},
		{"options", "d", true, "44100"},
		{"Options", "E", false, "None"}, // in another section
		{"Missing", "A", false, "None"},
	};
	for (const Case& C : Cases)
	{
		char Out[64];
		EXPECT_EQ(SND_fn_bGetOptions(C.Section, C.Key, Out, sizeof Out), C.Present) << C.Key;
		EXPECT_STREQ(Out, C.Value) << C.Key;
	}
	// Three bytes leave room for two characters and the terminator, so 44100 is cut to 44.
	char Small[3];
	SND_fn_bGetOptions("Options", "D", Small, sizeof Small);
	EXPECT_STREQ(Small, "44");
}

TEST_F(SndOptionsTest, DefaultsAreWrittenBackIntoTheirSection)
{
	SND_fn_vInitOptions(); // no file yet: every key is absent
	EXPECT_EQ(SND_fn_lGetOptionsIntWithDefault("Sound Manager Options", "NB_AUDIBLE_VOICES", 20), 20);
	EXPECT_EQ(ReadIni(), "[Sound Manager Options]\r\nNB_AUDIBLE_VOICES=20\r\n");
	SND_fn_vSetOptions("Renderer DS3D Options", "DS3D_CACHE_SIZE", "2097152");
	// The existing key is changed in place, and OTHER is added to the end of its own section
	// although another section already follows it.
	SND_fn_vSetOptions("Sound Manager Options", "NB_AUDIBLE_VOICES", "32");
	SND_fn_vSetOptions("Sound Manager Options", "OTHER", "1");
	EXPECT_EQ(ReadIni(), "[Sound Manager Options]\r\nNB_AUDIBLE_VOICES=32\r\nOTHER=1\r\n[Renderer DS3D Options]\r\n"
						 "DS3D_CACHE_SIZE=2097152\r\n");
	// The value just set is read back without another init, so 32 wins over the default of 20.
	EXPECT_EQ(SND_fn_lGetOptionsIntWithDefault("Sound Manager Options", "NB_AUDIBLE_VOICES", 20), 32);
	EXPECT_TRUE(SndReports().empty());
}

TEST_F(SndOptionsTest, AReadOnlyFileKeepsTheDefaultAndReportsTheWrite)
{
	WriteIni("[Options]\r\n");
	// The text stays readable, so only writing back the missing key can fail.
	chmod(Ini.c_str(), 0444);
	SND_fn_vInitOptions();
	EXPECT_EQ(SND_fn_lGetOptionsIntWithDefault("Sound Manager Options", "NB_AUDIBLE_VOICES", 20), 20);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Cannot change options in AURO.INI (check if file has write access)."), 1);
	EXPECT_EQ(ReadIni(), "[Options]\r\n");
}

// Links planted at the name a temporary beside the file would take and at the
// options file itself: the write replaces the options file's name with a plain
// file and never writes into what either link points at, nor leaves a temporary.
TEST_F(SndOptionsTest, AWriteNeverGoesThroughAPlantedLink)
{
	const std::string AtTemporary = Folder + "/kept-by-the-temporary";
	const std::string AtTarget = Folder + "/kept-by-the-target";
	std::ofstream(AtTemporary, std::ios::binary) << "not options";
	std::ofstream(AtTarget, std::ios::binary) << "[Options]\r\nKEPT=1\r\n";
	ASSERT_EQ(symlink(AtTemporary.c_str(), (Ini + ".new").c_str()), 0);
	ASSERT_EQ(symlink(AtTarget.c_str(), Ini.c_str()), 0);
	// Reading does follow the link, which is how KEPT=1 gets from the target into the text of the
	// new file.
	SND_fn_vInitOptions();
	SND_fn_vSetOptions("Sound Manager Options", "NB_AUDIBLE_VOICES", "32");
	EXPECT_TRUE(SndReports().empty());

	EXPECT_EQ(SndOptionsFolder::ReadFile(AtTemporary), "not options");
	EXPECT_EQ(SndOptionsFolder::ReadFile(AtTarget), "[Options]\r\nKEPT=1\r\n");
	struct stat St;
	// lstat looks at the name itself. stat would follow a remaining link to a regular file and
	// pass either way.
	ASSERT_EQ(lstat(Ini.c_str(), &St), 0);
	EXPECT_TRUE(S_ISREG(St.st_mode)) << "the link at the options file is replaced, not followed";
	EXPECT_EQ(ReadIni(), "[Options]\r\nKEPT=1\r\n[Sound Manager Options]\r\nNB_AUDIBLE_VOICES=32\r\n");
	std::vector<std::string> Names;
	for (const auto& Entry : std::filesystem::directory_iterator(Folder))
		Names.push_back(Entry.path().filename().string());
	std::sort(Names.begin(), Names.end());
	EXPECT_EQ(Names, (std::vector<std::string>{"AURO.INI", "AURO.INI.new", "kept-by-the-target", "kept-by-the-temporary"}));
}

TEST_F(SndOptionsTest, SupervisorSwitchLooksForTheDebugModule)
{
	WriteIni("[Options]\r\nSUPERVISOR_ON_OFF=on\r\n");
	SND_fn_vInitOptions();
	EXPECT_TRUE(SND_fn_bIsSupervisorOn());
	EXPECT_EQ(SND_fn_vGetHModuleDbg(), nullptr);
	EXPECT_EQ(CountReports(SND_ERR_LOAD_DLL, Folder + "\\SNDdbgV.DLL"), 1);
	// One letter of content is enough for a non-null handle, so the test needs no real module.
	std::ofstream(Folder + "/SNDdbgV.DLL") << "x";
	SND_fn_vInitOptions();
	EXPECT_NE(SND_fn_vGetHModuleDbg(), nullptr);
	SND_fn_vDesInitOptions();
	EXPECT_EQ(SND_fn_vGetHModuleDbg(), nullptr);

	// Once on, the switch stays on for a file that no longer names it, until cleared.
	WriteIni("[Options]\r\n");
	// With the module gone again, the report is the proof that a search took place, and so that
	// the switch is still on.
	std::filesystem::remove(Folder + "/SNDdbgV.DLL");
	SndReports().clear();
	SND_fn_vInitOptions();
	EXPECT_EQ(CountReports(SND_ERR_LOAD_DLL, Folder + "\\SNDdbgV.DLL"), 1);
	SND_fn_vDesInitOptions();
	// With the switch cleared, the next init searches for nothing: no handle and no report.
	SND_fn_vClearSupervisorSwitch();
	SndReports().clear();
	SND_fn_vInitOptions();
	EXPECT_EQ(SND_fn_vGetHModuleDbg(), nullptr);
	EXPECT_TRUE(SndReports().empty());
}
} // namespace
