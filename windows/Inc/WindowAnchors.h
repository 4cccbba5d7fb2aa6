// Child windows anchored to the edges of their parents: each entry keeps a
// child's two corners at fixed distances from edges of its parent, and a
// refresh, run whenever a container lays itself out, moves every child back
// into place.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"

#include "platform/win32/Win32Windows.h"

// Which edge a corner's offset is measured from. A coordinate with none of
// its flags keeps the child's current value.
enum EAnchorFlags : DWORD
{
	ANCHOR_Top = 0x1,
	ANCHOR_Left = 0x2,
	ANCHOR_Bottom = 0x4,
	ANCHOR_Right = 0x8,
	// The second corner only: from the child's new left or top edge (a fixed width or height).
	ANCHOR_Width = 0x10,
	ANCHOR_Height = 0x20,
};

struct FWindowAnchor
{
	plat::HWND Parent = nullptr;
	plat::HWND Child = nullptr;
	DWORD Flags1 = 0;
	INT X1 = 0, Y1 = 0;
	DWORD Flags2 = 0;
	INT X2 = 0, Y2 = 0;
};

class FWindowAnchors
{
public:
	TArray<FWindowAnchor> Entries;

	void Add(const FWindowAnchor& Entry) { Entries.AddItem(Entry); }
	// Moves each child, in order, to where its anchors put it (repainting);
	// entries whose windows are gone are passed over.
	void Refresh() const;
	// Where Entry puts its child, given the parent's client rectangle and the
	// child's current rectangle in the parent's client coordinates.
	static plat::RECT Place(const FWindowAnchor& Entry, const plat::RECT& Parent, const plat::RECT& Child);
};
