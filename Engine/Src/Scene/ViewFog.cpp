/*
 * Chooses the fog for a scene node and hands it to the render interface. appApplyViewFog gathers
 * the level's, zones' and player's settings through appViewFogInputs, lets appViewFog decide, and
 * sets the state only if that returns 1. Near zone portals the viewer's own zone is blended with
 * the zones beyond, weighted by appPortalDistance. The blend is built from Scaled and +=, so its
 * weights must add up to 1.
 */
#include "engine/Scene/ViewFog.h"

#include "engine/Scene/SceneNode.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Render/RenderInterface.h"
#include "engine/World/Model.h"
#include "engine/World/Polys.h"
#include "core/Base/SafeArith.h"

#include <cmath>

namespace
{
	// Tied to the factor 0.005 in appViewFog: a neighbour's weight falls to 0 exactly at this
	// distance, so a portal coming into reach causes no jump.
	constexpr FLOAT PortalFogReach = 200.f;

	BYTE ScaleByte(BYTE B, FLOAT X) { return appTruncToByte(static_cast<DOUBLE>(B) * X); }

	// Alpha is left as it was.
	FColor ScaleRGB(FColor C, FLOAT K)
	{
		C.R = ScaleByte(C.R, K);
		C.G = ScaleByte(C.G, K);
		C.B = ScaleByte(C.B, K);
		return C;
	}

	FFogSettings FogOff()
	{
		return FFogSettings();
	}

	// Start, End and colour only: both parameter bytes 0.
	FFogSettings WithoutParams(FFogSettings F)
	{
		F.ParamA = F.ParamB = 0;
		return F;
	}

	// The convex polygon holds the point projected onto its plane.
	UBOOL PolygonHolds(const FPoly& Poly, const FVector& P)
	{
		for (INT i = 0; i < Poly.VertexCount; ++i)
		{
			const FVector& A = Poly.Vertices[i];
			const FVector& B = Poly.Vertices[(i + 1) % Poly.VertexCount];
			// The cross product of edge and point offset turns against the normal when the point
			// is outside that edge. This relies on the vertices winding around Normal; a point on
			// an edge counts as held.
			if ((((B - A) ^ (P - A)) | Poly.Normal) < 0.f) return 0;
		}
		return 1;
	}
}

FFogSettings FFogSettings::Scaled(FLOAT X) const
{
	// Enable is copied unscaled.
	FFogSettings F = *this;
	F.Start *= X;
	F.End *= X;
	F.ParamA = ScaleByte(ParamA, X);
	F.ParamB = ScaleByte(ParamB, X);
	F.Colour = FColor(ScaleByte(Colour.R, X), ScaleByte(Colour.G, X), ScaleByte(Colour.B, X), ScaleByte(Colour.A, X));
	return F;
}

FFogSettings& FFogSettings::operator+=(const FFogSettings& O)
{
	// Enable is not combined, so the caller sets it on the finished blend. Byte sums wrap past
	// 255, which is why the weights of the added parts may not exceed 1 in total.
	Start += O.Start;
	End += O.End;
	ParamA = static_cast<BYTE>(ParamA + O.ParamA);
	ParamB = static_cast<BYTE>(ParamB + O.ParamB);
	Colour = FColor(static_cast<BYTE>(Colour.R + O.Colour.R), static_cast<BYTE>(Colour.G + O.Colour.G),
		static_cast<BYTE>(Colour.B + O.Colour.B), static_cast<BYTE>(Colour.A + O.Colour.A));
	return *this;
}

FFogSettings FZoneFog::Settings() const
{
	FFogSettings F;
	F.Enable = HasFog();
	F.Start = Start;
	F.End = End;
	F.ParamA = ParamA;
	F.Colour = Colour;
	F.ParamB = ParamB;
	return F;
}

// A zone reached through several portals keeps one entry with its nearest distance. Once the list
// is full, further zones are dropped.
void FZoneDistanceList::Add(INT Zone, FLOAT Distance)
{
	for (INT i = 0; i < Count; ++i)
		if (Entries[i].Zone == Zone)
		{
			if (Distance < Entries[i].Distance) Entries[i].Distance = Distance;
			return;
		}
	if (Count < MAX_ENTRIES) Entries[Count++] = {Zone, Distance};
}

const FZoneFog& FViewFogInputs::ZoneFog(INT Zone) const
{
	// A zone index out of range, negative included, falls back to the level's fog.
	return Zone >= 0 && Zone < static_cast<INT>(Zones.size()) ? Zones[Zone] : LevelFog;
}

FLOAT appPointSegmentDistance(const FVector& P, const FVector& A, const FVector& B)
{
	const FVector AB = B - A;
	const FLOAT Length2 = AB.SizeSquared();
	// A segment of no length is treated as a point, avoiding a division by zero.
	if (!(Length2 > 0.f)) return (P - A).Size();
	// T is the position of the nearest point along the line. For A = (0,0,0), B = (10,0,0) and P =
	// (4,3,0) it is 0.4, and the distance is 3.
	const FLOAT T = ((P - A) | AB) / Length2;
	if (T <= 0.f) return (P - A).Size();
	if (T >= 1.f) return (P - B).Size();
	return (P - (A + AB * T)).Size();
}

