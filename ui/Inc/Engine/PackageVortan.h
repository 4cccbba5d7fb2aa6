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
	explicit PackageVortan(std::string_view name) : Package(name) {}
	// The engine package is the engine's to collect.
	~PackageVortan() override { enginePackage_ = nullptr; }

	UPackage* GetEnginePackage() const { return enginePackage_; }
	void SetEnginePackage(UPackage* package) { enginePackage_ = package; }
	// Finds or makes the top-level engine package of the package's name and
	// keeps it; false when none results.
	bool BindEnginePackage();
	// In the engine's reference walk only (an archive that neither loads nor
	// saves): the engine package, then every material's texture, then every
	// font's page textures.
	void SerializeReferences(FArchive& archive);

private:
	UPackage* enginePackage_ = nullptr;
};

} // namespace tarsk
