#pragma once
// A UI package opened by the engine: it also holds the engine package that
// the textures imported for it live in.
#include "ui/Package.h"

class FArchive;
class UPackage;

namespace tarsk {

class PackageVortan : public Package {
public:
	// Null when out of memory.
	static PackageVortan* Create(std::string_view name);
	explicit PackageVortan(std::string_view name) : Package(name), fileName_(name) {}
	// The engine package is the engine's to collect.
	~PackageVortan() override { enginePackage_ = nullptr; }

	// The name the package was opened by; its own name is what its file says.
	const std::string& GetFileName() const { return fileName_; }
	UPackage* GetEnginePackage() const { return enginePackage_; }
	void SetEnginePackage(UPackage* package) { enginePackage_ = package; }
	// The object system reads a dot as a path, so the engine package of
	// "menu.mgm" is "menu_mgm": one top-level package per UI package name.
	static std::string EnginePackageName(const std::string& name);
	// Finds or makes the top-level engine package of the package's name and
	// keeps it; false when none results.
	bool BindEnginePackage();
	// In the engine's reference walk only (an archive that neither loads nor
	// saves): the engine package, then every material's texture, then every
	// font's page textures.
	void SerializeReferences(FArchive& archive);

private:
	std::string fileName_;
	UPackage* enginePackage_ = nullptr;
};

} // namespace tarsk
