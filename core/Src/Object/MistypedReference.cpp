/*
 * Clears an object reference whose object is not of the class its field expects, logging a warning
 * first; a null reference or field class changes nothing.
 */
#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"

void appDropMistypedReference(UObject*& Object, UClass* FieldClass)
{
	if (!Object || !FieldClass || Object->IsA(FieldClass)) return;
	TCHAR Path[256];
	if (GLog)
		GLog->Logf(NAME_Warning, TEXT("Reference to %s dropped: it is a %s where a %s is expected"),
			Object->GetPath(nullptr, Path, 256), Object->GetClass() ? Object->GetClass()->GetName() : TEXT("None"),
			FieldClass->GetName());
	Object = nullptr;
}
