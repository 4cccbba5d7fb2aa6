#pragma once
// The save-game page ("P_MenuSaveGame" of "Save_Load_PC"), opened from the
// pause page: a name typed into "E_SaveName" (the map's name to begin with),
// a save of that name made through the save-game manager, an existing one
// overwritten only after box 84; then play resumes.
#include "menus/MenusManager.h"
#include "menus/NameFilter.h"
#include "menus/SaveLoadPage.h"

class CSaveGamePage : public CSaveLoadPage, public IMenuTextHook
{
public:
	explicit CSaveGamePage(CMenusManager* InManager) : CSaveLoadPage(InManager, "P_MenuSaveGame") {}
	~CSaveGamePage() override;

	bool FindControls() override;
	bool ReleasePage() override;
	void OnInitDone() override;
	bool Show(bool bShow) override;
	void RefreshDetails() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	void OnMessageBoxAccept(INT Id) override;
	void OnTypedCharacter(INT Character) override;

	// The typed name without its trailing blanks; false when nothing is left.
	bool GetEnteredName(std::u16string& Out) const;
	// The row of the save of that name, ignoring case; -1 when none.
	INT FindSaveByName(const std::u16string& Name) const;
	void SaveAs(const std::u16string& Name);

	FTypedName EnteredName;
	std::u16string PendingName;
};
