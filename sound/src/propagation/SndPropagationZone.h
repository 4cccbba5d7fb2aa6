// The propagation module's own records: zones with their nodes, polygons,
// doors and node path table, portals, and the one manager that owns them
// behind the module's lock.
#pragma once

#include "sound/SndPropagation.h"

#include <mutex>
#include <vector>

struct SNDNode
{
	float X = 0.f, Y = 0.f;
	uint32_t FirstValue = 0, SecondValue = 0;
	int32_t DoorId = APSP_NO_DOOR;
};

struct SNDPolygon
{
	int32_t Closed = 0;
	int32_t FirstNode = 0;
	int32_t NodeCount = 0;
	float MinX = 0.f, MinY = 0.f, MaxX = 0.f, MaxY = 0.f;
	// Sound lies inside it (the zone's outer walls) rather than outside (a pillar).
	bool Encloses = false;
};

struct SNDDoor
{
	int32_t NodeA = 0, NodeB = 0;
	float State = 0.f;
	int32_t OccluderId = APSP_NO_DOOR;
	uint32_t SecondValue = 0;
};

// The cell of a node pair (i <= j): the next node from i towards j, the next
// from j towards i (-2 none), and the length of the shortest in-zone path.
struct SNDPathCell
{
	int32_t NextFromFirst = APSP_NO_DOOR;
	int32_t NextFromSecond = APSP_NO_DOOR;
	float Length = APSP_NO_PATH;
};

struct SNDZone
{
	std::vector<SNDNode> Nodes;
	std::vector<SNDPolygon> Polygons;
	std::vector<SNDDoor> Doors;
	std::vector<SNDPathCell> Table;
	std::vector<SNDPortal*> Portals;
};

struct SNDPortal
{
	SNDZone* ZoneA = nullptr;
	SNDZone* ZoneB = nullptr;
	float X1 = 0.f, Y1 = 0.f, X2 = 0.f, Y2 = 0.f;
	float MidX = 0.f, MidY = 0.f;
	float FirstHeight = 0.f, SecondHeight = 0.f;
	int32_t DoorId = APSP_NO_DOOR;
	int32_t Number = 0;
};

struct SNDPortalCell
{
	float Cost = APSP_NO_PATH;
	int32_t Next = -1;
};

struct SNDPropagationManager
{
	std::recursive_mutex Lock;
	std::vector<SNDZone*> Zones;
	std::vector<SNDPortal*> Portals;
	// Rows of portal numbers; rebuilt by APSP_bBuildPortalPaths.
	std::vector<SNDPortalCell> PortalTable;
	size_t PortalTableSide = 0;
	float BendNormaliser = 3.f;
	intptr_t VolumeLine = 0;
};

// The manager while the module is up, else null.
SNDPropagationManager* SndPropagationManager();

// Zone building (SndPropagationZones.cpp): checks a description and fills a
// zone from it; false with a report when it does not hold together.
bool SndBuildZone(SNDZone& Zone, const SNDZoneDescription& Description);
size_t SndZoneTableCells(size_t NodeCount);
size_t SndZoneCellIndex(size_t NodeCount, size_t I, size_t J);

// Geometry and paths (SndPropagationPaths.cpp).
bool SndIsVisible(const SNDZone& Zone, float XA, float YA, float XB, float YB);
void SndComputeNodePathTable(SNDZone& Zone);
