// The custom soft-body mesh: a triangle mesh stored with the body, each
// render vertex carried by one particle, shaded from per-triangle frames and
// optionally split four ways with curved edge midpoints.
#include "physics/SoftBody/SoftBodyKinds.h"

#include "physics/SoftBody/SoftBodyActor.h"

#include "SoftBodyArchive.h"

#include "core/Math/MathSerialization.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/Geometry.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelServices.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(UESBCustom)

using softbody::InRange;
using softbody::SerializeCounted;

namespace
{
	const UBOOL GUESBCustomInstalled = appInstallStaticClassAccessor(TEXT("UESBCustom"), &UESBCustom::StaticClass);

	void SerializeInts(FArchive& Ar, TArray<INT>& A)
	{
		// The 4 is the size in bytes of one stored entry, and must change with the type written.
		SerializeCounted(Ar, A, 4, [&](INT& V) { Ar << V; });
	}

	// The unit vector halfway between two unit vectors, used to blend shading across seams and
	// edges.
	FVector SumNormal(const FVector& A, const FVector& B) { return (A + B).SafeNormal(); }
}

void appSoftBodyTextureAxes(const FVector& A, FLOAT Ua, FLOAT Va, FVector B, FLOAT Ub, FLOAT Vb, const FVector& C, FLOAT Uc, FLOAT Vc,
	FVector& TangentU, FVector& TangentV)
{
	(void)B;
	// Taken from the positions alone, so the nudge below, which changes only texture coordinates,
	// cannot tilt the plane of the axes.
	const FVector PN = ((A - B) ^ (C - A)).SafeNormal();
	// Repeated coordinates leave the solve without an answer: the second and third corners are nudged apart.
	if (Ua == Ub || Uc == Ub || Uc == Ua || Va == Vb || Vc == Vb || Va == Vc)
	{
		// One match in either coordinate shifts both. With U equal to 0.5 at all corners, the
		// second becomes 0.504173 and the third 0.503173.
		Ub += 0.004173f;
		Vb += 0.004123f;
		Uc += 0.003173f;
		Vc += 0.003123f;
	}
	// The axis T with T.(B - A) = dU1, T.(C - A) = dU2 and T.PN = 0 (likewise for V).
	const FVector E1 = B - A, E2 = C - A;
	// Zero for a triangle collapsed to a line or point; the 1 keeps the divisions below finite.
	FLOAT Det = E1 | (E2 ^ PN);
	if (Det == 0.f) Det = 1.f;
	// R1 has a dot product of 1 with E1 and 0 with E2, and R2 the reverse, so each weights one
	// texture difference alone. For E1 = (2, 0, 0) and E2 = (0, 4, 0) they are (0.5, 0, 0) and (0,
	// 0.25, 0).
	const FVector R1 = (E2 ^ PN) / Det, R2 = (PN ^ E1) / Det;
	TangentU = R1 * (Ub - Ua) + R2 * (Uc - Ua);
	TangentV = R1 * (Vb - Va) + R2 * (Vc - Va);
}

void UESBCustom::InitCustom(AESoftBodyActor* Owner)
{
	InitForOwner(Owner);
	Passes = 3;
	Iterations = 2;
	// No triangle has been hit yet, and ApplyHitImpulse does nothing until HitElement names one.
	LastHitTriangle = -1;
}

void UESBCustom::Destroy()
{
	ClearTopology();
	Super::Destroy();
}

// These arrays hold indices into one another, so they are emptied together. LastHitTriangle may
// stay, because its index is checked before use.
void UESBCustom::ClearTopology()
{
	Particles.Empty();
	Links.Empty();
	WeldPairs.Empty();
	SeamPairs.Empty();
	Triangles.Empty();
	RenderVertices.Empty();
	VertexTriangles.Empty();
	Edges.Empty();
	ParticleToVertex.Empty();
}

