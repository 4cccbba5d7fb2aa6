/*
 * Computes volume, mass, centre of mass and inertia tensor for basic shapes, and merges several
 * results into one. The shape functions work out inertia per unit mass about the shape's own
 * centre, and a shared helper multiplies it by the requested mass at the end. The hull and
 * triangle go through a second-moment matrix that is then turned into inertia. Combining moves and
 * rotates the parts' tensors to a common centre, so it relies on each part's inertia being about
 * that part's centre of mass.
 */
#include "platform/physicskit/KitMassProperties.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cmath>

namespace
{
	constexpr float Pi = 3.14159265358979f;

	// Parallel-axis term: the inertia of a point mass at Offset.
	KitMatrix3 PointInertia(const KitVector& D, float Mass)
	{
		// Forms Mass * (|D|^2 * identity - D D^T). For D = (2,0,0) and Mass 3 the result is
		// diag(0, 12, 12): no inertia about the axis the offset lies on.
		KitMatrix3 M = KitMatrix3::Diagonal(D.Dot(D), D.Dot(D), D.Dot(D));
		for (int i = 0; i < 3; ++i)
			for (int j = 0; j < 3; ++j) M(i, j) -= D[i] * D[j];
		return M * Mass;
	}

	// Inertia about the origin from the second-moment (covariance) matrix.
	KitMatrix3 InertiaFromCovariance(const KitMatrix3& C)
	{
		// Each diagonal moment is the sum of the other two second moments: diag(1,2,3) has trace 6
		// and gives diag(5,4,3).
		const float Trace = C(0, 0) + C(1, 1) + C(2, 2);
		KitMatrix3 I = KitMatrix3::Diagonal(Trace, Trace, Trace);
		for (int i = 0; i < 3; ++i)
			for (int j = 0; j < 3; ++j) I(i, j) -= C(i, j);
		return I;
	}

	// InertiaPerUnitMass must not contain the mass yet, or it would be counted twice.
	KitMassProperties Normalised(float Volume, const KitVector& Centre, const KitMatrix3& InertiaPerUnitMass, float Mass)
	{
		KitMassProperties P;
		P.Volume = Volume;
		P.Mass = Mass;
		P.CenterOfMass = Centre;
		P.Inertia = InertiaPerUnitMass * Mass;
		return P;
	}

	// Adds Scale * A B^T to C in place; a negative Scale takes a term away again.
	void OuterAdd(KitMatrix3& C, const KitVector& A, const KitVector& B, float Scale)
	{
		for (int i = 0; i < 3; ++i)
			for (int j = 0; j < 3; ++j) C(i, j) += A[i] * B[j] * Scale;
	}
}

void KitMassProperties::Scale(float Factor)
{
	// Inertia is proportional to mass, so both change together; volume and centre stay.
	Mass *= Factor;
	Inertia = Inertia * Factor;
}

KitMassProperties KitMass::Sphere(float R, float Mass)
{
	const float I = 0.4f * R * R;
	return Normalised(4.f / 3.f * Pi * R * R * R, KitVector(), KitMatrix3::Diagonal(I, I, I), Mass);
}

KitMassProperties KitMass::Box(const KitVector& H, float Mass)
{
	// H holds half extents, hence the factor 4 for squared full sides. H = (1,1,2) with mass 12
	// gives moments 20, 20, 8 and volume 16.
	const float X2 = 4.f * H.X * H.X, Y2 = 4.f * H.Y * H.Y, Z2 = 4.f * H.Z * H.Z;
	return Normalised(8.f * H.X * H.Y * H.Z, KitVector(),
		KitMatrix3::Diagonal((Y2 + Z2) / 12.f, (X2 + Z2) / 12.f, (X2 + Y2) / 12.f), Mass);
}

