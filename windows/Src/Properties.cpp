#include "windows/Properties.h"

#include "platform/win32/Win32Windows.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"

WProperties::WProperties(FName InPersistentName, WWindow* InOwnerWindow)
	: WWindow(InPersistentName, InOwnerWindow)
{
	AllWindows().AddItem(this);
	INT Saved = 0;
	if (GConfig && PersistentName != NAME_None && GConfig->GetInt(TEXT("WindowPositions"), *SplitKey(), Saved)) Split = Saved;
}

WProperties::~WProperties()
{
	AllWindows().RemoveItem(this);
}

TArray<WProperties*>& WProperties::AllWindows()
{
	static TArray<WProperties*> Windows;
	return Windows;
}

void WProperties::CollectReferences(TArray<UObject*>& Out)
{
	for (INT i = 0; i < AllWindows().Num(); ++i)
		if (FSheetItem* Root = AllWindows()(i)->GetRoot()) Root->CollectReferences(Out);
}

void WProperties::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WProperties"));
}

FString WProperties::SplitKey() const
{
	return FString::Printf(TEXT("%s.Split"), *PersistentName);
}

void WProperties::OpenWindow(plat::HWND OwnerHandle)
{
	const plat::HWND Owner = OwnerHandle ? OwnerHandle : (OwnerWindow ? OwnerWindow->hWnd : nullptr);
	PerformCreateWindowEx(0, *GetRoot()->GetCaption(),
		plat::WS_OVERLAPPED | plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_THICKFRAME | plat::WS_MINIMIZEBOX,
		plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, DefaultWidth, DefaultHeight, Owner, 0);
	if (!hWnd) return;
	List = std::make_unique<WItemBox>(this);
	if (!List->OpenWindow(1, 0, FWindowDelegate(), 1, 0))
	{
		List.reset();
		return;
	}
	plat::RECT Client;
	plat::GetClientRect(hWnd, &Client);
	plat::MoveWindow(List->hWnd, 0, 0, Client.right, Client.bottom, true);
	List->MessageObserver = this;
	List->SelectionChangeDelegate = FWindowDelegate(this, &WProperties::OnListSelectionChange);
	ResizeList();
}

void WProperties::ResizeList()
{
	if (!List) return;
	TArray<FSheetItem*> Rows;
	GetVisibleRows(Rows);
	const INT Top = List->GetTop();
	List->Empty();
	// The list keeps each row as its item value and asks it its height as it is added.
	INT Focus = INDEX_NONE;
	for (INT i = 0; i < Rows.Num(); ++i)
	{
		List->AddItem(static_cast<FItemBoxItem*>(Rows(i)));
		if (Rows(i) == FocusItem) Focus = i;
	}
	if (Focus != INDEX_NONE) List->SetCurrent(Focus);
	if (Top >= 0 && Top < Rows.Num()) List->SetTop(Top);
}

void WProperties::RowsChanged()
{
	if (List && List->hWnd) ResizeList();
}

FSheetItem* WProperties::GetListItem(INT Index)
{
	// Asked of the rows as well as of the list: a row collapsed away is never answered.
	TArray<FSheetItem*> Rows;
	GetVisibleRows(Rows);
	if (Index < 0 || Index >= Rows.Num()) return nullptr;
	if (!List || !List->hWnd) return Rows(Index);
	FSheetItem* Listed = static_cast<FSheetItem*>(static_cast<FItemBoxItem*>(List->GetItemData(Index)));
	return Rows.FindItemIndex(Listed) != INDEX_NONE ? Listed : nullptr;
}

void WProperties::OnWindowLeftButtonDown(INT X, INT Y)
{
	(void)Y;
	// On the split the click drags it; the list must not choose a row under it.
	if (IsOnSplit(X) && BeginSplitDrag(X)) throw TEXT("NoRoute");
}

void WProperties::OnListSelectionChange()
{
	if (List) SetFocusItem(GetListItem(List->GetCurrent()));
}

