// The front-to-back walk of the level's BSP: zone and bound culling, the
// sections of each node (portals open zones, anti-portals occlude, sky
// sections ask for sky views, the rest are grouped for drawing) and the
// leaves with their actors. Every index read from the model is checked.
#include "engine/Scene/SceneVisit.h"

#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Scene/VisibilityVolumes.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/World/Model.h"
#include "engine/World/Polys.h"
#include "core/Base/ChunkStack.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
	// One level of the walk's explicit stack. WalkBsp meets an entry twice: first with NearDone 0,
	// when it culls the node, hands its lights down and starts the near side, then with NearDone
	// 1, when it draws the node's own sections and turns to the saved far side.
	struct FWalkEntry
	{
		INT Node;
		INT FarChild;
		INT FarLeaf;
		UBOOL NearDone;
	};

	// True when the masks overlap in at least one of their four words.
	UBOOL SharesZone(const FZoneMask& A, const FZoneMask& B)
	{
		for (INT w = 0; w < 4; ++w)
			if (A.Words[w] & B.Words[w]) return 1;
		return 0;
	}
}

// One bit per section, eight to a byte: section 19 is bit 3 of byte 2. An index out of range reads
// as not done.
UBOOL FSceneVisit::SectionDone(INT Section) const
{
	return Section >= 0 && Section < static_cast<INT>(DoneSections.size() * 8) && ((DoneSections[Section >> 3] >> (Section & 7)) & 1);
}

void FSceneVisit::MarkSectionDone(INT Section)
{
	if (Section >= 0 && Section < static_cast<INT>(DoneSections.size() * 8)) DoneSections[Section >> 3] |= static_cast<BYTE>(1u << (Section & 7));
}

// A node with no corners, or with a broken vertex or point index, gets a sphere too large to miss
// anything, so bad geometry errs towards being drawn and lit rather than dropped.
FSphere FSceneVisit::NodeSphere(INT NodeIndex) const
{
	const FBspNode& N = Model->Nodes(NodeIndex);
	if (N.VertexCount == 0 || N.FirstVertex < 0 || N.FirstVertex + N.VertexCount > Model->Vertices.Num())
		return FSphere(FVector(0.f, 0.f, 0.f), 3.0e38f);
	FVector Points[255];
	for (INT k = 0; k < N.VertexCount; ++k)
	{
		const INT P = Model->Vertices(N.FirstVertex + k).Point;
		if (P < 0 || P >= Model->Points.Num()) return FSphere(FVector(0.f, 0.f, 0.f), 3.0e38f);
		Points[k] = Model->Points(P);
	}
	return FSphere(Points, N.VertexCount);
}

// Finds or makes the one group for this pair of section and zone. Section is not checked here, so
// the caller must have done it. Groups live on Stack and are not deleted one by one.
FSectionGroup* FSceneVisit::FindGroup(INT Section, INT Zone)
{
	for (FSectionGroup* G = SectionGroups[Section]; G; G = G->NextInSection)
		if (G->Zone == Zone) return G;
	FSectionGroup* G = new (Stack.PushBytes(sizeof(FSectionGroup))) FSectionGroup;
	G->Section = Section;
	G->Zone = Zone;
	// A section's groups chain newest first, while the list through SectionGroupTail keeps the
	// order in which groups were first needed, which follows the front-to-back walk.
	G->NextInSection = SectionGroups[Section];
	SectionGroups[Section] = G;
	*SectionGroupTail = G;
	SectionGroupTail = &G->NextInList;
	return G;
}

