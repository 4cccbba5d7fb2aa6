/*
 * Tests points, lines and swept upright cylinders against a triangle mesh, and builds the data for
 * those tests and for drawing. Rebuild fills both from a triangle list, while
 * ConvertLegacyCollision makes nodes and packed triangles from older records. Both checks take a
 * new tag in the shared vertex cache, place the mesh with OwnerMatrix and walk the box tree from
 * node 0 with an explicit stack. In a node's child list, bit 0x8000 marks another node and a value
 * without it a triangle. The checks return 1 when nothing is hit and 0 on a hit.
 */
#include "engine/Mesh/StaticMesh.h"

#include "engine/World/WorldHooks.h"
#include "core/Math/Coords.h"
#include "core/Math/Matrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
	// Transformed collision vertices, shared by all queries: 512 entries keyed by (tag << 16) | vertex.
	struct FVertexCache
	{
		DWORD Keys[512];
		FVector Points[512];
		// Starting at the limit makes the first NextQuery clear the keys. Tags then run from 1 to
		// 16380, so no live key can equal the 0xFFFFFFFF of a cleared slot.
		INT Tag = 16380;

		// A new tag outdates all stored points without touching the table. The key names neither
		// mesh nor matrix, so one query must finish before the next begins.
		void NextQuery()
		{
			if (Tag >= 16380)
			{
				for (DWORD& K : Keys) K = 0xFFFFFFFFu;
				Tag = 0;
			}
			++Tag;
		}
		const FVector& Get(const UStaticMesh* Mesh, INT Vertex, const FMatrix& M)
		{
			const DWORD Key = (static_cast<DWORD>(Tag) << 16) | static_cast<DWORD>(Vertex);
			// The low nine bits pick the slot, so vertices 3 and 515 evict each other. The
			// returned reference holds its point only until such a clash, which is why callers
			// copy it.
			const INT Slot = Vertex & 0x1FF;
			if (Keys[Slot] != Key)
			{
				Keys[Slot] = Key;
				Points[Slot] = M.TransformFVector(Mesh->CollisionVertices(Vertex));
			}
			return Points[Slot];
		}
	};
	FVertexCache GVertexCache;

	// The support of an upright cylinder (radius R, half height H) along a unit normal.
	FLOAT CylinderSupport(const FVector& N, FLOAT R, FLOAT H)
	{
		if (N.SizeSquared() < 0.001f) return 0.0f;
		if (std::fabs(N.Z) > 0.99999f) return H;
		// For N = (0.6, 0, 0.8), R = 20 and H = 40 this gives 12 + 32 = 44.
		return R * std::sqrt(N.X * N.X + N.Y * N.Y) + H * std::fabs(N.Z);
	}

	// Growing a box by the extent turns a test of the cylinder's own bounding box into a test of
	// its centre point.
	FBox Grown(const FBox& B, const FVector& Extent) { return FBox(B.Min - Extent, B.Max + Extent); }
	UBOOL Inside(const FBox& B, const FVector& P)
	{
		return P.X >= B.Min.X && P.X <= B.Max.X && P.Y >= B.Min.Y && P.Y <= B.Max.Y && P.Z >= B.Min.Z && P.Z <= B.Max.Z;
	}
	FBox TransformBox(const FBox& B, const FMatrix& M)
	{
		// The three low bits of i choose min or max on each axis, so all eight corners are
		// visited. Under rotation the result still encloses the box, though more loosely.
		FBox Out;
		for (INT i = 0; i < 8; ++i)
			Out += M.TransformFVector(FVector((i & 1) ? B.Max.X : B.Min.X, (i & 2) ? B.Max.Y : B.Min.Y, (i & 4) ? B.Max.Z : B.Min.Z));
		return Out;
	}
	// Whether the segment Start + t Dir, t in [0, 1], crosses the box.
	UBOOL SegmentCrossesBox(const FBox& B, const FVector& Start, const FVector& Dir)
	{
		FLOAT T0 = 0.0f, T1 = 1.0f;
		const FLOAT S[3] = {Start.X, Start.Y, Start.Z}, D[3] = {Dir.X, Dir.Y, Dir.Z};
		const FLOAT Lo[3] = {B.Min.X, B.Min.Y, B.Min.Z}, Hi[3] = {B.Max.X, B.Max.Y, B.Max.Z};
		for (INT a = 0; a < 3; ++a)
		{
			// A segment that doesn't move on this axis is either within the slab for its whole
			// length or misses the box. The branch also keeps the division below from a zero
			// divisor.
			if (D[a] == 0.0f)
			{
				if (S[a] < Lo[a] || S[a] > Hi[a]) return 0;
				continue;
			}
			// Times at which the segment meets the two faces: from 0 with a direction of 10, a
			// slab from 2 to 4 gives 0.2 and 0.4. The swap puts entry first when the direction is
			// negative.
			FLOAT A = (Lo[a] - S[a]) / D[a], C = (Hi[a] - S[a]) / D[a];
			if (A > C) std::swap(A, C);
			if (A > T0) T0 = A;
			if (C < T1) T1 = C;
			if (T0 > T1) return 0;
		}
		return 1;
	}

	// Cuts the move down plane by plane: TEnter to TExit is the part of it that is still inside
	// every half-space applied so far. LineCheck seeds TExit with the best time yet, so a triangle
	// that survives is hit strictly earlier.
	struct FSweep
	{
		FVector Start, Dir, Extent;
		FLOAT TEnter, TExit;
		// Normal of the plane that last raised TEnter, which is the surface the cylinder meets.
		FVector HitNormal;
		// Clips the swept cylinder against one plane; false when the interval became empty.
		UBOOL Clip(const FVector& P, FLOAT W)
		{
			const FLOAT A = CylinderSupport(P, Extent.X, Extent.Z);
			// M and R are the signed distances of the cylinder's centre from the plane at the
			// start and end of the move, and A is its reach toward the plane. With M = 100, R = 0
			// and A = 20, the gap of 80 closes at 80 / 100 = 0.8.
			const FLOAT M = (P | Start) - W;
			const FLOAT R = (P | (Start + Dir)) - W;
			FLOAT T = M - A;
			if (M > R && T >= -A && T < 0.0f) T = 0.0f;
			const FLOAT Q = M - R;
			// A negative Q means the cylinder moves outward, so this plane limits the exit. If it
			// starts beyond the plane, the time is negative and the interval becomes empty.
			if (Q < -0.00001f)
			{
				T /= Q;
				if (T < TExit) TExit = T;
			}
			else if (Q > 0.00001f)
			{
				T /= Q;
				if (T > TEnter)
				{
					TEnter = T;
					HitNormal = P;
				}
			}
			else if (M > A && R > A)
				return 0;
			// The comparison is strict, so an interval shrunk to a single moment is a miss.
			return TEnter < TExit;
		}
		// A plane of the triangle's hull through Point: it faces away from the
		// triangle's centroid, and toward the start when the centroid lies on it.
		// A plane that would cut the triangle bounds nothing and is passed over,
		// so no candidate can take a real hit away.
		UBOOL ClipThrough(FVector N, const FVector& Point, const FVector& Centroid, const FVector* Corners)
		{
			N = N.SafeNormal();
			// An edge crossed with a direction parallel to it gives no normal; returning 1 goes on
			// to the next plane instead of dropping the triangle.
			if (N.SizeSquared() == 0.0f) return 1;
			const FLOAT Side = N | (Centroid - Point);
			if (Side > 0.0001f || (Side >= -0.0001f && (N | (Start - Point)) < 0.0f)) N = N * -1.0f;
			for (INT v = 0; v < 3; ++v)
				if ((N | (Corners[v] - Point)) > 0.001f) return 1;
			return Clip(N, N | Point);
		}
	};

	struct FQuery
	{
		const UStaticMesh* Mesh;
		FMatrix M;
		INT Visits = 0;
	};
}

