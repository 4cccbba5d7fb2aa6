// Registry reads of Win32 over an ini file of our own: "Registry.ini" in the
// all-users data folder, one section per key path (the root's name, "\" and
// the key), one entry per value. Nothing here writes it.
#pragma once

#include <string>

namespace plat
{
	enum class RegistryRoot { LocalMachine, CurrentUser };
	// False when the key or the value is not there.
	bool RegistryReadString(RegistryRoot Root, const char16_t* Key, const char16_t* Value, std::u16string& Out);
}
