/*
 * Drives the in-game computer: a page that lists files, and sub pages that show an email, an
 * image, a sound or a camera control. Show fills the list through Populate and takes the manager's
 * key hook, after which activations and hooked keys lead to OpenSelectedFile, CloseSubPage or a
 * quit request. File data and actions go through Computer, which has to be set before Show. List
 * rows carry an index into Files, so the two are cleared and refilled together. A camera control
 * closes in two steps: CloseSubPage starts the disconnection and OnPageUpdate completes it once
 * streaming has stopped.
 */
#include "menus/ComputerScreen.h"

#include "menus/InGameMenusManager.h"
#include "menus/KeyActions.h"
#include "menus/MenuSoundListener.h"
#include "menus/Organiser.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Input/InputKeys.h"

#include "core/System/Localization.h"

namespace
{
	const TCHAR* const GSection = TEXT("COMPUTER");
	// These hashes are compared with a control's nameId in OnActivate and HandleKey, so they must
	// match the element names in the package.
	const uint32_t GSecurityId = tarsk::NameCrc("B_securityaccess");
	const uint32_t GFilesId = tarsk::NameCrc("Lst_files");
	const uint32_t GExitId = tarsk::NameCrc("B_Exit");
	const uint32_t GCloseId = tarsk::NameCrc("B_Close");
	// The Enter key activates its control by itself: its release must not do it twice.
	constexpr INT GEnterKey = 13;

	FString ScreenText(const TCHAR* Section, const TCHAR* Key, const TCHAR* File) { return FString(Localize(Section, Key, File)); }

	tarsk::InteractiveElement* ControlOf(tarsk::Page* Page, const char* Name)
	{
		tarsk::Element* Element = Page ? FindChild(Page, Name) : nullptr;
		return Element ? Element->AsInteractive() : nullptr;
	}
}

// A name of exactly COMPUTER_SplitNameLength characters stays whole. A longer one is cut to that
// length and then gains three dots, so the result can be three characters over the limit.
FString appComputerFileName(const FString& Name, bool bSplitScreen)
{
	if (!bSplitScreen || Name.Len() <= COMPUTER_SplitNameLength) return Name;
	return Name.Left(COMPUTER_SplitNameLength) + TEXT("...");
}

CComputerScreen::~CComputerScreen() { Exit(); }

// Only the computer page, its list and the list's control are required. The other pages and
// elements may be absent and stay null, which is why later code tests them before use.
bool CComputerScreen::FindControls()
{
	auto PageOf = [&](const char* Name) { return dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc(Name))); };
	ComputerPage = PageOf("P_Computer");
	FileList = FindList(ComputerPage, "Lst_files");
	FileListControl = ControlOf(ComputerPage, "Lst_files");
	SecurityButton = ControlOf(ComputerPage, "B_securityaccess");
	EmailPage = PageOf("P_Email");
	ImagePage = PageOf("P_Image");
	SoundPage = PageOf("P_Sound");
	CamControlPage = PageOf("P_CamControl");
	if (EmailPage) SetElementText(FindChild(EmailPage, "T_datatext"), std::u16string());
	if (CamControlPage)
	{
		RecordingText = FindChild(CamControlPage, "L_recording");
		RecordingLight = FindChild(CamControlPage, "red");
		NoiseArea = FindChild(CamControlPage, "A_noise");
		if (tarsk::Area* Noise = AreaShownBy(NoiseArea)) NoiseText = FindChild(Noise, "L_infos");
	}
	HackedIcon = Package->FindResourceById(tarsk::NameCrc("icon_file_hacking"));
	ReadMark = Package->FindResourceById(tarsk::NameCrc("checkbox_full"));
	UnreadMark = Package->FindResourceById(tarsk::NameCrc("checkbox_empty"));
	return ComputerPage && FileList && FileListControl;
}

