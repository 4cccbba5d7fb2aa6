// Reads a physics scene file into an empty kit world: the world block, its
// marker lists and geometries, and the one subspace the kit can hold with its
// gravity and enabled collision groups. Blocks the importer cannot read are
// reported and passed over; only an unknown word at world level ends the import.
#pragma once

#include "physics/Scene/SceneGeometry.h"

#include "platform/physicskit/KitMath.h"

#include <memory>
#include <string>
#include <vector>

class KitWorld;
class KitGroupFilter;
class KitCollisionFilter;
class SceneTokenStream;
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

private:
	KitGroupFilter* NeedGroupFilter();
	void InstallFilter(KitCollisionFilter* Filter);
	void ReadMarkerList(SceneTokenStream& Stream, SceneImportReport& Report);
	void ReadSubspace(SceneTokenStream& Stream, SceneImportReport& Report);
	void ReadEnabledGroups(SceneTokenStream& Stream, SceneImportReport& Report);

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
};
