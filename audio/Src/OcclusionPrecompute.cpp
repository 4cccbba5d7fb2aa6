// The occlusion precomputation and the reading of its file: a floor plan per
// occlusion-zone actor from the level's sound-blocking walls, handed to the
// propagation module, and the module's binary zones kept in the map's
// occlusion file.
#include "audio/OcclusionZones.h"
#include "audio/OcclusionFile.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/TextFiles.h"
#include "engine/Level/Level.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/World/Model.h"
#include "sound/SndPropagation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

IMPLEMENT_CLASS(AEOcclusionZone)

namespace
{
	const UBOOL GOcclusionZoneInstalled = appInstallStaticClassAccessor(TEXT("AEOcclusionZone"), &AEOcclusionZone::StaticClass);
	constexpr FLOAT ZONE_METRES_PER_UNIT = 0.01f;
	// How far from an opening's centre its door may stand (metres).
	constexpr FLOAT DOOR_REACH = 1.f;

	// Gives the level information actor for a zone number out of range or a zone without an actor,
	// so the sides of a surface can be looked up without a separate test. Level must not be null.
	UObject* ZoneObjectOf(ULevel* Level, INT ZoneNumber)
	{
		UModel* Model = Level->Model;
		if (Model && ZoneNumber >= 0 && ZoneNumber < Model->Zones.Num() && Model->Zones(ZoneNumber).ZoneActor)
			return Model->Zones(ZoneNumber).ZoneActor;
		return Level->GetLevelInfo();
	}

	FString NameOf(const UObject* Object) { return Object ? FString(Object->GetName()) : FString(); }

	UObject* ZoneObjectOf(ULevel* Level, const AActor* Actor) { return Actor->Region.Zone ? Actor->Region.Zone : Level->GetLevelInfo(); }

	// A static mesh's footprint: its bounding box's floor rectangle turned by
	// the actor's axes, stretched by its draw scale and moved to it.
	void AddFootprint(const AStaticMeshActor* Actor, FOcclusionZoneDescription& Out)
	{
		const FBox& Box = Actor->StaticMesh->BoundingBox;
		const FCoords Axes = FCoords(FVector(0.f, 0.f, 0.f)) / Actor->Rotation;
		const FLOAT Corners[4][2] = {{Box.Min.X, Box.Min.Y}, {Box.Max.X, Box.Min.Y}, {Box.Max.X, Box.Max.Y}, {Box.Min.X, Box.Max.Y}};
		// Taken before the corners go in, so the polygon below starts at the first of them. Kind 1
		// marks a closed outline, as it does for the loops appChainSegments makes.
		const INT First = static_cast<INT>(Out.Vertices.size());
		for (const auto& C : Corners)
		{
			const FVector World = Axes.XAxis * C[0] + Axes.YAxis * C[1];
			Out.Vertices.push_back({World.X * Actor->DrawScale3D.X + Actor->Location.X, World.Y * Actor->DrawScale3D.Y + Actor->Location.Y,
				Actor->SoundMaterial});
		}
		Out.Polygons.push_back({1, First, 4});
	}

	// The vertex nearest to (X, Y), other than Skip; -1 when none is nearer than the start.
	INT NearestVertex(const FOcclusionZoneDescription& Zone, FLOAT X, FLOAT Y, INT Skip)
	{
		INT Best = -1;
		FLOAT BestDistance = 100000000.f;
		for (size_t i = 0; i < Zone.Vertices.size(); ++i)
		{
			if (static_cast<INT>(i) == Skip) continue;
			const FLOAT D = std::sqrt((Zone.Vertices[i].X - X) * (Zone.Vertices[i].X - X) + (Zone.Vertices[i].Y - Y) * (Zone.Vertices[i].Y - Y));
			if (D < BestDistance) BestDistance = D, Best = static_cast<INT>(i);
		}
		return Best;
	}