// A second call after success changes nothing. A failure returns before a listener or cursor is
// attached, so the call can be repeated.
bool CComputerScreen::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	Package = InPackage;
	if (!Package || !Manager || !FindControls()) return false;
	for (tarsk::Page* P : {ComputerPage, EmailPage, ImagePage, SoundPage, CamControlPage})
	{
		if (!P) continue;
		AttachPageHandlers(P, EventHandle, Manager->SoundListener);
		// The page takes over a reference: this one is made for it.
		PageListenerHandle->AddRef();
		P->AddListener(PageListenerHandle);
		Manager->AttachCursor(P);
	}
	// The order here sets the column numbers that AddFiles and OpenSelectedFile use: 0 read mark,
	// 1 hacked icon, 2 name, 3 type.
	for (const char* Column : {"I_icon_read", "I_icon", "T_file", "T_type"}) FileList->AddColumnByName(Column);
	FileList->Clear();
	SetCaption(ComputerPage, "B_securityaccess", GSection, TEXT("SecurityAccess"), MENU_InGameFile);
	SetCaption(CamControlPage, "L_recording", TEXT("COMMON"), TEXT("Recording"), MENU_InGameFile);
	SetCaption(ComputerPage, "B_Exit", TEXT("Computer"), TEXT("Exit"), MENU_PreGameFile);
	SetCaption(CamControlPage, "B_Close", TEXT("Computer"), TEXT("Close"), MENU_PreGameFile);
	SetCaption(ComputerPage, "Files_names", GSection, TEXT("Filename"), MENU_InGameFile);
	SetCaption(ComputerPage, "Files_type", GSection, TEXT("Filetype"), MENU_InGameFile);
	SetCaption(ComputerPage, "Files02", GSection, TEXT("Files"), MENU_InGameFile);
	bInitialised = true;
	return true;
}

// Also run by the destructor, so it has to accept a screen that was never initialised or has
// already exited. The list and the listeners are dealt with before the pointers to them are
// dropped.
void CComputerScreen::Exit()
{
	if (!bInitialised) return;
	if (FileList)
	{
		if (FileList->GetRowCount() > 0) FileList->Select(0, true, false);
		FileList->Clear();
	}
	for (tarsk::Page* P : {ComputerPage, EmailPage, ImagePage, SoundPage, CamControlPage})
		if (P) P->RemoveListener(PageListenerHandle);
	// The hook is released only if it is still this screen's, so that another owner's hook is left
	// in place.
	if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
	ComputerPage = EmailPage = ImagePage = SoundPage = CamControlPage = OpenPage = nullptr;
	FileList = nullptr;
	FileListControl = SecurityButton = nullptr;
	RecordingText = RecordingLight = NoiseArea = NoiseText = nullptr;
	HackedIcon = ReadMark = UnreadMark = nullptr;
	Computer = nullptr;
	Files.Empty();
	bShown = bInitialised = false;
}

tarsk::Page* CComputerScreen::TopPage() const { return Manager ? Manager->GetTopPage() : nullptr; }

bool CComputerScreen::IsSubPageOpen() const
{
	tarsk::Page* Top = TopPage();
	return Top && (Top == EmailPage || Top == ImagePage || Top == SoundPage || Top == CamControlPage);
}

bool CComputerScreen::IsShown() const { return bShown || (ComputerPage && TopPage() == ComputerPage) || IsSubPageOpen(); }

