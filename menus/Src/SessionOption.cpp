/*
 * Implements the rows of a session's options: name, password, difficulty, mode and map. A row
 * opens a popup through its container, takes the answer in OnOptionAccept and ends with
 * TellContainer so that the list shows the new value. Rows also load from a session's info or a
 * profile and write themselves into a set of values. The mode row drives the map row: a new mode
 * or profile makes the map row rebuild its choices. Where bAnyAllowed is set, mode and map also
 * offer an entry for any value, 0 and -1.
 */
#include "menus/SessionOption.h"

#include "menus/MissionTexts.h"
#include "menus/PageUtilities.h"
#include "menus/SessionOptionContainer.h"

#include "netbridge/Bridge/SessionInfo.h"

#include "engine/Game/Profile.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"

namespace
{
	FString Title(const TCHAR* Key)
	{
		return FString(Localize(TEXT("OPTIONSTITLE"), Key, MENU_PreGameMenusFile));
	}

	// A text of the popup into a fixed field: cut to what the field holds, terminated.
	template <INT N> void CopyField(TCHAR (&Field)[N], const TCHAR* Text)
	{
		appStrncpy(Field, Text ? Text : TEXT(""), N);
	}

	// A field of a record from another station may lack its terminator.
	template <INT N> void CopyRecordField(TCHAR (&Field)[N], const char16_t* From, INT FromChars)
	{
		INT i = 0;
		// Stops one short of N to leave room for the terminator: with N 16 and FromChars 20, at
		// most 15 characters are taken.
		for (; i < N - 1 && i < FromChars && From[i]; ++i) Field[i] = From[i];
		// Fills the whole rest, not just one terminator, so nothing of a longer earlier text stays
		// behind.
		for (; i < N; ++i) Field[i] = 0;
	}
}

void COptionRow::OnOptionAccept(int16_t, int32_t, const FString&) { TellContainer(); }

void COptionRow::TellContainer()
{
	// A row that has not been added to a container has nobody to tell, and its popup and lock
	// calls do nothing either.
	if (Container) Container->OnOptionChanged();
}

bool COptionRow::ShowPopup(const TArray<FString>& Items, INT Selected)
{
	return Container && Container->ShowOptionPopup(Items, Selected, this);
}

void COptionRow::ShowTextPopup(const FString& Text, INT MaxLength, bool bMasked)
{
	if (Container) Container->ShowOptionTextPopup(Text, MaxLength, this, bMasked);
}

void COptionRow::LockInput(bool Locked)
{
	if (Container) Container->SetInputLocked(Locked);
}

// --- Server name -------------------------------------------------------------

CSessionOptionServerName::CSessionOptionServerName(bool bInAnyAllowed) : COptionRow(bInAnyAllowed)
{
	CopyField(Name, TEXT("DEFAULTSESSION"));
}

void CSessionOptionServerName::Activate()
{
	// Input stays locked while the text popup is open. Both OnOptionAccept and OnOptionCancel
	// unlock it; an ending that skipped this would leave the player locked out.
	LockInput(true);
	ShowTextPopup(FString(Name), MAX_TYPED);
}

void CSessionOptionServerName::OnOptionAccept(int16_t, int32_t, const FString& Text)
{
	LockInput(false);
	CopyField(Name, *Text);
	TellContainer();
}

// Cancelling keeps the old name and does not tell the container, since no value changed.
void CSessionOptionServerName::OnOptionCancel(int16_t, int32_t, const FString&) { LockInput(false); }

void CSessionOptionServerName::ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info)
{
	CopyRecordField(Name, Info.Name, 20);
}

void CSessionOptionServerName::ApplyProfile(const FSessionOptionProfile& Profile)
{
	// Applying a profile replaces whatever name was typed before, with DefaultName when the
	// profile has none.
	CopyField(Name, Profile.Name.Len() ? *Profile.Name : DefaultName);
}

bool CSessionOptionServerName::WriteToValues(FSessionOptionValues& Values) const
{
	CopyField(Values.ServerName, Name);
	return true;
}

FString CSessionOptionServerName::GetTitle() const { return Title(TEXT("SessionName")); }

// --- Server password -----------------------------------------------------------

CSessionOptionServerPassword::CSessionOptionServerPassword(bool) : COptionRow(true) {}

void CSessionOptionServerPassword::Activate()
{
	LockInput(true);
	ShowTextPopup(FString(Password), MAX_TYPED, true);
}

void CSessionOptionServerPassword::OnOptionAccept(int16_t, int32_t, const FString& Text)
{
	LockInput(false);
	// Kept in upper case, as the password entry page does for a to z, so both sides hold such
	// letters in the same form.
	const std::u16string Upper = MenuUpperCase(std::u16string(*Text));
	CopyField(Password, Upper.c_str());
	TellContainer();
}

void CSessionOptionServerPassword::OnOptionCancel(int16_t, int32_t, const FString&) { LockInput(false); }