// Handles the sections of a node and of those coplanar with it. WalkBsp calls it between the near
// and the far side, so the zones opened and the occluders added here already count when the far
// side is culled.
void FSceneVisit::ProcessNodeSections(INT NodeIndex)
{
	const UBOOL Zoned = HasZones();
	const UBOOL NodeHasZone = Node->ViewZone > 0;
	// A coplanar chain that loops back on itself is cut after every node was seen once.
	for (INT n = NodeIndex, Steps = 0; n >= 0 && n < Model->Nodes.Num() && Steps < Model->Nodes.Num(); n = Model->Nodes(n).Coplanar, ++Steps)
	{
		const FBspNode& BspNode = Model->Nodes(n);
		const INT Section = BspNode.Surface;
		if (Section < 0 || Section >= Model->Surfaces.Num()) continue;
		const DWORD Flags = Model->Surfaces(Section).PolyFlags;
		const UBOOL Front = BspNode.Plane.PlaneDot(Node->ViewOrigin) > 0.f;
		// Faces turned away are dropped only while the view has a zone. Portals stay, because they
		// can be looked through from either side.
		if (!Front && NodeHasZone && !(Flags & (SSF_TwoSided | SSF_Portal))) continue;
		// The zone on the eye's side of the node; a model without zones keeps everything in region
		// 0.
		const INT Z = Zoned ? SafeZone(Front ? BspNode.FrontZone : BspNode.BackZone) : 0;
		const FSphere Sphere = NodeSphere(n);
		// A mirrored view sees its own zone through the mirror whatever the region says.
		const UBOOL OwnMirrorZone = Node->IsMirrored() && Z == Node->ViewZone;
		if (!OwnMirrorZone && !Regions[Z].IsSphereVisible(Sphere.Center, Sphere.W)) continue;

		UBOOL Draw = !(Flags & SSF_Invisible);
		if (Flags & SSF_Sky)
		{
			INT SkyZone = INDEX_NONE;
			// With several sky zone actors the last one in the list wins.
			for (AActor* A : Actors)
				if (A && A->IsA(ASkyZoneInfo::StaticClass())) SkyZone = A->Region.ZoneNumber;
			// When a sky view can stand in, its zone is noted once and the section itself is not
			// drawn. Otherwise the section goes on to be drawn like an ordinary one.
			if (SkyZone != INDEX_NONE && LightViewMode() != 10 && SkySwitchOf(Node))
			{
				if (std::find(SkyZones.begin(), SkyZones.end(), SkyZone) == SkyZones.end()) SkyZones.push_back(SkyZone);
				continue;
			}
		}
		else if ((Flags & SSF_Portal) && Zoned)
		{
			// A portal with the same zone on both sides leads nowhere, and a section made of
			// several nodes opens its zone once.
			if (!SectionDone(Section) && BspNode.BackZone != BspNode.FrontZone)
			{
				FScenePolygon Polygon;
				if (PortalPolygon(n, Polygon))
				{
					// The zone beyond the portal: with front zone 3 and back zone 7, an eye in
					// front has Z 3 and opens 7, and an eye behind has Z 7 and opens 3.
					const INT Other = SafeZone(Z == BspNode.FrontZone ? BspNode.BackZone : BspNode.FrontZone);
					FVolumeEye Eye;
					Eye.Origin = Node->ViewOrigin;
					Eye.Direction = Node->ViewDirection;
					Eye.Orthographic = Node->IsOrthographic();
					FScenePolygon Mirrored;
					UBOOL Seen = 0;
					const UBOOL HasMirror = MirroredPolygon(Polygon, Mirrored);
					// Each volume through which this zone is seen cuts the portal down, and what
					// is left forms a new, narrower volume for the zone beyond. In a chain of
					// portals the view can therefore only shrink. The second copy does the same
					// for the mirrored portal.
					for (const FVolumeLink* V = Regions[Z].ViewVolumes; V; V = V->Next)
						for (INT Copy = 0; Copy < (HasMirror ? 2 : 1); ++Copy)
						{
							// Clipping changes the polygon, so each volume starts from a fresh
							// copy.
							FScenePolygon Clipped = Copy ? Mirrored : Polygon;
							V->Volume->ClipPolygon(Clipped);
							if (Clipped.NumVertices == 0) continue;
							FPlaneVolume* Through = appBuildPolygonVolume(Stack, Clipped, Eye);
							if (!Through) continue;
							Regions[Other].AddViewVolume(Stack, Through);
							Seen = 1;
							for (INT k = 0; k < Clipped.NumVertices; ++k)
							{
								const FLOAT Depth = Node->WorldToCamera.TransformFVector(Clipped.Vertices[k]).Z;
								if (Depth < Regions[Other].NearestPortalDepth) Regions[Other].NearestPortalDepth = Depth;
							}
						}
					// Only a portal seen opens its zone: one whose bounds merely reach
					// into the view would open a zone it gives nothing of.
					if (Seen) AddVisitedZone(Other);
					// Marked whether or not anything was seen through it. A node that yields no
					// polygon leaves the section open for another of its nodes to try.
					MarkSectionDone(Section);
				}
			}
		}
		else if (Flags & SSF_AntiPortal)
		{
			if (!SectionDone(Section))
			{
				FScenePolygon Polygon;
				if (PortalPolygon(n, Polygon))
				{
					// Facing the eye, whichever side of the node it stands on.
					if (((Node->ViewOrigin - Polygon.Vertices[0]) | Polygon.Normal) < 0.f) Polygon.Reverse();
					FVolumeEye Eye;
					Eye.Origin = Node->ViewOrigin;
					Eye.Direction = Node->ViewDirection;
					Eye.Orthographic = Node->IsOrthographic();
					// The occluder is added to the zone on the eye's side alone, not to the zone
					// behind the node.
					if (FPlaneVolume* Hidden = appBuildPolygonVolume(Stack, Polygon, Eye)) Regions[Z].AddOccluder(Stack, Hidden);
					MarkSectionDone(Section);
				}
			}
		}
		if (!Draw) continue;
		// The whole chain of || is the condition: Z is used if the model has zones, the view has
		// one or the section is two-sided, and the node's back zone otherwise.
		FSectionGroup* Group = FindGroup(Section, Zoned || NodeHasZone || (Flags & SSF_TwoSided) ? Z : BspNode.BackZone);
		FNodeLink* Link = new (Stack.PushBytes(sizeof(FNodeLink))) FNodeLink;
		Link->Node = n;
		// Links are put in front, so a group lists its nodes in the reverse of the order they were
		// walked.
		Link->Next = Group->Nodes;
		Group->Nodes = Link;
	}
}

