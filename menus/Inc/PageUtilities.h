#pragma once
// What pages do to their controls by name: find them, caption them, enable,
// show and focus them. Every utility leaves a missing control alone.
#include "core/Base/Strings.h"

#include <cstdint>
#include <string>

namespace tarsk {
class Area;
class Element;
class Instance;
class InteractiveElement;
class Material;
class Package;
} // namespace tarsk

// The child slot of that name among the area's children, null when none.
tarsk::Element* FindChild(const tarsk::Area* Area, const char* Name);
tarsk::Element* FindChildById(const tarsk::Area* Area, uint32_t Id);
// The area an area instance shows, null for any other element.
tarsk::Area* AreaShownBy(tarsk::Element* Element);
// The instance of that child, null when none.
tarsk::Instance* FindControl(const tarsk::Area* Area, const char* Name);
tarsk::Instance* FindControlById(const tarsk::Area* Area, uint32_t Id);
// The package's area or page definition of that name, null when none.
tarsk::Area* LookUpArea(const tarsk::Package* Package, const char* Name);
// The area that the child of that name shows, null when none.
tarsk::Area* LookUpArea(const tarsk::Area* Page, const char* Name);
// Whether the child slot or the definition carries that name.
bool IsInstanceNamed(const tarsk::Element* Instance, const char* Name);
bool IsDefinitionNamed(const tarsk::Area* Definition, const char* Name);
// Every listener goes from the interactive controls of the area and of the areas its
// children show, and from the area itself when it is a page: nothing of a page
// object that is about to go is called by the UI library any more.
void DetachListeners(tarsk::Area* Area);
// A text control's text, or the caption of an area, button, check box or radio
// button; other controls keep theirs.
void SetElementText(tarsk::Element* Element, const std::u16string& Text);
// Makes the text scroll with the slider, the slider at its start; with no
// slider the text follows none and scrolls back. False unless both are a text and a slider.
bool LinkTextToSlider(tarsk::Element* Text, tarsk::Element* Slider);
// The material an image control draws with; other controls keep theirs.
void SetImageMaterial(tarsk::Element* Element, tarsk::Material* Material);
// The localised text, upper-cased when asked.
bool SetCaptionById(tarsk::Area* Area, uint32_t Id, const TCHAR* Section, const TCHAR* Key, const TCHAR* File, bool UpperCase);
bool SetCaption(tarsk::Area* Area, const char* Name, const TCHAR* Section, const TCHAR* Key, const TCHAR* File);
// Disabling also takes the focus and the pressed state.
void SetElementEnabled(tarsk::InteractiveElement* Control, bool On);
bool SetControlEnabled(tarsk::Area* Area, const char* Name, bool On);
// The focused control of the area (a page holds its focus) loses its focus and the
// selected look that goes with it; with Select the control takes them. False for a
// missing area or control.
bool SetFocusedControl(tarsk::Area* Area, tarsk::InteractiveElement* Control, bool Select);
// Upper case as the menus show it: ASCII and Latin-1's small letters 224..253.
std::u16string MenuUpperCase(std::u16string Text);
// The "\n" and "\N" of a text as line breaks.
std::u16string MenuLineBreaks(const FString& Text);

namespace tarsk {
class ListInstance;
}
// The list instance of that child, null when none or not a list.
tarsk::ListInstance* FindList(const tarsk::Area* Area, const char* Name);
// The list's selected row's value, -1 without a selected row.
int32_t SelectedRowValue(const tarsk::ListInstance* List);
// The text of a list's row; empty for a row that does not exist.
FString appListItemText(const tarsk::ListInstance* List, INT Row);
// Marks the row disabled (shown in its disabled state) or normal again; a row that does not exist is left.
void appSetListItemDisabled(tarsk::ListInstance* List, INT Row, bool Disabled);
// Adds a row with the localised caption, upper-cased as the menus show their rows.
void AddLocalizedRow(tarsk::ListInstance* List, const TCHAR* Section, const TCHAR* Key, const TCHAR* File, int32_t Value);

// The localisation files the menus' texts come from.
inline constexpr const TCHAR* MENU_PreGameFile = TEXT("PreGame_PC");
inline constexpr const TCHAR* MENU_PreGameMenusFile = TEXT("PreGameMenus");
inline constexpr const TCHAR* MENU_InGameFile = TEXT("InGameMenus");