	AActor* FindLevelActor(ULevel* Level, const FString& Name)
	{
		for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
			if (AActor* A = Level->Actors(i); A && !A->IsPendingDelete() && Name == A->GetName()) return A;
		return nullptr;
	}
}

void AEOcclusionZone::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Zones"), CPP_PROPERTY_OFFSET(Zones), NMK_ObjectArray, 1, AActor::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AEOcclusionZone::ListsZone(const UObject* ZoneObject) const
{
	for (INT i = 0; i < Zones.Num(); ++i)
		if (Zones(i) == ZoneObject) return 1;
	return 0;
}

// Builds the plan in world units, in an order that matters: mesh footprints, then chained walls,
// then openings, which refer to the vertices already placed. Without a model or a zone actor the
// plan comes back empty.
FOcclusionZoneDescription appDescribeOcclusionZone(ULevel* Level, const AEOcclusionZone* Zone)
{
	FOcclusionZoneDescription Out;
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model || !Zone) return Out;
	// Which nodes lie on each surface, from the node array.
	std::vector<std::vector<INT>> SurfaceNodes(static_cast<size_t>(Model->Surfaces.Num()));
	for (INT n = 0; n < Model->Nodes.Num(); ++n)
	{
		const INT S = Model->Nodes(n).Surface;
		if (S >= 0 && S < Model->Surfaces.Num()) SurfaceNodes[static_cast<size_t>(S)].push_back(n);
	}
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (AStaticMeshActor* Mesh = Cast<AStaticMeshActor>(Level->Actors(i));
			Mesh && !Mesh->IsPendingDelete() && Mesh->bSoundOccluder && Mesh->StaticMesh && Zone->ListsZone(ZoneObjectOf(Level, Mesh)))
			AddFootprint(Mesh, Out);
	std::vector<FOcclusionSegment> Segments;
	for (INT s = 0; s < Model->Surfaces.Num(); ++s)
	{
		const FBspSurface& Surface = Model->Surfaces(s);
		const std::vector<INT>& Nodes = SurfaceNodes[static_cast<size_t>(s)];
		// A surface with both flags is an opening between zones and is left to
		// appBuildZoneOpenings; here a wall needs the occluder flag alone of the two.
		if (!(Surface.PolyFlags & PF_SoundOccluder) || (Surface.PolyFlags & PF_AcousticPortal) || Nodes.empty()) continue;
		const FBspNode& First = Model->Nodes(Nodes[0]);
		// The first node speaks for the whole surface. One listed side is enough, so a wall
		// between the areas of two zone actors goes into both plans.
		if (!Zone->ListsZone(ZoneObjectOf(Level, First.FrontZone)) && !Zone->ListsZone(ZoneObjectOf(Level, First.BackZone))) continue;
		std::vector<std::vector<FVector>> Polygons;
		for (INT n : Nodes)
		{
			const FBspNode& Node = Model->Nodes(n);
			std::vector<FVector> Points;
			for (INT k = 0; k < Node.VertexCount; ++k)
			{
				const INT V = Node.FirstVertex + k;
				// A bad index ends this polygon with the points found so far; appWallSegments
				// passes over polygons of two points or fewer.
				if (V < 0 || V >= Model->Vertices.Num()) break;
				const INT P = Model->Vertices(V).Point;
				if (P < 0 || P >= Model->Points.Num()) break;
				Points.push_back(Model->Points(P));
			}
			Polygons.push_back(std::move(Points));
		}
		// The surfaces carry no material number nor occlusion flags of their own
		// yet: every wall is material 0, solid where its polygons are, standing.
		appWallSegments(Polygons, 0, 0, 0, Segments);
	}
	// Chaining waits until the walls of all surfaces are gathered, so that stretches from
	// different surfaces can join, and it must come before the doors, which look for vertices in
	// its result.
	appChainSegments(std::move(Segments), Out);
	// Doors and hatches open between the two vertices nearest their mesh's ends.
	for (AActor* Door : appDynamicOccluders(Level))
	{
		if (!Door->StaticMesh || !Zone->ListsZone(ZoneObjectOf(Level, Door))) continue;
		const FBox Box = Door->StaticMesh->GetCollisionBoundingBox(Door);
		// True when the box is longer along X. A box from (0, 0) to (100, 10) gives 10 < 100, so
		// the ends looked for are (100, 0) and (0, 0); one from (0, 0) to (10, 100) uses (0, 100)
		// and (0, 0).
		const UBOOL Narrow = Box.Max.Y - Box.Min.Y < Box.Max.X - Box.Min.X;
		const INT A = NearestVertex(Out, Narrow ? Box.Max.X : Box.Min.X, Narrow ? Box.Min.Y : Box.Max.Y, -1);
		// Skipping A keeps both ends of the opening from landing on the same vertex.
		const INT B = NearestVertex(Out, Box.Min.X, Box.Min.Y, A);
		// The id is the actor's index in this run; the file keeps it beside the actor's name so
		// that RemapOccluderIds can replace it after loading.
		Out.Openings.push_back({A, B, Door->GetOpenness(), static_cast<INT>(Door->GetIndex()), Door->SoundMaterial});
	}
	return Out;
}

