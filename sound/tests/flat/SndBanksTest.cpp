/*
 * Checks bank loading from the outside: tests build banks in memory, write them as files, load
 * them and compare what id look-ups, state queries and captured reports then give. Loading runs in
 * two ways. The blocking calls finish before they return, while requests queue work that a test
 * moves on by calling the processing functions until nothing is pending. Bank sets sit above this
 * as named groups whose banks are loaded and released together. Captured reports add up over a
 * whole test unless it clears the list, so the expected counts depend on the order of the calls.
 */
#include "SndEngineFixture.h"
#include "sound/SndBankWriter.h"
#include "sound/SndBanks.h"
#include "sound/SndPlay.h"
#include "sound/SndTransfer.h"

#include <cstring>
#include <map>

namespace
{
constexpr uint32_t SND_C_TONE_A = 0x00010001, SND_C_TONE_B = 0x00010002;
constexpr uint32_t SND_C_EVENT_A = 0x00020001, SND_C_EVENT_B = 0x00020002;

// Two tones, each under a play event.
SndWriterBank TwoToneBank(uint32_t Frames = 441)
{
	SndWriterBank B;
	SND_fn_vBankAddSample(B, SND_C_TONE_A, SndTestTone(440, Frames));
	SND_fn_vBankAddSample(B, SND_C_TONE_B, SndTestTone(660, Frames));
	// Event B goes in ahead of A on purpose, so the writer gets the ids out of order and the tests
	// can tell look-up by id from look-up by position.
	SND_fn_vBankAddPlayEvent(B, SND_C_EVENT_B, SND_C_TONE_B);
	SND_fn_vBankAddPlayEvent(B, SND_C_EVENT_A, SND_C_TONE_A);
	return B;
}

// Overwrites four bytes in place, in the byte order of the machine. The buffer is not grown, so At
// + 4 must not pass its end.
void BankPutWord(std::vector<uint8_t>& F, size_t At, uint32_t V) { std::memcpy(&F[At], &V, 4); }

// A bank-set record and its entries, in a project's data block.
struct SndTestSets
{
	std::vector<uint8_t> Records, Data;
	// A record holds the name from byte 0, the offset of its first entry at 40 and its entry count
	// at 44, so a name must be shorter than 40 bytes. The offset is the size of Data before the
	// entries are appended: after a first set of two banks, the next set starts at 2 *
	// SND_C_BANK_SET_ENTRY.
	void Add(const char* Name, const std::vector<const char*>& Banks)
	{
		std::vector<uint8_t> R(SND_C_BANK_SET_RECORD, 0);
		std::memcpy(R.data(), Name, std::strlen(Name));
		BankPutWord(R, 40, static_cast<uint32_t>(Data.size()));
		BankPutWord(R, 44, static_cast<uint32_t>(Banks.size()));
		for (const char* B : Banks)
		{
			std::vector<uint8_t> E(SND_C_BANK_SET_ENTRY, 0);
			std::memcpy(E.data(), B, std::strlen(B));
			Data.insert(Data.end(), E.begin(), E.end());
		}
		Records.insert(Records.end(), R.begin(), R.end());
	}
	// The list points into both vectors without copying them. It holds while this object lives and
	// nothing more is added, so tests take it after their last Add or patch.
	SndBankSetList List() const
	{
		return {Records.data(), static_cast<uint32_t>(Records.size() / SND_C_BANK_SET_RECORD), Data.data(),
			static_cast<uint32_t>(Data.size())};
	}
};
} // namespace

class SndBanksTest : public SndEngineTest
{
protected:
	void SetUp() override
	{
		SndEngineTest::SetUp();
		// A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
		// engine or project that did not start.
		ASSERT_TRUE(Started);
		ASSERT_TRUE(LoadBankProject());
	}
	// Copies the sample out of the bank's memory, so the result can still be compared after an
	// unload. Size counts bytes, not frames.
	static std::vector<uint8_t> SampleBytes(const SndResource* R)
	{
		const uint8_t* P = static_cast<const uint8_t*>(R->Sample.Source.Location);
		return std::vector<uint8_t>(P, P + R->Sample.Source.Size);
	}
	// The frames as the bytes expected in memory, two for each frame: 441 frames give 882 bytes.
	static std::vector<uint8_t> ToneBytes(const SndWriterSample& S)
	{
		std::vector<uint8_t> Out(S.Frames.size() * 2);
		std::memcpy(Out.data(), S.Frames.data(), Out.size());
		return Out;
	}
};

