#include "online/clGameMessage.h"
#include "online/clMsgQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Game messages need no cipher; the type byte tags each message in a test.
clGameMessage* MakeMessage(uint8_t Tag, uint8_t Flags, uint32_t DataLength = 1)
{
	std::vector<uint8_t> Data(DataLength, Tag);
	return new clGameMessage(nullptr, 0, Tag, Flags, Data.data(), DataLength);
}

std::vector<int> PopTags(clRcvMsgQueue& Queue)
{
	std::vector<int> Tags;
	while (clMessage* Message = Queue.Pop())
	{
		Tags.push_back(Message->GetType());
		delete Message;
	}
	return Tags;
}

struct FOrderCase
{
	const char* Name;
	std::vector<uint8_t> QueuedFlags; // tags 1, 2, 3 ... in this order
	uint8_t NewFlags;                 // tag 9
	std::vector<int> Expected;
};

const FOrderCase OrderCases[] = {
	{"FifoWithEqualKeys", {0, 0}, 0, {1, 2, 9}},
	{"HigherPriorityBehindLowerGoesToTail", {0, 0}, 2, {1, 2, 9}},
	{"LowerPriorityBehindHigherGoesToTail", {2}, 0, {1, 9}},
	{"AfterTheRunItRanksAbove", {1, 3, 2}, 2, {1, 9, 2, 3}},
	// With the overwrite bit a new entry ranks above plain ones of its priority.
	{"OverwriteBitRanksAbovePlain", {0, 0}, 0x20, {1, 2, 9}},
	// It goes after the run of entries it ranks above.
	{"AfterTheRun", {3, 0, 0}, 1, {1, 2, 3, 9}},
};

class RcvQueueOrderTest : public ::testing::TestWithParam<FOrderCase>
{
};

