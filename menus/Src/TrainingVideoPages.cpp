/*
 * Offers a list of training videos and plays the chosen one on a second page, which the list page
 * owns. FillList builds the rows and the file names side by side from the configuration, so a row
 * number indexes both. OnActivate hands title, file and end listener to the player page and then
 * shows it; opening that page pauses the game's sound and starts the video, closing it resumes the
 * sound and the background video. NextVideo steps through the same list until it runs out.
 */
#include "menus/TrainingVideoPages.h"

#include "menus/MenuVideoPlayer.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Input/TarskInteraction.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/System/Localization.h"

namespace
{
	const uint32_t GVideoListId = tarsk::NameCrc("Lst_Video");
	const TCHAR* const GTrainingConfig = TEXT("Training");

	// Without a flow engine the level counts as a menu level. Opening and closing the player page
	// both ask this, so that the pause and the resume are of the same kind.
	bool OnMenuLevel(CMenusManager* Manager)
	{
		FGameFlowEngine* Flow = Manager ? Manager->FlowEngine() : nullptr;
		return !Flow || Flow->IsFlowMenuLevel();
	}
}

bool CTrainingVideoPage::FindControls()
{
	Page = FindPage("P_TrainingVideo");
	return Page != nullptr;
}

bool CTrainingVideoPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	bInitialised = CMenuPage::Init(InPackage);
	return bInitialised;
}

// Only stores the choice. It has to come before the page is shown, because OnPageOpened reads the
// file and the end listener from here.
void CTrainingVideoPage::SetVideo(const FString& InTitle, const FString& InFile, FCanvasVideoListener* InEndCallback)
{
	Title = InTitle;
	FileName = InFile;
	EndCallback = InEndCallback;
	SetElementText(FindChild(Page, "L_Title"), std::u16string(*Title));
}

void CTrainingVideoPage::StartVideo()
{
	CMenuVideoPlayer* Player = Manager ? Manager->VideoPlayer : nullptr;
	if (!Player) return;
	Player->SetVideo(FileName, 0, 0, 0, 0);
	Player->Play(Page);
}

void CTrainingVideoPage::PlayNext(const FString& InTitle, const FString& InFile)
{
	Title = InTitle;
	FileName = InFile;
	SetElementText(FindChild(Page, "L_Title"), std::u16string(*Title));
	// On a hidden page the new file just waits: OnPageOpened starts whatever FileName holds.
	if (IsShown()) StartVideo();
}

bool CTrainingVideoPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager) return false;
	if (UAudioSubsystem* Audio = Manager->GetAudio()) OnMenuLevel(Manager) ? Audio->PauseSound() : Audio->PauseAllSounds();
	if (CMenuVideoPlayer* Player = Manager->VideoPlayer)
	{
		Player->SetVideo(FileName, 0, 0, 0, 0);
		Player->SetVideoMode(EndCallback);
		Player->Play(Page);
	}
	return false;
}

bool CTrainingVideoPage::OnPageClosed(tarsk::Page* Closed)
{
	if (!Page || Closed != Page || !Manager) return false;
	if (UAudioSubsystem* Audio = Manager->GetAudio()) OnMenuLevel(Manager) ? Audio->ResumeSound() : Audio->ResumeAllSounds();
	if (CMenuVideoPlayer* Player = Manager->VideoPlayer) Player->ResumeBackgroundVideo();
	return false;
}

bool CTrainingVideoMainPage::FindControls()
{
	Page = FindPage("P_TrainingVideoMain");
	List = FindList(Page, "Lst_Video");
	return Page && List;
}

void CTrainingVideoMainPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("TRAINING"), TEXT("TrainingVideos"), MENU_PreGameMenusFile);
	SetCaption(Page, "L_Infos", TEXT("MenuTraining"), TEXT("TrainingKeyboardWarning"), MENU_PreGameFile);
}

bool CTrainingVideoMainPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	if (Manager && Manager->VideoPlayer)
	{
		// The page keeps the background video going while it is up.
		Manager->VideoPlayer->AddRef();
		Page->AddListener(Manager->VideoPlayer);
	}
	// Kept in its own variable so that the player page is initialised even when FillList fails. An
	// empty list makes Init fail as well.
	const bool Player = PlayerPage.Init(InPackage);
	bInitialised = FillList() && Player;
	return bInitialised;
}

bool CTrainingVideoMainPage::ReleasePage()
{
	PlayerPage.ReleasePage();
	if (List) List->Clear();
	FileNames.clear();
	// With no list, OnActivate takes the row as -1 and opens nothing.
	List = nullptr;
	return CMenuPage::ReleasePage();
}

bool CTrainingVideoMainPage::FillList()
{
	if (!List) return false;
	List->Clear();
	FileNames.clear();
	for (INT i = 0; i < TRAINING_MaxVideos && GConfig; ++i)
	{
		FString Section, File;
		// The first missing or empty entry ends the list. With Video[0], Video[1] and Video[3]
		// set, two rows result; skipping the gap instead would break the match between the row
		// value i and the index in FileNames.
		if (!GConfig->GetFString(TEXT("VIDEOS"), *FString::Printf(TEXT("Video[%i]"), i), Section, GTrainingConfig) || !Section.Len()) break;
		if (!GConfig->GetFString(*Section, TEXT("Filename"), File, GTrainingConfig) || !File.Len()) break;
		List->AddItemText(MenuUpperCase(std::u16string(Localize(*Section, TEXT("Name"), TEXT("00_Training")))), i);
		FileNames.push_back(File);
	}
	return List->GetRowCount() > 0;
}

bool CTrainingVideoMainPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GVideoListId) return CMenuPage::OnActivate(Control);
	const INT Row = List ? List->GetSelected() : -1;
	// A click with no row selected is still reported as handled.
	if (Row < 0 || Row >= static_cast<INT>(FileNames.size())) return true;
	Playing = Row;
	if (Manager && Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->ActivateSound);
	PlayerPage.SetVideo(appListItemText(List, Row), FileNames[Row], &EndCallback);
	PlayerPage.Show(true);
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

void CTrainingVideoMainPage::NextVideo()
{
	// A video that ends after the page was closed must not move the list on.
	if (!PlayerPage.IsShown()) return;
	++Playing;
	// With three files, the step from 2 to 3 closes the page instead of wrapping to the first.
	if (Playing < 0 || Playing >= static_cast<INT>(FileNames.size()))
	{
		PlayerPage.Show(false);
		return;
	}
	// The selection follows the playback, so the list stands on the last video played when the
	// player returns to it.
	List->Select(static_cast<int16_t>(Playing), true, true);
	PlayerPage.PlayNext(appListItemText(List, Playing), FileNames[Playing]);
}
