// The briefing over a source double: the characters the map names make the
// rows, they play in turn on pumped frames while their lines last, a
// character without a line stays, the player picks one or opens the loadout,
// and accepting the loadout ends the briefing. Escape does not.
#include "InGameScreensFixture.h"

#include "menus/Briefing.h"

#include "ui/Names.h"

#include <map>

namespace menustest {
namespace {

// Stands in for the map's data and the speech playback. Tests fill the two maps before opening the
// briefing and afterwards read in Played and Stops what it asked for.
struct FBriefingSourceDouble : FBriefingSource
{
	struct FCharacter { const TCHAR* Name; const TCHAR* Speech; };
	// Character index to its name and line; a missing index has no name key.
	std::map<INT, FCharacter> Characters;
	// Length of a line in seconds. A line without an entry counts as not there, and SpeechDuration
	// reports it as -1.
	std::map<std::string, FLOAT> Durations;
	bool bHasTexts = true;
	std::vector<std::string> Played;
	INT Stops = 0;

	bool ReadCharacter(const FString&, INT Index, FString& Name, FString& Speech) const override
	{
		auto Found = Characters.find(Index);
		// False means that this index has no character; later indices may still have one.
		if (Found == Characters.end()) return false;
		Name = Found->second.Name;
		Speech = Found->second.Speech;
		return true;
	}
	FString CharacterText(const FString&, const FString& Name) const override { return bHasTexts ? FString(TEXT("Text of ")) + Name : FString(); }
	FLOAT SpeechDuration(const FString& Speech) const override
	{
		auto Found = Durations.find(Narrow(std::u16string(*Speech)));
		return Found == Durations.end() ? -1.0f : Found->second;
	}
	void PlaySpeech(const FString& Speech) override { Played.push_back(Narrow(std::u16string(*Speech))); }
	void StopSpeech() override { ++Stops; }
};

// Opens a briefing over the double and drives its page by hand, frame by frame.
class BriefingTest : public InGameScreensTest {
protected:
	void TearDown() override
	{
		// The briefing goes before the base fixture takes down the menus it was built on. The
		// pointer is still null here if a test never opened one.
		CBriefing::Destroy(Briefing);
		InGameScreensTest::TearDown();
	}
	void Open()
	{
		Briefing = new CBriefing(InGame());
		// The source has to be in place before Init and Show, so that the briefing reads the
		// double from the start.
		Briefing->Source = &Source;
		// A failed assertion leaves Open only; the calling test goes on.
		ASSERT_TRUE(Briefing->Init()) << "the briefing's package is loaded in play";
		Briefing->Show(true, FString(TEXT("Courtyard.map")));
		ASSERT_EQ(Top(), tarsk::NameCrc("P_Briefing"));
	}
	// One frame of the shown page, its timeline at that frame.
	void Frame(uint32_t PageFrame, float Seconds)
	{
		// SetTime takes milliseconds, so the frame number is multiplied by the length of a frame.
		Briefing->Page->SetTime(PageFrame * static_cast<uint32_t>(Briefing->Page->GetMsPerFrame()), false);
		// The elapsed seconds are passed separately from the timeline, so a test can let a line
		// run out without moving many frames.
		Briefing->OnPageUpdate(Briefing->Page, Seconds);
	}
	std::string Shown() const { return TextOf(Briefing->Page, "T_briefing"); }
	tarsk::InteractiveElement* Control(const char* Name) const { return dynamic_cast<tarsk::InteractiveElement*>(FindChild(Briefing->Page, Name)); }