TEST_F(SndBanksTest, BankRoundTripsThroughItsWriterAndLoader)
{
	WriteBank("Forest", TwoToneBank());
	ASSERT_TRUE(SND_fn_bLoadBank("Forest"));
	SndResource* A = SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A);
	SndResource* B = SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_B);
	// Fatal, because the lines below read through both pointers.
	ASSERT_TRUE(A && B);
	EXPECT_EQ(A->Type, TYPE_SAMPLE);
	EXPECT_EQ(A->Loaded, 1u);
	EXPECT_EQ(SampleBytes(A), ToneBytes(SndTestTone(440, 441)));
	EXPECT_EQ(SampleBytes(B), ToneBytes(SndTestTone(660, 441)));
	// Events are found by id whatever order the writer got them in, and name their resources.
	SndEventHandle EA = SND_fn_hGetSoundEventHandleFromEditorId(SND_C_EVENT_A);
	SndEventHandle EB = SND_fn_hGetSoundEventHandleFromEditorId(SND_C_EVENT_B);
	ASSERT_TRUE(EA && EB);
	EXPECT_EQ(EA->Resource, A);
	EXPECT_EQ(EB->Resource, B);
	EXPECT_EQ(EA->Prepared, 1u);
	EXPECT_EQ(SND_fn_lGetNumberOfEvents(), 2);
	const SndParameters P = SND_fn_stNeutralParameters();
	// The voice is started only to give the unload something to stop.
	SndVoiceHandle V = SND_fn_vPlaySnd(A, 0, &P, 0, 0, nullptr);
	ASSERT_NE(V, SND_C_NO_VOICE);
	// Unloading stops what plays from the bank and forgets its records.
	ASSERT_TRUE(SND_fn_bUnloadBank("Forest"));
	EXPECT_EQ(SND_fn_hUpdateVoice(V), nullptr);
	EXPECT_EQ(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A), nullptr);
	EXPECT_EQ(SND_fn_hGetSoundEventHandleFromEditorId(SND_C_EVENT_A), nullptr);
	EXPECT_EQ(SND_fn_lGetNumberOfEvents(), 0);
}

TEST_F(SndBanksTest, LargeBlockArrivesWholeThroughTheChunkBuffers)
{
	// 70000 bytes: two whole chunks of 32768 and a last of 4464.
	WriteBank("Large", TwoToneBank(17500));
	ASSERT_TRUE(SND_fn_bLoadBank("Large"));
	// Each tone takes 35000 bytes, so the chunk boundary at 32768 falls inside one tone and the
	// one at 65536 inside the other. A chunk lost, repeated or misplaced would show in one of
	// these comparisons.
	EXPECT_EQ(SampleBytes(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A)), ToneBytes(SndTestTone(440, 17500)));
	EXPECT_EQ(SampleBytes(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_B)), ToneBytes(SndTestTone(660, 17500)));
}

TEST_F(SndBanksTest, BankWithoutBlocksLoadsItsResources)
{
	SndWriterBank B;
	SND_fn_vBankAddSilence(B, SND_C_TONE_A, SND_C_REAL_ONE / 2);
	SND_fn_vBankAddPlayEvent(B, SND_C_EVENT_A, SND_C_TONE_A);
	// Silence is described by its duration alone and has no data to store, so this file has an
	// empty block table and the loader must finish without any block to read.
	ASSERT_TRUE(B.Blocks.empty());
	WriteBank("Quiet", B);
	ASSERT_TRUE(SND_fn_bLoadBank("Quiet"));
	SndResource* R = SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A);
	ASSERT_NE(R, nullptr);
	EXPECT_EQ(R->Type, TYPE_SILENCE);
	EXPECT_EQ(R->Silence.Duration, SND_C_REAL_ONE / 2);
}

