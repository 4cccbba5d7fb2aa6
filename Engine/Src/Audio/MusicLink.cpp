/*
 * Passes music flag queries to one installed reader; without an actor or a reader the flags are 0
 * and the query fails.
 */
#include "engine/Audio/MusicLink.h"

namespace
{
	FMusicFlagsReader GMusicFlagsReader = nullptr;
}

FMusicFlagsReader appInstallMusicFlagsReader(FMusicFlagsReader Reader)
{
	// Handed back so that the caller can reinstall it later.
	const FMusicFlagsReader Previous = GMusicFlagsReader;
	GMusicFlagsReader = Reader;
	return Previous;
}

UBOOL appMusicFlags(const AActor* Actor, DWORD& Flags)
{
	Flags = 0;
	return Actor && GMusicFlagsReader && GMusicFlagsReader(Actor, Flags);
}
