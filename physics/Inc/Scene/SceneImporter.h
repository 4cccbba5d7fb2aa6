// Reads a physics scene file into an empty kit world: the world block, its
// marker lists and geometries, and the one subspace the kit can hold with its
// gravity and enabled collision groups, its rigid-body collections, actions and
// constraint solvers. Blocks the importer cannot read are reported and passed
// over; only an unknown word at world level ends the import.
#pragma once

#include "physics/Scene/SceneGeometry.h"
#include "physics/Scene/SceneObjects.h"

#include "platform/physicskit/KitMath.h"

#include <memory>
#include <string>
#include <vector>

class KitWorld;
class KitGroupFilter;
class KitCollisionFilter;
class KitPairwiseFilter;
class KitShape;
class SceneTokenStream;
struct SceneToken;
class SceneImportReport;

struct SceneMarker
{
	std::string Name;
	KitVector Translation;
	KitQuaternion Rotation;
};

struct SceneMarkerList
{
	std::string Name;
	std::vector<SceneMarker> Markers;
};

class SceneImporter
{
public:
	// The world stays the caller's; the importer adds to it.
	explicit SceneImporter(KitWorld& InWorld);
	~SceneImporter();

	// A body with a single primitive takes that primitive's placement as its frame.
	void SetFold(bool bInFold) { bFold = bInFold; }
	void ImportWorld(SceneTokenStream& Stream, SceneImportReport& Report);

	const std::string& GetName() const { return Name; }
	float GetWorldScale() const { return WorldScale; }
	bool HasSubspace() const { return bSubspaceRead; }
	const std::string& GetSubspaceName() const { return SubspaceName; }
	float GetTolerance() const { return Tolerance; }
	const std::vector<std::unique_ptr<SceneGeometry>>& GetGeometries() const { return Geometries; }
	const std::vector<SceneMarkerList>& GetMarkerLists() const { return MarkerLists; }
	// Null until the file needs it.
	KitGroupFilter* GetGroupFilter() const { return GroupFilter; }
	KitPairwiseFilter* GetPairwiseFilter() const { return PairwiseFilter; }

	// The bodies of every collection in order, then the constraints of every solver in order.
	int GetBodyCount() const;
	const SceneBody* GetBody(int Index) const;
	int GetConstraintCount() const;
	const SceneConstraint* GetConstraint(int Index) const;
	const std::vector<std::unique_ptr<SceneAction>>& GetActions() const { return Actions; }
	const std::vector<SceneCollection>& GetCollections() const { return Collections; }
	// By the exact name or the name in lower case, over every collection in order.
	const SceneBody* FindBody(const std::string& Name) const;

private:
	KitGroupFilter* NeedGroupFilter();
	void InstallFilter(KitCollisionFilter* Filter);
	void ReadMarkerList(SceneTokenStream& Stream, SceneImportReport& Report);
	void ReadSubspace(SceneTokenStream& Stream, SceneImportReport& Report);
	void ReadEnabledGroups(SceneTokenStream& Stream, SceneImportReport& Report);

	// Rigid bodies and their primitives.
	void ReadCollection(SceneTokenStream& Stream, SceneImportReport& Report);
	std::unique_ptr<SceneBody> ReadRigidBody(SceneTokenStream& Stream, SceneImportReport& Report);
	struct FPrimitive;
	bool ReadPrimitive(const SceneToken& Type, SceneTokenStream& Stream, SceneImportReport& Report, FPrimitive& Out);

	// Actions and the constraints of a solver.
	void ReadAction(SceneTokenStream& Stream, SceneImportReport& Report);
	struct FBodyRef;
	// A body by name for an action or constraint; false, after the recovery, when there is none.
	bool FindActionBody(const std::string& Name, FBodyRef& Out) const;
	std::unique_ptr<SceneAction> ReadSpringOrDashpot(const std::string& Type, SceneTokenStream& Stream, SceneImportReport& Report);
	std::unique_ptr<SceneAction> ReadMotor(SceneTokenStream& Stream, SceneImportReport& Report);
	std::unique_ptr<SceneAction> ReadSolver(SceneTokenStream& Stream, SceneImportReport& Report);
	std::unique_ptr<SceneConstraint> ReadConstraint(const SceneToken& Type, SceneTokenStream& Stream, SceneImportReport& Report);

	KitWorld& World;
	bool bFold = false;
	std::string Name;
	float WorldScale = 1.f;
	bool bSubspaceRead = false;
	std::string SubspaceName;
	float Tolerance = 0.f;
	std::vector<std::unique_ptr<SceneGeometry>> Geometries;
	std::vector<SceneMarkerList> MarkerLists;
	KitGroupFilter* GroupFilter = nullptr;
	KitPairwiseFilter* PairwiseFilter = nullptr;
	std::vector<SceneCollection> Collections;
	std::vector<std::unique_ptr<SceneAction>> Actions;
};
