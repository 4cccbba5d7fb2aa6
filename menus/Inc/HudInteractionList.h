#pragma once
// The HUD's list of what the player can do where he stands: one row for each
// action of each interaction he is offered, blocked ones shown disabled. It
// shows while interactions are offered and follows their choices every frame.
#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"

#include "menus/HudPlayer.h"

#include <cstdint>

namespace tarsk {
class Area;
class Element;
class ListInstance;
class Material;
class Page;
} // namespace tarsk

class CInteractionRowFilter;

class CInteractionList
{
public:
	CInteractionList();
	~CInteractionList();
	CInteractionList(const CInteractionList&) = delete;
	CInteractionList& operator=(const CInteractionList&) = delete;

	// The colours of a co-operative row's text: normal, blocked and selected in the focused list.
	static constexpr uint32_t COOP_NormalColour = 0x80000000u, COOP_BlockedColour = 0x1EFFFFFFu, COOP_SelectedColour = 0xB4B8F7C8u;
	// Finds its controls on the HUD page and hides itself; false without the page.
	bool Attach(tarsk::Page* HudPage);
	void Detach();
	// Every frame: whether the player is offered interactions he may take now.
	void SetAvailable(bool bAvailable);
	// The rows again from the player's choices; false without a player or his interactions.
	bool Rebuild();
	// The rows are rebuilt when the choices no longer read as they do.
	void KeepCurrent();
	void SetShown(bool bShow);
	bool IsShown() const;
	// Leaves the list; with bPerform the selected row's action is taken, unless it is blocked.
	void Close(bool bPerform);
	// A key while the list is shown, with the command its binding runs: the
	// interaction key's press opens the list and its release takes the chosen
	// action; while open, up and down choose among the rows that are not
	// blocked, and left and right are swallowed. True takes the key from the game.
	bool OnKey(INT EngineKey, bool bPress, const TCHAR* Binding);

	FHudPlayer* Player = nullptr;
	bool bAttached = false;
	bool bShown = false;
	bool bOpen = false;
	// Any row whose interaction is not blocked: the list takes input.
	bool bListActive = false;
	INT SavedSelection = 0;
	tarsk::Page* HudPage = nullptr;
	tarsk::Element* AreaElement = nullptr;
	tarsk::Area* Area = nullptr;
	tarsk::Element* ListElement = nullptr;
	tarsk::ListInstance* List = nullptr;
	tarsk::Element* Button = nullptr;
	TArray<FHudInteractionChoice> Rows;
	// The row template's elements the filter sets for each row it draws.
	tarsk::Element* Background = nullptr;
	tarsk::Element* CoopBack = nullptr;
	tarsk::Element* Brackets[2] = {nullptr, nullptr};
	tarsk::Element* TextElement = nullptr;
	tarsk::Material* BracketMaterial = nullptr;
	uint32_t TemplateTextColour = 0;
	// Before the background of each row draws: the row's brackets, co-operative background and text colour.
	void FilterRow();

private:
	void ClearRows();
	bool Open();
	// The nearest row that is not blocked from From in Step's direction, past
	// the end round to the other one; -1 for none.
	INT NextFreeRow(INT From, INT Step) const;
	void UpdateCaption();
	INT TextColumn = -1;
	// Counted; pushed on the row template's background while attached.
	CInteractionRowFilter* Filter;
};
