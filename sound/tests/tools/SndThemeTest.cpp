/*
 * Checks themes as data, without playing them: the play list made from a theme's parts, the
 * validation of its structure, and its loading from bytes. Themes are either put together from
 * short rows by MakeTheme or read from the byte blocks of ThemeForm. In both cases SndThemeBank
 * turns part ids into resources, for the loader as a callback with the bank as its user pointer.
 * ThemeForm starts out well formed, so a test changes one word and sees what that alone does.
 */
#include "CThemes.h"
#include "SndTestSupport.h"
#include "sound/SndProjectTables.h"

#include <string>
#include <vector>

namespace
{
// Parts resolved by editor id: ids 1 to 5 are loaded samples, 6 a loaded
// sequence, 7 a sample not loaded, 8 a silence, 9 a multitrack.
struct SndThemeBank
{
	// A resource's index is its editor id, which lets Resolve look it up directly.
	SndResource Resources[10] = {};
	SndThemeBank()
	{
		for (uint32_t i = 0; i < 10; ++i)
		{
			Resources[i].EditorId = i;
			Resources[i].Type = TYPE_SAMPLE;
			Resources[i].Loaded = 1;
		}
		Resources[6].Type = TYPE_SEQUENCE;
		Resources[7].Loaded = 0;
		Resources[8].Type = TYPE_SILENCE;
		Resources[9].Type = TYPE_MULTITRACK;
	}
	// Static, so that it can be passed to the loader as a plain function, with User carrying the
	// bank. Ids of 10 and more resolve to null.
	static SndResource* Resolve(uint32_t Id, void* User)
	{
		return Id < 10 ? &static_cast<SndThemeBank*>(User)->Resources[Id] : nullptr;
	}
};

// Repeat opens a group at its part and GroupEnd closes one at its part, which still belongs to the
// group. RepeatCount is taken from the opening part. A part with both flags set is a group of one.
struct ThemePartRow
{
	uint32_t Id, Repeat, GroupEnd, RepeatCount;
};

// The parts point into Bank, so the theme must not be used after the bank has gone.
SndTheme MakeTheme(SndThemeBank& Bank, const std::vector<ThemePartRow>& Rows, uint32_t LoopStart, uint32_t PlayCount)
{
	SndTheme T{};
	T.LoopStart = LoopStart;
	T.PlayCount = PlayCount;
	for (const ThemePartRow& R : Rows)
		T.Parts.push_back({SndThemeBank::Resolve(R.Id, &Bank), R.Repeat, R.GroupEnd, R.RepeatCount, 0});
	return T;
}

std::vector<uint32_t> Ids(const std::vector<SndResource*>& List)
{
	std::vector<uint32_t> Out;
	for (const SndResource* R : List)
		Out.push_back(R->EditorId);
	return Out;
}

using SndThemeTest = SndTest;

TEST_F(SndThemeTest, APlayListHasOnePassPerPlayAndItsRepeats)
{
	// The first pass runs through all parts and the later ones begin at LoopStart, an index. In
	// the group of three, part 1 opens with a count of 2 and part 3 closes, so 1 2 3 comes twice
	// between the single parts 4 and 5. An endless theme lists one pass, because its list could
	// otherwise have no end.
	const struct
	{
		const char* Name;
		std::vector<ThemePartRow> Parts;
		uint32_t LoopStart, PlayCount;
		std::vector<uint32_t> List;
	} Cases[] = {
		{"endless: one pass, looped when played", {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}}, 1, 0, {1, 2, 3}},
		{"two plays from the loop start", {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}}, 1, 2, {1, 2, 3, 2, 3}},
		{"three plays of the whole", {{1, 0, 0, 0}, {2, 0, 0, 0}}, 0, 3, {1, 2, 1, 2, 1, 2}},
		{"a group of two, three times", {{1, 1, 0, 3}, {2, 0, 1, 0}}, 0, 1, {1, 2, 1, 2, 1, 2}},
		{"one part repeated", {{1, 1, 1, 2}, {2, 0, 0, 0}}, 0, 1, {1, 1, 2}},
		{"a group of three, then a part", {{4, 0, 0, 0}, {1, 1, 0, 2}, {2, 0, 0, 0}, {3, 0, 1, 0}, {5, 0, 0, 0}}, 0, 1,
			{4, 1, 2, 3, 1, 2, 3, 5}},
		{"parts not loaded are left out", {{1, 0, 0, 0}, {7, 0, 0, 0}, {8, 0, 0, 0}, {9, 0, 0, 0}}, 0, 1, {1, 8, 9}},
		{"a repeat count of 0 leaves the part out", {{1, 1, 1, 0}, {2, 0, 0, 0}}, 0, 1, {2}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndThemeBank Bank;
		const SndTheme T = MakeTheme(Bank, C.Parts, C.LoopStart, C.PlayCount);
		EXPECT_TRUE(SND_fn_bValidateTheme(T));
		EXPECT_EQ(Ids(SND_fn_vThemePlayList(T)), C.List);
	}
}

