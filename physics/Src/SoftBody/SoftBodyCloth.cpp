// The cloth kinds: a rectangular patch drawn as a grid of quads with smooth
// normals, and a door of hanging strips.
#include "physics/SoftBody/SoftBodyKinds.h"

#include "physics/SoftBody/SoftBodyKindActors.h"

#include "core/Base/OutputDevice.h"
#include "core/Math/Geometry.h"
#include "core/Package/StaticClassRegistry.h"

// Both kinds use the same members: UsableGrid decides whether the owner's counts can be drawn,
// HitElement stores the four particles of the quad it met in HitParticles, and ApplyHitImpulse
// spends them.
IMPLEMENT_CLASS(UESBPatch)
IMPLEMENT_CLASS(UESBStripDoor)

namespace
{
	// The constant exists for the call that initialises it: the name is tied to the class accessor
	// during static initialisation, with no set-up call elsewhere in the file.
	const UBOOL GUESBPatchInstalled = appInstallStaticClassAccessor(TEXT("UESBPatch"), &UESBPatch::StaticClass);
	const UBOOL GUESBStripDoorInstalled = appInstallStaticClassAccessor(TEXT("UESBStripDoor"), &UESBStripDoor::StaticClass);

	// The direction V with its part along the normal N taken out.
	FVector AlongSurface(const FVector& N, const FVector& V) { return ((N ^ V) ^ N).SafeNormal(); }

	// The triangle's own normal from its corners, and whether the trace meets it nearer than Len.
	UBOOL MeetsTriangle(const FVector& S, const FVector& Dir, FLOAT Len, const FVector& A, const FVector& B, const FVector& C,
		const FVector& Normal, FLOAT& Distance)
	{
		// T is a local so that Distance keeps the caller's value on a miss. The negated comparison
		// also turns away a T that is not a number.
		FLOAT T = 0.f;
		if (!appLineTriangleIntersect(S, Dir, A, B, C, Normal, T) || !(T < Len)) return 0;
		Distance = T;
		return 1;
	}
}

// --- Patch -----------------------------------------------------------------------

void UESBPatch::InitPatch(AESoftBodyActor* Owner)
{
	// The base set-up runs first, then the solver counts for this kind are written over whatever
	// it left. The entries of HitParticles start at -1, which ApplyHitImpulse reads as nothing hit
	// yet.
	InitForOwner(Owner);
	Passes = 3;
	Iterations = 2;
	for (INT& H : HitParticles) H = -1;
}

// The cast is made only after the class check, so a body with no owner, or with an owner of
// another class, gives null. Callers must test for that or go through UsableGrid first.
AESBPatchActor* UESBPatch::PatchOwner() const
{
	return SoftBodyActor && SoftBodyActor->IsA(AESBPatchActor::StaticClass()) ? static_cast<AESBPatchActor*>(SoftBodyActor) : nullptr;
}

// The gate in front of all particle indexing here. The counts come from editable actor properties
// and may disagree with the particles held, so a grid passes only with at least one cell each way,
// no more vertices than MAX_VERTICES and enough particles. Spare particles are accepted. Columns
// and Rows may be written even when the result is 0.
UBOOL UESBPatch::UsableGrid(INT& Columns, INT& Rows) const
{
	const AESBPatchActor* Owner = PatchOwner();
	if (!Owner) return 0;
	Columns = Owner->NumColumns;
	Rows = Owner->NumRows;
	if (Columns < 1 || Rows < 1) return 0;
	const SQWORD Count = LayoutParticles(Columns, Rows);
	return Count <= MAX_VERTICES && Count <= Particles.Num();
}

// A grid has one more line of particles than cells each way: 4 columns and 3 rows need 5 * 4 = 20.
// The sum is done in 64 bits because two large INT counts would overflow before UsableGrid could
// refuse them.
SQWORD UESBPatch::LayoutParticles(INT Columns, INT Rows) const
{
	return (static_cast<SQWORD>(Columns) + 1) * (static_cast<SQWORD>(Rows) + 1);
}

