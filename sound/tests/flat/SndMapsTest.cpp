// Sound maps: the fix and a level map, sub-map fixes, direct addressing, and
// maps files whose offsets and sizes do not fit refused with their report.
#include "SndEngineFixture.h"
#include "sound/SndComposite.h"

#include <algorithm>

namespace
{
class SndMapsTest : public SndEngineTest
{
protected:
	void SetUp() override
	{
		SndEngineTest::SetUp();
		ASSERT_TRUE(Started);
		ASSERT_TRUE(LoadTestProject());
	}
	static void Put(std::vector<uint8_t>& F, size_t At, uint32_t V)
	{
		for (int i = 0; i < 4; ++i)
			F[At + i] = static_cast<uint8_t>(V >> (8 * i));
	}
	static uint32_t Get(const std::vector<uint8_t>& F, size_t At)
	{
		return F[At] | F[At + 1] << 8 | F[At + 2] << 16 | static_cast<uint32_t>(F[At + 3]) << 24;
	}
};

TEST_F(SndMapsTest, FixAndLevelMaps)
{
	EXPECT_FALSE(SND_fn_bLoadMap("Level1") && SND_fn_bLoadMap("Fix"));
	EXPECT_EQ(CountReports(8, "ERROR: Cannot load Map Fix, another Map is already loaded."), 1);
	EXPECT_TRUE(SND_fn_bUnloadCurrentMap());
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	EXPECT_TRUE(SND_fn_bLoadMap("fix"));
	ASSERT_TRUE(SND_fn_bLoadMap("Level1"));
	const SndMapState& Fix = SND_fn_stGetMapState(true);
	const SndMapState& Current = SND_fn_stGetMapState(false);
	EXPECT_EQ(Fix.Parts[0].EventCount, 2u);
	EXPECT_EQ(Fix.Parts[0].SubMapFixLoaded, 1u);
	EXPECT_EQ(Current.Parts[0].MapId, 2);
	// The level map's name again reloads nothing; another map replaces it.
	const SndEvent* LevelEvent = SND_fn_hGetSoundEventHandleFromEditorId(SND_fn_ulWriterEditorId(false, 0));
	ASSERT_NE(LevelEvent, nullptr);
	EXPECT_TRUE(SND_fn_bLoadMap("LEVEL1"));
	EXPECT_EQ(SND_fn_hGetSoundEventHandleFromEditorId(SND_fn_ulWriterEditorId(false, 0)), LevelEvent);
	ASSERT_TRUE(SND_fn_bLoadMap("Level2"));
	EXPECT_EQ(Current.Parts[0].MapId, 3);
	EXPECT_STREQ(Current.Name, "Level2");
	// Direct addressing: bit 31 the fix; the index in the low bits; -2 none.
	const SndEvent* Second = SND_fn_pGetBinEvent(SND_fn_ulWriterEditorId(true, 1));
	ASSERT_NE(Second, nullptr);
	EXPECT_EQ(Second->EditorId, SND_fn_ulWriterEditorId(true, 1));
	EXPECT_TRUE(Second->Prepared);
	ASSERT_NE(Second->Resource, nullptr);
	EXPECT_EQ(Second->Resource, SND_fn_pstGetResFromEdIdSnd(SND_fn_ulWriterEditorId(true, 1)));
	EXPECT_TRUE(Second->Resource->Loaded);
	EXPECT_EQ(SND_fn_pGetBinRes(SND_C_NO_EDITOR_ID), nullptr);
	EXPECT_EQ(SND_fn_pGetBinEvent(SND_fn_ulWriterEditorId(true, 7)), nullptr);
	EXPECT_EQ(SND_fn_lGetNumberOfEvents(), 3);
	SndEventHandle List[2];
	EXPECT_FALSE(SND_fn_bGetListOfEvents(List, 2));
	EXPECT_TRUE(SND_fn_bUnloadCurrentMap());
	EXPECT_FALSE(SND_fn_bUnloadCurrentMap());
	EXPECT_EQ(CountReports(8, "ERROR: Cannot unload Map Fix."), 1);
	EXPECT_FALSE(SND_fn_bLoadMap("Nowhere"));
	EXPECT_EQ(CountReports(8, "ERROR: Cannot load map, can't find map in Maps BigFile."), 1);
}

TEST_F(SndMapsTest, CorruptedMapsFilesAreRefused)
{
	const std::vector<uint8_t> Good = SND_fn_aBuildMapsFile(SndTestMaps());
	const size_t Descriptor = SND_C_MAPS_HEADER; // the fix's
	const size_t Block = Get(Good, Descriptor + 8);
	const size_t SubMaps = Block + Get(Good, Block + 20);
	const size_t SubBlocks = SubMaps + Get(Good, SubMaps + 12);
	const size_t References = SubMaps + Get(Good, SubMaps + 4);
	struct Case
	{
		const char* What;
		size_t At;
		uint32_t Value;
		int32_t Code;
		const char* Report;
		size_t AlsoAt = 0; // a second word set to AlsoValue when not 0
		uint32_t AlsoValue = 0;
	} Cases[] = {
		{"version", 0, 0x00120011, 13, "ERROR: Invalid Maps BigFile version number."},
		{"descriptors past the file", 8, 0x10000000, 13, "ERROR: Maps file is corrupted."},
		{"block past the file", Descriptor + 12, 0x7FFFFFF0, 13, "ERROR: Maps file is corrupted."},
		{"block smaller than its header", Descriptor + 12, 8, 13, "ERROR: Maps file is corrupted."},
		{"events past the block", Block + 8, 0x00FFFFFF, 13, "ERROR: Maps file is corrupted."},
		{"resources past the block", Block + 12, 0xFFFFFF00, 13, "ERROR: Maps file is corrupted."},
		{"sub-map lists past the block", SubMaps + 8, 0x01000000, 13, "ERROR: Maps file is corrupted."},
		// Four bytes more than the buffer, still inside the file.
		{"sub-block read larger than its buffer", SubBlocks + 8, Get(Good, SubBlocks + 4) + 4, 13, "ERROR: Maps file is corrupted."},
		{"sub-block past the file", SubBlocks + 12, 0x7FFFFFFF, 13, "ERROR: Maps file is corrupted."},
		{"sub-block of an unknown kind", SubBlocks, 7, 13, "ERROR: Maps file is corrupted."},
		{"sample past its sub-block", References + 4, 0x00FFFFFF, 8, "ERROR: Resource 0 from the group 32768 cannot be loaded."},
		{"no sub-map fix", SubMaps, 5, 8, "ERROR: Cannot find SubMap."},
		{"an empty sub-block holding a sample", SubBlocks + 4, 0, 8, "ERROR: Resource 0 from the group 32768 cannot be loaded.",
			SubBlocks + 8, 0},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.What);
		std::vector<uint8_t> F = Good;
		Put(F, C.At, C.Value);
		if (C.AlsoAt)
			Put(F, C.AlsoAt, C.AlsoValue);
		WriteFile("MAPS.SM0", F);
		// The maps file is read again after a failed load.
		SND_fn_bUnloadBinaryProject();
		ASSERT_TRUE(SND_fn_bLoadBinaryProject("Tessera"));
		SndReports().clear();
		EXPECT_FALSE(SND_fn_bLoadMap("Fix"));
		EXPECT_EQ(CountReports(C.Code, C.Report), 1);
		EXPECT_FALSE(SND_fn_stGetMapState(true).Loaded);
		EXPECT_EQ(SND_fn_stGetMapState(true).Parts[0].MapId, SND_C_NO_MAP);
	}
	// A good file loads after all of them.
	WriteFile("MAPS.SM0", Good);
	SND_fn_bUnloadBinaryProject();
	ASSERT_TRUE(SND_fn_bLoadBinaryProject("Tessera"));
	EXPECT_TRUE(SND_fn_bLoadMap("Fix"));
}

