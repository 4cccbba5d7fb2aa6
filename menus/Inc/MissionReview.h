#pragma once
// The review of a won mission ("mission_review_PC", "mission_review_split" in
// split screen): the objectives with their results, the mission's statistics
// and success rate beside the partner's, and after the campaign's last
// mission the best rating of each mission with their average. Choosing the
// next mission records the best rating in the profile and unlocks what follows.
//
// The best rating of a mission is the first value of its result record.
#include "menus/MenuEventHandler.h"
#include "menus/MessageBox.h"

#include "core/Base/CoreTypes.h"

#include <string>

namespace tarsk {
class Element;
class ListInstance;
class Page;
class PackageVortan;
}

class CInGameMenusManager;
class UEMissionManager;
struct FMissionRecord;

// The review's question: the mission again from its start.
enum { MSGBOX_ReviewRetry = 86 };

class CMissionReview : public CMenuBase, public IMessageBoxCallback
{
public:
	enum EPage { PAGE_Objectives = 0, PAGE_Statistics = 1, PAGE_Overall = 2, PAGE_Count = 3 };

	// A new review in Holder, initialised, unless Holder holds one already.
	static void Create(CMissionReview*& Holder, CInGameMenusManager* Manager);
	static void Destroy(CMissionReview*& Holder);

	explicit CMissionReview(CInGameMenusManager* InManager) : Manager(InManager) {}
	~CMissionReview() override;

	bool Init();
	bool FindControls();
	// True when the campaign is finished; the best rating is recorded first.
	bool ChooseNextMission();
	void Show(bool bShow);
	void ShowReviewPage(bool bShow, INT Index);
	bool IsAnyPageOnTop() const;
	void CloseAll();
	void Release();
	void FillObjectives();
	void FillStatistics();
	void FillOverall();
	void RecordBestRating();

	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement*) override { return false; }
	bool OnKeyDown(tarsk::InteractiveElement*, int) override { return true; }
	bool OnPageOpened(tarsk::Page* Opened) override;
	void OnMessageBoxAccept(INT Id) override;

	// "%u:%02u %s": minutes and seconds under an hour, hours and minutes from one on.
	static std::u16string FormatTime(DWORD Seconds);
	// The best rating a result record keeps.
	static INT& BestRating(FMissionRecord& Record);

	CInGameMenusManager* Manager;
	bool bInitialised = false;
	tarsk::PackageVortan* Package = nullptr;
	tarsk::Page* Pages[PAGE_Count] = {};
	tarsk::ListInstance* Primary = nullptr;
	tarsk::ListInstance* Secondary = nullptr;
	tarsk::ListInstance* Opportunity = nullptr;
	tarsk::ListInstance* Bonus = nullptr;
	tarsk::ListInstance* Stats = nullptr;
	tarsk::ListInstance* Overall = nullptr;
	DOUBLE MissionTime = 0.0;
	INT NextMission = 0;
	bool bCampaignFinished = false;

private:
	UEMissionManager* OwnMission() const;
	bool IsCoop() const;
};
