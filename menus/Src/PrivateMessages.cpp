/*
 * Runs the online message page: it receives messages, friend states and ignore notices from the
 * online client, queues what needs showing and presents it one item at a time. Client callbacks
 * enter through static functions that recover the object from the user pointer, and remote text is
 * cleaned before it is stored. State decides which controls the page offers, and Show is the gate
 * for opening, advancing and closing it. While the page is up, typed characters arrive through the
 * manager's TextHook and build the Answer that Send passes on.
 */
#include "menus/PrivateMessages.h"

#include "menus/MenuSoundListener.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"

#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "core/System/Localization.h"

#include <algorithm>

namespace
{
	const uint32_t GReturnId = tarsk::NameCrc("B_Return");
	const uint32_t GAddFriendId = tarsk::NameCrc("B_AddFriend");
	const uint32_t GIgnoreId = tarsk::NameCrc("B_Ignore");
	const uint32_t GReplyId = tarsk::NameCrc("B_Reply");
	const uint32_t GEntryId = tarsk::NameCrc("L_MsgEntry");
	constexpr int GBackspace = 8;

	// User must be the CPrivateMessages pointer given in RegisterCallbacks, since the cast is
	// unchecked.
	CPrivateMessages& Self(void* User) { return *static_cast<CPrivateMessages*>(User); }
	void OnPage(void* User, const char* Sender, const char* Text) { Self(User).OnMessage(Sender, Text); }
	void OnFriendStatus(void* User, const char* Name, int32_t Status, const char* Extra) { Self(User).OnFriend(Name, Status, Extra); }
	void OnIgnore(void* User, const char* Name) { Self(User).OnIgnored(Name); }

	// Turns text back into single bytes for the online client. Characters above 0xFF become '?',
	// but CleanRemote and OnTypedCharacter produce none, so names and answers built by them pass
	// through unchanged.
	std::string Narrow(const std::u16string& Text)
	{
		std::string Out;
		for (const char16_t C : Text) Out += C > 0xFF ? '?' : static_cast<char>(C);
		return Out;
	}

	// Folds only the letters A to Z, so accented letters must match exactly. The size test comes
	// first because std::equal reads B for the full length of A.
	bool SameNameNoCase(const std::u16string& A, const std::u16string& B)
	{
		auto Lower = [](char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C - u'A' + u'a') : C; };
		return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [&](char16_t X, char16_t Y) { return Lower(X) == Lower(Y); });
	}

	void SetVisible(tarsk::Area* Page, const char* Name, bool bVisible)
	{
		if (tarsk::Element* Found = FindChild(Page, Name)) Found->SetVisible(bVisible);
	}
}

// Null for a manager that is not the front end's. The result points into the manager itself, so it
// must not be kept beyond the manager's life or deleted.
CPrivateMessages* appMenuPrivateMessages(CMenusManager* Manager)
{
	auto* Front = dynamic_cast<CPreGameMenusManagerPC*>(Manager);
	return Front ? &Front->PrivateMessages : nullptr;
}

// The online client holds this object's address as its user pointer, so the callbacks must be
// withdrawn before the memory goes. TextHook is cleared only if it still points here, because
// another object may have taken it.
CPrivateMessages::~CPrivateMessages()
{
	RegisterCallbacks(false);
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
}

// Keeps bytes from 32 to 255 except 127, which drops line breaks and other control codes. Limit
// counts the characters kept, not the bytes read, and a null Text gives an empty string.
std::u16string CPrivateMessages::CleanRemote(const char* Text, size_t Limit)
{
	std::u16string Out;
	for (; Text && *Text && Out.size() < Limit; ++Text)
	{
		// Without the step through unsigned char, a platform with signed char would turn byte 0xE9
		// into 0xFFE9 instead of 0x00E9.
		const auto C = static_cast<char16_t>(static_cast<unsigned char>(*Text));
		if (C >= 32 && C != 127) Out += C;
	}
	return Out;
}