void UESBCustom::SetSubdivide(UBOOL bOn)
{
	// A topology without its edges cannot be split.
	Subdivide = bOn && EdgesCover();
	// Splitting changes both the vertex count and the triangle pattern, so the arrays built for
	// the former setting are thrown away and the next update fills them again.
	Vertices.Vertices.Empty();
	Indices.Indices.Empty();
}

// Gives 0 when any link from the owner to the level's services is missing, so a body outside a
// running level can still compute its frames.
QWORD UESBCustom::CurrentFrame() const
{
	return SoftBodyActor && SoftBodyActor->Level && SoftBodyActor->Level->Services ? SoftBodyActor->Level->Services->FrameCounter() : 0;
}

// Recomputes each triangle's normal and texture axes from the particles. UpdateRenderData sums
// them and HitElement traces with the normals, so both call this first.
void UESBCustom::UpdateTriangleFrames()
{
	const QWORD Now = CurrentFrame();
	// Only a stamp ahead of the current frame skips the work. Calls within one frame compute again
	// and so see particles that have moved in between.
	if (FrameStamp > Now) return;
	for (INT i = 0; i < Triangles.Num(); ++i)
	{
		FSBCustomTriangle& T = Triangles(i);
		const FSBParticle& P0 = Particles(RenderVertices(T.VertexIndex[0]).Particle);
		const FSBParticle& P1 = Particles(RenderVertices(T.VertexIndex[1]).Particle);
		const FSBParticle& P2 = Particles(RenderVertices(T.VertexIndex[2]).Particle);
		T.Normal = (P2.Position - P0.Position) ^ (P1.Position - P0.Position);
		appSoftBodyTextureAxes(P0.Position, P0.NoiseU, P0.NoiseV, P1.Position, P1.NoiseU, P1.NoiseV, P2.Position, P2.NoiseU, P2.NoiseV,
			T.TangentU, T.TangentV);
		// Scaled to unit length so that a large triangle counts no more than a small one when the
		// vertices add up their neighbours.
		T.Normal = T.Normal.SafeNormal();
		T.TangentV = T.TangentV.SafeNormal();
		T.TangentU = T.TangentU.SafeNormal();
	}
	FrameStamp = Now;
}