// Enters a light that straddles the node's plane into the light lists of the node's coplanar
// sections. D is the light's signed distance from that plane, as PushLights measured it.
void FSceneVisit::LightSections(INT NodeIndex, FSceneLight& L, FLOAT D)
{
	const FLightParams& P = L.Params;
	const UBOOL Vision = Node->Viewport && Node->Viewport->ViewMode == 10;
	const UBOOL BspChannel = P.AffectsAllZones || Vision || appIsInLightChannel(appLightChannelMask(P.Channel), 0);
	// A section can be split over many nodes, so the same light may arrive at it more than once.
	auto AddOnce = [](std::vector<FSceneLight*>& List, FSceneLight* Light) {
		if (std::find(List.begin(), List.end(), Light) == List.end()) List.push_back(Light);
	};
	for (INT m = NodeIndex, Steps = 0; m >= 0 && m < Model->Nodes.Num() && Steps < Model->Nodes.Num(); m = Model->Nodes(m).Coplanar, ++Steps)
	{
		const FBspNode& BspNode = Model->Nodes(m);
		const INT Section = BspNode.Surface;
		if (Section < 0 || Section >= static_cast<INT>(SectionLights.size())) continue;
		FSectionLights& Lists = SectionLights[Section];
		const FSphere Sphere = NodeSphere(m);
		// Sphere against sphere, compared squared to spare the root: radii 100 and 50 at distance
		// 140 give 19600 against 22500, which touches.
		const FLOAT Reach = L.Radius + Sphere.W;
		const UBOOL Touches = (L.Location - Sphere.Center).SizeSquared() <= Reach * Reach;
		// Halos are listed whatever the light's channel or kind.
		if (P.HaloRadius > 0.f && P.HaloStrength > 0.f && Touches) AddOnce(Lists.HaloLights, &L);
		if (L.Kind < 2)
		{
			if (BspChannel && Touches) AddOnce(Lists.Lights, &L);
			continue;
		}
		if (!L.HasVolumes()) continue;
		const UBOOL Candidate = L.Kind == 2
			|| (L.InfluenceFrustum.StraddlesPlane(BspNode.Plane) && L.InfluenceFrustum.IntersectsSphere(Sphere.Center, Sphere.W));
		if (!Candidate || (!P.AffectsAllZones && !Vision && !appIsInLightChannel(appLightChannelMask(P.Channel), 0))) continue;
		std::vector<FSceneLight*>& List = L.Kind == 2 ? Lists.PointLights : Lists.SpotLights;
		// The near and far lists below are filled only when the light first enters the section's
		// list, so they hold it at most once, judged by the first node that let it in.
		if (std::find(List.begin(), List.end(), &L) != List.end()) continue;
		List.push_back(&L);
		L.UpdateNearFar(ViewFrustum);
		const UBOOL NearBit = (L.RecordFlags & SLF_NearInView) != 0, FarBit = (L.RecordFlags & SLF_FarInView) != 0;
		if (L.Kind == 2)
		{
			if (NearBit && std::fabs(D) < P.NearRadius) Lists.PointNear.push_back(&L);
			if (FarBit && P.FarShadows && std::fabs(D) < P.FarRadius) Lists.PointFar.push_back(&L);
		}
		else
		{
			if (NearBit && L.NearFrustum.StraddlesPlane(BspNode.Plane) && L.NearFrustum.IntersectsSphere(Sphere.Center, Sphere.W))
				Lists.SpotNear.push_back(&L);
			if (FarBit && P.FarShadows && L.FarFrustum.StraddlesPlane(BspNode.Plane) && L.FarFrustum.IntersectsSphere(Sphere.Center, Sphere.W))
				Lists.SpotFar.push_back(&L);
		}
	}
}