// Closing may take two calls. With a camera control open, the first call starts the disconnection
// and sets bCloseAfterDisconnect; OnPageUpdate later calls Show(false) again, and that call
// removes both pages.
void CComputerScreen::Show(bool bShow)
{
	if (!bInitialised || !Manager) return;
	if (bShow)
	{
		if (TopPage() == ComputerPage) return;
		// The default focus comes first because Populate may then move it to the security button
		// or to the file list.
		ComputerPage->FocusFirstInteractive();
		Populate();
		bShown = true;
		Manager->ShowPage(ComputerPage, true, true, MENU_LAYER_Pages);
		if (Manager->Hud.Player) Manager->Hud.Player->SetIgnoringInput(true);
		Manager->KeyHook = this;
		return;
	}
	CloseSubPage();
	if (TopPage() == ComputerPage || bShown)
	{
		// The camera's link is still being cut: the screen goes once it is.
		if (IsSubPageOpen())
		{
			bCloseAfterDisconnect = true;
			return;
		}
		// The computer is forgotten here, so it must be set again before the next Show; otherwise
		// Populate leaves the list empty.
		Computer = nullptr;
		bShown = false;
		if (TopPage() == ComputerPage) Manager->ShowPage(ComputerPage, false, false, MENU_LAYER_Pages);
		if (Manager->Hud.Player) Manager->Hud.Player->SetIgnoringInput(false);
		if (Manager->KeyHook == this) Manager->KeyHook = nullptr;
	}
	else if (IsSubPageOpen()) bCloseAfterDisconnect = true;
}

// On the file list this only asks the computer to quit; the page itself is not closed here. On a
// sub page the request is ignored while FeedState is above FEED_None.
void CComputerScreen::Back()
{
	if (!Manager) return;
	if (ComputerPage && TopPage() == ComputerPage)
	{
		if (Computer) Computer->QuitComputer();
	}
	else if (IsSubPageOpen() && FeedState <= FEED_None) CloseSubPage();
}

// Drops the screen at once: unlike Show(false), it neither waits for a camera to disconnect nor
// tells the computer that the open file was left.
void CComputerScreen::Reset()
{
	if (!bInitialised || !Manager) return;
	if (Computer && !Computer->CameraHasFeed()) FeedState = FEED_None;
	else
	{
		FeedState = FEED_Live;
		SetNoiseActive(false);
	}
	FileList->Clear();
	Files.Empty();
	// The sub page goes first, so that the computer page, if it lies beneath, becomes the top page
	// and is hidden by the test below.
	if (IsSubPageOpen()) Manager->CloseTopPage();
	OpenPage = nullptr;
	if (TopPage() == ComputerPage) Manager->ShowPage(ComputerPage, false, false, MENU_LAYER_Pages);
	Manager->SetPlayerMenuFlag(false);
	if (Manager->KeyHook == this) Manager->KeyHook = nullptr;
	bShown = bDisconnectPending = bCloseAfterDisconnect = false;
	Computer = nullptr;
}

// Returns true once the list has been rebuilt from a computer, even if that gave no files, and
// false without a computer, in which case the list is left empty.
bool CComputerScreen::Populate()
{
	if (!bInitialised) return false;
	const bool bOffer = Computer && Computer->OffersSecurityAccess();
	if (SecurityButton)
	{
		SetElementEnabled(SecurityButton, bOffer);
		if (bOffer) SetFocusedControl(ComputerPage, SecurityButton, false);
	}
	FileList->Clear();
	Files.Empty();
	if (!Computer) return false;
	TArray<FComputerFile> All;
	if (Computer->GetFiles(All))
		for (INT i = 0; i < All.Num(); ++i) Files.AddItem(All(i));
	// The list holds the focus while its rows are added; the control that had it before then gets
	// it back.
	tarsk::InteractiveElement* Before = ComputerPage->GetFocused();
	SetFocusedControl(ComputerPage, FileListControl, false);
	// Hacked files go below the others, so a row's number can differ from its file's index. If
	// files 0 and 2 are ordinary and file 1 is hacked, the rows carry the values 0, 2, 1.
	AddFiles(false);
	AddFiles(true);
	if (Before) SetFocusedControl(ComputerPage, Before, false);
	if (FileList->GetRowCount() > 0) FileList->Select(0, true, false);
	if (!SecurityButton || !SecurityButton->IsEnabled())
	{
		// AddFiles disables a list without rows. It is enabled again here, before it takes the
		// focus in place of the unavailable security button.
		SetElementEnabled(FileListControl, true);
		SetFocusedControl(ComputerPage, FileListControl, true);
	}
	return true;
}

