/*
 * Loads a package's markup text and fills a Package from it. LoadDocument must succeed first;
 * VisitPackage then walks the sections in a fixed order, creating materials, fonts and areas
 * through the factory and the font registry. Each new object's Accept hands control back to the
 * reader's matching Visit method, which reads that object's own tags. All methods share one
 * document cursor, so every IntoElem needs its OutOfElem before the enclosing loop looks for the
 * next element. Failures in VisitPackage are left as text in error_.
 */
#include "ui/XmlReader.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/Factory.h"
#include "ui/Font.h"
#include "ui/FontRegistry.h"
#include "ui/Material.h"
#include "ui/Names.h"
#include "ui/Package.h"
#include "ui/Page.h"
#include "ui/Stream.h"

#include "XmlValues.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>

namespace tarsk {
namespace {

constexpr int kPixmapFont = 0;

} // namespace

XmlReader::XmlReader(Package* package, std::string folder, PackageList* packages)
	: package_(package), folder_(std::move(folder)), packages_(packages) {}

// The file name may come with or without its leading backslash: "menu.xml" and "\menu.xml" give
// the same path. A short read fails the load, so a truncated text is not parsed.
bool XmlReader::LoadDocument(const std::string& fileName)
{
	FileSystem* fs = GetFileSystem();
	if (!fs)
		return false;
	const std::string path = folder_ + (!fileName.empty() && fileName[0] == '\\' ? "" : "\\") + fileName;
	std::unique_ptr<FileAccess> file(fs->CreateFileAccess());
	if (!file || !file->Open(path.c_str()))
		return false;
	const uint64_t size = file->Size();
	// A file bigger than a document may be is refused before any buffer is made for it.
	if (size > MarkupDocument::kMaxDocumentSize) {
		file->Close();
		return false;
	}
	std::string text(static_cast<std::size_t>(size), '\0');
	const std::size_t read = size ? file->Read(text.data(), text.size()) : 0;
	file->Close();
	if (read != text.size())
		return false;
	return document_.SetDoc(std::string_view(text));
}

bool XmlReader::Find(const char* tag) { return document_.FindElem(tag); }

// The order of the sections matters, as later ones look up what earlier ones added. Starting over
// from ResetPos with cleared links lets the same document be read again.
void XmlReader::VisitPackage(Package* package)
{
	error_.clear();
	if (!package) {
		error_ = "No package to read into.";
		return;
	}
	package_ = package;
	unresolved_ = 0;
	links_.clear();
	document_.ResetPos();
	if (!document_.FindElem() || !document_.IntoElem()) {
		error_ = "The package text has no root element.";
		return;
	}
	// Both are read wherever the cursor stands; a file without them is malformed.
	Find("NAME");
	package->SetName(Data());
	Find("VERSION");
	// Set before any section is read, because ReadFonts and the last active area depend on it.
	// When the gate refuses a version, the package already has its new name but nothing else from
	// the text.
	version_ = std::strtof(Data().c_str(), nullptr);
	// A version that is not a number at all must not slip past the gate.
	if (!(version_ <= kNewestVersion)) {
		error_ = kNewerVersionMessage;
		return;
	}

	if (Find("PAGESIZE")) {
		int16_t size[2] = {package->GetPageWidth(), package->GetPageHeight()};
		xml::ParseIntegers(Data(), size, 2);
		package->SetPageSize(size[0], size[1]);
	}
	if (Find("MATERIALS"))
		ReadMaterials(*package);
	const std::string fontFolder = folder_ + "\\Fonts\\";
	// Must come before FONTS: ReadFonts leaves out each font whose name has a substitution.
	if (Find("FONTSUBST"))
		ReadFontSubstitutions(*package, fontFolder);
	// The registry needs the folder before ReadFonts asks it for fonts by name.
	if (FontRegistry* registry = GetFontRegistry())
		registry->SetFolder(fontFolder);
	if (Find("FONTS"))
		ReadFonts(*package);
	if (Find("CHILDREN"))
		ReadDefinitions(*package);
	// Looks the id up among the package's definitions, so it has to follow CHILDREN.
	if (version_ >= 5.0f && Find("LASTACTIVEAREA")) {
		uint32_t id = 0;
		if (xml::ParseUnsigned(Data(), id))
			lastActiveArea_ = package->FindDefinitionById(id);
	}
	// The text gives a name here, not a number; its hash is the id to look up, and the materials
	// must already be in the package.
	if (Find("DEFAULTMATERIAL"))
		package->SetDefaultMaterial(package->FindResourceById(NameCrc(Data())));
	// Runs last, once the definitions have been added. The early returns above skip it.
	ResolveLinks();
}

void XmlReader::ReadMaterials(Package& package)
{
	document_.IntoElem();
	// The count only sizes the reservation. The loop below goes by the elements it finds, so a
	// wrong count loses no material.
	if (Find("COUNT")) {
		const int32_t count = xml::ParseInteger(Data());
		// Each material takes more text than this; a count the text cannot hold reserves nothing.
		if (count > 0 && static_cast<std::size_t>(count) <= document_.GetDoc().size() / 16)
			package.ReserveMaterials(static_cast<std::size_t>(count));
	}
	Factory* factory = GetFactory();
	while (document_.FindElem()) {
		Material* material = factory ? factory->CreateMaterial() : nullptr;
		if (!material)
			continue;
		material->Accept(*this);
		package.AddMaterial(material);
	}
	document_.OutOfElem();
}

// Enters the material's element and must leave it again, because ReadMaterials goes on from the
// same cursor.
void XmlReader::VisitMaterial(Material* material)
{
	if (!material)
		return;
	document_.IntoElem();
	if (Find("ID"))
		xml::ParseUnsigned(Data(), material->nameId);
	if (Find("STAGE")) {
		document_.IntoElem();
		std::string file;
		if (Find("FILE") || Find("TGA"))
			file = Data();
		if (package_)
			material->Load(*package_, folder_, file);
		// Taken after Load, so any edges that Load sets are the starting values. They are written
		// back only if at least one number was parsed.
		int32_t region[4] = {material->left, material->top, material->right, material->bottom};
		if (Find("REGION") && xml::ParseIntegers(Data(), region, 4) > 0) {
			material->left = static_cast<int16_t>(region[0]);
			material->top = static_cast<int16_t>(region[1]);
			material->right = static_cast<int16_t>(region[2]);
			material->bottom = static_cast<int16_t>(region[3]);
		}
		document_.OutOfElem();
	}
	document_.OutOfElem();
}

void XmlReader::ReadFontSubstitutions(Package& package, const std::string& fontFolder)
{
	document_.IntoElem();
	FontRegistry* registry = GetFontRegistry();
	while (document_.FindElem()) {
		// The element's tag names the kind of font. An unknown name gives a negative value, and
		// the element is passed over before the cursor enters it, which keeps the depth right.
		const int kind = EnumValueFromName(Enumeration::FontKind, document_.GetTagName().c_str());
		Font* font = registry && kind >= 0 ? registry->CreateFont(kind) : nullptr;
		if (!font)
			continue;
		document_.IntoElem();
		if (Find("NAME"))
			font->Load(fontFolder, Data(), &package);
		font->Accept(*this);
		std::string replaced;
		if (Find("REPLACES"))
			replaced = Data();
		document_.OutOfElem();
		// The reference is taken here, before the package gets the font. ReadFonts adds fonts from
		// the registry without taking one itself.
		font->AddRef();
		package.AddFontSubstitution(replaced, font);
	}
	document_.OutOfElem();
}

void XmlReader::ReadFonts(Package& package)
{
	document_.IntoElem();
	FontRegistry* registry = GetFontRegistry();
	while (document_.FindElem()) {
		if (!registry)
			continue;
		// Up to version 4 an element holds the font name as its own text and the kind is fixed;
		// later versions give the kind by tag and the name in a NAME child.
		if (version_ <= 4.0f) {
			if (Font* font = registry->FindOrCreate(Data(), kPixmapFont, &package))
				package.AddFont(font);
			continue;
		}
		const int kind = EnumValueFromName(Enumeration::FontKind, document_.GetTagName().c_str());
		document_.IntoElem();
		const bool named = Find("NAME");
		const std::string name = named ? Data() : std::string();
		// Leaves the element before the checks, so that each continue below returns to the loop at
		// the level of the font list.
		document_.OutOfElem();
		if (!named || kind < 0 || package.FindFontSubstitution(name))
			continue;
		if (Font* font = registry->FindOrCreate(name, kind, &package)) {
			font->Accept(*this);
			package.AddFont(font);
		}
	}
	document_.OutOfElem();
}

void XmlReader::ReadDefinitions(Package& package)
{
	document_.IntoElem();
	if (Find("COUNT")) {
		const int32_t count = xml::ParseInteger(Data());
		// A document of 16000 characters allows a count of up to 1000; a larger one reserves
		// nothing, though the areas are still read.
		if (count > 0 && static_cast<std::size_t>(count) <= document_.GetDoc().size() / 16)
			package.ReserveDefinitions(static_cast<std::size_t>(count));
	}
	Factory* factory = GetFactory();
	while (document_.FindElem()) {
		const int kind = EnumValueFromName(Enumeration::DefinitionKind, document_.GetTagName().c_str());
		// A child that names no definition kind is no definition: it is passed over.
		Area* area = factory && kind >= 0 ? factory->CreateDefinition(kind) : nullptr;
		if (!area)
			continue;
		package.AddDefinition(area);
		// The area is already in the package while its contents are read; a material is added only
		// after reading.
		area->Accept(*this);
	}
	document_.OutOfElem();
}

void XmlReader::VisitArea(Area* area)
{
	if (!area)
		return;
	ReadAreaCommon(*area);
	document_.OutOfElem();
}

// Enters the area's element and returns with the cursor still inside, so the caller can go on to
// the tags of its own type. Each caller must then call OutOfElem once, or the next sibling is
// searched for at the wrong depth.
void XmlReader::ReadAreaCommon(Area& areaRef)
{
	Area* area = &areaRef;
	document_.IntoElem();
	if (Find("ID"))
		xml::ParseUnsigned(Data(), area->nameId);
	// A rate that gives no period keeps the one the area had.
	if (Find("FRAMERATE"))
		area->SetFrameRate(xml::ParseInteger(Data()));
	// Needs the frame rate read above: at 40 ms per frame, frame 10 becomes 400 ms.
	if (Find("CURRENTFRAME"))
		area->SetTime(static_cast<uint32_t>(area->GetMsPerFrame()) * static_cast<uint32_t>(xml::ParseInteger(Data())), false);
	if (Find("CHILDREN")) {
		document_.IntoElem();
		if (Find("COUNT")) {
			const int32_t count = xml::ParseInteger(Data());
			if (count > 0 && static_cast<std::size_t>(count) <= document_.GetDoc().size() / 16)
				area->ReserveChildren(count);
		}
		Factory* factory = GetFactory();
		while (document_.FindElem()) {
			const int type = EnumValueFromName(Enumeration::InstanceType, document_.GetTagName().c_str());
			// Unknown tags and children of TypeMovie create nothing and are passed over.
			Element* element = factory && type >= 0 && type != TypeMovie ? factory->CreateInstanceByType(type) : nullptr;
			if (!element)
				continue;
			area->AddChild(element);
			element->Accept(*this);
		}
		// Puts an area with children at time 0, replacing a time set from CURRENTFRAME.
		area->SetTime(0, false);
		// Setting the time evaluated the children; their first evaluation in play must count as a key change.
		for (Element* child : area->GetChildren())
			child->ResetKeyIndex();
		document_.OutOfElem();
	}
}

void XmlReader::VisitPage(Page* page)
{
	if (!page)
		return;
	ReadAreaCommon(*page);
	document_.OutOfElem();
	// Both steps wait until the children have been read, as they connect elements of the finished
	// page.
	page->ResolveNeighbours();
	page->ResolveSliderLinks();
}

// Each state's name in the enumeration is the tag to look for. The list grows to count but never
// shrinks, and a state without a tag keeps its frame, which is 0 for a newly added entry.
void XmlReader::ReadStateFrames(std::vector<int32_t>& frames, int enumeration, std::size_t count)
{
	if (frames.size() < count)
		frames.resize(count, 0);
	for (std::size_t state = 0; state < count; ++state) {
		const char* tag = EnumValueName(static_cast<Enumeration>(enumeration), static_cast<int>(state));
		if (tag && Find(tag))
			frames[state] = xml::ParseInteger(Data());
	}
}

void XmlReader::VisitButtonArea(ButtonArea* area)
{
	if (!area)
		return;
	ReadAreaCommon(*area);
	// Either tag may hold the frames; STATES is tried only when TIMINGS is not found.
	if (Find("TIMINGS") || Find("STATES")) {
		document_.IntoElem();
		ReadStateFrames(area->stateFrames, static_cast<int>(Enumeration::ButtonState), 5);
		document_.OutOfElem();
	}
	document_.OutOfElem();
}

void XmlReader::VisitCheckBoxArea(CheckBoxArea* area)
{
	if (!area)
		return;
	ReadAreaCommon(*area);
	if (Find("TIMINGS")) {
		document_.IntoElem();
		ReadStateFrames(area->stateFrames, static_cast<int>(Enumeration::CheckBoxState), 10);
		document_.OutOfElem();
	}
	document_.OutOfElem();
}

void XmlReader::VisitCursorArea(CursorArea* area)
{
	if (!area)
		return;
	ReadAreaCommon(*area);
	int16_t spot[2] = {0, 0};
	// Without a HOTSPOT that yields a number, the area keeps the hot spot it had.
	if (Find("HOTSPOT") && xml::ParseIntegers(Data(), spot, 2) > 0)
		area->SetHotSpot(spot[0], spot[1]);
	document_.OutOfElem();
}

} // namespace tarsk
