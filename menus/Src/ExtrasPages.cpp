#include "menus/ExtrasPages.h"

#include "menus/MenuVideoPlayer.h"
#include "menus/MenusManager.h"
#include "menus/MissionTexts.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Game/StartMapList.h"
#include "engine/Input/TarskInteraction.h"

#include "game/Pawns/EPlayerController.h"

#include "core/Object/UnObject.h"
#include "core/System/Localization.h"

namespace
{
	const uint32_t GExtrasListId = tarsk::NameCrc("Lst_Menu");
	// The audio's sound type of music.
	const BYTE GMusicSoundKind = 4;

	void ShowControl(tarsk::Area* Page, const char* Name, bool On)
	{
		SetControlEnabled(Page, Name, On);
		if (tarsk::Element* Control = FindChild(Page, Name)) Control->SetVisible(On);
	}
}

bool CMoviesPage::FindControls()
{
	Page = FindPage("P_Movies");
	return Page != nullptr;
}

bool CMoviesPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	bInitialised = CMenuPage::Init(InPackage);
	return bInitialised;
}

FString CMoviesPage::MovieName() const
{
	return bTeaser ? FString::Printf(TEXT("Movie_teaser_PC_%s.bik"), UObject::GetLanguage()) : appStartMapList().CreditsVideo;
}

bool CMoviesPage::Show(bool bShow)
{
	if (bShow)
	{
		bPlaying = true;
		return CMenuPage::Show(true);
	}
	return bPlaying && CMenuPage::Show(false);
}

bool CMoviesPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager || !bPlaying) return false;
	if (UAudioSubsystem* Audio = Manager->GetAudio()) Audio->PauseSound();
	if (bTeaser)
	{
		SetElementText(FindChild(Page, "L_Title"), std::u16string());
		ShowControl(Page, "B_Back", false);
		ShowControl(Page, "B_Exit", false);
		Page->PopOverlay();
	}
	else
	{
		SetCaption(Page, "L_Title", TEXT("COMMON"), TEXT("Credits"), MENU_PreGameMenusFile);
		ShowControl(Page, "B_Back", true);
		ShowControl(Page, "B_Exit", true);
		if (!Page->HasOverlays()) Manager->AttachCursor(Page);
	}
	if (CMenuVideoPlayer* Player = Manager->VideoPlayer)
	{
		Player->SetVideo(MovieName(), 0, 0, 0, 0);
		Player->SetVideoMode(&EndCallback);
		Player->Play(Page);
	}
	return false;
}

bool CMoviesPage::OnPageClosed(tarsk::Page* Closed)
{
	if (!Page || Closed != Page || !Manager || !bPlaying) return false;
	if (UAudioSubsystem* Audio = Manager->GetAudio()) Audio->ResumeSound();
	if (CMenuVideoPlayer* Player = Manager->VideoPlayer) Player->ResumeBackgroundVideo();
	bPlaying = false;
	return false;
}

void CMoviesPage::MovieEnded()
{
	if (IsShown()) Show(false);
}

bool CMoviesPage::OnKeyUp(tarsk::InteractiveElement* Control, int Key)
{
	(void)Control;
	if (!bPlaying || !IsShown()) return false;
	if (Key == 32 || Key == 13) Show(false);
	return true;
}

bool CMoviesPage::OnEscape(tarsk::InteractiveElement* Control)
{
	(void)Control;
	if (bPlaying && IsShown()) Show(false);
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CMoviesPage::OnActivate(tarsk::InteractiveElement* Control) { return bPlaying ? CMenuPage::OnActivate(Control) : true; }

bool CMusicsBioPage::FindControls()
{
	Page = FindPage("P_MusicsBio");
	return Page != nullptr;
}

bool CMusicsBioPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	bInitialised = CMenuPage::Init(InPackage);
	return bInitialised;
}

void CMusicsBioPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuBioRavo"), TEXT("Title"), MENU_PreGameFile);
	FString Text;
	for (INT i = 1; i <= 9; ++i) Text += FString(Localize(TEXT("MenuBioRavo"), *FString::Printf(TEXT("Bio%i"), i), MENU_PreGameFile)) + TEXT("\n\n");
	SetElementText(FindChild(Page, "L_Infos"), std::u16string(*Text));
}

bool CMusicsListPage::FindControls()
{
	Page = FindPage("P_MusicsList");
	List = FindList(Page, "Lst_Songs");
	return Page && List;
}

bool CMusicsListPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	if (List->columnIds.empty())
	{
		MapColumn = List->AddColumnByName("L_MapName");
		SongColumn = List->AddColumnByName("L_SongName");
	}
	List->options |= tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection;
	bInitialised = true;
	return true;
}

void CMusicsListPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuSoundtrack"), TEXT("Title"), MENU_PreGameFile);
	SetCaption(Page, "B_Play", TEXT("MenuSoundtrack"), TEXT("Play"), MENU_PreGameFile);
	SetCaption(Page, "L_UnlockedTitle", TEXT("MenuSoundtrack"), TEXT("UnlockedMusic"), MENU_PreGameFile);
}

bool CMusicsListPage::OnPageOpened(tarsk::Page* Opened)
{
	if (Page && Opened == Page) FillList();
	return false;
}

void CMusicsListPage::FillList()
{
	if (!List || !Manager || !Manager->HasProfileRecord() || !Manager->Interaction) return;
	List->Clear();
	const TArray<UGHTarskInteraction::FSoundtrackEntry>& Songs = Manager->Interaction->Soundtrack;
	const TArray<FProfileMission>& Missions = Manager->ProfileData.SoloMissions;
	for (INT i = 0; i < Songs.Num(); ++i)
	{
		const FProfileMission* Mission = nullptr;
		for (INT m = 0; m < Missions.Num() && !Mission; ++m)
			if (Missions(m).MapIdentity == Songs(i).MapIdentity) Mission = &Missions(m);
		if (!Mission) continue;
		const int16_t Row = List->AddItemText(u"Error", i);
		if (Row < 0) continue;
		List->SetItemText(Row, MapColumn, appMenuMapText(Songs(i).MapIdentity).c_str());
		List->SetItemText(Row, SongColumn, Localize(TEXT("MenuExtras"), *Songs(i).SongKey, MENU_PreGameFile));
		if (Mission->Unlocked == 0) List->SetRowDisabled(Row, true);
	}
	const tarsk::ListRow* First = List->GetRow(0);
	const uint8_t Selection = tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection;
	if (First && !First->disabled) List->options |= Selection;
	else List->options = static_cast<uint8_t>(List->options & ~Selection);
}

bool CMusicsListPage::PlaySelected()
{
	const tarsk::ListRow* Row = List ? List->GetRow(List->GetSelected()) : nullptr;
	if (!Row || Row->disabled || !Manager || !Manager->Interaction) return false;
	const TArray<UGHTarskInteraction::FSoundtrackEntry>& Songs = Manager->Interaction->Soundtrack;
	if (Row->value < 0 || Row->value >= Songs.Num()) return false;
	UAudioSubsystem* Audio = Manager->GetAudio();
	if (!Audio) return false;
	Audio->StopAllSoundsType(GMusicSoundKind);
	return Audio->PlaySound(Manager->GetGamePlayer(), Songs(Row->value).Sound, GMusicSoundKind) != 0;
}

bool CMusicsListPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || (Control->nameId != tarsk::NameCrc("B_Play") && Control->nameId != tarsk::NameCrc("Lst_Songs"))) return CMenuPage::OnActivate(Control);
	PlaySelected();
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CExtrasPage::FindControls()
{
	Page = FindPage("P_Extras");
	List = FindList(Page, "Lst_Menu");
	return Page && List;
}

bool CExtrasPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	BioPage.Init(InPackage);
	SoundtrackPage.Init(InPackage);
	MoviePage.Init(InPackage);
	bInitialised = true;
	return true;
}

bool CExtrasPage::ReleasePage()
{
	BioPage.ReleasePage();
	SoundtrackPage.ReleasePage();
	MoviePage.ReleasePage();
	List = nullptr;
	return CMenuPage::ReleasePage();
}

void CExtrasPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuExtras"), TEXT("Title"), MENU_PreGameFile);
	List->Clear();
	AddLocalizedRow(List, TEXT("MenuExtras"), TEXT("Soundtrack"), MENU_PreGameFile, ROW_Soundtrack);
	AddLocalizedRow(List, TEXT("MenuExtras"), TEXT("BioRavoKelno"), MENU_PreGameFile, ROW_Biography);
	AddLocalizedRow(List, TEXT("MenuExtras"), TEXT("MovieTeaser"), MENU_PreGameFile, ROW_Teaser);
}

bool CExtrasPage::OnPageOpened(tarsk::Page* Opened)
{
	if (Page && Opened == Page && Manager && Manager->VideoPlayer) Manager->VideoPlayer->Play(Page);
	return false;
}

bool CExtrasPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GExtrasListId) return CMenuPage::OnActivate(Control);
	switch (SelectedRowValue(List))
	{
	case ROW_Soundtrack: SoundtrackPage.Show(true); break;
	case ROW_Biography: BioPage.Show(true); break;
	case ROW_Teaser:
		MoviePage.bTeaser = true;
		MoviePage.Show(true);
		break;
	default: break;
	}
	if (Manager) Manager->bInputConsumed = true;
	return true;
}