KitMassProperties KitMass::Capsule(const KitVector& A, const KitVector& B, float R, float Mass)
{
	const KitVector Axis = B - A;
	const float L = std::sqrt(Axis.Dot(Axis));
	const float CylinderVolume = Pi * R * R * L, SpheresVolume = 4.f / 3.f * Pi * R * R * R;
	const float Volume = CylinderVolume + SpheresVolume;
	// A zero radius would divide by zero below; the mass is still reported, with no inertia.
	if (Volume <= 0.f) return Normalised(0.f, (A + B) * 0.5f, KitMatrix3::Zero(), Mass);
	// Uniform density splits the mass by volume. With R = 1 and L = 4/3 both shares are 0.5, and
	// Along is 0.25 + 0.2 = 0.45.
	const float Mc = CylinderVolume / Volume, Ms = SpheresVolume / Volume; // per unit mass
	const float Along = Mc * R * R * 0.5f + Ms * 0.4f * R * R;
	// The last two terms carry the end caps outwards: each hemisphere's centroid lies 3R/8 beyond
	// its end of the segment, which yields L^2/4 + 3LR/8.
	const float Across = Mc * (L * L / 12.f + R * R * 0.25f) + Ms * (0.4f * R * R + L * L * 0.25f + 0.375f * L * R);
	// Across everywhere, then the axis direction set to Along.
	KitMatrix3 I = KitMatrix3::Diagonal(Across, Across, Across);
	// Coinciding ends leave no direction to normalise, and none is needed: Along and Across are
	// then both 0.4 R^2.
	if (L > 0.f)
	{
		const KitVector U = Axis * (1.f / L);
		OuterAdd(I, U, U, Along - Across);
	}
	return Normalised(Volume, (A + B) * 0.5f, I, Mass);
}

KitMassProperties KitMass::ConvexHull(const std::vector<KitVector>& Points, float Mass)
{
	KitMassProperties Empty;
	// Fewer than four points enclose no volume. Empty is a default record and does not carry the
	// requested Mass.
	if (Points.size() < 4) return Empty;
	btConvexHullComputer Hull;
	std::vector<float> Coords;
	Coords.reserve(Points.size() * 3);
	for (const KitVector& P : Points)
	{
		Coords.push_back(P.X);
		Coords.push_back(P.Y);
		Coords.push_back(P.Z);
	}
	if (Hull.compute(Coords.data(), 3 * sizeof(float), int(Points.size()), 0.f, 0.f) < 0 || Hull.faces.size() == 0) return Empty;

	// Tetrahedra from a point inside to every face's fan of triangles.
	KitVector Ref;
	for (int i = 0; i < Hull.vertices.size(); ++i)
		Ref = Ref + KitVector(Hull.vertices[i].x(), Hull.vertices[i].y(), Hull.vertices[i].z());
	// The vertex average lies inside the hull, so the tetrahedra share one sign, and coordinates
	// stay small for hulls far from the origin.
	Ref = Ref * (1.f / float(Hull.vertices.size()));
	auto Vertex = [&](int I) { const btVector3& V = Hull.vertices[I]; return KitVector(V.x(), V.y(), V.z()) - Ref; };

	double Volume = 0.0;
	KitVector Weighted;
	KitMatrix3 Cov = KitMatrix3::Zero();
	for (int f = 0; f < Hull.faces.size(); ++f)
	{
		// A face stores the index of one of its edges. Walking from the next edge until the target
		// is V0 again fans out the polygon: corners 0,1,2,3 give triangles (0,1,2) and (0,2,3).
		const btConvexHullComputer::Edge* First = &Hull.edges[Hull.faces[f]];
		const int V0 = First->getSourceVertex();
		const btConvexHullComputer::Edge* E = First->getNextEdgeOfFace();
		while (E->getTargetVertex() != V0)
		{
			const KitVector A = Vertex(V0), B = Vertex(E->getSourceVertex()), C = Vertex(E->getTargetVertex());
			// Det is six times the signed volume of the tetrahedron whose fourth corner is Ref,
			// the local origin.
			const float Det = A.Dot(B.Cross(C));
			const float V = Det / 6.f;
			Volume += V;
			// The quarter averages four corners, the fourth being zero.
			Weighted = Weighted + (A + B + C) * (V * 0.25f);
			// Second moment of the tetrahedron (0, A, B, C): Det/120 * (sum v v^T + (sum v)(sum v)^T).
			const KitVector S = A + B + C;
			OuterAdd(Cov, A, A, Det / 120.f);
			OuterAdd(Cov, B, B, Det / 120.f);
			OuterAdd(Cov, C, C, Det / 120.f);
			OuterAdd(Cov, S, S, Det / 120.f);
			E = E->getNextEdgeOfFace();
		}
	}
	// Every term is linear in the faces' winding, so the other winding just flips the sign.
	if (Volume < 0.0)
	{
		Volume = -Volume;
		Weighted = Weighted * -1.f;
		Cov = Cov * -1.f;
	}
	// Catches flat hulls before the division by volume.
	if (Volume <= 1e-12) return Empty;
	const float Vol = float(Volume);
	const KitVector Centre = Weighted * (1.f / Vol);
	// Move the second moment to the centre, then per unit mass.
	OuterAdd(Cov, Centre, Centre, -Vol);
	// Ref is added back because all the sums were relative to it.
	return Normalised(Vol, Centre + Ref, InertiaFromCovariance(Cov) * (1.f / Vol), Mass);
}

