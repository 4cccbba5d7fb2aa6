/*
 * Reads one geometry of a scene file and builds the collision shapes that can stand for it. Read
 * checks the counts, vertices and indices as they arrive, and any fault goes through Refuse, which
 * empties the geometry and recovers the stream. Only a complete geometry reaches BuildShapes,
 * which makes a mesh and a hull in every case, and a box and a capsule when SceneFitBox finds that
 * the vertices are the corners of a box. The geometry holds a reference to each shape until it is
 * destroyed.
 */
#include "physics/Scene/SceneGeometry.h"

#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneTokenStream.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Compared with the dot product of unit vectors, so it allows about 0.0006 degrees off a right
	// angle. The two tolerances below are lengths.
	constexpr float PerpendicularDot = 0.00001f;
	constexpr float DistanceTolerance = 0.01f;
	constexpr float FaceTolerance = 0.001f;

	float Length(const KitVector& V) { return std::sqrt(V.Dot(V)); }
	bool IsFinite(const KitVector& V) { return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z); }
}

// Decides whether eight points are the corners of a box, at any orientation and in any order, and
// gives its frame and half extents. Out is written only on success. Corners at (±1, ±2, ±3) have
// their centre at the origin, lie about 3.742 from it and give half extents of 1, 2 and 3 in some
// order.
bool SceneFitBox(const std::vector<KitVector>& Points, SceneBoxFit& Out)
{
	if (Points.size() != 8) return false;
	KitVector Centre;
	for (const KitVector& P : Points) Centre = Centre + P;
	Centre = Centre * 0.125f;
	const float Radius = Length(Points[0] - Centre);
	// The corners of a box are equally far from its centre, which rules out most other shapes
	// cheaply.
	for (const KitVector& P : Points)
		if (std::fabs(Length(P - Centre) - Radius) > DistanceTolerance) return false;

	// Three mutually perpendicular edges leaving the first corner.
	KitVector Directions[7];
	for (int i = 0; i < 7; ++i)
	{
		const KitVector Edge = Points[size_t(i) + 1] - Points[0];
		const float L = Length(Edge);
		// A second point on top of the first has no direction. Written this way round, the test
		// also turns away a length that is not a number.
		if (!(L > 0.f)) return false;
		Directions[i] = Edge * (1.f / L);
	}
	auto Perpendicular = [&](int A, int B) { return std::fabs(Directions[A].Dot(Directions[B])) < PerpendicularDot; };
	// Among the seven directions from a corner are three edges, three face diagonals and the body
	// diagonal; in a box only the edges are all at right angles to each other.
	for (int A = 0; A < 7; ++A)
		for (int B = A + 1; B < 7; ++B)
			for (int C = B + 1; C < 7; ++C)
			{
				if (!Perpendicular(A, B) || !Perpendicular(A, C) || !Perpendicular(B, C)) continue;
				KitVector Axes[3] = {Directions[A], Directions[B], Directions[C]};
				// A right-handed frame, so that it is a rotation.
				if (Axes[0].Cross(Axes[1]).Dot(Axes[2]) < 0.f) Axes[2] = Axes[2] * -1.f;
				KitVector Min(1e30f, 1e30f, 1e30f), Max(-1e30f, -1e30f, -1e30f);
				std::vector<KitVector> Local;
				for (const KitVector& P : Points)
				{
					const KitVector D = P - Centre;
					const KitVector L(D.Dot(Axes[0]), D.Dot(Axes[1]), D.Dot(Axes[2]));
					for (int k = 0; k < 3; ++k)
					{
						Min[k] = std::min(Min[k], L[k]);
						Max[k] = std::max(Max[k], L[k]);
					}
					Local.push_back(L);
				}
				// Equal distance and three square edges do not settle the other corners, so each
				// point must also lie on the lowest or highest face along every axis.
				bool bOnFaces = true;
				for (const KitVector& L : Local)
					for (int k = 0; k < 3; ++k)
						bOnFaces &= std::fabs(L[k] - Min[k]) <= FaceTolerance || std::fabs(L[k] - Max[k]) <= FaceTolerance;
				if (!bOnFaces) return false;
				Out.Frame.Rotation.Col[0] = Axes[0];
				Out.Frame.Rotation.Col[1] = Axes[1];
				Out.Frame.Rotation.Col[2] = Axes[2];
				Out.Frame.Translation = Centre;
				Out.HalfExtents = (Max - Min) * 0.5f;
				return true;
			}
	return false;
}

SceneGeometry::SceneGeometry(int Number) : Name("Geometry_" + std::to_string(Number)) {}

SceneGeometry::~SceneGeometry()
{
	for (KitShape* Shape : {MeshShape, HullShape, BoxShape, CapsuleShape})
		if (Shape) Shape->RemoveReference();
}

