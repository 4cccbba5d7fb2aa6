// The binary project: a good load, and every corrupted header refused with its report.
#include "SndEngineFixture.h"
#include "sound/SndProjectTables.h"

namespace
{
class SndProjectTest : public SndEngineTest
{
protected:
	// Writes V lowest byte first, whatever the machine's own order: 0x00120011 becomes 11 00 12
	// 00. F must already reach At + 4, because nothing here grows it.
	static void Put(std::vector<uint8_t>& F, size_t At, uint32_t V)
	{
		for (int i = 0; i < 4; ++i)
			F[At + i] = static_cast<uint8_t>(V >> (8 * i));
	}
};

TEST_F(SndProjectTest, ProjectLoadsIntoMapModeWithItsDefaults)
{
	ASSERT_TRUE(Started);
	ASSERT_TRUE(LoadTestProject());
	EXPECT_EQ(SND_fn_lGetLoadMode(), SND_LOAD_MAP);
	EXPECT_FALSE(SND_fn_bIsProjectLocalised());
	EXPECT_TRUE(SND_fn_bIsMapsStarted());
	EXPECT_EQ(SND_fn_ulGetProjectParameter(1), 4u);
	SndRollOff R;
	SND_fn_vGetDefaultRollOff(&R);
	// Distances are in fixed point with 65536 to the unit, so these two are 5 and -1.
	EXPECT_EQ(R.DistSatur, 5 * 65536);
	EXPECT_EQ(R.DistLimit, -65536);
	EXPECT_EQ(SND_fn_ulParseEngineVersion("18.18.0"), SND_C_ENGINE_VERSION);
	EXPECT_TRUE(SND_fn_bUnloadBinaryProject());
	EXPECT_FALSE(SND_fn_bIsProjectLoaded());
	// Without a project there is no mode to give, and -1 stands for that.
	EXPECT_EQ(SND_fn_lGetLoadMode(), -1);
	EXPECT_EQ(CountReports(8, "ERROR: Project has not been initialized yet."), 1);
}

TEST_F(SndProjectTest, NamesAndLanguage)
{
	// Two limits have separate reports: 33 letters are too long for a filename, 37 for a project
	// name.
	const std::string Name33(33, 'p');
	EXPECT_FALSE(SND_fn_bLoadBinaryProject(Name33.c_str()));
	EXPECT_EQ(CountReports(8, "ERROR: Filename is too long."), 1);
	EXPECT_FALSE(SND_fn_bLoadBinaryProject(std::string(37, 'p').c_str()));
	EXPECT_EQ(CountReports(12, "ERROR: Project name length is too long."), 1);
	std::vector<uint8_t> Localised = SND_fn_aBuildProjectFile(5.0f, {});
	// The word at byte 16 marks the project as localised. The same file is refused until a
	// language is set and loads afterwards.
	Put(Localised, 16, 1);
	WriteFile("Local.SP0", Localised);
	EXPECT_FALSE(SND_fn_bLoadBinaryProject("Local"));
	EXPECT_EQ(CountReports(13, "ERROR: This project is localised and you have not set any language."), 1);
	SND_fn_vSetCurrentLanguage("en");
	EXPECT_TRUE(SND_fn_bLoadBinaryProject("Local"));
	// The load mode is compared without regard to case.
	std::vector<uint8_t> Lower = SND_fn_aBuildProjectFile(5.0f, {});
	// The mode fills four characters at byte 8, padded with a space, so all four are replaced.
	std::memcpy(&Lower[8], "map ", 4);
	WriteFile("Lower.SP0", Lower);
	EXPECT_TRUE(SND_fn_bLoadBinaryProject("Lower"));
}

TEST_F(SndProjectTest, CorruptedProjectsAreRefusedWithTheirReport)
{
	// The loop copies this file for each case, so the damage of one case never reaches the next.
	const std::vector<uint8_t> Good = SND_fn_aBuildProjectFile(5.0f, {"MAPS.SM0"});
	struct Case
	{
		const char* What;
		size_t At;
		// A version keeps its first number in the upper half: 0x00120011 is 0x12 = 18 and 0x11 =
		// 17. The short header case writes the current version, so that its cut to 100 bytes is
		// what gets it refused.
		uint32_t Value;
		int32_t Code;
		const char* Report;
		size_t Keep; // bytes kept of the file, 0: all
	} Cases[] = {
		{"version 18.17", 0, 0x00120011, 13, "ERROR: Obsolete project file; AURO's version and project's version doesn't match.", 0},
		{"name length 31", 4, 31, 13, "ERROR: Obsolete project file; AURO's name length and project's name length doesn't match.", 0},
		{"short header", 0, SND_C_ENGINE_VERSION, 13, "ERROR: Error reading, project file is corrupted.", 100},
		{"data block past the file", 60, 0x7FFFFFFF, 13, "ERROR: Error reading, project file is corrupted.", 0},
		{"data offset past the file", 56, 0x00FFFFFF, 13, "ERROR: Error reading, project file is corrupted.", 0},
		{"reverb rows past the block", 72, 0x01000000, 13, "ERROR: Error reading, a table of the project lies outside its data block.", 0},
		{"channel table offset past the block", 84, 0xFFFFFFF0, 13, "ERROR: Error reading, a table of the project lies outside its data block.", 0},
		{"no SndToc", 108, 0, 13, "ERROR: Error reading, Size of SndToc is 0.", 0},
		{"SndToc past the block", 112, 0x10000, 13, "ERROR: Error reading, the SndToc lies outside the project's data block.", 0},
		{"SndToc counts past the block", 204 + 4, 0x40000000, 13, "ERROR: SndToc runs past the project's data block.", 0},
		{"unknown load mode", 8, 0x584F4F46, 8, "ERROR: Cannot get binary event, load mode is not valid.", 0},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.What);
		std::vector<uint8_t> F = Good;
		// Offset 0 lies inside the block, so it is the row count alone that reaches past it.
		if (C.What == std::string("reverb rows past the block"))
			Put(F, 68, 0);
		// One row gives the table something to place at its offset. A channel row is longer than
		// 256 bytes, so adding its size to 0xFFFFFFF0 in 32 bits would wrap to a small number; a
		// check made that way would let the table through.
		if (C.What == std::string("channel table offset past the block"))
			Put(F, 88, 1);
		Put(F, C.At, C.Value);
		if (C.Keep)
			F.resize(C.Keep);
		WriteFile("Bad.SP0", F);
		// Several cases share a report text, so those of the case before would spoil the counts.
		SndReports().clear();
		EXPECT_FALSE(SND_fn_bLoadBinaryProject("Bad"));
		EXPECT_EQ(CountReports(C.Code, C.Report), 1);
		// This general report comes on top of the specific one, whatever the damage was.
		EXPECT_EQ(CountReports(8, "ERROR: Cannot initialize project."), 1);
		// The reports of the reading name no file: one more names it.
		INT Named = 0;
		// Matches the start and the tail of the text and leaves the path between them open.
		for (const SndReport& R : SndReports())
			Named += R.Detail.find("ERROR: The project file ") == 0 && R.Detail.find("Bad.SP0 cannot be read.") != std::string::npos;
		EXPECT_EQ(Named, 1);
		EXPECT_FALSE(SND_fn_bIsProjectLoaded());
	}
}
} // namespace
