// The acoustic zones of a map: the occlusion-zone actor that names the engine
// zones forming one of them, the floor plan of each zone worked out from the
// level's sound-blocking walls, and the whole precomputation that hands each
// zone to the propagation module and writes the map's occlusion file.
#pragma once

#include "engine/Level/Actor.h"
#include "core/Base/Strings.h"

#include <vector>

class ULevel;
struct SNDZone;

// The engine zones (their zone information actors; the level information
// actor stands for a zone without one) that form one acoustic zone.
class AEOcclusionZone : public AActor
{
	DECLARE_CLASS(AEOcclusionZone, AActor, 0, Tessera)
	void StaticConstructor();

	TArray<AActor*> Zones;

	UBOOL ListsZone(const UObject* ZoneObject) const;
	const TArray<AActor*>* GetGroupedZones() const override { return &Zones; }
};

// Poly flags of the BSP surfaces that take part.
enum : DWORD
{
	PF_SoundOccluder = 0x20000000,
	PF_AcousticPortal = 0x04000000,
};

// Floor-plan records in engine units (the propagation module takes metres).
struct FOcclusionVertex
{
	FLOAT X = 0.f, Y = 0.f;
	INT Material = 0;
};
struct FOcclusionPolygon
{
	INT Kind = 0; // 1 closed polygon, 0 open polyline
	INT First = 0;
	INT Count = 0;
};
struct FOcclusionOpening
{
	INT A = -1, B = -1;
	FLOAT Openness = 0.f;
	INT OccluderId = 0;
	INT Material = 0;
};
struct FOcclusionZoneDescription
{
	std::vector<FOcclusionVertex> Vertices;
	std::vector<FOcclusionPolygon> Polygons;
	std::vector<FOcclusionOpening> Openings;
};
struct FOcclusionSegment
{
	FVector A, B;
	INT Material = 0;
};

// The foot of one sound-blocking wall surface: its node polygons (points in
// engine units) give segments along the floor where the wall stands,
// appended to Out. Holes and hanging walls follow their two flags.
void appWallSegments(const std::vector<std::vector<FVector>>& NodePolygons, UBOOL Holes, UBOOL Hanging, INT Material,
	std::vector<FOcclusionSegment>& Out);
// Joins the segments into closed polygons and open polylines (an open one
// reaches 5 units further at each end) and appends them to Zone.
void appChainSegments(std::vector<FOcclusionSegment> Segments, FOcclusionZoneDescription& Zone);
// The floor plan of one occlusion-zone actor from the level's walls.
FOcclusionZoneDescription appDescribeOcclusionZone(ULevel* Level, const AEOcclusionZone* Zone);
// The level's doors and hatches (actors with the dynamic-occluder bit), in actor order.
std::vector<AActor*> appDynamicOccluders(ULevel* Level);
// The propagation module's zone of a description (metres); null when it refuses it.
SNDZone* appCreatePropagationZone(const FOcclusionZoneDescription& Zone);

// An acoustic zone as the audio subsystem keeps it.
struct FAuroZoneEntry
{
	UObject* ZoneObject = nullptr;
	SNDZone* Zone = nullptr;
};

// Makes the default zone and one zone per occlusion-zone actor of the level
// (the propagation module must be up), then writes them to OcclusionFile
// (atomically); false with Error when the file could not be written (the
// zones are made all the same).
UBOOL appPrecomputeSoundOcclusion(ULevel* Level, const FString& OcclusionFile, std::vector<FAuroZoneEntry>& ZoneMap, FString& Error);
// Frees the zones of the list in the propagation module and empties it.
void appDestroyOcclusionZones(std::vector<FAuroZoneEntry>& ZoneMap);
// Makes the propagation module's portals of the level's acoustic portals
// (surfaces that both block sound and join two acoustic zones); the count made.
INT appBuildZoneOpenings(ULevel* Level, const std::vector<FAuroZoneEntry>& ZoneMap);
// Reads an occlusion file's bytes into zones of the level: a record whose
// object is not in the level or whose zone does not load ends the zones.
void appLoadOcclusionZones(ULevel* Level, const uint8_t* Bytes, size_t Size, std::vector<FAuroZoneEntry>& ZoneMap, FString& Fault);