TEST_F(SndThemeTest, APlayListStopsAtItsBoundWhateverTheCountsAsk)
{
	SndThemeBank Bank;
	const SndTheme T = MakeTheme(Bank, {{1, 1, 0, 0xFFFFFFFFu}, {2, 0, 1, 0}}, 0, 0xFFFFFFFFu);
	// The two-part group alone asks for over eight thousand million entries, so the list has to be
	// cut exactly at its bound.
	EXPECT_EQ(SND_fn_vThemePlayList(T).size(), SND_C_THEME_MAX_LIST);
	// Counts that would repeat nothing loaded, or nothing at all, for ever.
	const SndTheme Unloaded = MakeTheme(Bank, {{7, 1, 1, 0xFFFFFFFFu}, {1, 0, 0, 0}}, 0, 0xFFFFFFFFu);
	// Turns that add no entry never fill the list, so its size alone cannot stop them; the steps
	// taken are bounded as well.
	EXPECT_LE(SND_fn_vThemePlayList(Unloaded).size(), SND_C_THEME_MAX_STEPS);
	// A count of 0 leaves out the only part, so each of the passes asked for is empty and the call
	// must still return.
	const SndTheme Nothing = MakeTheme(Bank, {{1, 1, 1, 0}}, 0, 0xFFFFFFFFu);
	EXPECT_TRUE(SND_fn_vThemePlayList(Nothing).empty());
}

TEST_F(SndThemeTest, AThemeIsCheckedForPartsTypesAndGroups)
{
	const char* const NoPart = "\nThe Theme have no part\n";
	const char* const Types = "\nTheme resource only accept TYPE_SAMPLE, TYPE_MULTITRACK or TYPE_SILENCE as a part.";
	// Valid and Message are separate: structural errors in loop start or groups are refused
	// without a report, while an end part of a wrong type is reported but does not make the theme
	// invalid. Loop start 2 with two parts is one past the last index. In the row with two groups,
	// loop start 3 is the part closing the second group, so a loop may start inside a group.
	const struct
	{
		const char* Name;
		std::vector<ThemePartRow> Parts;
		uint32_t LoopStart;
		uint32_t EndId; // 0: none
		bool Valid;
		const char* Message;
	} Cases[] = {
		{"no part", {}, 0, 0, false, NoPart},
		{"a loop start past the parts", {{1, 0, 0, 0}, {2, 0, 0, 0}}, 2, 0, false, nullptr},
		{"a sequence as a part", {{1, 0, 0, 0}, {6, 0, 0, 0}}, 0, 0, false, Types},
		{"a sequence not loaded is not looked at", {{1, 0, 0, 0}, {7, 0, 0, 0}}, 0, 0, true, nullptr},
		{"a group inside a group", {{1, 1, 0, 2}, {2, 1, 0, 2}, {3, 0, 1, 0}}, 0, 0, false, nullptr},
		{"a repeated part inside a group", {{1, 1, 0, 2}, {2, 1, 1, 2}, {3, 0, 1, 0}}, 0, 0, false, nullptr},
		{"a close without a group", {{1, 0, 0, 0}, {2, 0, 1, 0}}, 0, 0, false, nullptr},
		{"a group left open", {{1, 0, 0, 0}, {2, 1, 0, 2}}, 0, 0, false, nullptr},
		{"groups one after the other", {{1, 1, 0, 2}, {2, 0, 1, 0}, {3, 1, 0, 2}, {4, 0, 1, 0}}, 3, 0, true, nullptr},
		{"an end part of another type is told of", {{1, 0, 0, 0}}, 0, 6, true, Types},
		{"a silence and a multitrack", {{8, 0, 0, 0}, {9, 0, 0, 0}}, 1, 9, true, nullptr},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndReports().clear();
		SndThemeBank Bank;
		SndTheme T = MakeTheme(Bank, C.Parts, C.LoopStart, 0);
		if (C.EndId)
		{
			T.HasEndPart = true;
			T.EndPart = {SndThemeBank::Resolve(C.EndId, &Bank), 0, 0, 0, 0};
		}
		EXPECT_EQ(SND_fn_bValidateTheme(T), C.Valid);
		// The total is compared as well as the message, so an additional report of any kind fails
		// the row.
		EXPECT_EQ(SndReports().size(), C.Message ? 1u : 0u);
		if (C.Message)
			EXPECT_EQ(CountReports(SND_ERR_DYNAMIC_PARAMS, C.Message), 1);
	}
}

