// The partition is built over cells, boxes that start as the layout's bounds
// with a margin and are split at space faces until each lies inside one space
// (open) or touches none (solid). A walk down the model decides open or solid
// by the last node it passed that flips the outside flag (front open, back
// solid), so every split is oriented to put an open child in front and a
// solid one behind; splits between two undecided cells carry the "no flip"
// flag, and an open cell reached from behind gets one more node of its own.
#include "MapModelBuilder.h"

#include "engine/World/Model.h"

#include "core/Math/Box.h"

#include <algorithm>
#include <bit>
#include <map>
#include <tuple>
#include <utility>

namespace
{
	enum EMapCellKind { MAPCELL_Solid, MAPCELL_Open, MAPCELL_Mixed };

	enum : DWORD { MAPSURF_Invisible = 0x1, MAPSURF_Portal = 0x04000000 };
	enum : INT { MAPHULL_Flip = 0x40000000 };
	// How far the partition reaches beyond the open space, so no open cell touches its edge.
	constexpr FLOAT MapBoundsMargin = 64.f;

	// Faces in the order -X, +X, -Y, +Y, -Z, +Z; each names the node whose
	// plane bounds the cell there, -1 for the edge of the partition.
	struct FMapCell
	{
		FVector Min, Max;
		INT FaceNode[6] = {INDEX_NONE, INDEX_NONE, INDEX_NONE, INDEX_NONE, INDEX_NONE, INDEX_NONE};
	};

	struct FMapCellClass
	{
		EMapCellKind Kind = MAPCELL_Solid;
		BYTE Zone = 0;
	};

	FVector AxisVector(INT Axis, FLOAT Sign)
	{
		FVector V(0.f, 0.f, 0.f);
		V[Axis] = Sign;
		return V;
	}

	class FMapModelBuild
	{
	public:
		FMapModelBuild(const FMapLayout& InLayout, UModel& InModel) : Layout(InLayout), Model(InModel) {}

		void Run(const FMapCell& Root)
		{
			FZoneMask Mask;
			BuildMixed(Root, Mask);
		}

		FMapCellClass Classify(const FMapCell& C) const
		{
			FMapCellClass Result;
			for (const FMapSpace& S : Layout.Spaces)
			{
				if (!Overlaps(S, C)) continue;
				if (Contains(S, C)) return {MAPCELL_Open, S.Zone};
				Result.Kind = MAPCELL_Mixed;
			}
			return Result;
		}

	private:
		static bool Overlaps(const FMapSpace& S, const FMapCell& C)
		{
			for (INT a = 0; a < 3; ++a)
				if (!(S.Min[a] < C.Max[a] && C.Min[a] < S.Max[a])) return false;
			return true;
		}
		static bool Contains(const FMapSpace& S, const FMapCell& C)
		{
			for (INT a = 0; a < 3; ++a)
				if (C.Min[a] < S.Min[a] || C.Max[a] > S.Max[a]) return false;
			return true;
		}
		static FLOAT Volume(const FMapCell& C) { return (C.Max.X - C.Min.X) * (C.Max.Y - C.Min.Y) * (C.Max.Z - C.Min.Z); }

		static void SplitCell(const FMapCell& C, INT Axis, FLOAT At, FMapCell& Lo, FMapCell& Hi)
		{
			Lo = C;
			Hi = C;
			Lo.Max[Axis] = At;
			Hi.Min[Axis] = At;
		}

		// The face of a space inside the cell that leaves the most volume decided;
		// the first such in axis and coordinate order, so the result never varies.
		std::pair<INT, FLOAT> ChooseSplit(const FMapCell& C) const
		{
			std::vector<std::pair<INT, FLOAT>> Candidates;
			for (const FMapSpace& S : Layout.Spaces)
			{
				if (!Overlaps(S, C)) continue;
				for (INT a = 0; a < 3; ++a)
					for (FLOAT At : {S.Min[a], S.Max[a]})
						if (C.Min[a] < At && At < C.Max[a]) Candidates.emplace_back(a, At);
			}
			std::sort(Candidates.begin(), Candidates.end());
			Candidates.erase(std::unique(Candidates.begin(), Candidates.end()), Candidates.end());
			std::pair<INT, FLOAT> Best = Candidates.front();
			FLOAT BestScore = -1.f;
			for (const auto& Candidate : Candidates)
			{
				FMapCell Lo, Hi;
				SplitCell(C, Candidate.first, Candidate.second, Lo, Hi);
				FLOAT Score = 0.f;
				if (Classify(Lo).Kind != MAPCELL_Mixed) Score += Volume(Lo);
				if (Classify(Hi).Kind != MAPCELL_Mixed) Score += Volume(Hi);
				if (Score > BestScore)
				{
					BestScore = Score;
					Best = Candidate;
				}
			}
			return Best;
		}