void CSessionOptionServerPassword::ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info)
{
	CopyRecordField(Password, Info.Password, 16);
}

bool CSessionOptionServerPassword::WriteToValues(FSessionOptionValues& Values) const
{
	CopyField(Values.Password, Password);
	return true;
}

FString CSessionOptionServerPassword::GetTitle() const
{
	return FString(Localize(TEXT("AuthenticationMenu"), TEXT("PasswordCaption"), MENU_PreGameFile));
}

FString CSessionOptionServerPassword::GetValueText() const
{
	FString Mask;
	// One star for each character. The loop relies on the terminator that both copy helpers write.
	for (INT i = 0; Password[i]; ++i) Mask += TEXT("*");
	return Mask;
}

// --- Difficulty ---------------------------------------------------------------

CSessionOptionDifficulty::CSessionOptionDifficulty(bool bInAnyAllowed) : COptionRow(bInAnyAllowed), Value(bInAnyAllowed ? 0 : 1) {}

void CSessionOptionDifficulty::Activate()
{
	TArray<FString> Items;
	for (INT v = Lowest(); v <= 3; ++v) Items.AddItem(FString(appMenuDifficultyText(v, bAnyAllowed).c_str()));
	// Popup rows count from 0 while values count from Lowest(): with Lowest() at 1, a Value of 3
	// selects row 2, and OnOptionAccept adds the same offset back.
	ShowPopup(Items, Value - Lowest());
}

void CSessionOptionDifficulty::OnOptionAccept(int16_t Index, int32_t, const FString&)
{
	const INT Chosen = Index + Lowest();
	// An index outside the offered rows leaves the old value, but the container is still told so
	// that it ends the activation.
	if (Chosen >= Lowest() && Chosen <= 3) Value = Chosen;
	TellContainer();
}

void CSessionOptionDifficulty::ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info)
{
	// A session has a definite difficulty, so 0 is not taken over from it, even in a row that
	// offers it.
	if (Info.Difficulty >= 1 && Info.Difficulty <= 3) Value = Info.Difficulty;
}

bool CSessionOptionDifficulty::WriteToValues(FSessionOptionValues& Values) const
{
	Values.Difficulty = Value;
	return true;
}

FString CSessionOptionDifficulty::GetTitle() const { return Title(TEXT("SessionDifficulty")); }
FString CSessionOptionDifficulty::GetValueText() const { return FString(appMenuDifficultyText(Value, bAnyAllowed).c_str()); }

// --- Mode ----------------------------------------------------------------------

CSessionOptionMode::CSessionOptionMode(bool bInAnyAllowed) : COptionRow(bInAnyAllowed), Value(bInAnyAllowed ? 0 : 2) {}

TArray<INT> CSessionOptionMode::OfferedValues() const
{
	// The third mode needs the profile's last co-operative mission begun; an
	// empty list has none, so the mode is not offered.
	bool bThird = false;
	// Only the last entry of the mission list is asked; without a record or missions the third
	// mode stays off.
	if (Profile.Record && Profile.Record->CoopMissions.Num() > 0)
		bThird = Profile.Record->CoopMissions(Profile.Record->CoopMissions.Num() - 1).Unlocked != 0;
	TArray<INT> Out;
	for (INT v = bAnyAllowed ? 0 : 1; v <= 3; ++v)
	{
		// Mode 1 is skipped for every list. With bAnyAllowed the result is 0, 2 and, when begun,
		// 3; without it, 2 and possibly 3.
		if (v == 1 || (v == 3 && !bThird)) continue;
		Out.AddItem(v);
	}
	return Out;
}

void CSessionOptionMode::Activate()
{
	const TArray<INT> Offered = OfferedValues();
	TArray<FString> Items;
	INT Selected = 0;
	for (INT i = 0; i < Offered.Num(); ++i)
	{
		Items.AddItem(FString(appMenuModeText(Offered(i), bAnyAllowed).c_str()));
		// If the current value is not offered, as with a mode 1 read from a session, Selected
		// stays at the first row.
		if (Offered(i) == Value) Selected = i;
	}
	ShowPopup(Items, Selected);
}

void CSessionOptionMode::OnOptionAccept(int16_t Index, int32_t, const FString&)
{
	// The popup's rows skip mode 1: row 0 is All (or mode 2), the next rows the modes above.
	const INT Chosen = bAnyAllowed ? Index + (Index != 0 ? 1 : 0) : Index + 2;
	// With bAnyAllowed, rows 0, 1 and 2 give modes 0, 2 and 3; without it, rows 0 and 1 give 2 and
	// 3. This has to match the order OfferedValues builds. A row past mode 3 changes nothing.
	if (Chosen >= (bAnyAllowed ? 0 : 2) && Chosen <= 3)
	{
		Value = Chosen;
		RefreshMaps();
	}
	TellContainer();
}

