// The occlusion file as a level loads it: any bytes are read against a small
// level (its information actor, an occlusion-zone actor, two doors and a
// doorway between two acoustic zones), so that the zone records find their
// objects, the occluder records remap the doors' ids and the doorway becomes
// openings. Whatever loads must answer a path query and let go of its zones.
#include "audio/OcclusionZones.h"
#include "core/Base/Names.h"
#include "engine/Audio/ActorSound.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/StartUp.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"
#include "sound/SndPropagation.h"

#include <cstdlib>
#include <vector>

namespace
{
	template <class T> T* Make(const TCHAR* Name)
	{
		return static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage, FName(Name)));
	}

	// The names the seeds' records use.
	ULevel* MakeLevel()
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		ULevel* Level = Make<ULevel>(TEXT("FuzzLevel"));
		ALevelInfo* Info = Make<ALevelInfo>(TEXT("LevelInfo0"));
		Info->Level = Level;
		Level->Actors.AddItem(Info);
		AEOcclusionZone* Zone = Make<AEOcclusionZone>(TEXT("AEOcclusionZone0"));
		Level->Actors.AddItem(Zone);
		// Doors the file's second section names; they stand in the doorway the openings look for.
		for (const TCHAR* Name : {TEXT("Door0"), TEXT("Door1")})
		{
			AActor* Door = Make<AActor>(Name);
			Door->ActorFlags4 |= AF4_DynamicOccluder;
			Door->Region.Zone = Zone;
			Door->Location = FVector(500, 500, 100);
			Level->Actors.AddItem(Door);
		}
		// Zone 1 is the occlusion-zone actor's; zone 0 falls to the level information actor.
		UModel* Model = Make<UModel>(TEXT("FuzzModel"));
		Level->Model = Model;
		Model->Zones.AddItem(FZoneProperties());
		Model->Zones.AddItem(FZoneProperties());
		Model->Zones(1).ZoneActor = Zone;
		Zone->Zones.AddItem(Zone);
		// A doorway in a sound-blocking wall between the two.
		FBspSurface Surface;
		Surface.PolyFlags = PF_SoundOccluder | PF_AcousticPortal;
		FBspNode Node;
		Node.Surface = Model->Surfaces.AddItem(Surface);
		Node.FirstVertex = 0;
		Node.VertexCount = 4;
		Node.FrontZone = 0;
		Node.BackZone = 1;
		for (const FVector& P : {FVector(500, 400, 0), FVector(500, 600, 0), FVector(500, 600, 200), FVector(500, 400, 200)})
		{
			FBspVertex V;
			V.Point = Model->Points.AddItem(P);
			Model->Vertices.AddItem(V);
		}
		Model->Nodes.AddItem(Node);
		return Level;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static ULevel* Level = MakeLevel();
	static const bool Up = APSP_bCreatePropagationManager(0) == 1;
	if (!Up) std::abort();
	std::vector<FAuroZoneEntry> ZoneMap;
	FString Fault;
	appLoadOcclusionZones(Level, Data, Size, ZoneMap, Fault);
	for (const FAuroZoneEntry& E : ZoneMap)
	{
		if (!E.ZoneObject || !E.Zone) std::abort();
		float Length = 0.f, Obstruction = 0.f;
		SNDDoorItem Doors[4];
		APSP_bQueryPath(0.5f, 0.5f, E.Zone, 9.5f, 5.f, ZoneMap[0].Zone, &Length, &Obstruction, Doors, 4);
		if (Obstruction < 0.f || Obstruction > 1.f) std::abort();
	}
	appDestroyOcclusionZones(ZoneMap);
	return 0;
}
