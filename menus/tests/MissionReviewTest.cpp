// The review of a won mission: the objectives and the statistics it lists,
// the best rating it keeps in the profile, the next mission it unlocks and
// leads to, the campaign's closing average, and a map that continues the
// mission elsewhere, which has no review.
#include "MenusTestSupport.h"

#include "menus/InGameMenusManager.h"
#include "menus/MissionReview.h"
#include "menus/PageUtilities.h"

#include "engine/Client/UnViewport.h"
#include "engine/Game/Profile.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "gameplay/Rules/EMissionManager.h"

#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/EPlayerInfo.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"

namespace menustest {
namespace {

// Cuts each UTF-16 unit to one char, which keeps plain ASCII texts intact and no others.
std::string Narrowed(const std::u16string& Text) { return std::string(Text.begin(), Text.end()); }

// Puts a player controller in the local player's slot and sets up three maps with a matching
// profile under an in-game manager; Win then plays a won mission into a new review. Travel
// commands are read from viewport->Actor, which is not Player.
class MissionReviewTest : public MenusFixture {
protected:
	void SetUp() override
	{
		MenusFixture::SetUp();
		Player = static_cast<AEPlayerController*>(UObject::ConstructObject(AEPlayerController::StaticClass(), GTransientPackage));
		Player->PlayerInfo = static_cast<AEPlayerInfo*>(UObject::ConstructObject(AEPlayerInfo::StaticClass(), GTransientPackage));
		// Read from the front end's manager, which OpenMission destroys below.
		Id = Manager()->PlayerIndex;
		Old = viewport->LocalPlayers->FindController(Id);
		viewport->LocalPlayers->SetControllerWithId(0, Player, Id);
		Mission = appCreateMissionManager(Player);
		ASSERT_NE(Mission, nullptr);
		appStartMapList().Empty();
		// Identities 8 and 9 are the two maps of one mission, which the rating and average tests
		// rely on.
		for (const auto& [Identity, Name] : std::vector<std::pair<INT, const TCHAR*>>{{1, TEXT("01_Dock")}, {8, TEXT("08_CinderOne")}, {9, TEXT("09_CinderTwo")}})
		{
			auto* Map = new FStartMap;
			Map->Identity = Identity;
			Map->MapName = Name;
			appStartMapList().Maps.AddItem(Map);
		}
		Menus = OpenMission();
		ASSERT_NE(Menus, nullptr);
		InGame = Menus->Manager;
		ASSERT_NE(InGame, nullptr);
		ASSERT_TRUE(InGame->HasProfile());
		FProfile& Profile = InGame->ProfileData;
		// SoloMissions and SoloProgress run in parallel: index 0 is map 1, index 1 is map 8, index
		// 2 is map 9. Both are refilled together to keep them in step.
		Profile.SoloMissions.Empty();
		Profile.SoloProgress.Empty();
		for (INT Identity : {1, 8, 9})
		{
			// Only map 1 starts unlocked, so finding map 8 unlocked later shows that the review
			// did it.
			Profile.SoloMissions.AddItem(FProfileMission{Identity, Identity == 1});
			Profile.SoloProgress.AddItem(FMissionRecord{});
		}
	}
	void TearDown() override
	{
		// The review was created over InGame, so it goes before the managers. Review is still null
		// here in a test that never called Win.
		CMissionReview::Destroy(Review);
		if (Menus)
		{
			Menus->DestroyMenusManagers();
			delete Menus;
		}
		appStartMapList().Empty();
		// The old controller returns first, so the slot never points at a deleted Player.
		viewport->LocalPlayers->SetControllerWithId(0, Old, Id);
		delete Player->PlayerInfo;
		delete Player;
		MenusFixture::TearDown();
	}
	void Win(const TCHAR* Map, INT Points)
	{
		ASSERT_TRUE(appStartMapList().SelectMap(Map));
		// One completed goal carries all the points, so Points becomes the rating in percent: 60
		// gives 60.
		Mission->Goals.Empty();
		FMissionGoal Goal;
		Goal.Key = TEXT("main");
		Goal.Points = Points;
		Goal.State = MGS_Completed;
		Mission->Goals.AddItem(Goal);
		// A fresh review per win keeps nothing of the previous one, while the profile's records
		// stay and hold the best rating.
		CMissionReview::Destroy(Review);
		CMissionReview::Create(Review, InGame);
		ASSERT_TRUE(Review->bInitialised);
	}
	// Takes the index in the profile, not a map's identity, and gives a reference, so tests can
	// also plant ratings through it.
	FMissionRecord& Record(INT Index) { return InGame->ProfileData.SoloProgress(Index); }
	std::vector<std::string> Column(tarsk::ListInstance* List, int8_t Column) const
	{
		std::vector<std::string> Out;
		for (int16_t Row = 0; List && Row < List->GetRowCount(); ++Row)
		{
			const tarsk::ListRow* R = List->GetRow(Row);
			// A row without that cell counts as an empty string, so the indices stay aligned with
			// the list's rows.
			Out.push_back(R && size_t(Column) < R->cells.size() ? Narrowed(R->cells[Column].text) : "");
		}
		return Out;
	}
	std::string TextOf(tarsk::Page* Page, const char* Name) const
	{
		tarsk::Element* Found = FindChild(Page, Name);
		return Found ? Narrowed(static_cast<tarsk::TextInstance*>(Found->GetInstance())->text) : "<none>";
	}
	void Activate(tarsk::Page* Page, const char* Name) { Review->OnActivate(FindChild(Page, Name)->AsInteractive()); }
	const std::vector<std::string>& Commands() const { return static_cast<UEngineTestController*>(viewport->Actor)->Commands; }

