// A wall of the map model is cut into pieces wherever another space's face
// crosses it; the pieces above one another form a column. A column that stands
// without a gap from its foot up to the wall's height blocks sound, and its
// lowest piece is the one flagged: the propagation module only needs the foot.
#include "MapOcclusion.h"

#include "audio/OcclusionFile.h"
#include "audio/OcclusionZones.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/World/Model.h"
#include "game/Zones/EZoneInfo.h"
#include "sound/SndPropagation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace
{
	struct FPiece
	{
		INT Surface;
		FLOAT Bottom, Top;
	};
	// Facing axis and side, the plane's place and the piece's horizontal extent.
	using FColumnKey = std::tuple<INT, INT, INT, INT, INT>;

	INT Whole(FLOAT V) { return static_cast<INT>(std::lround(V)); }
}

bool appAddFirstMapOcclusion(ULevel* Level, FString& Error)
{
	UModel* Model = Level ? Level->Model : nullptr;
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Model || !Info)
	{
		Error = TEXT("the map has no model for its acoustic zone");
		return false;
	}
	std::map<FColumnKey, std::vector<FPiece>> Columns;
	for (INT n = 0; n < Model->Nodes.Num(); ++n)
	{
		const FBspNode& Node = Model->Nodes(n);
		if (Node.Surface < 0 || Node.Surface >= Model->Surfaces.Num() || Node.VertexCount < 3) continue;
		// Walls only: upright and seen (portals and splitters are invisible).
		if (Model->Surfaces(Node.Surface).PolyFlags != 0 || std::fabs(Node.Plane.Z) > 0.5f) continue;
		const INT Axis = std::fabs(Node.Plane.X) > std::fabs(Node.Plane.Y) ? 0 : 1;
		FLOAT Low = 1e9f, High = -1e9f, Bottom = 1e9f, Top = -1e9f, At = 0.f;
		for (INT k = 0; k < Node.VertexCount; ++k)
		{
			const FVector& P = Model->NodePoint(Node, k);
			const FLOAT Along = Axis == 0 ? P.Y : P.X;
			Low = std::min(Low, Along), High = std::max(High, Along);
			Bottom = std::min(Bottom, P.Z), Top = std::max(Top, P.Z);
			At = Axis == 0 ? P.X : P.Y;
		}
		const INT Side = (Axis == 0 ? Node.Plane.X : Node.Plane.Y) > 0.f ? 1 : -1;
		Columns[{Axis, Side, Whole(At), Whole(Low), Whole(High)}].push_back({Node.Surface, Bottom, Top});
	}
	for (auto& [Key, Pieces] : Columns)
	{
		std::sort(Pieces.begin(), Pieces.end(), [](const FPiece& A, const FPiece& B) { return A.Bottom < B.Bottom; });
		bool Solid = true;
		for (size_t i = 1; i < Pieces.size(); ++i) Solid = Solid && std::fabs(Pieces[i].Bottom - Pieces[i - 1].Top) < 0.5f;
		if (Solid && Pieces.back().Top - Pieces.front().Bottom >= FirstMap::SoundWallHeight)
			Model->Surfaces(Pieces.front().Surface).PolyFlags |= PF_SoundOccluder;
	}
	// The zone portal at the ledge joins the two acoustic zones: sound crosses it
	// from one room's floor plan into the other's.
	for (FBspSurface& Surface : Model->Surfaces)
		if (Surface.PolyFlags & PF_AcousticPortal) Surface.PolyFlags |= PF_SoundOccluder;
	// Room A with the corridor is one acoustic zone, room B the other.
	for (const INT Room : {FirstMap::RoomAZone, FirstMap::RoomBZone})
	{
		AActor* Listed = Room < Model->Zones.Num() ? Model->Zones(Room).ZoneActor : nullptr;
		AEOcclusionZone* Zone = Listed ? Cast<AEOcclusionZone>(Level->SpawnActor(AEOcclusionZone::StaticClass(), NAME_None, Listed->Location,
											 FRotator(0, 0, 0)))
									   : nullptr;
		if (!Zone)
		{
			Error = Listed ? TEXT("the occlusion zone found no room") : TEXT("a room has no zone actor for its acoustic zone");
			return false;
		}
		Zone->Zones.AddItem(Listed);
	}
	return true;
}

bool appPlaceFirstMapZones(ULevel* Level, FString& Error)
{
	UModel* Model = Level ? Level->Model : nullptr;
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Model || !Info)
	{
		Error = TEXT("the map has no zones for its rooms");
		return false;
	}
	const struct
	{
		INT Zone;
		FVector At;
	} Rooms[] = {{FirstMap::RoomAZone, FirstMap::RoomAZoneAt}, {FirstMap::RoomBZone, FirstMap::RoomBZoneAt}};
	for (const auto& R : Rooms)
	{
		AEZoneInfo* Room = R.Zone < Model->Zones.Num()
			? Cast<AEZoneInfo>(Level->SpawnActor(AEZoneInfo::StaticClass(), NAME_None, R.At, FRotator(0, 0, 0)))
			: nullptr;
		if (!Room)
		{
			Error = TEXT("a room's zone actor found no room");
			return false;
		}
		// The room looks as it did while the level information stood for it.
		Room->AmbientHue = Info->AmbientHue;
		Room->AmbientSaturation = Info->AmbientSaturation;
		Room->AmbientBrightness = Info->AmbientBrightness;
		Room->bSeesSky = Info->bSeesSky;
		Room->ZoneFlags = Info->ZoneFlags;
		Room->SoundFlags = Info->SoundFlags;
		Model->Zones(R.Zone).ZoneActor = Room;
	}
	return true;
}

bool appWriteMapOcclusion(ULevel* Level, const FString& MapFile, FString& Error)
{
	// The tool has no sound engine running: the propagation module is started for the work.
	const bool Started = APSP_bCreatePropagationManager(0) == 1;
	std::vector<FAuroZoneEntry> Zones;
	const UBOOL Written = appPrecomputeSoundOcclusion(Level, appOcclusionFileName(MapFile), Zones, Error);
	appDestroyOcclusionZones(Zones);
	if (Started) APSP_DeinitSoundPropagation();
	return Written != 0;
}
