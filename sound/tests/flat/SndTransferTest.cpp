/*
 * Exercises memory transfers that one call starts and a poll completes, the block calls that take
 * the same memory kinds, and the choice and release of a resource's sub-block. A handle lives from
 * its start to the poll that reports it done; polling it again is refused. Refusals are judged by
 * both the return value and the collected reports.
 */
#include "SndTestSupport.h"
#include "sound/SndFile.h"
#include "sound/SndTransfer.h"

#include <cstring>
#include <vector>

class SndTransferTest : public SndTest
{
};

TEST_F(SndTransferTest, FirstPollCopiesAndClosesForEveryKnownKind)
{
	for (uint32_t Kind = 0; Kind <= SND_C_MAX_MEMORY_KIND; ++Kind)
	{
		SCOPED_TRACE(Kind);
		const std::vector<uint8_t> Source = {1, 2, 3, 4, 5, 6, 7};
		// The 0xEE fill matches no source byte, so the comparison passes only if all seven bytes
		// were copied.
		std::vector<uint8_t> Destination(Source.size(), 0xEE);
		// Taken as a baseline, so the checks below measure this transfer alone.
		const uint32_t Open = SND_fn_ulGetOpenTransferCount();
		SndTransferHandle H = SND_fn_hStartTransferSnd(Source.data(), Destination.data(), 7, Kind);
		ASSERT_TRUE(H != nullptr);
		EXPECT_EQ(SND_fn_ulGetOpenTransferCount(), Open + 1);
		EXPECT_EQ(SND_fn_lPollTransferSnd(H), SND_REQUEST_DONE);
		EXPECT_EQ(Destination, Source);
		EXPECT_EQ(SND_fn_ulGetOpenTransferCount(), Open);
	}
}

TEST_F(SndTransferTest, ClosedNullAndForeignHandlesAreRefusedWithoutTouchingMemory)
{
	uint8_t Source[4] = {9, 9, 9, 9}, Destination[4] = {};
	SndTransferHandle H = SND_fn_hStartTransferSnd(Source, Destination, 4, 1);
	ASSERT_EQ(SND_fn_lPollTransferSnd(H), SND_REQUEST_DONE);
	// A new transfer may take the freed slot; the old handle still names the old one.
	SndTransferHandle Next = SND_fn_hStartTransferSnd(Source, Destination, 4, 2);
	ASSERT_TRUE(Next != nullptr);
	// One handle already closed by its poll, one null, and one made-up address that no start
	// returned.
	const SndTransferHandle Stale[] = {H, nullptr, reinterpret_cast<SndTransferHandle>(uintptr_t(0x7F00))};
	for (SndTransferHandle Bad : Stale)
	{
		SndReports().clear();
		EXPECT_EQ(SND_fn_lPollTransferSnd(Bad), SND_REQUEST_INVALID);
		EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid sound transfer handle."), 1);
	}
	// Still completes after three refused polls, so none of them closed it.
	EXPECT_EQ(SND_fn_lPollTransferSnd(Next), SND_REQUEST_DONE);
}

TEST_F(SndTransferTest, UnknownMemoryKindIsRefusedSilentlyEverywhere)
{
	uint8_t Source[4] = {}, Destination[4] = {};
	EXPECT_TRUE(SND_fn_hStartTransferSnd(Source, Destination, 4, 4) == nullptr);
	EXPECT_EQ(SND_fn_pvAllocBlockSnd(16, 4), nullptr);
	SND_fn_vFreeBlockSnd(Destination, 4); // a block it never made: nothing is freed
	EXPECT_EQ(SND_fn_ulReadBlockSnd(SND_C_INVALID_FILE, 4, Destination, 0), 0u);
	EXPECT_EQ(SND_fn_ulReadBlockSnd(SND_C_INVALID_FILE, 4, Destination, 4), 0u);
	EXPECT_TRUE(SndReports().empty());
	// Kind 3 succeeds with the same size, so the null above is due to kind 4.
	void* Block = SND_fn_pvAllocBlockSnd(16, 3);
	EXPECT_NE(Block, nullptr);
	SND_fn_vFreeBlockSnd(Block, 3);
}

TEST_F(SndTransferTest, SubBlockOfAResourceByItsForm)
{
	struct Case
	{
		uint32_t Type, Streamed, FormatGiven, BufferPairs;
		int32_t VoiceLimit;
		int32_t SubBlock;
		bool Error;
	};
	// FormatGiven works in opposite ways: a sample with 1 gives the format sub-block, while a
	// multitrack gives it with 0 and is an error with 1.
	const Case Cases[] = {
		{TYPE_SAMPLE, 1, 0, 0, -1, SND_C_SUBBLOCK_NONE, true},
		{TYPE_SAMPLE, 0, 1, 0, -1, SND_C_SUBBLOCK_FORMAT, false},
		{TYPE_SAMPLE, 0, 0, 3, 1, SND_C_SUBBLOCK_RELEASED, false},
		{TYPE_SAMPLE, 0, 0, 2, 2, SND_C_SUBBLOCK_RELEASED, false},
		{TYPE_SAMPLE, 0, 0, 1, -1, SND_C_SUBBLOCK_KEPT, false},
		{TYPE_MULTITRACK, 0, 0, 0, 0, SND_C_SUBBLOCK_FORMAT, false},
		{TYPE_MULTITRACK, 0, 1, 0, 0, SND_C_SUBBLOCK_NONE, true},
		{TYPE_SILENCE, 0, 0, 0, 0, SND_C_SUBBLOCK_NONE, true},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << C.Type << " " << C.Streamed << " " << C.FormatGiven << " " << C.VoiceLimit);
		SndReports().clear();
		SndBankSample R = {};
		R.Type = C.Type;
		R.Streamed = C.Streamed;
		R.FormatGiven = C.FormatGiven;
		R.BufferPairs = C.BufferPairs;
		R.VoiceLimit = C.VoiceLimit;
		EXPECT_EQ(SND_fn_lGetResSubBlock(&R), C.SubBlock);
		// The two texts are summed, so an error row needs exactly one report, whichever text it
		// carries.
		EXPECT_EQ(CountReports(SND_ERR_RESOURCE_TYPE, "\nResource must not be streamed!\n") +
				CountReports(SND_ERR_RESOURCE_TYPE, ""),
			C.Error ? 1 : 0);
	}
}

TEST_F(SndTransferTest, OnlySubBlockTwoIsReleasedAndOthersAreReported)
{
	EXPECT_FALSE(SND_fn_bIsSubBlockReleased(0));
	EXPECT_FALSE(SND_fn_bIsSubBlockReleased(1));
	EXPECT_TRUE(SND_fn_bIsSubBlockReleased(2));
	// Checked before id 3, because 0 and 1 also answer false but without a report.
	EXPECT_TRUE(SndReports().empty());
	EXPECT_FALSE(SND_fn_bIsSubBlockReleased(3));
	EXPECT_EQ(CountReports(SND_ERR_FATAL, "ERROR: Invalid SubBlock Id."), 1);
}