void CComputerScreen::AddFiles(bool bHacked)
{
	const bool bSplit = Manager && Manager->IsSplitScreenGame();
	for (INT i = 0; i < Files.Num(); ++i)
	{
		const FComputerFile& File = Files(i);
		if (File.bHacked != bHacked) continue;
		const std::u16string Name(*appComputerFileName(File.Name, bSplit));
		// The row stores the file's index as its value, and SelectedFile reads it back. A negative
		// result means that no row was added.
		const int16_t Row = FileList->AddItemText(Name, i);
		if (Row < 0) continue;
		FileList->SetItemValue(Row, 0, File.bRead ? ReadMark : UnreadMark);
		FileList->SetItemValue(Row, 1, bHacked ? HackedIcon : nullptr);
		FileList->SetItemText(Row, 2, Name.c_str());
		FileList->SetItemText(Row, 3, std::u16string(*File.Type).c_str());
	}
	// The count covers the rows of both passes, so a list disabled after an empty first pass is
	// enabled again when the second one adds hacked files.
	SetElementEnabled(FileListControl, FileList->GetRowCount() > 0);
}

INT CComputerScreen::SelectedFile() const
{
	const INT Index = FileList ? SelectedRowValue(FileList) : -1;
	// A row's value is only trusted while it still names a listed file.
	return Index >= 0 && Index < Files.Num() ? Index : -1;
}

// Nothing changes on screen unless the computer agrees to open the file: on refusal the page, the
// read mark and the sound are all skipped.
void CComputerScreen::OpenSelectedFile()
{
	if (!Computer || IsSubPageOpen()) return;
	const INT Index = SelectedFile();
	if (Index < 0) return;
	FComputerFile& File = Files(Index);
	// Target is null for a kind without a page, and also when the package lacks the page for that
	// kind.
	tarsk::Page* Target = File.Kind == FComputerFile::FILE_Email ? EmailPage
		: File.Kind == FComputerFile::FILE_Image                 ? ImagePage
		: File.Kind == FComputerFile::FILE_Sound                 ? SoundPage
		: File.Kind == FComputerFile::FILE_CameraControl         ? CamControlPage
		                                                         : nullptr;
	// Kept now because File.bRead is set below, and the sound for a file without a page depends on
	// the earlier value.
	const bool bWasRead = File.bRead;
	FScreenDataView View;
	if (!Computer->OpenFile(Index, View)) return;
	OpenPage = Target;
	FillSubPage(File, View);
	File.bRead = true;
	// The mark belongs to the selected row, not to Index, since rows and file indices can differ.
	const INT Row = FileList->GetSelected();
	if (Row >= 0) FileList->SetItemValue(static_cast<int16_t>(Row), 0, ReadMark);
	if (Target)
	{
		if (Target == CamControlPage) SetFeedState(FEED_Connecting);
		Target->FocusFirstInteractive();
		Manager->ShowPage(Target, true, Target == CamControlPage, MENU_LAYER_Pages);
	}
	else
	{
		// With no page to close later, the file is left straight away. Its sound plays only if it
		// had not been read before.
		Computer->UseFile(Index);
		if (bWasRead) return;
	}
	Computer->PlayFileSound();
}

// Rewinds the page that is about to open, then writes the text if the file is an email. OpenPage
// must therefore be set before the call.
void CComputerScreen::FillSubPage(const FComputerFile& File, const FScreenDataView& View)
{
	if (OpenPage) OpenPage->SetTime(0, false);
	if (File.Kind != FComputerFile::FILE_Email || !EmailPage) return;
	if (!bEmailLabels)
	{
		// Looked up once and kept for the rest of the run.
		const TCHAR* const Keys[4] = {TEXT("EmailFrom"), TEXT("EmailTo"), TEXT("EmailDate"), TEXT("EmailSubject")};
		for (INT i = 0; i < 4; ++i) EmailLabels[i] = ScreenText(GSection, Keys[i], TEXT("HUD"));
		bEmailLabels = true;
	}
	SetElementText(FindChild(EmailPage, "T_datatext"), MenuUpperCase(std::u16string(*appEmailText(View, EmailLabels[0], EmailLabels[1], EmailLabels[2], EmailLabels[3]))));
}

