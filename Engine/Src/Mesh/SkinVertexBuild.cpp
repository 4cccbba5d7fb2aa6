// The skin vertices of meshes stored before they kept vertices of their own:
// influences from the packed groups, tangent frames from the faces, a bone
// slot table per section and one vertex per wedge of each section.
#include "engine/Mesh/SkeletalMesh.h"

#include "core/Base/SafeArith.h"
#include "core/Math/Coords.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Maps -1..1 onto a byte: -1 gives 0, 0 gives 128 and 1 gives 255, so (0, 0, 1) packs to
	// 0x8080FF. A component outside that range wraps through the mask instead of clamping. Sign
	// lets the caller store the vector reversed.
	DWORD PackUnit(const FVector& V, FLOAT Sign)
	{
		// Normals built from a damaged file's faces can be huge or NaN; the
		// conversion saturates so they pack to some byte instead of undefined.
		auto Byte = [Sign](FLOAT C) { return static_cast<DWORD>(appTruncToInt(Sign * C * 127.5f + 128.f)) & 0xFFu; };
		return (Byte(V.X) << 16) | (Byte(V.Y) << 8) | Byte(V.Z);
	}

	SWORD PackCoordinate(FLOAT C)
	{
		// Steps of 1/2048: 1.5 becomes 3072. The clamp comes before the narrowing cast, which
		// would otherwise wrap: 20 scales to 40960 and is held at 32767.
		const INT Scaled = appTruncToInt(C * 2048.f);
		return static_cast<SWORD>(Scaled < -32768 ? -32768 : Scaled > 32767 ? 32767 : Scaled);
	}

	FVector Apply(const FCoords& C, const FVector& V)
	{
		// Each component of the result is a dot product with one axis; C's origin plays no part.
		return FVector(V | C.XAxis, V | C.YAxis, V | C.ZAxis);
	}

	FVector Normalised(const FVector& V)
	{
		// The small addend keeps a zero vector zero instead of dividing by zero. It also leaves
		// very short vectors below unit length: a squared length of 0.001 comes out at about 0.7.
		return V * (1.f / std::sqrt(V.SizeSquared() + 0.001f));
	}

	// Tangents and binormals of coincident points add when they point the same
	// way and subtract when they do not, so mirrored islands do not cancel.
	FVector SignedSum(const TArray<FVector>& A, const TArray<INT>& Group, INT Self)
	{
		// Signs are judged against the point's own vector, not the running sum, so the order of
		// the group does not change which members are turned. With (1,0,0) here and (-1,0,0) in
		// the group the result is (2,0,0).
		FVector Sum = A(Self);
		for (INT j = 0; j < Group.Num(); ++j)
			if (Group(j) != Self) Sum = (A(Group(j)) | A(Self)) > 0.f ? Sum + A(Group(j)) : Sum - A(Group(j));
		return Sum;
	}
}

// Group g holds the points with g + 1 influences, and the entries of one point lie side by side.
// Returns null on success, or a text naming the fault; by then the records may be partly filled.
const TCHAR* USkeletalMesh::RebuildInfluences()
{
	// One record per point, even for points that no group names: those keep zero weights. The
	// section steps compare this count with RefPoints to learn whether influences exist.
	VertexInfluences.Empty();
	VertexInfluences.AddZeroed(RefPoints.Num());
	for (INT g = 0; g < InfluenceGroups.Num(); ++g)
	{
		const FInfluenceGroup& G = InfluenceGroups(g);
		// A record has four places, so only the first four groups can hold points; further groups
		// pass as long as they are empty.
		if (g >= 4 && G.Vertices.Num() > 0) return TEXT("a point has more than four influences");
		// Worked out in 64 bits, since a stored count times g + 1 could overflow an INT. With
		// FirstEntry 10 and three points in group 1, End is 16.
		const SQWORD End = static_cast<SQWORD>(G.FirstEntry) + static_cast<SQWORD>(G.Vertices.Num()) * (g + 1);
		if (G.FirstEntry < 0 || End > PackedInfluences.Num()) return TEXT("an influence group runs past the influences");
		for (INT v = 0; v < G.Vertices.Num(); ++v)
		{
			if (G.Vertices(v) >= RefPoints.Num()) return TEXT("an influence group names a missing point");
			FVertexInfluence& I = VertexInfluences(G.Vertices(v));
			I = FVertexInfluence();
			for (INT k = 0; k <= g; ++k)
			{
				const FPackedInfluence& P = PackedInfluences(G.FirstEntry + v * (g + 1) + k);
				if (P.Bone >= Bones.Num()) return TEXT("an influence names a missing bone");
				I.Bones[k] = P.Bone;
				// A sole influence takes the full weight whatever was stored; otherwise 65535
				// stands for 1.
				I.Weights[k] = g == 0 ? 1.f : static_cast<FLOAT>(P.Weight) / 65535.f;
			}
		}
	}
	return nullptr;
}

