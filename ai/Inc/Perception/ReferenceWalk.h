// Natively held actor pointers handed to an archive as object references, so
// that the level's cleanup of destroyed actors clears them like stored ones.
#pragma once

#include "core/Base/Archive.h"

template <class T> void appWalkReference(FArchive& Ar, T*& Ref)
{
	UObject* Object = reinterpret_cast<UObject*>(Ref);
	Ar.SerializeObject(Object);
	Ref = reinterpret_cast<T*>(Object);
}
