// Shape descriptors of the kit: primitives, and trees of lists, transforms and
// mesh trees over them. The descriptor is what the kit keeps, copies, weighs
// and archives; the simulation compiles its own form from it.
#pragma once

#include "platform/physicskit/KitMath.h"
#include "platform/physicskit/KitReferenced.h"

#include <cstdint>
#include <vector>

enum class EKitShapeKind : uint8_t
{
	Sphere = 0,
	Box = 1,
	Capsule = 2,
	Triangle = 3,
	ConvexVertices = 4,
	MultiSphere = 5,
	List = 6,
	Transform = 7,
	TriangleMesh = 8, // the mesh itself: vertices and triangles
	BvTree = 9,       // a bounding-volume tree over one triangle mesh
	Plane = 10,
};
constexpr int KitShapeKindCount = 11;

struct KitTriangleIndices
{
	int32_t A = 0, B = 0, C = 0;
};

class KitShape : public KitReferenced
{
public:
	EKitShapeKind GetKind() const { return Kind; }
	// The convex radius: extra thickness around the shape's core.
	float GetRadius() const { return Radius; }

	// Sphere: radius only. Box: half extents of the core (the radius adds around it).
	const KitVector& GetHalfExtents() const { return HalfExtents; }
	// Capsule ends; triangle corners are Points[0..2]; convex vertices; multi-sphere centres.
	const std::vector<KitVector>& GetPoints() const { return Points; }
	// Multi-sphere radii, one per centre.
	const std::vector<float>& GetSphereRadii() const { return SphereRadii; }
	const std::vector<KitTriangleIndices>& GetTriangles() const { return Triangles; }
	// Children of a list; the one child of a transform or tree shape.
	const std::vector<KitShape*>& GetChildren() const { return Children; }
	const KitTransform& GetChildTransform() const { return ChildTransform; }
	// Plane: normal in HalfExtents, distance in Radius is not used; kept apart.
	const KitVector& GetPlaneNormal() const { return HalfExtents; }
	float GetPlaneDistance() const { return PlaneDistance; }

	// The owner's cookie (the engine puts the actor here); not archived.
	void* GetUserData() const { return UserData; }
	void SetUserData(void* Data) { UserData = Data; }

	static KitShape* CreateSphere(float Radius);
	static KitShape* CreateBox(const KitVector& HalfExtents, float Radius);
	static KitShape* CreateCapsule(const KitVector& A, const KitVector& B, float Radius);
	static KitShape* CreateTriangle(const KitVector& A, const KitVector& B, const KitVector& C, float Radius);
	// The hull builder: keeps the points as the convex-vertices shape.
	static KitShape* CreateConvexVertices(const std::vector<KitVector>& Points, float Radius);
	static KitShape* CreateMultiSphere(const std::vector<KitVector>& Centres, const std::vector<float>& Radii);
	// Each child gains one reference.
	static KitShape* CreateList(const std::vector<KitShape*>& Children);
	static KitShape* CreateTransform(KitShape* Child, const KitTransform& Transform);
	// An empty mesh with room for the counts given; fill it with AddVertex and AddTriangle.
	static KitShape* CreateTriangleMesh(float Radius, int VertexCapacity, int TriangleCapacity);
	// The tree over a mesh shape; the tolerance is the triangle fit of its build.
	static KitShape* CreateBvTree(KitShape* Mesh, float FitTolerance);
	static KitShape* CreatePlane(const KitVector& Normal, float Distance);

	void AddVertex(const KitVector& Vertex) { Points.push_back(Vertex); }
	// False (and nothing added) when an index is outside the vertices.
	bool AddTriangle(int32_t A, int32_t B, int32_t C);

	// Bounding box of the shape placed by Transform, radius included.
	KitBox GetBounds(const KitTransform& Transform) const;

	// Internal: the simulation's compiled form, made once and shared.
	void* GetCompiled() const { return Compiled; }
	void SetCompiled(void* Form, void (*Release)(void*));

	explicit KitShape(EKitShapeKind InKind) : Kind(InKind) {}

protected:
	~KitShape() override;

private:
	EKitShapeKind Kind;
	float Radius = 0.f;
	float PlaneDistance = 0.f;
	KitVector HalfExtents;
	std::vector<KitVector> Points;
	std::vector<float> SphereRadii;
	std::vector<KitTriangleIndices> Triangles;
	std::vector<KitShape*> Children;
	KitTransform ChildTransform;
	void* UserData = nullptr;
	void* Compiled = nullptr;
	void (*ReleaseCompiled)(void*) = nullptr;
	int64_t CountedBytes = 0;

	friend class KitShapeAccess;
};
