#pragma once
// The front end's extras ("P_Extras" of "main_PC"): the composer's biography
// ("P_MusicsBio"), the soundtrack ("P_MusicsList") and the teaser on the movie page ("P_Movies"), which also
// plays the credits.
#include "menus/MenuPage.h"

#include "menus/MovieEndCallback.h"

namespace tarsk {
class ListInstance;
}

// A movie over the whole page: the credits, or the teaser in the player's language.
class CMoviesPage : public CMenuPage
{
public:
	explicit CMoviesPage(CMenusManager* InManager) : CMenuPage(InManager), EndCallback(this) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool FindControls() override;
	bool Show(bool bShow) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnKeyUp(tarsk::InteractiveElement* Control, int Key) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	// The movie is over: the page goes.
	void MovieEnded();
	// The file the page plays now.
	FString MovieName() const;

	bool bTeaser = false;
	bool bPlaying = false;

private:
	TMovieEndCallback<CMoviesPage, &CMoviesPage::MovieEnded> EndCallback;
};

class CMusicsBioPage : public CMenuPage
{
public:
	explicit CMusicsBioPage(CMenusManager* InManager) : CMenuPage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool FindControls() override;
	void OnInitDone() override;
};

// The songs of the missions the profile knows, greyed until their mission is unlocked; the
// selected one plays as the music.
class CMusicsListPage : public CMenuPage
{
public:
	explicit CMusicsListPage(CMenusManager* InManager) : CMenuPage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	void FillList();
	// The selected song plays unless its row is disabled; false when none did.
	bool PlaySelected();

	tarsk::ListInstance* List = nullptr;
	int8_t MapColumn = -1, SongColumn = -1;
};

class CExtrasPage : public CMenuPage
{
public:
	enum ERow { ROW_Soundtrack = 0, ROW_Biography = 1, ROW_Teaser = 2 };

	explicit CExtrasPage(CMenusManager* InManager) : CMenuPage(InManager), BioPage(InManager), SoundtrackPage(InManager), MoviePage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	tarsk::ListInstance* List = nullptr;
	CMusicsBioPage BioPage;
	CMusicsListPage SoundtrackPage;
	CMoviesPage MoviePage;
};
