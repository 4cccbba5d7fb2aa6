#include "platform/win32/Win32Registry.h"
#include "platform/win32/Win32Layer.h"

namespace plat
{
	bool RegistryReadString(RegistryRoot Root, const char16_t* Key, const char16_t* Value, std::u16string& Out)
	{
		const Text Folder = GetShellFolder(ShellFolder::CommonAppData);
		if (Folder.empty() || !Key || !Value) return false;
		const Text File = Folder + u"/Registry.ini";
		const Text Section = Text(Root == RegistryRoot::LocalMachine ? u"HKEY_LOCAL_MACHINE\\" : u"HKEY_CURRENT_USER\\") + Key;
		// A value can hold anything but this, so it tells a missing value from an empty one.
		const char16_t* Missing = u"\x1\x2missing";
		const Text Read = GetProfileString(Section.c_str(), Value, Missing, File.c_str());
		if (Read == Missing) return false;
		Out = Read;
		return true;
	}
}
