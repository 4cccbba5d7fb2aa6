/*
 * Finds or imports the texture that a material shows. Load joins folder and file name, reduces the
 * path to a bare upper-case name and looks for a loaded texture of that name. Failing that, it
 * imports the file, in its language variant where the name asks for one, and as a last step
 * borrows the texture of the package's default material. Texture changes here go through
 * SetTexture, which keeps the rectangle and the stored size in step.
 */
#include "ui/Engine/MaterialVortan.h"

#include "ui/Engine/PackageVortan.h"
#include "ui/TextHelpers.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnFactory.h"
#include "engine/Game/TgaImage.h"
#include "engine/Render/Texture.h"

#include <cstring>

namespace tarsk {

namespace {

std::string Upper(std::string text)
{
	// The step through unsigned char keeps Latin-1 bytes above 127 from being sign-extended into
	// unrelated code points.
	for (char& c : text)
		c = static_cast<char>(UpperLatin1(static_cast<char16_t>(static_cast<unsigned char>(c))));
	return text;
}

// The engine has no import factory of its own for pictures: a TGA file
// becomes an RGBA texture of the package's engine package.
UTexture* ImportTga(const std::string& path, UPackage* outer, const std::string& name)
{
	// The length test must come first: for a shorter path, size() - 4 would wrap around and substr
	// would throw.
	if (path.size() < 4 || Upper(path.substr(path.size() - 4)) != ".TGA")
		return nullptr;
	FTgaImage image;
	FString error;
	if (!appLoadTgaFile(WidenText(path).c_str(), image, error) || image.Width <= 0 || image.Height <= 0)
		return nullptr;
	auto* texture = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(),
	    outer ? static_cast<UObject*>(outer) : GTransientPackage, FName(WidenText(name).c_str()), 0x80004));
	if (!texture)
		return nullptr;
	texture->Format = TEXFMT_RGBA8;
	texture->Init(image.Width, image.Height);
	texture->PostLoad();
	texture->TextureFlags |= TF_AlphaBlended;
	if (texture->Mips.Num() == 0)
		return texture;
	TArray<BYTE>& bytes = texture->Mips(0).Data.Bytes;
	// Four bytes a pixel: a 64 by 64 picture needs 16384.
	const std::size_t needed = image.Pixels.size() * 4;
	if (static_cast<std::size_t>(bytes.Num()) >= needed)
		std::memcpy(&bytes(0), image.Pixels.data(), needed);
	return texture;
}

// A name with an extension reads as a path to the object system's search, so
// such names are matched against every texture's own name.
UTexture* FindTextureNamed(const std::string& name)
{
	const std::u16string wide = WidenText(name);
	if (name.find('.') == std::string::npos)
		return static_cast<UTexture*>(UObject::FindObject(UTexture::StaticClass(), ANY_PACKAGE, wide.c_str()));
	for (INT i = 0; i < GObjectTable.Num(); ++i) {
		auto* texture = Cast<UTexture>(GObjectTable(i));
		if (texture && std::u16string_view(texture->GetName()) == wide)
			return texture;
	}
	return nullptr;
}

} // namespace

// Only a .DDS ending is removed: UI\Star.dds gives STAR, while UI\Star.tga gives STAR.TGA, a name
// with a dot that FindTextureNamed has to look for by walking the object table.
std::string MaterialVortan::TextureName(const std::string& path)
{
	const std::size_t slash = path.find_last_of('\\');
	std::string name = Upper(slash == std::string::npos ? path : path.substr(slash + 1));
	const std::size_t dds = name.rfind(".DDS");
	if (dds != std::string::npos)
		name.erase(dds);
	return name;
}

std::string MaterialVortan::ImportPath(const std::string& path, const std::string& language)
{
	std::string upper = Upper(path);
	const std::size_t loc = upper.find("_LOC");
	if (upper.find(".DDS") != std::string::npos && loc != std::string::npos)
		upper = upper.substr(0, loc + 4) + "_" + language + ".DDS";
	return upper;
}

