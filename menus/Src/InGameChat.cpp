/*
 * Shows chat lines on the HUD for a limited time and runs the page on which the player types one.
 * Typed and received lines both enter through AddLine, which cleans them, and Update trims, ages
 * and writes them to the label. Send shows the player's own line directly, while the partner's
 * lines come from the network bridge's queue. The page takes keys and characters through the
 * manager's two hooks, set by Show and taken off when the page closes.
 */
#include "menus/InGameChat.h"

#include "menus/InGameMenusManager.h"
#include "menus/KeyActions.h"
#include "menus/MenuSoundListener.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Engine/PackageManagerVortan.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Input/InputKeys.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/UnEngine.h"

#include "game/Pawns/EPlayerController.h"

// Only kept characters count towards the limit. Line breaks are control characters and go too, so
// the one added at the end is the only one: "a", a line break and "b" come out as "ab" and a
// break, and Update can simply join the lines.
FString appCleanChatLine(const FString& Line)
{
	FString Out;
	INT Kept = 0;
	for (const TCHAR* C = *Line; *C && Kept < INGAMECHAT_MaxLineLength; ++C)
	{
		// The partner's text is never markup: a control character (bold among them) is dropped.
		if (*C < 32 || *C == 127) continue;
		const TCHAR One[2] = {*C, 0};
		Out += One;
		++Kept;
	}
	return Out + TEXT("\n");
}

// --- The display -------------------------------------------------------------------------

bool CInGameChat::Init(tarsk::Page* Page)
{
	if (bInitialised) return true;
	tarsk::Area* Area = Page ? AreaShownBy(FindChild(Page, "A_Chat")) : nullptr;
	Text = Area ? FindChild(Area, "L_Chat") : nullptr;
	// Nothing is marked initialised without the label, so a later call can try again.
	if (!Text) return false;
	SetElementText(Text, std::u16string());
	bInitialised = true;
	return true;
}

// The number of lines is not limited here; Update drops the oldest ones before it shows them.
void CInGameChat::AddLine(const FString& Line)
{
	FLine Added;
	Added.Text = appCleanChatLine(Line);
	Added.Remaining = INGAMECHAT_LineSeconds;
	Lines.push_back(Added);
}

void CInGameChat::Release()
{
	Text = nullptr;
	bInitialised = false;
	Lines.clear();
}

void CInGameChat::Update(float Seconds)
{
	FEngineNetworkBridge* Bridge = appEngineServices().Network;
	// A manager that serves the remote partner leaves the queue alone, so it takes no lines away
	// from the local player's display.
	if (Bridge && Manager && !Manager->IsRemotePartner())
	{
		FString Line;
		// A queue that never empties cannot hold the frame: no more than the display keeps are taken.
		for (INT Taken = 0; Taken < INGAMECHAT_MaxLines && Bridge->HasQueuedChatMessage() && Bridge->PopQueuedChatMessage(Line); ++Taken) AddLine(Line);
	}
	while (Lines.size() > INGAMECHAT_MaxLines) Lines.pop_front();
	FString Shown;
	for (auto It = Lines.begin(); It != Lines.end();)
	{
		It->Remaining -= Seconds;
		// A line with exactly 0 seconds left is still shown once more. erase returns the following
		// line, so the iterator must not be advanced as well.
		if (It->Remaining < 0.0f)
		{
			It = Lines.erase(It);
			continue;
		}
		Shown += It->Text;
		++It;
	}
	if (Text) SetElementText(Text, std::u16string(*Shown));
}

// --- The entry page ----------------------------------------------------------------------

CChatIngamePage::~CChatIngamePage() { Release(); }

bool CChatIngamePage::Init(tarsk::PackageVortan* Package)
{
	if (bInitialised) return true;
	Page = Package ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_ChatIngame"))) : nullptr;
	Edit = Page ? FindChild(Page, "L_Chat") : nullptr;
	// Checked before any listener is attached, so a failed Init leaves none on the page.
	if (!Page || !Edit || !Manager) return false;
	AttachPageHandlers(Page, EventHandle, Manager->SoundListener);
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	bInitialised = true;
	Page->FocusFirstInteractive();
	return true;
}