void CSessionOptionMode::RefreshMaps()
{
	if (!MapRow) return;
	// Mode has to be set before ApplyProfile, which picks the maps by it. That call also resets
	// the map choice to the first entry, so every change of mode drops the chosen map.
	MapRow->Mode = Value;
	MapRow->ApplyProfile(Profile);
}

void CSessionOptionMode::ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info)
{
	// Mode 1 is accepted here although the popup never offers it; anything outside 1 to 3 leaves
	// the row and its maps as they were.
	if (Info.Mode < 1 || Info.Mode > 3) return;
	Value = Info.Mode;
	RefreshMaps();
}

void CSessionOptionMode::ApplyProfile(const FSessionOptionProfile& InProfile)
{
	// Kept for later changes of mode, which rebuild the maps from it. The copy holds a pointer to
	// the record, not the record, so the record has to outlive its use here.
	Profile = InProfile;
	RefreshMaps();
}

bool CSessionOptionMode::WriteToValues(FSessionOptionValues& Values) const
{
	Values.Mode = Value;
	return true;
}

FString CSessionOptionMode::GetTitle() const { return Title(TEXT("SessionMode")); }
FString CSessionOptionMode::GetValueText() const { return FString(appMenuModeText(Value, bAnyAllowed).c_str()); }

// --- Map -----------------------------------------------------------------------

CSessionOptionMap::CSessionOptionMap(bool bInAnyAllowed) : COptionRow(bInAnyAllowed)
{
	// -1 is the entry for any map, so a filter row has a choice even before a profile is applied.
	if (bAnyAllowed) Maps.AddItem(-1);
}

void CSessionOptionMap::Activate()
{
	TArray<FString> Items;
	for (INT i = 0; i < Maps.Num(); ++i) Items.AddItem(FString(appMenuMapText(Maps(i), bAnyAllowed).c_str()));
	if (Items.Num()) ShowPopup(Items, Index >= 0 && Index < Maps.Num() ? Index : 0);
}

void CSessionOptionMap::OnOptionAccept(int16_t InIndex, int32_t, const FString&)
{
	// Index is a position in Maps, not a map identity; WriteToValues does the translation.
	if (InIndex >= 0 && InIndex < Maps.Num()) Index = InIndex;
	TellContainer();
}

FString CSessionOptionMap::GetValueText() const
{
	// No map to offer reads as unknown, not as the first of none.
	if (Maps.Num() == 0) return FString(appMenuMapText(-1, false).c_str());
	return FString(appMenuMapText(Maps(Index >= 0 && Index < Maps.Num() ? Index : 0), bAnyAllowed).c_str());
}

// Rebuilds the list of map identities and selects the first. With bAnyAllowed it comes from the
// catalogue alone; otherwise Mode decides how the profile's missions and the catalogue are used. A
// mode outside 1 to 3 leaves the list empty, which GetValueText shows as unknown.
void CSessionOptionMap::ApplyProfile(const FSessionOptionProfile& InProfile)
{
	Profile = InProfile;
	Index = 0;
	Maps.Empty();
	const FStartMapList& Catalogue = appStartMapList();
	if (bAnyAllowed)
	{
		Maps.AddItem(-1);
		for (INT i = 0; i < Catalogue.Maps.Num(); ++i)
			if (Catalogue.Maps(i) && Catalogue.Maps(i)->Multiplayer) Maps.AddItem(Catalogue.Maps(i)->Identity);
		return;
	}
	const TArray<FProfileMission>* Missions = Profile.Record ? &Profile.Record->CoopMissions : nullptr;
	if (Mode == 1)
	{
		// Mode 1 has a single choice, the first mission of the profile.
		if (Missions && Missions->Num() > 0) Maps.AddItem((*Missions)(0).MapIdentity);
	}
	else if (Mode == 2 || Mode == 3)
	{
		if (Missions)
			for (INT i = 0; i < Missions->Num(); ++i) Maps.AddItem((*Missions)(i).MapIdentity);
		// Maps with their own folder follow the missions: with 4 missions and 2 such maps, the
		// latter take rows 4 and 5. They are offered even without a profile record.
		for (INT i = 0; i < Catalogue.Maps.Num(); ++i)
			if (Catalogue.Maps(i) && Catalogue.Maps(i)->UseOwnFolder) Maps.AddItem(Catalogue.Maps(i)->Identity);
	}
}

void CSessionOptionMap::ReadFromSessionInfo(const GameNet::FNetSessionInfo& Info)
{
	// A mission that is not in the list falls back to the first entry.
	Index = 0;
	for (INT i = 0; i < Maps.Num(); ++i)
		if (Maps(i) == Info.Mission)
		{
			Index = i;
			break;
		}
}

bool CSessionOptionMap::WriteToValues(FSessionOptionValues& Values) const
{
	// With an empty list Values.Mission keeps what it held before.
	if (Index >= 0 && Index < Maps.Num()) Values.Mission = Maps(Index);
	return true;
}

FString CSessionOptionMap::GetTitle() const { return Title(TEXT("SessionMission")); }
