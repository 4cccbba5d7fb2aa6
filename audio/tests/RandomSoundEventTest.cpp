// Random sound events pick a variant from the engine's generator, seeded here
// so every run draws the same: no immediate repeat, or no repeat until all
// were used, and always an answer, whatever the counts and the generator.
#include "AudioTestFixture.h"
#include "audio/ERandomSoundEvent.h"
#include "core/Base/Hashes.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"

#include <set>
#include <vector>

namespace
{
class RandomSoundEventTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Saved = appGetRandomFunctions() ? *appGetRandomFunctions() : FRandomFunctions{nullptr, nullptr};
		appSeedSRand(1234);
		appSetRandomFunctions({[]() { return appSRandFloat(); }, []() { return 0; }});
		Event = ::ConstructObject<UERandomSoundEvent>(UERandomSoundEvent::StaticClass(), GTransientPackage);
	}
	void TearDown() override
	{
		if (Saved.FRand)
			appSetRandomFunctions(Saved);
		else
			appRemoveRandomFunctions();
		AudioTest::TearDown();
	}
	std::vector<INT> Draws(INT Count)
	{
		std::vector<INT> Out;
		for (INT i = 0; i < Count; ++i)
			Out.push_back(Event->NextIndex());
		return Out;
	}
	FRandomFunctions Saved = {};
	UERandomSoundEvent* Event = nullptr;
};

FLOAT GStuck = 0.f;
} // namespace

TEST_F(RandomSoundEventTest, NoRepeatUntilAllUsedGivesEachVariantOncePerRound)
{
	ASSERT_NE(Event, nullptr);
	Event->VariantCount = 5;
	Event->ModeFlags = RSM_NoRepeatUntilAllUsed;
	for (int Round = 0; Round < 4; ++Round)
	{
		const std::vector<INT> R = Draws(5);
		EXPECT_EQ(std::set<INT>(R.begin(), R.end()).size(), 5u) << Round;
		EXPECT_EQ(Event->UsedMask, 0) << "the round ends with the mask cleared";
	}
	// One variant: 0 every time, the mask resetting at once.
	Event->VariantCount = 1;
	EXPECT_EQ(Draws(3), (std::vector<INT>{0, 0, 0}));
	EXPECT_EQ(Event->UsedMask, 0);
}

TEST_F(RandomSoundEventTest, NoImmediateRepeatNeverGivesTheLastIndexAgain)
{
	Event->VariantCount = 2;
	Event->ModeFlags = RSM_NoImmediateRepeat;
	Event->LastIndex = 0;
	const std::vector<INT> R = Draws(40);
	for (size_t i = 0; i < R.size(); ++i)
		EXPECT_EQ(R[i], static_cast<INT>((i + 1) % 2)) << i;
	// Plain draws cover the variants and stay in range.
	Event->VariantCount = 4;
	Event->ModeFlags = 0;
	const std::vector<INT> Plain = Draws(200);
	EXPECT_EQ(std::set<INT>(Plain.begin(), Plain.end()), (std::set<INT>{0, 1, 2, 3}));
}

TEST_F(RandomSoundEventTest, TheSeededGeneratorGivesTheSameDrawsEveryRun)
{
	Event->VariantCount = 7;
	Event->ModeFlags = RSM_NoImmediateRepeat;
	const std::vector<INT> First = Draws(30);
	appSeedSRand(1234);
	Event->LastIndex = 0;
	EXPECT_EQ(Draws(30), First);
}

TEST_F(RandomSoundEventTest, EveryDrawEndsWhateverTheCountsAndTheGenerator)
{
	const struct
	{
		INT Count;
		INT Mode;
		INT Mask;
		INT Last;
		INT Expected; // -1: any index in range
	} Cases[] = {
		{0, 0, 0, 0, 0},
		{-3, RSM_NoRepeatUntilAllUsed, 0, 0, 0},
		{32, RSM_NoImmediateRepeat, 0, 0, 0},
		{1, RSM_NoImmediateRepeat, 0, 0, 0}, // no other variant to give
		{3, RSM_NoRepeatUntilAllUsed, static_cast<INT>(0xFFFFFFF8u | 3u), 0, 2}, // stray bits past the variants
		{3, RSM_NoRepeatUntilAllUsed, 7, 0, -1}, // a full mask starts a new round
		{31, RSM_NoRepeatUntilAllUsed, 0x7FFFFFFE, 0, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Count);
		Event->VariantCount = C.Count;
		Event->ModeFlags = C.Mode;
		Event->UsedMask = C.Mask;
		Event->LastIndex = C.Last;
		const INT I = Event->NextIndex();
		if (C.Expected >= 0)
			EXPECT_EQ(I, C.Expected);
		else
			EXPECT_TRUE(I >= 0 && I < C.Count);
	}
	// A generator stuck on one value still gets every variant of a round.
	appSetRandomFunctions({[]() { return GStuck; }, []() { return 0; }});
	Event->VariantCount = 4;
	Event->ModeFlags = RSM_NoRepeatUntilAllUsed;
	Event->UsedMask = 0;
	const std::vector<INT> Stuck = Draws(4);
	EXPECT_EQ(std::set<INT>(Stuck.begin(), Stuck.end()).size(), 4u);
	Event->ModeFlags = RSM_NoImmediateRepeat;
	Event->LastIndex = 0;
	EXPECT_EQ(Event->NextIndex(), 1);
}

TEST_F(RandomSoundEventTest, ItsNativeIndexHasItsOwnHandler)
{
	appRegisterNativePlaceholders();
	EXPECT_NE(GNativeFunctions[1666], &execBadToken);
	EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[1666]), -1);
	ASSERT_NE(appFindNativeRegistration(1666), nullptr);
}