// Rebuilds the vertices from the current particle positions on each call, but the triangles only
// when PrepareMesh asks for them. An unusable grid drops the mesh, so nothing stale stays drawn.
void UESBPatch::UpdateRenderData()
{
	INT C = 0, R = 0;
	if (!UsableGrid(C, R))
	{
		DropMesh();
		return;
	}
	const AESBPatchActor* Owner = PatchOwner();
	const INT W = C + 1;
	// This has to come before the vertex loop, which writes into Out by index and relies on its
	// having one entry per particle.
	if (PrepareMesh(W * (R + 1)))
	{
		for (INT r = 0; r < R; ++r)
			for (INT c = 0; c < C; ++c)
			{
				// K is the cell's upper left particle. With 4 columns W is 5, so row 1, column 2
				// gives K = 7 and the triangles 7, 12, 8 and 8, 12, 13. HitElement tests the same
				// two halves.
				const INT K = r * W + c;
				AddMeshTriangle(K, K + W, K + 1);
				AddMeshTriangle(K + 1, K + W, K + W + 1);
			}
		++Indices.Revision;
	}
	TArray<FSoftBodyVertex>& Out = Vertices.Vertices;
	auto P = [&](INT r, INT c) -> const FVector& { return Particles(r * W + c).Position; };
	for (INT r = 0; r <= R; ++r)
		for (INT c = 0; c <= C; ++c)
		{
			const FSBParticle& Pt = Particles(r * W + c);
			const FVector& Here = Pt.Position;
			const UBOOL bUp = r > 0, bDown = r < R, bLeft = c > 0, bRight = c < C;
			// A neighbour beyond the border gets a placeholder that is never used: the sums below
			// test the flags, and with at least one cell each way the axes always find a real
			// neighbour on the other side.
			const FVector Up = bUp ? P(r - 1, c) - Here : FVector(), Down = bDown ? P(r + 1, c) - Here : FVector();
			const FVector Left = bLeft ? P(r, c - 1) - Here : FVector(), Right = bRight ? P(r, c + 1) - Here : FVector();
			FVector Sum(0.f, 0.f, 0.f);
			// Each quadrant with both neighbours present adds one unit normal, so a corner vertex
			// averages one and an inner vertex four. The operands go round in one direction, which
			// keeps all four normals on the same side.
			if (bUp && bRight) Sum += (Up ^ Right).SafeNormal();
			if (bRight && bDown) Sum += (Right ^ Down).SafeNormal();
			if (bDown && bLeft) Sum += (Down ^ Left).SafeNormal();
			if (bLeft && bUp) Sum += (Left ^ Up).SafeNormal();
			const FVector N = Sum.SafeNormal();
			// In the last column the direction is taken from the left neighbour and negated, so
			// the tangent still points toward higher columns.
			const FVector X = bRight ? Right : -Left;
			// The right column between the corners takes its V direction from above, like the bottom row.
			const UBOOL bRightSide = c == C && r > 0 && r < R;
			const FVector Y = bDown && !bRightSide ? Down : -Up;
			FSoftBodyVertex& V = Out(r * W + c);
			V = appSoftBodyVertex(Here, N, Owner->TextureScaleU * Pt.NoiseU, Owner->TextureScaleV * Pt.NoiseV);
			// The edge directions are seldom square to the averaged normal, so the part along N is
			// removed before packing.
			V.Tangent = appPackSoftBodyAxis(AlongSurface(N, X));
			V.Binormal = appPackSoftBodyAxis(AlongSurface(N, Y));
		}
	// Raised on every successful update because the positions are rewritten each time, while the
	// index revision moves only when the triangles are rebuilt.
	++Vertices.Revision;
}

// Tests cells column by column and stops at the first one met in that order. Distance and Point
// are written only on a hit.
UBOOL UESBPatch::HitElement(const FVector& S, const FVector& E, const FVector& Dir, FLOAT Len, const FVector& Extent, FLOAT& Distance,
	FVector& Point)
{
	(void)E;
	(void)Extent;
	INT C = 0, R = 0;
	if (!UsableGrid(C, R)) return 0;
	const INT W = C + 1;
	for (INT c = 0; c < C; ++c)
		for (INT r = 0; r < R; ++r)
		{
			const INT IA = r * W + c, IB = IA + 1, ID = IA + W, IE = ID + 1;
			const FVector A = Particles(IA).Position, B = Particles(IB).Position, D = Particles(ID).Position, Ev = Particles(IE).Position;
			if (!MeetsTriangle(S, Dir, Len, A, D, B, ((B - A) ^ (D - A)).SafeNormal(), Distance)
				&& !MeetsTriangle(S, Dir, Len, Ev, B, D, ((D - Ev) ^ (B - Ev)).SafeNormal(), Distance))
				continue;
			Point = S + Dir * Distance;
			// All four corners are kept, whichever half was met, so the later impulse moves the
			// whole quad.
			HitParticles[0] = IA;
			HitParticles[1] = IB;
			HitParticles[2] = ID;
			HitParticles[3] = IE;
			return 1;
		}
	return 0;
}

// Gives each remembered corner the same impulse and then forgets it, so a second call without a
// new hit does nothing.
void UESBPatch::ApplyHitImpulse(const FVector& Impulse)
{
	const FVector W = HitImpulse(Impulse);
	for (INT& H : HitParticles)
		if (H != -1)
		{
			AddImpulse(H, W);
			H = -1;
		}
}

// --- Strip door ------------------------------------------------------------------

SQWORD UESBStripDoor::LayoutParticles(INT Strips, INT Segments) const
{
	// Each strip owns two edges of Segments + 1 particles and shares none with its neighbour: 3
	// strips of 4 segments need 10 * 3 = 30. The count is 64-bit for the same reason as the
	// patch's.
	return (2 * static_cast<SQWORD>(Segments) + 2) * Strips;
}