TEST_F(SndBanksTest, TruncatedOrForgedBanksAreRefusedAndLeaveNothing)
{
	const std::vector<uint8_t> Good = SND_fn_aBuildBankFile(TwoToneBank());
	// The sections follow each other without gaps: header, two event records, two resource
	// records, then the block table. These offsets hold only for a bank of two events and two
	// resources, and must change with TwoToneBank.
	const size_t Events = SND_C_BANK_HEADER, Resources = Events + 2 * SND_C_EVENT_RECORD, Table = Resources + 2 * SND_C_RESOURCE_RECORD;
	struct Case
	{
		const char* What;
		std::vector<uint8_t> Bytes;
	};
	std::vector<Case> Cases;
	// The cuts run from an empty file through the events, the resources and the block table. The
	// last one drops a single byte, so a file that lacks just its end must fail as well.
	for (size_t Cut : {size_t(0), size_t(10), size_t(27), Events + 50, Resources + 90, Table + 4, Table + 20, Good.size() - 1})
		Cases.push_back({"cut", std::vector<uint8_t>(Good.begin(), Good.begin() + Cut)});
	// Starts from a fresh copy of the good file each time, so a case has exactly one wrong word
	// and its refusal can be put down to that word.
	auto Forged = [&](const char* What, size_t At, uint32_t Value) {
		std::vector<uint8_t> F = Good;
		BankPutWord(F, At, Value);
		Cases.push_back({What, F});
	};
	Forged("version", 0, 0x00120011);
	Forged("huge event count", 4, 0x7FFFFFFF);
	Forged("event count past the file", 4, 40);
	Forged("huge resource count", 8, 0xFFFFFFFF);
	// Values this close to 2^32 catch sums done in 32 bits: 0xFFFFFFF0 + 0x20 wraps to 0x10, which
	// would pass a plain comparison with the file size.
	Forged("huge extra size", 16, 0xFFFFFFF0);
	// Catches a product that wraps: 0x20000000 * 8 is 2^32, which is 0 in 32 bits, so a table of
	// that many entries could seem to need no room.
	Forged("huge block count", 12, 0x20000000);
	Forged("block larger than the file", Table + 4, 0xFFFFFF00);
	Forged("unknown block id", Table, 7);
	Forged("sample data past its block", Resources + 16, 0x7FFFFFF0);
	// The two tones fill 2 * 882 = 1764 bytes, so 5000 runs past their block although it is a
	// plausible size.
	Forged("sample size past its block", Resources + 8, 5000);
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << C.What << " " << C.Bytes.size());
		SndReports().clear();
		WriteFile("Broken.SB0", C.Bytes);
		EXPECT_FALSE(SND_fn_bLoadBank("Broken"));
		// A failed load still leaves the bank known by name, with the failure as its state, so the
		// handle can be asked for and the unload below accepted.
		SndBankHandle B = SND_fn_hFindBank("Broken", false);
		ASSERT_TRUE(B != nullptr);
		EXPECT_EQ(SND_fn_lGetBankState(B), SND_BANK_LOAD_FAILED);
		EXPECT_FALSE(SndReports().empty());
		EXPECT_EQ(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A), nullptr);
		EXPECT_EQ(SND_fn_ulGetNumberOfEventsInBanks(), 0u);
		EXPECT_EQ(SND_fn_ulGetOpenTransferCount(), 0u);
		// All cases share one name, so the failed bank is unloaded before the next case asks for
		// it again.
		ASSERT_TRUE(SND_fn_hRequestBankUnload("Broken") != nullptr);
	}
	// The good bank still loads after them.
	WriteFile("Broken.SB0", Good);
	EXPECT_TRUE(SND_fn_bLoadBank("Broken"));
}

TEST_F(SndBanksTest, VersionMismatchIsReportedByName)
{
	SndWriterBank B = TwoToneBank();
	// Changed before the file is built, so the rest of the bank is well formed and the version is
	// the one reason to refuse it.
	B.Version = 0x00110012;
	WriteBank("Old", B);
	EXPECT_FALSE(SND_fn_bLoadBank("Old"));
	EXPECT_EQ(CountReports(SND_ERR_OBSOLETE_FILE, "The version of the bank Old is incorrect."), 1);
}

