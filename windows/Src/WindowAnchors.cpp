#include "windows/WindowAnchors.h"

using namespace plat;

RECT FWindowAnchors::Place(const FWindowAnchor& E, const RECT& P, const RECT& C)
{
	RECT R = C;
	if (E.Flags1 & ANCHOR_Left) R.left = P.left + E.X1;
	else if (E.Flags1 & ANCHOR_Right) R.left = P.right + E.X1;
	if (E.Flags1 & ANCHOR_Top) R.top = P.top + E.Y1;
	else if (E.Flags1 & ANCHOR_Bottom) R.top = P.bottom + E.Y1;
	if (E.Flags2 & ANCHOR_Width) R.right = R.left + E.X2;
	else if (E.Flags2 & ANCHOR_Left) R.right = P.left + E.X2;
	else if (E.Flags2 & ANCHOR_Right) R.right = P.right + E.X2;
	if (E.Flags2 & ANCHOR_Height) R.bottom = R.top + E.Y2;
	else if (E.Flags2 & ANCHOR_Top) R.bottom = P.top + E.Y2;
	else if (E.Flags2 & ANCHOR_Bottom) R.bottom = P.bottom + E.Y2;
	return R;
}

void FWindowAnchors::Refresh() const
{
	// The model moves windows at once, so the batches of deferred moves a
	// desktop would group by parent have nothing to gather here.
	for (const FWindowAnchor& E : Entries)
	{
		RECT Parent, Child;
		// The model keeps a child's window rectangle in its parent's client coordinates.
		if (!GetClientRect(E.Parent, &Parent) || !GetWindowRect(E.Child, &Child)) continue;
		const RECT R = Place(E, Parent, Child);
		MoveWindow(E.Child, R.left, R.top, R.right - R.left, R.bottom - R.top, true);
	}
}
