// An owner-drawn list of variable-height rows whose items draw themselves.
#pragma once

#include "windows/Controls.h"

// A row of a WItemBox, kept as the row's item data.
class FItemBoxItem
{
public:
	virtual ~FItemBoxItem() = default;
	// Told before every draw.
	virtual void SetSelected(UBOOL Selected) = 0;
	virtual void Draw(void* DC, const plat::RECT& Rect) = 0;
	virtual INT GetHeight() const = 0;
	// The pointer is over the row at X: true when the row set a cursor of its own.
	virtual UBOOL SetCursor(INT X) { (void)X; return 0; }
};

class WItemBox : public WListBox
{
public:
	WItemBox(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WListBox(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	// A request for no row (an empty list's focus) or for a row without an item draws nothing.
	void OnDrawItem(plat::DRAWITEMSTRUCT* Info) override;
	void OnMeasureItem(plat::MEASUREITEMSTRUCT* Info) override;
	// The row under the pointer chooses the cursor; elsewhere it is the arrow.
	void OnMouseMove(plat::WPARAM Flags, INT X, INT Y) override;
};
