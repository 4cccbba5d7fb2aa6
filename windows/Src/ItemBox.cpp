#include "windows/ItemBox.h"

#include "platform/win32/Win32WindowMessages.h"

using namespace plat;

namespace
{
	// The request names no row when its index is -1.
	FItemBoxItem* ItemOf(UINT ItemId, uintptr_t ItemData)
	{
		return ItemId == static_cast<UINT>(-1) ? nullptr : reinterpret_cast<FItemBoxItem*>(ItemData);
	}
}

void WItemBox::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WItemBox"));
}

void WItemBox::OnDrawItem(DRAWITEMSTRUCT* Info)
{
	if (!Info) return;
	FItemBoxItem* Item = ItemOf(Info->itemID, Info->itemData);
	if (!Item) return;
	Item->SetSelected((Info->itemState & ODS_SELECTED) != 0);
	Item->Draw(Info->hDC, Info->rcItem);
}

void WItemBox::OnMeasureItem(MEASUREITEMSTRUCT* Info)
{
	if (!Info) return;
	if (FItemBoxItem* Item = ItemOf(Info->itemID, Info->itemData)) Info->itemHeight = static_cast<UINT>(Item->GetHeight());
}

void WItemBox::OnMouseMove(WPARAM, INT X, INT Y)
{
	const INT Row = GetItemFromPoint(X, Y);
	FItemBoxItem* Item = Row >= 0 ? reinterpret_cast<FItemBoxItem*>(GetItemData(Row)) : nullptr;
	if (!Item || !Item->SetCursor(X)) SetCursorResource(GetWindowFramework().Instance, 0);
}