		// Points and vectors are shared: equal bits, one entry.
		static INT AddPooled(TArray<FVector>& Pool, std::map<std::tuple<DWORD, DWORD, DWORD>, INT>& Index, const FVector& V)
		{
			const auto Key = std::make_tuple(std::bit_cast<DWORD>(V.X), std::bit_cast<DWORD>(V.Y), std::bit_cast<DWORD>(V.Z));
			const auto Found = Index.find(Key);
			if (Found != Index.end()) return Found->second;
			const INT At = Pool.AddItem(V);
			Index.emplace(Key, At);
			return At;
		}
		INT AddPoint(const FVector& P) { return AddPooled(Model.Points, PointIndex, P); }
		INT AddVector(const FVector& V) { return AddPooled(Model.Vectors, VectorIndex, V); }
		INT AddLeaf(BYTE Zone)
		{
			FBspLeaf Leaf;
			Leaf.Zone = Zone;
			return Model.Leaves.AddItem(Leaf);
		}

		// A node on the plane through the cell at Axis = At, facing Sign along
		// Axis, with the cell's cross-section as its polygon (wound
		// counter-clockwise seen from the front) and a surface of its own.
		INT AddNode(const FMapCell& C, INT Axis, FLOAT At, FLOAT Sign, DWORD PolyFlags)
		{
			const INT U = (Axis + 1) % 3, V = (Axis + 2) % 3;
			const FVector Normal = AxisVector(Axis, Sign);
			FVector Corners[4];
			const FLOAT Us[4] = {C.Min[U], C.Max[U], C.Max[U], C.Min[U]};
			const FLOAT Vs[4] = {C.Min[V], C.Min[V], C.Max[V], C.Max[V]};
			for (INT k = 0; k < 4; ++k)
			{
				Corners[k][Axis] = At;
				Corners[k][U] = Us[k];
				Corners[k][V] = Vs[k];
			}
			if (Sign < 0.f) std::swap(Corners[1], Corners[3]);

			FBspSurface Surface;
			Surface.PolyFlags = PolyFlags;
			Surface.Base = AddPoint(Corners[0]);
			Surface.Normal = AddVector(Normal);
			// A wall's texture runs level along it and top down; a floor's or ceiling's along X and Y.
			const bool bUpright = Axis != 2;
			Surface.TextureU = AddVector(AxisVector(bUpright ? (U == 2 ? V : U) : U, 1.f));
			Surface.TextureV = AddVector(bUpright ? AxisVector(2, -1.f) : AxisVector(V, 1.f));
			Surface.Plane = FPlane(Normal, Sign * At);
			const INT SurfaceIndex = Model.Surfaces.AddItem(Surface);

			FBspNode Node;
			Node.Plane = Surface.Plane;
			Node.Surface = SurfaceIndex;
			Node.FirstVertex = Model.Vertices.Num();
			Node.VertexCount = 4;
			for (const FVector& Corner : Corners)
			{
				FBspVertex Vertex;
				Vertex.Point = AddPoint(Corner);
				Model.Vertices.AddItem(Vertex);
			}
			return Model.Nodes.AddItem(Node);
		}

		// The zone of the open space holding the point, 0 when it is solid.
		BYTE ZoneAt(const FVector& P) const
		{
			for (const FMapSpace& S : Layout.Spaces)
				if (S.Min.X < P.X && P.X < S.Max.X && S.Min.Y < P.Y && P.Y < S.Max.Y && S.Min.Z < P.Z && P.Z < S.Max.Z) return S.Zone;
			return 0;
		}

