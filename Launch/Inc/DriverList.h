// The render devices the setup wizard's driver page lists: the packages'
// render-device entries ranked by their detection file, their "DescFlags"
// and the software device, the most suitable one chosen.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

// The software device, ranked above the unknown ones.
inline constexpr const TCHAR* SOFTWARE_RENDER_DEVICE = TEXT("SoftDrv.SoftwareRenderDevice");

// One render-device entry of the packages' metadata.
struct FRenderDeviceEntry
{
	FString ObjectName;    // "Package.Class"
	FString DetectionFile; // empty when it has none
};

struct FDriverListItem
{
	FString ClassPath;
	FString Caption;
	INT Rank = 0;
};

// 3: its detection file is in the program folder; 2: "DescFlags" bit 0; 1: the software device; else 0.
INT appRankRenderDevice(const FRenderDeviceEntry& Entry);
// The listed entries (rank 0 only with ShowAll) in metadata order; the index of the
// one to select (the highest rank, the later on a tie), or -1 for an empty list.
INT appFillDriverList(const TArray<FRenderDeviceEntry>& Entries, UBOOL ShowAll, TArray<FDriverListItem>& Out);