void USkeletalMesh::BuildTangentFrames(TArray<FVector>& Normals)
{
	// Existing normals are kept, and then neither the tangents nor the point positions are
	// touched. A caller that wants new frames must empty the normals first, as BuildSkin does.
	if (Normals.Num() != 0) return;
	const INT Count = RefPoints.Num();
	TArray<FVector> Tangents, Binormals;
	Normals.AddZeroed(Count);
	Tangents.AddZeroed(Count);
	Binormals.AddZeroed(Count);
	// The caller has checked every face's wedges and every wedge's point.
	for (INT f = 0; f < Faces.Num(); ++f)
	{
		const FLodWedge& A = Wedges(Faces(f).WedgeIndex[0]);
		const FLodWedge& B = Wedges(Faces(f).WedgeIndex[1]);
		const FLodWedge& C = Wedges(Faces(f).WedgeIndex[2]);
		const FVector Pa = RefPoints(A.VertexIndex), Pb = RefPoints(B.VertexIndex), Pc = RefPoints(C.VertexIndex);
		// Left unnormalised: the length is twice the face's area, so large faces weigh more in the
		// sums at their points.
		const FVector N = (Pa - Pb) ^ (Pc - Pa);
		// The two edges and the normal serve as axes, and the inverse turns texture differences
		// along the edges into a direction in space. The zero third component says that the
		// coordinate does not change along the normal.
		const FCoords Inverse = FCoords(FVector(0, 0, 0), Pb - Pa, Pc - Pa, N).Inverse();
		const FVector T = Apply(Inverse, FVector(B.U - A.U, C.U - A.U, 0));
		// The V differences are negated here, and BuildSectionVertices packs the binormal with
		// sign -1. The two belong together: changing one alone flips the stored binormal.
		const FVector Bi = Apply(Inverse, FVector(-(B.V - A.V), -(C.V - A.V), 0));
		for (INT p : { A.VertexIndex, B.VertexIndex, C.VertexIndex })
		{
			Normals(p) = Normals(p) + N;
			Tangents(p) = Tangents(p) + T;
			Binormals(p) = Binormals(p) + Bi;
		}
	}
	// Weld coincident points, then let each member of a group take the group's sums.
	TArray<INT> GroupOf;
	GroupOf.AddZeroed(Count);
	for (INT i = 0; i < Count; ++i) GroupOf(i) = -1;
	// The sums below read these copies. Reading the live arrays would feed vectors already summed
	// for one member into the next member's sum.
	const TArray<FVector> N0 = Normals, T0 = Tangents, B0 = Binormals;
	for (INT i = 0; i < Count; ++i)
	{
		if (GroupOf(i) >= 0) continue;
		GroupOf(i) = i;
		TArray<INT> Group;
		Group.AddItem(i);
		// Distance is measured to the group's first point, so chains do not join. Points at 0,
		// 0.08 and 0.16 on a line give a group of the first two, and the third starts its own.
		for (INT j = i + 1; j < Count; ++j)
			if (GroupOf(j) < 0 && (RefPoints(j) - RefPoints(i)).SizeSquared() < 0.01f)
			{
				GroupOf(j) = i;
				RefPoints(j) = RefPoints(i);
				// The cap limits the sums only: a point past the sixteenth still takes the shared
				// position but keeps its own face sums.
				if (Group.Num() < 16) Group.AddItem(j);
			}
		if (Group.Num() < 2) continue;
		FVector NormalSum(0, 0, 0);
		for (INT m = 0; m < Group.Num(); ++m) NormalSum = NormalSum + N0(Group(m));
		// All members share one normal, while tangent and binormal are summed per member, because
		// the signs depend on the member's own vector.
		for (INT m = 0; m < Group.Num(); ++m)
		{
			Tangents(Group(m)) = SignedSum(T0, Group, Group(m));
			Binormals(Group(m)) = SignedSum(B0, Group, Group(m));
			Normals(Group(m)) = NormalSum;
		}
	}
	// Normalising waits until the groups are summed, so the area weighting carries across welded
	// points.
	for (INT i = 0; i < Count; ++i)
	{
		Normals(i) = Normalised(Normals(i));
		Tangents(i) = Normalised(Tangents(i));
		Binormals(i) = Normalised(Binormals(i));
	}
	PointTangents = Tangents;
	PointBinormals = Binormals;
}