FMatrix UStaticMesh::OwnerMatrix(const AActor* Owner)
{
	FPrimitiveOwner O;
	// An owner that can't be described leaves the mesh in its own space; one without a frame is
	// moved but not turned or scaled.
	if (!appDescribePrimitiveOwner(const_cast<AActor*>(Owner), O)) return FMatrix::Identity;
	if (!O.HasFrame) return FMatrix::MakeTranslation(O.Location.X, O.Location.Y, O.Location.Z);
	// The images of the three unit axes and of the origin become the four rows, with the
	// translation last.
	const FVector X = FVector(1, 0, 0).TransformVectorBy(O.LocalToWorld);
	const FVector Y = FVector(0, 1, 0).TransformVectorBy(O.LocalToWorld);
	const FVector Z = FVector(0, 0, 1).TransformVectorBy(O.LocalToWorld);
	const FVector T = FVector(0, 0, 0).TransformPointBy(O.LocalToWorld);
	return FMatrix(X.X, X.Y, X.Z, 0, Y.X, Y.Y, Y.Z, 0, Z.X, Z.Y, Z.Z, 0, T.X, T.Y, T.Z, 1);
}

FBox UStaticMesh::GetCollisionBoundingBox(const AActor* Owner) const
{
	// An empty box is handed back as it is, because transforming its corners would make it look
	// like a real one.
	return BoundingBox.IsValid ? TransformBox(BoundingBox, OwnerMatrix(Owner)) : BoundingBox;
}