// Other sub pages close in one call. A camera control needs two: the first leaves the file and
// starts the disconnection, and the second, made while bDisconnectPending is set, removes the
// page.
void CComputerScreen::CloseSubPage()
{
	if (!IsSubPageOpen() || !Manager) return;
	// The file is left once: a camera control as its link starts to be cut.
	const INT Index = SelectedFile();
	if (Computer && Index >= 0 && !bDisconnectPending) Computer->UseFile(Index);
	if (TopPage() == CamControlPage && !bDisconnectPending)
	{
		// This also moves FeedState off FEED_Live, which OnPageUpdate requires before it will
		// finish the closing.
		SetFeedState(FEED_Disconnecting);
		bDisconnectPending = true;
		return;
	}
	bDisconnectPending = false;
	Manager->CloseTopPage();
	OpenPage = nullptr;
	if (Computer) Computer->StopPlayerSounds();
}

bool CComputerScreen::NoiseActive() const { return NoiseArea && NoiseArea->IsVisible(); }

void CComputerScreen::SetNoiseActive(bool bActive)
{
	if (NoiseArea) NoiseArea->SetVisible(bActive);
}

// FeedState can end up different from the requested State: connecting or going live without a feed
// gives FEED_None. The branches test State, so a failed connection still shows the noise, with the
// "NoFeed" text on it.
void CComputerScreen::SetFeedState(INT State)
{
	FeedState = State;
	const bool bFeed = Computer && Computer->CameraHasFeed();
	FString Text;
	if (State == FEED_Connecting)
	{
		if (!bFeed)
		{
			FeedState = FEED_None;
			Text = ScreenText(TEXT("COMMON"), TEXT("NoFeed"), MENU_InGameFile);
		}
		else Text = ScreenText(TEXT("COMMON"), TEXT("Connecting"), MENU_InGameFile);
	}
	if (State == FEED_Connecting || State == FEED_Disconnecting)
	{
		// The noise restarts from time 0 only when it was hidden; if it is already showing, it
		// runs on and just its text changes.
		if (!NoiseActive())
		{
			if (tarsk::Area* Noise = AreaShownBy(NoiseArea)) Noise->SetTime(0, true);
			SetNoiseActive(true);
		}
		if (FeedState == FEED_Disconnecting) Text = ScreenText(TEXT("COMMON"), TEXT("Disconnecting"), MENU_InGameFile);
		SetElementText(NoiseText, std::u16string(*Text));
	}
	else if (State == FEED_Live)
	{
		// The noise is left as it is here. As FeedState is not FEED_Live, OnPageUpdate asks again
		// on its next pass, so a feed that appears later is still picked up.
		if (!bFeed) FeedState = FEED_None;
		else SetNoiseActive(false);
	}
}

bool CComputerScreen::OnPageOpened(tarsk::Page* Opened)
{
	if (Opened && Opened == ComputerPage && Manager) Manager->SetPlayerMenuFlag(true);
	return false;
}

bool CComputerScreen::OnPageClosed(tarsk::Page* Closed)
{
	if (Closed && Closed == ComputerPage && Manager) Manager->SetPlayerMenuFlag(false);
	return false;
}

bool CComputerScreen::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	(void)Seconds;
	if (!Updated || !Manager || Updated != CamControlPage || TopPage() != CamControlPage || !NoiseArea) return false;
	// A connection and a disconnection both end when streaming stops. The FeedState test keeps
	// this from running again once the picture is live.
	if (Computer && !Computer->IsStreaming() && FeedState != FEED_Live)
	{
		SetFeedState(FEED_Live);
		if (bDisconnectPending)
		{
			if (bCloseAfterDisconnect)
			{
				// Cleared before Show so that the request is served once. bDisconnectPending is
				// still set at this point, which makes the CloseSubPage inside Show remove the
				// page instead of starting another disconnection.
				bCloseAfterDisconnect = false;
				Show(false);
			}
			else CloseSubPage();
		}
	}
	// The recording light is on over a live picture.
	const bool bLive = !NoiseActive();
	if (RecordingLight) RecordingLight->SetVisible(bLive);
	if (RecordingText) RecordingText->SetVisible(bLive);
	return false;
}