KitMassProperties KitMass::Triangle(const KitVector& A, const KitVector& B, const KitVector& C, float Thickness, float Mass)
{
	const KitVector N = (B - A).Cross(C - A);
	// The cross product's length is twice the area. Thickness affects only the volume; the inertia
	// is that of a flat sheet.
	const float Area = 0.5f * std::sqrt(N.Dot(N));
	const float Volume = Area * Thickness;
	const KitVector Centre = (A + B + C) * (1.f / 3.f);
	if (Volume <= 0.f) return Normalised(0.f, Centre, KitMatrix3::Zero(), Mass);
	// Surface second moment about the centre: Area/12 * sum d d^T for the corners' offsets.
	KitMatrix3 Cov = KitMatrix3::Zero();
	// The area cancels out per unit mass, leaving 1/12. Corners (0,0,0), (3,0,0), (0,3,0) give 0.5
	// for xx and yy, so the moment about z is 1 per unit mass.
	for (const KitVector& P : {A - Centre, B - Centre, C - Centre}) OuterAdd(Cov, P, P, 1.f / 12.f);
	return Normalised(Volume, Centre, InertiaFromCovariance(Cov), Mass);
}

KitMassProperties KitMass::Combine(const KitMassElement* Elements, int Count)
{
	KitMassProperties Out;
	KitVector Weighted;
	for (int i = 0; i < Count; ++i)
	{
		const KitMassElement& E = Elements[i];
		Out.Volume += E.Properties.Volume;
		Out.Mass += E.Properties.Mass;
		Weighted = Weighted + E.Transform.Apply(E.Properties.CenterOfMass) * E.Properties.Mass;
	}
	// Without mass there is no weighted centre; the summed volume and mass are still returned.
	if (Out.Mass <= 0.f) return Out;
	Out.CenterOfMass = Weighted * (1.f / Out.Mass);
	Out.Inertia = KitMatrix3::Zero();
	// Needs a second pass, since the offsets are measured from the finished common centre. Two
	// unit masses at x = -1 and x = 1 each add diag(0,1,1) to their own rotated inertia.
	for (int i = 0; i < Count; ++i)
	{
		const KitMassElement& E = Elements[i];
		const KitMatrix3& R = E.Transform.Rotation;
		const KitVector D = E.Transform.Apply(E.Properties.CenterOfMass) - Out.CenterOfMass;
		Out.Inertia = Out.Inertia + R * E.Properties.Inertia * R.Transposed() + PointInertia(D, E.Properties.Mass);
	}
	return Out;
}