std::vector<AActor*> appDynamicOccluders(ULevel* Level)
{
	std::vector<AActor*> Out;
	for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
		if (AActor* A = Level->Actors(i); A && !A->IsPendingDelete() && (A->ActorFlags4 & AF4_DynamicOccluder)) Out.push_back(A);
	return Out;
}

SNDZone* appCreatePropagationZone(const FOcclusionZoneDescription& Zone)
{
	std::vector<SNDZoneNodeItem> Nodes;
	for (const FOcclusionVertex& V : Zone.Vertices)
		Nodes.push_back({V.X * ZONE_METRES_PER_UNIT, V.Y * ZONE_METRES_PER_UNIT, static_cast<uint32_t>(V.Material), 0u});
	std::vector<SNDZonePolygonItem> Polygons;
	for (const FOcclusionPolygon& P : Zone.Polygons) Polygons.push_back({P.Kind, P.First, P.Count});
	std::vector<SNDZoneDoorItem> Doors;
	for (const FOcclusionOpening& O : Zone.Openings)
		Doors.push_back({O.A, O.B, O.Openness, O.OccluderId, static_cast<uint32_t>(O.Material)});
	// The pointers are taken after the last push_back, since a growing vector may move its items.
	// The three vectors must outlive the call below.
	const SNDZoneDescription D = {static_cast<int32_t>(Nodes.size()), Nodes.data(), static_cast<int32_t>(Polygons.size()), Polygons.data(),
		static_cast<int32_t>(Doors.size()), Doors.data()};
	return APSP_hCreateZone(&D);
}

void appDestroyOcclusionZones(std::vector<FAuroZoneEntry>& ZoneMap)
{
	for (const FAuroZoneEntry& E : ZoneMap)
		if (E.Zone) APSP_bDestroyZone(E.Zone);
	ZoneMap.clear();
}

