#pragma once
// The screen of a level's computer that the player sits at ("computer_PC"):
// page "P_Computer" lists its files, the ordinary ones and, once its security
// has been opened, the protected ones marked as hacked; a file opens on the
// page of its kind (an e-mail, a picture, a sound file, a camera control) and
// the security-access button starts the hacking of the protected files. A
// camera control shows the camera's picture only once the link is up, and the
// screen waits for the link to be cut before it lets the page go.
#include "menus/MenuEventHandler.h"
#include "menus/MenuHooks.h"
#include "menus/ScreenPlayer.h"

class CInGameMenusManager;

namespace tarsk {
class Element;
class InteractiveElement;
class ListInstance;
class Material;
class PackageVortan;
class Page;
} // namespace tarsk

// One file of the computer as its screen lists it.
struct FComputerFile
{
	enum EKind { FILE_Other = 0, FILE_Email, FILE_Image, FILE_Sound, FILE_CameraControl };
	EKind Kind = FILE_Other;
	FString Name, Type;
	// Opened before, or a file that is never unread.
	bool bRead = false;
	// One of the protected files.
	bool bHacked = false;
};

// The computer the player uses, as its screen reads and drives it; the game
// answers it for the computer its interaction opened.
class FComputerTerminal
{
public:
	virtual ~FComputerTerminal() = default;
	// The ordinary files, then the protected ones once access is granted; false without a computer.
	virtual bool GetFiles(TArray<FComputerFile>& Out) const = 0;
	// Protected files are there and their access has not been granted yet.
	virtual bool OffersSecurityAccess() const = 0;
	// The file's access operation for the player; false when it refuses (or is not there), else what it shows.
	virtual bool OpenFile(INT Index, FScreenDataView& Out) = 0;
	// The file's use operation (leaving it, or using a file without a page).
	virtual void UseFile(INT Index) = 0;
	virtual void StartHacking() = 0;
	// The controller's way out of the computer.
	virtual void QuitComputer() = 0;
	// The camera now in view sends a picture.
	virtual bool CameraHasFeed() const = 0;
	// The level still streams in what the camera looks at.
	virtual bool IsStreaming() const = 0;
	virtual void PlayFileSound() = 0;
	virtual void StopPlayerSounds() = 0;
};

// The camera-control page's link: how far it has come.
enum EComputerFeedState
{
	FEED_Live = 0,
	FEED_None = 1,
	FEED_Connecting = 2,
	FEED_Disconnecting = 3,
};

// Split screen cuts longer file names to this many characters and an ellipsis.
inline constexpr INT COMPUTER_SplitNameLength = 22;

class CComputerScreen : public CMenuBase, public IMenuKeyHook
{
public:
	explicit CComputerScreen(CInGameMenusManager* InManager) : Manager(InManager) {}
	~CComputerScreen() override;

	bool Init(tarsk::PackageVortan* InPackage);
	void Exit();
	// Opens the file list of the computer in use, or closes the screen.
	void Show(bool bShow);
	bool IsShown() const;
	bool IsSubPageOpen() const;
	// The manager's back request.
	void Back();
	void Reset();
	bool Populate();
	void OpenSelectedFile();
	void CloseSubPage();
	void SetFeedState(INT State);

	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnSetFocus(tarsk::InteractiveElement*) override { return false; }
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnPageUncovered(tarsk::Page*, tarsk::Page*) override { return false; }
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	// While shown the screen hears the keys by the actions bound to them.
	bool OnHookedKey(INT Key, INT Action, FLOAT Delta) override;

	CInGameMenusManager* Manager;
	// The computer in use; none while the screen is closed.
	FComputerTerminal* Computer = nullptr;
	tarsk::PackageVortan* Package = nullptr;
	bool bInitialised = false;
	bool bShown = false;
	INT FeedState = FEED_Live;
	bool bDisconnectPending = false;
	bool bCloseAfterDisconnect = false;
	tarsk::Page *ComputerPage = nullptr, *EmailPage = nullptr, *ImagePage = nullptr, *SoundPage = nullptr, *CamControlPage = nullptr;
	tarsk::Page* OpenPage = nullptr;
	tarsk::ListInstance* FileList = nullptr;
	tarsk::InteractiveElement *FileListControl = nullptr, *SecurityButton = nullptr;
	tarsk::Element *RecordingText = nullptr, *RecordingLight = nullptr, *NoiseArea = nullptr, *NoiseText = nullptr;
	tarsk::Material *HackedIcon = nullptr, *ReadMark = nullptr, *UnreadMark = nullptr;
	// The files as listed, a row's value its place here.
	TArray<FComputerFile> Files;

private:
	bool FindControls();
	void AddFiles(bool bHacked);
	void FillSubPage(const FComputerFile& File, const FScreenDataView& View);
	bool HandleKey(INT Key, INT Action);
	bool NoiseActive() const;
	void SetNoiseActive(bool bActive);
	INT SelectedFile() const;
	tarsk::Page* TopPage() const;
	FString EmailLabels[4];
	bool bEmailLabels = false;
};

// A file's name as the list shows it: in split screen cut to its first 22 characters and "...".
FString appComputerFileName(const FString& Name, bool bSplitScreen);