// A maps file cut anywhere fails the load, and one report names the file:
// the reports of its reading do not.
TEST_F(SndMapsTest, AMapsFileCutShortIsNamedOnceByTheLoadItFails)
{
	const std::vector<uint8_t> Good = SND_fn_aBuildMapsFile(SndTestMaps());
	for (const size_t Keep : {size_t{0}, size_t{8}, size_t{SND_C_MAPS_HEADER + 20}, Good.size() / 4, Good.size() / 2})
	{
		SCOPED_TRACE(Keep);
		WriteFile("MAPS.SM0", std::vector<uint8_t>(Good.begin(), Good.begin() + static_cast<std::ptrdiff_t>(Keep)));
		SND_fn_bUnloadBinaryProject();
		ASSERT_TRUE(SND_fn_bLoadBinaryProject("Tessera"));
		SndReports().clear();
		EXPECT_FALSE(SND_fn_bLoadMap("Fix"));
		INT Named = 0;
		for (const SndReport& R : SndReports())
			Named += R.Kind == 13 && R.Detail.find("ERROR: The maps file ") == 0 &&
				R.Detail.find("MAPS.SM0 cannot be read: the map Fix is not loaded.") != std::string::npos;
		EXPECT_EQ(Named, 1);
	}
	// What is not the file's fault names none.
	WriteFile("MAPS.SM0", Good);
	SND_fn_bUnloadBinaryProject();
	ASSERT_TRUE(SND_fn_bLoadBinaryProject("Tessera"));
	SndReports().clear();
	EXPECT_FALSE(SND_fn_bLoadMap("Nowhere"));
	for (const SndReport& R : SndReports())
		EXPECT_EQ(R.Detail.find("ERROR: The maps file "), std::string::npos) << R.Detail;
	EXPECT_TRUE(SND_fn_bLoadMap("Fix"));
}

