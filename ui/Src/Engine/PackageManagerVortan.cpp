/*
 * Owns the interface's package groups, each with its packages and a page stack, and connects the
 * interface library to the engine. The constructor installs the factories, curves, file system,
 * fonts and draw target, which the destructor takes down again once the groups are gone.
 * OpenPackage picks a reader by file extension, lets it fill the package and lists the package in
 * its group only after reading. GetPackageManagerVortan creates the manager on first use, and
 * gCreated records that it exists until ReleasePackageManager destroys it.
 */
#include "ui/Engine/PackageManagerVortan.h"

#include "ui/DrawContext.h"
#include "ui/DrawTarget.h"
#include "ui/Engine/EngineDrawTarget.h"
#include "ui/Engine/EngineFactories.h"
#include "ui/Engine/EngineFiles.h"
#include "ui/Engine/EngineReaders.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Engine/PixmapFontVortan.h"
#include "ui/FontRegistry.h"
#include "ui/InterpolationCurves.h"
#include "ui/TextHelpers.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/UnEngine.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace tarsk {

namespace {

bool gCreated = false;

bool EndsInMgmNoCase(const std::string& name)
{
	// The last four characters, fewer when the name is shorter.
	const std::size_t n = name.size() < 4 ? name.size() : 4;
	// Menu.MGM matches, while a name of fewer than four characters cannot.
	static const char kMgm[] = ".mgm";
	if (n != 4)
		return false;
	for (std::size_t i = 0; i < 4; ++i)
		if (std::tolower(static_cast<unsigned char>(name[name.size() - 4 + i])) != kMgm[i])
			return false;
	return true;
}

} // namespace

PackageGroup::~PackageGroup()
{
	for (Package* package : packages_)
		delete package;
	packages_.clear();
}

PackageManagerVortan::PackageManagerVortan()
{
	Factory::Create(new InstanceFactoryVortan, new ReaderFactoryVortan, new ActionFactoryVortan, new StreamFactoryVortan);
	CreateInterpolationCurves(300);
	SetFileSystem(new FileSystemVortan);
	CreateFontRegistry(new FontFactoryVortan);
	SetDrawTarget(&GetEngineDrawTarget());
}

PackageManagerVortan::~PackageManagerVortan()
{
	// Groups go first, so that their packages and page stacks are destroyed while the factories,
	// fonts and file system still exist.
	for (PackageGroup* group : groups_)
		delete group;
	groups_.clear();
	DestroyInterpolationCurves();
	DestroyFileSystem();
	DestroyFontRegistry();
	DestroyFactory();
	// A draw target that someone else has set in the meantime is left in place.
	if (GetDrawTarget() == &GetEngineDrawTarget())
		SetDrawTarget(nullptr);
}

PackageGroup* PackageManagerVortan::FindGroup(int32_t groupId) const
{
	for (PackageGroup* group : groups_)
		if (group->GetId() == groupId)
			return group;
	return nullptr;
}

bool PackageManagerVortan::CreateGroup(UViewport* owner, int32_t id)
{
	// Ids must be unique, because FindGroup stops at the first match and would never reach a
	// second group with the same id.
	if (FindGroup(id))
		return false;
	auto* group = new PackageGroup(owner, id);
	if (!group)
		return false;
	groups_.push_back(group);
	return true;
}

bool PackageManagerVortan::RemoveGroup(int32_t id)
{
	PackageGroup* group = FindGroup(id);
	if (!group)
		return false;
	// The group leaves the list before it is deleted, so a look-up made while its packages are
	// being destroyed cannot return it.
	groups_.erase(std::remove(groups_.begin(), groups_.end(), group), groups_.end());
	delete group;
	return true;
}

PackageVortan* PackageManagerVortan::FindPackage(const std::string& fileName, int32_t groupId) const
{
	PackageGroup* group = FindGroup(groupId);
	if (!group)
		return nullptr;
	// Names are compared exactly, case included, unlike the extension test in OpenPackage.
	for (Package* package : group->GetPackages())
		if (static_cast<PackageVortan*>(package)->GetFileName() == fileName)
			return static_cast<PackageVortan*>(package);
	return nullptr;
}

PackageVortan* PackageManagerVortan::OpenPackage(int32_t groupId, const std::string& folder, const std::string& fileName)
{
	PackageGroup* group = FindGroup(groupId);
	if (!group)
		return nullptr;
	// A package already open in this group is returned without reading the file again. The same
	// file opened in another group is read separately and gives a second package.
	if (PackageVortan* open = FindPackage(fileName, groupId))
		return open;
	Factory* factory = GetFactory();
	PackageVortan* package = factory ? PackageVortan::Create(fileName) : nullptr;
	if (!package)
		return nullptr;
	bool read = false;
	std::string refused;
	if (EndsInMgmNoCase(fileName)) {
		// The reader gets the list of packages opened earlier in the group; the one being read is
		// not in it yet.
		XmlPackageReader* reader = factory->CreateXmlReader(package, folder, &group->GetPackages());
		if (reader && reader->LoadDocument(fileName)) {
			package->Accept(*reader);
			// The text is copied out now because the reader is deleted before it is logged.
			refused = reader->GetErrorText();
			read = true;
		}
		delete reader;
	} else {
		BinaryPackageReader* reader = factory->CreateBinaryReader(package, folder, &group->GetPackages());
		if (reader && reader->Open(fileName)) {
			package->Accept(*reader);
			refused = reader->GetErrorText();
			reader->Close();
			read = true;
		}
		delete reader;
	}
	// The package stays with what was read; what the reader refused is said once.
	if (!refused.empty() && GLog)
		GLog->Logf(NAME_Warning, TEXT("UI package %s: %s"), WidenText(fileName).c_str(), WidenText(refused).c_str());
	// Only a file that could not be opened or parsed costs the package. Errors met during Accept
	// are logged above, and the package is kept.
	if (!read) {
		delete package;
		return nullptr;
	}
	// What the reader refused while it filled the package stays out of it;
	// the package keeps what was read.
	group->GetPackages().push_back(package);
	return package;
}

