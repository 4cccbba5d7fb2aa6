/*
 * Finds controls on menu pages by name or name id, and sets their texts, pictures, focus and
 * state. A lookup goes from an area to a child element and on to the instance behind it, and gives
 * null as soon as one step is missing, so calls can be chained without tests in between. Before an
 * instance is cast its kind is checked, and one that does not fit is left alone. Localised
 * captions and list rows pass through the same upper-casing.
 */
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/Element.h"
#include "ui/Font.h"
#include "ui/Names.h"
#include "ui/ListInstance.h"
#include "ui/Package.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"
#include "ui/SliderInstance.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"

#include <algorithm>
#include <string_view>
#include <vector>

tarsk::Element* FindChildById(const tarsk::Area* Area, uint32_t Id) { return Area ? Area->FindChildById(Id) : nullptr; }

tarsk::Element* FindChild(const tarsk::Area* Area, const char* Name) { return Name ? FindChildById(Area, tarsk::NameCrc(Name)) : nullptr; }

// Only instances of type 0 or 1 count as showing an area. The cast itself checks nothing, so the
// type test has to come first.
tarsk::Area* AreaShownBy(tarsk::Element* Element)
{
	tarsk::Instance* Instance = Element ? Element->GetInstance() : nullptr;
	return Instance && Instance->GetType() <= 1 ? static_cast<tarsk::AreaInstance*>(Instance)->GetArea() : nullptr;
}

tarsk::Instance* FindControlById(const tarsk::Area* Area, uint32_t Id)
{
	tarsk::Element* Child = FindChildById(Area, Id);
	return Child ? Child->GetInstance() : nullptr;
}

tarsk::Instance* FindControl(const tarsk::Area* Area, const char* Name) { return Name ? FindControlById(Area, tarsk::NameCrc(Name)) : nullptr; }

tarsk::Area* LookUpArea(const tarsk::Package* Package, const char* Name)
{
	return Package && Name ? Package->FindDefinitionById(tarsk::NameCrc(Name)) : nullptr;
}

tarsk::Area* LookUpArea(const tarsk::Area* Page, const char* Name) { return AreaShownBy(FindChild(Page, Name)); }

bool IsInstanceNamed(const tarsk::Element* Instance, const char* Name) { return Instance && Name && Instance->nameId == tarsk::NameCrc(Name); }

bool IsDefinitionNamed(const tarsk::Area* Definition, const char* Name) { return Definition && Name && Definition->nameId == tarsk::NameCrc(Name); }

namespace
{
	void DetachListenersOnce(tarsk::Area* Area, std::vector<const tarsk::Area*>& Seen)
	{
		// A package may show an area inside itself: each area is walked once.
		if (!Area || std::find(Seen.begin(), Seen.end(), Area) != Seen.end()) return;
		// Noted before the children are walked: if it came after, an area shown inside itself
		// would be entered again without end.
		Seen.push_back(Area);
		if (auto* Page = dynamic_cast<tarsk::Page*>(Area)) Page->RemoveAllListeners();
		for (tarsk::Element* Child : Area->GetChildren())
		{
			if (!Child) continue;
			if (tarsk::IsInteractiveElement(*Child)) Child->AsInteractive()->ClearEventHandlers();
			DetachListenersOnce(AreaShownBy(Child), Seen);
		}
	}
}

// Clears the page listeners and control handlers of the area and of the areas shown within it. The
// list of visited areas is new for each call, so the same area can be detached again later.
void DetachListeners(tarsk::Area* Area)
{
	std::vector<const tarsk::Area*> Seen;
	DetachListenersOnce(Area, Seen);
}

// A null slider is allowed and takes the link away. An element that is given but is no slider is
// refused before the text is touched.
bool LinkTextToSlider(tarsk::Element* Text, tarsk::Element* Slider)
{
	auto* Lines = Text ? dynamic_cast<tarsk::TextInstance*>(Text->GetInstance()) : nullptr;
	auto* Knob = Slider ? dynamic_cast<tarsk::SliderInstance*>(Slider->GetInstance()) : nullptr;
	if (!Lines || (Slider && !Knob)) return false;
	Lines->SetSlider(Slider);
	// The knob starts at its lowest value instead of where an earlier text left it.
	if (Knob) Knob->SetIntValue(Knob->GetMinimum());
	return true;
}

// Type 8 carries its text itself, types 0 to 4 carry it as a label; any other kind, or an element
// without an instance, is passed over.
void SetElementText(tarsk::Element* Element, const std::u16string& Text)
{
	tarsk::Instance* Instance = Element ? Element->GetInstance() : nullptr;
	if (!Instance) return;
	switch (Instance->GetType())
	{
	case 8: static_cast<tarsk::TextInstance*>(Instance)->text = Text; break;
	case 0: case 1: case 2: case 3: case 4: static_cast<tarsk::AreaInstance*>(Instance)->label = Text; break;
	default: break;
	}
}

// A missing child is no failure: the result is true in that case too, so it does not tell whether
// a caption was set.
bool SetCaptionById(tarsk::Area* Area, uint32_t Id, const TCHAR* Section, const TCHAR* Key, const TCHAR* File, bool UpperCase)
{
	tarsk::Element* Child = FindChildById(Area, Id);
	if (!Child) return true;
	const std::u16string Text = Localize(Section, Key, File);
	SetElementText(Child, UpperCase ? MenuUpperCase(Text) : Text);
	return true;
}

