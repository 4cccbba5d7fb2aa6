#include "SndOptionsFolder.h"
#include "SndTestSupport.h"
#include "sound/SndOptions.h"

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace
{
class SndOptionsTest : public SndTest
{
protected:
	void WriteIni(const std::string& Text) { Options.Write(Text); }
	std::string ReadIni() { return Options.Read(); }
	SndOptionsFolder Options;
	const std::string& Folder = Options.Folder;
	const std::string& Ini = Options.Ini;
};

TEST_F(SndOptionsTest, NoneInAnyCaseIsAbsentAndEmptyIsPresent)
{
	WriteIni("[Options]\r\nA=none\r\nB=NONE\r\nC=\r\nD= 44100 \r\n[Other]\r\nE=1\r\n");
	SND_fn_vInitOptions();
	struct Case
	{
		const char* Section;
		const char* Key;
		bool Present;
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
	SND_fn_vSetOptions("Sound Manager Options", "NB_AUDIBLE_VOICES", "32");
	SND_fn_vSetOptions("Sound Manager Options", "OTHER", "1");
	EXPECT_EQ(ReadIni(), "[Sound Manager Options]\r\nNB_AUDIBLE_VOICES=32\r\nOTHER=1\r\n[Renderer DS3D Options]\r\n"
						 "DS3D_CACHE_SIZE=2097152\r\n");
	EXPECT_EQ(SND_fn_lGetOptionsIntWithDefault("Sound Manager Options", "NB_AUDIBLE_VOICES", 20), 32);
	EXPECT_TRUE(SndReports().empty());
}

TEST_F(SndOptionsTest, AReadOnlyFileKeepsTheDefaultAndReportsTheWrite)
{
	WriteIni("[Options]\r\n");
	chmod(Ini.c_str(), 0444);
	SND_fn_vInitOptions();
	EXPECT_EQ(SND_fn_lGetOptionsIntWithDefault("Sound Manager Options", "NB_AUDIBLE_VOICES", 20), 20);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Cannot change options in AURO.INI (check if file has write access)."), 1);
	EXPECT_EQ(ReadIni(), "[Options]\r\n");
}

TEST_F(SndOptionsTest, SupervisorSwitchLooksForTheDebugModule)
{
	WriteIni("[Options]\r\nSUPERVISOR_ON_OFF=on\r\n");
	SND_fn_vInitOptions();
	EXPECT_TRUE(SND_fn_bIsSupervisorOn());
	EXPECT_EQ(SND_fn_vGetHModuleDbg(), nullptr);
	EXPECT_EQ(CountReports(SND_ERR_LOAD_DLL, Folder + "\\SNDdbgV.DLL"), 1);
	std::ofstream(Folder + "/SNDdbgV.DLL") << "x";
	SND_fn_vInitOptions();
	EXPECT_NE(SND_fn_vGetHModuleDbg(), nullptr);
	SND_fn_vDesInitOptions();
	EXPECT_EQ(SND_fn_vGetHModuleDbg(), nullptr);
}
} // namespace
