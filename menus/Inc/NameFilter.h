#pragma once
// The typing filter of profile and save names: a name becomes a folder or a
// file name, so no character a path gives a meaning to, nothing outside
// printable ASCII, and at most 29 characters.
#include <string>

inline constexpr size_t MENU_NameLimit = 29;

// Whether Character may be typed after Current.
bool appMenuNameAccepts(const std::u16string& Current, int Character);
// A name as it is saved: without its trailing blanks.
std::u16string appTrimmedName(const std::u16string& Name);
