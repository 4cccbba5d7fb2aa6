// Zones: built from a description the host computed or from the binary form
// it stored, sized and written back, destroyed; doors by their occluder id.
#include "SndPropagationZone.h"

#include "sound/SndCore.h"
#include "sound/SndProject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
	void Report(const char* Text) { SND_fn_vDisplayError(SND_ERR_FATAL, Text); }

	constexpr int64_t MAX_ZONE_SIDES = 4 * int64_t(APSP_MAX_ZONE_NODES);

	uint32_t Word(const uint8_t* Bytes, size_t Offset)
	{
		uint32_t V;
		std::memcpy(&V, Bytes + Offset, 4);
		return V;
	}
	void PutWord(uint8_t* Bytes, size_t Offset, uint32_t V) { std::memcpy(Bytes + Offset, &V, 4); }

	void EngineVersion(uint32_t& Major, uint32_t& Minor)
	{
		const uint32_t Packed = SND_fn_ulParseEngineVersion("18.18.0");
		Major = Packed >> 16;
		Minor = Packed & 0xFFFFu;
	}

	void Bound(const SNDZone& Zone, SNDPolygon& P)
	{
		P.MinX = P.MaxX = Zone.Nodes[static_cast<size_t>(P.FirstNode)].X;
		P.MinY = P.MaxY = Zone.Nodes[static_cast<size_t>(P.FirstNode)].Y;
		for (int32_t k = 0; k < P.NodeCount; ++k)
		{
			const SNDNode& N = Zone.Nodes[static_cast<size_t>(P.FirstNode + k)];
			P.MinX = std::min(P.MinX, N.X), P.MaxX = std::max(P.MaxX, N.X);
			P.MinY = std::min(P.MinY, N.Y), P.MaxY = std::max(P.MaxY, N.Y);
		}
	}

	// A door between a node and itself opens nothing: it goes, and the data's
	// owner is told. A corner on a straight line between its neighbours would
	// let sight slip along the wall: it is moved off the line a little.
	// A door opens between two different nodes; the others go, the nodes
	// keep only the ids of doors that stay, and the data's owner is told.
	void RemoveInvalidDoors(SNDZone& Zone)
	{
		const size_t Before = Zone.Doors.size();
		Zone.Doors.erase(std::remove_if(Zone.Doors.begin(), Zone.Doors.end(),
							 [](const SNDDoor& D) { return D.NodeA < 0 || D.NodeB < 0 || D.NodeA == D.NodeB; }),
			Zone.Doors.end());
		if (Zone.Doors.size() == Before) return;
		for (SNDNode& N : Zone.Nodes) N.DoorId = APSP_NO_DOOR;
		for (const SNDDoor& D : Zone.Doors)
			Zone.Nodes[static_cast<size_t>(D.NodeA)].DoorId = Zone.Nodes[static_cast<size_t>(D.NodeB)].DoorId = D.OccluderId;
		char Text[160];
		std::snprintf(Text, sizeof Text,
			"<SNDZone::ValidDataIntegrity> There is %d invalid Dynamic Opening (doors). We removed them! Please update your data.",
			static_cast<int>(Before - Zone.Doors.size()));
		SND_fn_vDisplayError(SND_ERR_WARNING, Text);
	}

	void ValidDataIntegrity(SNDZone& Zone)
	{
		RemoveInvalidDoors(Zone);
		for (const SNDPolygon& P : Zone.Polygons)
		{
			const int32_t Steps = P.Closed ? P.NodeCount + 1 : P.NodeCount - 1;
			const auto At = [&](int32_t k) -> SNDNode& { return Zone.Nodes[static_cast<size_t>(P.FirstNode + k % P.NodeCount)]; };
			for (int32_t k = 1; k < Steps; ++k)
			{
				const SNDNode &A = At(k - 1), &Q = At(k + 1);
				SNDNode& Shared = At(k);
				const bool BothVertical = A.X == Shared.X && Shared.X == Q.X;
				const float Turn = (Shared.X - A.X) * (Q.Y - Shared.Y) - (Shared.Y - A.Y) * (Q.X - Shared.X);
				if (!BothVertical && std::fabs(Turn) > 0.00001f) continue;
				const float OldX = Shared.X;
				Shared.X += Shared.Y < Q.Y ? -0.005f : 0.005f;
				Shared.Y += OldX > Q.X ? -0.005f : 0.005f;
			}
		}
	}
}

