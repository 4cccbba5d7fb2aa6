// The propagation module's own records: zones with their nodes, polygons,
// doors and node path table, portals, and the one manager that owns them
// behind the module's lock.
#pragma once

#include "SndPropagationGeometry.h"
#include "sound/SndParameters.h"
#include "sound/SndPropagation.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct SNDNode
{
	float X = 0.f, Y = 0.f;
	uint32_t FirstValue = 0, SecondValue = 0;
	int32_t DoorId = APSP_NO_DOOR;
	// Marked by whoever finds the node useless; SndRemoveInvalidNodes drops it.
	bool Invalid = false;
};

struct SNDPolygon
{
	int32_t Closed = 0;
	int32_t FirstNode = 0;
	int32_t NodeCount = 0;
	float MinX = 0.f, MinY = 0.f, MaxX = 0.f, MaxY = 0.f;
};

// A polygon side, turned so that X1 <= X2, with its line's slope and intercept.
struct SNDEdge
{
	float X1 = 0.f, Y1 = 0.f, X2 = 0.f, Y2 = 0.f;
	float Slope = 0.f, Intercept = 0.f;
};

enum : int32_t
{
	SND_EDGE_STARTS = 0,
	SND_EDGE_PASSES = 1,
	SND_EDGE_ENDS = 2,
};

// An edge present at a slab's x: where it is there, and where the same edge
// is in the next slab (Link, for every kind but SND_EDGE_ENDS).
struct SNDEdgeEntry
{
	int32_t Link = -1;
	int32_t Edge = 0;
	int32_t Kind = SND_EDGE_STARTS;
	float Y = 0.f;
};

struct SNDVerticalEdge
{
	int32_t Edge = 0;
	float Low = 0.f, High = 0.f;
};

// One x at which an edge starts or ends: the edges there by height, and the
// vertical edges standing there by their lower end.
struct SNDEdgeSlab
{
	float X = 0.f;
	std::vector<SNDEdgeEntry> Entries;
	std::vector<SNDVerticalEdge> Verticals;
};