// The steps depend on each other: triangle frames feed the vertex axes, seams then blend those,
// edges read the blended result, and only then is the render mesh written.
void UESBCustom::UpdateRenderData()
{
	const INT NV = RenderVertices.Num();
	// A split mesh has one extra vertex per edge, shared by the triangles on it and stored after
	// the first NV. 100 vertices and 280 edges make 380.
	const INT Count = NV + (Subdivide ? Edges.Num() : 0);
	if (Triangles.Num() == 0 || Count > MAX_VERTICES)
	{
		DropMesh();
		return;
	}
	UpdateTriangleFrames();
	for (INT j = 0; j < NV; ++j)
	{
		FSBCustomVertex& V = RenderVertices(j);
		// VertexTriangles may be empty as a whole, or hold an empty list for a vertex. The axes
		// then fall back to a fixed direction instead of a sum of nothing.
		if (VertexTriangles.Num() && VertexTriangles(j).Num())
		{
			// The axes persist in the vertex between updates, so the sums must start from zero.
			V.Normal = V.Tangent = V.Binormal = FVector(0.f, 0.f, 0.f);
			for (INT t = 0; t < VertexTriangles(j).Num(); ++t)
			{
				const FSBCustomTriangle& T = Triangles(VertexTriangles(j)(t));
				V.Normal += T.Normal;
				V.Tangent += T.TangentU;
				V.Binormal += T.TangentV;
			}
			V.Normal.Normalize();
			V.Tangent.Normalize();
			V.Binormal.Normalize();
		}
		else V.Normal = V.Tangent = V.Binormal = FVector(0.f, 0.f, 1.f);
	}
	// Welded seams shade without a crease.
	for (const TArray<FSBParticlePair>* List : {&WeldPairs, &SeamPairs})
		for (INT i = 0; i < List->Num(); ++i)
		{
			const FSBParticlePair& Pair = (*List)(i);
			// A particle may carry no vertex, marked by a negative entry in ParticleToVertex. The
			// pair is then skipped for shading.
			if (!ParticleToVertex.IsValidIndex(Pair.ParticleA) || !ParticleToVertex.IsValidIndex(Pair.ParticleB)) continue;
			const INT A = ParticleToVertex(Pair.ParticleA), B = ParticleToVertex(Pair.ParticleB);
			if (A < 0 || B < 0) continue;
			FSBCustomVertex& VA = RenderVertices(A);
			FSBCustomVertex& VB = RenderVertices(B);
			VA.Normal = VB.Normal = SumNormal(VA.Normal, VB.Normal);
			VA.Tangent = VB.Tangent = SumNormal(VA.Tangent, VB.Tangent);
			VA.Binormal = VB.Binormal = SumNormal(VA.Binormal, VB.Binormal);
		}
	if (Subdivide)
		for (INT e = 0; e < Edges.Num(); ++e)
		{
			FSBCustomEdge& Ed = Edges(e);
			const FSBCustomVertex& VA = RenderVertices(Ed.VertexA);
			const FSBCustomVertex& VB = RenderVertices(Ed.VertexB);
			const FSBParticle& PA = Particles(VA.Particle);
			const FSBParticle& PB = Particles(VB.Particle);
			Ed.Normal = SumNormal(VA.Normal, VB.Normal);
			Ed.Tangent = SumNormal(VA.Tangent, VB.Tangent);
			Ed.Binormal = SumNormal(VA.Binormal, VB.Binormal);
			Ed.U = (PA.NoiseU + PB.NoiseU) * 0.5f;
			Ed.V = (PA.NoiseV + PB.NoiseV) * 0.5f;
			// The straight midpoint is stored first, and an edge whose two ends are both fixed or
			// welded keeps it, so pinned borders do not bulge.
			Ed.Midpoint = (PA.Position + PB.Position) * 0.5f;
			const DWORD Pinned = SBP_Fixed | SBP_Welded;
			if ((PA.Flags & Pinned) && (PB.Flags & Pinned)) continue;
			// The midpoint bows out along the edge's normal as far as the two ends' normals lean.
			const FVector E = PB.Position - PA.Position;
			// TA is the part of the normal square to the edge, so the angle between the two tells
			// how far the normal leans along the edge. The clamp keeps rounding from pushing a dot
			// product past 1, where acos has no answer.
			const FVector TA = (E ^ (VA.Normal ^ E)).SafeNormal(), TB = (E ^ (VB.Normal ^ E)).SafeNormal();
			FLOAT AngleA = std::acos(std::clamp(TA | VA.Normal, 0.f, 1.f));
			FLOAT AngleB = std::acos(std::clamp(TB | VB.Normal, 0.f, 1.f));
			// A normal leaning away from the other end counts as positive and bows the edge out;
			// one leaning toward it counts as negative and bows it in. The test is reversed at the
			// second end because E points toward it.
			if ((E | VA.Normal) > 0.f) AngleA = -AngleA;
			if ((E | VB.Normal) < 0.f) AngleB = -AngleB;
			// An edge of length 8 with both angles at 0.2 moves its midpoint by 8 * 0.4 * 0.25 =
			// 0.8. Opposite leans of equal size cancel.
			Ed.Midpoint += Ed.Normal * (E.Size() * (AngleA + AngleB) * 0.25f);
		}
	if (PrepareMesh(Count))
	{
		for (INT t = 0; t < Triangles.Num(); ++t)
		{
			const INT* C = Triangles(t).VertexIndex;
			if (!Subdivide)
			{
				AddMeshTriangle(C[0], C[1], C[2]);
				continue;
			}
			const INT* Ed = Triangles(t).EdgeIndex;
			// Edge 0 joins corners 0 and 1, edge 1 corners 1 and 2, and edge 2 corners 2 and 0.
			// With NV = 100, edge 4 is vertex 104. Three corner triangles and the middle one keep
			// the winding of the whole.
			const INT M0 = NV + Ed[0], M1 = NV + Ed[1], M2 = NV + Ed[2];
			AddMeshTriangle(C[0], M0, M2);
			AddMeshTriangle(M0, C[1], M1);
			AddMeshTriangle(M2, M1, C[2]);
			AddMeshTriangle(M0, M1, M2);
		}
		++Indices.Revision;
	}
	TArray<FSoftBodyVertex>& Out = Vertices.Vertices;
	for (INT j = 0; j < NV; ++j)
	{
		const FSBCustomVertex& V = RenderVertices(j);
		const FSBParticle& P = Particles(V.Particle);
		Out(j) = appSoftBodyVertex(P.Position, V.Normal, P.NoiseU, P.NoiseV);
		Out(j).Tangent = appPackSoftBodyAxis(V.Tangent);
		Out(j).Binormal = appPackSoftBodyAxis(V.Binormal);
	}
	if (Subdivide)
		for (INT e = 0; e < Edges.Num(); ++e)
		{
			const FSBCustomEdge& Ed = Edges(e);
			Out(NV + e) = appSoftBodyVertex(Ed.Midpoint, Ed.Normal, Ed.U, Ed.V);
			Out(NV + e).Tangent = appPackSoftBodyAxis(Ed.Tangent);
			Out(NV + e).Binormal = appPackSoftBodyAxis(Ed.Binormal);
		}
	++Vertices.Revision;
}

