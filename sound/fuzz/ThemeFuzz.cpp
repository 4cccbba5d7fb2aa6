// Theme records from outside: the first 96 bytes are a theme's bank form, the
// rest the bank's extra data its parts are read from; parts resolve by id to
// a few resources of every kind.
#include "CThemes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
SndResource* FuzzResolve(uint32_t Id, void*)
{
	static SndResource Resources[6];
	static bool Made = false;
	if (!Made)
	{
		const uint32_t Types[6] = {TYPE_SAMPLE, TYPE_SILENCE, TYPE_MULTITRACK, TYPE_SEQUENCE, TYPE_SAMPLE, TYPE_THEME};
		for (uint32_t i = 0; i < 6; ++i)
		{
			Resources[i].EditorId = i;
			Resources[i].Type = Types[i];
			Resources[i].Loaded = i != 4;
		}
		Made = true;
	}
	return Id < 6 ? &Resources[Id] : nullptr;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < SND_C_THEME_FORM)
		return 0;
	SndTheme Theme;
	const uint8_t* Extra = Size > SND_C_THEME_FORM ? Data + SND_C_THEME_FORM : nullptr;
	if (!SND_fn_bLoadTheme(Data, Extra, Size - SND_C_THEME_FORM, FuzzResolve, nullptr, Theme))
		return 0;
	const std::vector<SndResource*> List = SND_fn_vThemePlayList(Theme);
	if (List.size() > SND_C_THEME_MAX_LIST)
		std::abort();
	for (const SndResource* R : List)
		if (!R || !R->Loaded)
			std::abort();
	return 0;
}
