#include "windows/WebAddress.h"

#include "core/Base/CharFunctions.h"

UBOOL IsWebAddress(const TCHAR* Address)
{
	if (!Address) return 0;
	const TCHAR* Host = appStrnicmp(Address, TEXT("http://"), 7) == 0 ? Address + 7
		: appStrnicmp(Address, TEXT("https://"), 8) == 0 ? Address + 8 : nullptr;
	if (!Host || !*Host) return 0;
	for (const TCHAR* P = Address; *P; ++P)
		if (*P <= ' ' || *P == 0x7F) return 0;
	return 1;
}
