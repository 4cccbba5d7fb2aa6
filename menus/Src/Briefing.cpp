/*
 * Runs the briefing page: it lists a map's characters, shows their texts, plays their spoken lines
 * one after another and leads on to the loadout. Show fills the list and puts the page on top; the
 * page's events then pause the game, drive the automatic playback and resume the game on closing.
 * Current is a row of the list, and the row's value leads to its entry in Records, so rows and
 * records are rebuilt together. Before Init has succeeded, Show does no more than remember the
 * map's name.
 */
#include "menus/Briefing.h"

#include "menus/GamePause.h"
#include "menus/InGameMenusManager.h"
#include "menus/MenuSoundListener.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include <algorithm>

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "engine/Level/Actor.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnClass.h"
#include "core/System/ConfigCache.h"
#include "core/System/Localization.h"

namespace
{
	const uint32_t GBriefingLoadOutId = tarsk::NameCrc("B_LoadOut");
	const uint32_t GBriefingListId = tarsk::NameCrc("Lst_Character");
	const TCHAR* const GBriefingSection = TEXT("BRIEFING");
	// The sound kind of the briefing's spoken lines.
	constexpr BYTE GBriefingSoundKind = 3;
	constexpr int GKeyUp = 38, GKeyDown = 40;

	FString BriefingUpper(const FString& Text) { return FString(MenuUpperCase(std::u16string(*Text)).c_str()); }

	// An empty name or an unknown sound gives null, which SpeechDuration turns into -1 and
	// PlaySpeech into silence.
	USound* FindSpeech(const FString& Name) { return Name.Len() ? Cast<USound>(UObject::FindObject(USound::StaticClass(), ANY_PACKAGE, *Name)) : nullptr; }

	FString StripExtension(const FString& Name)
	{
		// The search runs from the right, so only the last extension goes: "a.b.ext" becomes
		// "a.b". A name without a dot comes back whole.
		const INT Dot = Name.InStr(TEXT("."), 1);
		return Dot == INDEX_NONE ? Name : Name.Left(Dot);
	}
}

// --- The game's side ---------------------------------------------------------------------

bool FGameBriefingSource::ReadCharacter(const FString& MapName, INT Index, FString& Name, FString& Speech) const
{
	// Emptied first, so that after a failure the caller holds no values of another character.
	Name = Speech = FString();
	if (!GConfig) return false;
	const FStartMap* Map = MapName.Len() ? appStartMapList().FindByName(*MapName) : nullptr;
	// Only a map with its own characters names its own file; for other maps Ini stays null.
	const FString File = Map && Map->UseCustomCharacter ? Map->GetMapIni() : FString();
	const TCHAR* const Ini = File.Len() ? *File : nullptr;
	// The name decides whether the character exists. A missing speech is no failure: Speech stays
	// empty and the character is silent.
	if (!GConfig->GetFString(GBriefingSection, *FString::Printf(TEXT("CharacterName[%i]"), Index), Name, Ini) || !Name.Len()) return false;
	GConfig->GetFString(GBriefingSection, *FString::Printf(TEXT("CharacterSpeech[%i]"), Index), Speech, Ini);
	return true;
}

FString FGameBriefingSource::CharacterText(const FString& MapName, const FString& Name) const
{
	const FStartMap* Map = MapName.Len() ? appStartMapList().FindByName(*MapName) : nullptr;
	// A map without a localization file gets no text at all, even where the text itself would come
	// from the shared menu file below.
	if (!Map || !Map->GetLocalizationFile().Len()) return FString();
	// The name is put in capitals but the prefix is not: "Bob" is looked up as "Briefing_BOB".
	const FString Key = FString(TEXT("Briefing_")) + BriefingUpper(Name);
	if (Map->UseCustomCharacter) return FString(Localize(TEXT("GENERAL"), *Key, *Map->GetLocalizationFile(), nullptr, 1));
	return FString(Localize(GBriefingSection, *Key, MENU_PreGameMenusFile, nullptr, 1));
}

FLOAT FGameBriefingSource::SpeechDuration(const FString& Speech) const
{
	USound* Sound = FindSpeech(Speech);
	return Sound ? Sound->GetDuration() : -1.0f;
}

void FGameBriefingSource::PlaySpeech(const FString& Speech)
{
	UAudioSubsystem* Audio = Manager ? Manager->GetAudio() : nullptr;
	if (!Audio) return;
	// Stopped before the lookup, so lines never overlap and an unknown speech still silences the
	// one before it.
	Audio->StopAllSoundsType(GBriefingSoundKind);
	FEngineController* Controller = Manager->GetPlayerController();
	AActor* Pawn = Controller ? dynamic_cast<AActor*>(Controller->GetPawn()) : nullptr;
	if (USound* Sound = FindSpeech(Speech)) Audio->PlaySound(Pawn, Sound, GBriefingSoundKind);
}

void FGameBriefingSource::StopSpeech()
{
	if (UAudioSubsystem* Audio = Manager ? Manager->GetAudio() : nullptr) Audio->StopAllSoundsType(GBriefingSoundKind);
}

// --- The briefing ------------------------------------------------------------------------