// Hands the node's lights down to its two sides, each a child node or a leaf. It must run before
// either side is walked, since they read their lists on arrival.
void FSceneVisit::PushLights(INT NodeIndex, std::vector<std::vector<FSceneLight*>>& NodeLights)
{
	std::vector<FSceneLight*>& Here = NodeLights[NodeIndex];
	if (Here.empty()) return;
	const FBspNode& BspNode = Model->Nodes(NodeIndex);
	auto SideList = [&](INT Child, INT Leaf) -> std::vector<FSceneLight*>* {
		if (Child >= 0 && Child < static_cast<INT>(NodeLights.size())) return &NodeLights[Child];
		// The leaf counts only where there is no child node.
		if (Child == INDEX_NONE && Leaf >= 0 && Leaf < static_cast<INT>(LeafLights.size())) return &LeafLights[Leaf];
		return nullptr;
	};
	std::vector<FSceneLight*>* Front = SideList(BspNode.Front, BspNode.FrontLeaf);
	std::vector<FSceneLight*>* Back = SideList(BspNode.Back, BspNode.BackLeaf);
	for (FSceneLight* L : Here)
	{
		const FLOAT D = BspNode.Plane.PlaneDot(L->Location);
		FLOAT R = L->Kind < 2 ? L->Radius : L->ShadowRadius;
		// A halo wider than the light's own reach widens the test, or the halo would be lost on
		// the far side of the plane.
		if (R < L->Params.HaloRadius && L->Params.HaloStrength != 0.f) R = L->Params.HaloRadius;
		// With R 200, a light at D -250 goes to the back only, one at 250 to the front only, and
		// one at 120 lights this node's sections and goes to both sides.
		if (D < -R)
		{
			if (Back) Back->push_back(L);
			continue;
		}
		if (D > R)
		{
			if (Front) Front->push_back(L);
			continue;
		}
		LightSections(NodeIndex, *L, D);
		if (Front) Front->push_back(L);
		if (Back) Back->push_back(L);
	}
	Here.clear();
}

