/*
 * Runs the review after a mission: an objectives page, a statistics page stacked over it and a
 * closing page for the solo campaign. Init binds the pages and lists from a UI package and hooks
 * their listeners, and until it succeeds the page methods return early. ChooseNextMission stores
 * the rating and sets NextMission, which Show and the next button load, so it has to run first.
 * Opening a page calls OnPageOpened, which fills it afresh from the mission manager, the profile
 * and MissionTime, while OnActivate decides by the page on top what a button does.
 */
#include "menus/MissionReview.h"

#include "menus/InGameMenusManager.h"
#include "menus/GamePause.h"
#include "menus/MenuSoundListener.h"
#include "menus/MissionTexts.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/Engine/PackageVortan.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Game/Profile.h"
#include "engine/Session/EngineLevel.h"
#include "engine/Session/EngineServices.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "gameplay/Rules/EMissionManager.h"

#include "game/Pawns/EPlayerController.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"

namespace
{
	// Indexed by the PAGE_ constants, so the order has to match them; FindControls looks each name
	// up in the package.
	const char* const GReviewPageNames[CMissionReview::PAGE_Count] = {"P_ObjectiveReview", "P_MissionStatistics", "P_OverallAchievement"};
	const uint32_t GStatisticsId = tarsk::NameCrc("B_Statistics");
	const uint32_t GObjectivesId = tarsk::NameCrc("B_Objectives");
	const uint32_t GRetryId = tarsk::NameCrc("B_RetryMission");
	const uint32_t GNextId = tarsk::NameCrc("B_NextMission");
	const TCHAR* const GSection = TEXT("MISSIONREVIEW");

	std::u16string ReviewText(const TCHAR* Key) { return Localize(GSection, Key, MENU_InGameFile); }
	std::u16string Upper(const std::u16string& Text) { return MenuUpperCase(Text); }
	std::u16string Number(DWORD Value) { return std::u16string(*FString::Printf(TEXT("%u"), Value)); }
	std::u16string Percent(DWORD Value) { return std::u16string(*FString::Printf(TEXT("%u%%"), Value)); }

	// The cast yields null for a null controller or one that is not an AController, and callers
	// treat that as having no mission.
	UEMissionManager* MissionOf(FEngineController* Controller)
	{
		AController* Actor = dynamic_cast<AController*>(Controller);
		return Actor ? appMissionManagerOf(Actor) : nullptr;
	}

	INT SuccessRate(const UEMissionManager& Mission)
	{
		INT Goals = 0, Completed = 0;
		return Mission.ComputeMissionScore(Goals, Completed);
	}

	// A list of two or three text columns, nothing selected.
	void PrepareResultList(tarsk::ListInstance* List, std::initializer_list<const char*> Columns)
	{
		// FindControls lets a list be missing, so null is accepted here and in AddRow.
		if (!List) return;
		List->Clear();
		// Columns are added only while the list has none, so preparing it twice does not double
		// them.
		if (List->columnIds.empty())
			for (const char* Column : Columns) List->AddColumnByName(Column);
	}

	void AddRow(tarsk::ListInstance* List, std::initializer_list<std::u16string> Cells)
	{
		if (!List) return;
		// The first cell creates the row; the loop then writes it again as column 0 and the others
		// to its right. A row may have fewer cells than the list has columns, as the separators of
		// FillStatistics do.
		const int16_t Row = List->AddItemText(Cells.size() ? Upper(*Cells.begin()) : std::u16string(), 0);
		int8_t Column = 0;
		for (const std::u16string& Cell : Cells) List->SetItemText(Row, Column++, Upper(Cell).c_str());
	}

	// Whole seconds of a play time, whatever the level's clock held.
	DWORD WholeSeconds(DOUBLE Seconds)
	{
		// The negated test also catches NaN, which compares false with everything and becomes 0.
		// Values from 4294967295 up are clamped, because converting a double that does not fit a
		// DWORD is undefined.
		if (!(Seconds > 0.0)) return 0;
		return Seconds >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<DWORD>(Seconds);
	}