// Stops at the first touching triangle it meets, which need not be the deepest, and writes Result
// only on a hit.
UBOOL UStaticMesh::PointCheck(FCheckResult& Result, AActor* Owner, const FVector& Location, const FVector& Extent, DWORD ExtraNodeFlags)
{
	(void)ExtraNodeFlags;
	GVertexCache.NextQuery();
	if (!CollisionVertices.Num()) return 1;
	const FMatrix M = OwnerMatrix(Owner);
	const FLOAT R = Extent.X, H = Extent.Z;
	const INT Triangles = GetCollisionTriangleCount();

	auto TestTriangle = [&](INT Index) -> UBOOL {
		if (Index >= Triangles) return 0;
		const FStaticMeshCollisionTriangle Tri = GetCollisionTriangle(Index);
		const FVector T[3] = { GVertexCache.Get(this, Tri.Vertex[0], M), GVertexCache.Get(this, Tri.Vertex[1], M), GVertexCache.Get(this, Tri.Vertex[2], M) };
		if (!Inside(Grown(FBox(T, 3), Extent), Location)) return 0;
		const FVector N = ((T[1] - T[0]) ^ (T[2] - T[0])).SafeNormal();
		const FLOAT D = (N | Location) - (N | T[0]);
		const FLOAT S = CylinderSupport(N, R, H);
		// The centre may be on either side of the plane. A degenerate triangle has a zero normal
		// and so S = 0, which the strict comparison rejects.
		if (!(std::fabs(D) < S)) return 0;
		for (INT e = 0; e < 3; ++e)
		{
			const FVector A = T[e], B = T[(e + 1) % 3], Third = T[(e + 2) % 3];
			const FVector Edge = B - A;
			// An almost vertical edge has hardly any length seen from above, so it gives no
			// dependable upright plane.
			if (Edge.SizeSquared2D() <= 0.001f) continue;
			FVector P = (Edge ^ FVector(0, 0, 1)).SafeNormal();
			// The plane must face away from the third corner, so that a positive distance means
			// outside the triangle.
			if ((P | (Third - A)) > 0.0f) P = P * -1.0f;
			const FLOAT Support = CylinderSupport(P, R, H);
			if ((P | (Location - A)) - Support > 0.0f) return 0;
		}
		for (INT v = 0; v < 3; ++v)
		{
			FVector Dv = Location - T[v];
			Dv.Z = 0.0f;
			const FVector Out = T[(v + 1) % 3] - T[v], In = T[(v + 2) % 3] - T[v];
			// Near a corner the edge planes alone would let through a cylinder that is still clear
			// of the triangle. When the centre is not ahead of the corner along either edge, its
			// horizontal distance to the corner must be within R.
			if (R * R < Dv.SizeSquared() && (Dv | Out) < 0.001f && (Dv | In) < 0.001f) return 0;
		}
		// Moves the centre along N until the cylinder just touches the plane: with S = 44 and D =
		// 10 it moves 34, and with D = -10 it moves 54.
		Result.Location = Location + N * (S - D);
		Result.Normal = N;
		Result.Material = SkinnedMaterial(Owner, CollisionMaterials.IsValidIndex(Tri.Material) ? CollisionMaterials(Tri.Material) : nullptr);
		Result.Actor = Owner;
		Result.Primitive = this;
		return 1;
	};
	// A loaded tree cannot loop (children come after parents), so the walk ends.
	TArray<INT> Work;
	// Without a tree triangle 0 is tried alone; the index check above makes that a miss when there
	// are no triangles.
	if (!CollisionNodes.Num()) return TestTriangle(0) ? 0 : 1;
	Work.AddItem(0);
	while (Work.Num())
	{
		const INT N = Work(Work.Num() - 1);
		Work.Remove(Work.Num() - 1);
		const FStaticMeshCollisionNode& Node = CollisionNodes(N);
		// Node bounds are kept in mesh space, so they are placed in the world before the point is
		// compared with them.
		if (!Inside(Grown(TransformBox(Node.Bounds, M), Extent), Location)) continue;
		// Pushing the children backwards makes the first child node the next one popped.
		for (INT c = Node.Children.Num() - 1; c >= 0; --c)
		{
			const _WORD Child = Node.Children(c);
			if (Child & 0x8000) Work.AddItem(Child & 0x7FFF);
			else if (TestTriangle(Child)) return 0;
		}
	}
	return 1;
}

