// Fuzz entry of the 3D level map's stored form: the bytes are what a map or a
// saved game holds after the map system's reflected fields, then the beacon's.
// Both must be read whole or refused whole, whatever their counts and indices,
// and what came back opens, steps and shows its rooms without a fault.
#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"
#include "menus/E3DBeacon.h"
#include "menus/E3DMapSystem.h"
#include "platform/win32/Win32Layer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
	plat::BoxAnswer Quiet(const char16_t*, const char16_t*, plat::BoxType) { return plat::BoxAnswer::Ok; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static bool Ready = false;
	if (!Ready)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		plat::SetDialogHook(&Quiet);
		Ready = true;
	}
	AE3DMapSystem* Map = static_cast<AE3DMapSystem*>(UObject::ConstructObject(AE3DMapSystem::StaticClass(), GTransientPackage));
	AE3DBeacon* Beacon = static_cast<AE3DBeacon*>(UObject::ConstructObject(AE3DBeacon::StaticClass(), GTransientPackage));
	FMemoryReader Reader(Data, static_cast<INT>(Size < 65536 ? Size : 65536));
	Map->SerializeMap(Reader);
	if (Reader.IsError() && (Map->Rooms.Num() || Map->Groups.Num() || Map->RoomOrderIndices.Num())) std::abort();
	if (!Reader.IsError()) Beacon->SerializeMotion(Reader);
	for (INT r = 0; r < Map->Rooms.Num(); ++r)
		for (INT a = 0; a < Map->Rooms(r).AdjacentRooms.Num(); ++a)
			if (!Map->Rooms.IsValidIndex(Map->Rooms(r).AdjacentRooms(a))) std::abort();
	for (INT i = 0; i < Map->RoomOrderIndices.Num(); ++i)
		if (!Map->Rooms.IsValidIndex(Map->RoomOrderIndices(i))) std::abort();
	// Whatever came back is opened, stepped through and shown without a controller.
	Map->SetActive(nullptr, 1);
	for (BYTE Mode = 0; Mode < 3; ++Mode)
	{
		Map->SetVisibilityMode(Mode);
		Map->CycleSelectedRoom();
		Map->UpdateRoomMaterials();
		Map->UpdateRoomVisibility();
	}
	if (Map->Rooms.Num()) Map->RevealRoom(Map->Rooms(0).Name, 1);
	if (Map->Groups.Num()) Map->ShowMapGroup(Map->Groups(0).Name, 1);
	Map->SetActive(nullptr, 0);
	// What was read is written again without fault.
	FBufferArchive Writer;
	Map->SerializeMap(Writer);
	Beacon->SerializeMotion(Writer);
	delete Beacon;
	delete Map;
	return 0;
}