	// The catalogue's entry of a map named without its extension.
	const FStartMap* MapNamed(const TCHAR* Name)
	{
		for (const FStartMap* Map : appStartMapList().Maps)
			if (Map && appStricmp(*Map->NameWithoutExtension(), Name) == 0) return Map;
		return nullptr;
	}

	FMissionRecord* CoopRecordOf(FProfile& Profile, INT Identity)
	{
		// The index comes from a search for the mission but is used on CoopProgress, so it is
		// checked against that array's own length.
		const INT Index = Profile.FindCoopMission(Identity);
		return Index >= 0 && Index < Profile.CoopProgress.Num() ? &Profile.CoopProgress(Index) : nullptr;
	}
}

// Slot 0 of a record holds the best rating; the reference lets RecordBestRating write through it.
INT& CMissionReview::BestRating(FMissionRecord& Record) { return Record.Values[0]; }

// Below an hour the text shows minutes and seconds, from an hour on hours and minutes with the
// seconds dropped. 125 gives 2:05 with the minutes word; 3725 gives 1:02 with the hours word, as
// 3725 / 60 is 62 and 62 % 60 is 2.
std::u16string CMissionReview::FormatTime(DWORD Seconds)
{
	if (Seconds < 3600)
		return std::u16string(*FString::Printf(TEXT("%u:%02u %s"), Seconds / 60, Seconds % 60, ReviewText(TEXT("Minutes")).c_str()));
	return std::u16string(*FString::Printf(TEXT("%u:%02u %s"), Seconds / 3600, (Seconds / 60) % 60, ReviewText(TEXT("Hours")).c_str()));
}

void CMissionReview::Create(CMissionReview*& Holder, CInGameMenusManager* Manager)
{
	// A filled holder is left alone, so repeated calls keep the same review.
	if (Holder) return;
	Holder = new CMissionReview(Manager);
	Holder->Init();
}

void CMissionReview::Destroy(CMissionReview*& Holder)
{
	if (!Holder) return;
	// The destructor calls Release again, which then returns at once because bInitialised is
	// already cleared.
	Holder->Release();
	delete Holder;
	Holder = nullptr;
}

CMissionReview::~CMissionReview() { Release(); }

// Two players count as co-operative over the network and on a split screen alike; this picks the
// co-operative or solo half of the profile everywhere in the class.
bool CMissionReview::IsCoop() const { return Manager && (Manager->bNetworked || Manager->IsSplitScreenGame()); }

UEMissionManager* CMissionReview::OwnMission() const { return Manager ? MissionOf(Manager->GetPlayerController()) : nullptr; }

// All pages are required, but the lists are not: a missing one stays null and is skipped when rows
// are added.
bool CMissionReview::FindControls()
{
	for (INT i = 0; i < PAGE_Count; ++i)
	{
		Pages[i] = Package ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc(GReviewPageNames[i]))) : nullptr;
		if (!Pages[i]) return false;
	}
	Primary = FindList(Pages[PAGE_Objectives], "Lst_Primary");
	Secondary = FindList(Pages[PAGE_Objectives], "Lst_Secondary");
	Opportunity = FindList(Pages[PAGE_Objectives], "Lst_Opportunity");
	Bonus = FindList(Pages[PAGE_Objectives], "Lst_Bonus");
	Stats = FindList(Pages[PAGE_Statistics], "Lst_stats");
	Overall = FindList(Pages[PAGE_Overall], "Lst_overall");
	return true;
}