CBriefing::CBriefing(CInGameMenusManager* InManager) : Manager(InManager), GameSource(InManager), Source(&GameSource) {}

// Harmless after a failed or missing Init, since Shutdown then returns at once.
CBriefing::~CBriefing() { Shutdown(); }

bool CBriefing::Create(CBriefing*& Holder, CInGameMenusManager* InManager) { return appCreateHeld(Holder, InManager); }

void CBriefing::Destroy(CBriefing*& Holder) { appDestroyHeld(Holder); }

bool CBriefing::Init()
{
	// A second call must not attach the handlers and the listener again.
	if (bInitialised) return true;
	Package = Manager ? Manager->FindPackage("briefing_PC") : nullptr;
	Page = Package ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_Briefing"))) : nullptr;
	if (!Page)
	{
		// Nothing has been attached yet and bInitialised is still false, so Init can be tried
		// again later.
		Package = nullptr;
		return false;
	}
	Characters = FindList(Page, "Lst_Character");
	Text = FindChild(Page, "T_briefing");
	// Manager needs no check from here on: without it there would be no Package, hence no Page,
	// and Init would have returned.
	Manager->AttachCursor(Page);
	Manager->CenterCursor();
	AttachPageHandlers(Page, EventHandle, Manager->SoundListener);
	// The page takes over a reference: this one is made for it.
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	SetElementText(Text, std::u16string());
	if (Characters)
	{
		Characters->Clear();
		Characters->AddColumnByName("L_Name");
		Characters->options |= tarsk::ListInstance::OptShowSelection;
	}
	SetCaptionById(Page, tarsk::NameCrc("L_OnlineOffline"), TEXT("COMMON"), TEXT("MainTitleSolo"), MENU_PreGameMenusFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Title"), GBriefingSection, TEXT("BriefingTitle"), MENU_PreGameMenusFile, true);
	SetCaptionById(Page, GBriefingLoadOutId, TEXT("LOADOUT"), TEXT("LoadOutTitle"), MENU_PreGameMenusFile, true);
	bInitialised = true;
	return true;
}

void CBriefing::Shutdown()
{
	if (!bInitialised) return;
	if (Characters) Characters->Clear();
	Records.Empty();
	// The loadout is closed before it is destroyed, and both happen while the briefing's own page
	// still exists.
	if (LoadOut) LoadOut->Open(false, MapName, nullptr, false);
	CLoadOut::Destroy(LoadOut);
	bFirstUpdate = bLoadOutAccepted = false;
	// Page must still be set here: hiding and detaching need it, and OnPageClosed ignores a page
	// that does not match it. The pointers are dropped only afterwards.
	if (Manager && Manager->IsTopPage(Page)) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	DetachListeners(Page);
	Page = nullptr;
	Characters = nullptr;
	Text = nullptr;
	Package = nullptr;
	Current = -1;
	bAutoPlay = false;
	bInitialised = false;
}

bool CBriefing::IsShown() const { return Page && Manager && Manager->IsTopPage(Page); }

void CBriefing::Show(bool bShow, const FString& Name)
{
	// Remembered before the checks, so a call that shows or hides nothing still changes the map
	// that later fills and the loadout use.
	MapName = StripExtension(Name);
	if (!bInitialised || !Manager) return;
	if (!bShow)
	{
		if (IsShown()) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
		return;
	}
	// A page already on top keeps its list and its playback; refilling would throw away the
	// records in use.
	if (IsShown()) return;
	FillCharacters();
	Page->FocusFirstInteractive();
	Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
}

void CBriefing::FillCharacters()
{
	if (Characters) Characters->Clear();
	Records.Empty();
	if (!Characters || !Source) return;
	for (INT i = 0; i < BRIEFING_Characters; ++i)
	{
		FBriefingCharacter Record;
		// An empty slot is skipped without leaving a gap: with slots 0 and 2 filled, the rows are
		// 0 and 1. This is why a row stores the record's place and not i.
		if (!Source->ReadCharacter(MapName, i, Record.Name, Record.Speech)) continue;
		Record.Text = Source->CharacterText(MapName, Record.Name);
		Record.Duration = Source->SpeechDuration(Record.Speech);
		// The configured name serves as a key, in capitals, for the name to display, which is then
		// put in capitals too.
		const FString Caption = BriefingUpper(FString(Localize(GBriefingSection, *BriefingUpper(Record.Name), MENU_PreGameMenusFile, nullptr, 1)));
		// The row's value is its record's place.
		const int16_t Row = Characters->AddItemText(std::u16string(*Caption), Records.Num());
		Characters->SetItemText(Row, 0, *Caption);
		Records.AddItem(Record);
	}
	// The minimum is taken before the cast, so a long list cannot wrap round in the narrow type.
	Characters->buttonCount = static_cast<uint8_t>(std::min<INT>(Records.Num(), BRIEFING_VisibleRows));
	Characters->UpdateLayout();
	// OnKeyDown moves from this button into the list, so the arrow keys work from the start.
	SetFocusedControl(Page, dynamic_cast<tarsk::InteractiveElement*>(FindChild(Page, "B_LoadOut")), true);
}

// Gives null for -1 and for a row past the end, which the playback takes as its end. The pointer
// leads into Records and must not be kept across FillCharacters.
FBriefingCharacter* CBriefing::RecordOfRow(INT Row)
{
	const tarsk::ListRow* Found = Characters && Row >= 0 && Row < Characters->GetRowCount() ? Characters->GetRow(static_cast<int16_t>(Row)) : nullptr;
	// The row's value is checked against the records: rows and records never drift apart unseen.
	return Found && Found->value >= 0 && Found->value < Records.Num() ? &Records(Found->value) : nullptr;
}

void CBriefing::ShowCharacter()
{
	FBriefingCharacter* Record = RecordOfRow(Current);
	// Leaves the page as it is, so the last character's text stays readable once the playback has
	// run past the end.
	if (!Record) return;
	SetElementText(Text, MenuLineBreaks(Record->Text));
	if (!Source) return;
	Source->StopSpeech();
	if (Record->Speech.Len()) Source->PlaySpeech(Record->Speech);
	Record->Elapsed = 0.0f;
}

bool CBriefing::OnPageOpened(tarsk::Page* Opened)
{
	if (!Opened || Opened != Page || !Manager) return false;
	appPauseGameForPage(*Manager);
	bAutoPlay = true;
	// No character is chosen yet; OnPageUpdate starts the first one when the page's opening frames
	// are over.
	Current = -1;
	bFirstUpdate = true;
	return false;
}

bool CBriefing::OnPageClosed(tarsk::Page* Closed)
{
	if (!Closed || Closed != Page || !Manager) return false;
	SetElementText(Text, std::u16string());
	if (Source) Source->StopSpeech();
	appResumeGameFromPage(*Manager, true);
	return false;
}

bool CBriefing::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Updated || Updated != Page || !Manager) return false;
	if (bFirstUpdate)
	{
		// Drops a loadout kept from an earlier showing. OnActivate does the same before creating
		// one, so there is one at most.
		CLoadOut::Destroy(LoadOut);
		bFirstUpdate = false;
	}
	if (bLoadOutAccepted)
	{
		// Cleared before hiding, so that one acceptance closes the page once.
		bLoadOutAccepted = false;
		Show(false, MapName);
		return false;
	}
	const int32_t MsPerFrame = Page->GetMsPerFrame();
	// Page time becomes a frame number: 1000 ms at 40 ms a frame is frame 25. A frame length of
	// zero counts as frame 0 and avoids the division.
	const uint32_t Frame = MsPerFrame > 0 ? Page->GetTime() / static_cast<uint32_t>(MsPerFrame) : 0;
	if (Frame < BRIEFING_StartFrame || !bAutoPlay) return false;
	if (Current < 0)
	{
		Current = 0;
		ShowCharacter();
	}
	FBriefingCharacter* Record = RecordOfRow(Current);
	if (!Record)
	{
		// With no character to show, the playback ends here.
		bAutoPlay = false;
		return false;
	}
	// Without its spoken line the character stays until the player moves on.
	if (Record->Duration < 0.0f) return false;
	Record->Elapsed += Seconds;
	// The line must be exceeded, not just reached: with a duration of 2.0, an elapsed 2.0 still
	// waits for the next update.
	if (Record->Duration < Record->Elapsed)
	{
		Record->Elapsed = 0.0f;
		++Current;
		ShowCharacter();
		// After the last of three characters Current is 3, which has no record, and the playback
		// stops. Since Current is then no real row, OnActivate lets the player pick the last
		// character again.
		bAutoPlay = RecordOfRow(Current) != nullptr;
	}
	return false;
}

