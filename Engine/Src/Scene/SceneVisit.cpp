// The visit's set-up, its zone flood and gather, and the helpers the BSP walk
// shares with them.
#include "engine/Scene/SceneVisit.h"

#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/PortalPolygon.h"

#include "engine/Scene/SceneNode.h"
#include "engine/Scene/VisibilityVolumes.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"
#include "engine/World/Model.h"
#include "engine/World/Polys.h"
#include "engine/World/Primitive.h"
#include "core/Base/ChunkStack.h"

#include <algorithm>
#include <new>
#include <unordered_set>

namespace
{
	FZoneMask Either(const FZoneMask& A, const FZoneMask& B)
	{
		FZoneMask M = A;
		M |= B;
		return M;
	}
}

FSceneVisit::FSceneVisit(FLevelSceneNode* InNode, FChunkStack& InStack) : Node(InNode), Stack(InStack)
{
	if (Node)
	{
		Level = Node->Level;
		Model = Node->Model;
		// A view from a shadowing light keeps only what that light may reach.
		const AActor* Viewer = Node->ViewActor;
		if (Viewer && Viewer->HasFlag1(AF1_IsLight))
			if (const ALight* L = Cast<ALight>(const_cast<AActor*>(Viewer)); L && L->LightKind >= 2) LightViewActor = Node->ViewActor;
	}
}

FSceneVisit::~FSceneVisit() = default;

// Maps a zone number outside 0 to MAX_ZONES - 1 to zone 0, so the result can index arrays of
// MAX_ZONES entries.
INT FSceneVisit::SafeZone(INT Zone)
{
	return Zone >= 0 && Zone < MAX_ZONES ? Zone : 0;
}

UBOOL FSceneVisit::HasZones() const
{
	// A model with a single zone counts as unzoned, since there is nothing to tell apart.
	return Model && Model->Zones.Num() > 1;
}

AActor* FSceneVisit::ZoneActor(INT Zone) const
{
	if (!Model || Zone < 0 || Zone >= Model->Zones.Num()) return nullptr;
	return Model->Zones(Zone).ZoneActor;
}

void FSceneVisit::AddVisitedZone(INT Zone)
{
	Zone = SafeZone(Zone);
	// The set answers membership quickly and the list keeps the order of first visits; both change
	// together here, so a zone is listed once.
	if (VisitedZones.Contains(Zone)) return;
	VisitedZones.Add(Zone);
	VisitedZoneList.push_back(Zone);
}

void FSceneVisit::StartView(UBOOL FullView)
{
	const INT Zone = SafeZone(Node ? Node->ViewZone : 0);
	AddVisitedZone(Zone);
	// Built in the chunk stack's memory, so nothing here deletes it, and it must not be used once
	// that memory is released.
	FPlaneVolume* Volume = new (Stack.PushBytes(sizeof(FPlaneVolume))) FPlaneVolume;
	// A full view starts in region 0 with the volume left as constructed; otherwise the view's
	// frustum bounds the start zone.
	if (FullView)
		Regions[0].AddViewVolume(Stack, Volume);
	else
	{
		if (Node) Node->GetViewFrustum(*Volume);
		Regions[Zone].AddViewVolume(Stack, Volume);
	}
}

FBox FSceneVisit::ActorBox(AActor* Actor)
{
	UPrimitive* Primitive = Actor->GetPrimitive();
	// An actor without a primitive still gets a box, two units on a side about its origin, before
	// its own transform is applied.
	const FBox Local = Primitive ? Primitive->GetRenderBoundingBox(Actor) : FBox(FVector(-1, -1, -1), FVector(1, 1, 1));
	return Local.TransformBy(Actor->GetLocalToWorldMatrix());
}

UBOOL FSceneVisit::PortalPolygon(INT NodeIndex, FScenePolygon& Out) const
{
	if (!Model || !appPortalWorldPolygon(*Model, NodeIndex, Out)) return 0;
	// Turned to face the eye by its own plane, so that a brush polygon wound
	// against its node still bounds what lies beyond it.
	if (Node && ((Node->ViewOrigin - Out.Vertices[0]) | Out.Normal) <= 0.f) Out.Reverse();
	return 1;
}

UBOOL FSceneVisit::MirroredPolygon(const FScenePolygon& Polygon, FScenePolygon& Out) const
{
	const FMatrix* Reflection = Node ? Node->GetReflectionMatrix() : nullptr;
	if (!Reflection) return 0;
	Out = FScenePolygon();
	// A reflection reverses the winding, so the vertices are taken from last to first to keep the
	// polygon's order in step with its normal.
	for (INT i = Polygon.NumVertices - 1; i >= 0; --i) Out.AddVertex(Reflection->TransformFVector(Polygon.Vertices[i]));
	Out.Normal = Reflection->TransformNormal(Polygon.Normal).SafeNormal();
	if (Out.NumVertices > 0 && ((Node->ViewOrigin - Out.Vertices[0]) | Out.Normal) <= 0.f) Out.Reverse();
	return 1;
}