bool CMissionReview::Init()
{
	if (bInitialised) return true;
	if (!Manager) return false;
	// Both packages have to offer the same page, list and button names, as everything after this
	// line is shared.
	Package = Manager->FindPackage(Manager->IsSplitScreenGame() ? "mission_review_split" : "mission_review_PC");
	if (!Package || !FindControls()) return false;
	for (tarsk::Page* Page : Pages)
	{
		Manager->AttachCursor(Page);
		AttachPageHandlers(Page, EventHandle, Manager->SoundListener);
		// One reference is taken for each page the shared listener is added to.
		PageListenerHandle->AddRef();
		Page->AddListener(PageListenerHandle);
	}
	// The column names have to match the row areas of the package, and their order is the order in
	// which AddRow receives its cells.
	for (tarsk::ListInstance* List : {Primary, Secondary, Opportunity, Bonus, Overall}) PrepareResultList(List, {"L_Objectives", "L_Results"});
	PrepareResultList(Stats, {"L_StatisticName", "L_LastMission", "L_Total"});
	tarsk::Page* Objectives = Pages[PAGE_Objectives];
	SetCaptionById(Objectives, tarsk::NameCrc("L_Title"), GSection, TEXT("ObjectivesTitle"), MENU_InGameFile, true);
	SetCaptionById(Objectives, tarsk::NameCrc("L_PrimaryObjectives"), GSection, TEXT("PrimaryObj"), MENU_InGameFile, true);
	SetCaptionById(Objectives, tarsk::NameCrc("L_SecondaryObjectives"), GSection, TEXT("SecondaryObj"), MENU_InGameFile, true);
	SetCaptionById(Objectives, tarsk::NameCrc("L_OpportunityObjectives"), GSection, TEXT("OpportunityObj"), MENU_InGameFile, true);
	SetCaptionById(Objectives, tarsk::NameCrc("L_BonusObjectives"), GSection, TEXT("BonusObj"), MENU_InGameFile, true);
	SetCaptionById(Pages[PAGE_Statistics], tarsk::NameCrc("L_Title"), GSection, TEXT("StatsTitle"), MENU_InGameFile, true);
	SetCaptionById(Pages[PAGE_Statistics], tarsk::NameCrc("L_SuccessRate"), GSection, TEXT("SuccessRating"), MENU_InGameFile, true);
	SetCaptionById(Pages[PAGE_Overall], tarsk::NameCrc("L_Title"), GSection, TEXT("OverallTitle"), MENU_InGameFile, true);
	SetCaptionById(Pages[PAGE_Overall], tarsk::NameCrc("L_FinalRating"), GSection, TEXT("FinalRating"), MENU_InGameFile, true);
	const struct { uint32_t Id; const TCHAR* Key; } Buttons[] = {
	    {GStatisticsId, TEXT("Statistics")}, {GObjectivesId, TEXT("Objectives")}, {GRetryId, TEXT("Retry")}, {GNextId, TEXT("NextMission")},
	    {tarsk::NameCrc("B_Continue"), TEXT("Continue")}};
	// Every page is offered every button caption, although a page holds only some of the buttons,
	// so ids it lacks are passed too.
	for (tarsk::Page* Page : Pages)
		for (const auto& B : Buttons) SetCaptionById(Page, B.Id, GSection, B.Key, MENU_PreGameFile, true);
	bInitialised = true;
	return true;
}

void CMissionReview::Release()
{
	// This makes a second call harmless. Since Manager is cleared below, a released review cannot
	// be initialised again: Init needs it.
	if (!bInitialised) return;
	// The loop variable is a reference to the pointer, so the array entries themselves become
	// null.
	for (tarsk::Page*& Page : Pages)
	{
		if (Page) DetachListeners(Page);
		Page = nullptr;
	}
	Primary = Secondary = Opportunity = Bonus = Stats = Overall = nullptr;
	MissionTime = 0.0;
	Package = nullptr;
	Manager = nullptr;
	bInitialised = false;
}

