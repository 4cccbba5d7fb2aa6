// A window that draws nothing, over its owner's client area that holds the mouse
// while something of the owner is dragged sideways: it follows the pointer
// within the limits it was given, Escape or a capture taken away cancels, and
// the release ends the drag. The owner learns the outcome through
// OnDragFinished, once.
#pragma once

#include "windows/Window.h"

class WDragInterceptor : public WWindow
{
public:
	WDragInterceptor(WWindow* InOwner, INT InStartX, INT InMinX, INT InMaxX);
	void GetWindowClassName(FString& Result) override;

	// Covers the owner's client area and takes the mouse and the keys; false when no window could be made.
	UBOOL OpenWindow();
	INT GetStartX() const { return StartX; }
	INT GetCurrentX() const { return CurrentX; }
	INT GetDelta() const { return CurrentX - StartX; }
	UBOOL IsDragging() const { return Dragging; }

	void OnMouseMove(plat::WPARAM Flags, INT X, INT Y) override;
	void OnLeftButtonUp() override;
	void OnKeyDown(TCHAR Key) override;
	void OnCaptureChanged() override;

private:
	void Finish(UBOOL Success);

	INT StartX, MinX, MaxX, CurrentX;
	UBOOL Dragging = 0;
};