UBOOL UStaticMesh::LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags)
{
	(void)ExtraNodeFlags;
	GVertexCache.NextQuery();
	if (!CollisionVertices.Num()) return 1;
	const FMatrix M = OwnerMatrix(Owner);
	const UBOOL Swept = !(Extent.X == 0.0f && Extent.Y == 0.0f && Extent.Z == 0.0f);
	const INT Triangles = GetCollisionTriangleCount();
	Result.Time = 1.0f;
	UBOOL Hit = 0;
	FLOAT Length = 0.0f;

	// The zero-extent check runs in mesh space.
	const FMatrix Inverse = M.Inverse();
	// Fractions along a line are the same in both spaces, so times found here need no conversion.
	// A sweep stays in world space instead, because its cylinder is upright there and might not be
	// after the inverse.
	const FVector LStart = Swept ? Start : Inverse.TransformFVector(Start);
	const FVector LEnd = Swept ? End : Inverse.TransformFVector(End);
	const FVector Dir = LEnd - LStart;
	Length = Dir.Size();
	const FMatrix Identity = FMatrix::Identity;
	const FMatrix& VertexMatrix = Swept ? M : Identity;

	auto TestTriangle = [&](INT Entry) {
		if (Entry >= Triangles) return;
		const FStaticMeshCollisionTriangle Tri = GetCollisionTriangle(Entry);
		FVector T[3];
		for (INT v = 0; v < 3; ++v) T[v] = Swept ? GVertexCache.Get(this, Tri.Vertex[v], M) : CollisionVertices(Tri.Vertex[v]);
		const FBox TriBox(T, 3);
		if (!SegmentCrossesBox(Swept ? Grown(TriBox, Extent) : TriBox, LStart, Dir)) return;
		UMaterial* Material = CollisionMaterials.IsValidIndex(Tri.Material) ? CollisionMaterials(Tri.Material) : nullptr;
		const FVector N = ((T[1] - T[0]) ^ (T[2] - T[0])).SafeNormal();
		if (!Swept)
		{
			// The sign of Denom isn't checked, so a line hits a triangle from either side, and the
			// normal reported follows the winding rather than the direction of the line.
			const FLOAT Denom = N | Dir;
			if (Denom == 0.0f || Dir.SizeSquared() == 0.0f) return;
			const FVector X = LStart + Dir * (((N | T[0]) - (N | LStart)) / Denom);
			const FLOAT Tm = ((X - LStart) | Dir) / Dir.SizeSquared();
			// Result.Time starts at 1 and shrinks with each hit, so the nearest triangle wins
			// whatever the order of the walk. A crossing exactly at the end of the line doesn't
			// count.
			if (Tm < 0.0f || Tm > 1.0f || !(Tm < Result.Time)) return;
			for (INT e = 0; e < 3; ++e)
			{
				// An edge crossed with N points out of the triangle, so X is inside when its
				// distance is negative for all three edges.
				const FVector EdgeNormal = ((T[(e + 1) % 3] - T[e]) ^ N).SafeNormal();
				if (!((EdgeNormal | (X - T[e])) < 0.0f)) return;
			}
			Result.Normal = M.TransformNormal(N).SafeNormal();
			Result.Time = Tm;
			Result.Item = Entry;
			Result.Material = Material;
			Hit = 1;
			return;
		}
		// The hull of triangle plus cylinder is described by a series of planes. Each can only
		// narrow the interval, so the first failure settles that the triangle is missed.
		FSweep S{LStart, Dir, Extent, 0.0f, Result.Time, FVector(0, 0, 0)};
		const FVector Centroid = (T[0] + T[1] + T[2]) * (1.0f / 3.0f);
		// Every face of the triangle's box bounds the hull; the sweep enters through those facing its start.
		const FVector Axes[3] = { FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1) };
		const FLOAT Mins[3] = { TriBox.Min.X, TriBox.Min.Y, TriBox.Min.Z }, Maxs[3] = { TriBox.Max.X, TriBox.Max.Y, TriBox.Max.Z };
		for (INT a = 0; a < 3; ++a)
			if (!S.Clip(Axes[a], Maxs[a]) || !S.Clip(Axes[a] * -1.0f, -Mins[a])) return;
		{
			// The vertical box edge the sweep comes at, rounded like the cylinder.
			const FLOAT CX = Dir.X > 0.0f ? TriBox.Min.X : TriBox.Max.X, CY = Dir.Y > 0.0f ? TriBox.Min.Y : TriBox.Max.Y;
			// Diagonal normal of the upright box edge on the side the sweep comes from; a
			// component of Dir that is zero picks the maximum side.
			const FVector Normal(Dir.X > 0.0f ? -0.70710678f : 0.70710678f, Dir.Y > 0.0f ? -0.70710678f : 0.70710678f, 0.0f);
			const FVector Corner(CX, CY, 0.0f);
			FVector ToEnd = LStart + Dir - Corner;
			ToEnd.Z = 0.0f;
			// The plane is left out when the sweep ends outside the corner, within about 45
			// degrees of Normal as seen from above.
			if (!((ToEnd.SafeNormal() | Normal) > 0.7072f) && !S.Clip(Normal, Normal | Corner)) return;
		}
		// The centroid lies in the triangle's own plane, so ClipThrough turns the normal toward
		// the start, and sweeps too hit from both sides.
		if (!S.ClipThrough(N, T[0], Centroid, T)) return;
		for (INT v = 0; v < 3; ++v)
		{
			const FVector E = (T[(v + 1) % 3] - T[v]).SafeNormal();
			if (E.SizeSquared2D() > 0.001f)
			{
				// Each of these planes holds the edge and runs parallel to one world axis. The
				// upright one comes first, then those along X and Y.
				if (!S.ClipThrough(E ^ FVector(0, 0, 1), T[v], Centroid, T)) return;
				if (!S.ClipThrough(E ^ FVector(1, 0, 0), T[v], Centroid, T)) return;
				if (!S.ClipThrough(E ^ FVector(0, 1, 0), T[v], Centroid, T)) return;
				// The plane of the edge that faces the cylinder's centre, and the one facing its foot.
				if (!S.ClipThrough(E ^ ((LStart - T[v]) ^ E).SafeNormal(), T[v], Centroid, T)) return;
				if (Extent.Z > 1.0f)
				{
					// The double cross product keeps the part of the offset at right angles to the
					// edge: for E = (1, 0, 0) and an offset of (3, 4, 0) the normal is (0, 1, 0).
					const FVector Foot = LStart - FVector(0, 0, Extent.Z);
					if (!S.ClipThrough(E ^ ((Foot - T[v]) ^ E).SafeNormal(), T[v], Centroid, T)) return;
				}
			}
			// The vertex's own upright plane toward the start.
			FVector Across = LStart - T[v];
			Across.Z = 0.0f;
			Across = Across.SafeNormal();
			// Applied only when the start is not ahead of the vertex along its outgoing edge;
			// further along, the edge's own planes do the work.
			if (Across.SizeSquared() > 0.001f && (Across | E) < 0.001f && !S.ClipThrough(Across, T[v], Centroid, T)) return;
			// The planes along the sweep through the vertex.
			const FVector Along = (E ^ Dir).SafeNormal();
			// This normal is perpendicular to Dir, so Clip finds no motion toward the plane. Such
			// a plane can reject a sweep that passes beside the triangle, but it sets no hit time;
			// the same goes for Beside.
			if (Along.SizeSquared() > 0.001f && !S.ClipThrough(Along, T[v], Centroid, T)) return;
			const FVector Beside = (FVector(0, 0, 1) ^ Dir).SafeNormal();
			if (Beside.SizeSquared() > 0.001f && !S.ClipThrough(Beside, T[v], Centroid, T)) return;
		}
		// TExit was seeded with the previous best time, so this entry is earlier and can replace
		// the stored hit without a comparison.
		Result.Time = S.TEnter;
		Result.Normal = S.HitNormal.SafeNormal();
		Result.Item = Entry;
		Result.Material = Material;
		Hit = 1;
	};

	auto NodeCrossed = [&](const FStaticMeshCollisionNode& Node) {
		return Swept ? SegmentCrossesBox(Grown(TransformBox(Node.Bounds, VertexMatrix), Extent), LStart, Dir)
			: SegmentCrossesBox(Node.Bounds, LStart, Dir);
	};
	if (!CollisionNodes.Num()) TestTriangle(0);
	else
	{
		TArray<INT> Work;
		Work.AddItem(0);
		while (Work.Num())
		{
			const INT N = Work(Work.Num() - 1);
			Work.Remove(Work.Num() - 1);
			const FStaticMeshCollisionNode& Node = CollisionNodes(N);
			if (!NodeCrossed(Node)) continue;
			// The walk goes on after a hit, unlike in PointCheck, since a later triangle may be
			// nearer.
			for (INT c = Node.Children.Num() - 1; c >= 0; --c)
			{
				const _WORD Child = Node.Children(c);
				if (Child & 0x8000) Work.AddItem(Child & 0x7FFF);
				else TestTriangle(Child);
			}
		}
	}
	if (!Hit)
	{
		Result.Time = 1.0f;
		return 1;
	}
	Result.Actor = Owner;
	Result.Primitive = this;
	// Skins are looked up once for the winning triangle, not for each candidate along the way.
	Result.Material = SkinnedMaterial(Owner, Result.Material);
	// Stops the move slightly short of the surface. At a Length of 100 the step back is 0.2 / 100
	// = 0.002, so a hit at 0.5 is reported at 0.498; from a Length of 1 up, the step is at most a
	// tenth of the move.
	const FLOAT Back = Length < 1.0f ? (Length > 0.0f ? 0.1f / Length : 0.0f) : (0.2f / Length < 0.1f ? 0.2f / Length : 0.1f);
	const FLOAT Low = Swept ? 0.001f : 0.0f;
	FLOAT T = Result.Time - Back;
	Result.Time = T < Low ? Low : T > 1.0f ? 1.0f : T;
	// Uses the world-space ends for both kinds of check, so Location needs no transform even when
	// the test ran in mesh space.
	Result.Location = Start + (End - Start) * Result.Time;
	return 0;
}

