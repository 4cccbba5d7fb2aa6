#pragma once
// The font base: shared between packages through the font registry.
#include "ui/Memory.h"
#include "ui/RefCounted.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarsk {

class Package;
class Visitor;

// A font's size entry as the readers keep it.
struct FontMetrics {
	int32_t size = 0;
	int32_t offsetY = 0;
};

class Font : public RefCounted {
public:
	TARSK_ALLOCATED
	virtual void Accept(Visitor& visitor);
	// Reads the font named name from folder for package; true when it loaded.
	virtual bool Load(const std::string& folder, const std::string& name, Package* package);
	// Makes the host's textures of the glyph pages.
	virtual bool CreatePages() { return true; }
	virtual int CharAdvance(char16_t) const { return 0; }
	// The advances up to the first code below 32.
	virtual int StringWidth(std::u16string_view text) const;
	virtual int Height() const { return height_; }
	// Whether a text's height scales the glyphs.
	virtual bool IsScalable() const { return false; }

	const std::string& GetName() const { return name_; }
	void SetName(std::string name) { name_ = std::move(name); }
	uint8_t GetHeightByte() const { return height_; }
	const uint8_t* GetMargins() const { return margins_; }

protected:
	uint8_t height_ = 0;
	uint8_t margins_[4] = {0, 0, 0, 0};

private:
	std::string name_;
};

class FontFactory {
public:
	virtual ~FontFactory() = default;
	// An unloaded font of a kind (enumeration "Pixmap", "Vector", "External"), or null.
	virtual Font* CreateFont(int kind) = 0;
};

} // namespace tarsk