bool SndBuildZone(SNDZone& Zone, const SNDZoneDescription& D)
{
	if (D.NodeCount < 0 || D.PolygonCount < 0 || D.DoorCount < 0 || (D.NodeCount && !D.Nodes) ||
		(D.PolygonCount && !D.Polygons) || (D.DoorCount && !D.Doors))
	{
		Report("The zone description has invalid counts");
		return false;
	}
	if (D.NodeCount > APSP_MAX_ZONE_NODES)
	{
		Report("The zone description has too many nodes");
		return false;
	}
	Zone.Nodes.assign(static_cast<size_t>(D.NodeCount), SNDNode());
	for (int32_t i = 0; i < D.NodeCount; ++i)
	{
		const SNDZoneNodeItem& Item = D.Nodes[i];
		if (!std::isfinite(Item.X) || !std::isfinite(Item.Y))
		{
			Report("A node of the zone description is not a number");
			return false;
		}
		// Lengths and turns are squares of coordinate differences: far-off
		// corners would overflow them.
		if (std::fabs(Item.X) > APSP_MAX_COORDINATE || std::fabs(Item.Y) > APSP_MAX_COORDINATE)
		{
			Report("A node of the zone description lies outside the floor plan");
			return false;
		}
		Zone.Nodes[static_cast<size_t>(i)] = {Item.X, Item.Y, Item.FirstValue, Item.SecondValue, APSP_NO_DOOR};
	}
	Zone.Doors.clear();
	for (int32_t i = 0; i < D.DoorCount; ++i)
	{
		const SNDZoneDoorItem& Item = D.Doors[i];
		if (Item.OccluderId == APSP_INVALID_DYN_OCC_ID)
		{
			Report("-1 (APSP_INVALID_DYN_OCC_ID) is a reserved Handle for dynamic occluder Id");
			return false;
		}
		if (static_cast<uint32_t>(Item.NodeA) >= static_cast<uint32_t>(D.NodeCount) ||
			static_cast<uint32_t>(Item.NodeB) >= static_cast<uint32_t>(D.NodeCount))
		{
			Report("A door is connected to an invalid node");
			return false;
		}
		Zone.Doors.push_back({Item.NodeA, Item.NodeB, Item.State, Item.OccluderId, Item.SecondValue});
		Zone.Nodes[static_cast<size_t>(Item.NodeA)].DoorId = Item.OccluderId;
		Zone.Nodes[static_cast<size_t>(Item.NodeB)].DoorId = Item.OccluderId;
	}
	Zone.Polygons.clear();
	if (D.PolygonCount && !D.NodeCount)
	{
		SND_fn_vDisplayError(SND_ERR_ALLOC, "Not enought memory for creating new Zone");
		return false;
	}
	int64_t Sides = 0;
	for (int32_t i = 0; i < D.PolygonCount; ++i)
	{
		const SNDZonePolygonItem& Item = D.Polygons[i];
		// A polygon needs two corners, all of them in the node array.
		if (Item.NodeCount < 2 || Item.FirstNode < 0 || Item.FirstNode > D.NodeCount - Item.NodeCount)
		{
			Report("A polygon of the zone description lies outside its nodes");
			return false;
		}
		// Polygons may share corners, but not without end: every side is indexed.
		Sides += Item.NodeCount;
		if (Sides > MAX_ZONE_SIDES)
		{
			Report("The zone description's polygons have too many sides");
			return false;
		}
		SNDPolygon P;
		P.Closed = Item.Closed;
		P.FirstNode = Item.FirstNode;
		P.NodeCount = Item.NodeCount;
		Zone.Polygons.push_back(P);
	}
	ValidDataIntegrity(Zone);
	for (SNDPolygon& P : Zone.Polygons) Bound(Zone, P);
	Zone.Table.assign(SndZoneTableCells(Zone.Nodes.size()), SNDPathCell());
	return SndBuildEdgeIndex(Zone);
}

