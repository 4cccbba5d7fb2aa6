// A container whose client area a draggable bar divides between two panes,
// side by side or stacked, the bar's place kept as a percentage.
#pragma once

#include "windows/Window.h"
#include "windows/WindowAnchors.h"

class WSplitterContainer;

// The command a splitter sends its container's owner after every move.
constexpr INT SplitterMovedCommand = 32824;
// The bar's thickness in pixels.
constexpr INT SplitterBarSize = 6;
// The program's cursor resources of the bar.
constexpr INT SplitterCursorSideBySide = 1103, SplitterCursorStacked = 1102;

class WSplitterPane : public WWindow
{
public:
	explicit WSplitterPane(WWindow* InOwner) : WWindow(NAME_None, InOwner) {}
	void GetWindowClassName(FString& Result) override;
};

class WSplitter : public WWindow
{
public:
	WSplitterContainer* Container;
	// Panes side by side under a vertical bar; otherwise stacked under a horizontal one.
	UBOOL SideBySide;
	FLOAT Percent = 0.f;

	WSplitter(WSplitterContainer* InContainer, UBOOL InSideBySide);
	void GetWindowClassName(FString& Result) override;

	// Stores Percent as given (only a drag clamps it) and repositions.
	void SetPosition(FLOAT InPercent);
	// Moves the bar to its percentage of the container, lays the panes out and tells the container's owner.
	void Reposition();

	void OnSize(plat::WPARAM Flags, INT Width, INT Height) override;
	void OnLeftButtonDown() override;
	void OnLeftButtonUp() override;
	void OnMouseMove(plat::WPARAM Flags, INT X, INT Y) override;
	UBOOL OnSetCursor() override;
};

class WSplitterContainer : public WWindow
{
public:
	WSplitter* Splitter = nullptr;
	WSplitterPane* Pane1 = nullptr;
	WSplitterPane* Pane2 = nullptr;
	FWindowAnchors* Anchors = nullptr;

	explicit WSplitterContainer(WWindow* InOwner) : WWindow(NAME_None, InOwner) {}
	~WSplitterContainer() override;
	void GetWindowClassName(FString& Result) override;

	// A visible child of the owner with its bar at 15 percent and both panes; false when a window could not be made.
	UBOOL OpenWindow(UBOOL SideBySide);
	void DoDestroy() override;
	// The panes either side of the bar, then the anchors.
	void Layout();
	// A resized container keeps its bar at the same percentage.
	void OnSize(plat::WPARAM Flags, INT Width, INT Height) override;
};
