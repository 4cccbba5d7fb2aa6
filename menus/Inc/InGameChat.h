#pragma once
// The two players' text chat of a co-operative game over the network: the
// display of the latest lines on the HUD, which fade after a while, and the
// small entry page in which the local player types a line for his partner.
// Lines come and go through the multiplayer bridge's chat queue.
#include "menus/MenuEventHandler.h"
#include "menus/MenuHooks.h"

#include "core/Base/Strings.h"

#include <deque>

class CInGameMenusManager;

namespace tarsk {
class Element;
class Page;
class PackageVortan;
} // namespace tarsk

// A line shows this long; at most this many stay; a line (or a typed one) holds at most this many characters.
inline constexpr float INGAMECHAT_LineSeconds = 10.0f;
enum { INGAMECHAT_MaxLines = 6, INGAMECHAT_MaxLineLength = 120 };

// A line from outside as the chat shows it: no control character but its line feed, at most the longest line.
FString appCleanChatLine(const FString& Line);

class CInGameChat
{
public:
	explicit CInGameChat(CInGameMenusManager* InManager) : Manager(InManager) {}
	virtual ~CInGameChat() = default;

	// The text "L_Chat" of the page's area "A_Chat"; false without either.
	bool Init(tarsk::Page* Page);
	void AddLine(const FString& Text);
	void Release();
	// The partner's new lines join; each line loses the frame's time and goes once it is up.
	void Update(float Seconds);

	struct FLine
	{
		FString Text;
		float Remaining = 0.0f;
	};
	CInGameMenusManager* Manager;
	tarsk::Element* Text = nullptr;
	bool bInitialised = false;
	std::deque<FLine> Lines;
};

class CChatIngamePage : public CMenuBase, public IMenuKeyHook, public IMenuTextHook
{
public:
	explicit CChatIngamePage(CInGameMenusManager* InManager) : Manager(InManager) {}
	~CChatIngamePage() override;

	bool Init(tarsk::PackageVortan* Package);
	// Only in a co-operative game over the network.
	void Show(bool bShow);
	bool IsShown() const;
	void Release();
	// Enter: the typed line goes to the chat display and to the partner.
	void Send();

	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	// While open the page takes every key: Enter sends, Escape closes.
	bool OnHookedKey(INT Key, INT Action, FLOAT Delta) override;
	void OnTypedCharacter(INT Character) override;

	CInGameMenusManager* Manager;
	tarsk::Page* Page = nullptr;
	tarsk::Element* Edit = nullptr;
	bool bInitialised = false;
	FString Typed;

private:
	bool IsNetworkCoopGame() const;
};
