#pragma once
// Loads each font once and shares it between the packages that name it.
#include "ui/Memory.h"

#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

class Font;
class FontFactory;
class Package;

class FontRegistry {
public:
	TARSK_ALLOCATED
	// Takes ownership of the factory.
	explicit FontRegistry(FontFactory* factory) : factory_(factory) {}
	~FontRegistry();
	FontRegistry(const FontRegistry&) = delete;
	FontRegistry& operator=(const FontRegistry&) = delete;

	void SetFolder(std::string folder) { folder_ = std::move(folder); }
	const std::string& GetFolder() const { return folder_; }
	Font* CreateFont(int kind);
	// The cached font of that name (no case), with a reference for the caller.
	Font* Find(std::string_view name);
	// Found or loaded; the caller receives one reference.
	Font* FindOrCreate(std::string_view name, int kind, Package* package);
	// Drops every font only the registry still holds.
	void PurgeUnused();
	void Clear();

	const std::vector<Font*>& GetFonts() const { return fonts_; }

private:
	std::vector<Font*> fonts_;
	FontFactory* factory_;
	std::string folder_;
};

void CreateFontRegistry(FontFactory* factory);
void DestroyFontRegistry();
FontRegistry* GetFontRegistry();

} // namespace tarsk