// Counts how often the section's wedges use each bone and gives the lowest slots to the most used.
// VertexCount is the section's wedge count, and the influences must be in place already.
void USkeletalMesh::BuildSectionBoneMap(INT SectionIndex, INT VertexCount)
{
	FSkinSection& S = Sections(SectionIndex);
	S.BoneMap.Empty();
	// Without one influence record per point there is nothing to map: the
	// vertices then carry no slots and no weights.
	if (VertexInfluences.Num() != RefPoints.Num()) return;
	struct FUse
	{
		INT Bone, Count;
	};
	TArray<FUse> Uses;
	INT Previous = -1;
	for (INT i = 0; i < VertexCount && Wedges.IsValidIndex(S.MinWedge + i); ++i)
	{
		const INT Point = Wedges(S.MinWedge + i).VertexIndex;
		if (!VertexInfluences.IsValidIndex(Point)) break;
		// Neighbouring wedges of one point count once, but a later return to it counts again:
		// points 5, 5, 7, 5 count point 5 twice.
		if (Point == Previous) continue;
		Previous = Point;
		const FVertexInfluence& I = VertexInfluences(Point);
		// Influences are expected to fill the record from the front: the walk stops at the first
		// weight that is not positive.
		for (INT k = 0; k < 4 && I.Weights[k] > 0.f; ++k)
		{
			INT u = 0;
			while (u < Uses.Num() && Uses(u).Bone != I.Bones[k]) ++u;
			if (u == Uses.Num())
			{
				// Once a hundred bones are listed, further ones are passed over, while those
				// already listed go on counting.
				if (Uses.Num() >= 100) continue;
				Uses.AddItem(FUse{ I.Bones[k], 0 });
			}
			++Uses(u).Count;
		}
	}
	// A stable sort keeps equal counts in first-use order, so loads repeat.
	if (Uses.Num() > 0) std::stable_sort(&Uses(0), &Uses(0) + Uses.Num(), [](const FUse& A, const FUse& B) { return A.Count > B.Count; });
	// Bones past the slot limit are mapped to slot 0, the slot of the section's most used bone, so
	// their vertices still name a valid slot.
	for (INT u = 0; u < Uses.Num(); ++u)
		S.BoneMap.AddItem(FSectionBoneMapping{ static_cast<BYTE>(Uses(u).Bone), static_cast<BYTE>(u < FSkinSection::MAX_SECTION_BONES ? u : 0) });
}

void USkeletalMesh::BuildSectionVertices(INT PointLimit, INT SectionIndex, TArray<FSkinVertex>& Vertices)
{
	// The bone map must come first, because the slot lookups below read it.
	BuildSectionBoneMap(SectionIndex, Vertices.Num());
	const FSkinSection& S = Sections(SectionIndex);
	const bool Influenced = VertexInfluences.Num() == RefPoints.Num();
	for (INT i = 0; i < Vertices.Num(); ++i)
	{
		const INT e = Wedges(S.MinWedge + i).VertexIndex;
		// A negative limit turns the check off; otherwise filling ends at the first wedge whose
		// point is beyond it.
		if (PointLimit >= 0 && e >= PointLimit) break;
		FSkinVertex& V = Vertices(i);
		V.Position = RefPoints(e);
		V.PackedNormal = PackUnit(PointNormals(e), 1.f);
		V.PackedTangent = PackUnit(PointTangents(e), 1.f);
		V.PackedBinormal = PackUnit(PointBinormals(e), -1.f);
		for (INT k = 0; k < 4; ++k) V.BoneSlots[k] = V.BoneWeights[k] = 0;
		if (!Influenced) continue;
		FVertexInfluence& I = VertexInfluences(e);
		INT Sum = 0;
		for (INT k = 0; k < 4; ++k)
		{
			// A bone missing from the map falls back to slot 0, as does an influence without
			// weight.
			const INT Slot = I.Weights[k] > 0.f ? std::max(S.FindBoneSlot(I.Bones[k]), 0) : 0;
			// The slot is also kept in the point's record. A point used by several sections ends
			// up with the slots of the section built last.
			I.Slots[k] = static_cast<DWORD>(Slot);
			V.BoneSlots[k] = static_cast<BYTE>(Slot);
			V.BoneWeights[k] = static_cast<BYTE>(static_cast<INT>(I.Weights[k] * 255.f + 0.5f));
			Sum += V.BoneWeights[k];
		}
		// Rounding can miss 255, and the first weight absorbs the difference: 0.5 and 0.5 round to
		// 128 each, so the first becomes 127. A point without any weight gets 255 on slot 0.
		if (Sum != 255) V.BoneWeights[0] = static_cast<BYTE>(255 - (V.BoneWeights[1] + V.BoneWeights[2] + V.BoneWeights[3]));
	}
}

