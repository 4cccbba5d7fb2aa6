#pragma once
// The base of the pages that carry the two players' chat panel: the edit
// line "L_Chat" the player types into, the send button "B_Send" and the box
// "L_ChatBox" with the kept lines. Typing reaches the line while it has the
// focus; a line goes on the line's activation (Enter) or "B_Send".
#include "menus/MenuHooks.h"
#include "menus/MenuPage.h"
#include "menus/SessionChat.h"

#include "core/Base/Strings.h"

namespace tarsk {
class Element;
}

class CSessionChatPage : public CMenuPage, public IMenuTextHook
{
public:
	// The most characters a typed line holds.
	enum { MAX_TYPED = 120 };

	explicit CSessionChatPage(CMenusManager* InManager);
	~CSessionChatPage() override;

	bool ReleasePage() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnSetFocus(tarsk::InteractiveElement* Control) override;
	bool OnKillFocus(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	void OnTypedCharacter(INT Character) override;

	// The typed line to both boxes; false when nothing went.
	bool SendChat();
	// Both the box and the typed line emptied.
	void ClearChat();
	// The panel took an activation of its own controls.
	bool IsChatControl(const tarsk::InteractiveElement* Control) const;

	CSessionChat Chat;
	FString Typed;
	tarsk::Element* ChatEdit = nullptr;
	tarsk::Element* ChatBox = nullptr;
	tarsk::Element* SendButton = nullptr;
	// "Slider_chat": the box's lines scroll with it.
	tarsk::Element* ChatSlider = nullptr;

protected:
	// Called by the derived page's FindControls once Page is set: false without one of the four controls.
	bool FindChatControls();
	// The chat's frame: lines read into the box unless the player's controller holds them.
	void UpdateChat(float Seconds);

private:
	void ShowTyped();
	void ShowLines();
	std::u16string SenderName() const;
};
