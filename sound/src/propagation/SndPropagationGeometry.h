// The floor-plan primitives every propagation step leans on: points with the
// zone they lie in, the exact segment tests with their small tolerances, and
// the cell index of a zone's node path table.
#pragma once

#include <cstddef>
#include <cstdint>

struct SNDZone;
struct SNDPortal;

// A point of a path: a zone node, a free point, a portal's midpoint or a
// point placed on a portal (zone SndOnPortal()).
struct SNDPathPoint
{
	float X = 0.f, Y = 0.f;
	const SNDZone* Zone = nullptr;
	const SNDPortal* Owner = nullptr; // the portal the point belongs to
	int32_t DoorId = -2;
};

// The zone tag of a point that lies on a portal and belongs to no zone.
const SNDZone* SndOnPortal();
inline bool SndInZone(const SNDZone* Zone) { return Zone && Zone != SndOnPortal(); }

// Exact coordinates; a point without zone matches a point of any zone.
bool SndSamePoint(const SNDPathPoint& A, const SNDPathPoint& B);
float SndDistance(const SNDPathPoint& A, const SNDPathPoint& B);
float SndSquaredDistance(const SNDPathPoint& A, const SNDPathPoint& B);
// Segments S1-S2 and T1-T2 share a point (touching ends count).
bool SndSegmentsIntersect(const SNDPathPoint& S1, const SNDPathPoint& S2, const SNDPathPoint& T1, const SNDPathPoint& T2);
// Where S1-S2 meets T1-T2: true when the point lies on both; Out is set even
// when it does not (S1 for parallel segments), with S1's zone.
bool SndSegmentIntersection(const SNDPathPoint& S1, const SNDPathPoint& S2, const SNDPathPoint& T1, const SNDPathPoint& T2, SNDPathPoint& Out);
// The segment A-C meets B-P, or the point where their lines cross is P itself.
bool SndPointReached(const SNDPathPoint& P, const SNDPathPoint& A, const SNDPathPoint& B, const SNDPathPoint& C);
// cross(U, V) of two 2D vectors.
inline float SndCross(float UX, float UY, float VX, float VY) { return UX * VY - UY * VX; }

size_t SndZoneTableCells(size_t NodeCount);
size_t SndZoneCellIndex(size_t NodeCount, size_t I, size_t J);