TEST_F(SndBanksTest, RequestsFollowTheBankStates)
{
	WriteBank("Forest", TwoToneBank());
	SndBankHandle B = SND_fn_hRequestBankLoad("Forest", 0);
	ASSERT_TRUE(B != nullptr);
	EXPECT_EQ(SND_fn_lGetBankState(B), SND_BANK_LOAD_QUEUED);
	// A second request warns and gives nothing.
	EXPECT_TRUE(SND_fn_hRequestBankLoad("Forest", 0) == nullptr);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Warning: Bank is already loaded or is being loaded."), 1);
	// Unloading a load that is only queued forgets it.
	EXPECT_TRUE(SND_fn_hRequestBankUnload("Forest") == B);
	EXPECT_EQ(SND_fn_lGetBankState(B), SND_BANK_UNLOADED);
	EXPECT_FALSE(SND_fn_bIsDataLoadPending());
	// Load, unload, load before any processing: the bank ends loaded.
	EXPECT_TRUE(SND_fn_hRequestBankLoad("Forest", 0) == B);
	EXPECT_TRUE(SND_fn_hRequestBankUnload("Forest") == B);
	EXPECT_TRUE(SND_fn_hRequestBankLoad("Forest", 0) == B);
	// A load takes several steps of the queue, so the loop runs until nothing is pending rather
	// than a fixed number of times.
	while (SND_fn_bIsDataLoadPending())
		SND_fn_vProcessBankQueue();
	EXPECT_EQ(SND_fn_lGetBankLoadStatus(B), SND_REQUEST_DONE);
	// Unload queued then load again: it never left memory.
	EXPECT_TRUE(SND_fn_hRequestBankUnload("Forest") == B);
	EXPECT_EQ(SND_fn_lGetBankUnloadStatus(B), 1);
	EXPECT_TRUE(SND_fn_hRequestBankLoad("Forest", 0) == B);
	// The state is back to loaded with no processing call in between, which shows that the queued
	// unload was withdrawn and the file not read again.
	EXPECT_EQ(SND_fn_lGetBankState(B), SND_BANK_LOADED);
	EXPECT_NE(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A), nullptr);
	EXPECT_TRUE(SND_fn_hRequestBankUnload("Nowhere") == nullptr);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid bank"), 1);
	EXPECT_EQ(SND_fn_lGetBankLoadStatus(nullptr), SND_REQUEST_INVALID);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid sound bank handle."), 1);
}

TEST_F(SndBanksTest, UnloadDuringLoadAbandonsTheReadAndLeavesTheBankEmpty)
{
	WriteBank("Large", TwoToneBank(17500));
	SndBankHandle B = SND_fn_hRequestBankLoad("Large", 0);
	// Two steps bring the bank into its loading state, and its 70000 bytes keep it there. With a
	// small bank the read could be over before the unload is asked for.
	SND_fn_vProcessBankQueue();
	SND_fn_vProcessBankQueue();
	ASSERT_EQ(SND_fn_lGetBankState(B), SND_BANK_LOADING);
	EXPECT_TRUE(SND_fn_hRequestBankUnload("Large") == B);
	while (SND_fn_bIsDataLoadPending())
		SND_fn_vProcessBankQueue();
	EXPECT_EQ(SND_fn_lGetBankState(B), SND_BANK_UNLOADED);
	EXPECT_EQ(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A), nullptr);
	// No transfer may stay open after an abandoned read; the load that follows shows that the bank
	// can be used again.
	EXPECT_EQ(SND_fn_ulGetOpenTransferCount(), 0u);
	EXPECT_TRUE(SND_fn_bLoadBank("Large"));
}

TEST_F(SndBanksTest, ListOfEventsNeedsRoomForEveryBank)
{
	WriteBank("Forest", TwoToneBank());
	ASSERT_TRUE(SND_fn_bLoadBank("Forest"));
	uint32_t Ids[2] = {};
	// Two events do not fit in room for one, so the call fails with a warning instead of giving a
	// part of the list.
	EXPECT_FALSE(SND_fn_bGetListOfEventsInBanks(Ids, 1));
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Cannot get whole list of events (array is too short)."), 1);
	ASSERT_TRUE(SND_fn_bGetListOfEventsInBanks(Ids, 2));
	// The ids come back in ascending order, although the bank was given event B first.
	EXPECT_EQ(Ids[0], SND_C_EVENT_A);
	EXPECT_EQ(Ids[1], SND_C_EVENT_B);
}