const TCHAR* USkeletalMesh::RebuildSectionVertices(TArray<TArray<FSkinVertex>>& SectionVertices)
{
	// Influences come first, since the bone maps and weights built afterwards read them.
	if (const TCHAR* Fault = RebuildInfluences()) return Fault;
	return BuildWedgeVertices(SectionVertices);
}

const TCHAR* USkeletalMesh::BuildWedgeVertices(TArray<TArray<FSkinVertex>>& SectionVertices)
{
	// Wedges, faces and section ranges are all checked before any frame or vertex is built,
	// because the later steps index by them without checks of their own.
	for (INT w = 0; w < Wedges.Num(); ++w)
		if (Wedges(w).VertexIndex >= RefPoints.Num()) return TEXT("a wedge names a missing point");
	for (INT f = 0; f < Faces.Num(); ++f)
		for (INT k = 0; k < 3; ++k)
			if (Faces(f).WedgeIndex[k] >= Wedges.Num()) return TEXT("a face names a missing wedge");
	for (INT s = 0; s < Sections.Num(); ++s)
	{
		const FSkinSection& S = Sections(s);
		if (S.MinWedge > S.MaxWedge || S.MaxWedge >= Wedges.Num()) return TEXT("a section's wedge range is outside the wedges");
		// SectionVertices must already hold an entry for every section. The section's wedge range
		// includes both ends, so MinWedge 4 and MaxWedge 6 give three vertices.
		TArray<FSkinVertex>& Own = SectionVertices(s);
		Own.Empty();
		for (INT w = S.MinWedge; w <= S.MaxWedge; ++w)
		{
			FSkinVertex& V = Own(Own.Add());
			V = FSkinVertex();
			V.U = PackCoordinate(Wedges(w).U);
			V.V = PackCoordinate(Wedges(w).V);
		}
	}
	BuildTangentFrames(PointNormals);
	// Normals that were already there are kept as they are, so their count, and that of the
	// tangents and binormals, may differ from the points.
	if (PointNormals.Num() != RefPoints.Num() || PointTangents.Num() != RefPoints.Num() || PointBinormals.Num() != RefPoints.Num())
		return TEXT("the point normals do not match the points");
	for (INT s = 0; s < Sections.Num(); ++s) BuildSectionVertices(RefPoints.Num(), s, SectionVertices(s));
	return nullptr;
}