// Returns true even for a control it does not know; bInputConsumed tells whether something was
// done. The bOnList tests ignore the computer page's controls while another page is on top.
bool CComputerScreen::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || !Manager) return true;
	const uint32_t Id = Control->nameId;
	const bool bOnList = ComputerPage && TopPage() == ComputerPage;
	bool Acted = true;
	if (Id == GSecurityId && bOnList)
	{
		if (Computer)
		{
			Computer->PlayFileSound();
			Computer->StartHacking();
		}
	}
	else if (Id == GFilesId && bOnList) OpenSelectedFile();
	else if (Id == GExitId && bOnList)
	{
		if (Computer) Computer->QuitComputer();
	}
	else if (Id == GCloseId && IsSubPageOpen()) CloseSubPage();
	else Acted = false;
	Manager->bInputConsumed = Acted;
	return true;
}

// Returns true for keys that must go no further. It uses FileList and Manager unchecked, relying
// on the tests made in OnHookedKey.
bool CComputerScreen::HandleKey(INT Key, INT Action)
{
	const TCHAR* Binding = appKeyBinding(*Manager, Key);
	tarsk::Page* Top = TopPage();
	tarsk::InteractiveElement* Focused = Top ? Top->GetFocused() : nullptr;
	if (Action == KA_Release)
	{
		// The interaction key works as the activation of the focused control, and the game hears it too.
		if (IsKeyAction(Binding, TEXT("Interaction")) && Key != GEnterKey && Focused) OnActivate(Focused);
		return false;
	}
	// Unlike Back, this closes a sub page whatever the FeedState.
	if (IsKeyAction(Binding, TEXT("Duck")))
	{
		if (Top == ComputerPage)
		{
			if (Computer) Computer->QuitComputer();
		}
		else CloseSubPage();
		return true;
	}
	// The pause key goes back as the manager's back request does.
	if (IsKeyAction(Binding, TEXT("ShowMenu")) || Key == KEY_Escape)
	{
		Back();
		return true;
	}
	const EMenuDirection Direction = appKeyDirection(Binding, Key);
	if (Direction == DIR_Left || Direction == DIR_Right) return true;
	// Moves from the security button to the first row. The mirror case below goes from the exit
	// button to the last row: with 5 rows, row 4.
	if (Direction == DIR_Down && Focused && Focused->nameId == GSecurityId && FileList->GetRowCount() > 0)
	{
		SetFocusedControl(ComputerPage, FileListControl, false);
		FileList->Select(0, true, false);
		return true;
	}
	if (Direction == DIR_Up && Focused && Focused->nameId == GExitId && FileList->GetRowCount() > 0)
	{
		SetFocusedControl(ComputerPage, FileListControl, false);
		FileList->Select(static_cast<int16_t>(FileList->GetRowCount() - 1), true, false);
		return true;
	}
	return false;
}

// Keys are left alone while a message box is up, and actions other than press and release are
// passed on.
bool CComputerScreen::OnHookedKey(INT Key, INT Action, FLOAT Delta)
{
	(void)Delta;
	if (!Manager || !bInitialised || !IsShown() || Manager->MessageBox.CurrentId() >= 0) return false;
	if (Action != KA_Press && Action != KA_Release) return false;
	const bool bHandled = HandleKey(Key, Action);
	// Overwrites what OnActivate may have set during a key release, so that the release still
	// counts as not consumed.
	Manager->bInputConsumed = bHandled;
	return bHandled;
}
