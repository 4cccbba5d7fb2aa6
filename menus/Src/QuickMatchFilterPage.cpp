/*
 * Lets the player edit the stored search filters, and tests rooms against them. Opening the page
 * copies the stored filters into a session record that the option controls read; a search goes the
 * other way, from the controls through a record into the online client's storage.
 * appRoomPassesSearchFilters loads from that same storage, so a room is judged by what was last
 * saved and not by what the controls show. bPlayNow selects how a search is announced: through the
 * file-wide quick match flag or through bFilterChanged.
 */
#include "menus/QuickMatchFilterPage.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include <cstring>

namespace
{
	const uint32_t GSearchId = tarsk::NameCrc("B_Search");
	constexpr uint32_t GFilterNameChars = 33;
	bool GQuickMatchRequested = false;

	struct FSearchFilters
	{
		int32_t Voice = 0, Difficulty = 0, Mission = -1, Mode = 0;
		char16_t Name[GFilterNameChars] = {};
	};

	FSearchFilters LoadFilters()
	{
		FSearchFilters F;
		OnlineClient_LoadSearchFilters(&F.Voice, &F.Difficulty, &F.Mission, &F.Mode, F.Name);
		// Forces a terminator, so that the loops reading the name stop inside the array: at most
		// 32 characters count.
		F.Name[GFilterNameChars - 1] = 0;
		return F;
	}

	// Folds A to Z and nothing else, so accented letters must match exactly. The last comparison
	// needs both strings to have ended: "Abc" against "abcd" leaves 0 against 'd' and fails.
	bool SameNoCase(const char16_t* A, const char16_t* B)
	{
		auto Lower = [](char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C - u'A' + u'a') : C; };
		for (; *A && *B; ++A, ++B)
			if (Lower(*A) != Lower(*B)) return false;
		return *A == *B;
	}
}

bool appIsQuickMatchRequested() { return GQuickMatchRequested; }
void appSetQuickMatchRequested(bool Requested) { GQuickMatchRequested = Requested; }

bool appRoomPassesSearchFilters(const GameNet::FNetSessionInfo& Room)
{
	const FSearchFilters F = LoadFilters();
	// A filter at its neutral value lets any room through. Mission uses -1 for this, since mission
	// 0 is compared like the others.
	if (F.Voice > 0 && F.Voice != Room.VoiceOnly) return false;
	if (F.Difficulty != 0 && F.Difficulty != Room.Difficulty) return false;
	if (F.Mission != -1 && F.Mission != Room.Mission) return false;
	if (F.Mode != 0 && F.Mode != Room.Mode) return false;
	return !F.Name[0] || SameNoCase(F.Name, Room.Name);
}

bool CQuickMatchFilterPage::FindControls()
{
	Page = FindPage("P_OnlineQuickMatchFilter");
	return Page && Options.Attach(Page);
}

void CQuickMatchFilterPage::OnInitDone()
{
	SetCaptionById(Page, tarsk::NameCrc("L_Title"), TEXT("FilterMenu"), TEXT("FilterTitle"), MENU_PreGameFile, true);
	SetCaptionById(Page, GSearchId, TEXT("FilterMenu"), TEXT("UseCaption"), MENU_PreGameFile, true);
}

bool CQuickMatchFilterPage::Show(bool bShow)
{
	// The options are told about real changes only, while the base call below runs each time.
	if (bShow != bShown)
	{
		bShown = bShow;
		Options.Show(bShow, false, true, false);
	}
	return CMenuPage::Show(bShow);
}

bool CQuickMatchFilterPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	SetCaptionById(Page, tarsk::NameCrc("Filter"), TEXT("FilterMenu"), bPlayNow ? TEXT("QuickMatchFilter") : TEXT("FilterTitle"), MENU_PreGameFile, true);
	if (COnlinePage::OnPageOpened(Opened)) return true;
	// The page shows the filters saved by the last search.
	const FSearchFilters F = LoadFilters();
	GameNet::FNetSessionInfo Record;
	Record.VoiceOnly = F.Voice;
	Record.Difficulty = F.Difficulty;
	Record.Mission = F.Mission;
	Record.Mode = F.Mode;
	for (size_t i = 0; i + 1 < sizeof(Record.Name) / sizeof(Record.Name[0]) && F.Name[i]; ++i) Record.Name[i] = F.Name[i];
	Options.ReadFromSessionInfo(Record);
	return false;
}

void CQuickMatchFilterPage::Search()
{
	GameNet::FNetSessionInfo Record;
	// Mission has to start at -1: a 0 left in place would be saved as a filter for mission 0.
	Record.Mission = -1;
	Options.WriteToSessionInfo(Record);
	// Without applied options the stored filters stay as they were. Clearing the flag keeps the
	// next search from saving again.
	if (Options.bApplied)
	{
		char16_t Name[GFilterNameChars] = {};
		for (size_t i = 0; i + 1 < GFilterNameChars && i < sizeof(Record.Name) / sizeof(Record.Name[0]) && Record.Name[i]; ++i) Name[i] = Record.Name[i];
		OnlineClient_SaveSearchFilters(Record.VoiceOnly, Record.Difficulty, Record.Mission, Record.Mode, Name);
		Options.bApplied = false;
	}
	if (bPlayNow) appSetQuickMatchRequested(true);
	else bFilterChanged = true;
	Show(false);
}

bool CQuickMatchFilterPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	if (Control->nameId == GSearchId)
	{
		Search();
		if (Manager) Manager->bInputConsumed = true;
		return true;
	}
	return Options.OnClick(Control) || CMenuPage::OnActivate(Control);
}