// Keeps the higher of the stored and the new rating: with 70 stored, a run of 85 replaces it and a
// later 60 changes nothing.
void CMissionReview::RecordBestRating()
{
	UEMissionManager* Mission = OwnMission();
	const FStartMap* Current = appStartMapList().GetCurrentMap();
	// A null Manager is covered by the first test, because OwnMission returns null for it. A map
	// that hands its items to the next one is only part of a mission and gets no rating of its
	// own.
	if (!Mission || !Current || !Manager->HasProfile() || (Current->MapFlags & MAPFLAG_TravelItemsToNextMap)) return;
	FProfile& Profile = Manager->ProfileData;
	const INT Rate = SuccessRate(*Mission);
	FMissionRecord* Record = IsCoop() ? CoopRecordOf(Profile, Current->Identity) : Profile.SoloRecordOf(Current->Identity);
	if (Record && BestRating(*Record) < Rate) BestRating(*Record) = Rate;
	// The two maps form one mission: the first map's record follows the second's.
	if (Record && !IsCoop() && appStricmp(*Current->NameWithoutExtension(), TEXT("09_CinderTwo")) == 0)
		if (const FStartMap* First = MapNamed(TEXT("08_CinderOne")))
			if (FMissionRecord* FirstRecord = Profile.SoloRecordOf(First->Identity)) *FirstRecord = *Record;
	Manager->SaveProfile();
}

// Returns true only when the solo campaign has no further mission; in the other cases NextMission
// is set or the call could not choose. The rating is stored before the choice.
bool CMissionReview::ChooseNextMission()
{
	// The remote partner makes no choice of its own, and without a profile there is no mission
	// list to walk.
	if (!Manager || Manager->IsRemotePartner() || !Manager->HasProfile()) return false;
	RecordBestRating();
	const FStartMap* Current = appStartMapList().GetCurrentMap();
	if (!Current) return false;
	FProfile& Profile = Manager->ProfileData;
	if (!IsCoop())
	{
		const INT Index = Profile.FindSoloMission(Current->Identity);
		if (Index >= 0) Profile.SoloMissions(Index).Unlocked = 1;
		// The solo list is in playing order, so the entry after the current one is unlocked and
		// becomes next. NextMission holds a map identity, not an index into this list.
		if (Index >= 0 && Index + 1 < Profile.SoloMissions.Num())
		{
			Profile.SoloMissions(Index + 1).Unlocked = 1;
			Manager->SaveProfile();
			NextMission = Profile.SoloMissions(Index + 1).MapIdentity;
			return false;
		}
		// The next button keeps its id and only changes its caption; with bCampaignFinished set,
		// OnActivate opens the overall page for it.
		SetCaptionById(Pages[PAGE_Statistics], GNextId, GSection, TEXT("Overall"), MENU_InGameFile, true);
		bCampaignFinished = true;
		return true;
	}
	const FEngineLevelInfo* Info = Manager->CurrentLevelInfo();
	// Outside mission mode 1 the same map is played again and nothing is unlocked.
	if (!Info || Info->MissionMode != 1)
	{
		NextMission = Current->Identity;
		return false;
	}
	const INT Index = Profile.FindCoopMission(Current->Identity);
	if (Index >= 0) Profile.CoopMissions(Index).Unlocked = 1;
	Manager->SaveProfile();
	// After the last co-operative mission the list begins again.
	const INT Next = Index >= 0 && Index + 1 < Profile.CoopMissions.Num() ? Index + 1 : 0;
	// With ten missions, index 3 leads to 4 and index 9 back to 0; a map not in the list also
	// leads to 0. An empty list repeats the current map.
	NextMission = Profile.CoopMissions.Num() ? Profile.CoopMissions(Next).MapIdentity : Current->Identity;
	return false;
}

void CMissionReview::Show(bool bShow)
{
	// Show(false) does nothing; open pages are closed through CloseAll.
	if (!bInitialised || !bShow) return;
	appPauseGameForPage(*Manager);
	const FStartMap* Current = appStartMapList().GetCurrentMap();
	// Such a map goes straight on to the next without a review, so NextMission must already be
	// chosen here.
	if (Current && (Current->MapFlags & MAPFLAG_TravelItemsToNextMap))
	{
		Manager->LoadLevel(NextMission);
		return;
	}
	ShowReviewPage(true, PAGE_Objectives);
}

