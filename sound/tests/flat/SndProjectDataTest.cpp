/*
 * Checks the tables that a sound project supplies and the entries whose names end in Tool. Most
 * tables are built here as raw rows of bytes, handed to a setter and then queried by id. The
 * tables are global, so the plain fixture clears them before and after each test. Tests that need
 * a running manager or a loaded bank build on SndEngineTest instead, and the same reverb call is
 * tried both without and with the manager.
 */
#include "SndEngineFixture.h"
#include "sound/SndProjectData.h"
#include "sound/SndProjectTables.h"
#include "sound/SndToolEntries.h"

#include <cstring>

namespace
{
// Makes one zeroed row per id and copies the id into its first four bytes in the machine's byte
// order. For {7, 9, 7} the ids land at 0, RowSize and 2 * RowSize. RowSize must be at least 4, or
// a copy would run into the next row or past the end.
std::vector<uint8_t> Rows(uint32_t RowSize, const std::vector<uint32_t>& Ids)
{
	std::vector<uint8_t> Out(RowSize * Ids.size(), 0);
	for (size_t i = 0; i < Ids.size(); ++i)
		std::memcpy(&Out[i * RowSize], &Ids[i], 4);
	return Out;
}
} // namespace

// Each test starts with the tables of no project.
class SndProjectDataTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		// Rows left by an earlier test would otherwise answer the lookups of this one.
		SND_fn_vClearProjectTables();
	}
	void TearDown() override
	{
		// Runs before the base tear-down, the reverse of the order in SetUp.
		SND_fn_vClearProjectTables();
		SndTest::TearDown();
	}
};

TEST_F(SndProjectDataTest, PlatformTableAnswersByNameAndIndex)
{
	struct Case
	{
		const char* Name;
		int32_t Index;
	};
	// Names match in any letter case but only in full: "cona" gives 2, while "PC " with its
	// trailing space and the empty name give 7, the answer for an unknown name.
	for (const Case& C : {Case{"PC", 0}, Case{"cona", 2}, Case{"cond", 4}, Case{"PC ", 7}, Case{"", 7}})
		EXPECT_EQ(SND_fn_lGetPlatformIndex(C.Name), C.Index) << C.Name;
	EXPECT_STREQ(SND_fn_szGetPlatformName(1), "CONB");
	// An index without a name gives an empty string and not null, which EXPECT_STREQ would tell
	// apart.
	EXPECT_STREQ(SND_fn_szGetPlatformName(5), "");
	EXPECT_EQ(SND_fn_lGetPlatformWord(1), 64u);
	EXPECT_EQ(SND_fn_lGetPlatformWord(3), 32u);
	EXPECT_EQ(SND_fn_lGetPlatformWord(-1), 0u);
}

TEST_F(SndProjectDataTest, TablesAreLookedUpByTheirFirstWord)
{
	// Id 7 stands in rows 0 and 2, so the lookup has two candidates and the test can see which one
	// it takes.
	const std::vector<uint8_t> Reverb = Rows(SND_C_REVERB_ROW, {7, 9, 7});
	const std::vector<uint8_t> Occlusion = Rows(SND_C_OCCLUSION_ROW, {3});
	ASSERT_TRUE(SND_fn_bSetReverbTable(Reverb.data(), 3));
	ASSERT_TRUE(SND_fn_bSetOcclusionMaterialTable(Occlusion.data(), 1));
	const uint8_t* First = SND_fn_pstFindReverbEffect(7);
	ASSERT_NE(First, nullptr);
	// The first row of a repeated id, from the engine's own copy.
	EXPECT_EQ(First, SND_fn_pGetTableRowData(SND_C_REVERB_ROW));
	EXPECT_NE(SND_fn_pstFindReverbEffect(9), nullptr);
	EXPECT_EQ(SND_fn_pstFindReverbEffect(8), nullptr);
	EXPECT_NE(SND_fn_pstFindOcclusionMaterial(3), nullptr);
	// 7 is an id of the reverb table only, which shows that the two tables are searched
	// separately.
	EXPECT_EQ(SND_fn_pstFindOcclusionMaterial(7), nullptr);
	// A null table of no rows empties the old one, so id 7, found above, is gone.
	SND_fn_bSetReverbTable(nullptr, 0);
	EXPECT_EQ(SND_fn_pstFindReverbEffect(7), nullptr);
}

TEST_F(SndProjectDataTest, ObstructionFactorNeverSetIsReportedAsTooOld)
{
	// An unset factor still answers 0; it is the report that tells the caller the value was never
	// supplied.
	EXPECT_EQ(SND_fn_fGetObstructionFactor(), 0.0f);
	EXPECT_EQ(CountReports(15, "Project is too old, cannot retrieve Obstruction factor"), 1);
	SndReports().clear();
	// 0.25 is exact in binary, so the plain comparison below holds.
	SND_fn_vSetObstructionFactor(0.25f);
	EXPECT_EQ(SND_fn_fGetObstructionFactor(), 0.25f);
	EXPECT_TRUE(SndReports().empty());
}