bool SetCaption(tarsk::Area* Area, const char* Name, const TCHAR* Section, const TCHAR* Key, const TCHAR* File)
{
	return Name ? SetCaptionById(Area, tarsk::NameCrc(Name), Section, Key, File, true) : true;
}

void SetElementEnabled(tarsk::InteractiveElement* Control, bool On)
{
	if (!Control) return;
	// A disabled element refuses to change its focus: the focus goes first.
	if (!On)
	{
		Control->SetFocused(false);
		Control->SetPressed(false);
	}
	Control->SetEnabled(On);
}

// Returns false only for a null area. A missing child, or one that takes no input, still gives
// true.
bool SetControlEnabled(tarsk::Area* Area, const char* Name, bool On)
{
	if (!Area) return false;
	tarsk::Element* Child = FindChild(Area, Name);
	if (Child && tarsk::IsInteractiveElement(*Child)) SetElementEnabled(Child->AsInteractive(), On);
	return true;
}

// A page looks after its focus itself; with Select off it ends up with none, whichever control had
// it. In a plain area the focus is first taken from the children that have it, so that two
// controls do not hold it at once.
bool SetFocusedControl(tarsk::Area* Area, tarsk::InteractiveElement* Control, bool Select)
{
	if (!Area || !Control) return false;
	if (auto* Page = dynamic_cast<tarsk::Page*>(Area))
	{
		Page->SetFocus(Select ? Control : nullptr);
		return true;
	}
	for (tarsk::Element* Child : Area->GetChildren())
		if (Child && tarsk::IsInteractiveElement(*Child) && Child->AsInteractive()->IsFocused()) Child->AsInteractive()->KillFocus();
	if (Select) Control->SetFocus();
	return true;
}

// Works on its own copy of the text. The small e with acute, 233, becomes 201.
std::u16string MenuUpperCase(std::u16string Text)
{
	for (char16_t& C : Text)
		// Latin-1's small letters 224..253 move with the ASCII ones, the division sign included.
		C = C >= 224 && C <= 253 ? static_cast<char16_t>(C - 32) : appToUpper(C);
	return Text;
}

std::u16string MenuLineBreaks(const FString& Text)
{
	std::u16string Out;
	for (const TCHAR* C = *Text; *C; ++C)
	{
		// Looks for a break written out as a backslash and the letter n, in either case. A
		// backslash at the very end is kept, since the closing zero after it matches neither
		// letter.
		if (C[0] == u'\\' && (C[1] == u'n' || C[1] == u'N'))
		{
			Out += u'\n';
			// Skips the letter; the loop's own step then moves on to the next character.
			++C;
		}
		else Out += *C;
	}
	return Out;
}

// Gives null for a control of another kind as well, as only type 10 may be cast to a list.
tarsk::ListInstance* FindList(const tarsk::Area* Area, const char* Name)
{
	tarsk::Instance* Instance = FindControl(Area, Name);
	return Instance && Instance->GetType() == 10 ? static_cast<tarsk::ListInstance*>(Instance) : nullptr;
}

// The value is the number given when the row was added, not its position. -1 stands for no list or
// no row, so rows should carry values of 0 or more.
int32_t SelectedRowValue(const tarsk::ListInstance* List)
{
	const tarsk::ListRow* Row = List ? List->GetRow(List->GetSelected()) : nullptr;
	return Row ? Row->value : -1;
}

void AddLocalizedRow(tarsk::ListInstance* List, const TCHAR* Section, const TCHAR* Key, const TCHAR* File, int32_t Value)
{
	if (List) List->AddItemText(MenuUpperCase(Localize(Section, Key, File)), Value);
}

// The range is tested before the cast to 16 bits; otherwise row 65536 would turn into row 0. A row
// out of range gives an empty text.
FString appListItemText(const tarsk::ListInstance* List, INT Row)
{
	const tarsk::ListRow* R = List && Row >= 0 && Row < List->GetRowCount() ? List->GetRow(static_cast<int16_t>(Row)) : nullptr;
	return R ? FString(R->text.c_str()) : FString();
}

// Sets the flag and the state together so that the two agree. Enabling a row puts it into the
// normal state, whatever state it had before.
void appSetListItemDisabled(tarsk::ListInstance* List, INT Row, bool Disabled)
{
	constexpr int ROWSTATE_Normal = 0, ROWSTATE_Disabled = 2;
	if (!List || Row < 0 || Row >= List->GetRowCount()) return;
	List->SetRowDisabled(static_cast<int16_t>(Row), Disabled);
	List->SetRowState(static_cast<int16_t>(Row), Disabled ? ROWSTATE_Disabled : ROWSTATE_Normal);
}

// Only type 5 is an image. A null material is stored like any other, which is how ShowSlotDetails
// removes an old icon.
void SetImageMaterial(tarsk::Element* Element, tarsk::Material* Material)
{
	tarsk::Instance* Instance = Element ? Element->GetInstance() : nullptr;
	if (Instance && Instance->GetType() == 5) static_cast<tarsk::ImageInstance*>(Instance)->material = Material;
}