// Title_Loc.dds with language int becomes Title_Loc_int.DDS; whatever stood after _Loc is
// replaced. The offset found in the upper-case copy fits the original because Upper changes
// characters one for one. ImportPath follows the same rule but returns the path in upper case.
std::string MaterialVortan::LocalisedPath(const std::string& path, const std::string& language)
{
	const std::string upper = Upper(path);
	const std::size_t loc = upper.find("_LOC");
	if (upper.find(".DDS") != std::string::npos && loc != std::string::npos)
		return path.substr(0, loc + 4) + "_" + language + ".DDS";
	return path;
}

bool MaterialVortan::IsAcceptedFileName(const std::string& folder, const std::string& fileName)
{
	// The 1 is the separator that Load may put between folder and file name.
	if (folder.size() + 1 + fileName.size() > kMaxPath)
		return false;
	if (fileName.find(':') != std::string::npos)
		return false;
	std::size_t start = 0;
	while (start <= fileName.size()) {
		std::size_t end = fileName.find_first_of("\\/", start);
		if (end == std::string::npos)
			end = fileName.size();
		// Only a whole path part equal to two dots is refused. In a\..\b the parts are a, .. and
		// b, so it fails on the second; a..b is a single part and passes.
		if (fileName.compare(start, end - start, "..") == 0)
			return false;
		start = end + 1;
	}
	return true;
}

bool MaterialVortan::Load(Package& package, const std::string& folder, const std::string& fileName)
{
	auto* host = dynamic_cast<PackageVortan*>(&package);
	if (IsAcceptedFileName(folder, fileName)) {
		const std::string path = folder + (!fileName.empty() && fileName[0] != '\\' ? "\\" : "") + fileName;
		const std::string name = TextureName(path);
		// A texture already loaded under this name is reused and no file is read.
		if (UTexture* found = FindTextureNamed(name)) {
			SetTexture(found);
			return true;
		}
		// The engine's level is no object of its own here, so the import sees
		// none. The file is named in the case it was given: the file layer finds
		// game paths in any case, but a folder of the host may not.
		const std::string import = LocalisedPath(path, NarrowText(UObject::GetLanguage()));
		UPackage* outer = host ? host->GetEnginePackage() : nullptr;
		UObject* imported = UFactory::StaticImportObject(nullptr, UTexture::StaticClass(), outer,
		    FName(WidenText(name).c_str()), 0x80004, WidenText(import).c_str(), nullptr, nullptr, nullptr, GWarn);
		if (!imported)
			imported = ImportTga(import, outer, name);
		if (auto* texture = Cast<UTexture>(imported)) {
			SetTexture(texture);
			return true;
		}
	}
	// Even a failed load gives the material something to show; the false result is how a caller
	// tells the borrowed texture from its own.
	if (Material* fallback = package.GetDefaultMaterial())
		ApplyFallback(fallback, nullptr);
	return false;
}

void MaterialVortan::SetTexture(UMaterial* texture)
{
	texture_ = texture;
	// A null texture sets the rectangle and the size to zero.
	const int width = texture ? texture->MaterialUSize() : 0;
	const int height = texture ? texture->MaterialVSize() : 0;
	left = 0;
	top = 0;
	right = static_cast<int16_t>(width);
	bottom = static_cast<int16_t>(height);
	textureWidth = static_cast<uint16_t>(width);
	textureHeight = static_cast<uint16_t>(height);
}

void MaterialVortan::ApplyFallback(Material* newDefault, Material* oldDefault)
{
	// A texture borrowed from the old default is dropped first, which lets the next test take the
	// new one. A material with a texture of its own keeps it, and the old default itself is
	// exempt, since its texture would always match.
	if (oldDefault && oldDefault != this && oldDefault->GetTexture() == texture_)
		SetTexture(nullptr);
	if (!texture_ && newDefault)
		SetTexture(static_cast<UMaterial*>(newDefault->GetTexture()));
}

void MaterialVortan::SerializeReferences(FArchive& archive)
{
	// Loading and saving pass by; other archives, such as the garbage collector's, are shown the
	// texture so that they can count it as in use.
	if (archive.IsLoading() || archive.IsSaving() || !texture_)
		return;
	archive << texture_;
}

} // namespace tarsk