		// The walls on the plane through the cell at Axis = At: the pieces of
		// its cross-section (cut at every space face crossing it) with open
		// space on one side and solid on the other, each a visible node facing
		// the open side, chained as the plane's node's coplanars. The partition
		// stays as it was: coplanars only carry polygons.
		void AddWallPieces(INT NodeIndex, const FMapCell& C, INT Axis, FLOAT At)
		{
			const INT U = (Axis + 1) % 3, V = (Axis + 2) % 3;
			std::vector<FLOAT> Us{C.Min[U], C.Max[U]}, Vs{C.Min[V], C.Max[V]};
			for (const FMapSpace& S : Layout.Spaces)
			{
				for (FLOAT X : {S.Min[U], S.Max[U]})
					if (C.Min[U] < X && X < C.Max[U]) Us.push_back(X);
				for (FLOAT Y : {S.Min[V], S.Max[V]})
					if (C.Min[V] < Y && Y < C.Max[V]) Vs.push_back(Y);
			}
			for (std::vector<FLOAT>* Cuts : {&Us, &Vs})
			{
				std::sort(Cuts->begin(), Cuts->end());
				Cuts->erase(std::unique(Cuts->begin(), Cuts->end()), Cuts->end());
			}
			constexpr FLOAT Probe = 0.5f;
			// Indices, not pointers: every node added may move the array.
			INT Last = NodeIndex;
			while (Model.Nodes(Last).Coplanar != INDEX_NONE) Last = Model.Nodes(Last).Coplanar;
			for (size_t i = 0; i + 1 < Us.size(); ++i)
				for (size_t j = 0; j + 1 < Vs.size(); ++j)
				{
					FVector Centre(0.f, 0.f, 0.f);
					Centre[Axis] = At;
					Centre[U] = 0.5f * (Us[i] + Us[i + 1]);
					Centre[V] = 0.5f * (Vs[j] + Vs[j + 1]);
					const BYTE Above = ZoneAt(Centre + AxisVector(Axis, Probe)), Below = ZoneAt(Centre - AxisVector(Axis, Probe));
					if ((Above != 0) == (Below != 0)) continue;
					FMapCell Piece = C;
					Piece.Min[U] = Us[i];
					Piece.Max[U] = Us[i + 1];
					Piece.Min[V] = Vs[j];
					Piece.Max[V] = Vs[j + 1];
					const INT Wall = AddNode(Piece, Axis, At, Above ? 1.f : -1.f, 0u);
					FBspNode& WallNode = Model.Nodes(Wall);
					WallNode.FrontZone = Above ? Above : Below;
					WallNode.BackZone = 0;
					WallNode.ZoneMask.Add(WallNode.FrontZone);
					WallNode.NodeFlags = NF_NotCsg;
					Model.Nodes(Last).Coplanar = Wall;
					Last = Wall;
				}
		}

		// A plane that splits undecided cells: no polygon, no flip of the outside flag.
		INT AddSplitter(INT Axis, FLOAT At)
		{
			if (SplitterSurface == INDEX_NONE)
			{
				FBspSurface Surface;
				Surface.PolyFlags = MAPSURF_Invisible;
				Surface.Base = AddPoint(FVector(0.f, 0.f, 0.f));
				Surface.Normal = Surface.TextureU = Surface.TextureV = AddVector(AxisVector(0, 1.f));
				SplitterSurface = Model.Surfaces.AddItem(Surface);
			}
			FBspNode Node;
			Node.Plane = FPlane(AxisVector(Axis, 1.f), At);
			Node.Surface = SplitterSurface;
			Node.NodeFlags = NF_NotCsg;
			return Model.Nodes.AddItem(Node);
		}

		// The hull of a solid cell: the planes of its bounded faces turned to
		// face out of it, then its box. The box bevels on +X and +Y lie 0.1
		// inside the stored box, so the box is stored 0.1 longer there to put
		// them on the cell's faces.
		INT AddHull(const FMapCell& C)
		{
			const INT Start = Model.HullIndices.Num();
			for (INT f = 0; f < 6; ++f)
			{
				const INT NodeIndex = C.FaceNode[f];
				if (NodeIndex == INDEX_NONE) continue;
				const FLOAT Outward = (f & 1) ? 1.f : -1.f;
				const bool bFlip = Model.Nodes(NodeIndex).Plane[f / 2] * Outward < 0.f;
				Model.HullIndices.AddItem(NodeIndex | (bFlip ? MAPHULL_Flip : 0));
			}
			Model.HullIndices.AddItem(INDEX_NONE);
			const FLOAT Box[6] = {C.Min.X, C.Min.Y, C.Min.Z, C.Max.X + 0.1f, C.Max.Y + 0.1f, C.Max.Z};
			for (FLOAT Word : Box) Model.HullIndices.AddItem(std::bit_cast<INT>(Word));
			return Start;
		}