void SndRelinkDoorNodes(SNDZone& Zone)
{
	for (SNDDoor& D : Zone.Doors) D.NodeA = D.NodeB = -1;
	for (size_t i = 0; i < Zone.Nodes.size(); ++i)
	{
		if (Zone.Nodes[i].DoorId == APSP_NO_DOOR) continue;
		for (SNDDoor& D : Zone.Doors)
		{
			if (D.OccluderId != Zone.Nodes[i].DoorId) continue;
			int32_t& Link = D.NodeA < 0 ? D.NodeA : D.NodeB;
			if (Link < 0) Link = static_cast<int32_t>(i);
		}
	}
}

bool SndRemoveInvalidNodes(SNDZone& Zone, int32_t* Removed)
{
	if (Removed) *Removed = 0;
	// Portals and the path table name nodes by their places.
	if (!Zone.Portals.empty())
	{
		Report("The nodes of a zone linked by portals cannot be removed");
		return false;
	}
	std::vector<int32_t> DroppedBefore(Zone.Nodes.size() + 1, 0);
	for (size_t i = 0; i < Zone.Nodes.size(); ++i)
	{
		const SNDNode& N = Zone.Nodes[i];
		DroppedBefore[i + 1] = DroppedBefore[i] + (N.Invalid ? 1 : 0);
		if (!N.Invalid) continue;
		if (N.DoorId != APSP_NO_DOOR)
		{
			SND_fn_vDisplayError(SND_ERR_ALLOC,
				"SNDZone::RemInvNode_GetNewNodeList> A usefull node is linked to a door !! Cannot remove it and cannot continue.");
			return false;
		}
		// A polygon's corners are consecutive nodes: without one of them the
		// polygon would take its neighbour's corner for its own.
		for (const SNDPolygon& P : Zone.Polygons)
			if (static_cast<int64_t>(i) >= P.FirstNode && static_cast<int64_t>(i) < int64_t(P.FirstNode) + P.NodeCount)
			{
				Report("A node to remove is a corner of a wall");
				return false;
			}
	}
	const int32_t Dropped = DroppedBefore.back();
	if (Dropped == 0) return true;
	std::vector<SNDNode> Kept;
	Kept.reserve(Zone.Nodes.size() - static_cast<size_t>(Dropped));
	for (const SNDNode& N : Zone.Nodes)
		if (!N.Invalid) Kept.push_back(N);
	for (SNDPolygon& P : Zone.Polygons) P.FirstNode -= DroppedBefore[static_cast<size_t>(P.FirstNode)];
	Zone.Nodes.swap(Kept);
	if (Removed) *Removed = Dropped;
	SndRelinkDoorNodes(Zone);
	RemoveInvalidDoors(Zone);
	if (!SndBuildEdgeIndex(Zone)) return false;
	SndComputeNodePathTable(Zone);
	return true;
}

SNDZone* APSP_hCreateZone(const SNDZoneDescription* Description)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M || !Description) return nullptr;
	SndZoneLocks Guard(*M);
	SNDZone* Zone = new SNDZone;
	if (!SndBuildZone(*Zone, *Description))
	{
		delete Zone;
		return nullptr;
	}
	SndComputeNodePathTable(*Zone);
	M->Zones.push_back(Zone);
	return Zone;
}