// A theme's bank form and extra data.
struct ThemeForm
{
	// The parentheses matter: in braces the two values would make a vector of two bytes.
	std::vector<uint8_t> Form = std::vector<uint8_t>(SND_C_THEME_FORM, 0);
	std::vector<uint8_t> Extra;
	// Writes the low byte first: 0x500 becomes 00 05 00 00. At is not checked, so At + 3 must lie
	// inside the form.
	void Word(size_t At, uint32_t V)
	{
		for (int i = 0; i < 4; ++i)
			Form[At + i] = static_cast<uint8_t>(V >> (8 * i));
	}
	// A part takes five words, 20 bytes, the last of them 0.
	void Part(const ThemePartRow& R)
	{
		for (uint32_t V : {R.Id, R.Repeat, R.GroupEnd, R.RepeatCount, 0u})
			for (int i = 0; i < 4; ++i)
				Extra.push_back(static_cast<uint8_t>(V >> (8 * i)));
	}
	ThemeForm()
	{
		Word(0, 0x500);
		Word(4, TYPE_THEME);
		Word(12, 20); // the parts follow an end part
		// The cast to unsigned keeps the bits of a negative value, so the loader can get -3.0
		// back.
		Word(20, static_cast<uint32_t>(R(-3.0)));
		Word(24, 1);
		Word(28, 2);
		// Word 40 is the number of parts, without the end part, whose offset into the extra data
		// is word 44.
		Word(40, 3);
		Word(44, 0);
		Word(48, static_cast<uint32_t>(R(0.5)));
		Word(56, static_cast<uint32_t>(R(1.5)));
		Word(60, 2);
		Word(68, 0x5);
		Word(72, SND_C_THEME_TRANSITION_FOLLOW);
		// The extra data comes to 4 × 20 = 80 bytes: the end part at 0 to 19, the three parts at
		// 20 to 79. The refusal test's values are chosen around these limits.
		Part({5, 0, 0, 0}); // the end part
		Part({1, 0, 0, 0});
		Part({2, 1, 1, 2});
		Part({3, 0, 0, 0});
	}
};

TEST_F(SndThemeTest, AThemeIsReadFromItsBankForm)
{
	SndThemeBank Bank;
	ThemeForm F;
	SndTheme T;
	ASSERT_TRUE(SND_fn_bLoadTheme(F.Form.data(), F.Extra.data(), F.Extra.size(), SndThemeBank::Resolve, &Bank, T));
	EXPECT_EQ(T.EditorId, 0x500u);
	EXPECT_EQ(T.Volume, R(-3.0));
	EXPECT_EQ(T.LoopStart, 1u);
	EXPECT_EQ(T.PlayCount, 2u);
	EXPECT_EQ(T.FadeIn, R(0.5));
	EXPECT_EQ(T.FadeOut, R(1.5));
	EXPECT_EQ(T.FadeCurve, 2);
	EXPECT_EQ(T.ChannelMask, 0x5u);
	EXPECT_EQ(T.TransitionMode, SND_C_THEME_TRANSITION_FOLLOW);
	ASSERT_TRUE(T.HasEndPart);
	EXPECT_EQ(T.EndPart.Resource, &Bank.Resources[5]);
	// Part 2 is a group of one played twice. The first pass gives 1 2 2 3 and the second, from
	// index 1, gives 2 2 3. The end part is not in the list.
	EXPECT_EQ(Ids(SND_fn_vThemePlayList(T)), (std::vector<uint32_t>{1, 2, 2, 3, 2, 2, 3}));
}