		INT BuildMixed(const FMapCell& C, FZoneMask& OutMask)
		{
			const auto [Axis, At] = ChooseSplit(C);
			FMapCell Lo, Hi;
			SplitCell(C, Axis, At, Lo, Hi);
			const FMapCellClass LoClass = Classify(Lo), HiClass = Classify(Hi);
			const EMapCellKind LoKind = LoClass.Kind, HiKind = HiClass.Kind;

			// Which child goes in front: an open one, or the one beside a solid one.
			bool bHiInFront = true;
			if (LoKind == MAPCELL_Solid) bHiInFront = true;
			else if (HiKind == MAPCELL_Solid) bHiInFront = false;
			else if (LoKind == MAPCELL_Open && HiKind == MAPCELL_Mixed) bHiInFront = false;
			const bool bSplitter = LoKind == MAPCELL_Mixed && HiKind == MAPCELL_Mixed;
			const bool bWall = (LoKind == MAPCELL_Solid && HiKind == MAPCELL_Open) || (LoKind == MAPCELL_Open && HiKind == MAPCELL_Solid);
			const FMapOpening Opening = bSplitter || bWall ? FMapOpening() : OpeningAt(C, Axis, At);
			const DWORD Flags = bWall ? 0u : static_cast<DWORD>(MAPSURF_Invisible) | (Opening.IsPortal() ? static_cast<DWORD>(MAPSURF_Portal) : 0u);

			const INT NodeIndex = bSplitter ? AddSplitter(Axis, At) : AddNode(C, Axis, At, bHiInFront ? 1.f : -1.f, Flags);
			// A wall node is all wall; elsewhere the plane may still hold walls where open space meets solid.
			if (!bWall) AddWallPieces(NodeIndex, C, Axis, At);
			if (Opening.IsPortal())
			{
				// A portal names the zones of both its sides, whatever lies below it.
				Model.Nodes(NodeIndex).FrontZone = bHiInFront ? Opening.Zone[1] : Opening.Zone[0];
				Model.Nodes(NodeIndex).BackZone = bHiInFront ? Opening.Zone[0] : Opening.Zone[1];
				Portals.push_back({NodeIndex, OpeningPolygon(Opening, Axis, At, bHiInFront ? 1.f : -1.f)});
			}
			Lo.FaceNode[2 * Axis + 1] = NodeIndex;
			Hi.FaceNode[2 * Axis] = NodeIndex;
			const FMapCell& FrontCell = bHiInFront ? Hi : Lo;
			const FMapCell& BackCell = bHiInFront ? Lo : Hi;
			const FMapCellClass FrontClass = bHiInFront ? HiClass : LoClass;
			const FMapCellClass BackClass = bHiInFront ? LoClass : HiClass;

			FZoneMask Mask;
			if (FrontClass.Kind == MAPCELL_Open)
			{
				const INT Leaf = AddLeaf(FrontClass.Zone);
				Model.Nodes(NodeIndex).FrontLeaf = Leaf;
				Model.Nodes(NodeIndex).FrontZone = FrontClass.Zone;
				Mask.Add(FrontClass.Zone);
			}
			else
			{
				FZoneMask Sub;
				const INT Child = BuildMixed(FrontCell, Sub);
				Model.Nodes(NodeIndex).Front = Child;
				Merge(Mask, Sub);
			}

			if (BackClass.Kind == MAPCELL_Solid)
			{
				const INT Leaf = AddLeaf(0);
				const INT Hull = AddHull(BackCell);
				Model.Nodes(NodeIndex).BackLeaf = Leaf;
				Model.Nodes(NodeIndex).BackZone = 0;
				Model.Nodes(NodeIndex).AuxIndex0 = Hull;
				Mask.Add(0);
			}
			else if (BackClass.Kind == MAPCELL_Open)
			{
				// Behind a flipping node the walk says solid: one more node, on the
				// cell's far face and facing into it, makes the cell open again.
				const INT Child = BuildOpenBehind(BackCell, Axis, BackClass.Zone);
				Model.Nodes(NodeIndex).Back = Child;
				Mask.Add(BackClass.Zone);
			}
			else
			{
				FZoneMask Sub;
				const INT Child = BuildMixed(BackCell, Sub);
				Model.Nodes(NodeIndex).Back = Child;
				Merge(Mask, Sub);
			}
			Model.Nodes(NodeIndex).ZoneMask = Mask;
			Merge(OutMask, Mask);
			return NodeIndex;
		}

