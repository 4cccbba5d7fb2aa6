#pragma once
// The library's top object: owns the loaded packages and the page stack, and
// opens package files in their binary or XML form.
#include "ui/Memory.h"
#include "ui/PackageReaders.h"
#include "ui/PageStack.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarsk {

class Font;
class Material;

class PackageManager {
public:
	TARSK_ALLOCATED
	PackageManager();
	virtual ~PackageManager();
	PackageManager(const PackageManager&) = delete;
	PackageManager& operator=(const PackageManager&) = delete;

	// The package or null; a failed open leaves the list and the draw context as they were.
	virtual Package* OpenPackage(const std::string& folder, const std::string& fileName);
	// Deletes the package and sets the caller's pointer to null.
	virtual void ClosePackage(Package*& package);

	PackageList& GetPackages() { return packages_; }
	PageStack& GetPageStack() { return pageStack_; }
	int32_t GetReferenceWidth() const { return referenceWidth_; }
	int32_t GetReferenceHeight() const { return referenceHeight_; }

	// A name longer than four characters whose last four are exactly ".mgm".
	static bool IsXmlPackageName(std::string_view fileName);
	static Package* FindPackageByName(const PackageList& packages, std::string_view name);
	static Package* FindPackageOfResource(const PackageList& packages, Package* hint, const Material* material);
	static Package* FindPackageOfFont(const PackageList& packages, Package* hint, const Font* font);

private:
	PackageList packages_;
	PageStack pageStack_{true, true};
	int32_t referenceWidth_ = 640;
	int32_t referenceHeight_ = 480;
};

// One manager at a time: the host creates it and hands it over.
void SetPackageManager(PackageManager* manager);
void DestroyPackageManager();
PackageManager* GetPackageManager();

} // namespace tarsk
