// The property windows: a two-column tree of property rows (name, value)
// with a movable split, one focused row and a refresh that keeps expanded
// rows open. The object window edits objects; every window is listed so
// that the objects it shows are never collected while it is open.
#pragma once

#include "windows/DragInterceptor.h"
#include "windows/PropertyItems.h"
#include "windows/Window.h"

#include <memory>

// Hears every edit and the commands the rows send ("USECOLOR", "PICKOBJECT CLASS=…" …).
class FPropertyNotifyHook
{
public:
	virtual ~FPropertyNotifyHook() = default;
	virtual void NotifyPreChange(WProperties* Window) = 0;
	virtual void NotifyPostChange(WProperties* Window) = 0;
	virtual void NotifyExec(WProperties* Window, const TCHAR* Command) = 0;
};

class WProperties : public WWindow, public FWindowMessageObserver
{
public:
	enum { DefaultSplit = 128, SplitMargin = 64, SplitGrabPixels = 2, DefaultWidth = 352, DefaultHeight = 512, SplitCursor = 1103 };

	explicit WProperties(FName InPersistentName, WWindow* InOwnerWindow = nullptr);
	~WProperties() override;

	void GetWindowClassName(FString& Result) override;
	virtual FSheetItem* GetRoot() = 0;
	// A window of 352 x 512 titled with the root's caption.
	void OpenWindow(plat::HWND OwnerHandle);
	void SetFocusItem(FSheetItem* Item);
	// Rebuilds the rows, keeping the expanded rows, the focused row and the top row.
	void Refresh();
	INT GetSplit() const { return Split; }
	// Moves the split by Delta within the margins of a client area Width wide and stores it.
	void EndSplitDrag(INT Delta, INT Width, UBOOL Success);
	// The list holds the visible rows in order, one list entry a row; a row at an index is one of them.
	void ResizeList();
	// Rows were added or taken away: the list shows them again.
	void RowsChanged();
	FSheetItem* GetListItem(INT Index);
	// A row chosen in the list takes the focus.
	void OnListSelectionChange();
	WItemBox* GetList() const { return List.get(); }
	// A click on the list: on the split it drags the split instead of choosing a row.
	void OnWindowLeftButtonDown(INT X, INT Y) override;
	void OnWindowRightButtonDown(INT, INT) override {}
	void OnWindowChar(plat::WPARAM) override {}
	void OnWindowKeyDown(plat::WPARAM) override {}
	// A drag of the split from the pointer at X in the client area, held by an interceptor.
	UBOOL BeginSplitDrag(INT X);
	void OnDragFinished(WWindow* Interceptor, UBOOL Success) override;
	WDragInterceptor* GetSplitDrag() const { return SplitDrag.get(); }
	// The pointer is on the split: a click there drags it instead of choosing a row.
	UBOOL IsOnSplit(INT X) const { return X >= Split - SplitGrabPixels && X <= Split + SplitGrabPixels; }
	// The rows in list order, as the list box shows them.
	void GetVisibleRows(TArray<FSheetItem*>& Out);

	void NotifyPreChange();
	void NotifyPostChange();
	void SendCommand(const TCHAR* Command);

	FPropertyNotifyHook* NotifyHook = nullptr;
	FSheetItem* FocusItem = nullptr;
	FSheetItem* TopItem = nullptr;

	// Every property window that is open.
	static TArray<WProperties*>& AllWindows();
	// What the collector must keep for the open windows.
	static void CollectReferences(TArray<UObject*>& Out);

private:
	FString SplitKey() const;
	INT Split = DefaultSplit;
	std::unique_ptr<WDragInterceptor> SplitDrag;
	std::unique_ptr<WItemBox> List;
};

class WObjectProperties : public WProperties
{
public:
	WObjectProperties(FName InPersistentName, DWORD Mask, const TCHAR* Caption, UBOOL ByCategory, WWindow* InOwnerWindow = nullptr)
		: WProperties(InPersistentName, InOwnerWindow), Root(this, nullptr, Mask, Caption, ByCategory) {}
	~WObjectProperties() override { Root.Collapse(); }
	FSheetItem* GetRoot() override { return &Root; }

	FObjectsItem Root;
};