int32_t APSP_bDestroyZone(SNDZone* Zone)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0;
	SndZoneLocks Guard(*M);
	const auto Found = std::find(M->Zones.begin(), M->Zones.end(), Zone);
	if (Found == M->Zones.end()) return 0;
	// Portals cannot outlive a zone they join.
	for (size_t i = 0; i < M->Portals.size();)
	{
		SNDPortal* P = M->Portals[i];
		if (P->ZoneA == Zone || P->ZoneB == Zone)
			APSP_bDestroyPortal(P);
		else
			++i;
	}
	M->Zones.erase(Found);
	// Sources and the listener standing in it stand nowhere until the host says again.
	for (SNDSource* S : M->Sources)
		if (S->Position.Zone == Zone) S->Position.Zone = nullptr, S->UpToDate = false;
	for (SNDListener* L : {&M->GameListener, &M->ThreadListener})
		if (L->Position.Zone == Zone) L->Position.Zone = nullptr;
	delete Zone;
	return 1;
}

SNDZone* APSP_hLoadBinaryZone(const void* Blob, size_t Size)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return nullptr;
	const uint8_t* Bytes = static_cast<const uint8_t*>(Blob);
	if (!Bytes || Size < APSP_BINARY_ZONE_HEADER)
	{
		Report("The binary zone have not a valid size");
		return nullptr;
	}
	const uint64_t Nodes = Word(Bytes, 16), Polygons = Word(Bytes, 24), Doors = Word(Bytes, 32), Cells = Word(Bytes, 40);
	const uint64_t Expected = APSP_BINARY_ZONE_HEADER + 16 * Nodes + 12 * Polygons + 20 * Doors + 12 * Cells;
	if (Expected != Size)
	{
		Report("The binary zone have not a valid size");
		return nullptr;
	}
	if (Word(Bytes, 0) != APSP_BINARY_ZONE_MAGIC)
	{
		Report("This is not a valide Binary zone description");
		return nullptr;
	}
	uint32_t Major, Minor;
	EngineVersion(Major, Minor);
	if (Word(Bytes, 4) != Major || Word(Bytes, 8) != Minor)
	{
		Report("The version of the sound engine is not compatible with this binary file");
		return nullptr;
	}
	// The offsets are not trusted: each array must lie inside the blob, and the
	// table must be the one its node count gives.
	const uint64_t NodeAt = Word(Bytes, 20), PolygonAt = Word(Bytes, 28), DoorAt = Word(Bytes, 36), CellAt = Word(Bytes, 44);
	const auto Inside = [Size](uint64_t At, uint64_t Length) { return At >= APSP_BINARY_ZONE_HEADER && At <= Size && Length <= Size - At; };
	if (!Inside(NodeAt, 16 * Nodes) || !Inside(PolygonAt, 12 * Polygons) || !Inside(DoorAt, 20 * Doors) || !Inside(CellAt, 12 * Cells) ||
		Nodes > static_cast<uint64_t>(APSP_MAX_ZONE_NODES) || Cells != SndZoneTableCells(static_cast<size_t>(Nodes)) ||
		Polygons > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) || Doors > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
	{
		Report("The binary zone's arrays do not lie inside it");
		return nullptr;
	}
	// Copies: the blob need not be aligned for the items.
	std::vector<SNDZoneNodeItem> NodeItems(static_cast<size_t>(Nodes));
	std::vector<SNDZonePolygonItem> PolygonItems(static_cast<size_t>(Polygons));
	std::vector<SNDZoneDoorItem> DoorItems(static_cast<size_t>(Doors));
	if (Nodes) std::memcpy(NodeItems.data(), Bytes + NodeAt, 16 * Nodes);
	if (Polygons) std::memcpy(PolygonItems.data(), Bytes + PolygonAt, 12 * Polygons);
	if (Doors) std::memcpy(DoorItems.data(), Bytes + DoorAt, 20 * Doors);
	const SNDZoneDescription D = {static_cast<int32_t>(Nodes), NodeItems.data(), static_cast<int32_t>(Polygons), PolygonItems.data(),
		static_cast<int32_t>(Doors), DoorItems.data()};
	SndZoneLocks Guard(*M);
	SNDZone* Zone = new SNDZone;
	if (!SndBuildZone(*Zone, D))
	{
		delete Zone;
		return nullptr;
	}
	for (size_t c = 0; c < Zone->Table.size(); ++c)
	{
		const size_t At = static_cast<size_t>(CellAt) + 12 * c;
		SNDPathCell& Cell = Zone->Table[c];
		Cell.NextFromFirst = static_cast<int32_t>(Word(Bytes, At));
		Cell.NextFromSecond = static_cast<int32_t>(Word(Bytes, At + 4));
		std::memcpy(&Cell.Length, Bytes + At + 8, 4);
		// A next node outside the zone would send a walk out of its nodes.
		const int32_t N = static_cast<int32_t>(Nodes);
		if (Cell.NextFromFirst < APSP_NO_DOOR || Cell.NextFromFirst >= N) Cell.NextFromFirst = APSP_NO_DOOR;
		if (Cell.NextFromSecond < APSP_NO_DOOR || Cell.NextFromSecond >= N) Cell.NextFromSecond = APSP_NO_DOOR;
		if (Cell.NextFromFirst == -1) Cell.NextFromFirst = APSP_NO_DOOR;
		if (Cell.NextFromSecond == -1) Cell.NextFromSecond = APSP_NO_DOOR;
		if (!(Cell.Length >= 0.f)) Cell.Length = APSP_NO_PATH;
	}
	M->Zones.push_back(Zone);
	return Zone;
}