// The sweep over x that answers whether a segment crosses a wall: only the
// slabs the segment's x range covers are read, with the edges' heights there
// ready made. Built once with the zone and only read afterwards, by the path
// search's thread and the game's alike, so a query keeps its working values
// to itself.
struct SNDEdgeIndex
{
	std::vector<SNDEdge> Edges;
	std::vector<SNDEdgeSlab> Slabs;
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

// Every zone made gets a number of its own, so that what was found in a zone
// gone is not taken for a zone made later at the same address.
inline uint64_t SndNewZoneSerial()
{
	static std::atomic<uint64_t> Next{0};
	return ++Next;
}

struct SNDZone
{
	uint64_t Serial = SndNewZoneSerial();
	std::vector<SNDNode> Nodes;
	std::vector<SNDPolygon> Polygons;
	std::vector<SNDDoor> Doors;
	std::vector<SNDPathCell> Table;
	std::vector<SNDPortal*> Portals;
	SNDEdgeIndex EdgeIndex;
};

// A corner a point sees, with its straight distance from there.
struct SNDVisibleNode
{
	int32_t Node;
	float Distance;
};

// The corners the listener or a source saw where the search last looked
// from. Kept from pass to pass: most of them stand still, and looking again
// costs a test of every corner against the walls.
struct SNDSeenCache
{
	std::vector<SNDVisibleNode> Nodes;
	uint64_t ZoneSerial = 0;
	float X = 0.f, Y = 0.f;
	bool Valid = false;
	// How often the corners were looked for again.
	uint32_t Fills = 0;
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
	// The corners of each zone that the midpoint sees: found once when the
	// portal is made, since every route through it starts or ends there.
	std::vector<SNDVisibleNode> SeenInA, SeenInB;
};

// From one portal towards another: the length, the first portal on the way
// (-1 none) and the points from this portal's midpoint by the corners to
// that first one, ending with the far portal's midpoint.
struct SNDPortalCell
{
	float Cost = APSP_NO_PATH;
	int32_t Next = -1;
	std::vector<SNDPathPoint> Points;
};

// A door a path crosses, by its zone and its place there: the zone may go
// before the path is read again, so it is looked up when the door is read.
struct SNDDoorRef
{
	const SNDZone* Zone = nullptr;
	int32_t Index = -1;
	bool operator==(const SNDDoorRef& O) const { return Zone == O.Zone && Index == O.Index; }
};

// One way a sound arrives: its points from the source to the listener, its
// length, the doors it crosses and where the listener hears it from.
struct SNDPathResult
{
	std::vector<SNDPathPoint> Points;
	float Length = APSP_NO_PATH;
	std::vector<SNDDoorRef> Doors;
	float VirtualX = 0.f, VirtualY = 0.f, VirtualHeight = 0.f;
	float Obstruction = 0.f;
};

// What the path search found for a propagated source: the best way, a second
// way not much longer (its length APSP_NO_PATH when none), whether it goes
// through portals and how the two are blended when heard.
struct SNDSourcePaths
{
	SNDPathResult Primary, Second;
	int32_t PortalFlag = 0;
	const SNDPortal* LastPortal = nullptr;
	float Blend = 0.f;
};

// The portals a route between two zones goes through, with the in-zone
// points at its source side, between its portals and at its listener side.
struct SNDRoute
{
	float Cost = APSP_NO_PATH;
	std::vector<const SNDPortal*> Chain;
	std::vector<SNDPathPoint> SourceSide, Between, ListenerSide;
};

struct SNDSourceType
{
	SNDSourceTypeCallbacks Callbacks{};
};

enum : int32_t
{
	SND_REQUEST_PLAY = 0,
	SND_REQUEST_VOLUME = 1,
	SND_REQUEST_STOP = 2,
	SND_REQUEST_PAUSE = 3,
	SND_REQUEST_RESUME = 4,
};

// What a source does once its first path is known, in the order asked.
struct SNDRequest
{
	int32_t Kind = SND_REQUEST_PLAY;
	int32_t Id = -1;
	SndEventHandle Event = nullptr;
	int32_t First = 0, Second = 0; // the play's two values
	// A volume's: the sound the play of its id gave (-1 until it played).
	int32_t Sound = -1;
	float Volume = 0.f;
	float Fade = 0.f;
	int32_t Curve = 0;
};

struct SNDPlayed
{
	int32_t Id;
	int32_t Sound;
};

// A propagated source: the host object and kind it plays for, where the host
// says it is, what waits and what plays on it, and its paths.
struct SNDSource
{
	intptr_t Host = 0;
	SNDSourceType* Type = nullptr;
	SNDPathPoint Position;
	float Height = 0.f;
	std::deque<SNDRequest> Queue;
	std::vector<SNDPlayed> Played;
	bool ComputedThisPass = false, Moved = true, UpToDate = false;
	SNDSourcePaths Paths;
	SNDSeenCache Seen;
};

struct SNDListener
{
	SNDPathPoint Position;
	float Height = 0.f;
	// Only the thread's copy uses it, and only whoever runs the passes.
	SNDSeenCache Seen;
};

struct SNDPropagationManager
{
	// The global lock: every interface call and every copy between the
	// game's records and the thread's.
	std::recursive_mutex Lock;
	// The path search's own lock, always taken after the global one; every
	// change to zones, portals and doors takes both.
	std::recursive_mutex OwnLock;
	std::vector<SNDZone*> Zones;
	std::vector<SNDPortal*> Portals;
	// Rows of portal numbers; rebuilt by APSP_bBuildPortalPaths.
	std::vector<SNDPortalCell> PortalTable;
	size_t PortalTableSide = 0;
	float BendNormaliser = 3.f;
	intptr_t VolumeLine = 0;
	bool Enabled = true;
	// 16.16 seconds between passes.
	int32_t Period = 6553;
	uint32_t NextRequestId = 0;
	int32_t SoundType = -1;
	SNDMicroCallback Micro = nullptr;
	SNDOrientationCallback Orientation = nullptr;
	// The last timed pass: seconds searching and seconds in all (0: none timed).
	float ComputeSeconds = 0.f, PassSeconds = 0.f;
	std::vector<SNDSourceType*> Types;
	std::vector<SNDSource*> Sources;
	// The listener as the host last gave it, and the copy the thread searches from.
	SNDListener GameListener, ThreadListener;
	bool ListenerMoved = false;
	std::thread Thread;
	std::atomic<bool> Stop{false};
	std::mutex WakeLock;
	std::condition_variable Wake;