TEST_F(SndBanksTest, BankSharedByTwoSetsStaysWhileEitherIsLoaded)
{
	WriteBank("Shared", TwoToneBank());
	SndWriterBank Own;
	SND_fn_vBankAddSilence(Own, 0x00030001, SND_C_REAL_ONE);
	WriteBank("Own", Own);
	SndTestSets Sets;
	Sets.Add("Level1", {"Shared", "Own"});
	Sets.Add("Level2", {"Shared"});
	const SndBankSetList List = Sets.List();
	ASSERT_TRUE(SND_fn_bSetBankSets(&List));
	// Set names are matched without regard to case.
	EXPECT_TRUE(SND_fn_bIsBankSetKnown("level1"));
	ASSERT_TRUE(SND_fn_bLoadBankSet("Level1"));
	ASSERT_TRUE(SND_fn_bLoadBankSet("Level2"));
	SndBankHandle Shared = SND_fn_hFindBank("Shared", false);
	ASSERT_TRUE(Shared != nullptr);
	EXPECT_EQ(SND_fn_lGetBankState(Shared), SND_BANK_LOADED);
	ASSERT_TRUE(SND_fn_bUnloadBankSet("Level1"));
	// Level2 still holds the shared bank, so only Own leaves with Level1. The bank goes when the
	// last set that names it is unloaded.
	EXPECT_EQ(SND_fn_lGetBankState(Shared), SND_BANK_LOADED);
	EXPECT_EQ(SND_fn_lGetBankState(SND_fn_hFindBank("Own", false)), SND_BANK_UNLOADED);
	ASSERT_TRUE(SND_fn_bUnloadBankSet("Level2"));
	EXPECT_EQ(SND_fn_lGetBankState(Shared), SND_BANK_UNLOADED);
	EXPECT_TRUE(SND_fn_hRequestBankSetLoad("Nowhere", 0) == nullptr);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "BankSet not found."), 1);
}

TEST_F(SndBanksTest, SetWithAMissingBankReleasesTheBanksItLoaded)
{
	WriteBank("Shared", TwoToneBank());
	SndTestSets Sets;
	Sets.Add("Broken", {"Shared", "Missing"});
	const SndBankSetList List = Sets.List();
	ASSERT_TRUE(SND_fn_bSetBankSets(&List));
	EXPECT_FALSE(SND_fn_bLoadBankSet("Broken"));
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid load status for BankSet Broken."), 1);
	// The failed set gives its banks back through requests, so Shared is unloaded only once these
	// have been processed.
	while (SND_fn_bIsDataLoadPending())
		SND_fn_vProcessBankSets();
	EXPECT_EQ(SND_fn_lGetBankState(SND_fn_hFindBank("Shared", false)), SND_BANK_UNLOADED);
	EXPECT_EQ(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A), nullptr);
	// Mode 1 queues without processing, which gives the handle of the set while its unload status
	// can still be read.
	SndBankSetHandle Set = SND_fn_hRequestBankSetLoad("Broken", 1);
	EXPECT_EQ(SND_fn_lGetBankSetUnloadStatus(Set), 2);
}

TEST_F(SndBanksTest, BankSetEntriesOutsideTheDataAreRefused)
{
	SndTestSets Sets;
	Sets.Add("Level1", {"Shared", "Own"});
	// Raises the entry count from 2 to 1000 while the data still holds two entries. One bad record
	// refuses the whole list, so Level1 stays unknown.
	BankPutWord(Sets.Records, 44, 1000);
	const SndBankSetList List = Sets.List();
	EXPECT_FALSE(SND_fn_bSetBankSets(&List));
	EXPECT_FALSE(SND_fn_bIsBankSetKnown("Level1"));
}

TEST_F(SndBanksTest, ProjectBringsItsBankSetsFromItsDataBlock)
{
	// The bank project with a bank table of one set appended to its data block.
	std::vector<uint8_t> Project = SND_fn_aBuildBankProjectFile(5.0f, {});
	uint32_t DataOffset, DataSize;
	std::memcpy(&DataOffset, &Project[56], 4);
	std::memcpy(&DataSize, &Project[60], 4);
	SndTestSets Sets;
	Sets.Add("Level1", {"Forest"});
	// Offsets in the project count from the start of its data block. The record goes right after
	// the old data and its entries after the record, which works because the data block ends the
	// file.
	const uint32_t Records = DataSize, Entries = DataSize + SND_C_BANK_SET_RECORD;
	BankPutWord(Sets.Records, 40, Entries);
	Project.insert(Project.end(), Sets.Records.begin(), Sets.Records.end());
	Project.insert(Project.end(), Sets.Data.begin(), Sets.Data.end());
	// Written after both insertions, so the size of the data block takes in the new record and
	// entries.
	BankPutWord(Project, 60, static_cast<uint32_t>(Project.size() - DataOffset));
	BankPutWord(Project, 100, Records);
	BankPutWord(Project, 104, 1);
	WriteFile("Tessera.SP0", Project);
	WriteBank("Forest", TwoToneBank());
	ASSERT_TRUE(SND_fn_bLoadBinaryProject("Tessera"));
	EXPECT_EQ(SND_fn_lGetDataLoadMode(), 2);
	ASSERT_TRUE(SND_fn_bLoadBankSet("Level1"));
	EXPECT_NE(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A), nullptr);
	// Entries past the data block make the project refuse to load.
	BankPutWord(Project, DataOffset + Records + 44, 50);
	WriteFile("Tessera.SP0", Project);
	SndReports().clear();
	EXPECT_FALSE(SND_fn_bLoadBinaryProject("Tessera"));
	EXPECT_EQ(CountReports(SND_ERR_READ_FILE, "The entries of a bank set lie outside the project's data."), 1);
	// The project that was loaded before is gone too: a refused project leaves no data load
	// behind.
	EXPECT_FALSE(SND_fn_bIsDataLoadInitialised());
}