void UESBStripDoor::UpdateRenderData()
{
	INT S = 0, R = 0;
	if (!UsableGrid(S, R))
	{
		DropMesh();
		return;
	}
	const AESBPatchActor* Owner = PatchOwner();
	// A strip's particles run down its left edge and back up its right one. With R = 4 the left
	// edge is 0 to 4 and the right edge is 5 to 9 from bottom to top, so row j pairs j with 9 - j.
	const INT Per = 2 * R + 2;
	if (PrepareMesh(Per * S))
	{
		for (INT s = 0; s < S; ++s)
			for (INT j = 0; j < R; ++j)
			{
				// L is the step from the left particle of row j to the right one of the same row.
				// For R = 4 and j = 1, F is 1 and L is 7, giving 8; the row below has 2 and 7.
				const INT F = s * Per + j, L = 2 * R + 1 - 2 * j;
				AddMeshTriangle(F, F + 1, F + L);
				AddMeshTriangle(F + L, F + 1, F + L - 1);
			}
		++Indices.Revision;
	}
	TArray<FSoftBodyVertex>& Out = Vertices.Vertices;
	for (INT s = 0; s < S; ++s)
	{
		const INT Base = s * Per;
		auto Left = [&](INT j) -> const FVector& { return Particles(Base + j).Position; };
		auto Right = [&](INT j) -> const FVector& { return Particles(Base + 2 * R + 1 - j).Position; };
		for (INT Edge = 0; Edge < 2; ++Edge)
			for (INT j = 0; j <= R; ++j)
			{
				const UBOOL bLeft = Edge == 0;
				const INT Index = bLeft ? Base + j : Base + 2 * R + 1 - j;
				const FVector& Here = Particles(Index).Position;
				// Points from this edge to the other one, so its sign differs between the edges.
				// The cross products and the tangent both have to allow for that.
				const FVector Across = (bLeft ? Right(j) : Left(j)) - Here;
				const UBOOL bUp = j > 0, bDown = j < R;
				const FVector Up = bUp ? (bLeft ? Left(j - 1) : Right(j - 1)) - Here : FVector();
				const FVector Down = bDown ? (bLeft ? Left(j + 1) : Right(j + 1)) - Here : FVector();
				FVector Sum(0.f, 0.f, 0.f);
				// The right edge swaps each cross product, so both edges face the same side.
				if (bDown) Sum += (bLeft ? Across ^ Down : Down ^ Across).SafeNormal();
				if (bUp) Sum += (bLeft ? Up ^ Across : Across ^ Up).SafeNormal();
				const FVector N = Sum.SafeNormal();
				// The last row has nothing below it and uses the negated upward direction, which
				// still points down the strip.
				const FVector Y = bLeft ? (bDown ? Down : -Up) : (j == 0 ? Down : -Up);
				// The texture spans the whole door: with 4 strips, strip 1 runs from 0.25 to 0.5
				// of TextureScaleU.
				const FLOAT U = Owner->TextureScaleU * static_cast<FLOAT>(bLeft ? s : s + 1) / static_cast<FLOAT>(S);
				FSoftBodyVertex& V = Out(Index);
				V = appSoftBodyVertex(Here, N, U, Owner->TextureScaleV * Particles(Index).NoiseV);
				// Along the strip's width as it is, not laid into the surface.
				V.Tangent = appPackSoftBodyAxis((bLeft ? Across : -Across).SafeNormal());
				V.Binormal = appPackSoftBodyAxis(AlongSurface(N, Y));
			}
	}
	++Vertices.Revision;
}

UBOOL UESBStripDoor::HitElement(const FVector& S, const FVector& E, const FVector& Dir, FLOAT Len, const FVector& Extent, FLOAT& Distance,
	FVector& Point)
{
	(void)E;
	(void)Extent;
	INT Strips = 0, R = 0;
	if (!UsableGrid(Strips, R)) return 0;
	const INT Per = 2 * R + 2;
	for (INT s = 0; s < Strips; ++s)
		for (INT j = 0; j < R; ++j)
		{
			// Uses the same folded numbering as UpdateRenderData: R0 lies across from L0, and R1,
			// one lower in number, is one row further down.
			const INT L0 = s * Per + j, L1 = L0 + 1, R0 = s * Per + 2 * R + 1 - j, R1 = R0 - 1;
			const FVector A = Particles(L0).Position, B = Particles(L1).Position, C = Particles(R0).Position, D = Particles(R1).Position;
			if (!MeetsTriangle(S, Dir, Len, A, B, C, ((B - A) ^ (C - A)).SafeNormal(), Distance)
				&& !MeetsTriangle(S, Dir, Len, D, C, B, ((C - D) ^ (B - D)).SafeNormal(), Distance))
				continue;
			Point = S + Dir * Distance;
			HitParticles[0] = L0;
			HitParticles[1] = L1;
			HitParticles[2] = R1;
			HitParticles[3] = R0;
			return 1;
		}
	return 0;
}