TEST_F(SndMapsTest, SubMapsChangeOnTheCurrentMap)
{
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	EXPECT_TRUE(SND_fn_bChangeSubMap(SND_C_NO_MAP));
	EXPECT_FALSE(SND_fn_bChangeSubMap(4));
	EXPECT_EQ(CountReports(8, "ERROR: Cannot find SubMap."), 1);
	EXPECT_EQ(SND_fn_stGetMapState(true).Parts[0].CurrentSubMap, SND_C_NO_MAP);
	SND_fn_bUnloadBinaryProject();
	EXPECT_FALSE(SND_fn_bChangeSubMap(4));
	EXPECT_EQ(CountReports(8, "No map is currenlty loaded; cannot change SubMap."), 1);
}
} // namespace

namespace
{
// A localised project: each map's localised part comes from the language
// folder's "MAPS.LM0" and is read again when the language changes.
class SndLocalisedMapsTest : public SndEngineTest
{
protected:
	// A third event makes the fix's localised block larger.
	void WriteLocalised(const std::string& Language, uint32_t Frames, bool ThirdEvent = false)
	{
		std::filesystem::create_directories(Data + Language);
		std::vector<SndWriterMap> Maps = SndTestMaps();
		Maps[0].Samples[0] = SndTestTone(500, Frames);
		if (ThirdEvent)
			Maps[0].Events.push_back({});
		WriteFile(Language + "/MAPS.LM0", SND_fn_aBuildMapsFile(Maps));
	}
	static float FixLocalisedLength()
	{
		const SndMapPart& Part = SND_fn_stGetMapState(true).Parts[SND_C_PART_LOCALISED];
		return Part.ResourceCount ? static_cast<float>(SND_fn_rGetResDuration(&Part.Loaded[0]) / 65536.0) : -1.0f;
	}
};

TEST_F(SndLocalisedMapsTest, LanguageChangeReloadsTheLocalisedParts)
{
	ASSERT_TRUE(Started);
	std::vector<uint8_t> Project = SND_fn_aBuildProjectFile(5.0f, {"MAPS.SM0"});
	Project[16] = 1;
	WriteFile("Tessera.SP0", Project);
	WriteFile("MAPS.SM0", SND_fn_aBuildMapsFile(SndTestMaps()));
	WriteLocalised("fr", 2205);
	WriteLocalised("es", 2205, true);
	WriteLocalised("de", 2205 + 1000);
	SND_fn_vSetCurrentLanguage("fr");
	ASSERT_TRUE(SND_fn_bLoadBinaryProject("Tessera"));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	ASSERT_TRUE(SND_fn_bLoadMap("Level1"));
	EXPECT_NEAR(FixLocalisedLength(), 0.1f, 1e-3f);
	EXPECT_EQ(SND_fn_lGetNumberOfEvents(), 6);
	// A language whose blocks have the sizes of the loaded ones reloads the maps.
	SND_fn_vSetCurrentLanguage("de");
	EXPECT_TRUE(SND_fn_stGetMapState(true).Loaded);
	EXPECT_TRUE(SND_fn_stGetMapState(false).Loaded);
	EXPECT_NEAR(FixLocalisedLength(), 3205.0f / 22050.0f, 1e-3f);
	// Another size cannot go into the kept block: the map is left unloaded.
	SndReports().clear();
	SND_fn_vSetCurrentLanguage("es");
	EXPECT_EQ(CountReports(10, "ERROR: Cannot allocate sufficient memory to load map descriptor."), 1);
	EXPECT_FALSE(SND_fn_stGetMapState(true).Loaded);
}
} // namespace

namespace
{
TEST_F(SndMapsTest, LoadingTheProjectAgainUnloadsTheMapsAndTheirSounds)
{
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	SndEventHandle Loop = SND_fn_hGetSoundEventHandleFromEditorId(SND_fn_ulWriterEditorId(true, 1));
	ASSERT_NE(Loop, nullptr);
	ASSERT_NE(SND_fn_lSendSoundRequest(SND_C_NO_OBJECT, 0, Loop), SND_C_NO_SOUND);
	ASSERT_TRUE(SND_fn_bLoadBinaryProject("Tessera"));
	EXPECT_EQ(SND_fn_lGetActiveSoundCount(), 0);
	EXPECT_FALSE(SND_fn_stGetMapState(true).Loaded);
	EXPECT_TRUE(SND_fn_bLoadMap("Fix"));
}
} // namespace