// Turns the actor's brush into one hidden volume seen from the eye. The zones it lies in share
// that volume, which lives on Stack. An actor without polygons, or whose hull cannot be built,
// hides nothing.
void FSceneVisit::AddActorOccluder(AActor* A)
{
	if (!A->Brush || !A->Brush->Polygons || A->Brush->Polygons->List.Num() == 0) return;
	const TArray<FPoly>& Polys = A->Brush->Polygons->List;
	FOccluderHull Hull;
	if (!Hull.BuildFromPolys(&Polys(0), Polys.Num())) return;
	FPlaneVolume* Hidden = appBuildAntiPortalVolume(Stack, Node->ViewOrigin, Hull, A->GetLocalToWorldMatrix());
	if (!Hidden) return;
	// Every zone the actor's leaves lie in, each once.
	FZoneMask Done;
	for (INT k = 0; k < A->Leaves.Num(); ++k)
	{
		const INT Leaf = A->Leaves(k);
		if (Leaf < 0 || Leaf >= Model->Leaves.Num()) continue;
		const INT Zone = HasZones() ? SafeZone(Model->Leaves(Leaf).Zone) : 0;
		if (Done.Contains(Zone)) continue;
		Done.Add(Zone);
		Regions[Zone].AddOccluder(Stack, Hidden);
	}
}

