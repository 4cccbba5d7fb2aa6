/*
 * One operator both saves and loads a level URL.
 */
#include "engine/Level/LevelURL.h"

#include "core/Base/Archive.h"

FArchive& operator<<(FArchive& Ar, FLevelURL& U)
{
	// This order is the stored layout.
	Ar << U.Protocol << U.Host << U.Map << U.Portal << U.Op << U.Port << U.Valid;
	return Ar;
}
