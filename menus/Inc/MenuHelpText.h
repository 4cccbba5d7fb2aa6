#pragma once
// The help line a page shows next to its back and exit buttons: the page's
// area "A_OverArea" with the text "L_OverText" of the area it shows, moved
// above the control under the cursor.
#include "core/Base/Strings.h"

class CMenusManager;

namespace tarsk {
class Area;
class Element;
class InteractiveElement;
class Page;
class TextInstance;
} // namespace tarsk

class CMenuHelpText
{
public:
	// Found once: a page without the area or its text keeps no help line.
	void Init(CMenusManager* InManager, tarsk::Page* InPage);
	void ShowAt(tarsk::InteractiveElement* Control, const FString& Text);
	void Hide();
	bool IsFound() const { return bFound; }
	bool IsShown() const;
	tarsk::Element* GetArea() const { return HelpArea; }
	tarsk::TextInstance* GetText() const { return Text; }

private:
	CMenusManager* Manager = nullptr;
	tarsk::Page* Page = nullptr;
	tarsk::Element* HelpArea = nullptr;
	tarsk::Area* Linked = nullptr;
	tarsk::TextInstance* Text = nullptr;
	bool bFound = false;
};