	SNDPropagationManager() = default;
	SNDPropagationManager(const SNDPropagationManager&) = delete;
	SNDPropagationManager& operator=(const SNDPropagationManager&) = delete;
	// A module the host never shut down still ends its thread before its records go.
	~SNDPropagationManager() { StopThread(); }
	void StopThread()
	{
		{
			std::lock_guard<std::mutex> Guard(WakeLock);
			Stop = true;
		}
		Wake.notify_all();
		if (Thread.joinable()) Thread.join();
	}
};

// The global lock, then the own one.
class SndZoneLocks
{
public:
	explicit SndZoneLocks(SNDPropagationManager& M) : Global(M.Lock), Own(M.OwnLock) {}

private:
	std::lock_guard<std::recursive_mutex> Global, Own;
};


// The manager while the module is up, else null.
SNDPropagationManager* SndPropagationManager();

// Zone building (SndPropagationZones.cpp): checks a description and fills a
// zone from it; false with a report when it does not hold together.
bool SndBuildZone(SNDZone& Zone, const SNDZoneDescription& Description);
// Drops the nodes marked invalid from a zone not yet linked by portals,
// moving the polygons' first nodes down and giving every door its nodes
// again; false with a report, and the zone as it was, when a node to drop is
// a door's or a polygon's corner.
bool SndRemoveInvalidNodes(SNDZone& Zone, int32_t* Removed);
// Gives each door the nodes that carry its id, the first in A, the next in B.
void SndRelinkDoorNodes(SNDZone& Zone);

// The zone's edge index (SndPropagationEdgeIndex.cpp): built from its polygons'
// sides; false when they give none or too many to index (with a report).
bool SndBuildEdgeIndex(SNDZone& Zone);
// The segment A-B crosses or touches a wall; a wall that shares an end with it does not count.
bool SndIsBlocked(const SNDEdgeIndex& Index, float XA, float YA, float XB, float YB);
// A and B hear each other straight; a zone without nodes hides nothing.
bool SndIsVisible(const SNDZone& Zone, float XA, float YA, float XB, float YB);
// A side of the polygon meets the segment other than at the segment's own ends.
bool SndPolygonCrossesSegment(const SNDZone& Zone, const SNDPolygon& Polygon, const SNDPathPoint& A, const SNDPathPoint& B);
// Every point where the segment A-B meets a polygon side of the zone, in
// polygon and side order, appended to Out (with A's zone).
void SndCrossPolygons(const SNDZone& Zone, const SNDPathPoint& A, const SNDPathPoint& B, std::vector<SNDPathPoint>& Out);

// In-zone node paths (SndPropagationNodePaths.cpp).
SNDPathPoint SndNodePoint(const SNDZone& Zone, size_t Node);
// The corners sound can bend round that the point sees, with their distances.
void SndCollectVisibleNodes(const SNDZone& Zone, float X, float Y, std::vector<SNDVisibleNode>& Out);
// The corners seen from (X, Y) in the zone: the cache's list while it was
// found there in this very zone, else looked for again and kept.
const std::vector<SNDVisibleNode>& SndSeenFrom(SNDSeenCache& Cache, const SNDZone& Zone, float X, float Y);
// The corners that a corner sees along a line both of them are tangent to.
void SndNodeNeighbours(const SNDZone& Zone, int32_t Node, std::vector<int32_t>& Out);
void SndComputeNodePathTable(SNDZone& Zone);
// A, the corners between A and B by the table, and B.
void SndAppendNodeChain(const SNDZone& Zone, int32_t A, int32_t B, std::vector<SNDPathPoint>& Out);

// The shortest way between two ends of a zone through the corners each end
// sees: the length (APSP_NO_PATH when none) and its corners from A's end to
// B's, appended to Out. With Second, the way of the next best pair of corners
// too, and its length in SecondLength (APSP_NO_PATH when none).
float SndInZonePath(const SNDZone& Zone, const std::vector<SNDVisibleNode>& FromA, const std::vector<SNDVisibleNode>& FromB,
	std::vector<SNDPathPoint>* Out, std::vector<SNDPathPoint>* Second = nullptr, float* SecondLength = nullptr);
// The same between two free points, by the corners they see now.
float SndCornerPath(const SNDZone& Zone, const SNDPathPoint& A, const SNDPathPoint& B, std::vector<SNDPathPoint>* Out,
	std::vector<SNDPathPoint>* Second = nullptr, float* SecondLength = nullptr);

// Paths (SndPropagationPaths.cpp).
// The shortest in-zone path between two free points: straight when they see
// each other, else round corners (SndCornerPath).
float SndPointPath(const SNDZone& Zone, const SNDPathPoint& A, const SNDPathPoint& B, std::vector<SNDPathPoint>* Out);
SNDPathPoint SndPortalMidpoint(const SNDPortal& Portal);
// The corners of one of its zones that the portal's midpoint sees.
const std::vector<SNDVisibleNode>& SndPortalSees(const SNDPortal& Portal, const SNDZone& Zone);
// The zone two portals share, or null.
const SNDZone* SndSharedZone(const SNDPortal& A, const SNDPortal& B);
// The best route through portals from A (in A.Zone) to B (in B.Zone) and, when
// asked, a second one less than 1.25 times as long; false without a route.
// The corners each end sees come from its cache when it has one.
bool SndFindPortalRoutes(const SNDPropagationManager& M, const SNDPathPoint& A, const SNDPathPoint& B, SNDRoute& Best, SNDRoute* Second,
	SNDSeenCache* ASeen = nullptr, SNDSeenCache* BSeen = nullptr);

// Path geometry and what a propagated source reports (SndPropagationReports.cpp).
// The point where a path from Previous to Next passes the portal.
SNDPathPoint SndPortalCrossing(const SNDPortal& Portal, const SNDPathPoint& Previous, const SNDPathPoint& Next);
// The height the listener hears the source from at the portal point Index.
float SndVirtualHeight(const SNDPortal& Portal, const std::vector<SNDPathPoint>& Points, size_t Index, float SourceHeight, float PathLength,
	float ListenerHeight);
// The obstruction of a path's bends, 0..1; the doors it crosses go to Crossed.
float SndPathObstruction(const SNDPropagationManager& M, const std::vector<SNDPathPoint>& Points, std::vector<SNDDoorRef>& Crossed);
// A door a reference names while its zone is registered, else null.
const SNDDoor* SndFindDoor(const SNDPropagationManager& M, const SNDDoorRef& Ref);
// The paths of a source heard by a listener (the thread's computation of one
// source), with their virtual positions, obstructions and doors; the corners
// the source and the listener see come from their caches when given.
void SndComputeSourcePaths(const SNDPropagationManager& M, const SNDPathPoint& Source, float SourceHeight, const SNDPathPoint& Listener,
	float ListenerHeight, SNDSourcePaths& Out, SNDSeenCache* SourceSeen = nullptr, SNDSeenCache* ListenerSeen = nullptr);
// Where the sound engine places the source: the blend of its two paths
// (written to Paths.Blend), as x, y and height.
void SndPropagatedPosition(SNDSourcePaths& Paths, float SourceHeight, float ListenerX, float ListenerY, float Out[3]);
// The occlusion block of a source: up to five doors per path, leaving out the
// source's own door (its host handle as an occluder id), then the extra
// openings the host adds (Extra holds ExtraCount pairs, at most two are read).
void SndFillOcclusion(const SNDPropagationManager& M, const SNDSourcePaths& Paths, int32_t HostHandle, const SNDDoorItem* Extra,
	int32_t ExtraCount, SndOcclusionBlock& Block);

// Two places differ for the path search: another zone, or more than half a metre along an axis.
bool SndMovedApart(const SNDPathPoint& A, const SNDPathPoint& B);
// The zone is one of the manager's.
bool SndZoneKnown(const SNDPropagationManager& M, const SNDZone* Zone);

// The sound engine's object for a source: the record's address.
inline intptr_t SndObjectOf(const SNDSource* S) { return reinterpret_cast<intptr_t>(S); }

// Sources (SndPropagationSources.cpp), under the global lock.
SNDSource* SndFindSource(const SNDPropagationManager& M, intptr_t Host, const SNDSourceType* Type);
void SndDestroyAllSources(SNDPropagationManager& M);
// A stop (a fade of 0 forgets the source: false then), pause or resume of one
// source, waiting behind what waits already or until its first path; the
// sound engine's lock is held.
bool SndStopSource(SNDPropagationManager& M, SNDSource* S, float Fade, int32_t Curve);
void SndPauseOrResumeSource(SNDPropagationManager& M, SNDSource& S, int32_t Kind, float Fade, int32_t Curve);
// A new volume for the sounds a source plays; nothing when the sound it is
// meant for no longer plays.
void SndSetPlayedVolume(const SNDPropagationManager& M, const SNDSource& S, int32_t Sound, float Volume, float Fade);
// The manager's sound-object type, made when the sound engine is up.
int32_t SndEnsureSoundType(SNDPropagationManager& M);

// The path search's passes (SndPropagationThread.cpp). Tests run the module
// without its thread and run each pass themselves.
void SndSetPropagationThreaded(bool Threaded);
bool SndPropagationThreaded();
void SndStartPropagationThread(SNDPropagationManager& M);
// One pass over the sources on the caller's thread; false while the thread runs them.
bool SndRunPropagationPass();

// What the sound engine asks of a propagated source (SndPropagationReports.cpp);
// Source is the source record's address.
void SndPropagatedSourcePosition(intptr_t Source, float* Out);
int32_t SndPropagatedSourceOcclusion(intptr_t Source, SndOcclusionBlock* Block);

// What a volumetric object holds, for the host's checks and tests (the first
// four ring emitters).
struct SNDVolumetricState
{
	int32_t Rings = 0;
	int32_t RingState[4] = {}, RingMode[4] = {};
	float RingPosition[4][3] = {};
	int32_t Scatter = 0;
	bool RingOut = false, ScatterOut = false, Paused = false;
};
bool SndVolumetricState(intptr_t Object, SNDVolumetricState& Out);