// Stops at the first triangle met in array order and remembers it for ApplyHitImpulse. The trace
// runs against the stored triangles even when the drawn mesh is split and curved.
UBOOL UESBCustom::HitElement(const FVector& S, const FVector& E, const FVector& Dir, FLOAT Len, const FVector& Extent, FLOAT& Distance,
	FVector& Point)
{
	(void)E;
	(void)Extent;
	UpdateTriangleFrames();
	for (INT t = 0; t < Triangles.Num(); ++t)
	{
		const FSBCustomTriangle& T = Triangles(t);
		const FVector P0 = Particles(RenderVertices(T.VertexIndex[0]).Particle).Position;
		const FVector P1 = Particles(RenderVertices(T.VertexIndex[1]).Particle).Position;
		const FVector P2 = Particles(RenderVertices(T.VertexIndex[2]).Particle).Position;
		FLOAT Hit = 0.f;
		if (!appLineTriangleIntersect(S, Dir, P0, P2, P1, T.Normal, Hit) || !(Hit < Len)) continue;
		Distance = Hit;
		Point = S + Dir * Hit;
		LastHitTriangle = t;
		return 1;
	}
	return 0;
}

// Gives the particles of all three corners the same impulse. The index is checked because the
// topology may have been emptied since the hit, and it is kept afterwards.
void UESBCustom::ApplyHitImpulse(const FVector& Impulse)
{
	if (!Triangles.IsValidIndex(LastHitTriangle)) return;
	const FVector W = HitImpulse(Impulse);
	for (INT k = 0; k < 3; ++k) AddImpulse(RenderVertices(Triangles(LastHitTriangle).VertexIndex[k]).Particle, W);
}

