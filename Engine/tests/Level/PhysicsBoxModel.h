// A level model built from axis-aligned solid boxes: the room's outside is
// solid, the boxes inside it (steps, walls, ledges) too. The tree splits along
// box faces until every cell is wholly solid or wholly empty; each split is a
// face node whose front is the empty side wherever a leaf is empty and whose
// back holds the solid leaf, with a hull of the solid cell for the extent checks.
#pragma once

#include "engine/World/Model.h"
#include "core/Math/Box.h"

#include <bit>
#include <vector>

namespace physicstest
{
	class FBoxModelBuilder
	{
	public:
		// Room: the empty space; Solids: boxes inside it (they may touch its walls).
		FBoxModelBuilder(UModel& InModel, const FBox& InRoom, const std::vector<FBox>& InSolids) : M(InModel), Room(InRoom)
		{
			const FLOAT Margin = 1000.f;
			Outer = FBox(Room.Min - FVector(Margin, Margin, Margin), Room.Max + FVector(Margin, Margin, Margin));
			// The outside of the room as six slabs, then the boxes.
			Solids.push_back(FBox(Outer.Min, FVector(Outer.Max.X, Outer.Max.Y, Room.Min.Z)));
			Solids.push_back(FBox(FVector(Outer.Min.X, Outer.Min.Y, Room.Max.Z), Outer.Max));
			Solids.push_back(FBox(Outer.Min, FVector(Room.Min.X, Outer.Max.Y, Outer.Max.Z)));
			Solids.push_back(FBox(FVector(Room.Max.X, Outer.Min.Y, Outer.Min.Z), Outer.Max));
			Solids.push_back(FBox(Outer.Min, FVector(Outer.Max.X, Room.Min.Y, Outer.Max.Z)));
			Solids.push_back(FBox(FVector(Outer.Min.X, Room.Max.Y, Outer.Min.Z), Outer.Max));
			for (const FBox& B : InSolids) Solids.push_back(B);
		}

		void Build()
		{
			const FResult Root = BuildCell(Outer);
			// Nodes were made children first; the root must come first.
			const INT Count = static_cast<INT>(Temp.size());
			auto Remap = [Count](INT I) { return I == INDEX_NONE ? INDEX_NONE : Count - 1 - I; };
			for (INT i = Count - 1; i >= 0; --i)
			{
				FTempNode T = Temp[i];
				T.Front = Remap(T.Front);
				T.Back = Remap(T.Back);
				Final.push_back(T);
			}
			(void)Root;
			for (INT n = 0; n < Count; ++n) EmitNode(n);
			std::vector<INT> Path;
			std::vector<bool> WentFront;
			EmitHulls(0, Path, WentFront);
			M.ZoneCount = 2;
			M.Zones.Add(2);
			M.RootIsOutside = 0;
			M.BoundingBox = Room;
		}

	private:
		enum EKind { K_Empty, K_Solid, K_Node };
		struct FResult { EKind Kind; INT Node; };
		struct FTempNode
		{
			INT Axis;
			FLOAT At;
			FLOAT Sign; // +1: the front is the upper side
			INT Front = INDEX_NONE, Back = INDEX_NONE;
			bool bBackSolidLeaf = false, bFrontLeaf = false;
			FBox Cell, CellFront, CellBack;
		};

		static bool Overlaps(const FBox& A, const FBox& B)
		{
			return A.Min.X < B.Max.X && B.Min.X < A.Max.X && A.Min.Y < B.Max.Y && B.Min.Y < A.Max.Y && A.Min.Z < B.Max.Z && B.Min.Z < A.Max.Z;
		}
		static bool Contains(const FBox& Outer, const FBox& Inner)
		{
			return Outer.Min.X <= Inner.Min.X && Outer.Min.Y <= Inner.Min.Y && Outer.Min.Z <= Inner.Min.Z
				&& Inner.Max.X <= Outer.Max.X && Inner.Max.Y <= Outer.Max.Y && Inner.Max.Z <= Outer.Max.Z;
		}