void UStaticMesh::Rebuild(const TArray<FStaticMeshTriangle>& Source)
{
	LegacyCollisionTriangles.Empty();
	CollisionVertices.Empty();
	CollisionMaterials.Empty();
	CollisionTriangleData.Empty();
	CollisionNodes.Empty();
	Materials.Empty();
	VertexStream.Vertices.Empty();
	IndexBuffer.Indices.Empty();

	TArray<FStaticMeshCollisionTriangle> Tris;
	for (INT i = 0; i < Source.Num(); ++i)
	{
		const FStaticMeshTriangle& S = Source(i);
		FStaticMeshCollisionTriangle T;
		// Corners with equal positions share one collision vertex. Tris keeps the order of Source,
		// and the drawing loop below relies on Tris(i) and Source(i) being the same triangle.
		for (INT v = 0; v < 3; ++v) T.Vertex[v] = CollisionVertices.AddUniqueItem(S.Vertices[v]);
		T.Material = CollisionMaterials.AddUniqueItem(S.Material);
		Tris.AddItem(T);
	}
	FBox Box;
	for (INT i = 0; i < CollisionVertices.Num(); ++i) Box += CollisionVertices(i);
	BoundingBox = Box;
	// The sphere is centred on the box and reaches its corner, so it encloses the mesh but need
	// not be the smallest that does.
	BoundingSphere = FSphere(Box.IsValid ? Box.GetCenter() : FVector(0, 0, 0), Box.IsValid ? (Box.Max - Box.GetCenter()).Size() : 0.0f);

	// Must follow the loop above, because the final counts of vertices and materials decide the
	// packed width.
	PackCollisionTriangles(Tris);

	// The box tree: nodes split at the median of their longest axis down to eight triangles,
	// children numbered after their parents.
	struct FPending { INT Node; TArray<INT> Triangles; };
	TArray<INT> All;
	// Triangle numbers have fifteen bits in a child entry, so the tree takes in at most 0x8000
	// triangles.
	for (INT i = 0; i < Tris.Num() && i < 0x8000; ++i) All.AddItem(i);
	auto BoxOf = [&](const TArray<INT>& List) {
		FBox B;
		for (INT i = 0; i < List.Num(); ++i)
			for (INT v = 0; v < 3; ++v) B += CollisionVertices(Tris(List(i)).Vertex[v]);
		return B;
	};
	if (All.Num())
	{
		std::vector<FPending> Stack;
		CollisionNodes.Add();
		Stack.push_back({0, All});
		while (!Stack.empty() && CollisionNodes.Num() < 0x7FFF)
		{
			FPending P = std::move(Stack.back());
			Stack.pop_back();
			// The node is looked up by index each time, because adding children can move the array
			// and leave a held reference dangling.
			CollisionNodes(P.Node).Bounds = BoxOf(P.Triangles);
			if (P.Triangles.Num() <= 8)
			{
				for (INT i = 0; i < P.Triangles.Num(); ++i) CollisionNodes(P.Node).Children.AddItem(static_cast<_WORD>(P.Triangles(i)));
				continue;
			}
			const FBox B = CollisionNodes(P.Node).Bounds;
			const FVector Size = B.Max - B.Min;
			const INT Axis = Size.X >= Size.Y && Size.X >= Size.Z ? 0 : Size.Y >= Size.Z ? 1 : 2;
			auto Key = [&](INT t) {
				const FStaticMeshCollisionTriangle& T = Tris(t);
				FVector C = (CollisionVertices(T.Vertex[0]) + CollisionVertices(T.Vertex[1]) + CollisionVertices(T.Vertex[2])) * (1.0f / 3.0f);
				return Axis == 0 ? C.X : Axis == 1 ? C.Y : C.Z;
			};
			std::vector<INT> Sorted(P.Triangles.GetData(), P.Triangles.GetData() + P.Triangles.Num());
			// The stable sort keeps triangles with equal centroids in source order, so the same
			// input gives the same tree.
			std::stable_sort(Sorted.begin(), Sorted.end(), [&](INT A, INT Bt) { return Key(A) < Key(Bt); });
			// Splitting by count rather than position leaves neither half empty, even if all
			// centroids coincide, so the division ends. Twenty triangles become 10 and 10, then
			// four leaves of 5.
			const size_t Half = Sorted.size() / 2;
			for (INT Part = 0; Part < 2; ++Part)
			{
				FPending Child;
				Child.Node = CollisionNodes.Add();
				for (size_t i = Part ? Half : 0; i < (Part ? Sorted.size() : Half); ++i) Child.Triangles.AddItem(Sorted[i]);
				// Child.Node was just appended and is therefore greater than P.Node, which is what
				// keeps the walks in the checks from looping.
				CollisionNodes(P.Node).Children.AddItem(static_cast<_WORD>(0x8000 | Child.Node));
				Stack.push_back(std::move(Child));
			}
		}
	}

	// Render data: one section per material, a triangle list over welded vertices.
	for (INT m = 0; m < CollisionMaterials.Num(); ++m)
	{
		FStaticMeshSection Section;
		Section.Material = CollisionMaterials(m);
		Section.FirstIndex = static_cast<_WORD>(IndexBuffer.Indices.Num());
		// Lo starts above every 16-bit index, so the first vertex used replaces it.
		INT Lo = 0x10000, Hi = 0;
		for (INT i = 0; i < Source.Num(); ++i)
		{
			if (Tris(i).Material != m) continue;
			// One flat normal serves all three corners, taken from the source winding and not from
			// the drawing order.
			const FVector N = ((Source(i).Vertices[1] - Source(i).Vertices[0]) ^ (Source(i).Vertices[2] - Source(i).Vertices[0])).SafeNormal();
			// The drawn triangle runs the other way round: the device keeps the faces that turn
			// counter-clockwise on the screen, and in this left-handed world those are the faces whose
			// outward side is (V2 - V0) x (V1 - V0); the collision triangle keeps its own order and normal.
			static const INT DrawOrder[3] = {0, 2, 1};
			for (INT d = 0; d < 3 && VertexStream.Vertices.Num() < 0xFFFF; ++d)
			{
				const INT v = DrawOrder[d];
				FStaticMeshVertex Vert;
				Vert.Position = Source(i).Vertices[v];
				Vert.U = appPackTexCoord(Source(i).UVs[v][0]);
				Vert.V = appPackTexCoord(Source(i).UVs[v][1]);
				Vert.TangentZ = appPackUnitVector(N);
				INT Index = INDEX_NONE;
				for (INT k = 0; k < VertexStream.Vertices.Num(); ++k)
				{
					const FStaticMeshVertex& O = VertexStream.Vertices(k);
					// Position, packed coordinates and packed normal must all agree, so hard edges
					// and texture seams keep separate vertices. The cube from appAddStaticMeshBox
					// has 8 collision vertices but 24 drawn ones, four for each face.
					if (O.Position == Vert.Position && O.U == Vert.U && O.V == Vert.V && O.TangentZ == Vert.TangentZ) { Index = k; break; }
				}
				if (Index == INDEX_NONE) Index = VertexStream.Vertices.AddItem(Vert);
				IndexBuffer.Indices.AddItem(static_cast<_WORD>(Index));
				Lo = Index < Lo ? Index : Lo;
				Hi = Index > Hi ? Index : Hi;
			}
			++Section.NumTriangles;
		}
		Section.NumPrimitives = Section.NumTriangles;
		Section.MinVertexIndex = static_cast<_WORD>(Lo > 0xFFFF ? 0xFFFF : Lo);
		Section.MaxVertexIndex = static_cast<_WORD>(Hi);
		Materials.AddItem(Section);
	}
	VertexStream.StreamedCount = VertexStream.Vertices.Num();
	VertexStream.AdvanceRevision(VertexStream.Revision);
	IndexBuffer.AdvanceRevision(IndexBuffer.Revision);
	ComputeMaterialFlags();
}

