// The rows of the property editor: a tree over the reflected properties of
// one or more objects. Every edit goes through the properties' text import,
// so values are written exactly as ini files and console commands write
// them, and the edited objects and the window's notify hook hear of it.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"
#include "core/Base/Strings.h"
#include "core/Math/Color.h"
#include "windows/ItemBox.h"

class UClass;
class UObject;
class UProperty;
class WProperties;

// Filters on property flags: the actor window, an inline object, the preferences.
enum { PROPMASK_All = 0, PROPMASK_Edit = 0x1, PROPMASK_Config = 0x1000 };
// Property flags the editor reads beside the object system's (read-only, inline objects).
enum : DWORD { CPF_EditInlineUse = 0x100000, CPF_ActorReference = 0x80000, CPF_EditInlineNotify = 0x2000000 };
// Class flags the editor reads.
enum : DWORD { CLASS_CollapseCategories = 0x2000, CLASS_HideDropDown = 0x20000, CLASS_KeepDeclarationOrder = 0x80000,
	CLASS_EditInlineNew = 0x200000 };

// What a focused row offers for its value.
enum EPropertyEditor
{
	PROPEDIT_None,
	PROPEDIT_Text,
	PROPEDIT_TrackBar, // 0 to 255 beside the text
	PROPEDIT_Combo,
};

class FSheetItem : public FItemBoxItem
{
public:
	FSheetItem(WProperties* InOwner, FSheetItem* InParent) : Owner(InOwner), Parent(InParent) {}
	virtual ~FSheetItem();
	FSheetItem(const FSheetItem&) = delete;
	FSheetItem& operator=(const FSheetItem&) = delete;

	INT GetHeight() const override { return 16; }
	void SetSelected(UBOOL InSelected) override { Selected = InSelected; }
	// The row on the window's colour; the row keeps where the list last placed it.
	// Texts are not drawn: the window model has no fonts.
	void Draw(void* DC, const plat::RECT& Rect) override;
	// Over the split the split cursor shows.
	UBOOL SetCursor(INT X) override;
	virtual FString GetCaption() const = 0;
	virtual FString GetValueText() { return FString(); }
	virtual void Expand();
	virtual void Collapse();
	void ToggleExpansion() { if (Expanded) Collapse(); else Expand(); }
	// 64 bits that name the row across a refresh.
	virtual QWORD GetIdentity() const = 0;
	virtual void SetValue(const TCHAR* Text) { (void)Text; }
	// Where the rows below this one find their data in edited object I; null when there is none.
	virtual BYTE* GetContents(INT ObjectIndex) { return Parent ? Parent->GetContents(ObjectIndex) : nullptr; }
	virtual INT GetNumObjects() const { return Parent ? Parent->GetNumObjects() : 0; }
	virtual UObject* GetObject(INT ObjectIndex) const { return Parent ? Parent->GetObject(ObjectIndex) : nullptr; }
	virtual UBOOL AcceptFlags(DWORD Flags) const { return Parent ? Parent->AcceptFlags(Flags) : 1; }
	// Told when a value below it changed; passed up the tree.
	virtual void NotifyChange() { if (Parent) Parent->NotifyChange(); }
	virtual EPropertyEditor GetEditor() const { return PROPEDIT_None; }
	// The localisation keys of the buttons the focused row shows, right to left.
	virtual void GetButtons(TArray<FString>& Keys) const { (void)Keys; }
	virtual void PressButton(const TCHAR* Key) { (void)Key; }
	// Everything the row holds for the collector: edited objects, classes, properties.
	virtual void CollectReferences(TArray<UObject*>& Out) const;

	// Ancestors below the root, times 12, and the expander box.
	INT GetIndent() const;
	INT GetDepth() const;

	WProperties* Owner;
	FSheetItem* Parent;
	TArray<FSheetItem*> Children;
	UBOOL Expanded = 0;
	UBOOL Expandable = 0;
	UBOOL SortChildren = 0;
	UBOOL Selected = 0;
	plat::RECT DrawnRect{0, 0, 0, 0};

protected:
	void EmptyChildren();
	void SortChildrenByCaption();
	// Caption and group rows stand out in a raised bevel.
	void DrawCaptionRow(void* DC, const plat::RECT& Rect);
};

// A row with a caption: the filter mask and the grouping switch of what it lists.
class FCaptionItem : public FSheetItem
{
public:
	FCaptionItem(WProperties* InOwner, FSheetItem* InParent, DWORD InMask, const TCHAR* InCaption, UBOOL InByCategory)
		: FSheetItem(InOwner, InParent), Mask(InMask), Caption(InCaption ? InCaption : TEXT("")), ByCategory(InByCategory) {}
	INT GetHeight() const override { return 20; }
	void Draw(void* DC, const plat::RECT& Rect) override { DrawCaptionRow(DC, Rect); }
	FString GetCaption() const override { return Caption; }
	UBOOL AcceptFlags(DWORD Flags) const override { return (Flags & Mask) == Mask; }
	QWORD GetIdentity() const override;

	DWORD Mask;
	FString Caption;
	UBOOL ByCategory;
	UClass* BaseClass = nullptr;
};

