/*
 * Holds the single event-name converter and hands it the project's table file when a map's names
 * are added or removed. The first map added creates the converter, and it lives until
 * SND_fn_vDestroyEventNameConverter.
 */
#include "SndEventNames.h"

#include "CEventNameConverter.h"
#include "sound/SndDirectories.h"
#include "sound/SndProject.h"
#include "sound/SndString.h"

#include <cstdio>
#include <cstring>

namespace
{
CEventNameConverter* GEventNameConverter = nullptr;
}

CEventNameConverter* SND_fn_pGetEventNameConverter(bool Create)
{
	if (!GEventNameConverter && Create)
		GEventNameConverter = CEventNameConverter::Create();
	return GEventNameConverter;
}

void SND_fn_vDestroyEventNameConverter()
{
	if (GEventNameConverter)
		GEventNameConverter->Destroy();
	GEventNameConverter = nullptr;
}

bool SND_fn_bGetEventTablePath(char* Out, uint32_t Size)
{
	const char* Project = SND_fn_szGetProjectName();
	if (!SND_fn_bIsProjectLoaded() || !Project || !Project[0] || Size == 0)
		return false;
	char Base[64];
	SND_fn_vStrncpy(Base, Project, sizeof Base);
	// The base name: the project's name without its extension.
	char* Dot = std::strrchr(Base, '.');
	// A dot counts as the start of an extension only when no separator follows: "game.abc" becomes
	// "game", but in "dir.x\game" the dot belongs to the folder and stays.
	if (Dot && !std::strpbrk(Dot, "\\/"))
		*Dot = 0;
	char Name[80];
	std::snprintf(Name, sizeof Name, "%s.ET%c", Base, SND_C_PLATFORM_CHARACTER);
	SND_fn_vResolveFileName(Name, Out, Size);
	return Out[0] != 0;
}

void SND_fn_vAddMapEventNames(const char* MapName)
{
	char Path[256];
	if (!SND_fn_bHasEventNames() || !SND_fn_bGetEventTablePath(Path, sizeof Path))
		return;
	if (CEventNameConverter* C = SND_fn_pGetEventNameConverter(true))
		C->AddMapEvents(MapName, Path);
}

void SND_fn_vRemoveMapEventNames(const char* MapName)
{
	char Path[256];
	// Asks without creating: when no converter exists, there are no names to take out.
	CEventNameConverter* C = SND_fn_pGetEventNameConverter(false);
	if (C && SND_fn_bGetEventTablePath(Path, sizeof Path))
		C->RemoveMapEvents(MapName, Path);
}