void UStaticMesh::PackCollisionTriangles(const TArray<FStaticMeshCollisionTriangle>& Tris)
{
	// One byte a value while there are at most 254 vertices and materials.
	const UBOOL Small = CollisionVertices.Num() <= 254 && CollisionMaterials.Num() <= 254;
	// Bit 0 records the width in use and must change together with the data. Triangles are
	// appended, so the caller has to empty CollisionTriangleData first.
	CollisionFlags = Small ? (CollisionFlags | 1u) : (CollisionFlags & ~1u);
	for (INT i = 0; i < Tris.Num(); ++i)
	{
		const INT Values[4] = {Tris(i).Vertex[0], Tris(i).Vertex[1], Tris(i).Vertex[2], Tris(i).Material};
		for (INT Value : Values)
		{
			if (Small) CollisionTriangleData.AddItem(static_cast<BYTE>(Value));
			else
			{
				// The low byte goes first: 300 is stored as 0x2C, 0x01. A triangle takes eight
				// bytes this way and four in the small form.
				CollisionTriangleData.AddItem(static_cast<BYTE>(Value & 0xFF));
				CollisionTriangleData.AddItem(static_cast<BYTE>((Value >> 8) & 0xFF));
			}
		}
	}
}

UMaterial* UStaticMesh::SkinnedMaterial(AActor* Owner, UMaterial* Material) const
{
	FPrimitiveOwner O;
	if (!Owner || !appDescribePrimitiveOwner(Owner, O) || !O.Skins) return Material;
	// A skin belongs to a section number, so the material is first traced back to the first
	// section that uses it. A missing or null skin leaves the material unchanged.
	for (INT i = 0; i < Materials.Num(); ++i)
		if (Materials(i).Material == Material)
			return i < O.SkinCount && O.Skins[i] ? O.Skins[i] : Material;
	return Material;
}

