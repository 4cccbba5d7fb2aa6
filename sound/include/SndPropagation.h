// Sound propagation on a floor plan: zones of occluding polygons and doors,
// the portals where zones meet, the binary form in which a host keeps its
// zones, the query of the path by which sound goes from one point to another
// with the obstruction its bends give, and the propagated sources the host
// plays events on, heard from where their paths arrive. Coordinates are metres.
#pragma once

#include "sound/SndEvent.h"

#include <cstddef>
#include <cstdint>

struct SNDZone;
struct SNDPortal;
struct SNDSourceType;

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

// A zone as the module hands it back: its description and its handle.
struct SNDZoneExport
{
	SNDZoneDescription Description;
	SNDZone* Zone;
};

struct SNDPortalDescription
{
	SNDZone* ZoneA;
	SNDZone* ZoneB;
	float X1, Y1, X2, Y2;
	float FirstHeight, SecondHeight;
	int32_t DoorId;
	SNDPortal* Portal;
};

// A door a path crosses: its second value and its opening state.
struct SNDDoorItem
{
	uint32_t Value;
	float State;
};

// Openings the host adds to every path of a source (at most two are read).
struct SNDExtraOpenings
{
	int32_t Count;
	SNDDoorItem Items[2];
};
static_assert(sizeof(SNDExtraOpenings) == 20);

// The listener: its place on the floor plan, its height and its zone.
using SNDMicroCallback = void (*)(float* XY, float* Height, SNDZone** Zone);

// The host's callbacks for one kind of propagated source; the host object
// handle is what the host gave with the play. Optional slots may be null.
struct SNDSourceTypeCallbacks
{
	void (*Position)(intptr_t Host, float* XYHeight, SNDZone** Zone);
	void (*Velocity)(intptr_t Host, float* Out);
	void (*ExtraFactors)(intptr_t Host, float* PitchPanVolume);
	int32_t (*GameValue)(intptr_t Host, int32_t Index);
	int32_t (*MultiLayer)(intptr_t Host, int32_t Layer, int32_t Kind);
	int32_t (*MicroValue)(intptr_t Host, intptr_t Micro);
	int32_t (*RollOff)(intptr_t Host, float* RollOff);
	// The place the sound engine hears the source at, from where its path arrives.
	void (*Place)(intptr_t Host, float X, float Y, float Height, SNDZone* Zone, float* Out);
	int32_t (*ExtraOpenings)(intptr_t Host, SNDExtraOpenings* Out);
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
// Passes of the path search a second; returns the previous rate.
float APSP_rSetUpdateRate(float Rate);
void APSP_vEnablePropagation();
void APSP_vDisablePropagation();
// Reads the callback from the variable; null or a null callback leaves none.
void APSP_vSetMicroCallback(const SNDMicroCallback* Callback);
using SNDOrientationCallback = void (*)(float* FrontXY, float* RightXY);
void APSP_vSetOrientationCallback(const SNDOrientationCallback* Callback);
// The listener as the host last gave it; without an orientation callback it
// faces (0, 1) with (1, 0) on its right.
void APSP_vGetMicroPosition(float* X, float* Y, SNDZone** Zone);
void APSP_vGetMicroOrientation(float* FrontXY, float* RightXY);
void APSP_vSetVolumeLine(float Decibels);
float APSP_rGetVolumeLine();
// The share of the last timed pass spent searching, in percent (-1 when no
// pass was timed); the number of sources goes to Count.
float APSP_rGetStatistics(int32_t* Count);
int32_t APSP_lReserved(int32_t, int32_t);

// Zones.
SNDZone* APSP_hCreateZone(const SNDZoneDescription* Description);
int32_t APSP_bDestroyZone(SNDZone* Zone);
SNDZone* APSP_hLoadBinaryZone(const void* Blob, size_t Size);
uint32_t APSP_ulGetBinaryZoneSize(const SNDZone* Zone);
int32_t APSP_bWriteBinaryZone(const SNDZone* Zone, void* Buffer, uint32_t Size);
// The zone's items as it holds them (for the host's checks and tests).
int32_t APSP_lGetZoneCounts(const SNDZone* Zone, int32_t* Nodes, int32_t* Polygons, int32_t* Doors);
bool APSP_bGetZoneDoor(const SNDZone* Zone, int32_t Index, SNDZoneDoorItem* Out);

// Every zone and portal in the module's order, in arrays of their own (null
// and 0 when there is none) that the matching free gives back.
int32_t APSP_lGetZoneDescriptions(SNDZoneExport** Out);
void APSP_vFreeZoneDescriptions(SNDZoneExport** Out, int32_t Count);
int32_t APSP_lGetPortalDescriptions(SNDPortalDescription** Out);
void APSP_vFreePortalDescriptions(SNDPortalDescription** Out);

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

// Kinds of propagated sources.
SNDSourceType* APSP_hRegisterSourceType(const SNDSourceTypeCallbacks* Callbacks);
// Its sources are stopped and go with it.
void APSP_vUnregisterSourceType(SNDSourceType* Type);

// Propagated sources, named by host object and source type. A play returns a
// request id (from 1) or -1; before the source's first path is known the
// play waits and the next update after the path search plays it.
int32_t APSP_lPlayEvent(intptr_t Host, SNDSourceType* Type, SndEventHandle Event, int32_t Unused, int32_t Parameter1, int32_t Parameter2,
	int32_t Unused2);
// 1 while a play waits or a sound plays; -1 while the module is down.
int32_t APSP_bIsObjectPlaying(intptr_t Host, SNDSourceType* Type);
// A fade of 0 stops at once and forgets the source and what waits on it.
void APSP_vStopObject(intptr_t Host, SNDSourceType* Type, float Fade, int32_t Curve);
void APSP_vPauseObject(intptr_t Host, SNDSourceType* Type, float Fade, int32_t Curve);
void APSP_vResumeObject(intptr_t Host, SNDSourceType* Type, float Fade, int32_t Curve);
void APSP_vStopAllOfType(SNDSourceType* Type, float Fade, int32_t Curve);
void APSP_vPauseAllOfType(SNDSourceType* Type, float Fade, int32_t Curve);
void APSP_vResumeAllOfType(SNDSourceType* Type, float Fade, int32_t Curve);
void APSP_vChangeObjectVolume(intptr_t Host, SNDSourceType* Type, float Decibels, float Fade, int32_t Curve);
float APSP_rGetObjectVolume(intptr_t Host, SNDSourceType* Type);
void APSP_vSetTypeVolume(float Decibels, float Fade, int32_t Curve);
// A new volume for the sound a request id plays: after its play when that
// still waits, else at once; nothing for an id unknown.
void APSP_vSetEventVolume(int32_t Id, float Volume, float Fade);
// A request id's play: waiting or playing (1) or over (0, and forgotten).
int32_t APSP_bIsEventPlaying(int32_t Id);
// -1 for the id -1, 0 while it waits, its place while it plays, -2 when unknown.
float APSP_rGetEventPlayPosition(int32_t Id);
float APSP_rGetEventDuration(SndEventHandle Event);
// Once a host frame: waiting requests of sources with a path run, sources
// with nothing playing go.
void APSP_vUpdate();
int32_t APSP_lGetSourceCount();
// The source's path points as x, y pairs (up to Capacity); without room, their number.
int32_t APSP_lGetObjectPath(intptr_t Host, SNDSourceType* Type, float* XY, int32_t Capacity);
// The sound engine's object type every propagated source plays in; -1 while none.
int32_t APSP_lGetSoundObjectType();
