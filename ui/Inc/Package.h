#pragma once
// One loaded UI package: its definitions, materials, fonts and font
// substitutions, found by name id.
#include "ui/Memory.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarsk {

class Area;
class Font;
class Material;
class Visitor;

class Package {
public:
	TARSK_ALLOCATED
	// Null when out of memory.
	static Package* Create(std::string_view name);
	explicit Package(std::string_view name) : name_(name) {}
	virtual ~Package();
	Package(const Package&) = delete;
	Package& operator=(const Package&) = delete;

	virtual void Accept(Visitor& visitor);
	// Drops every definition, material, font and substitution (a refused read).
	void ClearContents();

	const std::string& GetName() const { return name_; }
	void SetName(std::string name) { name_ = std::move(name); }
	void SetPageSize(int16_t width, int16_t height) { pageWidth_ = width; pageHeight_ = height; }
	int16_t GetPageWidth() const { return pageWidth_; }
	int16_t GetPageHeight() const { return pageHeight_; }

	// Takes ownership.
	void AddDefinition(Area* area);
	void ReserveDefinitions(std::size_t count) { definitions_.reserve(count); }
	Area* FindDefinitionById(uint32_t id) const;
	const std::vector<Area*>& GetDefinitions() const { return definitions_; }

	void AddMaterial(Material* material);
	void ReserveMaterials(std::size_t count) { materials_.reserve(count); }
	Material* FindResourceById(uint32_t id) const;
	// Deletes the material of that name id; the default material stays. True when one went.
	bool RemoveMaterial(uint32_t id);
	const std::vector<Material*>& GetMaterials() const { return materials_; }
	// Tells every material of the change, then stores it.
	void SetDefaultMaterial(Material* material);
	Material* GetDefaultMaterial() const { return defaultMaterial_; }

	// The package holds the caller's reference from now on.
	void AddFont(Font* font);
	const std::vector<Font*>& GetFonts() const { return fonts_; }
	// Holds the caller's reference; a font already under that name is released.
	void AddFontSubstitution(const std::string& name, Font* font);
	// Exact name match.
	Font* FindFontSubstitution(const std::string& name) const;
	// A substitution of exactly that name, else a font of the package by its own name (no case).
	Font* FindFont(const std::string& name) const;

private:
	std::vector<Area*> definitions_;
	std::vector<Material*> materials_;
	std::vector<Font*> fonts_;
	std::map<std::string, Font*> substitutions_;
	std::string name_;
	Material* defaultMaterial_ = nullptr;
	int16_t pageWidth_ = 640;
	int16_t pageHeight_ = 480;
};

} // namespace tarsk