void UStaticMesh::ExportCollisionTriangles(TArray<FVector>& VertexPool, TArray<FVector>& NormalPool, TArray<INT>& VertexIndices, TArray<INT>& NormalIndices)
{
	const INT Count = GetCollisionTriangleCount();
	for (INT i = 0; i < Count; ++i)
	{
		const FStaticMeshCollisionTriangle Tri = GetCollisionTriangle(i);
		// A triangle naming a vertex that doesn't exist is left out before anything is added to
		// the pools.
		if (Tri.Vertex[0] >= CollisionVertices.Num() || Tri.Vertex[1] >= CollisionVertices.Num() || Tri.Vertex[2] >= CollisionVertices.Num()) continue;
		const FVector T[3] = {CollisionVertices(Tri.Vertex[0]), CollisionVertices(Tri.Vertex[1]), CollisionVertices(Tri.Vertex[2])};
		INT Indices[3];
		// The pools may already hold entries from elsewhere; equal points are shared, and the
		// indices refer to the whole pool.
		for (INT v = 0; v < 3; ++v) Indices[v] = VertexPool.AddUniqueItem(T[v]);
		const INT Normal = NormalPool.AddUniqueItem(((T[1] - T[0]) ^ (T[2] - T[0])).SafeNormal());
		for (INT v = 0; v < 3; ++v)
		{
			VertexIndices.AddItem(Indices[v]);
			// The face normal is repeated for each corner, so both index lists grow in step.
			NormalIndices.AddItem(Normal);
		}
	}
}

