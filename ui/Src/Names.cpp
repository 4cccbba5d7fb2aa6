#include "ui/Names.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Material.h"
#include "ui/Package.h"

#include <array>
#include <functional>

namespace tarsk {
namespace {

const std::array<uint32_t, 256>& CrcTable()
{
	static const std::array<uint32_t, 256> table = [] {
		std::array<uint32_t, 256> t{};
		for (uint32_t i = 0; i < 256; ++i) {
			uint32_t c = i;
			for (int k = 0; k < 8; ++k)
				c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
			t[i] = c;
		}
		return t;
	}();
	return table;
}

// Beyond this the trailing number stops growing; the candidate is still checked.
constexpr uint64_t kNumberCap = 100000000000000000ull;

std::string MakeUnique(std::string_view name, const std::function<const void*(uint32_t)>& find, const void* self)
{
	const auto freeFor = [&](const std::string& candidate) {
		const void* holder = find(NameCrc(candidate));
		return holder == nullptr || holder == self;
	};
	std::string result(name);
	if (freeFor(result))
		return result;
	SplitName split = SplitTrailingNumber(name);
	do {
		if (split.number < kNumberCap)
			++split.number;
		else
			split.stem += '_';
		result = split.stem + std::to_string(split.number);
	} while (!freeFor(result));
	return result;
}

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b)
{
	if (a.size() != b.size())
		return false;
	for (std::size_t i = 0; i < a.size(); ++i)
		if (Fold(a[i]) != Fold(b[i]))
			return false;
	return true;
}

uint32_t NameCrc(std::string_view name)
{
	const auto& table = CrcTable();
	uint32_t crc = 0xFFFFFFFFu;
	for (unsigned char byte : name)
		crc = table[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
	return ~crc;
}

SplitName SplitTrailingNumber(std::string_view name)
{
	std::size_t end = name.size();
	while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9')
		--end;
	SplitName split;
	split.stem = std::string(name.substr(0, end));
	for (std::size_t i = end; i < name.size(); ++i) {
		if (split.number >= kNumberCap)
			break;
		split.number = split.number * 10 + static_cast<uint64_t>(name[i] - '0');
	}
	return split;
}

std::string MakeUniqueName(const Area& area, std::string_view name, const Element* self)
{
	return MakeUnique(name, [&](uint32_t id) -> const void* { return area.FindChildById(id); }, self);
}

std::string MakeUniqueName(const Package& package, std::string_view name, const Area* self)
{
	return MakeUnique(name, [&](uint32_t id) -> const void* { return package.FindDefinitionById(id); }, self);
}

std::string MakeUniqueName(const Package& package, std::string_view name, const Material* self)
{
	return MakeUnique(name, [&](uint32_t id) -> const void* { return package.FindResourceById(id); }, self);
}

std::string AssignUniqueName(const Area& area, Element& element, std::string_view name)
{
	std::string unique = MakeUniqueName(area, name, &element);
	element.nameId = NameCrc(unique);
	return unique;
}

std::string AssignUniqueName(const Package& package, Area& definition, std::string_view name)
{
	std::string unique = MakeUniqueName(package, name, &definition);
	definition.nameId = NameCrc(unique);
	return unique;
}

std::string AssignUniqueName(const Package& package, Material& material, std::string_view name)
{
	std::string unique = MakeUniqueName(package, name, &material);
	material.nameId = NameCrc(unique);
	return unique;
}

} // namespace tarsk