// Measures to the brush polygon the node's surface was made from. Returns 0 when an index or
// pointer on the way there is missing or the portal is beyond Reach, and writes OutDistance only
// on success.
UBOOL appPortalDistance(const UModel& Model, INT NodeIndex, const FVector& Point, FLOAT Reach, FLOAT& OutDistance)
{
	if (NodeIndex < 0 || NodeIndex >= Model.Nodes.Num()) return 0;
	const FBspNode& Node = Model.Nodes(NodeIndex);
	if (Node.Surface < 0 || Node.Surface >= Model.Surfaces.Num()) return 0;
	const FBspSurface& Surface = Model.Surfaces(Node.Surface);
	AActor* Brush = Surface.Actor;
	if (!Brush || !Brush->Brush || !Brush->Brush->Polygons) return 0;
	const TArray<FPoly>& Polys = Brush->Brush->Polygons->List;
	if (Surface.BrushPolygon < 0 || Surface.BrushPolygon >= Polys.Num()) return 0;
	const FPoly& Poly = Polys(Surface.BrushPolygon);
	if (Poly.VertexCount < 2) return 0;
	const FLOAT D = Node.Plane.PlaneDot(Point);
	// The polygon cannot be nearer than its plane, so far portals drop out before the matrix work.
	if (std::fabs(D) > Reach) return 0;
	const FVector Local = Brush->GetWorldToLocalMatrix().TransformFVector(Point);
	FLOAT Distance;
	if (Poly.VertexCount >= 3 && PolygonHolds(Poly, Local - Poly.Normal * D))
		Distance = std::fabs(D);
	else
	{
		// Starts with the closing edge, from the last vertex to the first; the loop takes the
		// others. A polygon of two vertices is always measured this way.
		Distance = appPointSegmentDistance(Local, Poly.Vertices[Poly.VertexCount - 1], Poly.Vertices[0]);
		for (INT i = 1; i < Poly.VertexCount; ++i)
			Distance = std::min(Distance, appPointSegmentDistance(Local, Poly.Vertices[i - 1], Poly.Vertices[i]));
	}
	if (Distance > Reach) return 0;
	OutDistance = Distance;
	return 1;
}