// The order and version tests define the stored format and serve reading and writing alike, so a
// change needs a new version test. Tangents and binormals are not stored; UpdateRenderData derives
// them again.
void UESBCustom::SerializeKind(FArchive& Ar)
{
	Super::SerializeKind(Ar);
	CountMesh(Ar);
	const INT L = Ar.LicenseeVer();
	// Must match what the lambda handles: 12 bytes up to version 28, 24 at version 29 and 36 from
	// version 30.
	const SIZE_T TriangleBytes = 12 + (L > 28 ? 12 : 0) + (L >= 30 ? 12 : 0);
	SerializeCounted(Ar, Triangles, TriangleBytes, [&](FSBCustomTriangle& T) {
		Ar << T.VertexIndex[0] << T.VertexIndex[1] << T.VertexIndex[2];
		if (L > 28) Ar << T.Normal;
		if (L >= 30) Ar << T.EdgeIndex[0] << T.EdgeIndex[1] << T.EdgeIndex[2];
	});
	SerializeCounted(Ar, RenderVertices, L >= 30 ? 16 : 4, [&](FSBCustomVertex& V) {
		Ar << V.Particle;
		if (L >= 30) Ar << V.Normal;
	});
	// Each entry is itself a counted list of varying length, so only a minimum of 1 byte is given.
	if (L > 27) SerializeCounted(Ar, VertexTriangles, 1, [&](TArray<INT>& List) { SerializeInts(Ar, List); });
	if (L > 28) Ar << FrameStamp;
	if (L >= 30)
	{
		SerializeCounted(Ar, Edges, 40, [&](FSBCustomEdge& E) { Ar << E.VertexA << E.VertexB << E.Midpoint << E.Normal << E.U << E.V; });
		SerializeInts(Ar, ParticleToVertex);
		Ar << Subdivide;
	}
}

// Both checks have to run, as each deals with its own arrays. ValidateTopology therefore stands
// first, where a failed base check cannot short-circuit it.
UBOOL UESBCustom::ValidateIndices()
{
	const UBOOL bParticles = Super::ValidateIndices();
	return ValidateTopology() && bParticles;
}

// True when every triangle names three existing edges, which splitting relies on. A mesh with no
// triangles passes.
UBOOL UESBCustom::EdgesCover() const
{
	for (INT i = 0; i < Triangles.Num(); ++i)
		for (INT k = 0; k < 3; ++k)
			if (!InRange(Triangles(i).EdgeIndex[k], Edges.Num())) return 0;
	return 1;
}

// Checks every index the update and trace code uses without testing. On failure it empties the
// render topology as a whole but leaves the particles, and UpdateRenderData drops a mesh with no
// triangles.
UBOOL UESBCustom::ValidateTopology()
{
	const INT NP = Particles.Num(), NV = RenderVertices.Num(), NT = Triangles.Num(), NE = Edges.Num();
	// Either no lists at all or exactly one per vertex, because UpdateRenderData looks them up by
	// vertex number.
	UBOOL bOk = !VertexTriangles.Num() || VertexTriangles.Num() == NV;
	for (INT i = 0; i < NT && bOk; ++i)
		for (INT k = 0; k < 3; ++k) bOk = bOk && InRange(Triangles(i).VertexIndex[k], NV);
	// Edge indices matter only while the mesh is split, and SetSubdivide tests them again before
	// turning that on.
	bOk = bOk && (!Subdivide || EdgesCover());
	for (INT i = 0; i < NV && bOk; ++i) bOk = InRange(RenderVertices(i).Particle, NP);
	for (INT i = 0; i < VertexTriangles.Num() && bOk; ++i)
		for (INT t = 0; t < VertexTriangles(i).Num() && bOk; ++t) bOk = InRange(VertexTriangles(i)(t), NT);
	for (INT i = 0; i < NE && bOk; ++i) bOk = InRange(Edges(i).VertexA, NV) && InRange(Edges(i).VertexB, NV);
	// -1 is allowed here and marks a particle without a vertex.
	for (INT i = 0; i < ParticleToVertex.Num() && bOk; ++i) bOk = ParticleToVertex(i) >= -1 && ParticleToVertex(i) < NV;
	if (bOk) return 1;
	if (GLog) GLog->Logf(TEXT("The soft mesh %s names a corner, particle, edge or triangle it does not hold: it draws nothing"), GetName());
	Triangles.Empty();
	RenderVertices.Empty();
	VertexTriangles.Empty();
	Edges.Empty();
	ParticleToVertex.Empty();
	Subdivide = 0;
	return 0;
}