	FBriefingSourceDouble Source;
	CBriefing* Briefing = nullptr;
};

// The first case has a gap at index 1: Cleo, index 2, must land in the second row and still lead
// to her own record. The second has seven characters, one more than the list shows at once.
TEST_F(BriefingTest, EachNamedCharacterGetsARowWithItsOwnRecordAndSixShowAtOnce)
{
	const struct { const char* Name; std::vector<INT> Present; std::vector<std::string> Names; uint8_t Visible; } Cases[] = {
	    {"0 and 2, 1 missing", {0, 2}, {"Amos", "Cleo"}, 2},
	    {"all seven", {0, 1, 2, 3, 4, 5, 6}, {"Amos", "Bert", "Cleo", "Dana", "Emil", "Fern", "Gus"}, 6},
	};
	const TCHAR* const Names[] = {TEXT("Amos"), TEXT("Bert"), TEXT("Cleo"), TEXT("Dana"), TEXT("Emil"), TEXT("Fern"), TEXT("Gus")};
	for (const auto& Case : Cases)
	{
		// Each case needs a fresh briefing and an empty source, or the characters of the case
		// before would still be there.
		CBriefing::Destroy(Briefing);
		Source = FBriefingSourceDouble();
		for (INT i : Case.Present) Source.Characters[i] = {Names[i], TEXT("")};
		Open();
		ASSERT_EQ(Briefing->Characters->GetRowCount(), static_cast<int16_t>(Case.Names.size())) << Case.Name;
		EXPECT_EQ(Briefing->Characters->buttonCount, Case.Visible) << Case.Name;
		for (INT Row = 0; Row < Briefing->Characters->GetRowCount(); ++Row)
		{
			// The record is reached through the row's value, as the row position alone need not be
			// the record's index.
			const FBriefingCharacter& Record = Briefing->Records(Briefing->Characters->GetRow(static_cast<int16_t>(Row))->value);
			EXPECT_EQ(Narrow(std::u16string(*Record.Name)), Case.Names[Row]) << Case.Name;
			EXPECT_EQ(Narrow(std::u16string(*Record.Text)), "Text of " + Case.Names[Row]) << Case.Name;
		}
	}
}

// Amos and Bert have timed lines, Cleo's has no duration and Dana comes after her, so play that
// wrongly moved past Cleo would show up as Dana.
TEST_F(BriefingTest, CharactersPlayInTurnFromFrameTenWhileTheirLinesLastAndOneWithoutALineStays)
{
	Source.Characters[0] = {TEXT("Amos"), TEXT("LineA")};
	Source.Characters[1] = {TEXT("Bert"), TEXT("LineB")};
	Source.Characters[2] = {TEXT("Cleo"), TEXT("Missing")};
	Source.Characters[3] = {TEXT("Dana"), TEXT("LineD")};
	Source.Durations = {{"LineA", 2.0f}, {"LineB", 1.0f}, {"LineD", 1.0f}};
	Open();
	Frame(9, 0.5f);
	EXPECT_EQ(Shown(), "") << "nothing before frame ten";
	EXPECT_TRUE(Source.Played.empty());

	// Amos's line lasts 2.0 seconds: 0.5 and 1.0 make 1.5 and keep him on, another 0.6 makes 2.1
	// and brings Bert. Bert's 1.0 is used up by the 1.1 of the next step.
	const struct { uint32_t PageFrame; float Seconds; const char* Text; INT Current; } Steps[] = {
	    {10, 0.5f, "Text of Amos", 0},
	    {12, 1.0f, "Text of Amos", 0},
	    {14, 0.6f, "Text of Bert", 1},
	    {16, 1.1f, "Text of Cleo", 2},
	    // A line that is not there keeps its character on.
	    {30, 60.0f, "Text of Cleo", 2},
	};
	for (const auto& Step : Steps)
	{
		Frame(Step.PageFrame, Step.Seconds);
		EXPECT_EQ(Shown(), Step.Text) << "frame " << Step.PageFrame;
		EXPECT_EQ(Briefing->Current, Step.Current) << "frame " << Step.PageFrame;
	}
	// The line without a duration is still handed to playback, once, in spite of the 60 seconds
	// spent on it.
	EXPECT_EQ(Source.Played, (std::vector<std::string>{"LineA", "LineB", "Missing"}));
	// Waiting on Cleo is not the end of the play; only the pick below turns it off.
	EXPECT_TRUE(Briefing->bAutoPlay);

	// The player picks the last one: playing on stops, and its line ends with nothing after it.
	Briefing->Characters->Select(3, true, false);
	Briefing->OnActivate(Control("Lst_Character"));
	EXPECT_EQ(Shown(), "Text of Dana");
	EXPECT_FALSE(Briefing->bAutoPlay);
	// Five seconds are well past Dana's line of one second, and the selection must hold.
	Frame(40, 5.0f);
	EXPECT_EQ(Briefing->Current, 3);
}

TEST_F(BriefingTest, TheLastLineEndingStopsThePlayWithItsCharacterStillShown)
{
	Source.Characters[0] = {TEXT("Amos"), TEXT("LineA")};
	Source.Durations = {{"LineA", 1.0f}};
	Open();
	Frame(10, 0.1f);
	// 0.1 and 1.5 seconds exceed the line's 1.0, and there is no second character to go on to.
	Frame(11, 1.5f);
	EXPECT_FALSE(Briefing->bAutoPlay);
	EXPECT_EQ(Shown(), "Text of Amos");
	// One more frame after the end must not start the line again.
	Frame(12, 1.5f);
	EXPECT_EQ(Source.Played, std::vector<std::string>{"LineA"});
}

// Missing texts must not cost the characters their records: both remain, with nothing to show.
TEST_F(BriefingTest, WithoutTheMapsTextsEveryCharacterHasAnEmptyText)
{
	Source.bHasTexts = false;
	Source.Characters[0] = {TEXT("Amos"), TEXT("")};
	Source.Characters[1] = {TEXT("Bert"), TEXT("")};
	Open();
	ASSERT_EQ(Briefing->Records.Num(), 2);
	for (const FBriefingCharacter& Record : Briefing->Records) EXPECT_EQ(Record.Text.Len(), 0);
}

TEST_F(BriefingTest, EscapeIsConsumedAndTheArrowsOnTheLoadoutButtonSelectTheEnds)
{
	for (INT i = 0; i < 4; ++i) Source.Characters[i] = {TEXT("Amos"), TEXT("")};
	Open();
	// Cleared before each call, so that a true afterwards comes from the handler under test.
	InGame()->bInputConsumed = false;
	EXPECT_TRUE(Briefing->OnEscape(Control("B_LoadOut")));
	EXPECT_TRUE(InGame()->bInputConsumed);
	EXPECT_EQ(Top(), tarsk::NameCrc("P_Briefing"));

	// Up goes to the last of the four rows and down to the first. Up is repeated at the end to
	// show that the result does not depend on the row selected before.
	const struct { int Key; int16_t Row; } Cases[] = {{38, 3}, {40, 0}, {38, 3}};
	for (const auto& Case : Cases)
	{
		InGame()->bInputConsumed = false;
		// The key is marked as consumed although the handler returns false: the flag and the
		// return value answer different questions.
		EXPECT_FALSE(Briefing->OnKeyDown(Control("B_LoadOut"), Case.Key)) << "the library's own focus movement follows";
		EXPECT_EQ(Briefing->Characters->GetSelected(), Case.Row) << Case.Key;
		EXPECT_TRUE(InGame()->bInputConsumed) << Case.Key;
	}
}

// The page comes up on its loadout button, whatever the characters: a player's
// first Enter opens the loadout rather than picking a character.
TEST_F(BriefingTest, TheShownPageHasTheLoadoutButtonFocused)
{
	// With no characters the list is empty, and the focus must still be on the button.
	for (INT Count : {0, 2})
	{
		SCOPED_TRACE(Count);
		Source.Characters.clear();
		for (INT i = 0; i < Count; ++i) Source.Characters[i] = {TEXT("Amos"), TEXT("")};
		Open();
		ASSERT_NE(Briefing->Page->GetFocused(), nullptr);
		EXPECT_EQ(Briefing->Page->GetFocused(), Control("B_LoadOut"));
		// Goes through the key path rather than calling OnActivate, because the point is where
		// Enter lands without any move by the player.
		Key(13, KA_Press);
		Key(13, KA_Release);
		EXPECT_EQ(Top(), tarsk::NameCrc("P_LoadOut")) << "Enter on the page opens the loadout";
		// The next count has to open its own briefing.
		CBriefing::Destroy(Briefing);
	}
}

// Closes the loadout in both ways, by Escape and by accepting, and gives the briefing a frame
// after each to react. The frames stay below ten, so no character begins to play in between.
TEST_F(BriefingTest, TheLoadoutButtonOpensTheLoadoutAndItsAcceptanceEndsTheBriefing)
{
	Source.Characters[0] = {TEXT("Amos"), TEXT("")};
	Open();
	Frame(1, 0.1f);
	Briefing->OnActivate(Control("B_LoadOut"));
	ASSERT_NE(Briefing->LoadOut, nullptr);
	EXPECT_EQ(Top(), tarsk::NameCrc("P_LoadOut"));
	// Closing the loadout leaves the briefing on.
	Briefing->LoadOut->OnEscape(nullptr);
	EXPECT_EQ(Top(), tarsk::NameCrc("P_Briefing"));
	// A frame after the Escape shows that a loadout merely closed is not taken as accepted.
	Frame(2, 0.1f);
	EXPECT_EQ(Top(), tarsk::NameCrc("P_Briefing"));

	Briefing->OnActivate(Control("B_LoadOut"));
	ASSERT_EQ(Top(), tarsk::NameCrc("P_LoadOut"));
	Briefing->LoadOut->Accept();
	// The result is checked after a page update, so that the briefing has had its turn to notice
	// the acceptance.
	Frame(3, 0.1f);
	EXPECT_NE(Top(), tarsk::NameCrc("P_Briefing"));
	EXPECT_FALSE(Briefing->IsShown());
}

} // namespace
} // namespace menustest
