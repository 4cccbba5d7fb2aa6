// The statistics commands: each switch flips alone, the group commands set and
// clear their own lists only, and the editor takes no "STAT" display.
#include "engine/Session/StatSwitches.h"

#include "core/Base/CoreTypes.h"

#include <gtest/gtest.h>


namespace
{
	using FSwitch = INT FStatSwitches::*;

	// Pairs a command with a pointer to the member it flips, so that one loop can check every pair
	// through S.*Switch.
	struct FFlipCase
	{
		const TCHAR* Command;
		FSwitch Switch;
	};

	// Only commands that go on and off again belong here. ACCUM, PATTERN and VER behave
	// differently and have their own tests below.
	const FFlipCase FlipCases[] = {{TEXT("STAT AI"), &FStatSwitches::StatAI}, {TEXT("STAT ANIM"), &FStatSwitches::StatAnim},
		{TEXT("STAT SOUND"), &FStatSwitches::StatSound}, {TEXT("STAT FPS"), &FStatSwitches::StatFPS}, {TEXT("STAT RENDER"), &FStatSwitches::StatRender},
		{TEXT("STAT GPU"), &FStatSwitches::StatGPU}, {TEXT("STAT LIGHT"), &FStatSwitches::StatLight}, {TEXT("STAT TEXTURE"), &FStatSwitches::StatTexture},
		{TEXT("STAT SKINNING"), &FStatSwitches::StatSkinning}, {TEXT("STAT HARDWARE"), &FStatSwitches::StatHardware},
		{TEXT("STAT GAME"), &FStatSwitches::StatGame}, {TEXT("STAT OLDGAME"), &FStatSwitches::StatOldGame},
		{TEXT("STAT CONSOLEMEM"), &FStatSwitches::StatConsoleMem}, {TEXT("STAT DL"), &FStatSwitches::StatDL},
		{TEXT("ToggleShadowSmooth"), &FStatSwitches::ShadowSmoothing}};

	// CountOn and SetEvery see only what is listed here. A new switch has to be added, or a
	// command that changes it by accident would go unnoticed. The 18 entries are also the base of
	// the counts below: STAT NONE keeps 7 and so clears 11.
	const FSwitch AllSwitches[] = {&FStatSwitches::StatFPS, &FStatSwitches::ShowVersion, &FStatSwitches::StatRender, &FStatSwitches::StatGPU,
		&FStatSwitches::StatHardware, &FStatSwitches::StatGame, &FStatSwitches::StatOldGame, &FStatSwitches::StatAnim,
		&FStatSwitches::StatAccum, &FStatSwitches::StatConsoleMem, &FStatSwitches::StatLight, &FStatSwitches::StatTexture,
		&FStatSwitches::StatSkinning, &FStatSwitches::StatSound, &FStatSwitches::StatAI, &FStatSwitches::StatDL,
		&FStatSwitches::ShadowSmoothing, &FStatSwitches::StatPattern};

	// How many switches are on.
	int CountOn(const FStatSwitches& S)
	{
		int N = 0;
		// Any non-zero value counts as one switch, so StatPattern at 3 still adds only 1.
		for (FSwitch Sw : AllSwitches) N += S.*Sw != 0;
		return N;
	}

	void SetEvery(FStatSwitches& S)
	{
		for (FSwitch Sw : AllSwitches) S.*Sw = 1;
	}
}

TEST(StatSwitches, EachSwitchCommandFlipsItsOwnSwitchOnly)
{
	for (const FFlipCase& C : FlipCases)
	{
		FStatSwitches S;
		ASSERT_TRUE(S.Exec(C.Command, 0));
		EXPECT_EQ(S.*C.Switch, 1);
		// Together with the check above, a total of 1 proves that no other listed switch moved.
		// After the second command the total must be back at 0.
		EXPECT_EQ(CountOn(S), 1);
		EXPECT_TRUE(S.Exec(C.Command, 0));
		EXPECT_EQ(CountOn(S), 0);
	}
}

TEST(StatSwitches, AccumTurnsOnItsCompanionsAndTheSecondOnlyClearsItself)
{
	FStatSwitches S;
	ASSERT_TRUE(S.Exec(TEXT("STAT ACCUM"), 0));
	for (FSwitch Sw : {&FStatSwitches::StatAccum, &FStatSwitches::StatFPS, &FStatSwitches::StatRender, &FStatSwitches::StatGPU,
		     &FStatSwitches::StatHardware, &FStatSwitches::StatGame, &FStatSwitches::StatOldGame})
		EXPECT_EQ(S.*Sw, 1);
	// The seven are StatAccum and its six companions. The second command takes away only
	// StatAccum, which leaves 6, so the companions have to be turned off by other means.
	EXPECT_EQ(CountOn(S), 7);
	ASSERT_TRUE(S.Exec(TEXT("STAT ACCUM"), 0));
	EXPECT_EQ(S.StatAccum, 0);
	EXPECT_EQ(CountOn(S), 6);
}

