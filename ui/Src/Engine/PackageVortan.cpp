/*
 * Ties an interface package to an engine package named after it, which can hold the textures
 * imported for its materials, and shows the engine objects behind the package, its materials and
 * its fonts to archives that collect references.
 */
#include "ui/Engine/PackageVortan.h"

#include "ui/Engine/MaterialVortan.h"
#include "ui/Engine/PixmapFontVortan.h"
#include "ui/TextHelpers.h"

#include "core/Base/Archive.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObject.h"

namespace tarsk {

PackageVortan* PackageVortan::Create(std::string_view name) { return new PackageVortan(name); }

std::string PackageVortan::EnginePackageName(const std::string& name)
{
	std::string result = name;
	// menu.mgm becomes menu_mgm, since a dot separates the parts of an engine object path.
	for (char& c : result)
		if (c == '.')
			c = '_';
	return result;
}

bool PackageVortan::BindEnginePackage()
{
	UPackage* package = UObject::CreatePackage(nullptr, WidenText(EnginePackageName(GetName())).c_str());
	if (!package)
		return false;
	enginePackage_ = package;
	package->PackageFlags = 1;
	return true;
}

void PackageVortan::SerializeReferences(FArchive& archive)
{
	if (archive.IsLoading() || archive.IsSaving())
		return;
	if (enginePackage_)
		archive << enginePackage_;
	// Materials and fonts of other classes are passed over.
	for (Material* material : GetMaterials())
		if (auto* engineMaterial = dynamic_cast<MaterialVortan*>(material))
			engineMaterial->SerializeReferences(archive);
	for (Font* font : GetFonts())
		if (auto* engineFont = dynamic_cast<PixmapFontVortan*>(font))
			engineFont->SerializeReferences(archive);
}

} // namespace tarsk