bool PackageManagerVortan::UnloadPackage(int32_t groupId, PackageVortan* package)
{
	PackageGroup* group = FindGroup(groupId);
	if (!group)
		return false;
	if (package) {
		group->GetPackages().remove(package);
		delete package;
	}
	// Removing the last package destroys the group and its page stack too, so no pointer to either
	// may be used after this call. A null package comes straight here, which removes a group that
	// was already empty.
	if (group->GetPackages().empty())
		RemoveGroup(groupId);
	return true;
}

bool PackageManagerVortan::UnloadPackageByName(int32_t groupId, const std::string& fileName)
{
	if (!FindGroup(groupId))
		return false;
	// A name that is not open yields null, for which UnloadPackage still returns true.
	return UnloadPackage(groupId, FindPackage(fileName, groupId));
}

bool PackageManagerVortan::UnloadGroup(int32_t groupId)
{
	PackageGroup* group = FindGroup(groupId);
	if (!group)
		return false;
	// Works on a copy, because each UnloadPackage changes the group's list and the last one
	// deletes the group. Packages go in reverse order of opening, so one that was read with
	// earlier packages at hand leaves before them. For a group without packages the loop does not
	// run and the group stays.
	const std::vector<Package*> packages(group->GetPackages().begin(), group->GetPackages().end());
	for (auto it = packages.rbegin(); it != packages.rend(); ++it)
		UnloadPackage(groupId, static_cast<PackageVortan*>(*it));
	return true;
}

PageStack* PackageManagerVortan::FindPageStack(int32_t groupId) const
{
	PackageGroup* group = FindGroup(groupId);
	return group ? &group->GetPageStack() : nullptr;
}

// A group id is also a controller index: the current group is the one whose controller is the
// viewport's actor. The result is -1 when there is no such group.
int32_t PackageManagerVortan::GetCurrentGroupId() const
{
	UViewport* viewport = GetViewport();
	if (!viewport || !viewport->LocalPlayers)
		return -1;
	for (PackageGroup* group : groups_) {
		const int32_t id = group->GetId();
		// The index is passed as a byte, so without this test an id of 256 would be taken for
		// controller 0.
		if (id < 0 || id > 255)
			continue;
		UObject* controller = viewport->LocalPlayers->FindController(static_cast<BYTE>(id));
		if (controller && controller == viewport->Actor)
			return id;
	}
	return -1;
}

PageStack* PackageManagerVortan::GetCurrentPageStack() const { return FindPageStack(GetCurrentGroupId()); }

bool PackageManagerVortan::SetViewport(UViewport* viewport)
{
	if (!engine || !engine->Client || !viewport)
		return false;
	viewport_ = viewport;
	return true;
}

UViewport* PackageManagerVortan::GetViewport() const
{
	if (!engine)
		return nullptr;
	// A viewport given to SetViewport wins over the client's first one.
	if (viewport_)
		return viewport_;
	return engine->Client ? engine->Client->GetFirstViewport() : nullptr;
}

// Reports the draw context's reference size, in which pages are laid out, and not the window's
// pixels; EngineScreenWidth gives those.
bool PackageManagerVortan::GetScreenSize(int32_t& width, int32_t& height) const
{
	const DrawContext* context = GetDrawContext();
	width = context ? context->GetReferenceWidth() : 640;
	height = context ? context->GetReferenceHeight() : 480;
	return true;
}

// The cast below is unchecked, so a group may hold nothing but PackageVortan objects.
void PackageManagerVortan::SerializeReferences(FArchive& archive, int32_t groupId)
{
	PackageGroup* group = FindGroup(groupId);
	if (!group || archive.IsLoading() || archive.IsSaving())
		return;
	for (Package* package : group->GetPackages())
		static_cast<PackageVortan*>(package)->SerializeReferences(archive);
}

PackageManagerVortan* CreatePackageManager()
{
	auto* manager = new PackageManagerVortan;
	SetPackageManager(manager);
	// The flag is set only after the constructor has returned. Code run by the constructor must
	// therefore not call GetPackageManagerVortan, which would start creating another manager.
	gCreated = manager != nullptr;
	return manager;
}

PackageManagerVortan* GetPackageManagerVortan()
{
	if (!gCreated)
		return CreatePackageManager();
	return dynamic_cast<PackageManagerVortan*>(GetPackageManager());
}

void ReleasePackageManager()
{
	if (!gCreated)
		return;
	DestroyPackageManager();
	gCreated = false;
}

// Unlike GetPackageManagerVortan, this does not create a manager; without one, or without a client
// or viewport, the width is 0.
int EngineScreenWidth()
{
	PackageManager* base = GetPackageManager();
	auto* manager = gCreated ? dynamic_cast<PackageManagerVortan*>(base) : nullptr;
	if (!manager || !manager->engine || !manager->engine->Client)
		return 0;
	UViewport* first = manager->engine->Client->GetFirstViewport();
	return first ? first->SizeX : 0;
}

} // namespace tarsk