uint32_t APSP_ulGetBinaryZoneSize(const SNDZone* Zone)
{
	if (!Zone) return 0;
	return static_cast<uint32_t>(APSP_BINARY_ZONE_HEADER + 16 * Zone->Nodes.size() + 12 * Zone->Polygons.size() + 20 * Zone->Doors.size() +
		12 * Zone->Table.size());
}

int32_t APSP_bWriteBinaryZone(const SNDZone* Zone, void* Buffer, uint32_t Size)
{
	if (!Zone)
	{
		Report("The zone handle is invalid");
		return 0;
	}
	if (!Buffer)
	{
		Report("This is an invalid buffer to write to");
		return 0;
	}
	if (Size != APSP_ulGetBinaryZoneSize(Zone))
	{
		Report("The size of the given buffer is not valid");
		return 0;
	}
	uint8_t* Out = static_cast<uint8_t*>(Buffer);
	std::memset(Out, 0, Size);
	size_t At = APSP_BINARY_ZONE_HEADER;
	const size_t NodeAt = At;
	for (const SNDNode& N : Zone->Nodes)
	{
		std::memcpy(Out + At, &N.X, 4), std::memcpy(Out + At + 4, &N.Y, 4);
		PutWord(Out, At + 8, N.FirstValue), PutWord(Out, At + 12, N.SecondValue);
		At += 16;
	}
	const size_t PolygonAt = At;
	for (const SNDPolygon& P : Zone->Polygons)
	{
		PutWord(Out, At, static_cast<uint32_t>(P.Closed)), PutWord(Out, At + 4, static_cast<uint32_t>(P.FirstNode));
		PutWord(Out, At + 8, static_cast<uint32_t>(P.NodeCount));
		At += 12;
	}
	const size_t DoorAt = At;
	for (const SNDDoor& D : Zone->Doors)
	{
		PutWord(Out, At, static_cast<uint32_t>(D.NodeA)), PutWord(Out, At + 4, static_cast<uint32_t>(D.NodeB));
		std::memcpy(Out + At + 8, &D.State, 4);
		PutWord(Out, At + 12, static_cast<uint32_t>(D.OccluderId)), PutWord(Out, At + 16, D.SecondValue);
		At += 20;
	}
	const size_t CellAt = At;
	for (const SNDPathCell& C : Zone->Table)
	{
		PutWord(Out, At, static_cast<uint32_t>(C.NextFromFirst)), PutWord(Out, At + 4, static_cast<uint32_t>(C.NextFromSecond));
		std::memcpy(Out + At + 8, &C.Length, 4);
		At += 12;
	}
	uint32_t Major, Minor;
	EngineVersion(Major, Minor);
	const uint32_t Header[12] = {APSP_BINARY_ZONE_MAGIC, Major, Minor, 0, static_cast<uint32_t>(Zone->Nodes.size()), static_cast<uint32_t>(NodeAt),
		static_cast<uint32_t>(Zone->Polygons.size()), static_cast<uint32_t>(PolygonAt), static_cast<uint32_t>(Zone->Doors.size()),
		static_cast<uint32_t>(DoorAt), static_cast<uint32_t>(Zone->Table.size()), static_cast<uint32_t>(CellAt)};
	for (int i = 0; i < 12; ++i) PutWord(Out, 4 * static_cast<size_t>(i), Header[i]);
	return 1;
}

