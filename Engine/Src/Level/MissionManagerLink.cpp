#include "engine/Level/MissionManagerLink.h"

#include "engine/Level/LevelInfo.h"

namespace
{
	FPopDialogLine GPop = nullptr;
}

void appInstallPopDialogLine(FPopDialogLine Pop)
{
	GPop = Pop;
}

void appPopEveryDialogLine(ALevelInfo* Info)
{
	if (!Info || !GPop) return;
	// A copy: a pop may reach script, which may add or drop managers.
	const TArray<UObject*> Managers = Info->MissionManagers;
	for (UObject* M : Managers)
		if (M) GPop(M);
}