void CMissionReview::ShowReviewPage(bool bShow, INT Index)
{
	if (!bInitialised || Index < 0 || Index >= PAGE_Count) return;
	tarsk::Page* Page = Pages[Index];
	if (!bShow)
	{
		// A page is closed only while it is on top; one covered by another page stays open.
		if (Manager->IsTopPage(Page)) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
		return;
	}
	// Without this test a second request would show a page that is already on top again.
	if (Manager->IsTopPage(Page)) return;
	Page->FocusFirstInteractive();
	Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
	// The general focus set above is replaced here by the statistics button, the way onward from
	// this page.
	if (Index == PAGE_Objectives)
		if (tarsk::Element* Button = FindChildById(Page, GStatisticsId)) SetFocusedControl(Page, Button->AsInteractive(), true);
}

bool CMissionReview::IsAnyPageOnTop() const
{
	for (tarsk::Page* Page : Pages)
		if (Page && Manager && Manager->IsTopPage(Page)) return true;
	return false;
}

void CMissionReview::CloseAll()
{
	// Goes from the last page to the first because they are opened in index order and
	// ShowReviewPage closes only the top one. Counting upwards would skip the covered pages.
	for (INT i = PAGE_Count - 1; i >= 0; --i) ShowReviewPage(false, i);
}

bool CMissionReview::OnPageOpened(tarsk::Page* Opened)
{
	if (!bInitialised || !Opened) return false;
	// In a network game the pause flag is raised whichever page opened, before the page is filled.
	if (Manager->bNetworked) Manager->PauseFromPartner = 1;
	if (Opened == Pages[PAGE_Objectives]) FillObjectives();
	else if (Opened == Pages[PAGE_Statistics]) FillStatistics();
	else if (Opened == Pages[PAGE_Overall]) FillOverall();
	return false;
}

void CMissionReview::FillObjectives()
{
	for (tarsk::ListInstance* List : {Primary, Secondary, Opportunity, Bonus})
		if (List) List->Clear();
	tarsk::Element* BonusTitle = FindChild(Pages[PAGE_Objectives], "L_BonusObjectives");
	// The bonus heading stays hidden until the loop meets a completed bonus goal, so an unearned
	// bonus is not given away.
	if (BonusTitle) BonusTitle->SetVisible(false);
	const UEMissionManager* Mission = OwnMission();
	if (!Mission) return;
	for (const FMissionGoal& Goal : Mission->Goals)
	{
		// A goal keeps its text as file, section and key.
		const std::u16string Text = Localize(*Goal.Text2, *Goal.Text3, *Goal.Text1);
		// The state number selects the text: state 1 reads the key MissionStatus[1].
		const std::u16string Result = ReviewText(*FString::Printf(TEXT("MissionStatus[%i]"), INT(Goal.State)));
		// Categories 0 to 2 have a list each. Category 4 gets one only when completed; for the
		// rest the list stays null and AddRow drops the goal.
		tarsk::ListInstance* List = Goal.Category == 0 ? Primary : Goal.Category == 1 ? Secondary : Goal.Category == 2 ? Opportunity : nullptr;
		if (Goal.Category == 4 && Goal.State == MGS_Completed)
		{
			List = Bonus;
			if (BonusTitle) BonusTitle->SetVisible(true);
		}
		AddRow(List, {Text, Result});
	}
}

