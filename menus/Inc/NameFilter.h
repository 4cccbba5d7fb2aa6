#pragma once
// The typing filter of profile and save names: a name becomes a folder or a
// file name, so no character a path gives a meaning to, nothing outside
// printable ASCII, and at most 29 characters; and the name being typed into a
// control of a page.
#include <string>

namespace tarsk {
class Element;
}

inline constexpr size_t MENU_NameLimit = 29;

// Whether Character may be typed after Current.
bool appMenuNameAccepts(const std::u16string& Current, int Character);
// A name as it is saved: without its trailing blanks.
std::u16string appTrimmedName(const std::u16string& Name);

// A name typed into a control (the control only shows it): filtered
// characters join it, backspace takes the last one.
class FTypedName
{
public:
	void Bind(tarsk::Element* InBox) { Box = InBox; }
	// Cut to the limit and shown.
	void Set(const std::u16string& Name);
	// Keeps only what the filter lets through.
	void SetFiltered(const std::u16string& Name);
	void Type(int Character);
	const std::u16string& Text() const { return Name; }
	tarsk::Element* GetBox() const { return Box; }

private:
	tarsk::Element* Box = nullptr;
	std::u16string Name;
};