TEST_F(SndBanksTest, RecordsNamedFromAnotherBankAreForgottenWhenItGoes)
{
	SndWriterBank Common;
	SND_fn_vBankAddSample(Common, SND_C_TONE_A, SndTestTone(440, 64));
	WriteBank("Common", Common);
	SndWriterBank Level;
	constexpr uint32_t Sequence = 0x00040001;
	// The sequence names the tone twice, so a next element is still due when the tone's bank is
	// unloaded during the first.
	SND_fn_vBankAddSequence(Level, Sequence, {{SND_C_TONE_A, SND_C_TONE_A}});
	SND_fn_vBankAddPlayEvent(Level, SND_C_EVENT_A, SND_C_TONE_A);
	WriteBank("Level", Level);
	ASSERT_TRUE(SND_fn_bLoadBank("Common"));
	ASSERT_TRUE(SND_fn_bLoadBank("Level"));
	SndResource* Tone = SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A);
	SndEventHandle E = SND_fn_hGetSoundEventHandleFromEditorId(SND_C_EVENT_A);
	SndResource* S = SND_fn_pstGetResFromEdIdSnd(Sequence);
	ASSERT_TRUE(Tone && E && S);
	EXPECT_EQ(E->Resource, Tone);
	const SndParameters P = SND_fn_stNeutralParameters();
	SndVoiceHandle V = SND_fn_vPlaySnd(S, 0, &P, 0, 0, nullptr);
	ASSERT_NE(V, SND_C_NO_VOICE);
	ASSERT_TRUE(SND_fn_bUnloadBank("Common"));
	// The event itself belongs to Level and stays, so its link must be cleared or it would point
	// into the freed bank.
	EXPECT_EQ(E->Resource, nullptr);
	// The playing sequence finds its next element gone and ends; a new play has nothing to play.
	EXPECT_EQ(SND_fn_hUpdateVoice(V), nullptr);
	EXPECT_EQ(SND_fn_vPlaySnd(S, 0, &P, 0, 0, nullptr), SND_C_NO_VOICE);
}

TEST_F(SndBanksTest, ReloadReadsEveryLoadedBankAgain)
{
	WriteBank("Forest", TwoToneBank());
	ASSERT_TRUE(SND_fn_bLoadBank("Forest"));
	// The file changed on disk: a reload brings the new tone.
	SndWriterBank Changed;
	SND_fn_vBankAddSample(Changed, SND_C_TONE_A, SndTestTone(880, 441));
	WriteBank("Forest", Changed);
	ASSERT_TRUE(SND_fn_bReloadAllData());
	EXPECT_EQ(SampleBytes(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A)), ToneBytes(SndTestTone(880, 441)));
	// The new file has no second tone, so finding it would mean that old records had outlived the
	// reload.
	EXPECT_EQ(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_B), nullptr);
}