TEST(StatSwitches, GroupCommandsLeaveTheSwitchesOutsideTheirLists)
{
	struct FCase
	{
		const TCHAR* Command;
		// The switches that must still be on afterwards. The lists' arrays live as long as Cases,
		// so an FCase must not be copied to somewhere that outlives it.
		std::initializer_list<FSwitch> Kept;
	};
	// STAT NONE clears StatFPS and StatDL but keeps StatAccum; RESET and DEFAULT do the reverse
	// and share one list of eight.
	const FCase Cases[] = {
		{TEXT("STAT NONE"), {&FStatSwitches::StatAccum, &FStatSwitches::StatConsoleMem, &FStatSwitches::StatSound, &FStatSwitches::StatAI,
					       &FStatSwitches::ShowVersion, &FStatSwitches::ShadowSmoothing, &FStatSwitches::StatPattern}},
		{TEXT("STAT RESET"), {&FStatSwitches::StatFPS, &FStatSwitches::StatDL, &FStatSwitches::StatConsoleMem, &FStatSwitches::StatSound,
					        &FStatSwitches::StatAI, &FStatSwitches::ShowVersion, &FStatSwitches::ShadowSmoothing, &FStatSwitches::StatPattern}},
		{TEXT("STAT DEFAULT"), {&FStatSwitches::StatFPS, &FStatSwitches::StatDL, &FStatSwitches::StatConsoleMem, &FStatSwitches::StatSound,
					          &FStatSwitches::StatAI, &FStatSwitches::ShowVersion, &FStatSwitches::ShadowSmoothing, &FStatSwitches::StatPattern}},
	};
	for (const FCase& C : Cases)
	{
		FStatSwitches S;
		SetEvery(S);
		ASSERT_TRUE(S.Exec(C.Command, 0));
		// The count has to equal the length of the list and each listed switch has to be on, which
		// together mean that everything else was cleared.
		EXPECT_EQ(CountOn(S), static_cast<int>(C.Kept.size()));
		for (FSwitch Sw : C.Kept) EXPECT_EQ(S.*Sw, 1);
	}
	// A fresh object with all switches off, so the 10 counted below were turned on by STAT ALL
	// itself.
	FStatSwitches S;
	ASSERT_TRUE(S.Exec(TEXT("STAT ALL"), 0));
	EXPECT_EQ(CountOn(S), 10);
	EXPECT_EQ(S.StatDL, 0);
	EXPECT_EQ(S.StatAccum, 0);
}

TEST(StatSwitches, PatternCountsVersionSetsAndTheRestAnswersFalse)
{
	FStatSwitches S;
	for (int i = 0; i < 3; ++i) EXPECT_TRUE(S.Exec(TEXT("STAT PATTERN"), 0));
	// Each command adds one instead of flipping: a flip would have left 1 after three commands.
	EXPECT_EQ(S.StatPattern, 3);
	EXPECT_TRUE(S.Exec(TEXT("VER"), 0));
	EXPECT_TRUE(S.Exec(TEXT("VER"), 0));
	EXPECT_EQ(S.ShowVersion, 1) << "a setting, not a flip";
	EXPECT_FALSE(S.Exec(TEXT("STAT WHATEVER"), 0));
	// STAT has to match as a whole word; "STATS" must not be taken for it, and StatFPS stays 0.
	EXPECT_FALSE(S.Exec(TEXT("STATS FPS"), 0));
	EXPECT_FALSE(S.Exec(TEXT("OPEN Courtyard"), 0));
	EXPECT_EQ(S.StatFPS, 0);
}

TEST(StatSwitches, TheEditorShowsNoStatisticsButTakesTheTogglesBehindStat)
{
	FStatSwitches S;
	EXPECT_FALSE(S.Exec(TEXT("STAT FPS"), 1));
	EXPECT_EQ(S.StatFPS, 0);
	EXPECT_TRUE(S.Exec(TEXT("STAT ToggleShadowSmooth"), 1));
	EXPECT_EQ(S.ShadowSmoothing, 1);
	// These two settings are kept outside FStatSwitches and outlive S, so the values found are put
	// back at the end for the tests that follow.
	const BYTE Fade = appGetLightFadeOut(), Scaling = appGetShadowMapScaling();
	EXPECT_TRUE(S.Exec(TEXT("ToggleLightFadeOut"), 0));
	EXPECT_EQ(appGetLightFadeOut(), !Fade);
	EXPECT_TRUE(S.Exec(TEXT("ToggleShadowMapScaling"), 1));
	EXPECT_EQ(appGetShadowMapScaling(), !Scaling);
	// The checks above are all EXPECT, not ASSERT, so a failure still gets as far as restoring the
	// settings.
	appSetLightFadeOut(Fade);
	appSetShadowMapScaling(Scaling);
}