UBOOL UStaticMesh::ConvertLegacyCollision()
{
	const INT Records = LegacyCollisionTriangles.Num();
	// Pass 1: nodes and triangles numbered in list order.
	TArray<INT> NewIndex;
	INT Nodes = 0, Triangles = 0;
	// A record with child indices is a node and one without is a triangle, each kind counted from
	// zero: node, triangle, node, triangle become 0, 0, 1, 1.
	for (INT i = 0; i < Records; ++i)
		NewIndex.AddItem(LegacyCollisionTriangles(i).Indices.Num() ? Nodes++ : Triangles++);
	// Both kinds must fit the fifteen bits left beside the node mark. This return and those in the
	// next loop leave the mesh as it was.
	if (Nodes > 0x7FFF || Triangles > 0x8000) return 0;
	// Every child and every triangle must name what there is, before anything changes.
	for (INT i = 0; i < Records; ++i)
	{
		const FStaticMeshLegacyCollision& R = LegacyCollisionTriangles(i);
		for (INT c = 0; c < R.Indices.Num(); ++c)
		{
			const INT Child = R.Indices(c);
			if (Child >= Records) return 0;
			// A child node must come after its parent, so the tree cannot loop.
			if (LegacyCollisionTriangles(Child).Indices.Num() && NewIndex(Child) <= NewIndex(i)) return 0;
		}
		if (!R.Indices.Num() && (R.Words[0] >= CollisionVertices.Num() || R.Words[1] >= CollisionVertices.Num() || R.Words[2] >= CollisionVertices.Num()))
			return 0;
	}
	TArray<FStaticMeshCollisionNode> NewNodes;
	TArray<FStaticMeshCollisionTriangle> NewTriangles;
	for (INT i = 0; i < Records; ++i)
	{
		FStaticMeshLegacyCollision& R = LegacyCollisionTriangles(i);
		R.Spare = static_cast<_WORD>(NewIndex(i));
		if (R.Indices.Num())
		{
			FStaticMeshCollisionNode& N = NewNodes(NewNodes.Add());
			N.Bounds = R.Bounds;
			for (INT c = 0; c < R.Indices.Num(); ++c)
			{
				const INT Child = R.Indices(c);
				const UBOOL IsNode = LegacyCollisionTriangles(Child).Indices.Num() != 0;
				// Node 3 is stored as 0x8003 and triangle 3 as 0x0003.
				N.Children.AddItem(static_cast<_WORD>(NewIndex(Child) | (IsNode ? 0x8000 : 0)));
			}
		}
		else
			NewTriangles.AddItem(FStaticMeshCollisionTriangle{{R.Words[0], R.Words[1], R.Words[2]}, R.Words[3]});
	}
	// With no legacy records the new lists are empty, so the call still returns 1 but clears the
	// present nodes and triangles.
	CollisionNodes = NewNodes;
	CollisionTriangleData.Empty();
	// Packs anew from the current vertex and material counts, so the width flag matches the
	// converted data.
	PackCollisionTriangles(NewTriangles);
	LegacyCollisionTriangles.Empty();
	return 1;
}
