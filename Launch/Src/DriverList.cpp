/*
 * Ranks the render devices and builds the wizard's list from them, returning the index of the
 * suggested one. Ranks come from files and configuration, so a list built before the detection has
 * run can differ from one built after it.
 */
#include "launch/DriverList.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManager.h"
#include "core/System/Folders.h"
#include "core/System/Localization.h"

// The first match decides: 3 for a detection file, 2 for flag 1 in the configuration, 1 for the
// software device, 0 for the rest, which are listed only with ShowAll.
INT appRankRenderDevice(const FRenderDeviceEntry& Entry)
{
	// This system has no Windows folder: only the program folder can hold a detection file.
	if (!Entry.DetectionFile.IsEmpty() && GFileManager &&
		GFileManager->FileSize(*(FString(appBaseDir()) + Entry.DetectionFile)) >= 0)
		return 3;
	INT Flags = 0;
	if (GConfig) GConfig->GetInt(*Entry.ObjectName, TEXT("DescFlags"), Flags);
	if (Flags & 1) return 2;
	if (Entry.ObjectName == SOFTWARE_RENDER_DEVICE) return 1;
	return 0;
}

INT appFillDriverList(const TArray<FRenderDeviceEntry>& Entries, UBOOL ShowAll, TArray<FDriverListItem>& Out)
{
	Out.Empty();
	INT Choice = -1, ChoiceRank = -1;
	for (INT i = 0; i < Entries.Num(); ++i)
	{
		FString Package, Class;
		if (!Entries(i).ObjectName.Split(TEXT("."), &Package, &Class)) continue;
		const INT Rank = appRankRenderDevice(Entries(i));
		if (Rank == 0 && !ShowAll) continue;
		FDriverListItem Item;
		Item.ClassPath = Entries(i).ObjectName;
		Item.Caption = Localize(*Class, TEXT("ClassCaption"), *Package, nullptr, 1);
		Item.Rank = Rank;
		Out.AddItem(Item);
		// Ties go to the later entry: ranks 2, 3, 3 choose index 2. The index counts listed items,
		// not entries, and stays -1 for an empty list.
		if (Rank >= ChoiceRank)
		{
			ChoiceRank = Rank;
			Choice = Out.Num() - 1;
		}
	}
	return Choice;
}
