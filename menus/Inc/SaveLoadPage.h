#pragma once
// What the save-game and load-game pages ("P_MenuSaveGame", "P_MenuLoadGame"
// of "Save_Load_PC") share: the current profile's saves listed newest first
// with their dates, the selected save's mission and difficulty, its deletion
// and its load through the save-game manager. The pages only present and
// confirm; the manager saves, loads and deletes.
#include "menus/MapImage.h"
#include "menus/MenuPage.h"

#include <string>

namespace tarsk {
class Area;
class Element;
class ListInstance;
} // namespace tarsk

// The boxes of the save and load pages.
enum { MSGBOX_DeleteSave = 80, MSGBOX_NoSaveName = 83, MSGBOX_OverwriteSave = 84, MSGBOX_LoadDuringPlay = 87, MSGBOX_SaveUnreadable = 93 };

class CSaveLoadPage : public CMenuPage
{
public:
	CSaveLoadPage(CMenusManager* InManager, const char* InPageName) : CMenuPage(InManager), PageName(InPageName) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool Show(bool bShow) override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnSetFocus(tarsk::InteractiveElement* Control) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	void OnMessageBoxAccept(INT Id) override;

	// The profile's saves, one row each in the profile's order; a save whose date cannot be read is an empty row.
	void FillList();
	virtual void RefreshDetails();
	void ClearDetails();
	// Asks the save-game manager to load the selected save; box 93 when it refuses.
	bool LoadSelected();
	// The selected row when it is a save of the profile, else -1.
	INT GetSelectedIndex() const;

	std::string PageName;
	tarsk::ListInstance* List = nullptr;
	int8_t TextColumn = -1, DateColumn = -1;
	tarsk::Element* MapImage = nullptr;
	CMapImage MapPicture;
	tarsk::Element* CreateButton = nullptr;
	tarsk::Element* DeleteButton = nullptr;
	tarsk::Area* SaveInfo = nullptr;
	tarsk::Element* MapValue = nullptr;
	tarsk::Element* DifficultyValue = nullptr;
	// The name of the save that failed to load, which box 93 offers to delete.
	FString LoadErrorFile;
};

// A save row's date: "year-month-day hour:minute" of the parts as the file manager gives them.
std::u16string appSaveDateText(const FString& Year, const FString& Month, const FString& Day, const FString& Hour, const FString& Minute);
