// A binary zone from outside: whatever loads stays inside the blob and the
// zone, writes back at the size it reports, loads again from what it wrote
// and answers path queries between its corners, also through portals
// joining it to its copy.
#include "sound/SndPropagation.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const bool Up = APSP_bCreatePropagationManager(0) == 1;
	if (!Up) std::abort();
	SNDZone* Zone = APSP_hLoadBinaryZone(Data, Size);
	if (!Zone) return 0;
	std::vector<uint8_t> Written(APSP_ulGetBinaryZoneSize(Zone));
	if (APSP_bWriteBinaryZone(Zone, Written.data(), static_cast<uint32_t>(Written.size())) != 1) std::abort();
	SNDZone* Again = APSP_hLoadBinaryZone(Written.data(), Written.size());
	if (!Again || APSP_ulGetBinaryZoneSize(Again) != Written.size()) std::abort();
	int32_t Nodes = 0;
	APSP_lGetZoneCounts(Zone, &Nodes, nullptr, nullptr);
	if (Nodes >= 2)
	{
		float X[2], Y[2];
		for (int i = 0; i < 2; ++i)
		{
			// The first two nodes' coordinates, as written.
			const size_t At = 48 + 16 * static_cast<size_t>(i);
			std::memcpy(&X[i], Written.data() + At, 4);
			std::memcpy(&Y[i], Written.data() + At + 4, 4);
		}
		float Length = 0.f, Obstruction = 0.f;
		SNDDoorItem Items[2];
		APSP_bQueryPath(X[0], Y[0], Zone, X[1], Y[1], Again, &Length, &Obstruction, Items, 2);
		APSP_bQueryPath(X[0], Y[0], Again, X[1], Y[1], Again, &Length, &Obstruction, Items, 2);
		if (!(Obstruction >= 0.f && Obstruction <= 1.f)) std::abort();
		// The two copies joined by portals between their first two corners: the
		// portals see the corners of a stored table's zone, and routes go round them.
		const SNDPortalCreation Ways[2] = {{Zone, Again, X[0], Y[0], X[1], Y[1], 0.f, 1.f, APSP_NO_DOOR}, {Again, Zone, X[1], Y[1], X[0], Y[0], 0.f, 1.f, APSP_NO_DOOR}};
		if (!APSP_hCreatePortal(&Ways[0]) || !APSP_hCreatePortal(&Ways[1]) || APSP_bBuildPortalPaths() != 1) std::abort();
		APSP_bQueryPath(X[1], Y[1], Zone, X[0], Y[0], Again, &Length, &Obstruction, Items, 2);
		if (!(Obstruction >= 0.f && Obstruction <= 1.f)) std::abort();
	}
	APSP_bDestroyZone(Again);
	APSP_bDestroyZone(Zone);
	return 0;
}