TEST_F(SndProjectDataTest, TrackLevelsAreKeptPerKnownChannel)
{
	std::vector<uint8_t> Channels(SND_C_CHANNEL_ROW, 0);
	// Copies five letters without a terminator; the zeroed row supplies it.
	std::memcpy(Channels.data(), "Music", 5);
	const uint32_t Id = 12;
	// A channel row begins with its name, so the id lies behind it at byte 256.
	std::memcpy(&Channels[256], &Id, 4);
	ASSERT_TRUE(SND_fn_bSetChannelTable(Channels.data(), 1));
	SND_fn_vFadeMTTTrackTool(SndRealFromInt(-6), SND_C_REAL_ONE, 0, 2, Id);
	EXPECT_EQ(SND_fn_rGetMTTTrackVolumeTool(2, Id), SndRealFromInt(-6));
	// Setting track 2 made room for tracks 0 to 2. Track 0 was never set and answers 0 without a
	// report, while track 3 below is refused with one.
	EXPECT_EQ(SND_fn_rGetMTTTrackVolumeTool(0, Id), 0);
	EXPECT_TRUE(SndReports().empty());
	// The index equal to the table's count is past it.
	EXPECT_EQ(SND_fn_rGetMTTTrackVolumeTool(3, Id), 0);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid track Id."), 1);
	// Unknown channels keep nothing; a new table forgets the old levels.
	SND_fn_vFadeMTTTrackTool(SndRealFromInt(-3), 0, 0, 0, 99);
	EXPECT_EQ(SND_fn_rGetMTTTrackVolumeTool(0, 99), 0);
	// The same rows set again still count as a new table: the level of -6 is lost, and index 2 is
	// now out of range.
	ASSERT_TRUE(SND_fn_bSetChannelTable(Channels.data(), 1));
	SndReports().clear();
	EXPECT_EQ(SND_fn_rGetMTTTrackVolumeTool(2, Id), 0);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid track Id."), 1) << "the new table is empty";
}

TEST_F(SndProjectDataTest, EntriesAnswerTheirFailureBeforeTheManagerStarts)
{
	EXPECT_FALSE(SND_fn_bIsEAXAvailableTool());
	// The call returns nothing, so the report is the only sign that it was refused.
	SND_fn_vSetReverbEffectTool(3);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Cannot set effect until Renderer has been initialized."), 1);
	EXPECT_EQ(SND_fn_lGetVoiceCountTool(), 0);
	EXPECT_FALSE(SND_fn_bReInitVoicesTool());
	EXPECT_FALSE(SND_fn_bSetVoicePositionTool(nullptr, 0));
}

// Needs the started engine because a texture's resource comes out of a loaded bank.
class SndSoundTextureTest : public SndEngineTest
{
};

TEST_F(SndSoundTextureTest, TextureResourceFollowsItsBank)
{
	ASSERT_TRUE(Started);
	ASSERT_TRUE(LoadBankProject());
	std::vector<uint8_t> Row(SND_C_TEXTURE_ROW, 0);
	const uint32_t Texture = 4, Sample = 0x00050001;
	const float Speed = 2.5f;
	// The texture id goes to byte 0, the sample id to byte 4 and the reference speed to byte 12;
	// the rest of the row stays zero.
	std::memcpy(&Row[0], &Texture, 4);
	std::memcpy(&Row[4], &Sample, 4);
	std::memcpy(&Row[12], &Speed, 4);
	ASSERT_TRUE(SND_fn_bSetSoundTextureTable(Row.data(), 1));
	const SndSoundTexture* T = SND_fn_pstFindSoundTexture(Texture);
	ASSERT_NE(T, nullptr);
	// The row can be found before its bank is loaded, with its speed but without a resource.
	EXPECT_EQ(T->Resource, nullptr);
	EXPECT_EQ(T->ReferenceSpeed, Speed);
	SndWriterBank Bank;
	SND_fn_vBankAddSample(Bank, Sample, SndTestTone(440, 64));
	WriteBank("Surfaces", Bank);
	ASSERT_TRUE(SND_fn_bLoadBank("Surfaces"));
	// Two null pointers would also compare equal, so the next check rules that out.
	EXPECT_EQ(SND_fn_pstFindSoundTexture(Texture)->Resource, SND_fn_pstGetResFromEdIdSnd(Sample));
	EXPECT_NE(SND_fn_pstFindSoundTexture(Texture)->Resource, nullptr);
	ASSERT_TRUE(SND_fn_bUnloadBank("Surfaces"));
	// The row survives the unload, but it no longer points at a resource of the bank that went.
	EXPECT_EQ(SND_fn_pstFindSoundTexture(Texture)->Resource, nullptr);
	EXPECT_EQ(SND_fn_pstFindSoundTexture(5), nullptr);
}

class SndToolEntriesTest : public SndEngineTest
{
};

TEST_F(SndToolEntriesTest, EntriesReachTheStartedManagerAndRenderer)
{
	ASSERT_TRUE(Started);
	SND_fn_vSetReverbEffectTool(0);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Cannot set effect until Renderer has been initialized."), 0);
	EXPECT_TRUE(SND_fn_bSetGlobalPitchTool(SND_C_REAL_ONE));
	EXPECT_EQ(SND_fn_lGetOutputRateTool(), SND_fn_rGetSoundManager().GetOutputRate());
	EXPECT_NE(SND_fn_lGetOutputRateTool(), 0u);
	// A voice count of 0 in the options is told to the one who asks.
	const int32_t Voices = SND_fn_lGetVoiceCountTool();
	EXPECT_GT(Voices, 0);
	SND_fn_lSetVoiceCountTool(0);
	// The getter passes the 0 on together with a report and puts no default in its place.
	EXPECT_EQ(SND_fn_lGetVoiceCountTool(), 0);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Number of voices is set to \"0\" in your .ini file!"), 1);
	// Restores the count read at the start, so the test ends with the option as it found it.
	SND_fn_lSetVoiceCountTool(Voices);
	EXPECT_EQ(SND_fn_lGetVoiceCountTool(), Voices);
}