// Leaves no half-read data behind and returns false, so that Read can return the call directly.
// The importer then drops the geometry.
bool SceneGeometry::Refuse(SceneTokenStream& Stream, SceneImportReport& Report, const std::string& Why)
{
	Vertices.clear();
	Triangles.clear();
	SceneRecover(Stream, Report, "Geometry " + Name + " refused: " + Why, "END_GEOMETRY", true);
	return false;
}

bool SceneGeometry::Read(SceneTokenStream& Stream, SceneImportReport& Report)
{
	Name = Stream.ReadName(Report);
	Report.PushContext("GEOMETRY", Name.c_str());
	// Pops the context on each of the many returns below, refusals included.
	struct FPop
	{
		SceneImportReport& R;
		~FPop() { R.PopContext(); }
	} Pop{Report};

	// Counts are checked before anything is kept, and every element is read
	// before it is stored, so a count larger than the file holds stops at its end.
	const int32_t VertexCount = Stream.ReadInt();
	if (VertexCount < 1 || VertexCount > SceneMaxGeometryVertices)
		return Refuse(Stream, Report, std::to_string(VertexCount) + " vertices");
	for (int32_t i = 0; i < VertexCount; ++i)
	{
		if (Stream.AtEnd()) return Refuse(Stream, Report, "the file ends in its vertices");
		const KitVector V = Stream.ReadVector();
		if (!IsFinite(V)) return Refuse(Stream, Report, "vertex " + std::to_string(i) + " is not a number");
		Vertices.push_back(V);
	}
	const int32_t TriangleCount = Stream.ReadInt();
	if (TriangleCount < 0 || TriangleCount > SceneMaxGeometryTriangles)
		return Refuse(Stream, Report, std::to_string(TriangleCount) + " triangles");
	for (int32_t i = 0; i < TriangleCount; ++i)
	{
		if (Stream.AtEnd()) return Refuse(Stream, Report, "the file ends in its triangles");
		KitTriangleIndices T;
		T.A = Stream.ReadInt();
		T.B = Stream.ReadInt();
		T.C = Stream.ReadInt();
		// Valid indices run from 0 to VertexCount - 1; BuildShapes passes them to the mesh without
		// another check.
		for (int32_t Index : {T.A, T.B, T.C})
			if (Index < 0 || Index >= VertexCount)
				return Refuse(Stream, Report, "triangle " + std::to_string(i) + " names vertex " + std::to_string(Index) + " of "
					+ std::to_string(VertexCount));
		Triangles.push_back(T);
	}
	if (Stream.GetVersion() >= 2000)
	{
		Stream.Expect(SceneToken::Keyword("TYPE"));
		const SceneToken Type = Stream.ReadToken();
		if (Type == SceneToken::Keyword("MESH")) Kind = ESceneShapeKind::Mesh;
		else if (Type == SceneToken::Keyword("HULL")) Kind = ESceneShapeKind::Hull;
		else if (Type == SceneToken::Keyword("BOX")) Kind = ESceneShapeKind::Box;
		else if (Type == SceneToken::Keyword("CAPSULE")) Kind = ESceneShapeKind::Capsule;
		else
		{
			// An unknown kind is not a reason to refuse: the points are sound, and the hull is
			// used in its place.
			Report.AddLine("Unkown Geometry Type importing geometry");
			Kind = ESceneShapeKind::Hull;
		}
	}
	Stream.Expect(SceneToken::Keyword("END_GEOMETRY"));
	// Files older than version 2000 get a hull with a radius of 0.01, newer ones a hull without
	// any.
	BuildShapes(Stream.GetVersion() < 2000 ? 0.01f : 0.f);
	return true;
}

void SceneGeometry::BuildShapes(float HullRadius)
{
	MeshShape = KitShape::CreateTriangleMesh(0.f, int(Vertices.size()), int(Triangles.size()));
	for (const KitVector& V : Vertices) MeshShape->AddVertex(V);
	// The indices were checked against the vertices as they were read.
	for (const KitTriangleIndices& T : Triangles) MeshShape->AddTriangle(T.A, T.B, T.C);
	HullShape = KitShape::CreateConvexVertices(Vertices, HullRadius);
	if (!SceneFitBox(Vertices, BoxFit)) return;
	BoxShape = KitShape::CreateBox(BoxFit.HalfExtents, 0.f);
	// The capsule lies along the longest half extent, as thick as the second.
	int Order[3] = {0, 1, 2};
	// Half extents of 1, 2 and 3 give a radius of 2 and ends at 1 and -1 on the longest axis, so
	// the capsule is 6 long like the box. For a cube both ends fall on the centre.
	std::sort(Order, Order + 3, [&](int A, int B) { return BoxFit.HalfExtents[A] > BoxFit.HalfExtents[B]; });
	const float Radius = BoxFit.HalfExtents[Order[1]];
	KitVector End;
	End[Order[0]] = BoxFit.HalfExtents[Order[0]] - Radius;
	CapsuleShape = KitShape::CreateCapsule(End, End * -1.f, Radius);
}