		// Reached only where two open cells meet and the one behind is the lower side along Axis.
		INT BuildOpenBehind(const FMapCell& C, INT Axis, BYTE Zone)
		{
			const INT NodeIndex = AddNode(C, Axis, C.Min[Axis], 1.f, MAPSURF_Invisible);
			const INT Front = AddLeaf(Zone);
			const INT Back = AddLeaf(0);
			FBspNode& Node = Model.Nodes(NodeIndex);
			Node.FrontLeaf = Front;
			Node.FrontZone = Zone;
			Node.BackLeaf = Back;
			Node.ZoneMask.Add(Zone);
			return NodeIndex;
		}

		static void Merge(FZoneMask& Into, const FZoneMask& From)
		{
			for (INT w = 0; w < 4; ++w) Into.Words[w] |= From.Words[w];
		}

	public:
		// The zone portals, in the order they were made: each node with its opening.
		std::vector<std::pair<INT, FPoly>> Portals;

	private:
		// Where spaces of two zones meet across a plane: the zone below and
		// above it and the rectangle (in the plane's two other axes) they share
		// inside the cell. Not a portal unless each side has exactly one zone.
		struct FMapOpening
		{
			BYTE Zone[2] = {0, 0};
			FLOAT Min[2] = {0.f, 0.f}, Max[2] = {0.f, 0.f};
			bool Ambiguous = false;
			bool IsPortal() const { return !Ambiguous && Zone[0] && Zone[1] && Zone[0] != Zone[1] && Min[0] < Max[0] && Min[1] < Max[1]; }
		};

		FMapOpening OpeningAt(const FMapCell& C, INT Axis, FLOAT At) const
		{
			const INT U = (Axis + 1) % 3, V = (Axis + 2) % 3;
			FMapOpening O;
			O.Min[0] = C.Min[U];
			O.Min[1] = C.Min[V];
			O.Max[0] = C.Max[U];
			O.Max[1] = C.Max[V];
			for (INT Side = 0; Side < 2; ++Side)
				for (const FMapSpace& S : Layout.Spaces)
				{
					if ((Side ? S.Min[Axis] : S.Max[Axis]) != At) continue;
					if (!(S.Min[U] < C.Max[U] && C.Min[U] < S.Max[U] && S.Min[V] < C.Max[V] && C.Min[V] < S.Max[V])) continue;
					if (O.Zone[Side]) O.Ambiguous = true;
					O.Zone[Side] = S.Zone;
					O.Min[0] = std::max(O.Min[0], S.Min[U]);
					O.Min[1] = std::max(O.Min[1], S.Min[V]);
					O.Max[0] = std::min(O.Max[0], S.Max[U]);
					O.Max[1] = std::min(O.Max[1], S.Max[V]);
				}
			return O;
		}

		// The opening as a polygon on the plane, wound and facing as the node does.
		static FPoly OpeningPolygon(const FMapOpening& O, INT Axis, FLOAT At, FLOAT Sign)
		{
			const INT U = (Axis + 1) % 3, V = (Axis + 2) % 3;
			FPoly P;
			P.Init();
			const FLOAT Us[4] = {O.Min[0], O.Max[0], O.Max[0], O.Min[0]};
			const FLOAT Vs[4] = {O.Min[1], O.Min[1], O.Max[1], O.Max[1]};
			for (INT k = 0; k < 4; ++k)
			{
				P.Vertices[k][Axis] = At;
				P.Vertices[k][U] = Us[k];
				P.Vertices[k][V] = Vs[k];
			}
			if (Sign < 0.f) std::swap(P.Vertices[1], P.Vertices[3]);
			P.VertexCount = 4;
			P.Normal = AxisVector(Axis, Sign);
			P.Base = P.Vertices[0];
			return P;
		}