TEST_F(SndThemeTest, AFadeOfMinusOneTakesTheProjectDefaults)
{
	// The defaults are shared by the whole program, so they are saved here and put back at the
	// end. The checks in between are EXPECTs, since a failed ASSERT would return before the
	// restore.
	const SndReal SavedIn = SND_fn_rGetDefaultFadeDuration(0), SavedOut = SND_fn_rGetDefaultFadeDuration(1);
	const int32_t SavedInCurve = SND_fn_lGetDefaultFadeCurve(0), SavedOutCurve = SND_fn_lGetDefaultFadeCurve(1);
	SND_fn_vSetDefaultFade(0, R(0.25), 1);
	SND_fn_vSetDefaultFade(1, R(2.0), 3);
	SndThemeBank Bank;
	ThemeForm F;
	F.Word(48, static_cast<uint32_t>(-R(1.0)));
	F.Word(56, static_cast<uint32_t>(-R(1.0)));
	SndTheme T;
	EXPECT_TRUE(SND_fn_bLoadTheme(F.Form.data(), F.Extra.data(), F.Extra.size(), SndThemeBank::Resolve, &Bank, T));
	EXPECT_EQ(T.FadeIn, R(0.25));
	// The curve of the fade-in default lands here, while FadeCurve takes that of the fade-out
	// default, replacing the form's own 2.
	EXPECT_EQ(T.FadeInCompanion, 1u);
	EXPECT_EQ(T.FadeOut, R(2.0));
	EXPECT_EQ(T.FadeCurve, 3);
	SND_fn_vSetDefaultFade(0, SavedIn, SavedInCurve);
	SND_fn_vSetDefaultFade(1, SavedOut, SavedOutCurve);
}

TEST_F(SndThemeTest, AFormWhosePartsLieOutsideItsDataIsRefused)
{
	// An At of 0 leaves the form as it was built. Four parts from offset 20 would end at 100,
	// beyond the 80 bytes, and an end part at 80 would need bytes 80 to 99. Of the offsets with
	// the top bit set, only 0xFFFFFFFF means no end part.
	const struct
	{
		const char* Name;
		size_t At;
		// Two values would pass if sums were kept in 32 bits: 0xFFFFFFF0 + 60 wraps to 44, and
		// 0x0CCCCCCD × 20 wraps to 4, both inside the 80 bytes.
		uint32_t Value;
		size_t ExtraCut; // bytes taken off the extra data
		bool Loads;
	} Cases[] = {
		{"as written", 0, 0, 0, true},
		{"one part more than there is", 40, 4, 0, false},
		{"parts from past the data", 12, 81, 0, false},
		{"an offset that wraps", 12, 0xFFFFFFF0u, 0, false},
		{"a count that wraps", 40, 0x0CCCCCCDu, 0, false},
		{"the data a byte short", 0, 0, 1, false},
		{"an end part past the data", 44, 80, 0, false},
		{"an end part at a negative offset", 44, 0x80000000u, 0, false},
		{"no end part", 44, 0xFFFFFFFFu, 0, true},
		{"another type", 4, TYPE_SEQUENCE, 0, false},
		{"no part at all", 40, 0, 0, false},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndThemeBank Bank;
		ThemeForm F;
		if (C.At)
			F.Word(C.At, C.Value);
		SndTheme T;
		EXPECT_EQ(SND_fn_bLoadTheme(F.Form.data(), F.Extra.data(), F.Extra.size() - C.ExtraCut, SndThemeBank::Resolve,
					  &Bank, T),
			C.Loads);
	}
	SndTheme T;
	EXPECT_FALSE(SND_fn_bLoadTheme(nullptr, nullptr, 0, SndThemeBank::Resolve, nullptr, T));
}
} // namespace