		FResult BuildCell(const FBox& Cell)
		{
			const FBox* Partial = nullptr;
			bool bAnySolid = false;
			for (const FBox& S : Solids)
			{
				if (!Overlaps(S, Cell)) continue;
				if (Contains(S, Cell)) return {K_Solid, INDEX_NONE};
				bAnySolid = true;
				if (!Partial) Partial = &S;
			}
			if (!bAnySolid) return {K_Empty, INDEX_NONE};
			// A face of the partly overlapping box lies strictly inside the cell; floors split first.
			INT Axis = -1;
			FLOAT At = 0.f;
			for (INT A : {2, 0, 1})
			{
				if (Partial->Min[A] > Cell.Min[A] && Partial->Min[A] < Cell.Max[A]) { Axis = A; At = Partial->Min[A]; break; }
				if (Partial->Max[A] > Cell.Min[A] && Partial->Max[A] < Cell.Max[A]) { Axis = A; At = Partial->Max[A]; break; }
			}
			FBox Lower = Cell, Upper = Cell;
			Lower.Max[Axis] = At;
			Upper.Min[Axis] = At;
			const FResult L = BuildCell(Lower);
			const FResult U = BuildCell(Upper);
			if (L.Kind != K_Node && L.Kind == U.Kind) return L;

			FTempNode T;
			T.Axis = Axis;
			T.At = At;
			T.Cell = Cell;
			// Empty leaves go in front, solid leaves behind.
			const bool bUpperFront = U.Kind == K_Empty || L.Kind == K_Solid || (U.Kind == K_Node && L.Kind == K_Node);
			T.Sign = bUpperFront ? 1.f : -1.f;
			const FResult& F = bUpperFront ? U : L;
			const FResult& B = bUpperFront ? L : U;
			T.Front = F.Kind == K_Node ? F.Node : INDEX_NONE;
			T.Back = B.Kind == K_Node ? B.Node : INDEX_NONE;
			T.bFrontLeaf = F.Kind != K_Node;
			T.bBackSolidLeaf = B.Kind == K_Solid;
			T.CellFront = bUpperFront ? Upper : Lower;
			T.CellBack = bUpperFront ? Lower : Upper;
			Temp.push_back(T);
			return {K_Node, static_cast<INT>(Temp.size()) - 1};
		}

		FPlane PlaneOf(const FTempNode& T) const
		{
			FVector N(0.f, 0.f, 0.f);
			N[T.Axis] = T.Sign;
			return FPlane(N, T.Sign * T.At);
		}

		void EmitNode(INT n)
		{
			const FTempNode& T = Final[n];
			const FPlane Plane = PlaneOf(T);
			M.Vectors.AddItem(FVector(Plane.X, Plane.Y, Plane.Z));
			FBspSurface& S = M.Surfaces(M.Surfaces.Add(1));
			S.Normal = M.Vectors.Num() - 1;
			S.TextureU = S.TextureV = S.Normal;
			S.Plane = Plane;
			S.Base = M.Points.Num();

			FBspNode& N = M.Nodes(M.Nodes.Add(1));
			N.Plane = Plane;
			N.Surface = M.Surfaces.Num() - 1;
			N.FirstVertex = M.Vertices.Num();
			N.VertexCount = 4;
			// The face is the cell's section at the plane.
			const INT U = (T.Axis + 1) % 3, V = (T.Axis + 2) % 3;
			for (INT k = 0; k < 4; ++k)
			{
				FVector P;
				P[T.Axis] = T.At;
				P[U] = (k == 1 || k == 2) ? T.Cell.Max[U] : T.Cell.Min[U];
				P[V] = (k >= 2) ? T.Cell.Max[V] : T.Cell.Min[V];
				FBspVertex BV;
				BV.Point = M.Points.AddItem(P);
				M.Vertices.AddItem(BV);
			}
			N.Front = T.Front;
			N.Back = T.Back;
			N.FrontZone = 1;
			N.BackZone = 0;
			if (T.bFrontLeaf)
			{
				FBspLeaf Leaf;
				Leaf.Zone = 1;
				N.FrontLeaf = M.Leaves.AddItem(Leaf);
			}
			if (T.Back == INDEX_NONE)
			{
				FBspLeaf Leaf;
				Leaf.Zone = T.bBackSolidLeaf ? 0 : 1;
				N.BackLeaf = M.Leaves.AddItem(Leaf);
			}
		}

		// The hull of a solid back leaf: every plane on the way down, turned so the cell lies behind it.
		void EmitHulls(INT n, std::vector<INT>& Path, std::vector<bool>& WentFront)
		{
			const FTempNode& T = Final[n];
			if (T.Back == INDEX_NONE && T.bBackSolidLeaf)
			{
				FBspNode& N = M.Nodes(n);
				N.AuxIndex0 = M.HullIndices.Num();
				M.HullIndices.AddItem(n);
				for (size_t i = 0; i < Path.size(); ++i) M.HullIndices.AddItem(WentFront[i] ? (Path[i] | 0x40000000) : Path[i]);
				M.HullIndices.AddItem(INDEX_NONE);
				const FBox& C = T.CellBack;
				for (FLOAT F : {C.Min.X - 1.f, C.Min.Y - 1.f, C.Min.Z - 1.f, C.Max.X + 1.f, C.Max.Y + 1.f, C.Max.Z + 1.f})
					M.HullIndices.AddItem(std::bit_cast<INT>(F));
			}
			Path.push_back(n);
			if (T.Front != INDEX_NONE)
			{
				WentFront.push_back(true);
				EmitHulls(T.Front, Path, WentFront);
				WentFront.pop_back();
			}
			if (T.Back != INDEX_NONE)
			{
				WentFront.push_back(false);
				EmitHulls(T.Back, Path, WentFront);
				WentFront.pop_back();
			}
			Path.pop_back();
		}

		UModel& M;
		FBox Room;
		FBox Outer;
		std::vector<FBox> Solids;
		std::vector<FTempNode> Temp;
		std::vector<FTempNode> Final;
	};

	inline void BuildBoxModel(UModel& Model, const FBox& Room, const std::vector<FBox>& Solids)
	{
		FBoxModelBuilder Builder(Model, Room, Solids);
		Builder.Build();
	}
}