void CMissionReview::FillStatistics()
{
	UEMissionManager* Mission = OwnMission();
	if (!Stats || !Mission) return;
	tarsk::Page* Page = Pages[PAGE_Statistics];
	const bool Coop = IsCoop();
	// Slots 0 to 8 hold the counts by statistic kind and slot 9 the play time. Zero initialisation
	// gives the partner column its values when no second mission manager is found.
	DWORD Own[10] = {}, Partner[10] = {};
	// The current map's time is cut to whole seconds before the earlier map's time is added, then
	// the sum is cut again: 90.7 and 30.5 give 90 + 30.5, shown as 120 seconds.
	Own[9] = WholeSeconds(static_cast<DOUBLE>(WholeSeconds(MissionTime)) + Mission->PreviousMapTime);
	for (BYTE Kind = 0; Kind < 9; ++Kind) Own[Kind] = static_cast<DWORD>(Mission->GetStatCount(Kind));
	const INT OwnRate = SuccessRate(*Mission);
	INT PartnerRate = 0;
	if (Coop)
	{
		SetElementText(FindChild(Page, "L_Player1"), ReviewText(TEXT("You")));
		FString PartnerName;
		FEngineNetworkBridge* Network = appEngineServices().Network;
		// The name is asked for only in a network game; a split screen or a failed query falls
		// back to the general teammate text.
		const bool Named = Manager->bNetworked && Network && Network->GetSessionPlayerName(1, PartnerName);
		SetElementText(FindChild(Page, "L_Player2"), Named ? std::u16string(*PartnerName) : ReviewText(TEXT("Teammate")));
		// Only the session master may retry, so the other station gets the button disabled and
		// hidden, with ReplaceButton in its place.
		if (Manager->bNetworked && !Network->IsSessionMaster())
		{
			SetControlEnabled(Page, "B_RetryMission", false);
			if (tarsk::Element* Retry = FindChild(Page, "B_RetryMission")) Retry->SetVisible(false);
			if (tarsk::Element* Replace = FindChild(Page, "ReplaceButton")) Replace->SetVisible(true);
		}
		// Only the caption changes; the press still arrives at OnActivate as GNextId.
		SetCaptionById(Page, GNextId, TEXT("MenuPause"), TEXT("QuitLobby"), MENU_PreGameFile, true);
		if (UEMissionManager* Other = MissionOf(Manager->GetLocalController(1)))
		{
			Partner[9] = WholeSeconds(MissionTime);
			for (BYTE Kind = 0; Kind < 9; ++Kind) Partner[Kind] = static_cast<DWORD>(Other->GetStatCount(Kind));
			PartnerRate = SuccessRate(*Other);
		}
	}
	else
	{
		// The solo branch sets the button state explicitly, undoing what an earlier co-operative
		// filling may have left on the page.
		SetControlEnabled(Page, "B_RetryMission", true);
		if (tarsk::Element* Retry = FindChild(Page, "B_RetryMission")) Retry->SetVisible(true);
		for (const char* Hidden : {"ReplaceButton", "L_Player1", "L_Player2"})
			if (tarsk::Element* Element = FindChild(Page, Hidden)) Element->SetVisible(false);
	}
	const FStartMap* Current = appStartMapList().GetCurrentMap();
	const std::u16string MapName = Current ? std::u16string(Localize(TEXT("GENERAL"), TEXT("MapName"), *Current->MapName))
	                                       : std::u16string(Localize(TEXT("COMMON"), TEXT("UNKNOWN"), MENU_InGameFile));
	auto StatName = [](INT Index) { return ReviewText(*FString::Printf(TEXT("MissionStat[%i]"), Index)); };
	Stats->Clear();
	AddRow(Stats, {StatName(0), MapName, std::u16string()});
	AddRow(Stats, {StatName(1), FormatTime(Own[9]), Coop ? FormatTime(Partner[9]) : std::u16string()});
	// The statistic kind each named row counts, -1 for a separator; the alarms raised come last.
	const INT Rows[] = {-1, 7, -1, 0, 1, 2, -1, 3, 4, 5, -1, 6, -1, 8};
	// Names 0 and 1 belong to the map and time rows. The counter moves only on real rows, so kind
	// 7 is named by MissionStat[2], kind 0 by MissionStat[3] and the closing kind 8 by
	// MissionStat[10].
	INT Name = 2;
	for (const INT Kind : Rows)
	{
		if (Kind < 0)
		{
			AddRow(Stats, {std::u16string()});
			continue;
		}
		AddRow(Stats, {StatName(Name++), Number(Own[Kind]), Coop ? Number(Partner[Kind]) : std::u16string()});
	}
	SetElementText(FindChild(Page, "L_SuccessRateValue"), Percent(static_cast<DWORD>(OwnRate)));
	SetElementText(FindChild(Page, "L_SuccessRateValue1"), Coop ? Percent(static_cast<DWORD>(PartnerRate)) : std::u16string());
}

