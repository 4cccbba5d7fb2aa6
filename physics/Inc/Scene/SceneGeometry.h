// A geometry block of a physics scene file: its vertices and triangles, the
// shape kind its primitives use, and the kit shapes built from it. Counts and
// indices come from the file: a geometry whose counts or triangles do not fit
// its vertices is refused before any shape exists.
#pragma once

#include "platform/physicskit/KitMath.h"
#include "platform/physicskit/KitShape.h"

#include <string>
#include <vector>

class SceneTokenStream;
class SceneImportReport;

// The most vertices and triangles one geometry may hold; the mesh stores 16-bit indices.
constexpr int SceneMaxGeometryVertices = 65536;
constexpr int SceneMaxGeometryTriangles = 4 * 65536;

// Eight points at the corners of a rectangular box: its frame (origin at the
// centre, axes along three edges of one corner) and half extents.
struct SceneBoxFit
{
	KitTransform Frame;
	KitVector HalfExtents;
};
bool SceneFitBox(const std::vector<KitVector>& Points, SceneBoxFit& Out);

enum class ESceneShapeKind : uint8_t
{
	Mesh,
	Hull,
	Box,
	Capsule,
};

class SceneGeometry
{
public:
	// Number: how many geometries were made before, for the default name.
	explicit SceneGeometry(int Number);
	~SceneGeometry();
	SceneGeometry(const SceneGeometry&) = delete;
	SceneGeometry& operator=(const SceneGeometry&) = delete;

	// Reads the block after its type word, through END_GEOMETRY. False when it was
	// refused; the stream is then past END_GEOMETRY when that came.
	bool Read(SceneTokenStream& Stream, SceneImportReport& Report);

	const std::string& GetName() const { return Name; }
	const std::vector<KitVector>& GetVertices() const { return Vertices; }
	const std::vector<KitTriangleIndices>& GetTriangles() const { return Triangles; }
	ESceneShapeKind GetKind() const { return Kind; }
	KitShape* GetMeshShape() const { return MeshShape; }
	KitShape* GetHullShape() const { return HullShape; }
	// Only for eight vertices that form a box; both in the box's frame.
	KitShape* GetBoxShape() const { return BoxShape; }
	KitShape* GetCapsuleShape() const { return CapsuleShape; }
	const KitTransform& GetBoxFrame() const { return BoxFit.Frame; }

private:
	bool Refuse(SceneTokenStream& Stream, SceneImportReport& Report, const std::string& Why);
	void BuildShapes(float HullRadius);

	std::string Name;
	std::vector<KitVector> Vertices;
	std::vector<KitTriangleIndices> Triangles;
	ESceneShapeKind Kind = ESceneShapeKind::Hull;
	KitShape* MeshShape = nullptr;
	KitShape* HullShape = nullptr;
	KitShape* BoxShape = nullptr;
	KitShape* CapsuleShape = nullptr;
	SceneBoxFit BoxFit;
};