UBOOL appPrecomputeSoundOcclusion(ULevel* Level, const FString& OcclusionFile, std::vector<FAuroZoneEntry>& ZoneMap, FString& Error)
{
	appDestroyOcclusionZones(ZoneMap);
	if (!Level) return 0;
	// The default zone: the whole level, with nothing in the way.
	const FOcclusionZoneDescription Empty;
	// Entered under the level information actor, which is the object EntryListing matches for
	// places without a zone actor of their own.
	if (SNDZone* Default = appCreatePropagationZone(Empty)) ZoneMap.push_back({Level->GetLevelInfo(), Default});
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AEOcclusionZone* Zone = Cast<AEOcclusionZone>(Level->Actors(i));
		if (!Zone || Zone->IsPendingDelete()) continue;
		if (SNDZone* Made = appCreatePropagationZone(appDescribeOcclusionZone(Level, Zone))) ZoneMap.push_back({Zone, Made});
	}
	FOcclusionFile File;
	for (const FAuroZoneEntry& E : ZoneMap)
	{
		FOcclusionZoneRecord Record;
		Record.Name = NameOf(E.ZoneObject);
		// The module is asked for the size first, and the buffer is made exactly that long before
		// the zone is written into it. A zone that fails to write is left out of the file but
		// stays in ZoneMap.
		Record.Data.resize(APSP_ulGetBinaryZoneSize(E.Zone));
		if (!APSP_bWriteBinaryZone(E.Zone, Record.Data.data(), static_cast<uint32_t>(Record.Data.size()))) continue;
		File.Zones.push_back(std::move(Record));
	}
	// These are the same indices the zones' doors were given in appDescribeOcclusionZone, which is
	// what lets names lead back to doors later.
	for (AActor* Door : appDynamicOccluders(Level)) File.Occluders.push_back({NameOf(Door), static_cast<int32_t>(Door->GetIndex())});
	const std::vector<uint8_t> Bytes = appWriteOcclusionFile(File);
	TArray<BYTE> Array;
	for (uint8_t B : Bytes) Array.AddItem(B);
	if (!appSaveArrayToFile(Array, *OcclusionFile))
	{
		Error = FString::Printf(TEXT("the occlusion file %s could not be written"), *OcclusionFile);
		return 0;
	}
	return 1;
}

namespace
{
	// The entry whose occlusion-zone actor lists the zone object; the default
	// zone stands for the level information actor.
	const FAuroZoneEntry* EntryListing(const std::vector<FAuroZoneEntry>& ZoneMap, const UObject* ZoneObject, const ALevelInfo* Info)
	{
		// The first match wins, so where two zone actors list the same object the one earlier in
		// ZoneMap is taken.
		for (const FAuroZoneEntry& E : ZoneMap)
		{
			if (const AEOcclusionZone* Z = Cast<AEOcclusionZone>(E.ZoneObject); Z && Z->ListsZone(ZoneObject)) return &E;
			if (E.ZoneObject == Info && ZoneObject == Info) return &E;
		}
		return nullptr;
	}

	// The opening's segment, each half 0.1 m shorter, in metres.
	SNDPortalCreation Opening(SNDZone* A, SNDZone* B, FLOAT X1, FLOAT Y1, FLOAT X2, FLOAT Y2, FLOAT Top, FLOAT Bottom)
	{
		SNDPortalCreation C = {A, B, X1 * ZONE_METRES_PER_UNIT, Y1 * ZONE_METRES_PER_UNIT, X2 * ZONE_METRES_PER_UNIT, Y2 * ZONE_METRES_PER_UNIT, Top,
			Bottom, APSP_NO_DOOR};
		const FLOAT DX = C.X2 - C.X1, DY = C.Y2 - C.Y1, Length = std::sqrt(DX * DX + DY * DY);
		if (Length >= 1e-8f)
		{
			// DX and DY were measured before either end moves, so both ends move by the same
			// amount and the centre stays put. For an opening from 0 to 200 units the length is 2
			// m and Cut is 0.05, giving 0.1 to 1.9.
			const FLOAT Cut = 0.1f / Length;
			C.X1 += DX * Cut, C.Y1 += DY * Cut, C.X2 -= DX * Cut, C.Y2 -= DY * Cut;
		}
		return C;
	}
}

