#pragma once
// The training videos: the list page ("P_TrainingVideoMain") names the videos of
// the training configuration, and the player page ("P_TrainingVideo") plays the
// chosen one with its title and goes on with the next one when it ends.
#include "menus/MenuPage.h"

#include "menus/MovieEndCallback.h"

#include <string>
#include <vector>

namespace tarsk {
class ListInstance;
}

// A training configuration names at most this many videos: a damaged file never grows the list without end.
enum { TRAINING_MaxVideos = 256 };

class CTrainingVideoPage : public CMenuPage
{
public:
	explicit CTrainingVideoPage(CMenusManager* InManager) : CMenuPage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool FindControls() override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;

	void SetVideo(const FString& InTitle, const FString& InFile, FCanvasVideoListener* InEndCallback);
	// The next video of the list, started at once while the page is shown.
	void PlayNext(const FString& InTitle, const FString& InFile);

	FCanvasVideoListener* EndCallback = nullptr;
	FString Title;
	FString FileName;

private:
	void StartVideo();
};

class CTrainingVideoMainPage : public CMenuPage
{
public:
	explicit CTrainingVideoMainPage(CMenusManager* InManager) : CMenuPage(InManager), PlayerPage(InManager), EndCallback(this) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	// The rows from the training configuration; false when it names no video.
	bool FillList();
	// A video ended: the next one plays, and after the last the list is back.
	void NextVideo();

	CTrainingVideoPage PlayerPage;
	tarsk::ListInstance* List = nullptr;
	INT Playing = -1;
	std::vector<FString> FileNames;

private:
	TMovieEndCallback<CTrainingVideoMainPage, &CTrainingVideoMainPage::NextVideo> EndCallback;
};
