// Sound propagation on a floor plan: zones of occluding polygons and doors,
// the portals where zones meet, the binary form in which a host keeps its
// zones, and the query of the path by which sound goes from one point to
// another with the obstruction its bends give. Coordinates are metres.
#pragma once

#include <cstddef>
#include <cstdint>

struct SNDZone;
struct SNDPortal;

// The items of a zone description, as the binary zone stores them.
struct SNDZoneNodeItem
{
	float X;
	float Y;
	uint32_t FirstValue;
	uint32_t SecondValue;
};
static_assert(sizeof(SNDZoneNodeItem) == 16);

struct SNDZonePolygonItem
{
	int32_t Closed; // 0 open polyline, else closed polygon
	int32_t FirstNode;
	int32_t NodeCount;
};
static_assert(sizeof(SNDZonePolygonItem) == 12);

struct SNDZoneDoorItem
{
	int32_t NodeA;
	int32_t NodeB;
	float State; // 0 closed .. 1 open
	int32_t OccluderId;
	uint32_t SecondValue;
};
static_assert(sizeof(SNDZoneDoorItem) == 20);

struct SNDZoneDescription
{
	int32_t NodeCount;
	const SNDZoneNodeItem* Nodes;
	int32_t PolygonCount;
	const SNDZonePolygonItem* Polygons;
	int32_t DoorCount;
	const SNDZoneDoorItem* Doors;
};

struct SNDPortalCreation
{
	SNDZone* ZoneA;
	SNDZone* ZoneB;
	float X1, Y1, X2, Y2;
	float FirstHeight, SecondHeight;
	int32_t DoorId; // -2 none
};

// A door a path crosses: its second value and its opening state.
struct SNDDoorItem
{
	uint32_t Value;
	float State;
};

constexpr int32_t APSP_INVALID_DYN_OCC_ID = -1;
constexpr int32_t APSP_NO_DOOR = -2;
constexpr float APSP_NO_PATH = 1e30f;
constexpr uint32_t APSP_BINARY_ZONE_MAGIC = 0x0047464Au;
constexpr uint32_t APSP_BINARY_ZONE_HEADER = 48;
// No zone holds more nodes: the node path table grows with their square.
constexpr int32_t APSP_MAX_ZONE_NODES = 2048;
// No floor plan reaches further from its origin, in metres.
constexpr float APSP_MAX_COORDINATE = 1e6f;

// Start and stop; every call below fails while the module is down.
int32_t APSP_bCreatePropagationManager(intptr_t VolumeLine);
void APSP_DeinitSoundPropagation();
bool APSP_bIsPropagationUp();
// Stored as angle / 180; returns the previous normaliser x 180.
float APSP_rSetMaxBendAngle(float Degrees);

// Zones.
SNDZone* APSP_hCreateZone(const SNDZoneDescription* Description);
int32_t APSP_bDestroyZone(SNDZone* Zone);
SNDZone* APSP_hLoadBinaryZone(const void* Blob, size_t Size);
uint32_t APSP_ulGetBinaryZoneSize(const SNDZone* Zone);
int32_t APSP_bWriteBinaryZone(const SNDZone* Zone, void* Buffer, uint32_t Size);
// The zone's items as it holds them (for the host's checks and tests).
int32_t APSP_lGetZoneCounts(const SNDZone* Zone, int32_t* Nodes, int32_t* Polygons, int32_t* Doors);
bool APSP_bGetZoneDoor(const SNDZone* Zone, int32_t Index, SNDZoneDoorItem* Out);

// Portals between zones.
SNDPortal* APSP_hCreatePortal(const SNDPortalCreation* Creation);
int32_t APSP_bDestroyPortal(SNDPortal* Portal);
int32_t APSP_bBuildPortalPaths();

// Doors by their dynamic-occluder id.
void APSP_vSetDynamicOpeningState(SNDZone* Zone, int32_t OccluderId, float State);
int32_t APSP_bChangeDynamicOccluderId(int32_t OldId, int32_t NewId);

// The path from point A in zone A to point B in zone B: its length, the
// obstruction its bends give (0..1) and the doors it crosses (up to
// ItemCount). 0 with the length APSP_NO_PATH when none exists.
int32_t APSP_bQueryPath(float XA, float YA, SNDZone* ZoneA, float XB, float YB, SNDZone* ZoneB, float* Length,
	float* Obstruction, SNDDoorItem* Items, int32_t ItemCount);