namespace
{
	// The door of an opening: the nearest occluder within a metre of its
	// centre (metres) in one of its two zones. The zones' doors carry the
	// occluders' live identities once a file is read, so the opening does too.
	int32_t DoorNear(ULevel* Level, const std::vector<FAuroZoneEntry>& ZoneMap, const ALevelInfo* Info, FLOAT X, FLOAT Y, SNDZone* A, SNDZone* B)
	{
		int32_t Door = APSP_NO_DOOR;
		FLOAT Best = DOOR_REACH;
		for (AActor* D : appDynamicOccluders(Level))
		{
			const FAuroZoneEntry* E = EntryListing(ZoneMap, ZoneObjectOf(Level, D), Info);
			if (!E || (E->Zone != A && E->Zone != B)) continue;
			const FLOAT DX = D->Location.X * ZONE_METRES_PER_UNIT - X, DY = D->Location.Y * ZONE_METRES_PER_UNIT - Y;
			// Height is not compared. Best shrinks with each hit, so of doors 0.6 m and 0.4 m away
			// the second is kept; a door at exactly 1 m still counts, and at equal distances the
			// later actor wins.
			if (const FLOAT Distance = std::sqrt(DX * DX + DY * DY); Distance <= Best) Best = Distance, Door = static_cast<int32_t>(D->GetIndex());
		}
		return Door;
	}
}

INT appBuildZoneOpenings(ULevel* Level, const std::vector<FAuroZoneEntry>& ZoneMap)
{
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model) return 0;
	const ALevelInfo* Info = Level->GetLevelInfo();
	std::vector<std::vector<INT>> SurfaceNodes(static_cast<size_t>(Model->Surfaces.Num()));
	for (INT n = 0; n < Model->Nodes.Num(); ++n)
	{
		const INT S = Model->Nodes(n).Surface;
		if (S >= 0 && S < Model->Surfaces.Num()) SurfaceNodes[static_cast<size_t>(S)].push_back(n);
	}
	INT Made = 0;
	for (INT s = 0; s < Model->Surfaces.Num(); ++s)
	{
		const DWORD Flags = Model->Surfaces(s).PolyFlags;
		const std::vector<INT>& Nodes = SurfaceNodes[static_cast<size_t>(s)];
		if ((Flags & (PF_SoundOccluder | PF_AcousticPortal)) != (PF_SoundOccluder | PF_AcousticPortal) || Nodes.empty()) continue;
		const FBspNode& First = Model->Nodes(Nodes[0]);
		const FAuroZoneEntry* A = EntryListing(ZoneMap, ZoneObjectOf(Level, First.FrontZone), Info);
		const FAuroZoneEntry* B = EntryListing(ZoneMap, ZoneObjectOf(Level, First.BackZone), Info);
		if (!A || !B) continue;
		std::vector<FVector> V;
		for (INT n : Nodes)
		{
			const FBspNode& Node = Model->Nodes(n);
			if (Node.VertexCount <= 2) continue;
			for (INT k = 0; k < Node.VertexCount; ++k)
			{
				const INT At = Node.FirstVertex + k;
				if (At < 0 || At >= Model->Vertices.Num() || Model->Vertices(At).Point < 0 || Model->Vertices(At).Point >= Model->Points.Num()) continue;
				const FVector& P = Model->Points(Model->Vertices(At).Point);
				// Whole units make corners that differ by a fraction agree: heights 127.98 and
				// 128.01 both become 128. The exact test for a level surface below depends on
				// this.
				V.push_back(FVector(std::floor(P.X + 0.5f), std::floor(P.Y + 0.5f), std::floor(P.Z + 0.5f)));
			}
		}
		if (V.empty()) continue;
		FLOAT Low = V[0].Z, High = V[0].Z;
		FLOAT MinX = V[0].X, MaxX = V[0].X, MinY = V[0].Y, MaxY = V[0].Y;
		for (const FVector& P : V)
		{
			Low = std::min(Low, P.Z), High = std::max(High, P.Z);
			MinX = std::min(MinX, P.X), MaxX = std::max(MaxX, P.X), MinY = std::min(MinY, P.Y), MaxY = std::max(MaxY, P.Y);
		}
		const FLOAT Top = High * ZONE_METRES_PER_UNIT, Bottom = Low * ZONE_METRES_PER_UNIT;
		std::vector<SNDPortalCreation> Openings;
		if (High == Low)
		{
			// A hatch: one opening per side of its rectangle.
			Openings.push_back(Opening(A->Zone, B->Zone, MinX, MinY, MaxX, MinY, Top, Bottom));
			Openings.push_back(Opening(A->Zone, B->Zone, MaxX, MinY, MaxX, MaxY, Top, Bottom));
			Openings.push_back(Opening(A->Zone, B->Zone, MaxX, MaxY, MinX, MaxY, Top, Bottom));
			Openings.push_back(Opening(A->Zone, B->Zone, MinX, MaxY, MinX, MinY, Top, Bottom));
		}
		else
		{
			const bool AlongY = std::all_of(V.begin(), V.end(), [&](const FVector& P) { return std::fabs(P.X - V[0].X) <= 0.01f; });
			// Along the wall first, then by height, so the front is the lowest corner at one end
			// and the back the highest at the other. For a doorway from X 0 to 200 and Z 0 to 300
			// they are (0, 0) and (200, 300) in X and Z, and their floor positions span the whole
			// width.
			std::stable_sort(V.begin(), V.end(), [AlongY](const FVector& L, const FVector& R) {
				const INT D = static_cast<INT>((AlongY ? L.Y - R.Y : L.X - R.X));
				return D != 0 ? D < 0 : static_cast<INT>(L.Z - R.Z) < 0;
			});
			Openings.push_back(Opening(A->Zone, B->Zone, V.front().X, V.front().Y, V.back().X, V.back().Y, Top, Bottom));
		}
		for (SNDPortalCreation& C : Openings)
		{
			// The door must be set before the portal is created from C. The ends are already in
			// metres here, as DoorNear expects.
			C.DoorId = DoorNear(Level, ZoneMap, Info, (C.X1 + C.X2) * 0.5f, (C.Y1 + C.Y2) * 0.5f, A->Zone, B->Zone);
			if (APSP_hCreatePortal(&C)) ++Made;
		}
	}
	return Made;
}