// May be called again: it returns at once after a success and retries after a failure. It does not
// register the client callbacks; RegisterCallbacks(true) is a separate call.
bool CPrivateMessages::Init()
{
	if (bInitialised) return true;
	tarsk::PackageVortan* Package = Manager ? Manager->FindPackage("online_PC") : nullptr;
	Page = Package ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_PrivateMessage"))) : nullptr;
	if (!Page) return false;
	// All the controls used later are checked before any handler is attached. On failure Page goes
	// back to null, which makes Show do nothing and IsShown answer false.
	for (const char* Name : {"L_MsgEntry", "L_Msg", "B_Return", "B_AddFriend", "B_Ignore", "B_Reply", "L_Title"})
		if (!FindChild(Page, Name))
		{
			Page = nullptr;
			return false;
		}
	Manager->AttachCursor(Page);
	AttachPageHandlers(Page, EventHandle, Manager->SoundListener);
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	const TCHAR* const Section = TEXT("FriendsMessage");
	SetCaptionById(Page, GReplyId, Section, TEXT("ReplyCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GReturnId, Section, TEXT("ReturnCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GIgnoreId, Section, TEXT("IgnoreCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GAddFriendId, Section, TEXT("AddToFriendCaption"), MENU_PreGameFile, true);
	SetElementText(FindChild(Page, "L_MsgEntry"), u"");
	SetElementText(FindChild(Page, "L_Msg"), u"");
	bInitialised = true;
	return true;
}

// Friends, Queue and the friends listener survive this; ClearAll is what empties the two lists.
void CPrivateMessages::Release()
{
	RegisterCallbacks(false);
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	Page = nullptr;
	bInitialised = false;
}

void CPrivateMessages::RegisterCallbacks(bool bEnable)
{
	OnlineClient_SetPageCallback(bEnable ? this : nullptr, bEnable ? &OnPage : nullptr);
	OnlineClient_SetFriendStatusCallback(bEnable ? this : nullptr, bEnable ? &OnFriendStatus : nullptr);
	OnlineClient_SetIgnoreCallback(bEnable ? this : nullptr, bEnable ? &OnIgnore : nullptr);
}

// A new listener is at once sent the whole list in name order, then later changes through
// OnFriend. A null listener only ends the reports.
void CPrivateMessages::SetFriendsListener(FFriendsListener InListener, void* User)
{
	Listener = InListener;
	ListenerUser = User;
	if (!Listener) return;
	// The sort reorders Friends itself, so an index from FindFriend does not stay valid across
	// this call. Lowering the letters puts "anna" before "Zed", which a plain comparison would
	// reverse.
	std::sort(Friends.begin(), Friends.end(), [](const FFriend& A, const FFriend& B) {
		auto Lower = [](std::u16string T) {
			for (char16_t& C : T)
				if (C >= u'A' && C <= u'Z') C = static_cast<char16_t>(C - u'A' + u'a');
			return T;
		};
		return Lower(A.Name) < Lower(B.Name);
	});
	for (const FFriend& F : Friends) Listener(ListenerUser, Narrow(F.Name).c_str(), F.Status, Narrow(F.Extra).c_str());
}

// The match is exact, including case, and -1 means not found.
int32_t CPrivateMessages::FindFriend(const std::u16string& Name) const
{
	for (size_t i = 0; i < Friends.size(); ++i)
		if (Friends[i].Name == Name) return static_cast<int32_t>(i);
	return -1;
}

// The client is asked to delete the name even when it is not in the local list, and the result is
// the client's answer, not whether an entry was erased.
bool CPrivateMessages::RemoveFriend(const std::u16string& Name)
{
	const int32_t Index = FindFriend(Name);
	if (Index >= 0) Friends.erase(Friends.begin() + Index);
	return OnlineClient_DelFriend(Narrow(Name).c_str());
}

void CPrivateMessages::ClearAll()
{
	Friends.clear();
	Queue.clear();
}

void CPrivateMessages::Queue_(FMessage Message)
{
	// A flood of messages keeps only the newest ones waiting.
	if (Queue.size() >= MaxQueued) Queue.pop_front();
	Queue.push_back(std::move(Message));
	// If the page is already up, Show returns early and the message waits until the current one is
	// closed.
	Show(true);
}

void CPrivateMessages::OnMessage(const char* Sender, const char* Text)
{
	Queue_({CleanRemote(Sender, MaxNameChars), STATE_Message, CleanRemote(Text, MaxTextChars)});
}

void CPrivateMessages::OnFriend(const char* Name, int32_t Status, const char* Extra)
{
	const std::u16string Clean = CleanRemote(Name, MaxNameChars);
	int32_t Index = FindFriend(Clean);
	// A known name is updated in place and an unknown one appended, so repeated reports do not add
	// duplicates. The index is taken after the push, when the new entry is the last.
	if (Index < 0)
	{
		Friends.push_back({});
		Index = static_cast<int32_t>(Friends.size()) - 1;
	}
	Friends[Index] = {Clean, Status, CleanRemote(Extra, MaxTextChars)};
	if (Listener) Listener(ListenerUser, Narrow(Clean).c_str(), Status, Narrow(Friends[Index].Extra).c_str());
	// The open page may concern this very person, whose new standing changes whether reply and add
	// friend are enabled.
	if (IsShown() && SameNameNoCase(Clean, Correspondent)) RefreshButtons();
}

void CPrivateMessages::OnIgnored(const char* Name)
{
	const std::u16string Clean = CleanRemote(Name, MaxNameChars);
	// The remote name is passed as an argument to the localized format, never as the format, so a
	// percent sign in it is printed as it is.
	FString Text = FString::Printf(Localize(TEXT("FriendsManagement"), TEXT("AddedToIgnore"), MENU_PreGameFile), Clean.c_str());
	Queue_({Clean, STATE_Ignored, std::u16string(*Text)});
}

bool CPrivateMessages::IsShown() const { return Manager && Page && Manager->IsTopPage(Page); }

void CPrivateMessages::WriteTo(const std::u16string& Name)
{
	Correspondent = Name;
	State = STATE_NewMessage;
	Answer.clear();
	Show(true);
	RefreshButtons();
	SetElementText(FindChild(Page, "L_MsgEntry"), Answer);
	if (Page) Page->SetFocus(static_cast<tarsk::InteractiveElement*>(FindChild(Page, "L_MsgEntry")));
}

// Hiding is really a request to move on: while logged in with messages waiting, the next one is
// shown and the page stays up. It closes only when the queue is empty or the player is logged out,
// and in the second case the waiting messages are dropped.
void CPrivateMessages::Show(bool bShow)
{
	if (!Page || !Manager) return;
	if (bShow)
	{
		if (IsShown() || (Queue.empty() && State != STATE_NewMessage)) return;
		// Saved before anything can lock the input, since RefreshButtons sets the lock for
		// writing; closing the page puts this value back.
		bSavedInputLock = Manager->IsPlayerInputLocked();
		Manager->ShowPage(Page, true, false, MENU_LAYER_Pages);
		Manager->TextHook = this;
		if (!Queue.empty()) DisplayNext();
		return;
	}
	if (!IsShown()) return;
	if (OnlineClient_IsLoggedIn() && !Queue.empty())
	{
		DisplayNext();
		return;
	}
	Queue.clear();
	Manager->SetPlayerInputLocked(bSavedInputLock);
	if (Manager->TextHook == this) Manager->TextHook = nullptr;
	State = STATE_Message;
	Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
}

void CPrivateMessages::DisplayNext()
{
	if (Queue.empty()) return;
	// The message is moved out before pop_front destroys the queue's element.
	const FMessage Next = std::move(Queue.front());
	Queue.pop_front();
	Correspondent = Next.Name;
	State = Next.Kind;
	SetElementText(FindChild(Page, "L_Msg"), Next.Text);
	RefreshButtons();
	Page->FocusFirstInteractive();
}

// Derives the controls from State and Correspondent, so it must run after either changes. For a
// message from a friend, reply is enabled and add friend disabled; from a stranger it is the
// reverse. An ignore notice hides reply and disables add friend, and the writing states swap the
// message for the entry field.
void CPrivateMessages::RefreshButtons()
{
	if (!Page) return;
	SetElementText(FindChild(Page, "L_Title"), Correspondent);
	const bool bFriend = IsFriend(Correspondent);
	const bool bWriting = State == STATE_Answer || State == STATE_NewMessage;
	SetVisible(Page, "B_Return", true);
	SetVisible(Page, "B_AddFriend", !bWriting);
	SetVisible(Page, "B_Ignore", !bWriting);
	SetVisible(Page, "B_Reply", State == STATE_Message || bWriting);
	SetVisible(Page, "L_Msg", !bWriting);
	SetVisible(Page, "L_MsgEntry", bWriting);
	if (State == STATE_Message) SetControlEnabled(Page, "B_Reply", bFriend);
	if (!bWriting) SetControlEnabled(Page, "B_AddFriend", State != STATE_Ignored && !bFriend);
	if (bWriting) Manager->SetPlayerInputLocked(true);
	// One button serves as both reply and send. In other states it is hidden, so its caption is
	// left alone.
	const TCHAR* Caption = State == STATE_Message ? TEXT("ReplyCaption") : bWriting ? TEXT("SendCaption") : nullptr;
	if (Caption) SetCaptionById(Page, GReplyId, TEXT("FriendsMessage"), Caption, MENU_PreGameFile, true);
}

// An empty answer neither sends nor closes the page. Correspondent is used before Show(false),
// which may replace it with the sender of the next queued message.
void CPrivateMessages::Send()
{
	if (Answer.empty()) return;
	OnlineClient_PagePlayer(Narrow(Correspondent).c_str(), Narrow(Answer).c_str());
	Answer.clear();
	Show(false);
}

void CPrivateMessages::OnTypedCharacter(INT Character)
{
	if (!IsShown() || (State != STATE_Answer && State != STATE_NewMessage)) return;
	if (Character == GBackspace)
	{
		if (!Answer.empty()) Answer.pop_back();
	}
	else if (Character >= 32 && Character < 256 && Character != 127 && Answer.size() < MaxTextChars)
		Answer += static_cast<char16_t>(Character);
	SetElementText(FindChild(Page, "L_MsgEntry"), Answer);
}

bool CPrivateMessages::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || !IsShown()) return false;
	const uint32_t Id = Control->nameId;
	if (Id == GEntryId)
	{
		// Activating the entry field sends like the button, but returns false without marking the
		// input as consumed.
		Send();
		return false;
	}
	if (Id == GReturnId) Show(false);
	else if (Id == GAddFriendId)
	{
		// The page normally stays open here; the button changes when the client reports the new
		// friend through OnFriend.
		OnlineClient_AddFriend(Narrow(Correspondent).c_str());
		if (State == STATE_FriendAdded) Show(false);
	}
	else if (Id == GIgnoreId)
	{
		// Show(false) has to come last, because it can load the next message and change
		// Correspondent, and the remaining calls would then hit the wrong person.
		if (IsFriend(Correspondent)) RemoveFriend(Correspondent);
		OnlineClient_AddIgnore(Narrow(Correspondent).c_str());
		Show(false);
	}
	else if (Id == GReplyId)
	{
		if (State == STATE_Message)
		{
			Answer.clear();
			State = STATE_Answer;
			RefreshButtons();
			SetElementText(FindChild(Page, "L_MsgEntry"), Answer);
			Page->SetFocus(static_cast<tarsk::InteractiveElement*>(FindChild(Page, "L_MsgEntry")));
		}
		else if (State == STATE_Answer || State == STATE_NewMessage)
			Send();
	}
	else
		return false;
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CPrivateMessages::OnPageOpened(tarsk::Page* Opened)
{
	if (Page && Opened == Page && !OnlineClient_IsLoggedIn()) Show(false);
	return false;
}

// Covers a login lost while the page is open. Being logged out, Show(false) discards the queue and
// closes the page instead of advancing.
bool CPrivateMessages::OnPageUpdate(tarsk::Page* Updated, float)
{
	if (Page && Updated == Page && !OnlineClient_IsLoggedIn()) Show(false);
	return false;
}