// The edited objects and their most derived common class.
class FObjectsItem : public FCaptionItem
{
public:
	FObjectsItem(WProperties* InOwner, FSheetItem* InParent, DWORD InMask, const TCHAR* InCaption, UBOOL InByCategory)
		: FCaptionItem(InOwner, InParent, InMask, InCaption, InByCategory), FixedCaption(InCaption && *InCaption) {}
	FString GetCaption() const override;
	void Expand() override;
	BYTE* GetContents(INT ObjectIndex) override;
	INT GetNumObjects() const override { return Objects.Num(); }
	UObject* GetObject(INT ObjectIndex) const override;
	void CollectReferences(TArray<UObject*>& Out) const override;
	// Keeps the objects that are there, finds their common class and expands again.
	void SetObjects(UObject* const* InObjects, INT Count);

	TArray<UObject*> Objects;

private:
	UBOOL FixedCaption;
};

// One category (or sub-category) of the common class.
class FCategoryItem : public FSheetItem
{
public:
	FCategoryItem(WProperties* InOwner, FSheetItem* InParent, UClass* InClass, FName InCategory, UBOOL InSubCategory)
		: FSheetItem(InOwner, InParent), Class(InClass), Category(InCategory), IsSubCategory(InSubCategory) { Expandable = 1; }
	INT GetHeight() const override { return 20; }
	void Draw(void* DC, const plat::RECT& Rect) override { DrawCaptionRow(DC, Rect); }
	FString GetCaption() const override { return FString(*Category); }
	QWORD GetIdentity() const override { return (static_cast<QWORD>(2) << 32) | static_cast<DWORD>(Category.GetIndex()); }
	void Expand() override;
	void GetButtons(TArray<FString>& Keys) const override;
	void PressButton(const TCHAR* Key) override;
	// A colour text ("(R=..,G=..,B=..)") written to the hue, saturation and brightness rows.
	void SetValue(const TCHAR* Text) override;

	UClass* Class;
	FName Category;
	UBOOL IsSubCategory;

private:
	class FPropertyItem* FindChild(const TCHAR* Name) const;
	void WriteLight(const FColor& Colour);
};

// One property, or one element of a static or dynamic array.
class FPropertyItem : public FSheetItem
{
public:
	FPropertyItem(WProperties* InOwner, FSheetItem* InParent, UProperty* InProperty, FName InName, INT InOffset, INT InArrayIndex);
	FString GetCaption() const override;
	FString GetValueText() override;
	// A "Color" structure shows a swatch in the value column: a frame inset 4 pixels, the colour inset 5.
	void Draw(void* DC, const plat::RECT& Rect) override;
	QWORD GetIdentity() const override { return (static_cast<QWORD>(1) << 32) | static_cast<DWORD>(Name.GetIndex()); }
	void Expand() override;
	void SetValue(const TCHAR* Text) override;
	BYTE* GetContents(INT ObjectIndex) override;
	EPropertyEditor GetEditor() const override;
	void GetButtons(TArray<FString>& Keys) const override;
	void PressButton(const TCHAR* Key) override;
	void CollectReferences(TArray<UObject*>& Out) const override;

	// The combo's entries, in order; empty without a combo.
	void GetComboEntries(TArray<FString>& Entries) const;
	// The combo's next entry after the shown value, cyclically, applied (Enter and double click).
	void Advance();
	// The value of edited object I; null when that object has none (a shorter array).
	BYTE* GetValueAddress(INT ObjectIndex);
	// A static array shown whole ("...", no editor).
	UBOOL IsWholeStaticArray() const;

	UProperty* Property;
	FName Name;
	INT Offset;
	INT ArrayIndex;

private:
	void EditArray(const TCHAR* Key);
	// The text read into the property of every edited object, whatever editor the row offers.
	void ImportToObjects(const TCHAR* Text);
	// A driver is chosen by its caption: the class of that caption goes into the ini.
	void SetDriver(const TCHAR* Caption);
	void SendCommand(const TCHAR* Command);
};

// The row of an inline object reference that is none: offers to make one.
class FNewObjectItem : public FSheetItem
{
public:
	FNewObjectItem(WProperties* InOwner, FSheetItem* InParent, UProperty* InProperty);
	FString GetCaption() const override { return FString(); }
	QWORD GetIdentity() const override { return static_cast<QWORD>(4) << 32; }
	void GetButtons(TArray<FString>& Keys) const override;
	// "New": asks the hook for the object, then the row above is rebuilt.
	void PressButton(const TCHAR* Key) override;
	// The classes the combo lists: creatable inline and not abstract.
	void GetClassNames(TArray<FString>& Out) const;

	UProperty* Property;
	FString ClassName;
};

// The caption a material property row shows and its text colour; false (name
// and normal colour) when the table has no entry for the category and name.
UBOOL appGetMaterialPropertyCaption(const TCHAR* Category, const TCHAR* Name, FString& Caption, FColor& Colour);

// The light colour rows' numbers and a colour, both ways.
FColor appLightToColor(INT Hue, INT Saturation, INT Brightness);
void appColorToLight(const FColor& Colour, INT& Hue, INT& Saturation, INT& Brightness);
