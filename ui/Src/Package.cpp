#include "ui/Package.h"

#include "ui/Area.h"
#include "ui/Font.h"
#include "ui/FontRegistry.h"
#include "ui/Names.h"
#include "ui/Material.h"
#include "ui/Visitor.h"

namespace tarsk {

Package* Package::Create(std::string_view name) { return new Package(name); }

Package::~Package() { ClearContents(); }

void Package::ClearContents()
{
	for (Area* area : definitions_)
		delete area;
	definitions_.clear();
	defaultMaterial_ = nullptr;
	for (Material* material : materials_)
		delete material;
	materials_.clear();
	for (Font* font : fonts_)
		font->Release();
	fonts_.clear();
	if (FontRegistry* registry = GetFontRegistry())
		registry->PurgeUnused();
	for (auto& entry : substitutions_)
		entry.second->Release();
	substitutions_.clear();
}

void Package::Accept(Visitor& visitor) { visitor.VisitPackage(this); }

void Package::AddDefinition(Area* area)
{
	if (area)
		definitions_.push_back(area);
}

Area* Package::FindDefinitionById(uint32_t id) const
{
	for (Area* area : definitions_)
		if (area->nameId == id)
			return area;
	return nullptr;
}

void Package::AddMaterial(Material* material)
{
	if (material)
		materials_.push_back(material);
}

Material* Package::FindResourceById(uint32_t id) const
{
	for (Material* material : materials_)
		if (material->nameId == id)
			return material;
	return nullptr;
}

bool Package::RemoveMaterial(uint32_t id)
{
	for (auto it = materials_.begin(); it != materials_.end(); ++it) {
		if ((*it)->nameId != id || *it == defaultMaterial_)
			continue;
		delete *it;
		materials_.erase(it);
		return true;
	}
	return false;
}

void Package::SetDefaultMaterial(Material* material)
{
	for (Material* each : materials_)
		each->ApplyFallback(material, defaultMaterial_);
	defaultMaterial_ = material;
}

void Package::AddFont(Font* font)
{
	if (font)
		fonts_.push_back(font);
}

void Package::AddFontSubstitution(const std::string& name, Font* font)
{
	if (!font)
		return;
	auto [it, inserted] = substitutions_.emplace(name, font);
	if (!inserted) {
		Font* old = it->second;
		it->second = font;
		old->Release();
	}
}

Font* Package::FindFontSubstitution(const std::string& name) const
{
	auto it = substitutions_.find(name);
	return it == substitutions_.end() ? nullptr : it->second;
}

Font* Package::FindFont(const std::string& name) const
{
	if (Font* substitute = FindFontSubstitution(name))
		return substitute;
	for (Font* font : fonts_)
		if (EqualsNoCase(font->GetName(), name))
			return font;
	return nullptr;
}

} // namespace tarsk