namespace
{
	// Every door of every zone of one occluder.
	void ChangeOccluderId(int32_t From, int32_t To, size_t Doors)
	{
		// Runs until the module reports nothing more to change. The count caps it at one call more
		// than there are doors, so it ends even if the calls keep succeeding.
		for (size_t i = 0; i <= Doors && APSP_bChangeDynamicOccluderId(From, To); ++i) {}
	}

	// The ids the file's doors carry become the live occluders' identities. The
	// stored ids come from another run, so one may be a live identity that
	// another occluder takes now: every door first gets an id no door holds,
	// then its occluder's identity, so that no two occluders' doors run together.
	void RemapOccluderIds(ULevel* Level, const std::vector<FOcclusionOccluderRecord>& Occluders, const std::vector<FAuroZoneEntry>& ZoneMap)
	{
		std::set<int32_t> Held;
		size_t Doors = 0;
		for (const FAuroZoneEntry& E : ZoneMap)
		{
			int32_t Nodes = 0, Polygons = 0, Count = 0;
			APSP_lGetZoneCounts(E.Zone, &Nodes, &Polygons, &Count);
			for (int32_t d = 0; d < Count; ++d)
				if (SNDZoneDoorItem Door; APSP_bGetZoneDoor(E.Zone, d, &Door)) Held.insert(Door.OccluderId), ++Doors;
		}
		struct FMove
		{
			int32_t Stored, Live, Spare;
		};
		std::vector<FMove> Moves;
		// Ids a spare may not use: those the doors hold, the module's two reserved values and,
		// added below, the live identities.
		std::set<int32_t> Taken = Held;
		Taken.insert(APSP_INVALID_DYN_OCC_ID);
		Taken.insert(APSP_NO_DOOR);
		for (const FOcclusionOccluderRecord& Occluder : Occluders)
		{
			AActor* A = FindLevelActor(Level, Occluder.Name);
			if (A) A->SoundOccluderId = Occluder.Id;
			const bool Reserved = Occluder.Id == APSP_INVALID_DYN_OCC_ID || Occluder.Id == APSP_NO_DOOR;
			// An id named twice belongs to its first occluder.
			if (!A || Reserved || !Held.count(Occluder.Id) ||
				std::any_of(Moves.begin(), Moves.end(), [&](const FMove& M) { return M.Stored == Occluder.Id; }))
				continue;
			Moves.push_back({Occluder.Id, static_cast<int32_t>(A->GetIndex()), 0});
			Taken.insert(Moves.back().Live);
		}
		// A door of an occluder the level lacks keeps no live identity: it moves aside from one another takes.
		const size_t Named = Moves.size();
		// For example, doors stored as 9 have no occluder in this level, while an occluder stored
		// as 4 now has index 9. Without this extra move the 4 doors would become 9 and answer to
		// the same occluder as the old ones. The search for live ids stops at Named, because the
		// moves added here bring no live identity of their own.
		for (int32_t Id : Held)
			if (std::any_of(Moves.begin(), Moves.begin() + static_cast<std::ptrdiff_t>(Named), [&](const FMove& M) { return M.Live == Id; }) &&
				std::none_of(Moves.begin(), Moves.end(), [&](const FMove& M) { return M.Stored == Id; }))
				Moves.push_back({Id, Id, 0});
		// Spares are handed out upwards from the lowest int32, stepping over the taken ones, so no
		// two moves share one.
		int32_t Spare = std::numeric_limits<int32_t>::min();
		for (FMove& M : Moves)
		{
			while (Taken.count(Spare)) ++Spare;
			M.Spare = Spare++;
			// A door moved aside keeps its spare: with Live equal to Spare the second pass leaves
			// it alone.
			if (&M - &Moves[0] >= static_cast<std::ptrdiff_t>(Named)) M.Live = M.Spare;
		}
		// With stored ids 5 and 7 whose occluders now have 7 and 5, a direct change of 5 to 7
		// would mix both sets of doors. The first pass must finish for the whole list, leaving 5
		// and 7 free, before the second hands them out as live identities.
		for (const FMove& M : Moves) ChangeOccluderId(M.Stored, M.Spare, Doors);
		for (const FMove& M : Moves)
			if (M.Spare != M.Live) ChangeOccluderId(M.Spare, M.Live, Doors);
	}
}