	AEPlayerController* Player = nullptr;
	UObject* Old = nullptr;
	BYTE Id = 0;
	UEMissionManager* Mission = nullptr;
	UGHTarskInteractionSPGame* Menus = nullptr;
	CInGameMenusManager* InGame = nullptr;
	CMissionReview* Review = nullptr;
};

TEST_F(MissionReviewTest, AWinKeepsTheBestRatingUnlocksTheNextMissionAndLeadsThere)
{
	Win(TEXT("01_Dock"), 60);
	EXPECT_FALSE(Review->ChooseNextMission());
	EXPECT_EQ(CMissionReview::BestRating(Record(0)), 60);
	EXPECT_EQ(Review->NextMission, 8);
	EXPECT_EQ(InGame->ProfileData.SoloMissions(1).Unlocked, 1) << "the next mission is unlocked";
	Win(TEXT("01_Dock"), 40);
	Review->ChooseNextMission();
	EXPECT_EQ(CMissionReview::BestRating(Record(0)), 60) << "a lower rating leaves the best";

	// The objectives: only a completed bonus is listed, and its heading only then.
	FMissionGoal Open;
	// Of the three goals, Win's own fills the primary list, this open one of category 4 appears
	// nowhere, and the failed one of category 1 becomes the single secondary row. Both are added
	// after Win, which empties the goals.
	Open.Text1 = TEXT("InGameMenus");
	Open.Text2 = TEXT("MISSIONREVIEW");
	Open.Text3 = TEXT("You");
	Open.Category = 4;
	Open.State = MGS_Open;
	Mission->Goals.AddItem(Open);
	FMissionGoal Failed = Open;
	Failed.Category = 1;
	Failed.State = 2;
	Mission->Goals.AddItem(Failed);
	Review->Show(true);
	tarsk::Page* Objectives = Review->Pages[CMissionReview::PAGE_Objectives];
	ASSERT_TRUE(InGame->IsTopPage(Objectives));
	EXPECT_EQ(Review->Primary->GetRowCount(), 1);
	EXPECT_EQ(Column(Review->Secondary, 0), std::vector<std::string>{"YOU"});
	EXPECT_EQ(Column(Review->Secondary, 1), std::vector<std::string>{"FAILED"});
	EXPECT_EQ(Review->Bonus->GetRowCount(), 0);
	EXPECT_FALSE(FindChild(Objectives, "L_BonusObjectives")->IsVisible());

	// Any control leads on to the statistics, the alarms raised in their last row.
	for (int i = 0; i < 2; ++i) Mission->AddStat(MISSION_STAT_ALARM, nullptr);
	Mission->AddStat(7, nullptr);
	// 125.7 seconds lose their fraction: 125 is 2 minutes and 5 seconds, shown as "2:05 MIN".
	Review->MissionTime = 125.7;
	Activate(Objectives, "B_Statistics");
	tarsk::Page* Statistics = Review->Pages[CMissionReview::PAGE_Statistics];
	ASSERT_TRUE(InGame->IsTopPage(Statistics));
	const std::vector<std::string> Values = Column(Review->Stats, 1);
	ASSERT_EQ(Values.size(), 16u);
	EXPECT_EQ(Values[1], "2:05 MIN");
	EXPECT_EQ(Values[3], "1") << "the first counted row is kind 7";
	EXPECT_EQ(Values[15], "2") << "alarms";
	EXPECT_EQ(Values[2], "") << "a separator";
	// The page shows the latest win's 40, not the 60 kept as the best.
	EXPECT_EQ(TextOf(Statistics, "L_SuccessRateValue"), "40%");
	EXPECT_EQ(TextOf(Statistics, "L_SuccessRateValue1"), "") << "no partner in solo play";

	Activate(Statistics, "B_NextMission");
	ASSERT_FALSE(Commands().empty());
	// rfind at position 0 tests the beginning only, so the value after MISSIONMODE= is left open.
	EXPECT_EQ(Commands().back().rfind("TRAVEL MAPNAME=08_CinderOne?MENUPAGE=3?MISSIONMODE=", 0), 0u) << Commands().back();
}

TEST_F(MissionReviewTest, TheCampaignsLastMissionClosesWithTheAverageOfTheMissionsItRates)
{
	// The win on map 9 lifts index 1 from 10 to 90, so the closing average is (50 + 90) / 2 = 70.
	Record(0).Values[0] = 50;
	Record(1).Values[0] = 10;
	Win(TEXT("09_CinderTwo"), 90);
	EXPECT_TRUE(Review->ChooseNextMission()) << "the last mission finishes the campaign";
	EXPECT_EQ(CMissionReview::BestRating(Record(1)), 90) << "the first map of the mission takes the second's rating";
	Review->Show(true);
	Activate(Review->Pages[CMissionReview::PAGE_Objectives], "B_Statistics");
	const size_t Before = Commands().size();
	Activate(Review->Pages[CMissionReview::PAGE_Statistics], "B_NextMission");
	tarsk::Page* Overall = Review->Pages[CMissionReview::PAGE_Overall];
	ASSERT_TRUE(InGame->IsTopPage(Overall)) << "the overall page instead of a travel";
	EXPECT_EQ(Commands().size(), Before);
	EXPECT_EQ(Column(Review->Overall, 1), (std::vector<std::string>{"50%", "90%"})) << "08_CinderOne is left out";
	EXPECT_EQ(TextOf(Overall, "L_FinalRatingValue"), "70%");
	Activate(Overall, "B_Continue");
	EXPECT_EQ(Commands().back(), "TRAVEL MAPNAME=menu?MENUPAGE=0");
}

TEST_F(MissionReviewTest, ACampaignWithoutRatedMissionsAveragesNoneInsteadOfDividingByNone)
{
	FProfile& Profile = InGame->ProfileData;
	Profile.SoloMissions.Empty();
	Profile.SoloProgress.Empty();
	// Only the first map of the two-map mission, which the average leaves out, and a record the list lacks.
	Profile.SoloMissions.AddItem(FProfileMission{8, 1});
	Profile.SoloMissions.AddItem(FProfileMission{9, 1});
	Win(TEXT("01_Dock"), 50);
	// Leaves only map 8, so no mission is rated and the divisor would be 0; the page has to show
	// 0% instead.
	Profile.SoloMissions.Remove(1);
	Review->FillOverall();
	EXPECT_EQ(Review->Overall->GetRowCount(), 0);
	EXPECT_EQ(TextOf(Review->Pages[CMissionReview::PAGE_Overall], "L_FinalRatingValue"), "0%");
	// Map 9 would count, but the test adds no record to SoloProgress for it.
	Profile.SoloMissions.AddItem(FProfileMission{9, 1});
	Review->FillOverall();
	EXPECT_EQ(Review->Overall->GetRowCount(), 0) << "a mission without its result record is not rated";
	EXPECT_EQ(TextOf(Review->Pages[CMissionReview::PAGE_Overall], "L_FinalRatingValue"), "0%");
}

TEST_F(MissionReviewTest, AMapThatContinuesTheMissionElsewhereHasNoReviewAndKeepsNoRating)
{
	// Set before Win, since the review is created there. TearDown empties the catalogue, so the
	// flag does not reach another test.
	appStartMapList().FindByName(TEXT("01_Dock"))->MapFlags |= MAPFLAG_TravelItemsToNextMap;
	Win(TEXT("01_Dock"), 70);
	Review->ChooseNextMission();
	EXPECT_EQ(CMissionReview::BestRating(Record(0)), 0);
	Review->Show(true);
	EXPECT_FALSE(Review->IsAnyPageOnTop());
	ASSERT_FALSE(Commands().empty());
	EXPECT_NE(Commands().back().find("MAPNAME=08_CinderOne?"), std::string::npos);
	EXPECT_NE(Commands().back().find(" ITEMS=1"), std::string::npos) << "what the player carries goes along";
}

TEST_F(MissionReviewTest, TimesShowMinutesAndSecondsUnderAnHourAndHoursAndMinutesFromOneOn)
{
	// 3599 is 59 * 60 + 59, the last value shown in minutes. 7325 is 2 hours, 2 minutes and 5
	// seconds; the hour form drops the seconds, giving "2:02 h".
	const struct { DWORD Seconds; const char* Shown; } Cases[] = {{0, "0:00 min"}, {3599, "59:59 min"}, {3600, "1:00 h"}, {7325, "2:02 h"}};
	for (const auto& C : Cases) EXPECT_EQ(Narrowed(CMissionReview::FormatTime(C.Seconds)), C.Shown) << C.Seconds;
}

}  // namespace
}  // namespace menustest
