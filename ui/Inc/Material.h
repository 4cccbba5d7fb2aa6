#pragma once
// A texture reference of a package; the host loads the texture.
#include "ui/ElementPool.h"
#include "ui/Memory.h"

#include <cstdint>
#include <string>

namespace tarsk {

class Package;
class Visitor;

class Material {
public:
	TARSK_POOLED(Material)
	virtual ~Material() = default;
	Material(const Material&) = delete;
	Material& operator=(const Material&) = delete;

	virtual void Accept(Visitor& visitor);
	virtual bool Load(Package& package, const std::string& folder, const std::string& fileName) = 0;
	// Lets a material without a texture show the default material's.
	virtual void ApplyFallback(Material* newDefault, Material* oldDefault) = 0;
	virtual void* GetTexture() const { return nullptr; }

	// Texture coordinates as fractions of the texture; 0 while the texture has no size.
	float GetUOffset() const;
	float GetUScale() const;
	float GetVOffset() const;
	float GetVScale() const;
	void SetUScale(float scale);
	void SetVScale(float scale);
	void SetUOffset(float offset);
	void SetVOffset(float offset);

	uint32_t nameId = 0;
	int16_t left = 0;
	int16_t right = 0;
	int16_t top = 0;
	int16_t bottom = 0;
	uint16_t textureWidth = 0;
	uint16_t textureHeight = 0;

protected:
	Material() = default;
};

} // namespace tarsk
