/*
 * Sorts reflecting sections into a limited number of groups, one for each distinct plane, so that
 * sections on the same plane share a group. Registration is repeatable until Empty resets
 * everything.
 */
#include "engine/Render/ReflectionGroups.h"

#include <algorithm>
#include <cmath>

namespace
{
	FLOAT NormalDistanceSquared(const FPlane& A, const FPlane& B, FLOAT Sign)
	{
		const FLOAT X = A.X - Sign * B.X, Y = A.Y - Sign * B.Y, Z = A.Z - Sign * B.Z;
		return X * X + Y * Y + Z * Z;
	}
}

UBOOL FReflectionGroups::SamePlane(const FPlane& A, const FPlane& B)
{
	// The second sign matches a plane facing the other way: (0, 0, 1, 100) and (0, 0, -1, -100.5)
	// describe surfaces half a unit apart and count as the same.
	for (FLOAT Sign : { 1.f, -1.f })
		if (NormalDistanceSquared(A, B, Sign) < 0.0001f && std::fabs(A.W - Sign * B.W) < 1.f) return 1;
	return 0;
}

INT FReflectionGroups::Register(const void* Section, const FPlane& Plane, INT Zone)
{
	for (const FEntry& E : Entries)
		if (E.Section == Section) return E.Group();
	INT Group = INDEX_NONE;
	for (const FEntry& E : Entries)
		if (SamePlane(Plane, E.Plane)) Group = E.Group();
	if (Group == INDEX_NONE)
	{
		// With all groups taken, a section on a new plane is not recorded.
		if (GroupCount >= MAX_GROUPS) return INDEX_NONE;
		Group = GroupCount++;
	}
	FEntry E;
	E.Section = Section;
	E.Plane = Plane;
	// Group 2 in zone 5 gives 0x00050002.
	E.Id = static_cast<DWORD>(Group) | (static_cast<DWORD>(Zone & 0xFFFF) << 16);
	Entries.push_back(E);
	return Group;
}

UBOOL FReflectionGroups::IsRegistered(const void* Section) const
{
	return std::any_of(Entries.begin(), Entries.end(), [Section](const FEntry& E) { return E.Section == Section; });
}

// The pointers lead into Entries, so a later Register or Empty can leave them dangling.
std::vector<const FReflectionGroups::FEntry*> FReflectionGroups::EntriesOf(INT Group) const
{
	std::vector<const FEntry*> Out;
	for (const FEntry& E : Entries)
		if (E.Group() == Group) Out.push_back(&E);
	return Out;
}

UBOOL FReflectionGroups::IsOfCurrentReflection(UBOOL ReflectionView, UBOOL HasMaterial, INT ViewMode, INT RenderMode, const void* Section) const
{
	if (!ReflectionView || !HasMaterial || ViewMode == 9 || RenderMode != 0) return 0;
	return std::find(Done.begin(), Done.end(), Section) != Done.end();
}

void FReflectionGroups::Empty()
{
	GroupCount = 0;
	Entries.clear();
	Done.clear();
}
