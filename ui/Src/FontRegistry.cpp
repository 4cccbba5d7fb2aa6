/*
 * Shares loaded fonts by name through one global registry. FindOrCreate returns a known font or
 * creates, loads and stores a new one. The list holds one reference to each font and every
 * returned pointer carries another, which the caller must release.
 */
#include "ui/FontRegistry.h"

#include "ui/Font.h"
#include "ui/Names.h"

namespace tarsk {
namespace {
FontRegistry* GRegistry = nullptr;
} // namespace

FontRegistry::~FontRegistry() { Clear(); }

Font* FontRegistry::CreateFont(int kind) { return factory_ ? factory_->CreateFont(kind) : nullptr; }

Font* FontRegistry::Find(std::string_view name)
{
	for (Font* font : fonts_) {
		if (EqualsNoCase(font->GetName(), name)) {
			font->AddRef();
			return font;
		}
	}
	return nullptr;
}

Font* FontRegistry::FindOrCreate(std::string_view name, int kind, Package* package)
{
	if (Font* found = Find(name))
		return found;
	Font* font = CreateFont(kind);
	if (!font)
		return nullptr;
	if (!font->Load(folder_, std::string(name), package)) {
		// A font that fails to load is never listed, so the next request tries again.
		font->Release();
		return nullptr;
	}
	// The font keeps the name it was asked by, so later look-ups find it.
	if (font->GetName().empty())
		font->SetName(std::string(name));
	// This reference is for the list; the second AddRef below is for the caller.
	font->AddRef();
	fonts_.push_back(font);
	font->AddRef();
	return font;
}

void FontRegistry::PurgeUnused()
{
	std::vector<Font*> kept;
	std::vector<Font*> dropped;
	// A count of 2 or more means someone besides the list still holds the font.
	for (Font* font : fonts_)
		(font->GetRefCount() >= 2 ? kept : dropped).push_back(font);
	// The new list is in place before the first Release, so code run by a dying font sees only
	// kept fonts.
	fonts_.swap(kept);
	for (Font* font : dropped)
		font->Release();
}

void FontRegistry::Clear()
{
	// Without a factory CreateFont returns null, so a cleared registry makes no new fonts.
	delete factory_;
	factory_ = nullptr;
	folder_.clear();
	std::vector<Font*> fonts;
	fonts.swap(fonts_);
	for (Font* font : fonts)
		font->Release();
}

void CreateFontRegistry(FontFactory* factory)
{
	delete GRegistry;
	GRegistry = new FontRegistry(factory);
	if (!GRegistry)
		delete factory;
}

void DestroyFontRegistry()
{
	delete GRegistry;
	GRegistry = nullptr;
}

FontRegistry* GetFontRegistry() { return GRegistry; }

} // namespace tarsk