bool CBriefing::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || !Manager) return false;
	if (Control->nameId == GBriefingLoadOutId && IsShown())
	{
		CLoadOut::Destroy(LoadOut);
		if (CLoadOut::Create(LoadOut, Manager)) LoadOut->Open(true, MapName, this, true);
		Manager->bInputConsumed = true;
		if (Source) Source->StopSpeech();
	}
	else if (Control->nameId == GBriefingListId)
	{
		// Choosing from the list ends the automatic playback until the page is opened again.
		bAutoPlay = false;
		const INT Row = Characters ? Characters->GetSelected() : -1;
		// Activating the current row again does not restart its speech.
		if (Row >= 0 && Row != Current)
		{
			Current = Row;
			ShowCharacter();
		}
	}
	return false;
}

bool CBriefing::OnEscape(tarsk::InteractiveElement*)
{
	// The briefing ends only through the loadout.
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CBriefing::OnKeyDown(tarsk::InteractiveElement* Control, int Key)
{
	if (!Control || Control->nameId != GBriefingLoadOutId || !Characters || !Manager) return false;
	// Up enters the list from its end and Down from its start: with four rows, Up selects row 3.
	// The count is checked because an empty list would give row -1.
	if (Key == GKeyUp && Characters->GetRowCount() > 0) Characters->Select(static_cast<int16_t>(Characters->GetRowCount() - 1), true, false);
	else if (Key == GKeyDown && Characters->GetRowCount() > 0) Characters->Select(0, true, false);
	else return false;
	Manager->bInputConsumed = true;
	return false;
}
