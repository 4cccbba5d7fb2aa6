// The distance fog of a level view: from the view target's fog source when
// it has one, else from the zone that holds the eye, with the fog of the
// zones behind nearby portals blended in so that walking through a portal
// does not switch the fog at once.
#pragma once

#include "core/Math/Color.h"
#include "core/Math/Vector.h"

#include <vector>

class FLevelSceneNode;
class FRenderInterface;
class UModel;

// The values the render interface's distance fog takes, in its argument order.
struct FFogSettings
{
	UBOOL Enable = 0;
	FLOAT Start = 0.f, End = 0.f;
	BYTE ParamA = 0;
	FColor Colour = FColor(0, 0, 0, 0);
	BYTE ParamB = 1;

	// Start and End times X; the two bytes and four colour bytes times X, truncated.
	FFogSettings Scaled(FLOAT X) const;
	// Field by field; the bytes wrap at 256.
	FFogSettings& operator+=(const FFogSettings& B);
};

// A zone's fog as its zone actor holds it.
struct FZoneFog
{
	enum { ZF_DistanceFog = 0x4 };
	DWORD ZoneFlags = 0;
	FColor Colour = FColor(0, 0, 0, 0);
	FLOAT Start = 0.f, End = 0.f;
	BYTE ParamA = 0, ParamB = 0;

	UBOOL HasFog() const { return (ZoneFlags & ZF_DistanceFog) != 0; }
	FFogSettings Settings() const;
};

// Up to 16 zones with the distance of their nearest portal.
class FZoneDistanceList
{
public:
	enum { MAX_ENTRIES = 16 };
	struct FEntry
	{
		INT Zone;
		FLOAT Distance;
	};
	// A zone already listed keeps the smaller distance; a new zone does not fit a full list.
	void Add(INT Zone, FLOAT Distance);
	INT Num() const { return Count; }
	const FEntry& operator[](INT i) const { return Entries[i]; }

private:
	FEntry Entries[MAX_ENTRIES] = {};
	INT Count = 0;
};

// What the fog of a view reads beyond the node.
struct FViewFogInputs
{
	// Zone fog by zone number; zones past the table take the level's.
	std::vector<FZoneFog> Zones;
	FZoneFog LevelFog;
	DWORD ShowFlags = 0;
	// The colour scale of the distance-fade view (mode 11) and special passes.
	FLOAT FogScale = 1.f;
	// Bit 0 of the level's options: a sub-view keeps its own zone.
	UBOOL SubViewKeepsZone = 0;
	// Where the fog is measured from (the caller's choice between the view
	// target and the eye); UseFogLocation clear takes the node's eye.
	UBOOL UseFogLocation = 0;
	FVector FogLocation = FVector(0.f, 0.f, 0.f);
	// The view target's fog source, when it carries an active one.
	UBOOL HasFogSource = 0;
	FZoneFog FogSource;
	UBOOL ViewFogEnabled = 1;

	const FZoneFog& ZoneFog(INT Zone) const;
};

enum { SHOW_ZoneFog = 0x40000 };

// False when nothing is to be set (a sub-render); else the fog in Out.
UBOOL appViewFog(const FLevelSceneNode& Node, const FViewFogInputs& In, UBOOL SubRender, FFogSettings& Out);
// What the node's level and viewing player give the fog: each zone's fog
// from its zone actor (the level information's for zones without one), the
// level's fog scale and the player's show flags.
FViewFogInputs appViewFogInputs(const FLevelSceneNode& Node);
// The node's fog on the render interface; nothing for a sub-render.
void appApplyViewFog(const FLevelSceneNode& Node, FRenderInterface* RI, UBOOL SubRender);

// The portal's distance from a point, when within Reach of its polygon.
UBOOL appPortalDistance(const UModel& Model, INT NodeIndex, const FVector& Point, FLOAT Reach, FLOAT& OutDistance);
// The distance from P to the segment A-B (a segment of no length is its point).
FLOAT appPointSegmentDistance(const FVector& P, const FVector& A, const FVector& B);