UBOOL FSceneVisit::ClipPortal(INT NodeIndex, const FPlaneVolume& ClipVolume, FPlaneVolume*& OutVolume)
{
	OutVolume = nullptr;
	// A view in zone 0 sees through no portal, so the flood does not spread from there by crossing
	// portals.
	if (!Node || Node->ViewZone == 0) return 0;
	FScenePolygon Polygon;
	if (!PortalPolygon(NodeIndex, Polygon)) return 0;
	FScenePolygon Clipped = Polygon;
	ClipVolume.ClipPolygon(Clipped);
	// A mirror may show the portal where the view itself does not.
	if (Clipped.NumVertices == 0 && MirroredPolygon(Polygon, Clipped)) ClipVolume.ClipPolygon(Clipped);
	if (Clipped.NumVertices == 0) return 0;
	FVolumeEye Eye;
	Eye.Origin = Node->ViewOrigin;
	Eye.Direction = Node->ViewDirection;
	Eye.Orthographic = Node->IsOrthographic();
	// The volume runs from the eye through what is left of the portal, so it narrows with each
	// portal crossed. It lives in the chunk stack, like the view's own.
	OutVolume = appBuildPolygonVolume(Stack, Clipped, Eye);
	return OutVolume != nullptr;
}

// Lists the zones whose actors may show, following portals by recursion. Each crossing passes on
// the volume clipped to its portal, so a zone further on is tested against that narrower view. The
// model must not be null. The exclusions come from the start zone and the reachable set from the
// player's zone, so both stay the same at every depth.
void FSceneVisit::FloodZones(INT StartZone, INT Zone, const FPlaneVolume& ClipVolume, std::vector<INT>& PortalList,
	UBOOL UsePortalList, std::vector<BYTE>& PortalBits, INT Depth, INT& Crossings, INT PlayerZone)
{
	if (std::find(FloodZoneList.begin(), FloodZoneList.end(), Zone) == FloodZoneList.end()) FloodZoneList.push_back(Zone);
	if (Zone < 0 || Zone >= Model->Zones.Num()) return;
	const FZoneProperties& Entered = Model->Zones(Zone);
	const FZoneProperties* Start = StartZone >= 0 && StartZone < Model->Zones.Num() ? &Model->Zones(StartZone) : nullptr;
	const FZoneMask Excluded = Start ? Either(Start->ZoneMaskD, Start->ZoneMaskE) : FZoneMask();
	// Zones named by the entered zone's actor mask are listed without a visibility test and
	// without being flooded from.
	for (INT b = 0; b < MAX_ZONES; ++b)
		if (Entered.ActorZoneMask.Contains(b) && !Excluded.Contains(b)
			&& std::find(FloodZoneList.begin(), FloodZoneList.end(), b) == FloodZoneList.end())
			FloodZoneList.push_back(b);
	const FZoneProperties* Player = PlayerZone >= 0 && PlayerZone < Model->Zones.Num() ? &Model->Zones(PlayerZone) : nullptr;
	const FZoneMask Reachable = Player ? Either(Player->Connectivity, Player->Visibility) : FZoneMask();

	// Remembers how long the list was on entry, so that this call can take back just the portals
	// it added.
	const size_t Appended = PortalList.size();
	// The zone's list may be changed by nothing here, but index it afresh each time all the same.
	for (INT p = 0; p < Entered.ZoneIndices.Num(); ++p)
	{
		const INT N = Entered.ZoneIndices(p);
		if (N < 0 || N >= Model->Nodes.Num()) continue;
		const FBspNode& Portal = Model->Nodes(N);
		const INT Section = Portal.Surface;
		// With the list, a portal is barred while the call that crossed it is still running, so
		// another route may cross it later. With the bits, a surface stays barred for the rest of
		// the flood, for all its nodes: surface 13 is bit 5 of byte 1.
		if (UsePortalList)
		{
			if (std::find(PortalList.begin(), PortalList.end(), N) != PortalList.end()) continue;
		}
		else if (Section < 0 || Section >= static_cast<INT>(PortalBits.size() * 8) || (PortalBits[Section >> 3] >> (Section & 7)) & 1)
			continue;
		// A portal with the same zone on both sides leads nowhere new.
		if (Portal.BackZone == Portal.FrontZone) continue;
		const INT Other = Portal.BackZone == Zone ? Portal.FrontZone : Portal.BackZone;
		FPlaneVolume* Volume = nullptr;
		// A portal is marked only once it proves visible, so one clipped away here can still be
		// tried along another route. When clipping fails, an always-rendered zone behind it is
		// listed but not entered.
		if (ClipPortal(N, ClipVolume, Volume))
		{
			if (UsePortalList) PortalList.push_back(N);
			else PortalBits[Section >> 3] |= static_cast<BYTE>(1u << (Section & 7));
			if (Reachable.Contains(Other) && !Excluded.Contains(Other))
			{
				// Depth counts along one route and Crossings over the whole flood. Reaching either
				// bound records the problem and skips this portal, while the loop goes on with the
				// others.
				if (Depth + 1 >= MAX_FLOOD_DEPTH || Crossings >= MAX_FLOOD_CROSSINGS)
				{
					Problem = TEXT("the zone flood reached its bound of portal crossings");
					continue;
				}
				++Crossings;
				FloodZones(StartZone, Other, *Volume, PortalList, UsePortalList, PortalBits, Depth + 1, Crossings, PlayerZone);
			}
		}
		else if (AlwaysRenderZones.Contains(Other)
			&& std::find(FloodZoneList.begin(), FloodZoneList.end(), Other) == FloodZoneList.end())
			FloodZoneList.push_back(Other);
	}
	if (UsePortalList) PortalList.resize(Appended);
}