// Resets the results of the last walk, then goes through the tree from the eye outwards. Returns 0
// without a node or model, when the stack cannot be had, or when the tree proved damaged; in that
// last case the sound parts were still walked.
UBOOL FSceneVisit::WalkBsp()
{
	if (!Node || !Model) return 0;
	const INT NumNodes = Model->Nodes.Num();
	SectionGroups.assign(Model->Surfaces.Num(), nullptr);
	SectionGroupList = nullptr;
	SectionGroupTail = &SectionGroupList;
	LeafVisited.assign(Model->Leaves.Num(), 0);
	// One bit per section, rounded up to whole bytes: 19 sections take 3.
	DoneSections.assign((Model->Surfaces.Num() + 7) / 8, 0);
	ActorSeen.assign(Actors.size(), 0);
	VisibleActors.clear();
	for (FRecordList* List : {&OpaqueActors, &NearSorted, &TranslucentActors, &ThermalActors, &ThermalSorted, &GlowActors, &LateActors, &RvdActors})
		List->Empty();
	for (INT Layer = 0; Layer < NUM_LAYERS; ++Layer)
	{
		LayerLists[Layer].Empty();
		LayerCounts[Layer] = 0;
	}
	ThermalCount = 0;
	SkyZones.clear();
	SectionLights.assign(Model->Surfaces.Num(), FSectionLights());
	LeafLights.assign(Model->Leaves.Num(), {});
	ViewFrustum = FFrustum(Node->WorldToScreen);
	if (NumNodes == 0) return 1;
	std::vector<std::vector<FSceneLight*>> NodeLights(NumNodes);
	// All of the frame's lights start at the root and are sorted down from there by PushLights.
	NodeLights[0] = FrameLights;

	FWalkEntry* Walk = Stack.Push<FWalkEntry>(MAX_WALK_DEPTH);
	if (!Walk)
	{
		Problem = TEXT("no memory for the BSP walk");
		return 0;
	}
	std::vector<BYTE> Arrived(NumNodes, 0);
	const UBOOL NodeHasZone = Node->ViewZone > 0;
	const UBOOL Zoned = HasZones();
	UBOOL Sound = 1;
	// INDEX_NONE is an ordinary missing child. A bad or already reached index is recorded as a
	// problem and its subtree left out, so a tree that loops still ends.
	auto ValidNode = [&](INT Index) -> INT {
		if (Index == INDEX_NONE) return INDEX_NONE;
		if (Index < 0 || Index >= NumNodes || Arrived[Index])
		{
			Problem = FString::Printf(TEXT("node index %i is out of range or reached twice"), Index);
			Sound = 0;
			return INDEX_NONE;
		}
		return Index;
	};

	INT Top = 0;
	Walk[Top++] = {0, INDEX_NONE, INDEX_NONE, 0};
	while (Top > 0)
	{
		FWalkEntry& E = Walk[Top - 1];
		const INT n = E.Node;
		if (E.NearDone)
		{
			ProcessNodeSections(n);
			// Checked only now, because the near side just walked may have reached the same node.
			const INT Far = ValidNode(E.FarChild);
			if (Far != INDEX_NONE)
			{
				// The far child takes over this entry instead of adding one, so the stack grows
				// along near children only.
				E = {Far, INDEX_NONE, INDEX_NONE, 0};
				continue;
			}
			const INT FarLeaf = E.FarLeaf;
			--Top;
			if (FarLeaf != INDEX_NONE) VisitLeaf(FarLeaf);
			continue;
		}

		Arrived[n] = 1;
		const FBspNode& BspNode = Model->Nodes(n);
		// VisitedZones grows as portals are passed, so a node refused here would have been let in
		// had a portal into its zone been seen earlier in the walk.
		if (NodeHasZone && !SharesZone(BspNode.ZoneMask, VisitedZones))
		{
			--Top;
			continue;
		}
		// A node without a valid bound is not culled by it and is walked on.
		const INT BoundIndex = BspNode.AuxIndex1;
		if (BoundIndex >= 0 && BoundIndex < Model->Bounds.Num())
		{
			const FBox& Bound = Model->Bounds(BoundIndex);
			const FMatrix* Reflection = Node->GetReflectionMatrix();
			const FBox Mirrored = Reflection ? Bound.TransformBy(*Reflection) : Bound;
			auto Sees = [&](INT Zone) { return Regions[Zone].IsBoxVisible(Bound) || (Reflection && Regions[Zone].IsBoxVisible(Mirrored)); };
			UBOOL Passed = 0;
			if (Zoned)
			{
				// One zone that is both visited and held by the node is enough, if the bound shows
				// in that zone's region.
				for (size_t k = 0; k < VisitedZoneList.size() && !Passed; ++k)
					if (BspNode.ZoneMask.Contains(VisitedZoneList[k])) Passed = Sees(VisitedZoneList[k]);
			}
			else
				Passed = Sees(0);
			if (!Passed)
			{
				--Top;
				continue;
			}
		}

		// A culled node never gets here, so its lights are not passed on to what lies below it.
		PushLights(n, NodeLights);
		E.NearDone = 1;
		// An eye exactly on the plane counts as behind it.
		const UBOOL EyeInFront = BspNode.Plane.PlaneDot(Node->ViewOrigin) > 0.f;
		const INT Near = ValidNode(EyeInFront ? BspNode.Front : BspNode.Back);
		const INT NearLeaf = EyeInFront ? BspNode.FrontLeaf : BspNode.BackLeaf;
		E.FarChild = EyeInFront ? BspNode.Back : BspNode.Front;
		E.FarLeaf = EyeInFront ? BspNode.BackLeaf : BspNode.FrontLeaf;
		if (Near != INDEX_NONE)
		{
			if (Top >= MAX_WALK_DEPTH)
			{
				Problem = FString::Printf(TEXT("the BSP is deeper than %i levels"), static_cast<INT>(MAX_WALK_DEPTH));
				Sound = 0;
				// Only the near subtree is given up: NearDone is already set, so the next round
				// draws this node and goes on to its far side.
				continue;
			}
			Walk[Top++] = {Near, INDEX_NONE, INDEX_NONE, 0};
		}
		else if (NearLeaf != INDEX_NONE)
			VisitLeaf(NearLeaf);
	}
	return Sound;
}
