/*
 * Adds a chat to a session page, with a line to type in, a send button and a scrolled box of
 * messages. Typed characters arrive through the manager's text hook while the line has the focus
 * and collect in Typed. Activating the line or the button hands Typed to Chat under the local
 * player's name, and the page update lets Chat take in remote lines and redraws the box.
 * FindChatControls has to succeed before the page opens, and ReleasePage drops the control
 * pointers it set.
 */
#include "menus/SessionChatPage.h"

#include "menus/KeyActions.h"
#include "menus/LanSession.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

namespace
{
	const uint32_t GChatEditId = tarsk::NameCrc("L_Chat");
	const uint32_t GChatSendId = tarsk::NameCrc("B_Send");
}

CSessionChatPage::CSessionChatPage(CMenusManager* InManager) : CMenuPage(InManager), Chat(appLanSession()) {}

CSessionChatPage::~CSessionChatPage()
{
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
}

bool CSessionChatPage::FindChatControls()
{
	ChatEdit = FindChild(Page, "L_Chat");
	ChatBox = FindChild(Page, "L_ChatBox");
	SendButton = FindChild(Page, "B_Send");
	ChatSlider = FindChild(Page, "Slider_chat");
	// All four controls are needed; after a false return some of the pointers may still be set.
	if (!ChatEdit || !ChatBox || !SendButton || !ChatSlider) return false;
	SetElementText(ChatBox, std::u16string());
	return true;
}

bool CSessionChatPage::ReleasePage()
{
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	// Dropped before the base class releases the page, so that ShowTyped and ShowLines, which test
	// for null, cannot write to elements of a released page.
	ChatEdit = ChatBox = SendButton = ChatSlider = nullptr;
	return CMenuPage::ReleasePage();
}

bool CSessionChatPage::IsChatControl(const tarsk::InteractiveElement* Control) const
{
	return Control && (Control->nameId == GChatEditId || Control->nameId == GChatSendId);
}

bool CSessionChatPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!IsChatControl(Control)) return CMenuPage::OnActivate(Control);
	// The result is ignored: the activation counts as handled even when nothing was sent.
	SendChat();
	return true;
}

bool CSessionChatPage::OnSetFocus(tarsk::InteractiveElement* Control)
{
	// Typed characters reach the line only while it has the focus, so the page's own keys stay its own.
	if (Manager && Control && Control->nameId == GChatEditId) Manager->TextHook = this;
	return false;
}

bool CSessionChatPage::OnKillFocus(tarsk::InteractiveElement* Control)
{
	if (Manager && Control && Control->nameId == GChatEditId && Manager->TextHook == this) Manager->TextHook = nullptr;
	return false;
}

bool CSessionChatPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	LinkTextToSlider(ChatBox, ChatSlider);
	ShowTyped();
	ShowLines();
	return false;
}

bool CSessionChatPage::OnPageClosed(tarsk::Page* Closed)
{
	// Covers a page that closes while the line still has the focus, which would otherwise leave
	// the hook set.
	if (Page && Closed == Page && Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	return false;
}

bool CSessionChatPage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (Page && Updated == Page) UpdateChat(Seconds);
	return false;
}

void CSessionChatPage::UpdateChat(float Seconds)
{
	Chat.Update(Seconds);
	ShowLines();
}

void CSessionChatPage::OnTypedCharacter(INT Character)
{
	if (!IsShown()) return;
	// Enter sends through the line's activation, never as a character of it.
	if (Character == '\r' || Character == '\n') return;
	if (appTypeCharacter(Typed, Character, MAX_TYPED)) ShowTyped();
}

bool CSessionChatPage::SendChat()
{
	if (!IsShown() || !Typed.Len()) return false;
	// Chat refuses a line during its hold time or when it has no printable character. Typed is
	// emptied only after acceptance, so a refused line stays for another try.
	if (!Chat.Send(SenderName(), std::u16string(*Typed))) return false;
	Typed.Empty();
	ShowTyped();
	ShowLines();
	return true;
}

void CSessionChatPage::ClearChat()
{
	Chat.Clear();
	Typed.Empty();
	ShowTyped();
	ShowLines();
}

std::u16string CSessionChatPage::SenderName() const
{
	GameNet::FNetPlayerInfo Own;
	std::u16string Name;
	if (!appLanSession().GetLocalPlayerInfo(Own)) return Name;
	// Bounded by the array as well as the terminator, as a name may fill the whole field.
	for (size_t i = 0; i < sizeof(Own.Name) / sizeof(Own.Name[0]) && Own.Name[i]; ++i) Name += Own.Name[i];
	return Name;
}

void CSessionChatPage::ShowTyped()
{
	if (ChatEdit) SetElementText(ChatEdit, std::u16string(*Typed));
}

void CSessionChatPage::ShowLines()
{
	if (ChatBox) SetElementText(ChatBox, Chat.GetText());
}