void CChatIngamePage::Release()
{
	// The hooks are cleared only if they still point here, as another page may have taken them
	// since. The destructor comes through here too, so the manager is not left pointing at a
	// destroyed page.
	if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	if (Page) DetachListeners(Page);
	Page = nullptr;
	Edit = nullptr;
	bInitialised = false;
}

bool CChatIngamePage::IsNetworkCoopGame() const
{
	const tarsk::PackageManagerVortan* Packages = tarsk::GetPackageManagerVortan();
	const UEngine* Engine = Packages ? Packages->engine : nullptr;
	return Engine && Engine->CoopSession && Engine->NetworkSession;
}

bool CChatIngamePage::IsShown() const { return Page && Manager && Manager->IsTopPage(Page); }

void CChatIngamePage::Show(bool bShow)
{
	if (!Page || !Manager || !IsNetworkCoopGame()) return;
	if (bShow)
	{
		// A page already on top is not pushed again.
		if (IsShown()) return;
		Manager->ShowPage(Page, true, false, MENU_LAYER_Pages);
		Manager->KeyHook = this;
		Manager->TextHook = this;
		return;
	}
	// The hooks are not touched here: OnPageClosed removes them, whichever way the page closes.
	if (IsShown()) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
}

void CChatIngamePage::Send()
{
	FEngineNetworkBridge* Bridge = appEngineServices().Network;
	FString Name;
	if (!Manager || !Bridge || !Bridge->GetSessionPlayerName(0, Name)) return;
	// An empty line is not sent, and the page stays open.
	if (!Typed.Len()) return;
	// The name is the session's record of the player: shown as text, never as markup.
	const FString Line = FString(TEXT("<")) + Name + TEXT(">: ") + Typed + TEXT("\n");
	// The player's own line is shown without waiting for the network. The line break added above
	// is dropped by the cleaning and put back once.
	Manager->Chat.AddLine(Line);
	if (!Manager->IsRemotePartner()) Bridge->SendChatMessage(*Line);
	Typed = FString();
	SetElementText(Edit, std::u16string());
	Show(false);
}

bool CChatIngamePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager) return false;
	// The lock and the ignored input taken here are both given back in OnPageClosed, so the two
	// methods must change together.
	Manager->SetPlayerInputLocked(true);
	if (AEPlayerController* Player = Manager->GetGamePlayer()) Player->BeginIgnoreInput();
	// A line left unsent when the page was last closed does not come back.
	Typed = FString();
	SetElementText(Edit, std::u16string());
	return false;
}

bool CChatIngamePage::OnPageClosed(tarsk::Page* Closed)
{
	if (!Page || Closed != Page || !Manager) return false;
	Manager->SetPlayerInputLocked(false);
	if (AEPlayerController* Player = Manager->GetGamePlayer()) Player->EndIgnoreInput();
	if (Manager->KeyHook == this) Manager->KeyHook = nullptr;
	if (Manager->TextHook == this) Manager->TextHook = nullptr;
	return false;
}

bool CChatIngamePage::OnHookedKey(INT Key, INT Action, FLOAT Delta)
{
	(void)Delta;
	if (!Manager || !IsShown()) return false;
	// Only the press acts, never the release. Send and Show may close the page, yet the key that
	// closed it is still marked as consumed below.
	if (Action == KA_Press && Key == 13) Send();
	else if (Action == KA_Press && Key == KEY_Escape) Show(false);
	// No key reaches the game while the line is typed.
	Manager->bInputConsumed = true;
	return true;
}

void CChatIngamePage::OnTypedCharacter(INT Character)
{
	if (!IsShown()) return;
	// Typed holds the real text and the label only mirrors it, redrawn when appTypeCharacter
	// returns true.
	if (appTypeCharacter(Typed, Character, INGAMECHAT_MaxLineLength)) SetElementText(Edit, std::u16string(*Typed));
}
