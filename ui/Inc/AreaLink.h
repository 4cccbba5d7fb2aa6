#pragma once
// A reference to an area definition that may live in another package: read as
// names, resolved to pointers once a package set is loaded.
#include "ui/Memory.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarsk {

class Area;
class Package;
class TimeMode;
class Visitor;

struct LinkName {
	std::string packageName;
	uint32_t areaId = 0;
};

class AreaLink {
public:
	TARSK_ALLOCATED
	AreaLink();
	virtual ~AreaLink();
	AreaLink(const AreaLink&) = delete;
	AreaLink& operator=(const AreaLink&) = delete;

	virtual void Accept(Visitor& visitor);

	// Only 0..2 are modes; any other index is refused and leaves the mode.
	bool SetTimeMode(int index);
	const TimeMode& GetTimeMode() const { return *timeMode_; }

	// Stores both and writes their names into the name record while it exists;
	// returns the area's id (0 without an area).
	uint32_t SetTarget(Package* package, Area* area);
	Area* GetArea() const { return area_; }
	Package* GetPackage() const { return package_; }

	// The names a reader stored; null once the link has been resolved.
	LinkName* GetName() const { return name_.get(); }
	void SetName(std::string packageName, uint32_t areaId);
	void FreeName() { name_.reset(); }

private:
	const TimeMode* timeMode_;
	Area* area_ = nullptr;
	Package* package_ = nullptr;
	std::unique_ptr<LinkName> name_;
};

} // namespace tarsk
