// The session option rows, their container and the option list: the values
// the popups offer and map back, what a session record from the bridge
// changes, what the rows write, and a record from another station that
// fills its text fields to the last character.
#include "MenusTestSupport.h"

#include "menus/MissionTexts.h"
#include "menus/SessionOptionList.h"

#include "netbridge/Bridge/SessionInfo.h"

#include "engine/Game/Profile.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/AreaInstance.h"

#include "menus/PageUtilities.h"

namespace menustest {
namespace {

// Narrows each character to one byte, which is enough to compare plain ASCII with string literals.
// Text with an accented letter is compared as FString instead, as the password test does.
std::string OptionText(const FString& Text)
{
	std::string Out;
	for (INT i = 0; i < Text.Len(); ++i) Out += static_cast<char>(Text[i]);
	return Out;
}

std::string OptionText(const std::u16string& Text) { return OptionText(FString(Text.c_str())); }

struct FNotified : ISessionOptionNotify {
	int Count = 0;
	void OnSessionOptionChanged() override { ++Count; }
};

// Gives each test an empty option container, a list and a notice counter, and plays the page
// around them: Add puts a row in, Activate opens its popup, Choose answers it and PopupRows reads
// what it offered.
class SessionOptionsTest : public MenusFixture {
protected:
	void TearDown() override
	{
		// The container was made with the manager, so it goes before the base class takes the
		// menus down. The start maps are a global list and would otherwise still be offered in the
		// next test.
		Rows.reset();
		appStartMapList().Empty();
		MenusFixture::TearDown();
	}
	COptionPopup& Popup() const { return Manager()->OptionPopup; }
	std::vector<std::string> PopupRows() const
	{
		std::vector<std::string> Rows;
		// The local Rows hides the container of the same name. Without a list the loop ends at
		// once and the result is empty.
		tarsk::ListInstance* List = Popup().GetList();
		for (int16_t i = 0; List && i < List->GetRowCount(); ++i) Rows.push_back(OptionText(List->GetRow(i)->text));
		return Rows;
	}
	// The popup's row chosen as the player would.
	void Choose(int16_t Row)
	{
		ASSERT_TRUE(Popup().IsOpen());
		// A popup in text mode has no row to pick, so Row is ignored there.
		if (!Popup().IsTextMode()) Popup().GetList()->Select(Row, true, false);
		Popup().Accept();
	}
	void AddMap(INT Identity, const TCHAR* Name, bool bOwnFolder, bool bMultiplayer)
	{
		auto* Map = new FStartMap;
		Map->Identity = Identity;
		Map->MapName = Name;
		Map->UseOwnFolder = bOwnFolder;
		Map->Multiplayer = bMultiplayer;
		appStartMapList().Maps.AddItem(Map);
	}
	// The options a row sits among in a page: activated from a list, told back.
	template <typename Row> Row* Add(Row* Option)
	{
		// The container takes the row over; the returned pointer serves until the next DeleteAll
		// or the end of the test.
		Rows->AddOption(Option);
		return Option;
	}
	void Activate(INT Index)
	{
		// The list is filled anew first, because the activation goes by the list's selected row
		// and a selection made before the fill could belong to older rows.
		Rows->FillList(&List);
		List.Select(static_cast<int16_t>(Index), true, false);
		Rows->ActivateSelected(&List, &Notified);
	}
	std::unique_ptr<CSessionOptionContainer> Rows;
	tarsk::ListInstance List{false, true, true};
	FNotified Notified;
	void SetUp() override
	{
		MenusFixture::SetUp();
		Rows = std::make_unique<CSessionOptionContainer>(Manager());
	}
};

// With All in front, row and value agree: row 3 is value 3. Without it the values start at 1, so
// row 2 is value 3 and the default is 1 instead of 0.
TEST_F(SessionOptionsTest, TheDifficultyPopupOffersAllOnlyToAFilterAndMapsItsRowsBack)
{
	struct FCase
	{
		bool bAny;
		int16_t Chosen;
		INT Expected;
		std::vector<std::string> Rows;
	};
	const FCase Cases[] = {
		{true, 0, 0, {"All", "Easy", "Normal", "Hard"}},
		{true, 3, 3, {"All", "Easy", "Normal", "Hard"}},
		{false, 0, 1, {"Easy", "Normal", "Hard"}},
		{false, 2, 3, {"Easy", "Normal", "Hard"}},
	};
	for (const FCase& C : Cases)
	{
		Rows->DeleteAll();
		auto* Row = Add(new CSessionOptionDifficulty(C.bAny));
		EXPECT_EQ(Row->Value, C.bAny ? 0 : 1);
		Activate(0);
		EXPECT_EQ(PopupRows(), C.Rows) << C.bAny;
		Choose(C.Chosen);
		EXPECT_EQ(Row->Value, C.Expected) << C.bAny << " row " << C.Chosen;
		EXPECT_EQ(OptionText(List.GetRow(0)->cells.size() > 1 ? List.GetRow(0)->cells[1].text : u""), "") << "a list without columns shows no value";
	}
	// The four accepted popups give four notices, although the first and third case choose the
	// value the option already had.
	EXPECT_EQ(Notified.Count, 4);
}

// Modes 2 and 3 are offered, mode 1 is not: without All row 0 is value 2, with it row 0 is value 0
// and row 1 is value 2.
TEST_F(SessionOptionsTest, TheModePopupSkipsTheFirstModeAndOffersTheThirdAfterAnUnlockedLastMission)
{
	FProfile Profile;
	// Holds the address of Profile, so the missions changed for each case reach ApplyProfile
	// without building it again.
	const FSessionOptionProfile Locked{FString(TEXT("AGENT")), &Profile};
	struct FCase
	{
		bool bAny;
		INT LastUnlocked; // -1: no mission
		std::vector<std::string> Rows;
		int16_t Chosen;
		INT Expected;
	};
	const FCase Cases[] = {
		{false, 1, {"Co-operative", "Co-operative campaign"}, 1, 3},
		{false, 1, {"Co-operative", "Co-operative campaign"}, 0, 2},
		{false, 0, {"Co-operative"}, 0, 2},
		{false, -1, {"Co-operative"}, 0, 2},
		{true, 1, {"All", "Co-operative", "Co-operative campaign"}, 0, 0},
		{true, 1, {"All", "Co-operative", "Co-operative campaign"}, 1, 2},
		{true, 1, {"All", "Co-operative", "Co-operative campaign"}, 2, 3},
	};
	for (const FCase& C : Cases)
	{
		Profile.CoopMissions.Empty();
		if (C.LastUnlocked >= 0)
		{
			Profile.CoopMissions.AddItem(FProfileMission{7, 1});
			// Mission 7 is unlocked whenever there are missions, so the offer of the third mode
			// hangs on mission 8, the last entry.
			Profile.CoopMissions.AddItem(FProfileMission{8, C.LastUnlocked});
		}
		Rows->DeleteAll();
		auto* Mode = Add(new CSessionOptionMode(C.bAny));
		Mode->ApplyProfile(Locked);
		Activate(0);
		EXPECT_EQ(PopupRows(), C.Rows) << C.bAny << " " << C.LastUnlocked;
		Choose(C.Chosen);
		EXPECT_EQ(Mode->Value, C.Expected) << C.bAny << " row " << C.Chosen;
	}
}

TEST_F(SessionOptionsTest, AChangeOfModeChangesTheMapsOffered)
{
	AddMap(10, TEXT("Courtyard"), false, true);
	AddMap(11, TEXT("Harbour"), true, false);
	FProfile Profile;
	Profile.CoopMissions.AddItem(FProfileMission{10, 1});
	const FSessionOptionProfile Current{FString(TEXT("AGENT")), &Profile};

	auto* Mode = Add(new CSessionOptionMode(false));
	auto* Map = Add(new CSessionOptionMap(false));
	// The link lets the mode row pass its mode on to the map row, so it is set before the profile
	// is applied.
	Mode->MapRow = Map;
	Rows->ApplyProfile(Current);
	EXPECT_EQ(Map->Maps.Num(), 2) << "mode 2: the profile's missions, then the maps with a folder of their own";
	EXPECT_EQ(Map->Maps(1), 11);

	struct FCase
	{
		INT Mode;
		std::vector<INT> Maps;
	};
	for (const FCase& C : {FCase{1, {10}}, FCase{2, {10, 11}}, FCase{0, {}}})
	{
		// The map row rebuilds its list in ApplyProfile, so a mode set by hand shows up after that
		// call. Mode 1 leaves the profile's mission 10, mode 2 adds map 11 for its own folder,
		// mode 0 leaves nothing.
		Map->Mode = C.Mode;
		Map->ApplyProfile(Current);
		std::vector<INT> Got;
		for (INT i = 0; i < Map->Maps.Num(); ++i) Got.push_back(Map->Maps(i));
		EXPECT_EQ(Got, C.Maps) << C.Mode;
	}
	EXPECT_EQ(OptionText(Map->GetValueText()), "Unknown") << "no map offered reads as unknown, not as a map that is not there";
	FSessionOptionValues Values;
	// The last case left the list empty: the write reports success, yet Mission keeps its -1.
	EXPECT_TRUE(Map->WriteToValues(Values));
	EXPECT_EQ(Values.Mission, -1) << "nothing offered writes nothing";

	CSessionOptionMap Filter(true);
	Filter.ApplyProfile(Current);
	ASSERT_EQ(Filter.Maps.Num(), 2);
	// The filter's All is an entry of its own with identity -1, so the real maps start at index 1.
	EXPECT_EQ(Filter.Maps(0), -1);
	EXPECT_EQ(Filter.Maps(1), 10) << "a filter offers the multiplayer maps";
	EXPECT_EQ(OptionText(Filter.GetValueText()), "All");
}

// A refused mode also decides the maps: in the second case mode 0 is not taken, mode 2 stays, its
// list is 10 and 11, and mission 11 is found at index 1.
TEST_F(SessionOptionsTest, ASessionRecordChangesOnlyTheValuesItHoldsInRange)
{
	AddMap(10, TEXT("Courtyard"), false, true);
	AddMap(11, TEXT("Harbour"), true, false);
	FProfile Profile;
	Profile.CoopMissions.AddItem(FProfileMission{10, 1});
	struct FCase
	{
		INT Difficulty, Mode, Mission;
		INT ExpectDifficulty, ExpectMode, ExpectIndex, ExpectMaps;
	};
	const FCase Cases[] = {
		{3, 1, 10, 3, 1, 0, 1},
		{7, 0, 11, 2, 2, 1, 2},  // out-of-range difficulty and mode stay
		{2, 2, 99, 2, 2, 0, 2},  // a mission not offered selects the first map
		{-1, 5, 11, 2, 2, 1, 2},
	};
	for (const FCase& C : Cases)
	{
		Rows->DeleteAll();
		auto* Mode = Add(new CSessionOptionMode(false));
		auto* Map = Add(new CSessionOptionMap(false));
		auto* Difficulty = Add(new CSessionOptionDifficulty(false));
		Mode->MapRow = Map;
		// Differs from the default 1, so a value that stays can be told from one that was reset.
		Difficulty->Value = 2;
		Rows->ApplyProfile({FString(TEXT("AGENT")), &Profile});
		GameNet::FNetSessionInfo Info;
		Info.Difficulty = C.Difficulty;
		Info.Mode = C.Mode;
		Info.Mission = C.Mission;
		Rows->ReadFromSessionInfo(Info);
		EXPECT_EQ(Difficulty->Value, C.ExpectDifficulty) << C.Difficulty;
		EXPECT_EQ(Mode->Value, C.ExpectMode) << C.Mode;
		EXPECT_EQ(Map->Maps.Num(), C.ExpectMaps) << C.Mode;
		EXPECT_EQ(Map->Index, C.ExpectIndex) << C.Mission;
	}
}

TEST_F(SessionOptionsTest, TypedNamesAndPasswordsAreCutToTheirFieldsAndThePasswordIsUpperCaseAndMasked)
{
	auto* Name = Add(new CSessionOptionServerName(false));
	auto* Password = Add(new CSessionOptionServerPassword(false));
	EXPECT_EQ(OptionText(FString(Name->Name)), "DEFAULTSESSION");
	EXPECT_TRUE(Password->bAnyAllowed) << "an empty password is a password";

	Activate(0);
	ASSERT_TRUE(Popup().IsTextMode());
	// Handed over directly in place of 26 key presses. The Cancel that follows closes the popup
	// and must leave the accepted name alone.
	Name->OnOptionAccept(0, 0, FString(TEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZ")));
	Popup().Cancel();
	EXPECT_EQ(OptionText(FString(Name->Name)), "ABCDEFGHIJKLMNOPQRS") << "19 characters and the terminator";

	Activate(1);
	ASSERT_TRUE(Popup().IsTextMode());
	Manager()->SendTypedKey('k', 0, nullptr);
	tarsk::Element* Typed = FindChild(Popup().GetPage(), "L_Option");
	ASSERT_NE(Typed, nullptr);
	EXPECT_EQ(static_cast<tarsk::AreaInstance*>(Typed->GetInstance())->label, u"*") << "the password is typed unseen";
	Popup().Cancel();
	// Eight characters, hence eight asterisks below, and the accented letter has to be raised to
	// upper case with the rest.
	Password->OnOptionAccept(0, 0, FString(TEXT("secret\u00e9x")));
	EXPECT_EQ(FString(Password->Password), FString(TEXT("SECRET\u00c9X")));
	EXPECT_EQ(OptionText(Password->GetValueText()), "********") << "the list never shows the password";
	FSessionOptionValues Values;
	EXPECT_TRUE(Password->WriteToValues(Values));
	EXPECT_EQ(FString(Values.Password), FString(TEXT("SECRET\u00c9X")));

	struct FCase
	{
		const TCHAR* Profile;
		const char* Expected;
	};
	for (const FCase& C : {FCase{TEXT(""), "GLASSHOLLOW"}, FCase{TEXT("AGENT"), "AGENT"}})
	{
		// The name follows the profile and falls back to a fixed name when the profile's is empty;
		// the row needs no profile record for it.
		Name->ApplyProfile({FString(C.Profile), nullptr});
		EXPECT_EQ(OptionText(FString(Name->Name)), C.Expected);
	}
}

TEST_F(SessionOptionsTest, ARecordFilledToTheLastCharacterIsReadWithoutRunningOffItsFields)
{
	GameNet::FNetSessionInfo Info;
	// The loops also overwrite the place of the terminator, so a read that looked for the end of
	// the text would go on into what follows the field. The rows must stop at their own limits, 19
	// and 15 characters.
	for (auto& C : Info.Name) C = u'N';
	for (auto& C : Info.Password) C = u'P';
	CSessionOptionServerName Name(false);
	CSessionOptionServerPassword Password(false);
	Name.ReadFromSessionInfo(Info);
	Password.ReadFromSessionInfo(Info);
	EXPECT_EQ(Name.GetValueText().Len(), 19);
	EXPECT_EQ(Password.GetValueText().Len(), 15);
}

TEST_F(SessionOptionsTest, TheContainerBindsEveryRowAndIgnoresAChangeItDidNotAskFor)
{
	Add(new CSessionOptionDifficulty(false));
	Add(new CSessionOptionServerName(false));
	Rows->FillList(&List);
	ASSERT_EQ(List.GetRowCount(), 2) << "one row per option, also without column templates";
	EXPECT_EQ(List.GetRow(1)->value, 1);
	EXPECT_TRUE(List.GetRow(0)->cells.empty());

	Rows->OnOptionChanged();
	EXPECT_EQ(Notified.Count, 0) << "no row was activated";

	List.AddColumnByName("L_OptionName");
	List.AddColumnByName("L_OptionValue");
	// Filled again because the rows from the first fill were made before the columns and have no
	// cells.
	Rows->FillList(&List);
	EXPECT_EQ(OptionText(List.GetRow(0)->cells[0].text), "DIFFICULTY");
	EXPECT_EQ(Rows->RefreshValues(&List), 2);
	EXPECT_EQ(OptionText(List.GetRow(0)->cells[1].text), "EASY");
	// Value 9 matches no option: the container has rows 0 and 1. RefreshValues still counts the
	// stray row, hence 3 below.
	List.AddItem(u"STRAY", 9);
	List.Select(2, true, false);
	Rows->ActivateSelected(&List, &Notified);
	EXPECT_FALSE(Popup().IsOpen()) << "a row of something else activates nothing";
	EXPECT_EQ(Rows->RefreshValues(&List), 3);
}

TEST_F(SessionOptionsTest, TheListBuildsTheRowsAPageAsksForAndWritesARecordWithoutFriendlyFire)
{
	CSessionOptionList Options(Manager());
	struct FCase
	{
		bool bPassword, bName, bAlso;
		INT Rows;
		bool bNameRow, bPasswordRow;
	};
	// Three rows are common to the cases; a name row and a password row come on top. The third
	// flag brings the name row too, even with the second one off.
	for (const FCase& C : {FCase{false, true, false, 4, true, false}, FCase{true, false, false, 4, false, true},
	         FCase{true, true, false, 5, true, true}, FCase{false, false, true, 4, true, false}})
	{
		Options.Build(C.bPassword, C.bName, C.bAlso);
		EXPECT_EQ(Options.Container.Num(), C.Rows);
		EXPECT_EQ(Options.NameRow != nullptr, C.bNameRow);
		EXPECT_EQ(Options.PasswordRow != nullptr, C.bPasswordRow);
	}
	AddMap(10, TEXT("Courtyard"), false, true);
	FProfile Profile;
	Profile.CoopMissions.AddItem(FProfileMission{10, 1});
	Options.Build(false, true, false);
	Options.Container.ApplyProfile({FString(TEXT("AGENT")), &Profile});
	GameNet::FNetSessionInfo Info;
	// Set beforehand so that the 0 afterwards shows the write clearing it.
	Info.FriendlyFire = 1;
	Options.WriteToSessionInfo(Info);
	EXPECT_TRUE(Options.bApplied);
	EXPECT_EQ(Info.FriendlyFire, 0);
	EXPECT_EQ(Info.MaxPlayers, 2);
	EXPECT_EQ(Info.Mode, 2);
	EXPECT_EQ(Info.Mission, 10);
	EXPECT_EQ(Info.Difficulty, 1);
	EXPECT_EQ(FString(Info.Name), FString(TEXT("AGENT")));
	// Clear must also drop NameRow, since the row it pointed to goes with the container's.
	Options.Clear();
	EXPECT_EQ(Options.Container.Num(), 0);
	EXPECT_EQ(Options.NameRow, nullptr);
}

TEST(SessionOptionTexts, ValuesOutsideTheirRangeReadAsAllOrUnknown)
{
	// Without a started program the lookups answer their keys.
	struct FCase
	{
		int Value;
		bool bAny;
		const char* Mode;
		const char* Language;
	};
	// Mode 4 is out of range and unknown, while language 4 is still in range; with the all flag
	// set, both 0 and 10 read as all.
	for (const FCase& C : {FCase{1, false, "Mode[1]", "Language[1]"}, FCase{4, false, "OptionUnknown", "Language[4]"},
	         FCase{0, true, "OptionAll", "OptionAll"}, FCase{10, true, "OptionAll", "OptionAll"}})
	{
		EXPECT_EQ(OptionText(appMenuModeText(C.Value, C.bAny)), C.Mode) << C.Value;
		EXPECT_EQ(OptionText(appMenuLanguageText(C.Value, C.bAny)), C.Language) << C.Value;
	}
	EXPECT_EQ(OptionText(appMenuYesNoAllText(true, true)), "OptionAll");
	EXPECT_EQ(OptionText(appMenuYesNoAllText(false, false)), "OptionNo");
}

} // namespace
} // namespace menustest
