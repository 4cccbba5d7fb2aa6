#pragma once
// The profile pages of the front end ("P_Profiles" and "P_CreateProfile" of
// "main_PC"): the list of the program's profiles to select, create or delete
// one, and the page a new profile's name is typed into. Every file operation
// goes through the save-game manager; the rows keep each profile's name as it
// is on the disk, and show it in upper case.
#include "menus/MenusManager.h"
#include "menus/MenuPage.h"
#include "menus/NameFilter.h"

#include <vector>

namespace tarsk {
class ListInstance;
}

// The profile pages' boxes.
enum
{
	MSGBOX_DeleteProfile = 75,
	MSGBOX_ProfileDamaged = 76,
	MSGBOX_ProfileExists = 77,
	MSGBOX_AlwaysOneProfile = 201,
	MSGBOX_DefaultProfileStays = 202,
	MSGBOX_DeleteProfileFailed = 203,
};

class CCreateProfilePage : public CMenuPage, public IMenuTextHook
{
public:
	using CMenuPage::CMenuPage;
	~CCreateProfilePage() override;
	bool FindControls() override;
	bool ReleasePage() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	void OnMessageBoxAccept(INT Id) override;
	void OnTypedCharacter(INT Character) override;

	// The typed name without its trailing blanks; false when nothing is left.
	bool GetValidName(FString& Out) const;
	void CreateProfile();

	FTypedName Name;
};

class CProfilesPage : public CMenuPage
{
public:
	explicit CProfilesPage(CMenusManager* InManager) : CMenuPage(InManager), CreatePage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	void OnMessageBoxAccept(INT Id) override;

	// The profiles on the disk whose folder names a profile could have.
	void RefreshList();
	bool SelectProfile();
	bool DeleteProfile(bool bConfirmed);
	// The on-disk name of the selected row; empty without one.
	FString SelectedName() const;

	tarsk::ListInstance* List = nullptr;
	std::vector<FString> Names;
	CCreateProfilePage CreatePage;
};
