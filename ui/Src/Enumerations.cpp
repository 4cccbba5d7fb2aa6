/*
 * Translates between enumeration values and their names, and sorts instance types into groups.
 * Find maps an enumeration to its row in kTables, and a name's position in that row is its value,
 * so the order of rows and of names must match the enumerations. The group tests at the end use
 * the same positions as bare numbers and must change together with the instance type row.
 */
#include "ui/Enumerations.h"

#include "ui/Names.h"

#include <initializer_list>

namespace tarsk {
namespace {

struct Table {
	std::initializer_list<const char*> names;
};

// The lists only refer to their arrays; being at namespace scope, both last for the whole program,
// so returned name pointers stay valid.
const Table kTables[kEnumerationCount] = {
	{{"Page", "Area", "Button", "CheckBox", "Cursor"}},
	{{"None", "Linear", "Square", "Root", "Sin", "Circle", "CircleDecel"}},
	{{"AREAINST", "AUTONOMOUSAREAINST", "BUTTONINST", "CHECKBOXINST", "RADIOBUTTONINST", "IMAGE", "RECTSHAPE", "MOVIE",
	  "TEXT", "EDITBOX", "LIST", "PLACEHOLDER", "SLIDER"}},
	{{"LEFT", "CENTER", "RIGHT", "JUSTIFY"}},
	{{"UP", "DOWN", "LEFT", "RIGHT"}},
	{{"ENABLED", "PRESSED", "DISABLED", "SELECTED", "OVER"}},
	{{"ENABLED", "PRESSED", "DISABLED", "SELECTED", "OVER", "CHKENABLED", "CHKPRESSED", "CHKDISABLED", "CHKSELECTED",
	  "CHKOVER"}},
	{{"GotoFrame", "Stop", "Continue", "PushPage", "PopPage"}},
	{{"Pixmap", "Vector", "External"}},
	{{"Top and Bottom", "Left and Right"}},
	{{"Horizontal", "Vertical"}},
	{{"Ascending", "Descending"}},
	{{"No time change", "Independent time", "Synchronized with page"}},
	{{"Normal", "Negative", "Plain Color", "Plain Alpha", "Silhouette", "Burn", "Burn 2X", "Burn 4X", "Dodge", "Dodge 2X",
	  "Dodge 4X", "Darken", "Darken 2X", "Darken 4X", "Lighten", "Lighten 2X", "Lighten 4X", "Add", "Ghost", "Invert",
	  "Multiply", "Modulate", "Custom1", "Custom2", "Custom3", "Custom4"}},
	{{"Wrap", "Mirror", "Clamp", "Border"}},
	{{"NOMASK", "SETMASK", "USEMASK"}},
	{{"TGA", "TGA32", "DXT3"}},
	{{"CLIENTDEFINED", "ACTIONEVENTHANDLER"}},
	{{"SetFocus", "KillFocus", "Activate", "Escape", "KeyDown", "KeyUp", "MouseDown", "MouseUp", "MouseDblClick",
	  "MouseMove", "MouseEnter", "MouseLeave"}},
};

const Table* Find(Enumeration e)
{
	const int index = static_cast<int>(e);
	return (index >= 0 && index < kEnumerationCount) ? &kTables[index] : nullptr;
}

bool InSet(int type, std::initializer_list<int> set)
{
	for (int t : set)
		if (t == type)
			return true;
	return false;
}

} // namespace

int EnumValueCount(Enumeration e)
{
	const Table* table = Find(e);
	return table ? static_cast<int>(table->names.size()) : 0;
}

const char* EnumValueName(Enumeration e, int value)
{
	const Table* table = Find(e);
	if (!table || value < 0 || value >= static_cast<int>(table->names.size()))
		return nullptr;
	return table->names.begin()[value];
}

// Returns the first matching position, so "CENTER" in the alignment row gives 1; an unknown name,
// a null name or a bad enumeration gives -1.
int EnumValueFromName(Enumeration e, const char* name)
{
	const Table* table = Find(e);
	if (!table || !name)
		return -1;
	int value = 0;
	for (const char* candidate : table->names) {
		if (EqualsNoCase(candidate, name))
			return value;
		++value;
	}
	return -1;
}

// Image, rectangle shape, text and placeholder. Type 7, MOVIE, is in neither this group nor the
// dynamic one.
bool IsStaticInstanceType(int type) { return InSet(type, {5, 6, 8, 11}); }
bool IsDynamicInstanceType(int type) { return InSet(type, {0, 1, 2, 3, 4, 9, 10, 12}); }
// The dynamic types without the two area instances, 0 and 1.
bool IsInteractiveInstanceType(int type) { return InSet(type, {2, 3, 4, 9, 10, 12}); }
bool IsToggleInstanceType(int type) { return InSet(type, {3, 4}); }
bool IsShapeInstanceType(int type) { return InSet(type, {5, 6, 8}); }

} // namespace tarsk