// Returns 0 to leave the fog state alone and 1 when Out is to be applied, even if what it holds is
// fog turned off.
UBOOL appViewFog(const FLevelSceneNode& Node, const FViewFogInputs& In, UBOOL SubRender, FFogSettings& Out)
{
	if (SubRender) return 0;
	const FSceneViewport* Viewport = Node.Viewport;
	// A fog source overrides the zones, but only for the root node; nodes with a parent go on to
	// the zone fog.
	if (!Node.Parent && In.HasFogSource)
	{
		Out = In.FogSource.Settings();
		Out.Enable = In.ViewFogEnabled && Viewport && !Viewport->StandardView;
		Out.ParamB = 1;
		return 1;
	}
	if (!(In.ShowFlags & SHOW_ZoneFog))
	{
		Out = FogOff();
		return 1;
	}

	const FVector L = In.UseFogLocation ? In.FogLocation : Node.ViewOrigin;
	const INT Z0 = (Node.SubViewFlag && In.SubViewKeepsZone) ? Node.ViewZone : Node.ZoneAt(L);
	const FZoneFog& A0 = In.ZoneFog(Z0);
	const UBOOL UseScale = ((Viewport && Viewport->ViewMode == 11) || Node.SpecialPass) && !Node.IsSubView();
	// K dims or brightens only the fog's colour and is applied last, after any blending.
	const FLOAT K = UseScale ? In.FogScale : 1.f;

	if (!Node.Model || Node.Model->Zones.Num() == 0)
	{
		Out = A0.Settings();
		Out.Enable = A0.HasFog() && (In.ShowFlags & SHOW_ZoneFog);
		Out.Colour = ScaleRGB(Out.Colour, K);
		return 1;
	}

	const UModel& Model = *Node.Model;
	UBOOL AnyFog = A0.HasFog();
	FLOAT MinDist = 3.4028235e38f;
	FZoneDistanceList List;
	if (Z0 >= 0 && Z0 < Model.Zones.Num())
	{
		const TArray<INT>& Portals = Model.Zones(Z0).ZoneIndices;
		for (INT p = 0; p < Portals.Num(); ++p)
		{
			const INT n = Portals(p);
			FLOAT D;
			if (!appPortalDistance(Model, n, L, PortalFogReach, D)) continue;
			const FBspNode& Portal = Model.Nodes(n);
			// The neighbour is whichever side of the portal is not the viewer's zone.
			const INT N = Portal.FrontZone == Z0 ? Portal.BackZone : Portal.FrontZone;
			List.Add(N, D);
			AnyFog = AnyFog || In.ZoneFog(N).HasFog();
			MinDist = std::min(MinDist, D);
		}
	}
	if (!AnyFog)
	{
		Out = FogOff();
		return 1;
	}
	// With no portal in reach, AnyFog can only have come from the viewer's own zone, so its fog
	// applies at full strength.
	if (List.Num() == 0)
	{
		Out = A0.Settings();
		Out.Enable = 1;
		Out.Colour = ScaleRGB(Out.Colour, K);
		return 1;
	}

	const FLOAT Q = MinDist < 50.f ? MinDist * 0.02f : 1.f;
	FLOAT Weights[FZoneDistanceList::MAX_ENTRIES];
	// Sum starts at 1, the weight of the viewer's own zone; FogWeight counts only zones that have
	// fog.
	FLOAT Sum = 1.f, FogWeight = A0.HasFog() ? 1.f : 0.f;
	for (INT i = 0; i < List.Num(); ++i)
	{
		const FLOAT Di = List[i].Distance;
		const FLOAT J = Di < 50.f ? Di * 0.02f : 1.f;
		FLOAT H = 1.f - Di * 0.005f;
		// Near a portal the farther ones are held back. With portals at 10 and 40, the nearest
		// weighs 0.95 and the other 0.2 * (0.8 / 0.8) = 0.2 instead of 0.8. Standing in a portal
		// gives both its zones weight 1, an even split that matches from either side.
		if (std::fabs(MinDist - Di) > 0.00001f && J > 0.f) H = Q * (H / J);
		Weights[i] = H;
		Sum += H;
		if (In.ZoneFog(List[i].Zone).HasFog()) FogWeight += H;
	}

	// S is the average of the foggy zones alone. It stands in for zones without fog when the
	// viewer's zone has none.
	FFogSettings S;
	// A fog that only an unlisted zone brings has no weight to share out.
	if (FogWeight > 0.f)
	{
		if (A0.HasFog()) S += A0.Settings().Scaled(1.f / FogWeight);
		for (INT i = 0; i < List.Num(); ++i)
		{
			const FZoneFog& N = In.ZoneFog(List[i].Zone);
			if (N.HasFog()) S += N.Settings().Scaled(Weights[i] / FogWeight);
		}
	}
	S.ParamA = 0;

	// With a fogless viewer's zone and one foggy neighbour at 100, the weight is 0.5 and Sum 1.5.
	// Start and End come out as the neighbour's own, while its ParamA fades in at a third.
	FFogSettings R = A0.HasFog() ? A0.Settings().Scaled(1.f / Sum) : WithoutParams(S.Scaled(1.f / Sum));
	for (INT i = 0; i < List.Num(); ++i)
	{
		const FZoneFog& N = In.ZoneFog(List[i].Zone);
		const FLOAT X = Weights[i] / Sum;
		// A fogless neighbour borrows the viewer's fog, or else S, so that its share does not pull
		// Start and End towards zero.
		if (N.HasFog())
			R += N.Settings().Scaled(X);
		else if (A0.HasFog())
			R += WithoutParams(A0.Settings().Scaled(X));
		else
			R += S.Scaled(X);
	}
	R.Enable = 1;
	R.Colour = ScaleRGB(R.Colour, K);
	Out = R;
	return 1;
}

// Sets only the level fog, zone fogs, colour scale and show flags; the fog source, location and
// sub-view fields keep their defaults.
FViewFogInputs appViewFogInputs(const FLevelSceneNode& Node)
{
	FViewFogInputs In;
	auto FogOf = [](const AZoneInfo* Z) {
		FZoneFog F;
		if (!Z) return F;
		F.ZoneFlags = Z->ZoneFlags;
		F.Colour = Z->FogColour;
		F.Start = Z->FogStart;
		F.End = Z->FogEnd;
		F.ParamA = Z->FogParamA;
		F.ParamB = Z->FogParamB;
		return F;
	};
	const ALevelInfo* Info = Node.Level ? Node.Level->GetLevelInfo() : nullptr;
	In.LevelFog = FogOf(Info);
	if (Info) In.FogScale = Info->FogScale;
	for (INT Zone = 0; Node.Model && Zone < Node.Model->Zones.Num(); ++Zone)
	{
		const AZoneInfo* Z = Cast<AZoneInfo>(Node.Model->Zones(Zone).ZoneActor);
		// One entry is pushed per model zone, so the list can be indexed by zone number. A zone
		// without its own actor takes the level's fog.
		In.Zones.push_back(FogOf(Z ? Z : Info));
	}
	const UViewport* V = Node.Viewport ? Node.Viewport->Viewport : nullptr;
	if (const APlayerController* Player = V ? Cast<APlayerController>(V->Actor) : nullptr) In.ShowFlags = Player->ShowFlags;
	return In;
}

void appApplyViewFog(const FLevelSceneNode& Node, FRenderInterface* RI, UBOOL SubRender)
{
	FFogSettings Fog;
	if (RI && appViewFog(Node, appViewFogInputs(Node), SubRender, Fog))
		RI->SetFogState(Fog.Enable, Fog.Start, Fog.End, Fog.ParamA, Fog.Colour, Fog.ParamB);
}
