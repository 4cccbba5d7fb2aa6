#include "ui/PackageManager.h"

#include "ui/DrawContext.h"
#include "ui/Factory.h"
#include "ui/FontRegistry.h"
#include "ui/Names.h"
#include "ui/Package.h"

#include <algorithm>

namespace tarsk {
namespace {
PackageManager* GManager = nullptr;

template <typename T> bool Holds(const std::vector<T*>& list, const T* item)
{
	return std::find(list.begin(), list.end(), item) != list.end();
}

template <typename Has> Package* FindHolder(const PackageList& packages, Package* hint, Has has)
{
	if (hint && has(*hint))
		return hint;
	for (Package* package : packages)
		if (package != hint && has(*package))
			return package;
	return nullptr;
}
} // namespace

PackageManager::PackageManager() { CreateDrawContext(); }

PackageManager::~PackageManager()
{
	for (Package* package : packages_)
		delete package;
	packages_.clear();
	DestroyDrawContext();
	if (GManager == this)
		GManager = nullptr;
}

bool PackageManager::IsXmlPackageName(std::string_view fileName)
{
	return fileName.size() > 4 && fileName.substr(fileName.size() - 4) == ".mgm";
}

Package* PackageManager::OpenPackage(const std::string& folder, const std::string& fileName)
{
	Factory* factory = GetFactory();
	if (!factory)
		return nullptr;
	Package* package = Package::Create(fileName);
	if (!package)
		return nullptr;
	if (IsXmlPackageName(fileName)) {
		XmlPackageReader* reader = factory->CreateXmlReader(package, folder, &packages_);
		if (!reader) {
			delete package;
			return nullptr;
		}
		bool kept = reader->LoadDocument(fileName);
		if (kept) {
			package->Accept(*reader);
			kept = reader->GetErrorText().empty();
		}
		delete reader;
		if (!kept) {
			delete package;
			return nullptr;
		}
	} else {
		BinaryPackageReader* reader = factory->CreateBinaryReader(package, folder, &packages_);
		if (!reader) {
			delete package;
			return nullptr;
		}
		if (!reader->Open(fileName)) {
			delete reader;
			delete package;
			return nullptr;
		}
		package->Accept(*reader);
		reader->Close();
		// A body that does not read is refused, not kept half-built.
		const bool kept = reader->GetErrorText().empty();
		delete reader;
		if (!kept) {
			delete package;
			return nullptr;
		}
	}
	packages_.push_back(package);
	if (DrawContext* context = GetDrawContext())
		context->SetReferenceSize(package->GetPageWidth(), package->GetPageHeight());
	return package;
}

void PackageManager::ClosePackage(Package*& package)
{
	if (!package)
		return;
	packages_.remove(package);
	delete package;
	package = nullptr;
}

Package* PackageManager::FindPackageByName(const PackageList& packages, std::string_view name)
{
	for (Package* package : packages)
		if (EqualsNoCase(package->GetName(), name))
			return package;
	return nullptr;
}

Package* PackageManager::FindPackageOfResource(const PackageList& packages, Package* hint, const Material* material)
{
	return FindHolder(packages, hint, [&](const Package& p) { return Holds(p.GetMaterials(), material); });
}

Package* PackageManager::FindPackageOfFont(const PackageList& packages, Package* hint, const Font* font)
{
	return FindHolder(packages, hint, [&](const Package& p) { return Holds(p.GetFonts(), font); });
}

void SetPackageManager(PackageManager* manager)
{
	if (GManager && GManager != manager)
		delete GManager;
	GManager = manager;
}

void DestroyPackageManager()
{
	PackageManager* manager = GManager;
	GManager = nullptr;
	delete manager;
}

PackageManager* GetPackageManager() { return GManager; }

} // namespace tarsk
