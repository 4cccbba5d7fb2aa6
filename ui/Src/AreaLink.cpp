/*
 * Holds a reference to an area, first as a package name and id, later as pointers. SetName records
 * what a file said and SetTarget binds it; the names may be freed after that.
 */
#include "ui/AreaLink.h"

#include "ui/Area.h"
#include "ui/Package.h"
#include "ui/TimeMode.h"
#include "ui/Visitor.h"

namespace tarsk {

// Starts with mode 0, so the mode is there before one is set.
AreaLink::AreaLink() : timeMode_(tarsk::GetTimeMode(0)), name_(std::make_unique<LinkName>()) {}

AreaLink::~AreaLink() = default;

void AreaLink::Accept(Visitor& visitor) { visitor.VisitAreaLink(this); }

bool AreaLink::SetTimeMode(int index)
{
	// An unknown index keeps the present mode.
	const TimeMode* mode = tarsk::GetTimeMode(index);
	if (!mode)
		return false;
	timeMode_ = mode;
	return true;
}

uint32_t AreaLink::SetTarget(Package* package, Area* area)
{
	package_ = package;
	area_ = area;
	const uint32_t id = area ? area->nameId : 0;
	// Names already freed are not made again.
	if (name_) {
		name_->packageName = package ? package->GetName() : std::string();
		name_->areaId = id;
	}
	return id;
}

void AreaLink::SetName(std::string packageName, uint32_t areaId)
{
	if (!name_)
		name_ = std::make_unique<LinkName>();
	name_->packageName = std::move(packageName);
	name_->areaId = areaId;
}

} // namespace tarsk