		const FMapLayout& Layout;
		UModel& Model;
		std::map<std::tuple<DWORD, DWORD, DWORD>, INT> PointIndex, VectorIndex;
		INT SplitterSurface = INDEX_NONE;
	};

	// Two spaces meet when they overlap or share a face of some area.
	bool SpacesMeet(const FMapSpace& A, const FMapSpace& B)
	{
		INT Touching = 0;
		for (INT a = 0; a < 3; ++a)
		{
			if (A.Min[a] > B.Max[a] || B.Min[a] > A.Max[a]) return false;
			if (A.Min[a] == B.Max[a] || B.Min[a] == A.Max[a]) ++Touching;
		}
		return Touching <= 1;
	}

	bool CheckLayout(const FMapLayout& Layout, FString& Error)
	{
		if (Layout.ZoneCount < 2 || Layout.ZoneCount > MAX_ZONES)
		{
			Error = FString::Printf(TEXT("a map needs 2 to %i zones, not %i"), MAX_ZONES, Layout.ZoneCount);
			return false;
		}
		if (Layout.Spaces.empty())
		{
			Error = TEXT("a map needs open space");
			return false;
		}
		for (size_t i = 0; i < Layout.Spaces.size(); ++i)
		{
			const FMapSpace& S = Layout.Spaces[i];
			if (!(S.Min.X < S.Max.X && S.Min.Y < S.Max.Y && S.Min.Z < S.Max.Z))
			{
				Error = FString::Printf(TEXT("space %i has no volume"), static_cast<INT>(i));
				return false;
			}
			if (S.Zone < 1 || S.Zone >= Layout.ZoneCount)
			{
				Error = FString::Printf(TEXT("space %i is in zone %i, outside 1..%i"), static_cast<INT>(i), static_cast<INT>(S.Zone), Layout.ZoneCount - 1);
				return false;
			}
		}
		return true;
	}
}

bool appBuildMapModel(const FMapLayout& Layout, UModel& Model, FString& Error, std::vector<FMapPortal>* Portals)
{
	if (!CheckLayout(Layout, Error)) return false;
	if (Model.Nodes.Num() || Model.Points.Num() || Model.Surfaces.Num())
	{
		Error = TEXT("the model is not empty");
		return false;
	}

	FBox Bounds;
	for (const FMapSpace& S : Layout.Spaces) Bounds += FBox(S.Min, S.Max);
	FMapCell Root;
	Root.Min = Bounds.Min - FVector(MapBoundsMargin, MapBoundsMargin, MapBoundsMargin);
	Root.Max = Bounds.Max + FVector(MapBoundsMargin, MapBoundsMargin, MapBoundsMargin);
	FMapModelBuild Build(Layout, Model);
	Build.Run(Root);

	Model.ZoneCount = Layout.ZoneCount;
	Model.Zones.Add(Layout.ZoneCount);
	for (const auto& [NodeIndex, Polygon] : Build.Portals)
	{
		const FBspNode& Node = Model.Nodes(NodeIndex);
		Model.Zones(Node.FrontZone).ZoneIndices.AddItem(NodeIndex);
		Model.Zones(Node.BackZone).ZoneIndices.AddItem(NodeIndex);
		if (Portals) Portals->push_back({Node.Surface, Polygon});
	}
	for (INT z = 0; z < Layout.ZoneCount; ++z) Model.Zones(z).Connectivity.Add(z);
	for (const FMapSpace& A : Layout.Spaces)
		for (const FMapSpace& B : Layout.Spaces)
			if (SpacesMeet(A, B)) Model.Zones(A.Zone).Connectivity.Add(B.Zone);
	for (INT z = 0; z < Layout.ZoneCount; ++z) Model.Zones(z).Visibility = Model.Zones(z).Connectivity;
	Model.RootIsOutside = 0;
	Model.BoundingBox = Bounds;

	FString Why;
	if (!Model.IsConsistent(&Why))
	{
		Error = FString::Printf(TEXT("the built model is damaged: %s"), *Why);
		return false;
	}
	return true;
}
