#pragma once
// The mission list ("P_MenuLoadLevel" of "Save_Load_PC"): the current
// profile's unlocked solo missions with their best rating; one of them starts
// through the difficulty page it owns.
#include "menus/DifficultyPage.h"
#include "menus/MapImage.h"

namespace tarsk {
class Area;
class Element;
class ListInstance;
} // namespace tarsk

// The value of a mission's record that holds its best rating, in percent.
inline constexpr INT MISSIONRECORD_Rating = 0;

class CLoadLevelPage : public CMenuPage
{
public:
	explicit CLoadLevelPage(CMenusManager* InManager) : CMenuPage(InManager), DifficultyPage(InManager) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnSetFocus(tarsk::InteractiveElement* Control) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;

	void FillList();
	void ShowDetails();
	void ClearDetails();

	tarsk::ListInstance* List = nullptr;
	tarsk::Element* MapImage = nullptr;
	CMapImage MapPicture;
	tarsk::Area* SaveInfo = nullptr;
	tarsk::Element* RatingValue = nullptr;
	tarsk::Element* TimePlayedValue = nullptr;
	CDifficultyPage DifficultyPage;
};