void FSceneVisit::GatherZoneActors()
{
	FloodZoneList.clear();
	Actors.clear();
	if (!Node || !Model) return;
	const INT StartZone = SafeZone(Node->ViewZone);
	FPlaneVolume ViewVolume;
	Node->GetViewFrustum(ViewVolume);
	std::vector<INT> PortalList;
	AActor* StartActor = ZoneActor(StartZone);
	const UBOOL PerPath = StartActor && (StartActor->ActorFlags1 & ZONE_PerPathPortals);
	// One bit per surface, rounded up to whole bytes: 13 surfaces take 2 bytes. The per-path flood
	// keeps its list instead and needs none.
	std::vector<BYTE> PortalBits(PerPath ? 0 : (Model->Surfaces.Num() + 7) / 8, 0);
	const INT PlayerZone = Node->ViewActor ? Node->ViewActor->Region.ZoneNumber : StartZone;
	INT Crossings = 0;
	FloodZones(StartZone, StartZone, ViewVolume, PortalList, PerPath, PortalBits, 0, Crossings, PlayerZone);
	// Zone 0 is added whatever the flood found, so its actors are gathered for each view.
	if (std::find(FloodZoneList.begin(), FloodZoneList.end(), 0) == FloodZoneList.end()) FloodZoneList.push_back(0);

	// An actor can be listed by several zones; the set lets it into Actors once, at its first
	// appearance in flood order.
	std::unordered_set<AActor*> Seen;
	for (INT Zone : FloodZoneList)
	{
		if (Zone < 0 || Zone >= Model->Zones.Num()) continue;
		const TArray<AActor*>& List = Model->Zones(Zone).ZoneActors;
		for (INT i = 0; i < List.Num(); ++i)
			if (List(i) && Seen.insert(List(i)).second) Actors.push_back(List(i));
	}
}

// Sorts the gathered actors into leaf lists, the unplaced list and the special cases. The lists
// hold indices into Actors, so this must run after the gather, and Actors must not be reordered
// while they are in use.
void FSceneVisit::PlaceActors()
{
	const INT NumLeaves = Model ? Model->Leaves.Num() : 0;
	LeafActorLists.assign(NumLeaves, {});
	UnplacedActors.clear();
	OceanActors.Empty();
	for (INT i = 0; i < static_cast<INT>(Actors.size()); ++i)
	{
		AActor* A = Actors[i];
		if (!A) continue;
		// Tested ahead of the view's filter, so ShouldDrawActor is not asked about ocean water.
		if (IsOceanWater(A))
		{
			OceanActors.Push(NewRecord(A));
			continue;
		}
		// The view's filter decides before anything is placed.
		if (Node && !Node->ShouldDrawActor(A)) continue;
		if (IsAlwaysDrawn(A))
		{
			PlaceAlwaysActor(i);
			continue;
		}
		UBOOL Placed = 0;
		if (HasZones())
			for (INT k = 0; k < A->Leaves.Num(); ++k)
			{
				const INT Leaf = A->Leaves(k);
				if (Leaf < 0 || Leaf >= NumLeaves) continue;
				// An actor spanning several leaves is entered in each of them, so whoever walks
				// the lists can meet it more than once.
				LeafActorLists[Leaf].push_back(i);
				Placed = 1;
			}
		// Takes the actors without a valid leaf, and in an unzoned model all that reach this
		// point.
		if (!Placed) UnplacedActors.push_back(i);
	}
}
