/*
 * Loads a package from its binary form into the model. Open attaches a stream and checks the
 * header, and VisitPackage then reads the body front to back: materials, fonts, object counts,
 * areas, and last the default material. Each reading method returns false through Fail, which
 * unwinds the load and empties the package. Area links are gathered in links_ while reading and
 * bound at the end, because one may name an area that comes later. A missing font, material or
 * area does not stop the load but is counted in unresolved_.
 */
#include "ui/BinaryReader.h"

#include "ui/Action.h"
#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/ControlInstances.h"
#include "ui/Element.h"
#include "ui/ElementPool.h"
#include "ui/Enumerations.h"
#include "ui/Factory.h"
#include "ui/FileInputStream.h"
#include "ui/Font.h"
#include "ui/FontRegistry.h"
#include "ui/Material.h"
#include "ui/Names.h"
#include "ui/Package.h"
#include "ui/PackageManager.h"
#include "ui/ShapeInstances.h"
#include "ui/Stream.h"
#include "ui/XmlReader.h"

#include <algorithm>
#include <functional>

namespace tarsk {
namespace {

// Both the length of the count table in the file and the highest pool number used, so changing it
// changes the file layout.
constexpr int kCountedClasses = 35;

// Element data classes whose pools a node applying its key frame at once keeps off.
constexpr PoolClass kKeyStateClasses[] = {PoolClass::PositionElement, PoolClass::RectElement, PoolClass::TextElement,
                                          PoolClass::ImageKeyState, PoolClass::RectShapeElement};

} // namespace

// The package given here is the one that unnamed references belong to; packages may be null, and
// then other names find nothing.
BinaryReader::BinaryReader(Package* package, std::string folder, PackageList* packages)
	: package_(package), folder_(std::move(folder)), packages_(packages) {}

BinaryReader::~BinaryReader() { Close(); }

// Closes what was open before, so a reader can be used again. On failure neither file nor stream
// stays behind.
bool BinaryReader::Open(const std::string& fileName)
{
	Close();
	FileSystem* fs = GetFileSystem();
	if (!fs)
		return false;
	// The separator is added only when the name does not bring its own: folder "ui" gives
	// "ui\menu" for both "menu" and "\menu".
	const std::string path = folder_ + (!fileName.empty() && fileName[0] == '\\' ? "" : "\\") + fileName;
	file_.reset(fs->CreateFileAccess());
	if (!file_ || !file_->Open(path.c_str())) {
		file_.reset();
		return false;
	}
	Factory* factory = GetFactory();
	stream_ = factory ? factory->CreateStream() : nullptr;
	if (!stream_)
		stream_ = new FileInputStream;
	// Set before the header check, so that Close deletes the stream when the check fails.
	ownsStream_ = true;
	stream_->Attach(file_.get());
	if (!CheckBinaryHeader(*stream_)) {
		Close();
		return false;
	}
	return true;
}

// The stream goes before the file it is attached to. Calling it twice is harmless, as everything
// is nulled.
void BinaryReader::Close()
{
	if (ownsStream_)
		delete stream_;
	stream_ = nullptr;
	ownsStream_ = false;
	if (file_) {
		file_->Close();
		file_.reset();
	}
}

// Keeps the first message, which comes from the innermost method and is the most exact; the
// callers' messages on the way out are ignored. The result is false in every case, so it can end a
// return or follow an "or".
bool BinaryReader::Fail(const char* message)
{
	if (error_.empty())
		error_ = message;
	return false;
}

bool BinaryReader::Str8(std::string& out)
{
	uint32_t n = 0;
	if (!stream_->ReadU32(n))
		return Fail("The package ends inside a text.");
	// Checked before the string is sized, so a damaged length cannot ask for gigabytes.
	if (n > stream_->Remaining())
		return Fail("A text is longer than the package.");
	out.assign(n, '\0');
	if (n && !stream_->ReadBytes(out.data(), n))
		return Fail("The package ends inside a text.");
	// The length may count a closing zero. Six bytes holding "Arial" and a zero become five
	// characters, while the stream has still moved on by six.
	out.resize(out.find('\0') == std::string::npos ? n : out.find('\0'));
	return true;
}

bool BinaryReader::Str16(std::u16string& out)
{
	uint32_t n = 0;
	if (!stream_->ReadU32(n))
		return Fail("The package ends inside a text.");
	// The length counts 16-bit units, so it is compared with half the bytes left: 9 bytes hold at
	// most 4 units. Dividing avoids the overflow that doubling the length could bring.
	if (n > stream_->Remaining() / 2)
		return Fail("A text is longer than the package.");
	out.assign(n, u'\0');
	for (uint32_t i = 0; i < n; ++i) {
		uint16_t unit = 0;
		if (!stream_->ReadU16(unit))
			return Fail("The package ends inside a text.");
		out[i] = static_cast<char16_t>(unit);
	}
	const auto zero = out.find(u'\0');
	if (zero != std::u16string::npos)
		out.resize(zero);
	return true;
}

// The fields differ in what counts as true. A byte of 2 is true normally but false with onlyOne.
bool BinaryReader::Bool(bool& out, bool onlyOne)
{
	uint8_t byte = 0;
	if (!stream_->ReadU8(byte))
		return Fail("The package ends early.");
	out = onlyOne ? byte == 1 : byte != 0;
	return true;
}

// The minimum is the fewest bytes one record can take: 5 records of at least 20 need 100 bytes
// left. The product is formed in 64 bits so it cannot wrap, and a minimum of 0 switches the test
// off.
bool BinaryReader::SignedCount(uint32_t& out, uint64_t minimumBytesEach)
{
	int32_t value = 0;
	if (!stream_->ReadI32(value))
		return Fail("The package ends early.");
	// These lists are counted signed: a negative count runs no loop, so it is
	// an empty list and the records that follow belong to the next field.
	out = value < 0 ? 0 : static_cast<uint32_t>(value);
	// Every record takes bytes of the file: a count the rest cannot hold is a lie.
	if (static_cast<uint64_t>(out) * minimumBytesEach > stream_->Remaining())
		return Fail("A count exceeds what the package holds.");
	return true;
}

void BinaryReader::SetPools(bool active)
{
	// Pool numbers start at 1, so the last one is included.
	for (int k = 1; k <= kCountedClasses; ++k)
		GetPool(static_cast<PoolClass>(k)).SetActive(active);
}

// Needs a successful Open first. Whether or not the read succeeds, the pools end up inactive and
// their unused blocks are dropped.
void BinaryReader::VisitPackage(Package* package)
{
	if (!package || !stream_) {
		Fail("No package file is open.");
		return;
	}
	package_ = package;
	unresolved_ = 0;
	links_.clear();
	const bool ok = ReadBody(*package);
	// Links are bound only after a complete read. After a failure the entries in links_ may point
	// into objects already deleted, so the list is emptied without being followed.
	if (ok)
		ResolveLinks();
	else
		package->ClearContents();
	links_.clear();
	SetPools(false);
	for (int k = 1; k <= kCountedClasses; ++k)
		GetPool(static_cast<PoolClass>(k)).DropUnusedBlocks();
}

// The order is that of the file. Materials and fonts come before the areas because elements look
// them up while being read; only area links can wait.
bool BinaryReader::ReadBody(Package& package)
{
	std::string name;
	if (!Str8(name))
		return false;
	if (!name.empty())
		package.SetName(name);
	int16_t width = 0, height = 0;
	if (!stream_->ReadI16(width) || !stream_->ReadI16(height))
		return Fail("The package ends early.");
	package.SetPageSize(width, height);

	uint32_t materials = 0;
	// A material takes at least 16 bytes: 4 for the id, 4 for the length of the file name and 8
	// for the rectangle. The later counts are tested in the same way, such as 12 for a
	// substitution with its kind and two text lengths.
	if (!stream_->ReadU32(materials) || static_cast<uint64_t>(materials) * 16 > stream_->Remaining())
		return Fail("The material count exceeds what the package holds.");
	package.ReserveMaterials(materials);
	for (uint32_t i = 0; i < materials; ++i)
		if (!ReadMaterial(package))
			return false;

	const std::string fontFolder = folder_ + "\\Fonts\\";
	FontRegistry* registry = GetFontRegistry();
	uint32_t substitutions = 0;
	if (!stream_->ReadU32(substitutions) || static_cast<uint64_t>(substitutions) * 12 > stream_->Remaining())
		return Fail("The font substitution count exceeds what the package holds.");
	for (uint32_t i = 0; i < substitutions; ++i) {
		int32_t kind = 0;
		std::string file, replaced;
		if (!stream_->ReadI32(kind) || !Str8(file) || !Str8(replaced))
			return Fail("The package ends inside a font substitution.");
		// A font that cannot be made is skipped, not an error. Its three fields have already been
		// read, so the next entry starts in the right place.
		Font* font = registry ? registry->CreateFont(kind) : nullptr;
		if (!font)
			continue;
		font->Load(fontFolder, file, &package);
		font->AddRef();
		package.AddFontSubstitution(replaced, font);
	}
	if (registry)
		registry->SetFolder(fontFolder);
	uint32_t fonts = 0;
	if (!stream_->ReadU32(fonts) || static_cast<uint64_t>(fonts) * 8 > stream_->Remaining())
		return Fail("The font count exceeds what the package holds.");
	for (uint32_t i = 0; i < fonts; ++i) {
		int32_t kind = 0;
		std::string fontName;
		if (!stream_->ReadI32(kind) || !Str8(fontName))
			return Fail("The package ends inside a font entry.");
		// A substituted font is not looked up under its own name, so it does not count as
		// unresolved.
		if (package.FindFontSubstitution(fontName) || !registry)
			continue;
		if (Font* font = registry->FindOrCreate(fontName, kind, &package))
			package.AddFont(font);
		else
			++unresolved_;
	}

	int32_t counts[kCountedClasses];
	// The whole table is read before any pool is reserved, since the counts lie together in the
	// file.
	for (int32_t& count : counts)
		if (!stream_->ReadI32(count))
			return Fail("The package ends inside the object counts.");
	for (int k = 0; k < kCountedClasses; ++k) {
		if (counts[k] < 0 || static_cast<uint64_t>(counts[k]) > stream_->Remaining())
			return Fail("An object count exceeds what the package holds.");
		// Entry 0 belongs to pool 1. Reserving comes before the areas, whose objects are to fill
		// these blocks.
		const auto poolClass = static_cast<PoolClass>(k + 1);
		if (!GetPool(poolClass).Reserve(static_cast<uint32_t>(counts[k]), PoolObjectSize(poolClass), u"TarskPackage"))
			return Fail("The package's objects do not fit in memory.");
	}

	uint32_t areas = 0;
	if (!stream_->ReadU32(areas) || static_cast<uint64_t>(areas) * 20 > stream_->Remaining())
		return Fail("The area count exceeds what the package holds.");
	package.ReserveDefinitions(areas);
	for (uint32_t i = 0; i < areas; ++i)
		if (!ReadArea(package))
			return false;

	std::string defaultName;
	if (!Str8(defaultName))
		return false;
	// The file holds a name here but materials are found by id, so the name is hashed first. An
	// empty name leaves the default as it was.
	if (!defaultName.empty())
		package.SetDefaultMaterial(package.FindResourceById(NameCrc(defaultName)));
	return true;
}

bool BinaryReader::ReadMaterial(Package& package)
{
	// A factory that gives no material does not end the load: the record is read in full and
	// dropped.
	Factory* factory = GetFactory();
	Material* material = factory ? factory->CreateMaterial() : nullptr;
	uint32_t id = 0;
	std::string file;
	int16_t left = 0, top = 0, right = 0, bottom = 0;
	// The order here is left, top, right, bottom. A key state's rectangle is stored as left,
	// right, top, bottom.
	const bool ok = stream_->ReadU32(id) && Str8(file) && stream_->ReadI16(left) && stream_->ReadI16(top) &&
	                stream_->ReadI16(right) && stream_->ReadI16(bottom);
	// The package does not hold the material yet, so it is deleted here.
	if (!ok) {
		delete material;
		return Fail("The package ends inside a material.");
	}
	if (!material)
		return true;
	material->nameId = id;
	package.AddMaterial(material);
	if (!file.empty())
		material->Load(package, folder_, file);
	// Assigned after Load, so the package's rectangle stands whatever Load may have put there.
	material->left = left;
	material->right = right;
	material->top = top;
	material->bottom = bottom;
	return true;
}

// The area joins the package before its fields are read. A failure further on therefore deletes
// nothing here and leaves it to ClearContents.
bool BinaryReader::ReadArea(Package& package)
{
	int32_t kind = 0;
	if (!stream_->ReadI32(kind))
		return Fail("The package ends inside an area.");
	Factory* factory = GetFactory();
	Area* area = (factory && kind >= 0 && kind <= KindCursor) ? factory->CreateDefinition(kind) : nullptr;
	if (!area)
		return Fail("An area has an unknown kind.");
	package.AddDefinition(area);
	int32_t rate = 0, currentFrame = 0;
	uint32_t children = 0;
	if (!stream_->ReadU32(area->nameId) || !stream_->ReadI32(rate) || !stream_->ReadI32(currentFrame))
		return Fail("The package ends inside an area.");
	// A rate of 0 or less ends the load, as it gives no frame length to work with.
	if (!area->SetFrameRate(rate))
		return Fail("An area has a frame rate that is not positive.");
	area->SetTime(static_cast<uint32_t>(area->GetMsPerFrame()) * static_cast<uint32_t>(currentFrame), false);
	if (!SignedCount(children, 20))
		return false;
	area->ReserveChildren(static_cast<int>(children));
	for (uint32_t i = 0; i < children; ++i) {
		if (!ReadChild(*area))
			return false;
		// Evaluates the children at the start with actions off. Links are not bound yet, so an
		// action run now would find no area.
		area->SetTime(0, false);
	}
	// Setting the time evaluated the children; their first evaluation in play must count as a key change.
	for (Element* child : area->GetChildren())
		child->ResetKeyIndex();
	if (auto* button = dynamic_cast<ButtonArea*>(area)) {
		// The file gives no count; the list as the constructor filled it decides how many frames
		// are read, five for a plain button.
		for (int32_t& frame : button->stateFrames)
			if (!stream_->ReadI32(frame))
				return Fail("The package ends inside a button's state frames.");
	} else if (auto* cursor = dynamic_cast<CursorArea*>(area)) {
		int16_t x = 0, y = 0;
		if (!stream_->ReadI16(x) || !stream_->ReadI16(y))
			return Fail("The package ends inside a cursor.");
		cursor->SetHotSpot(x, y);
	}
	// Waits for the last child, because an id may name a sibling that comes later in the file.
	area->ResolveNeighbours();
	area->ResolveSliderLinks();
	return true;
}

// An unknown type must fail, since nothing in the file tells how long its data is and the rest
// could not be found.
bool BinaryReader::ReadChild(Area& area)
{
	int32_t type = 0;
	if (!stream_->ReadI32(type))
		return Fail("The package ends inside an element.");
	Factory* factory = GetFactory();
	Element* element = (factory && type >= 0 && type <= TypeSlider && type != TypeMovie) ? factory->CreateInstanceByType(type) : nullptr;
	if (!element)
		return Fail("An element has an unknown instance type.");
	// From here on the area holds the element, so the failures below do not delete it.
	area.AddChild(element);
	if (!ReadNode(*element, type))
		return false;
	if (IsInteractiveInstanceType(type) && !ReadControl(element->AsInteractive()))
		return false;
	element->ResetKeyIndex();
	return true;
}

// Reads an element's own fields, then its keys, then the data of its instance. With apply set
// there is exactly one key, whose state goes straight into the instance instead of onto the
// timeline.
bool BinaryReader::ReadNode(Element& element, int type)
{
	bool hidden = false, apply = false;
	int32_t mask = 0;
	uint32_t keys = 0;
	if (!stream_->ReadU32(element.nameId) || !Bool(hidden, false) || !stream_->ReadI32(mask) || !Bool(apply, false))
		return Fail("The package ends inside an element.");
	// The file stores hidden, the reverse of visible.
	element.SetVisible(!hidden);
	element.SetMaskMode(static_cast<uint32_t>(mask));
	// A key takes at least 12 bytes for its index, interpolation and action count. With apply the
	// count is not used to loop, so it is not tested either.
	if (!SignedCount(keys, apply ? 0 : 12))
		return false;
	if (apply) {
		// The one key is applied at once; its data stays out of the package's blocks.
		for (PoolClass c : kKeyStateClasses)
			GetPool(c).SetActive(false);
		KeyFrame* key = nullptr;
		// The key goes once applied: so do the links its actions hold.
		const std::size_t linksBefore = links_.size();
		const bool ok = ReadKeyFrame(element, type, key);
		// Only pools that hold blocks for this package are switched on again, not all of them.
		for (PoolClass c : kKeyStateClasses)
			GetPool(c).SetActive(GetPool(c).BlockCount() > 0);
		if (!ok) {
			// The element has not taken the key, so it is deleted here, and the links of its
			// actions leave the list with it. If links_ had 12 entries before the key and 14
			// after, it goes back to 12.
			delete key;
			links_.resize(linksBefore);
			return false;
		}
		// Only the state is copied; the key's index and actions are dropped with it.
		if (Instance* instance = element.GetInstance())
			if (instance->GetKeyState() && key->GetKeyState())
				instance->GetKeyState()->CopyFrom(*key->GetKeyState());
		delete key;
		links_.resize(linksBefore);
	} else {
		element.ReserveKeyFrames(static_cast<int>(keys));
		for (uint32_t i = 0; i < keys; ++i) {
			KeyFrame* key = nullptr;
			const std::size_t linksBefore = links_.size();
			if (!ReadKeyFrame(element, type, key)) {
				delete key;
				links_.resize(linksBefore);
				return false;
			}
			element.AddKeyFrame(key);
		}
	}
	return ReadInstanceData(element, type);
}

// The key is handed out as soon as it is made, so on a failure the caller has it to delete,
// complete or not.
bool BinaryReader::ReadKeyFrame(Element&, int type, KeyFrame*& out)
{
	int32_t index = 0, interpolation = 0;
	if (!stream_->ReadI32(index) || !stream_->ReadI32(interpolation))
		return Fail("The package ends inside a key frame.");
	Factory* factory = GetFactory();
	out = new KeyFrame(factory ? factory->CreateKeyState(type) : nullptr);
	if (!out || !out->GetKeyState())
		return Fail("A key frame could not be made.");
	out->SetFrameIndex(index);
	out->SetInterpolation(interpolation);
	if (!ReadKeyState(out->GetKeyState(), type))
		return false;
	uint32_t actions = 0;
	if (!stream_->ReadU32(actions) || static_cast<uint64_t>(actions) * 4 > stream_->Remaining())
		return Fail("The action count exceeds what the package holds.");
	out->ReserveActions(static_cast<int>(actions));
	for (uint32_t i = 0; i < actions; ++i) {
		Action* action = nullptr;
		if (!ReadAction(action))
			return false;
		out->AddAction(action);
	}
	return true;
}

// The colour comes first in every state. A state with a rectangle is read without x and y, one
// without must be a position, and the type then picks the fields that follow.
bool BinaryReader::ReadKeyState(ColourElement* state, int type)
{
	auto& s = *stream_;
	if (!s.ReadU32(state->colour))
		return Fail("The package ends inside a key state.");
	auto* rect = dynamic_cast<RectElement*>(state);
	if (!rect) {
		auto* position = dynamic_cast<PositionElement*>(state);
		return (position && s.ReadI16(position->x) && s.ReadI16(position->y)) || Fail("The package ends inside a key state.");
	}
	Rect& r = rect->rect;
	// The two horizontal edges come first here, then the two vertical ones.
	if (!s.ReadI16(r.left) || !s.ReadI16(r.right) || !s.ReadI16(r.top) || !s.ReadI16(r.bottom))
		return Fail("The package ends inside a key state.");
	bool ok = true;
	if (type == TypeText) {
		auto* text = static_cast<TextElement*>(state);
		uint32_t dropped = 0;
		int8_t a = 0, b = 0;
		// The first value and the two single bytes are read only to keep the stream in step; the
		// text state has no place for them.
		ok = s.ReadU32(dropped) && s.ReadU16(text->height) && s.ReadI8(a) && s.ReadI8(b) && s.ReadF32(text->offsetY) &&
		     s.ReadI16(text->absOffsetY) && s.ReadI16(text->leading) && s.ReadI16(text->tracking);
	} else if (type == TypeImage) {
		auto* image = static_cast<ImageKeyState*>(state);
		ok = s.ReadF32(image->rotation) && s.ReadF32(image->tilingU) && s.ReadF32(image->tilingV) &&
		     s.ReadF32(image->offsetU) && s.ReadF32(image->offsetV);
		// Four more colours follow; the last one is the image's.
		for (int i = 0; ok && i < 4; ++i)
			ok = s.ReadU32(image->colour);
	} else if (type == TypeRectShape) {
		auto* shape = static_cast<RectShapeElement*>(state);
		ok = s.ReadF32(shape->rotation) && s.ReadU8(shape->outlineWeight) && s.ReadU32(shape->outlineColour);
	}
	return ok || Fail("The package ends inside a key state.");
}

// Looked up at once, so another package must already be in the list when this one loads. A
// material not found is null and counted, and the load goes on.
bool BinaryReader::ReadMaterialLink(Material*& out)
{
	uint32_t id = 0;
	std::string packageName;
	if (!stream_->ReadU32(id) || !Str8(packageName))
		return Fail("The package ends inside a material link.");
	Package* holder = PackageNamed(packageName);
	out = holder ? holder->FindResourceById(id) : nullptr;
	if (!out)
		++unresolved_;
	return true;
}

// The id follows only if its flag is set, and otherwise stays 0, meaning no area. The link's
// address is kept until ResolveLinks, so its owner must neither move nor be deleted before then
// unless the entry is taken out again.
bool BinaryReader::ReadLink(AreaLink& link)
{
	int32_t mode = 0;
	std::string packageName;
	bool present = false;
	uint32_t id = 0;
	if (!stream_->ReadI32(mode) || !Str8(packageName) || !Bool(present, false) || (present && !stream_->ReadU32(id)))
		return Fail("The package ends inside an area link.");
	if (!link.SetTimeMode(mode))
		return Fail("An area link has an unknown time mode.");
	link.SetName(packageName, id);
	links_.push_back(&link);
	return true;
}

bool BinaryReader::ReadOptionalLink(AreaLink& link)
{
	bool present = false;
	return Bool(present, false) && (!present || ReadLink(link));
}

// Fills the instance, or a scratch object when the element has none, because the bytes must be
// read either way for the next field to be found.
bool BinaryReader::ReadInstanceData(Element& element, int type)
{
	auto& s = *stream_;
	Instance* instance = element.GetInstance();
	bool ok = true;
	switch (type) {
	case TypeAreaInstance:
	case TypeAutonomousArea:
	case TypeButton:
	case TypeCheckBox:
	case TypeRadioButton: {
		AreaInstance scratch;
		auto* area = instance ? static_cast<AreaInstance*>(instance) : &scratch;
		bool hasMaterial = false;
		ok = Str16(area->label) && Bool(hasMaterial, false) && (!hasMaterial || ReadMaterialLink(area->material)) &&
		     ReadOptionalLink(area->GetAreaLink());
		// The scratch dies at the end of this case. A link inside it left in the list would have
		// ResolveLinks write to dead memory. The list, slider and edit box cases do the same.
		ForgetLinksIn(&scratch, sizeof scratch);
		break;
	}
	case TypeImage: {
		Material* material = nullptr;
		bool hasMaterial = false;
		int32_t blend = 0, u = 0, v = 0;
		// The last two numbers are read past and not stored.
		ok = Bool(hasMaterial, false) && (!hasMaterial || ReadMaterialLink(material)) && s.ReadI32(blend) &&
		     s.ReadI32(u) && s.ReadI32(v);
		if (auto* image = dynamic_cast<ImageInstance*>(instance)) {
			image->material = material;
			image->blendMode = static_cast<uint8_t>(blend);
		}
		break;
	}
	case TypeRectShape: {
		bool outlined = false, filled = false;
		ok = Bool(outlined, false) && Bool(filled, false);
		if (auto* shape = dynamic_cast<RectShapeInstance*>(instance); ok && shape) {
			shape->outlined = outlined;
			shape->filled = filled;
		}
		break;
	}
	case TypeText: {
		TextInstance scratch;
		auto* text = dynamic_cast<TextInstance*>(instance);
		if (!text)
			text = &scratch;
		uint32_t n = 0;
		// Not read with Str8, because an empty font name changes the layout: the package name
		// follows only when the length is above 0.
		ok = s.ReadU32(n) && n <= s.Remaining();
		if (ok && n > 0) {
			std::string fontName(n, '\0'), packageName;
			ok = s.ReadBytes(fontName.data(), n) && Str8(packageName);
			fontName.resize(fontName.find('\0') == std::string::npos ? n : fontName.find('\0'));
			if (ok) {
				Package* holder = PackageNamed(packageName);
				text->font = holder ? holder->FindFont(fontName) : nullptr;
				if (!text->font)
					++unresolved_;
			}
		}
		int32_t alignment = 0;
		bool flag = false, slider = false;
		ok = ok && s.ReadI32(alignment);
		// Keeps the low three bits, so 9 becomes 1.
		text->alignment = alignment & 7;
		// Bold, italic, underlined, wrapping, clipping, ellipsis, auto-sized.
		bool* const flags[] = {&text->bold, &text->italic, &text->underlined, &text->wrapping,
		                       &text->clipping, &text->ellipsis, &text->autoSized};
		// Each flag is a byte of its own in the order of the table. After a failed read the rest
		// are set to false.
		for (bool* into : flags) {
			ok = ok && Bool(flag, true);
			*into = ok && flag;
		}
		ok = ok && Str16(text->text) && Bool(slider, false) && (!slider || s.ReadU32(text->sliderLinkId));
		if (text == &scratch)
			text->font = nullptr;
		break;
	}
	case TypeEditBox: {
		EditBoxInstance scratch;
		auto* edit = instance ? static_cast<EditBoxInstance*>(instance) : &scratch;
		int32_t limit = 0;
		bool password = false;
		uint16_t mask = 0;
		// The mask character is in the file only when the password flag is set; otherwise it stays
		// 0.
		ok = s.ReadI32(limit) && Bool(password, false) && (!password || s.ReadU16(mask)) &&
		     ReadOptionalLink(edit->fieldLink) && ReadOptionalLink(edit->caretLink);
		edit->limit = static_cast<uint16_t>(limit);
		edit->passwordChar = static_cast<char16_t>(mask);
		ForgetLinksIn(&scratch, sizeof scratch);
		break;
	}
	case TypeList: {
		ListInstance scratch(false, true, false);
		auto* list = instance ? static_cast<ListInstance*>(instance) : &scratch;
		bool wrap = false, slider = false;
		// The chain stops at the first failed read, and a slider id or link is read only after its
		// flag says it is there.
		ok = s.ReadI8(list->verticalSpacing) && Bool(wrap, true) && s.ReadU8(list->buttonCount) && s.ReadI32(list->placement) &&
		     Bool(slider, false) && (!slider || s.ReadU32(list->sliderLinkId)) && ReadOptionalLink(list->itemLink) &&
		     ReadOptionalLink(list->headerLink) && ReadOptionalLink(list->footerLink);
		if (wrap)
			list->options |= ListInstance::OptWrapAround;
		ForgetLinksIn(&scratch, sizeof scratch);
		break;
	}
	case TypeSlider: {
		SliderInstance scratch;
		auto* slider = instance ? static_cast<SliderInstance*>(instance) : &scratch;
		int32_t values[5] = {};
		bool snapping = false;
		// The five numbers are read before any is applied; one that could not be read stays 0.
		for (int32_t& value : values)
			ok = ok && s.ReadI32(value);
		// Range, margin, orientation and order.
		slider->SetRange(values[0], values[1]);
		slider->margin = values[2];
		slider->orientation = values[3];
		slider->order = values[4];
		ok = ok && Bool(snapping, true) && ReadOptionalLink(slider->headerLink) && ReadOptionalLink(slider->footerLink) &&
		     ReadOptionalLink(slider->knobLink) && ReadOptionalLink(slider->trackLink);
		slider->SetSnapping(snapping);
		ForgetLinksIn(&scratch, sizeof scratch);
		break;
	}
	default:
		break;
	}
	// If an inner method has already reported something more exact, Fail keeps that message.
	return ok || Fail("The package ends inside an element's data.");
}

// The four neighbours come first, each with a flag and an id only if set. The ids stay numbers
// here and become pointers in ResolveNeighbours.
bool BinaryReader::ReadControl(InteractiveElement* control)
{
	InteractiveElement scratch;
	InteractiveElement* into = control ? control : &scratch;
	for (int d = 0; d < 4; ++d) {
		bool present = false;
		if (!Bool(present, false) || (present && !stream_->ReadU32(into->neighbourIds[d])))
			return Fail("The package ends inside a control.");
	}
	bool isDefault = false;
	uint32_t handlers = 0;
	if (!Bool(isDefault, true) || !SignedCount(handlers, 4 + 48))
		return false;
	into->SetDefault(isDefault);
	for (uint32_t h = 0; h < handlers; ++h) {
		int32_t kind = 0;
		// Only one handler kind is accepted, which is what the cast below relies on.
		if (!stream_->ReadI32(kind) || kind != HandlerAction)
			return Fail("An event handler has an unknown kind.");
		Factory* factory = GetFactory();
		auto* handler = static_cast<ActionEventHandler*>(factory ? factory->CreateEventHandler(kind) : nullptr);
		if (!handler)
			return Fail("An event handler could not be made.");
		// AddEventHandler uses up this reference. The handler is attached before its actions are
		// read, so a failure below leaves it with the control.
		handler->AddRef();
		into->AddEventHandler(handler);
		// Every event has its own count in the file, in index order, even when it has no actions.
		for (int event = 0; event < kEventCount; ++event) {
			uint32_t actions = 0;
			if (!SignedCount(actions, 4))
				return false;
			handler->ReserveActions(event, static_cast<int>(actions));
			for (uint32_t a = 0; a < actions; ++a) {
				Action* action = nullptr;
				if (!ReadAction(action))
					return false;
				handler->AddAction(event, action);
			}
		}
	}
	return true;
}

// On failure out is null and the action already deleted, so callers return without cleaning up.
bool BinaryReader::ReadAction(Action*& out)
{
	int32_t kind = 0;
	if (!stream_->ReadI32(kind))
		return Fail("The package ends inside an action.");
	Factory* factory = GetFactory();
	out = factory ? factory->CreateAction(kind) : nullptr;
	if (!out)
		return Fail("An action has an unknown kind.");
	// Host actions of other classes are read into stand-ins so the file stays in step.
	bool ok = true;
	switch (kind) {
	case ActionGotoFrame: {
		GotoFrameAction scratch;
		auto* go = dynamic_cast<GotoFrameAction*>(out);
		ok = ReadLink(go ? go->link : scratch.link) && stream_->ReadI32(go ? go->frameIndex : scratch.frameIndex);
		ForgetLinksIn(&scratch, sizeof scratch);
		break;
	}
	// Both kinds hold just a link, so one scratch class serves for either.
	case ActionStop:
	case ActionContinue: {
		StopAction scratch;
		auto* linked = dynamic_cast<LinkedAction*>(out);
		ok = ReadLink(linked ? linked->link : scratch.link);
		ForgetLinksIn(&scratch, sizeof scratch);
		break;
	}
	case ActionPushPage: {
		PushPageAction scratch;
		auto* push = dynamic_cast<PushPageAction*>(out);
		PushPageAction& into = push ? *push : scratch;
		bool topLevel = false;
		ok = ReadLink(into.link) && Bool(topLevel, true) && stream_->ReadI8(into.priority);
		into.topLevel = topLevel ? 1 : 0;
		ForgetLinksIn(&scratch, sizeof scratch);
		break;
	}
	// A pop has no link, so there is no entry to take out.
	case ActionPopPage: {
		PopPageAction scratch;
		auto* pop = dynamic_cast<PopPageAction*>(out);
		ok = stream_->ReadI8(pop ? pop->maxPriority : scratch.maxPriority);
		break;
	}
	default:
		break;
	}
	if (!ok) {
		// The action's link may still be in the list. That does no harm, as a failure here ends
		// the load and the list is cut back or cleared without being followed.
		delete out;
		out = nullptr;
		return Fail("The package ends inside an action.");
	}
	return true;
}

// Drops the entries whose address lies inside the object: for 200 bytes starting at 1000, those
// from 1000 to 1199. The comparisons use std::less because a plain one is not defined between
// pointers into unrelated objects.
void BinaryReader::ForgetLinksIn(const void* object, std::size_t size)
{
	const auto* begin = static_cast<const unsigned char*>(object);
	links_.erase(std::remove_if(links_.begin(), links_.end(),
	                            [&](const AreaLink* link) {
		                            const auto* at = reinterpret_cast<const unsigned char*>(link);
		                            return std::less_equal<>()(begin, at) && std::less<>()(at, begin + size);
	                            }),
	             links_.end());
}

// An empty name, or this package's name in any case, means the package being read, which need not
// be in the list yet.
Package* BinaryReader::PackageNamed(const std::string& name) const
{
	if (name.empty() || (package_ && EqualsNoCase(name, package_->GetName())))
		return package_;
	return packages_ ? PackageManager::FindPackageByName(*packages_, name) : nullptr;
}

// Binds each link and frees its name, so a link without a name is taken as done and skipped.
void BinaryReader::ResolveLinks()
{
	for (AreaLink* link : links_) {
		LinkName* name = link->GetName();
		if (!name)
			continue;
		Package* holder = PackageNamed(name->packageName);
		Area* target = nullptr;
		bool failed = !holder;
		// An id of 0 in a known package is no failure: the link gets the package and a null area.
		if (holder && name->areaId != 0) {
			target = holder->FindDefinitionById(name->areaId);
			failed = target == nullptr;
		}
		// Counts a missing package or area, but not a link that names neither.
		if (failed && !(holder == nullptr && name->areaId == 0 && name->packageName.empty()))
			++unresolved_;
		// Bound even when the target is missing, so the link then holds null. This must come
		// before FreeName, because SetTarget still writes to the name.
		link->SetTarget(holder, target);
		link->FreeName();
	}
	links_.clear();
}

// The reader is made with new and handed over, so the caller has to delete it.
BinaryPackageReader* DefaultReaderFactory::CreateBinaryReader(Package* package, const std::string& folder, PackageList* packages)
{
	return new BinaryReader(package, folder, packages);
}

XmlPackageReader* DefaultReaderFactory::CreateXmlReader(Package* package, const std::string& folder, PackageList* packages)
{
	return new XmlReader(package, folder, packages);
}

} // namespace tarsk