// Input is checked in full before the mesh is touched, so a bad bone, point, wedge or material
// leaves it as it was. A fault returned later, such as the 16-bit limit, leaves it partly rebuilt.
const TCHAR* USkeletalMesh::BuildSkin(const TArray<FSkinBuildPoint>& Points, const TArray<FSkinBuildWedge>& InWedges,
	const TArray<FSkinBuildFace>& InFaces)
{
	for (INT p = 0; p < Points.Num(); ++p)
		for (INT k = 0; k < 4; ++k)
			if (Points(p).Weights[k] > 0.f && (Points(p).Bones[k] < 0 || Points(p).Bones[k] >= Bones.Num())) return TEXT("a point names a missing bone");
	for (INT w = 0; w < InWedges.Num(); ++w)
		if (InWedges(w).Point < 0 || InWedges(w).Point >= Points.Num()) return TEXT("a wedge names a missing point");
	for (INT f = 0; f < InFaces.Num(); ++f)
	{
		if (InFaces(f).Material < 0 || InFaces(f).Material > 0xFFFF) return TEXT("a face names a material out of range");
		for (INT k = 0; k < 3; ++k)
			if (InFaces(f).Wedges[k] < 0 || InFaces(f).Wedges[k] >= InWedges.Num()) return TEXT("a face names a missing wedge");
	}
	RefPoints.Empty();
	VertexInfluences.Empty();
	for (INT p = 0; p < Points.Num(); ++p)
	{
		RefPoints.AddItem(Points(p).Position);
		FVertexInfluence I;
		for (INT k = 0; k < 4; ++k)
		{
			// Only bones with a positive weight were checked above, so the others are stored as
			// bone 0 and no unchecked number reaches the record.
			I.Bones[k] = Points(p).Weights[k] > 0.f ? Points(p).Bones[k] : 0;
			I.Weights[k] = Points(p).Weights[k] > 0.f ? Points(p).Weights[k] : 0.f;
		}
		VertexInfluences.AddItem(I);
	}

	// Faces by material in their given order; a section closes when the next
	// face's bones would take it past what one draw uploads.
	TArray<INT> Order;
	for (INT f = 0; f < InFaces.Num(); ++f) Order.AddItem(f);
	if (Order.Num() > 0)
		std::stable_sort(&Order(0), &Order(0) + Order.Num(), [&](INT A, INT B) { return InFaces(A).Material < InFaces(B).Material; });
	Wedges.Empty();
	Faces.Empty();
	Sections.Empty();
	// Maps an input wedge to its number within the current section, -1 for not yet placed. The
	// zeros do no harm, as the first face opens a section and resets them.
	TArray<INT> NewWedge;
	NewWedge.AddZeroed(InWedges.Num());
	TArray<INT> SectionBones;
	auto AddBones = [&](const FSkinBuildFace& F, TArray<INT>& Into) {
		for (INT k = 0; k < 3; ++k)
		{
			const FSkinBuildPoint& P = Points(InWedges(F.Wedges[k]).Point);
			for (INT i = 0; i < 4; ++i)
				if (P.Weights[i] > 0.f) Into.AddUniqueItem(P.Bones[i]);
		}
	};
	for (INT o = 0; o < Order.Num(); ++o)
	{
		const FSkinBuildFace& F = InFaces(Order(o));
		// A trial set: it replaces SectionBones only after the limit is tested, so a face that
		// does not fit leaves its bones out of the old section.
		TArray<INT> Joined = SectionBones;
		AddBones(F, Joined);
		const UBOOL NewSection = Sections.Num() == 0 || Sections.Last().MaterialIndex != F.Material || Joined.Num() > FSkinSection::MAX_SECTION_BONES;
		if (NewSection)
		{
			FSkinSection& S = Sections(Sections.Add());
			S.MaterialIndex = static_cast<_WORD>(F.Material);
			S.FirstFace = static_cast<_WORD>(Faces.Num());
			S.FirstIndex = static_cast<_WORD>(Faces.Num() * 3);
			S.MinWedge = static_cast<_WORD>(Wedges.Num());
			// Forgetting the placed wedges makes a wedge used by two sections appear twice, which
			// keeps each section's wedges in one unbroken range.
			for (INT& W : NewWedge) W = -1;
			SectionBones.Empty();
			Joined.Empty();
			AddBones(F, Joined);
		}
		SectionBones = Joined;
		FLodFace& Out = Faces(Faces.AddZeroed());
		Out.Extra = static_cast<_WORD>(F.Material);
		for (INT k = 0; k < 3; ++k)
		{
			INT& W = NewWedge(F.Wedges[k]);
			if (W < 0)
			{
				W = Wedges.Num();
				const FSkinBuildWedge& In = InWedges(F.Wedges[k]);
				Wedges.AddItem(FLodWedge{ static_cast<_WORD>(In.Point), In.U, In.V });
			}
			Out.WedgeIndex[k] = static_cast<_WORD>(W);
		}
		FSkinSection& S = Sections.Last();
		S.MaxWedge = static_cast<_WORD>(Wedges.Num() - 1);
		++S.FaceCount;
		++S.PrimitiveCount;
		// Tested after each face, before the next one could store a wrapped number. The limits are
		// exact: 0x10000 wedges end at number 65535, and 21845 faces use 65535 indices.
		if (Wedges.Num() > 0x10000 || Faces.Num() * 3 > 0xFFFF || Points.Num() > 0x10000) return TEXT("the skin holds more than 16-bit indices reach");
	}
	// Without this BuildTangentFrames would find the old normals and return at once.
	PointNormals.Empty();
	PointTangents.Empty();
	PointBinormals.Empty();
	TArray<TArray<FSkinVertex>> SectionVertices;
	SectionVertices.Add(Sections.Num());
	if (const TCHAR* Fault = BuildWedgeVertices(SectionVertices)) return Fault;
	if (const TCHAR* Fault = JoinSectionVertices(SectionVertices)) return Fault;
	// Both revisions advance only after the vertices have been built and joined without a fault.
	SkinStream.AdvanceRevision(SkinStream.Revision);
	SkinIndices.AdvanceRevision(SkinIndices.Revision);
	InvRefFrames.Empty();
	EnsureInvRefFrames();
	RebuildBoneKinds();
	return nullptr;
}
