#pragma once
// The engine's UI material: bound to an engine texture found by name in
// memory or imported from its file, with a per-language variant of localised
// images, and showing the package's default material when neither works.
#include "ui/Material.h"

#include <string>

class FArchive;
class UMaterial;

namespace tarsk {

class MaterialVortan : public Material {
public:
	// The longest path a material's file may make.
	static constexpr std::size_t kMaxPath = 1023;

	MaterialVortan() = default;
	bool Load(Package& package, const std::string& folder, const std::string& fileName) override;
	void ApplyFallback(Material* newDefault, Material* oldDefault) override;
	void* GetTexture() const override { return texture_; }
	// With a texture the edges span it; without, all six values are 0.
	void SetTexture(UMaterial* texture);
	void SerializeReferences(FArchive& archive);

	// The name the engine knows the texture by: the path's last component in
	// upper case, cut at its last ".DDS".
	static std::string TextureName(const std::string& path);
	// The upper-cased path to import; a ".DDS" path holding "_LOC" ends in
	// "_LOC_" + language + ".DDS".
	static std::string ImportPath(const std::string& path, const std::string& language);
	// The same path in the case it was given, which is the file opened.
	static std::string LocalisedPath(const std::string& path, const std::string& language);
	// A package names its files below its folder: a parent step, a drive or
	// a path from the root is refused, as is a path longer than kMaxPath.
	static bool IsAcceptedFileName(const std::string& folder, const std::string& fileName);

private:
	UMaterial* texture_ = nullptr;
};

} // namespace tarsk