TEST_F(SndBanksTest, SetRequestModesQueueProcessOrRefuse)
{
	WriteBank("Shared", TwoToneBank());
	SndTestSets Sets;
	Sets.Add("Level1", {"Shared"});
	const SndBankSetList List = Sets.List();
	ASSERT_TRUE(SND_fn_bSetBankSets(&List));
	// Mode 2 gives null here, as the set has not been loaded yet.
	EXPECT_TRUE(SND_fn_hRequestBankSetLoad("Level1", 2) == nullptr);
	// Mode 1 only queues: nothing is asked of the bank until the requests are processed.
	SndBankSetHandle Set = SND_fn_hRequestBankSetLoad("Level1", 1);
	ASSERT_TRUE(Set != nullptr);
	EXPECT_TRUE(SND_fn_hFindBank("Shared", false) == nullptr);
	EXPECT_TRUE(SND_fn_bIsDataLoadPending());
	SND_fn_vProcessBankSetRequests();
	EXPECT_EQ(SND_fn_lGetBankSetLoadStatus(Set), SND_REQUEST_IN_PROGRESS);
	while (SND_fn_bIsDataLoadPending())
		SND_fn_lProcessDataLoad();
	EXPECT_EQ(SND_fn_lGetBankSetLoadStatus(Set), SND_REQUEST_DONE);
	// Mode 0 processes at once; loading a loaded set warns.
	EXPECT_TRUE(SND_fn_hRequestBankSetLoad("Level1", 0) == Set);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Warning: BankSet already loaded or is being loaded."), 1);
	ASSERT_TRUE(SND_fn_bReloadAllData());
	EXPECT_EQ(SND_fn_lGetBankSetLoadStatus(Set), SND_REQUEST_DONE);
	EXPECT_NE(SND_fn_pstGetResFromEdIdSnd(SND_C_TONE_A), nullptr);
	ASSERT_TRUE(SND_fn_bUnloadBankSet("Level1"));
	EXPECT_EQ(SND_fn_lGetBankState(SND_fn_hFindBank("Shared", false)), SND_BANK_UNLOADED);
	// Unloading it again is refused, and the set is found unloaded as it was.
	EXPECT_TRUE(SND_fn_bUnloadBankSet("Level1"));
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "BankSet not loaded."), 1);
}

TEST_F(SndBanksTest, ProjectUnloadFinishesWhatIsUnderWay)
{
	WriteBank("Forest", TwoToneBank());
	WriteBank("Large", TwoToneBank(17500));
	SndWriterBank Other;
	// An id of its own, since Forest and Large both carry tones A and B and the voice must belong
	// to Other alone.
	constexpr uint32_t Tone = 0x00060001;
	SND_fn_vBankAddSample(Other, Tone, SndTestTone(330, 441));
	WriteBank("Other", Other);
	ASSERT_TRUE(SND_fn_bLoadBank("Forest"));
	ASSERT_TRUE(SND_fn_bLoadBank("Other"));
	const SndParameters P = SND_fn_stNeutralParameters();
	SndVoiceHandle V = SND_fn_vPlaySnd(SND_fn_pstGetResFromEdIdSnd(Tone), 0, &P, 0, 0, nullptr);
	ASSERT_NE(V, SND_C_NO_VOICE);
	SndBankHandle Forest = SND_fn_hRequestBankUnload("Forest");
	SndBankHandle Large = SND_fn_hRequestBankLoad("Large", 0);
	// One step starts the unload of Forest and leaves Large queued, so the project is unloaded
	// with one request under way and one not begun.
	SND_fn_vProcessBankQueue();
	ASSERT_EQ(SND_fn_lGetBankState(Forest), SND_BANK_UNLOADING);
	ASSERT_EQ(SND_fn_lGetBankState(Large), SND_BANK_LOAD_QUEUED);
	// The other bank is unloaded through its own unloader, which stops its voice first.
	EXPECT_TRUE(SND_fn_bUnloadBinaryProject());
	EXPECT_FALSE(SND_fn_bIsDataLoadInitialised());
	EXPECT_EQ(SND_fn_hUpdateVoice(V), nullptr);
	EXPECT_EQ(SND_fn_ulGetOpenTransferCount(), 0u);
}

TEST_F(SndBanksTest, BankNamesNeverReachIntoOtherFolders)
{
	// Covers both slashes, a drive colon and the empty name. They are refused when requested,
	// before anything is queued.
	for (const char* Name : {"../Forest", "..\\Forest", "Sub/Forest", "C:Forest", ""})
	{
		SCOPED_TRACE(Name);
		SndReports().clear();
		EXPECT_TRUE(SND_fn_hRequestBankLoad(Name, 0) == nullptr);
		EXPECT_EQ(CountReports(SND_ERR_WARNING, "Bank not found."), 1);
	}
	EXPECT_FALSE(SND_fn_bIsDataLoadPending());
}