TEST_P(RcvQueueOrderTest, PlacesByKey)
{
	const FOrderCase& Case = GetParam();
	clRcvMsgQueue Queue;
	uint8_t Tag = 1;
	// Appended, so that the queue holds exactly the listed order.
	for (uint8_t Flags : Case.QueuedFlags)
		ASSERT_TRUE(Queue.Append(MakeMessage(Tag++, Flags)));
	ASSERT_TRUE(Queue.Push(0, MakeMessage(9, Case.NewFlags)));
	EXPECT_EQ(Queue.GetEntryCount(), Case.QueuedFlags.size() + 1);
	EXPECT_EQ(PopTags(Queue), Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Queues, RcvQueueOrderTest, ::testing::ValuesIn(OrderCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RcvQueueTest, OverwriteReplacesOnlyEntriesThatCarryTheBit)
{
	clRcvMsgQueue Queue;
	ASSERT_TRUE(Queue.Push(5, MakeMessage(1, 0x00)));
	ASSERT_TRUE(Queue.Push(5, MakeMessage(2, 0x00)));
	EXPECT_EQ(Queue.GetEntryCount(), 2u); // no queued entry has the bit
	ASSERT_TRUE(Queue.Push(5, MakeMessage(3, 0x20)));
	EXPECT_EQ(Queue.GetEntryCount(), 3u);
	// Same class, priority and identifier as the entry with the bit: it goes,
	// whatever the new message's own bit.
	ASSERT_TRUE(Queue.Push(5, MakeMessage(4, 0x00)));
	EXPECT_EQ(Queue.GetEntryCount(), 3u);
	// Another identifier or priority replaces nothing.
	ASSERT_TRUE(Queue.Push(6, MakeMessage(5, 0x20)));
	ASSERT_TRUE(Queue.Push(5, MakeMessage(6, 0x01)));
	EXPECT_EQ(Queue.GetEntryCount(), 5u);
	const std::vector<int> Tags = PopTags(Queue);
	EXPECT_EQ(Tags.size(), 5u);
	EXPECT_EQ(std::count(Tags.begin(), Tags.end(), 3), 0);
	EXPECT_EQ(Queue.Pop(), nullptr);
}

TEST(RcvQueueTest, IsBoundedAndAppendKeepsArrivalOrder)
{
	clRcvMsgQueue Queue;
	Queue.SetMaxEntries(3);
	for (uint8_t Tag = 1; Tag <= 3; ++Tag)
		ASSERT_TRUE(Queue.Append(MakeMessage(Tag, 31 - Tag)));
	clGameMessage* Refused = MakeMessage(4, 0);
	EXPECT_FALSE(Queue.Push(0, Refused));
	EXPECT_FALSE(Queue.Append(Refused));
	delete Refused; // still ours
	EXPECT_EQ(PopTags(Queue), (std::vector<int>{1, 2, 3}));
	// Destroying a queue deletes the messages of its entries.
	Queue.Push(0, MakeMessage(5, 0));
}

void FillSendQueue(clSendMsgQueue& Queue, const std::vector<uint32_t>& Sizes)
{
	uint8_t Tag = 1;
	for (uint32_t Size : Sizes)
	{
		// A game message is its 7-byte header and its data.
		clGameMessage* Message = MakeMessage(Tag++, 0, Size - 7);
		ASSERT_TRUE(Queue.Push(0, *Message));
		delete Message;
	}
}

TEST(SendQueueTest, TakeBlockAndDropBytes)
{
	const struct
	{
		std::vector<uint32_t> Sizes;
		uint32_t Expected;
	} Cases[] = {{{400, 500, 300}, 900}, {{1500, 100}, 1500}, {{600, 400}, 600}, {{}, 0}};
	for (const auto& Case : Cases)
	{
		clSendMsgQueue Queue;
		FillSendQueue(Queue, Case.Sizes);
		uint32_t Size = 77;
		uint8_t* Block = Queue.TakeBlock(1000, &Size);
		EXPECT_EQ(Size, Case.Expected);
		EXPECT_EQ(Block == nullptr, Case.Expected == 0);
		if (Block)
		{
			EXPECT_EQ(Block[4], 1); // the first entry's type byte
			ExtAlloc_Free(Block);
		}
		EXPECT_EQ(Queue.GetEntryCount(), Case.Sizes.size()); // entries stay queued
	}

	clSendMsgQueue Queue;
	FillSendQueue(Queue, {400, 500, 300});
	Queue.DropBytes(899);
	EXPECT_EQ(Queue.GetEntryCount(), 2u);
	clSendMsgQueue Other;
	FillSendQueue(Other, {400, 500, 300});
	Other.DropBytes(900);
	EXPECT_EQ(Other.GetEntryCount(), 1u);
	EXPECT_EQ(Other.GetQueuedBytes(), 300u);
}

TEST(SendQueueTest, EqualIdentifiersStayFirstInFirstOutAndLimitsHold)
{
	clSendMsgQueue Queue;
	for (uint8_t Tag = 1; Tag <= 3; ++Tag)
	{
		clGameMessage* Message = MakeMessage(Tag, 0);
		ASSERT_TRUE(Queue.Push(0, *Message));
		delete Message;
	}
	std::vector<int> Tags;
	for (const clSendElement* Entry : Queue)
		Tags.push_back(Entry->Data[4]);
	EXPECT_EQ(Tags, (std::vector<int>{1, 2, 3}));

	clSendMsgQueue Small;
	Small.SetLimits(10, 100);
	clGameMessage* Big = MakeMessage(1, 0, 94); // 101 bytes
	EXPECT_FALSE(Small.Push(0, *Big));
	EXPECT_FALSE(Small.Append(*Big));
	delete Big;
	clGameMessage* Fits = MakeMessage(1, 0, 93);
	EXPECT_TRUE(Small.Push(0, *Fits));
	EXPECT_FALSE(Small.Push(0, *Fits));
	delete Fits;
	EXPECT_EQ(Small.GetQueuedBytes(), 100u);
}
} // namespace