void appLoadOcclusionZones(ULevel* Level, const uint8_t* Bytes, size_t Size, std::vector<FAuroZoneEntry>& ZoneMap, FString& Fault)
{
	const FOcclusionFile File = appReadOcclusionFile(Bytes, Size);
	Fault = File.Fault;
	// Records completed before a read fault are still loaded. The first record that cannot be
	// loaded ends the loop, and the zones made before it stay in ZoneMap.
	for (const FOcclusionZoneRecord& Record : File.Zones)
	{
		UObject* Object = FindLevelActor(Level, Record.Name);
		SNDZone* Zone = Object ? APSP_hLoadBinaryZone(Record.Data.data(), Record.Data.size()) : nullptr;
		if (!Object || !Zone)
		{
			if (Fault.IsEmpty()) Fault = FString::Printf(TEXT("zone %s: %s"), *Record.Name, Object ? TEXT("its data does not load") : TEXT("no such object in the level"));
			break;
		}
		ZoneMap.push_back({Object, Zone});
	}
	if (ZoneMap.empty()) return;
	// The doors get their live identities before the openings are made, since DoorNear gives
	// portals live identities and the two must agree.
	RemapOccluderIds(Level, File.Occluders, ZoneMap);
	appBuildZoneOpenings(Level, ZoneMap);
	APSP_bBuildPortalPaths();
}
