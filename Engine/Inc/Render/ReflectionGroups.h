// The mirrors of a frame grouped by plane: each mirror section registered by
// the opaque pass joins the group of the last registered mirror on its plane
// (seen from either side), or starts a group of its own. A reflection is then
// drawn once per group, and the view drawn in the mirror leaves out the
// mirrors of the group it is drawn for.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Plane.h"

#include <vector>

struct FReflectionGroups
{
	// The most groups a frame keeps: the group number shares its word with the zone.
	enum { MAX_GROUPS = 0xFFFF };

	struct FEntry
	{
		const void* Section = nullptr;
		FPlane Plane;
		// The group number in the low 16 bits, the zone in the high 16.
		DWORD Id = 0;
		INT Group() const { return static_cast<INT>(Id & 0xFFFF); }
		INT Zone() const { return static_cast<INT>(Id >> 16); }
	};

	INT GroupCount = 0;
	std::vector<FEntry> Entries;
	// The sections of the group whose reflection is being drawn, by their surface records (a view's
	// section groups are its own, the model's surfaces are every view's).
	std::vector<const void*> Done;

	// Whether two planes are one: normals and distances alike, or opposite.
	static UBOOL SamePlane(const FPlane& A, const FPlane& B);
	// The group Section joins (its first registration stands); INDEX_NONE when the frame has
	// no room for another group, and the section is then not registered.
	INT Register(const void* Section, const FPlane& Plane, INT Zone);
	UBOOL IsRegistered(const void* Section) const;
	// The entries of one group, in registration order.
	std::vector<const FEntry*> EntriesOf(INT Group) const;
	// Whether a mirror section is one of the group a reflection view is drawn for: only in a
	// reflection view, with the mirror's material, outside shadow-depth views and exclusive passes.
	UBOOL IsOfCurrentReflection(UBOOL ReflectionView, UBOOL HasMaterial, INT ViewMode, INT RenderMode, const void* Section) const;
	void Empty();
};
