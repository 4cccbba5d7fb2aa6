// The controller-button hint panel of a page: pairs of a button letter and the
// key of its text, drawn as the button's picture beside the text.
#include "menus/MenusManager.h"

#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Action.h"
#include "ui/AreaInstance.h"
#include "ui/Element.h"
#include "ui/KeyFrame.h"
#include "ui/Names.h"
#include "ui/Package.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"

#include <cstdio>
#include <vector>

namespace
{
	tarsk::Element* NumberedChild(tarsk::Area* Area, INT Number, const char* Suffix)
	{
		char Name[32];
		std::snprintf(Name, sizeof(Name), "%i_%s", Number, Suffix);
		return FindChild(Area, Name);
	}

	std::vector<FString> SplitAtCommas(const FString& Hints)
	{
		std::vector<FString> Parts;
		FString Rest = Hints;
		INT Comma = 0;
		while (Rest.Len() && (Comma = Rest.InStr(TEXT(","))) >= 0)
		{
			Parts.push_back(Rest.Left(Comma));
			Rest = Rest.Mid(Comma + 1);
		}
		if (Rest.Len()) Parts.push_back(Rest);
		return Parts;
	}

	tarsk::GotoFrameAction* FirstGoto(const tarsk::KeyFrame* Key)
	{
		const tarsk::ActionList* Actions = Key ? Key->GetActions() : nullptr;
		tarsk::Action* First = Actions && !Actions->actions.empty() ? Actions->actions.front() : nullptr;
		return First && First->GetType() == 0 ? static_cast<tarsk::GotoFrameAction*>(First) : nullptr;
	}

	// The panel's "Controller" stops at every frame that jumps, and the chosen
	// layout's frame jumps back to the start.
	void SelectHintLayout(tarsk::Area* Linked, INT LayoutFrame)
	{
		const tarsk::Element* Controller = FindChild(Linked, "Controller");
		const std::vector<tarsk::KeyFrame*>* Keys = Controller ? Controller->GetKeyFrames() : nullptr;
		if (!Keys) return;
		for (const tarsk::KeyFrame* Key : *Keys)
			if (tarsk::GotoFrameAction* Goto = Key->GetFrameIndex() >= 0 && Key->GetFrameIndex() <= 39 ? FirstGoto(Key) : nullptr)
				Goto->frameIndex = Key->GetFrameIndex();
		for (const tarsk::KeyFrame* Key : *Keys)
			if (tarsk::GotoFrameAction* Goto = Key->GetFrameIndex() == LayoutFrame ? FirstGoto(Key) : nullptr) Goto->frameIndex = 0;
	}

	// The layout frame of a panel of that many list elements.
	INT HintLayoutFrame(size_t Elements) { return Elements <= 4 ? 13 : Elements <= 6 ? 26 : Elements <= 8 ? 39 : 0; }
}

bool CMenusManager::ShowButtonHints(tarsk::Area* Area, const FString& Hints, INT Panel)
{
	if (Panel != 0 && Panel != 1) return false;
	tarsk::Element* Placeholder = FindChild(Area, Panel == 0 ? "panel" : "panel_right");
	tarsk::Instance* Instance = Placeholder ? Placeholder->GetInstance() : nullptr;
	tarsk::AreaInstance* Slot = Instance && Instance->GetType() <= 1 ? static_cast<tarsk::AreaInstance*>(Instance) : nullptr;
	tarsk::Area* Linked = Slot ? Slot->GetArea() : nullptr;
	if (!Linked) return false;
	for (INT n = 0; tarsk::Element* Image = NumberedChild(Linked, n, "Image"); ++n)
	{
		SetElementText(NumberedChild(Linked, n, "Text"), std::u16string());
		SetImageMaterial(Image, nullptr);
	}
	std::vector<FString> Parts = SplitAtCommas(Hints);
	// A button without the key of its text would show a missing text and shift the wrapped pair.
	if (Parts.size() % 2) Parts.pop_back();
	// The first pair once more at the end, where the panel's animation wraps round.
	if (Parts.size() > 1)
	{
		const FString First = Parts[0], Second = Parts[1];
		Parts.push_back(First);
		Parts.push_back(Second);
	}
	tarsk::Package* Linker = Slot->GetAreaLink().GetPackage();
	for (size_t i = 0; i + 1 < Parts.size(); i += 2)
	{
		const INT Pair = static_cast<INT>(i / 2);
		ANSICHAR Button[40];
		appNarrowInto(Button, 40, *(FString(TEXT("Button_")) + Parts[i]));
		SetImageMaterial(NumberedChild(Linked, Pair, "Image"), Linker ? Linker->FindResourceById(tarsk::NameCrc(Button)) : nullptr);
		SetElementText(NumberedChild(Linked, Pair, "Text"), std::u16string(Localize(TEXT("NAVIGATION"), *Parts[i + 1], TEXT("System"))));
	}
	SelectHintLayout(Linked, HintLayoutFrame(Parts.size()));
	Placeholder->SetVisible(true);
	Linked->SetTime(0, false);
	return true;
}
