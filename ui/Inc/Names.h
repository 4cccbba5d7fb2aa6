#pragma once
// Name ids: everything a package names is found by the CRC-32 of its 8-bit name.
#include <cstdint>
#include <string>
#include <string_view>

namespace tarsk {

class Area;
class Element;
class Material;
class Package;

uint32_t NameCrc(std::string_view name);

// Equality of two 8-bit names without regard to (ASCII) case.
bool EqualsNoCase(std::string_view a, std::string_view b);

struct SplitName {
	std::string stem;
	uint64_t number = 0;
};
// "Item12" -> ("Item", 12); "B_OK" -> ("B_OK", 0); "123" -> ("", 123).
SplitName SplitTrailingNumber(std::string_view name);

// A name no other object of the container carries (self may keep its own).
std::string MakeUniqueName(const Area& area, std::string_view name, const Element* self);
std::string MakeUniqueName(const Package& package, std::string_view name, const Area* self);
std::string MakeUniqueName(const Package& package, std::string_view name, const Material* self);

// MakeUniqueName, then the object's id becomes the id of the result.
std::string AssignUniqueName(const Area& area, Element& element, std::string_view name);
std::string AssignUniqueName(const Package& package, Area& definition, std::string_view name);
std::string AssignUniqueName(const Package& package, Material& material, std::string_view name);

} // namespace tarsk