// Lists each mission's best rating and their average, reading missions and records as parallel
// arrays with the same index.
void CMissionReview::FillOverall()
{
	if (!Overall || !OwnMission() || !Manager->HasProfile()) return;
	FProfile& Profile = Manager->ProfileData;
	Overall->Clear();
	const bool Coop = IsCoop();
	const TArray<FProfileMission>& Missions = Coop ? Profile.CoopMissions : Profile.SoloMissions;
	const TArray<FMissionRecord>& Records = Coop ? Profile.CoopProgress : Profile.SoloProgress;
	SQWORD Sum = 0;
	INT Entries = 0;
	for (INT i = 0; i < Missions.Num(); ++i)
	{
		const FStartMap* Map = appStartMapList().FindByIdentity(Missions(i).MapIdentity);
		// The first of the two maps of one mission is rated with the second.
		if (!Coop && Map && appStricmp(*Map->NameWithoutExtension(), TEXT("08_CinderOne")) == 0) continue;
		// Counted before the record is checked, so a mission without a record or a known map adds
		// no row but still lowers the average: 90, 60 and one such mission give 150 / 3 = 50.
		++Entries;
		if (i >= Records.Num() || !Map) continue;
		// A copy is needed because Records is const while BestRating takes a reference it could
		// write through.
		FMissionRecord Record = Records(i);
		const INT Rate = BestRating(Record);
		AddRow(Overall, {appMenuMapText(Missions(i).MapIdentity), Percent(static_cast<DWORD>(Rate))});
		Sum += Rate;
	}
	// A campaign without rated entries averages 0 % rather than dividing by none.
	const SQWORD Average = Entries > 0 ? Sum / Entries : 0;
	SetElementText(FindChild(Pages[PAGE_Overall], "L_FinalRatingValue"), Percent(static_cast<DWORD>(Average)));
}

bool CMissionReview::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!bInitialised || !Control) return false;
	Manager->bInputConsumed = true;
	// On the objectives page any activated control leads to the statistics, whatever its id.
	if (Manager->IsTopPage(Pages[PAGE_Objectives]))
	{
		ShowReviewPage(true, PAGE_Statistics);
		return false;
	}
	if (Manager->IsTopPage(Pages[PAGE_Statistics]))
	{
		// Closing the statistics page is enough to go back, as the objectives page still lies
		// beneath it.
		if (Control->nameId == GObjectivesId) ShowReviewPage(false, PAGE_Statistics);
		else if (Control->nameId == GNextId)
		{
			// The network case comes first: there the choice is posted as a sync event instead of
			// loading a level here, even if the campaign is finished.
			if (Manager->bNetworked) Manager->PostSyncValues(SYNCEVENT_ReturnToLobby, {NextMission});
			else if (bCampaignFinished) ShowReviewPage(true, PAGE_Overall);
			else Manager->LoadLevel(NextMission);
		}
		else if (Control->nameId == GRetryId)
			Manager->ShowLocalizedBox(MSGBOX_ReviewRetry, TEXT("MenuPause"), TEXT("RetryTitle"), TEXT("RetryMsg"), MENU_PreGameFile, MB_YesNo, 1, this);
		return false;
	}
	// Any control on the closing page leaves for the menu, but only after a finished campaign.
	if (Manager->IsTopPage(Pages[PAGE_Overall]) && bCampaignFinished) Manager->ExecCommand(appTravelToMenuCommand(0));
	return false;
}

void CMissionReview::OnMessageBoxAccept(INT Id)
{
	if (Id != MSGBOX_ReviewRetry || !Manager) return;
	// In a network game the retry is posted as a sync event; otherwise the mission is reloaded
	// directly.
	if (Manager->bNetworked) Manager->PostSyncValues(SYNCEVENT_RetryMission, {0});
	else Manager->ReloadMission(false);
}