namespace
{
// The fix with three tones, then a sequence and a shuffled random over them,
// its two events playing the composites.
SndWriterMap CompositeFix()
{
	SndWriterMap Fix{"Fix", true, 1, {SndTestTone(220, 441), SndTestTone(330, 441), SndTestTone(440, 441)}, {}};
	const uint32_t T0 = SND_fn_ulWriterEditorId(true, 0), T1 = SND_fn_ulWriterEditorId(true, 1), T2 = SND_fn_ulWriterEditorId(true, 2);
	SndWriterBank Forms;
	SND_fn_vBankAddSequence(Forms, SND_fn_ulWriterEditorId(true, 3), {{T0, T1, T2}});
	SND_fn_vBankAddRandom(Forms, SND_fn_ulWriterEditorId(true, 4), 0, 0, 1, {{T0, 1}, {T1, 1}, {T2, 1}});
	SND_fn_vMapTakeComposites(Fix, Forms);
	SndWriterEvent Sequence, Random;
	Sequence.Resource = 3;
	Random.Resource = 4;
	Fix.Events = {Sequence, Random};
	return Fix;
}

// The index in the map of the element a composite voice plays now, -1 for none.
int32_t Playing(SndVoiceHandle V)
{
	SndVoiceHandle Child = SND_fn_hGetCompositeChild(V);
	return Child && Child->Resource ? static_cast<int32_t>(Child->Resource->EditorId & 0xFFFF) : -1;
}

TEST_F(SndMapsTest, CompositesOfAMapFindTheirElementsInItsExtraData)
{
	ASSERT_TRUE(LoadTestProject({CompositeFix()}));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	struct Case
	{
		uint32_t Event;
		uint32_t Type;
	};
	for (const Case& C : {Case{0, TYPE_SEQUENCE}, Case{1, TYPE_RANDOM}})
	{
		SndEventHandle E = SND_fn_hGetSoundEventHandleFromEditorId(SND_fn_ulWriterEditorId(true, C.Event));
		ASSERT_NE(E, nullptr);
		ASSERT_NE(E->Resource, nullptr);
		EXPECT_EQ(E->Resource->Type, C.Type);
		EXPECT_TRUE(E->Resource->Loaded) << C.Event;
	}
	const SndParameters Params = SND_fn_stNeutralParameters();
	SndVoiceHandle V = SND_fn_vPlaySnd(SND_fn_pGetBinRes(SND_fn_ulWriterEditorId(true, 3)), 0, &Params, 0, 0, nullptr);
	ASSERT_NE(V, SND_C_NO_VOICE);
	std::vector<int32_t> Order = {Playing(V)};
	for (;;)
	{
		SND_fn_vStopVoice(SND_fn_hGetCompositeChild(V));
		if (!SND_fn_hUpdateVoice(V))
			break;
		Order.push_back(Playing(V));
	}
	EXPECT_EQ(Order, (std::vector<int32_t>{0, 1, 2}));
	// A shuffled round plays each tone of the map once.
	std::vector<int32_t> Round;
	for (int i = 0; i < 3; ++i)
	{
		SndVoiceHandle R = SND_fn_vPlaySnd(SND_fn_pGetBinRes(SND_fn_ulWriterEditorId(true, 4)), 0, &Params, 0, 0, nullptr);
		Round.push_back(Playing(R));
		SND_fn_vStopVoice(R);
	}
	std::sort(Round.begin(), Round.end());
	EXPECT_EQ(Round, (std::vector<int32_t>{0, 1, 2}));
	// Through the event, as the game plays it.
	EXPECT_NE(SND_fn_lSendSoundRequest(SND_C_NO_OBJECT, 0, SND_fn_hGetSoundEventHandleFromEditorId(SND_fn_ulWriterEditorId(true, 1))),
		SND_C_NO_SOUND);
}

TEST_F(SndMapsTest, AMapWhoseCompositeLiesOutsideItsExtraDataIsRefused)
{
	SndWriterMap Fix = CompositeFix();
	Fix.Extra.resize(8); // the sequence's three elements need twelve bytes
	ASSERT_TRUE(LoadTestProject({Fix}));
	EXPECT_FALSE(SND_fn_bLoadMap("Fix"));
	EXPECT_EQ(CountReports(SND_ERR_READ_FILE, "The elements of a composite resource lie outside its extra data."), 1);
	EXPECT_FALSE(SND_fn_stGetMapState(true).Loaded);
	// The whole form again loads.
	ASSERT_TRUE(LoadTestProject({CompositeFix()}));
	EXPECT_TRUE(SND_fn_bLoadMap("Fix"));
}
} // namespace