void WProperties::SetFocusItem(FSheetItem* Item)
{
	FocusItem = Item;
}

void WProperties::EndSplitDrag(INT Delta, INT Width, UBOOL Success)
{
	if (!Success) return;
	INT Moved = Split + Delta;
	if (Moved > Width - SplitMargin) Moved = Width - SplitMargin;
	if (Moved < SplitMargin) Moved = SplitMargin;
	Split = Moved;
	if (GConfig && PersistentName != NAME_None) GConfig->SetInt(TEXT("WindowPositions"), *SplitKey(), Split);
}

UBOOL WProperties::BeginSplitDrag(INT X)
{
	if (!hWnd || (SplitDrag && SplitDrag->IsDragging())) return 0;
	plat::RECT Client;
	plat::GetClientRect(hWnd, &Client);
	SplitDrag = std::make_unique<WDragInterceptor>(this, X, SplitMargin, Client.right - SplitMargin);
	if (SplitDrag->OpenWindow()) return 1;
	SplitDrag.reset();
	return 0;
}

void WProperties::OnDragFinished(WWindow* Interceptor, UBOOL Success)
{
	// The interceptor stays until the next drag or the window's end: it is still in its own message.
	if (!SplitDrag || Interceptor != SplitDrag.get()) return;
	plat::RECT Client;
	plat::GetClientRect(hWnd, &Client);
	EndSplitDrag(SplitDrag->GetDelta(), Client.right, Success);
	if (Success) plat::InvalidateRect(hWnd, nullptr, true);
}

void WProperties::NotifyPreChange()
{
	if (NotifyHook) NotifyHook->NotifyPreChange(this);
}

void WProperties::NotifyPostChange()
{
	if (NotifyHook) NotifyHook->NotifyPostChange(this);
}

void WProperties::SendCommand(const TCHAR* Command)
{
	if (NotifyHook) NotifyHook->NotifyExec(this, Command);
}

namespace
{
	void AddRows(FSheetItem* Item, TArray<FSheetItem*>& Out)
	{
		for (INT i = 0; i < Item->Children.Num(); ++i)
		{
			Out.AddItem(Item->Children(i));
			AddRows(Item->Children(i), Out);
		}
	}

	// Expands again every row whose identity was expanded, depth first.
	void Reopen(FSheetItem* Item, const TArray<QWORD>& Open, QWORD Focus, QWORD Top, FSheetItem*& NewFocus, FSheetItem*& NewTop)
	{
		for (INT i = 0; i < Item->Children.Num(); ++i)
		{
			FSheetItem* Child = Item->Children(i);
			const QWORD Id = Child->GetIdentity();
			if (Id == Focus && !NewFocus) NewFocus = Child;
			if (Id == Top && !NewTop) NewTop = Child;
			if (Child->Expandable && Open.FindItemIndex(Id) != INDEX_NONE) Child->Expand();
			Reopen(Child, Open, Focus, Top, NewFocus, NewTop);
		}
	}
}

void WProperties::GetVisibleRows(TArray<FSheetItem*>& Out)
{
	Out.Empty();
	AddRows(GetRoot(), Out);
}

void WProperties::Refresh()
{
	FSheetItem* Root = GetRoot();
	TArray<FSheetItem*> Rows;
	GetVisibleRows(Rows);
	TArray<QWORD> Open;
	for (INT i = 0; i < Rows.Num(); ++i)
		if (Rows(i)->Expanded) Open.AddItem(Rows(i)->GetIdentity());
	const QWORD Focus = FocusItem ? FocusItem->GetIdentity() : 0;
	const QWORD Top = TopItem ? TopItem->GetIdentity() : 0;
	FocusItem = TopItem = nullptr;
	Root->Collapse();
	Root->Expand();
	FSheetItem* NewFocus = nullptr;
	FSheetItem* NewTop = nullptr;
	Reopen(Root, Open, Focus, Top, NewFocus, NewTop);
	FocusItem = Focus ? NewFocus : nullptr;
	TopItem = Top ? NewTop : nullptr;
}
