#include "ui/Material.h"

#include "ui/Visitor.h"

#include <cmath>

namespace tarsk {
namespace {

float Fraction(int value, uint16_t size) { return size == 0 ? 0.0f : static_cast<float>(value) / static_cast<float>(size); }

// The integer part of size * factor, kept within the 16-bit edges.
int16_t Texels(uint16_t size, float factor)
{
	const double v = std::trunc(static_cast<double>(size) * static_cast<double>(factor));
	if (!(v >= INT16_MIN))
		return INT16_MIN;
	if (v > INT16_MAX)
		return INT16_MAX;
	return static_cast<int16_t>(v);
}

int16_t Clamp16(int value) { return static_cast<int16_t>(value < INT16_MIN ? INT16_MIN : (value > INT16_MAX ? INT16_MAX : value)); }

} // namespace

void Material::Accept(Visitor& visitor) { visitor.VisitMaterial(this); }

float Material::GetUOffset() const { return Fraction(left, textureWidth); }
float Material::GetUScale() const { return Fraction(right - left, textureWidth); }
float Material::GetVOffset() const { return Fraction(top, textureHeight); }
float Material::GetVScale() const { return Fraction(bottom - top, textureHeight); }

void Material::SetUScale(float scale) { right = Clamp16(left + Texels(textureWidth, scale)); }
void Material::SetVScale(float scale) { bottom = Clamp16(top + Texels(textureHeight, scale)); }

void Material::SetUOffset(float offset)
{
	const int width = right - left;
	left = Texels(textureWidth, offset);
	right = Clamp16(left + width);
}

void Material::SetVOffset(float offset)
{
	const int height = bottom - top;
	top = Texels(textureHeight, offset);
	bottom = Clamp16(top + height);
}

} // namespace tarsk
