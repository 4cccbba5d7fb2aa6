#pragma once
// The engine's side of the UI library: the one package manager of the running
// game. Creating it installs every host hook the library asks for (factories,
// files, fonts, drawing); it keeps one group of packages with its own page
// stack per local player, opens packages through the engine's files, and
// knows which engine viewport the UI serves.
#include "ui/PackageManager.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class FArchive;
class UEngine;
class ULevel;
class UViewport;

namespace tarsk {

class PackageVortan;

// The packages and the page stack of one local player.
class PackageGroup {
public:
	TARSK_ALLOCATED
	PackageGroup(UViewport* owner, int32_t id) : owner_(owner), id_(id) {}
	virtual ~PackageGroup();
	PackageGroup(const PackageGroup&) = delete;
	PackageGroup& operator=(const PackageGroup&) = delete;

	int32_t GetId() const { return id_; }
	UViewport* GetOwner() const { return owner_; }
	PageStack& GetPageStack() { return pageStack_; }
	// Oldest first; every one a PackageVortan. The readers resolve links in it.
	PackageList& GetPackages() { return packages_; }

private:
	UViewport* owner_;
	PackageList packages_;
	PageStack pageStack_{true, true};
	int32_t id_;
};

class PackageManagerVortan : public PackageManager {
public:
	PackageManagerVortan();
	~PackageManagerVortan() override;

	UEngine* engine = nullptr;

	bool CreateGroup(UViewport* owner, int32_t id);
	bool RemoveGroup(int32_t id);
	using PackageManager::OpenPackage;
	// The group's package of that name (read once), or null.
	PackageVortan* OpenPackage(int32_t groupId, const std::string& folder, const std::string& fileName);
	// The package opened by exactly that file name, byte for byte.
	PackageVortan* FindPackage(const std::string& fileName, int32_t groupId) const;
	// Removing a group's last package removes the group.
	bool UnloadPackage(int32_t groupId, PackageVortan* package);
	bool UnloadPackageByName(int32_t groupId, const std::string& fileName);
	bool UnloadGroup(int32_t groupId);
	PageStack* FindPageStack(int32_t groupId) const;
	PackageGroup* FindGroup(int32_t groupId) const;
	// The first group whose id names, in the current viewport's local players,
	// the viewport's own player controller; -1 when none does.
	int32_t GetCurrentGroupId() const;
	PageStack* GetCurrentPageStack() const;
	// Refused without an engine, a client or a viewport.
	bool SetViewport(UViewport* viewport);
	// The stored viewport, else the client's first one; none without an engine.
	UViewport* GetViewport() const;
	bool GetScreenSize(int32_t& width, int32_t& height) const;
	void SerializeReferences(FArchive& archive, int32_t groupId);

	const std::vector<PackageGroup*>& GetGroups() const { return groups_; }

private:
	UViewport* viewport_ = nullptr;
	std::vector<PackageGroup*> groups_;
};

PackageManagerVortan* CreatePackageManager();
// The manager, created first when there is none.
PackageManagerVortan* GetPackageManagerVortan();
void ReleasePackageManager();

// The width in pixels of the engine client's first viewport; 0 without one.
int EngineScreenWidth();

} // namespace tarsk
