#pragma once
// The main menu ("P_MenuGameType" of "main_PC"): solo and co-operative play,
// once a profile is selected, and the exit question; Escape asks the exit question too.
#include "menus/CoopMenuPage.h"
#include "menus/SoloMenuPage.h"

namespace tarsk {
class ListInstance;
}
namespace GameNet {
struct FNetSessionInfo;
}

// The chosen profile did not load; accept deletes it.
enum { MSGBOX_ProfileLoadFailed = 76, MSGBOX_DefaultProfileMissing = 102 };

class CGameTypePage : public CMenuPage
{
public:
	enum ERow { ROW_SinglePlayer = 0, ROW_Cooperative = 1, ROW_Adverserial = 2, ROW_Credits = 3, ROW_Exit = 4 };

	explicit CGameTypePage(CMenusManager* InManager) : CMenuPage(InManager), SoloPage(InManager), CoopPage(InManager) {}
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	// The command line's "-HOST" or "-CONNECT" becomes the chosen session the first update takes on.
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	void OnMessageBoxAccept(INT Id) override;
	// A profile is current afterwards, or a box says why not.
	bool EnsureProfile();

	tarsk::ListInstance* List = nullptr;
	CSoloMenuPage SoloPage;
	COfflineOnlinePage CoopPage;
	// The page opened once a profile is current.
	CMenuPage* TargetPage = nullptr;
	FString ProfileName;
	// The first update's work is done; cleared when it opens the co-operative menu, so it runs again on the way back.
	bool bStarted = false;
};

// The version label: "DisplayedVersion" of [Misc] in Settings.ini, else the program's version up to its second dot.
FString appMenuVersionText(const FString& Displayed, const TCHAR* ProgramVersion);

// The chosen session the command line asks for: without an address a host's
// empty record (code 104), with one the record of that host on the
// command-line host's port (code 106); false for an address that may not go
// into a station URL.
bool appMenuCommandLineSession(const FString& ConnectAddress, GameNet::FNetSessionInfo& Record, INT& Code);
