/*
 * Reads an object reference from keyed text: "None" gives null and succeeds, while a missing key
 * or unknown object returns 0 and leaves Object unchanged.
 */
#include "core/Object/ParseObject.h"
#include "core/Object/UnObject.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/Parse.h"

UBOOL appParseObject(const TCHAR* Text, const TCHAR* Key, UClass* Class, UObject*& Object, UObject* Outer)
{
	TCHAR Temp[256];
	if (!appParseBuffer(Text, Key, Temp, ARRAY_COUNT(Temp))) return 0;
	if (appStricmp(Temp, TEXT("None")) == 0)
	{
		Object = nullptr;
		return 1;
	}
	UObject* Found = UObject::FindObject(Class, Outer, Temp, 0);
	if (!Found) return 0;
	Object = Found;
	return 1;
}
