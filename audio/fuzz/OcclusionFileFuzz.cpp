// The occlusion file from the map folder: any bytes read to a fault or to the
// end, never past it; what was read writes back to a prefix of the input.
// Each zone record's data goes to the propagation module's binary zone reader:
// a zone it accepts writes back to as many bytes, less the doors it dropped,
// and answers a path query.
#include "audio/OcclusionFile.h"
#include "sound/SndPropagation.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const bool Up = APSP_bCreatePropagationManager(0) == 1;
	(void)Up;
	const FOcclusionFile File = appReadOcclusionFile(Data, Size);
	if (File.Fault.IsEmpty() && File.SawSeparator)
	{
		const std::vector<uint8_t> Again = appWriteOcclusionFile(File);
		// Zero characters in names are dropped on reading, so only the length can be compared.
		if (Again.size() > Size) std::abort();
	}
	for (const FOcclusionZoneRecord& Zone : File.Zones)
	{
		SNDZone* Loaded = APSP_hLoadBinaryZone(Zone.Data.data(), Zone.Data.size());
		if (!Loaded) continue;
		// Doors from a node to itself are dropped on loading: 20 bytes each.
		uint32_t StoredDoors = 0;
		std::memcpy(&StoredDoors, Zone.Data.data() + 32, 4);
		int32_t Kept = 0;
		APSP_lGetZoneCounts(Loaded, nullptr, nullptr, &Kept);
		if (Kept < 0 || static_cast<uint32_t>(Kept) > StoredDoors) std::abort();
		const size_t Expected = Zone.Data.size() - 20 * (static_cast<size_t>(StoredDoors) - static_cast<size_t>(Kept));
		if (APSP_ulGetBinaryZoneSize(Loaded) != Expected) std::abort();
		std::vector<uint8_t> Written(Expected);
		if (!APSP_bWriteBinaryZone(Loaded, Written.data(), static_cast<uint32_t>(Written.size()))) std::abort();
		float Length = 0.f, Obstruction = 0.f;
		SNDDoorItem Doors[4];
		APSP_bQueryPath(0.5f, 0.5f, Loaded, 3.f, 2.f, Loaded, &Length, &Obstruction, Doors, 4);
		if (Obstruction < 0.f || Obstruction > 1.f) std::abort();
		APSP_bDestroyZone(Loaded);
	}
	return 0;
}