int32_t APSP_lGetZoneCounts(const SNDZone* Zone, int32_t* Nodes, int32_t* Polygons, int32_t* Doors)
{
	if (!Zone) return 0;
	if (Nodes) *Nodes = static_cast<int32_t>(Zone->Nodes.size());
	if (Polygons) *Polygons = static_cast<int32_t>(Zone->Polygons.size());
	if (Doors) *Doors = static_cast<int32_t>(Zone->Doors.size());
	return 1;
}

bool APSP_bGetZoneDoor(const SNDZone* Zone, int32_t Index, SNDZoneDoorItem* Out)
{
	if (!Zone || !Out || Index < 0 || static_cast<size_t>(Index) >= Zone->Doors.size()) return false;
	const SNDDoor& D = Zone->Doors[static_cast<size_t>(Index)];
	*Out = {D.NodeA, D.NodeB, D.State, D.OccluderId, D.SecondValue};
	return true;
}

void APSP_vSetDynamicOpeningState(SNDZone* Zone, int32_t OccluderId, float State)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M || !Zone) return;
	SndZoneLocks Guard(*M);
	for (SNDDoor& D : Zone->Doors)
	{
		if (D.OccluderId != OccluderId) continue;
		if (State < 0.f || State > 1.f || !(State == State))
		{
			SND_fn_vDisplayErrorEx(SND_ERR_WARNING, "The state of a dynamic opening should be between 0 and 1", 0);
			State = State > 1.f ? 1.f : 0.f;
		}
		D.State = State;
		return;
	}
}

int32_t APSP_bChangeDynamicOccluderId(int32_t OldId, int32_t NewId)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0;
	SndZoneLocks Guard(*M);
	if (!M->Sources.empty())
		SND_fn_vDisplayErrorEx(SND_ERR_FATAL, "There is some sound playing, changing the dynamic occluder id can give unexpected result", 0);
	if (NewId == APSP_INVALID_DYN_OCC_ID)
		SND_fn_vDisplayErrorEx(SND_ERR_FATAL, "-1 (APSP_INVALID_DYN_OCC_ID) is a reserved Handle for dynamic occluder Id", 0);
	for (SNDZone* Z : M->Zones)
		for (SNDDoor& D : Z->Doors)
		{
			if (D.OccluderId != OldId) continue;
			D.OccluderId = NewId;
			for (SNDNode& N : Z->Nodes)
				if (N.DoorId == OldId) N.DoorId = NewId;
			for (SNDPortal* P : M->Portals)
				if (P->DoorId == OldId) P->DoorId = NewId;
			// The portal table keeps copies of those corners and midpoints.
			for (SNDPortalCell& C : M->PortalTable)
				for (SNDPathPoint& P : C.Points)
					if (P.Owner)
						P.DoorId = P.Owner->DoorId;
					else if (P.Zone == Z && P.DoorId == OldId)
						P.DoorId = NewId;
			return 1;
		}
	return 0;
}
