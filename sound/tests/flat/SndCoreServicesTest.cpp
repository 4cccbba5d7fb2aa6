// Aligned blocks, the processor check and the timers on a manual counter.
#include "SndTestSupport.h"
#include "core/Base/Malloc.h"
#include "sound/SndTimer.h"

#include <cstring>

namespace
{
class SndCoreServicesTest : public SndTest
{
};

TEST_F(SndCoreServicesTest, AlignedBlocksRoundTheAlignmentAndKeepTheirSize)
{
	EXPECT_EQ(SND_fn_pvMallocSndAligned(0, 16), nullptr);
	struct Case
	{
		uint32_t Alignment, Step;
	};
	for (const Case& C : {Case{0, 4}, Case{1, 4}, Case{3, 4}, Case{4, 4}, Case{5, 8}, Case{16, 16}, Case{64, 64}})
	{
		void* Block = SND_fn_pvMallocSndAligned(40, C.Alignment);
		ASSERT_NE(Block, nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(Block) % C.Step, 0u) << C.Alignment;
		std::memset(Block, 0x5A, 40);
		SND_fn_vFreeSndAligned(Block, C.Alignment);
	}
}

TEST_F(SndCoreServicesTest, AlignedReallocationCopiesTheSmallerSize)
{
	uint8_t* Block = static_cast<uint8_t*>(SND_fn_pvMallocSndAligned(8, 16));
	ASSERT_NE(Block, nullptr);
	for (int i = 0; i < 8; ++i)
		Block[i] = static_cast<uint8_t>(i + 1);
	uint8_t* Larger = static_cast<uint8_t*>(SND_fn_pvReAllocSndAligned(Block, 32, 16));
	ASSERT_NE(Larger, nullptr);
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(Larger[i], i + 1);
	uint8_t* Smaller = static_cast<uint8_t*>(SND_fn_pvReAllocSndAligned(Larger, 3, 16));
	ASSERT_NE(Smaller, nullptr);
	EXPECT_EQ(Smaller[2], 3);
	// Growing from nothing allocates; a size of 0 frees and answers null.
	EXPECT_EQ(SND_fn_pvReAllocSndAligned(Smaller, 0, 16), nullptr);
	void* Fresh = SND_fn_pvReAllocSndAligned(nullptr, 12, 8);
	EXPECT_NE(Fresh, nullptr);
	SND_fn_vFreeSndAligned(Fresh, 8);
}

// Counts what it is given back and refuses every block above a size.
class FRefusingMalloc : public FMalloc
{
public:
	explicit FRefusingMalloc(FMalloc* Inner) : Inner(Inner) {}
	void* Malloc(SIZE_T Size, const TCHAR* Tag) override { return Size > 256 ? nullptr : Inner->Malloc(Size, Tag); }
	void* Realloc(void* Ptr, SIZE_T Size, const TCHAR* Tag) override { return Inner->Realloc(Ptr, Size, Tag); }
	void Free(void* Ptr) override
	{
		++Freed;
		Inner->Free(Ptr);
	}
	FMalloc* Inner;
	int Freed = 0;
};

// The old block goes even when the new one cannot be had, and null comes back.
TEST_F(SndCoreServicesTest, FailedAlignedReallocationFreesTheOldBlock)
{
	FRefusingMalloc Refusing(GMalloc);
	FMalloc* Saved = GMalloc;
	void* Block = SND_fn_pvMallocSndAligned(16, 16);
	ASSERT_NE(Block, nullptr);
	GMalloc = &Refusing;
	EXPECT_EQ(SND_fn_pvReAllocSndAligned(Block, 4096, 16), nullptr);
	GMalloc = Saved;
	EXPECT_EQ(Refusing.Freed, 1);
}

bool NoMmx() { return false; }
bool HasMmx() { return true; }

TEST_F(SndCoreServicesTest, ProcessorWithoutMultimediaInstructionsFailsTheStartUp)
{
	SndProcessorQuery Previous = SND_fn_pfnSetProcessorQuery(NoMmx);
	EXPECT_FALSE(SND_fn_bInitMallocSnd());
	EXPECT_EQ(CountReports(5, "This game require support for Intel MMX instructions"), 1);
	SND_fn_pfnSetProcessorQuery(HasMmx);
	EXPECT_TRUE(SND_fn_bInitMallocSnd());
	SND_fn_pfnSetProcessorQuery(Previous);
	EXPECT_TRUE(SND_fn_pfnSetProcessorQuery(nullptr) != nullptr);
}

// A counter of 2^20 ticks a second that moves only when told to (the 16.16
// step is the frequency shifted down by 16, exact for this one).
constexpr int64_t Second = int64_t(1) << 20;
int64_t GNow = 0;
bool ManualCount(int64_t* Value)
{
	*Value = GNow;
	return true;
}
bool ManualFrequency(int64_t* Value)
{
	*Value = Second;
	return true;
}

class SndTimerTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		GNow = 5 * Second;
		const SndCounter Manual = {ManualCount, ManualFrequency};
		Saved = SND_fn_stSetCounter(&Manual);
	}
	void TearDown() override
	{
		SND_fn_stSetCounter(&Saved);
		SndTest::TearDown();
	}
	SndCounter Saved = {};
};

TEST_F(SndTimerTest, PausedTimeDoesNotCount)
{
	const SndTimerHandle T = SND_fn_lCreateTimer();
	ASSERT_NE(T, SND_C_NO_TIMER);
	GNow += Second;
	SND_fn_vPauseTimer(T);
	GNow += 2 * Second;
	// Pausing twice changes nothing; the paused timer reads the pause moment.
	SND_fn_vPauseTimer(T);
	GNow += Second / 2;
	EXPECT_NEAR(D(SND_fn_rGetCurrentTime(T)), 1.0, 1e-4);
	SND_fn_vResumeTimer(T);
	SND_fn_vResumeTimer(T);
	GNow += Second;
	EXPECT_NEAR(D(SND_fn_rGetCurrentTime(T)), 2.0, 1e-4);
	EXPECT_NEAR(SND_fn_fGetCurrentTime(T), 2.0f, 1e-6f);
	EXPECT_TRUE(SND_fn_vResetTimer(T));
	GNow += Second / 4;
	EXPECT_NEAR(D(SND_fn_rGetCurrentTime(T)), 0.25, 1e-4);
	SND_fn_vDestroyTimer(T);
}

TEST_F(SndTimerTest, SpanTooLongAndNoTimer)
{
	const SndTimerHandle T = SND_fn_lCreateTimer();
	GNow += 40000 * Second;
	EXPECT_EQ(SND_fn_rGetCurrentTime(T), -2);
	SND_fn_vDestroyTimer(T);
	EXPECT_EQ(SND_fn_rGetCurrentTime(SND_C_NO_TIMER), 0);
	EXPECT_EQ(SND_fn_fGetCurrentTime(SND_C_NO_TIMER), 0.0f);
	SND_fn_vPauseTimer(SND_C_NO_TIMER);
	SND_fn_vResumeTimer(SND_C_NO_TIMER);
	SND_fn_vDestroyTimer(SND_C_NO_TIMER);
	EXPECT_EQ(SND_fn_lSign(-0.5f), -1);
	EXPECT_EQ(SND_fn_lSign(0.0f), 1);
	EXPECT_EQ(SND_fn_lSign(3.0f), 1);
}
} // namespace
