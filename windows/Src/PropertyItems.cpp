#include "windows/PropertyItems.h"
#include "windows/ColorDialog.h"
#include "windows/OwnerDrawing.h"
#include "windows/Properties.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/Base/Parse.h"
#include "core/Base/SafeArith.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/System/Localization.h"

#include <algorithm>

namespace
{
	const TCHAR* WindowText(const TCHAR* Key) { return Localize(TEXT("General"), Key, TEXT("Window")); }

	// Each colour dialog keeps its custom colours for as long as the program runs.
	FColorDialog& StructColorDialog()
	{
		static FColorDialog Dialog;
		return Dialog;
	}
	FColorDialog& LightColorDialog()
	{
		static FColorDialog Dialog;
		return Dialog;
	}

	// "R=", "G=" and "B=" anywhere in the text; a missing component counts full.
	FColor ParseColorText(const TCHAR* Text)
	{
		INT C[3] = {255, 255, 255};
		const TCHAR* Keys[3] = {TEXT("R="), TEXT("G="), TEXT("B=")};
		for (INT i = 0; i < 3; ++i)
			if (const TCHAR* At = appStrstr(Text, Keys[i])) C[i] = appAtoi(At + 2);
		return FColor(static_cast<BYTE>(C[0]), static_cast<BYTE>(C[1]), static_cast<BYTE>(C[2]));
	}

	UBOOL IsCategoryHidden(UClass* Class, FName Category)
	{
		for (UClass* C = Class; C; C = C->GetSuperClass())
			for (INT i = 0; i < C->HiddenCategories.Num(); ++i)
				if (C->HiddenCategories(i) == Category) return 1;
		return 0;
	}

	// The accepted properties of a class, super classes included, in declaration order.
	void AcceptedProperties(const FSheetItem& Row, UClass* Class, TArray<UProperty*>& Out)
	{
		if (!Class) return;
		for (TFieldIterator<UProperty> It(Class); It; ++It)
			if (Row.AcceptFlags((*It)->PropFlags)) Out.AddItem(*It);
	}

	// The most derived class every object is an instance of.
	UClass* CommonClass(const TArray<UObject*>& Objects)
	{
		UClass* Common = Objects.Num() ? Objects(0)->GetClass() : nullptr;
		for (INT i = 1; i < Objects.Num() && Common; ++i)
			while (Common && !Objects(i)->IsA(Common)) Common = Common->GetSuperClass();
		return Common;
	}

	// A class property of the category "Drivers": its value is a device class, shown and chosen by caption.
	UBOOL IsDriverProperty(const UProperty* P)
	{
		return Cast<UClassProperty>(P) && P->Category == FName(TEXT("Drivers"));
	}

	FString DriverCaption(const FString& ClassPath)
	{
		FString Package, Class;
		if (ClassPath.Split(TEXT("."), &Package, &Class)) return FString(Localize(*Class, TEXT("ClassCaption"), *Package, nullptr, 1));
		// A value without a dot is a language: its own name in that language.
		return FString(Localize(TEXT("Language"), TEXT("Language"), TEXT("Core"), *ClassPath, 1));
	}

	// The ini section of a driver property: its declaring class's path.
	FString DriverSection(const UProperty* P)
	{
		return FString(P->GetOuter()->GetPath());
	}

	UBOOL IsColorStruct(UProperty* P)
	{
		const UStructProperty* S = Cast<UStructProperty>(P);
		return S && S->Struct && appStricmp(S->Struct->GetName(), TEXT("Color")) == 0;
	}
}

// --- FSheetItem ---------------------------------------------------------------------

FSheetItem::~FSheetItem()
{
	EmptyChildren();
}

void FSheetItem::EmptyChildren()
{
	for (INT i = 0; i < Children.Num(); ++i)
	{
		if (Owner && Owner->FocusItem == Children(i)) Owner->FocusItem = nullptr;
		delete Children(i);
	}
	Children.Empty();
}

void FSheetItem::Expand()
{
	Expanded = 1;
	if (SortChildren) SortChildrenByCaption();
	if (Owner) Owner->RowsChanged();
}

void FSheetItem::Collapse()
{
	const UBOOL HadRows = Children.Num() > 0;
	EmptyChildren();
	Expanded = 0;
	// The list must not keep the rows just deleted.
	if (HadRows && Owner) Owner->RowsChanged();
}

void FSheetItem::Draw(void* DC, const plat::RECT& Rect)
{
	DrawnRect = Rect;
	if (DC) FillDrawRect(DC, Rect, WindowPixel);
}

void FSheetItem::DrawCaptionRow(void* DC, const plat::RECT& Rect)
{
	FSheetItem::Draw(DC, Rect);
	if (DC) DrawBevel(DC, Rect, 1);
}

void FPropertyItem::Draw(void* DC, const plat::RECT& Rect)
{
	FSheetItem::Draw(DC, Rect);
	if (!DC || !Owner || !IsColorStruct(Property) || GetValueText().IsEmpty()) return;
	const FColor* Colour = reinterpret_cast<const FColor*>(GetValueAddress(0));
	if (!Colour) return;
	const plat::RECT Value{Rect.left + Owner->GetSplit(), Rect.top, Rect.right, Rect.bottom};
	DrawFrameRect(DC, {Value.left + 4, Value.top + 4, Value.right - 4, Value.bottom - 4}, WindowTextPixel);
	FillDrawRect(DC, {Value.left + 5, Value.top + 5, Value.right - 5, Value.bottom - 5}, MakeDrawPixel(Colour->R, Colour->G, Colour->B));
}

UBOOL FSheetItem::SetCursor(INT X)
{
	if (!Owner || !Owner->IsOnSplit(X)) return 0;
	plat::SetCursorResource(GetWindowFramework().Instance, WProperties::SplitCursor);
	return 1;
}

void FSheetItem::SortChildrenByCaption()
{
	FSheetItem** Begin = Children.GetData();
	std::stable_sort(Begin, Begin + Children.Num(),
		[](FSheetItem* A, FSheetItem* B) { return appStricmp(*A->GetCaption(), *B->GetCaption()) < 0; });
}

INT FSheetItem::GetDepth() const
{
	INT Depth = 0;
	for (const FSheetItem* P = Parent; P && P->Parent; P = P->Parent) ++Depth;
	return Depth;
}

INT FSheetItem::GetIndent() const
{
	return GetDepth() * 12 + (Expandable ? 20 : 0);
}

void FSheetItem::CollectReferences(TArray<UObject*>& Out) const
{
	for (INT i = 0; i < Children.Num(); ++i) Children(i)->CollectReferences(Out);
}

// --- FCaptionItem and FObjectsItem ------------------------------------------------------

QWORD FCaptionItem::GetIdentity() const
{
	return (static_cast<QWORD>(3) << 32) | static_cast<DWORD>(BaseClass ? BaseClass->GetIndex() : 0);
}

FString FObjectsItem::GetCaption() const
{
	if (FixedCaption) return Caption;
	if (Objects.Num() == 0) return FString(WindowText(TEXT("PropNone")));
	const TCHAR* ClassName = BaseClass ? BaseClass->GetName() : TEXT("");
	if (Objects.Num() == 1) return FString::Printf(WindowText(TEXT("PropSingle")), ClassName);
	return FString::Printf(WindowText(TEXT("PropMulti")), ClassName, Objects.Num());
}

UObject* FObjectsItem::GetObject(INT ObjectIndex) const
{
	return ObjectIndex >= 0 && ObjectIndex < Objects.Num() ? Objects(ObjectIndex) : nullptr;
}

BYTE* FObjectsItem::GetContents(INT ObjectIndex)
{
	return reinterpret_cast<BYTE*>(GetObject(ObjectIndex));
}

void FObjectsItem::SetObjects(UObject* const* InObjects, INT Count)
{
	Collapse();
	Objects.Empty();
	for (INT i = 0; i < Count; ++i)
		if (InObjects[i]) Objects.AddItem(InObjects[i]);
	BaseClass = CommonClass(Objects);
	Expandable = Objects.Num() > 0;
	if (Owner && !Parent) Owner->SetText(*GetCaption());
	Expand();
}

void FObjectsItem::Expand()
{
	Collapse();
	if (!BaseClass)
	{
		FSheetItem::Expand();
		return;
	}
	TArray<UProperty*> Accepted;
	AcceptedProperties(*this, BaseClass, Accepted);
	if (!ByCategory)
	{
		for (INT i = 0; i < Accepted.Num(); ++i)
		{
			UProperty* P = Accepted(i);
			if (IsCategoryHidden(BaseClass, P->Category) || P->GetOuter() == UObject::StaticClass()) continue;
			Children.AddItem(new FPropertyItem(Owner, this, P, FName(P->GetName()), P->Offset, INDEX_NONE));
		}
		SortChildren = !(BaseClass->ClassFlags & CLASS_KeepDeclarationOrder);
		FSheetItem::Expand();
		return;
	}
	// The categories in order of first appearance.
	TArray<FName> Categories;
	for (INT i = 0; i < Accepted.Num(); ++i)
		if (!IsCategoryHidden(BaseClass, Accepted(i)->Category)) Categories.AddUniqueItem(Accepted(i)->Category);
	if (BaseClass->ClassFlags & CLASS_CollapseCategories)
	{
		for (INT c = 0; c < Categories.Num(); ++c)
			for (INT i = 0; i < Accepted.Num(); ++i)
				if (Accepted(i)->Category == Categories(c))
					Children.AddItem(new FPropertyItem(Owner, this, Accepted(i), FName(Accepted(i)->GetName()), Accepted(i)->Offset, INDEX_NONE));
		SortChildren = 0;
	}
	else
	{
		for (INT c = 0; c < Categories.Num(); ++c) Children.AddItem(new FCategoryItem(Owner, this, BaseClass, Categories(c), 0));
		SortChildren = 1;
	}
	FSheetItem::Expand();
}

void FObjectsItem::CollectReferences(TArray<UObject*>& Out) const
{
	for (INT i = 0; i < Objects.Num(); ++i) Out.AddItem(Objects(i));
	if (BaseClass) Out.AddItem(BaseClass);
	FSheetItem::CollectReferences(Out);
}

// --- FCategoryItem ------------------------------------------------------------------------

void FCategoryItem::Expand()
{
	Collapse();
	TArray<UProperty*> Accepted;
	AcceptedProperties(*this, Class, Accepted);
	TArray<FName> SubCategories;
	for (INT i = 0; i < Accepted.Num(); ++i)
	{
		UProperty* P = Accepted(i);
		const UBOOL Listed = IsSubCategory ? P->SubCategory == Category : (P->Category == Category && P->SubCategory == NAME_None);
		if (Listed) Children.AddItem(new FPropertyItem(Owner, this, P, FName(P->GetName()), P->Offset, INDEX_NONE));
		if (!IsSubCategory && P->Category == Category && P->SubCategory != NAME_None && !IsCategoryHidden(Class, P->SubCategory))
			SubCategories.AddUniqueItem(P->SubCategory);
	}
	SortChildren = !(Class->ClassFlags & CLASS_KeepDeclarationOrder);
	FSheetItem::Expand();
	// The sub-category rows follow the properties, sorted among themselves.
	const INT First = Children.Num();
	for (INT i = 0; i < SubCategories.Num(); ++i) Children.AddItem(new FCategoryItem(Owner, this, Class, SubCategories(i), 1));
	FSheetItem** Begin = Children.GetData();
	std::stable_sort(Begin + First, Begin + Children.Num(),
		[](FSheetItem* A, FSheetItem* B) { return appStricmp(*A->GetCaption(), *B->GetCaption()) < 0; });
}

void FCategoryItem::GetButtons(TArray<FString>& Keys) const
{
	if (Category == FName(TEXT("LightColor")))
	{
		Keys.AddItem(FString(TEXT("ColorButton")));
		Keys.AddItem(FString(TEXT("PickButton")));
	}
}

void FCategoryItem::PressButton(const TCHAR* Key)
{
	if (Category != FName(TEXT("LightColor"))) return;
	if (Owner && appStricmp(Key, TEXT("PickButton")) == 0) Owner->SendCommand(TEXT("USECOLOR"));
	if (appStricmp(Key, TEXT("ColorButton")) != 0) return;
	if (!Expanded) Expand();
	INT Light[3] = {0, 0, 0};
	const TCHAR* Names[3] = {TEXT("LightHue"), TEXT("LightSaturation"), TEXT("LightBrightness")};
	for (INT i = 0; i < 3; ++i)
		if (FPropertyItem* Row = FindChild(Names[i])) Light[i] = appAtoi(*Row->GetValueText());
	FColor Chosen;
	if (LightColorDialog().Choose(appLightToColor(Light[0], Light[1], Light[2]), Chosen)) WriteLight(Chosen);
}

FPropertyItem* FCategoryItem::FindChild(const TCHAR* Name) const
{
	for (INT i = 0; i < Children.Num(); ++i)
		if (FPropertyItem* P = dynamic_cast<FPropertyItem*>(Children(i)))
			if (P->Name == FName(Name)) return P;
	return nullptr;
}

void FCategoryItem::SetValue(const TCHAR* Text)
{
	if (Category != FName(TEXT("LightColor")) || !Text) return;
	WriteLight(ParseColorText(Text));
}

void FCategoryItem::WriteLight(const FColor& Colour)
{
	INT Hue = 0, Saturation = 0, Brightness = 0;
	appColorToLight(Colour, Hue, Saturation, Brightness);
	if (!Expanded) Expand();
	if (FPropertyItem* Row = FindChild(TEXT("LightHue"))) Row->SetValue(*FString::Printf(TEXT("%d"), Hue));
	if (FPropertyItem* Row = FindChild(TEXT("LightSaturation"))) Row->SetValue(*FString::Printf(TEXT("%d"), Saturation));
	if (FPropertyItem* Row = FindChild(TEXT("LightBrightness"))) Row->SetValue(*FString::Printf(TEXT("%d"), Brightness));
}

// --- FPropertyItem ------------------------------------------------------------------------

FPropertyItem::FPropertyItem(WProperties* InOwner, FSheetItem* InParent, UProperty* InProperty, FName InName, INT InOffset, INT InArrayIndex)
	: FSheetItem(InOwner, InParent), Property(InProperty), Name(InName), Offset(InOffset), ArrayIndex(InArrayIndex)
{
	Expandable = IsWholeStaticArray() || Cast<UArrayProperty>(Property) || Cast<UStructProperty>(Property) ||
		(Cast<UObjectProperty>(Property) && (Property->PropFlags & CPF_EditInline));
}

UBOOL FPropertyItem::IsWholeStaticArray() const
{
	return Property->ElementCount > 1 && ArrayIndex == INDEX_NONE;
}

FString FPropertyItem::GetCaption() const
{
	if (ArrayIndex != INDEX_NONE) return FString::Printf(TEXT("[%i]"), ArrayIndex);
	return FString(*Name);
}

BYTE* FPropertyItem::GetValueAddress(INT ObjectIndex)
{
	BYTE* Base = Parent ? Parent->GetContents(ObjectIndex) : nullptr;
	if (!Base) return nullptr;
	// An element of a dynamic array exists only while that object's array is long enough.
	if (FPropertyItem* Above = dynamic_cast<FPropertyItem*>(Parent))
		if (Cast<UArrayProperty>(Above->Property))
		{
			const FArray* Array = reinterpret_cast<const FArray*>(Above->GetValueAddress(ObjectIndex));
			if (!Array || ArrayIndex < 0 || ArrayIndex >= Array->Num()) return nullptr;
		}
	return Base + Offset;
}

BYTE* FPropertyItem::GetContents(INT ObjectIndex)
{
	BYTE* Value = GetValueAddress(ObjectIndex);
	if (Value && Cast<UArrayProperty>(Property)) return static_cast<BYTE*>(reinterpret_cast<FArray*>(Value)->GetData());
	if (Value && Cast<UObjectProperty>(Property)) return nullptr;
	return Value;
}

FString FPropertyItem::GetValueText()
{
	if (IsWholeStaticArray() || Cast<UArrayProperty>(Property)) return FString(TEXT("..."));
	if (IsDriverProperty(Property))
	{
		FString Value;
		if (!GConfig || !GConfig->GetFString(*DriverSection(Property), Property->GetName(), Value)) return FString();
		return DriverCaption(Value);
	}
	BYTE* First = GetValueAddress(0);
	if (!First) return FString();
	for (INT i = 1; i < GetNumObjects(); ++i)
	{
		BYTE* Other = GetValueAddress(i);
		// Objects that disagree show nothing.
		if (!Other || !Property->ValuesEqual(First, Other)) return FString();
	}
	FString Text;
	Property->ValueToText(Text, First, nullptr, PPF_Localized);
	return Text;
}

void FPropertyItem::Expand()
{
	Collapse();
	if (IsWholeStaticArray())
	{
		for (INT i = 0; i < Property->ElementCount; ++i)
			Children.AddItem(new FPropertyItem(Owner, this, Property, Name, i * Property->ValueSize, i));
	}
	else if (UArrayProperty* A = Cast<UArrayProperty>(Property))
	{
		const FArray* Array = reinterpret_cast<const FArray*>(GetValueAddress(0));
		if (Array && A->ElementProperty)
			for (INT i = 0; i < Array->Num(); ++i)
				Children.AddItem(new FPropertyItem(Owner, this, A->ElementProperty, Name, i * A->ElementProperty->ValueSize, i));
	}
	else if (UStructProperty* S = Cast<UStructProperty>(Property))
	{
		if (S->Struct)
			for (TFieldIterator<UProperty> It(S->Struct); It; ++It)
				if (AcceptFlags((*It)->PropFlags)) Children.AddItem(new FPropertyItem(Owner, this, *It, FName((*It)->GetName()), (*It)->Offset, INDEX_NONE));
	}
	else if (Cast<UObjectProperty>(Property) && (Property->PropFlags & CPF_EditInline))
	{
		BYTE* Value = GetValueAddress(0);
		UObject* Referenced = Value ? *reinterpret_cast<UObject**>(Value) : nullptr;
		if (Referenced)
		{
			const FString Caption = FString::Printf(TEXT("%s %s"), Referenced->GetClass()->GetName(), Referenced->GetPath());
			FObjectsItem* Inline = new FObjectsItem(Owner, this, PROPMASK_Edit, *Caption, 1);
			Children.AddItem(Inline);
			Inline->SetObjects(&Referenced, 1);
		}
		else
			Children.AddItem(new FNewObjectItem(Owner, this, Property));
	}
	FSheetItem::Expand();
}

void FPropertyItem::SetValue(const TCHAR* Text)
{
	if (!Text || GetEditor() == PROPEDIT_None) return;
	if (IsDriverProperty(Property))
	{
		SetDriver(Text);
		return;
	}
	ImportToObjects(Text);
}

void FPropertyItem::ImportToObjects(const TCHAR* Text)
{
	if (Owner) Owner->NotifyPreChange();
	for (INT i = 0; i < GetNumObjects(); ++i)
	{
		BYTE* Value = GetValueAddress(i);
		UObject* Object = GetObject(i);
		if (!Value || !Object) continue;
		// A text the property cannot read leaves the value as it was.
		Property->ImportText(Text, Value, PPF_Localized);
		Object->OnPropertiesChanged();
		Object->OnPropertyChanged(Property);
	}
	if (Owner) Owner->NotifyPostChange();
	NotifyChange();
}

EPropertyEditor FPropertyItem::GetEditor() const
{
	if (IsWholeStaticArray() || (Property->PropFlags & CPF_EditConst)) return PROPEDIT_None;
	if (Cast<UArrayProperty>(Property) || Cast<UStructProperty>(Property)) return PROPEDIT_None;
	if (const UByteProperty* B = Cast<UByteProperty>(Property)) return B->Enum ? PROPEDIT_Combo : PROPEDIT_TrackBar;
	if (Cast<UBoolProperty>(Property) || Cast<UClassProperty>(Property)) return PROPEDIT_Combo;
	if (Cast<UNameProperty>(Property) && Name == FName(TEXT("InitialState"))) return PROPEDIT_Combo;
	return PROPEDIT_Text;
}

void FPropertyItem::GetComboEntries(TArray<FString>& Entries) const
{
	Entries.Empty();
	if (GetEditor() != PROPEDIT_Combo) return;
	if (Cast<UBoolProperty>(Property))
	{
		Entries.AddItem(FString(Localize(TEXT("General"), TEXT("False"), TEXT("Core"))));
		Entries.AddItem(FString(Localize(TEXT("General"), TEXT("True"), TEXT("Core"))));
	}
	else if (const UByteProperty* B = Cast<UByteProperty>(Property))
	{
		for (INT i = 0; i < B->Enum->Names.Num(); ++i) Entries.AddItem(FString(*B->Enum->Names(i)));
	}
	else if (IsDriverProperty(Property))
	{
		const UClassProperty* C = Cast<UClassProperty>(Property);
		for (TObjectIterator<UClass> It; It; ++It)
			if (C->MetaClass && It->IsChildOf(C->MetaClass) && !(It->ClassFlags & CLASS_Abstract))
				Entries.AddItem(DriverCaption(FString(It->GetPath())));
	}
	else if (const UClassProperty* C = Cast<UClassProperty>(Property))
	{
		Entries.AddItem(FString(TEXT("None")));
		for (TObjectIterator<UClass> It; It; ++It)
			if (C->MetaClass && It->IsChildOf(C->MetaClass) && !(It->ClassFlags & CLASS_Abstract) && !(It->ClassFlags & CLASS_HideDropDown))
				Entries.AddItem(FString(It->GetName()));
	}
	else
	{
		Entries.AddItem(FString(TEXT("None")));
		if (UObject* Object = GetObject(0))
			for (TFieldIterator<UState> It(Object->GetClass()); It; ++It)
				Entries.AddUniqueItem(FString(It->GetName()));
	}
}

void FPropertyItem::Advance()
{
	TArray<FString> Entries;
	GetComboEntries(Entries);
	if (Entries.Num() == 0) return;
	const FString Shown = GetValueText();
	INT Next = 0;
	for (INT i = 0; i < Entries.Num(); ++i)
		if (appStricmp(*Entries(i), *Shown) == 0) Next = (i + 1) % Entries.Num();
	SetValue(*Entries(Next));
}

void FPropertyItem::SetDriver(const TCHAR* Caption)
{
	const UClassProperty* C = Cast<UClassProperty>(Property);
	if (Owner) Owner->NotifyPreChange();
	for (TObjectIterator<UClass> It; It && C->MetaClass; ++It)
		if (It->IsChildOf(C->MetaClass) && appStricmp(*DriverCaption(FString(It->GetPath())), Caption) == 0)
		{
			if (GConfig) GConfig->SetString(*DriverSection(Property), Property->GetName(), It->GetPath());
			break;
		}
	if (Owner) Owner->NotifyPostChange();
}

void FPropertyItem::GetButtons(TArray<FString>& Keys) const
{
	Keys.Empty();
	const UBOOL ReadOnly = (Property->PropFlags & CPF_EditConst) != 0;
	if (Cast<UArrayProperty>(Property) && ArrayIndex == INDEX_NONE)
	{
		Keys.AddItem(FString(TEXT("AddButton")));
		if (!ReadOnly) Keys.AddItem(FString(TEXT("EmptyButton")));
		return;
	}
	if (const FPropertyItem* Above = dynamic_cast<const FPropertyItem*>(Parent))
		if (Cast<UArrayProperty>(Above->Property) && !(Above->Property->PropFlags & CPF_EditConst))
		{
			Keys.AddItem(FString(TEXT("InsertButton")));
			Keys.AddItem(FString(TEXT("DeleteButton")));
			return;
		}
	if (IsColorStruct(Property))
	{
		Keys.AddItem(FString(TEXT("BrowseButton")));
		Keys.AddItem(FString(TEXT("PickButton")));
		return;
	}
	if (Cast<UObjectProperty>(Property) && !Cast<UClassProperty>(Property))
	{
		if (Property->PropFlags & CPF_ActorReference)
		{
			Keys.AddItem(FString(TEXT("ClearButton")));
			Keys.AddItem(FString(TEXT("FindButton")));
			Keys.AddItem(FString(TEXT("UseButton")));
			return;
		}
		Keys.AddItem(FString(TEXT("PickButton")));
		Keys.AddItem(FString(TEXT("BrowseButton")));
		if (!(Property->PropFlags & CPF_EditInline) || (Property->PropFlags & CPF_EditInlineUse)) Keys.AddItem(FString(TEXT("UseButton")));
		Keys.AddItem(FString(TEXT("ClearButton")));
	}
}

void FPropertyItem::SendCommand(const TCHAR* Command)
{
	if (Owner) Owner->SendCommand(Command);
}

void FPropertyItem::PressButton(const TCHAR* Key)
{
	TArray<FString> Offered;
	GetButtons(Offered);
	UBOOL IsOffered = 0;
	for (INT i = 0; i < Offered.Num(); ++i) IsOffered |= appStricmp(*Offered(i), Key) == 0;
	if (!IsOffered) return;
	const UObjectProperty* O = Cast<UObjectProperty>(Property);
	const TCHAR* ClassName = O && O->ObjectClass ? O->ObjectClass->GetName() : TEXT("Texture");
	if (!appStricmp(Key, TEXT("AddButton")) || !appStricmp(Key, TEXT("EmptyButton")) || !appStricmp(Key, TEXT("InsertButton")) ||
		!appStricmp(Key, TEXT("DeleteButton")))
		EditArray(Key);
	else if (!appStricmp(Key, TEXT("PickButton")))
		SendCommand(IsColorStruct(Property) ? TEXT("USECOLOR") : *FString::Printf(TEXT("PICKOBJECT CLASS=%s"), ClassName));
	else if (!appStricmp(Key, TEXT("BrowseButton")) && IsColorStruct(Property))
	{
		FColor Chosen;
		if (StructColorDialog().Choose(ParseColorText(*GetValueText()), Chosen))
			// A structure row has no text editor of its own: the dialog is its editor.
			ImportToObjects(*FString::Printf(TEXT("(R=%i,G=%i,B=%i)"), Chosen.R, Chosen.G, Chosen.B));
	}
	else if (!appStricmp(Key, TEXT("BrowseButton")))
		SendCommand(*FString::Printf(TEXT("BROWSECLASS CLASS=%s"), ClassName));
	else if (!appStricmp(Key, TEXT("UseButton")) && !(Property->PropFlags & CPF_ActorReference))
		SendCommand(*FString::Printf(TEXT("USECURRENT CLASS=%s"), ClassName));
	else if (!appStricmp(Key, TEXT("FindButton")))
		SendCommand(TEXT("FINDACTOR"));
	else if (!appStricmp(Key, TEXT("ClearButton")))
		SetValue(TEXT("None"));
}

void FPropertyItem::EditArray(const TCHAR* Key)
{
	const UBOOL OnElement = ArrayIndex != INDEX_NONE;
	FPropertyItem* ArrayRow = OnElement ? dynamic_cast<FPropertyItem*>(Parent) : this;
	UArrayProperty* A = ArrayRow ? Cast<UArrayProperty>(ArrayRow->Property) : nullptr;
	if (!A || !A->ElementProperty) return;
	UProperty* Element = A->ElementProperty;
	const INT Size = Element->ValueSize;
	const INT Index = ArrayIndex;
	UBOOL Changed = 0;
	if (Owner) Owner->NotifyPreChange();
	for (INT i = 0; i < GetNumObjects(); ++i)
	{
		FArray* Array = reinterpret_cast<FArray*>(ArrayRow->GetValueAddress(i));
		if (!Array) continue;
		BYTE* Data = static_cast<BYTE*>(Array->GetData());
		if (!appStricmp(Key, TEXT("AddButton")))
			Array->AddZeroed(Size);
		else if (!appStricmp(Key, TEXT("InsertButton")) && Index <= Array->Num())
			Array->InsertZeroed(Index, 1, Size);
		else if (!appStricmp(Key, TEXT("DeleteButton")) && Index < Array->Num())
		{
			Element->FreeValue(Data + Index * Size);
			Array->Remove(Index, 1, Size);
			Changed = 1;
		}
		else if (!appStricmp(Key, TEXT("EmptyButton")))
		{
			for (INT e = 0; e < Array->Num(); ++e) Element->FreeValue(Data + e * Size);
			Array->Empty(Size);
			Changed = 1;
		}
		if (UObject* Object = GetObject(i)) Object->OnPropertiesChanged();
	}
	if (Owner) Owner->NotifyPostChange();
	if (Changed) SendCommand(TEXT("ARRAYCHANGED"));
	// This row goes with its parent's rebuild: nothing of it is touched after.
	ArrayRow->Collapse();
	ArrayRow->Expand();
}

void FPropertyItem::CollectReferences(TArray<UObject*>& Out) const
{
	Out.AddItem(Property);
	FSheetItem::CollectReferences(Out);
}

// --- FNewObjectItem ------------------------------------------------------------------------

namespace
{
	UBOOL IsInlineCreatable(UClass* Class, UClass* Base)
	{
		return Class && Base && Class->IsChildOf(Base) && !(Class->ClassFlags & CLASS_Abstract) && (Class->ClassFlags & CLASS_EditInlineNew) != 0;
	}
}

FNewObjectItem::FNewObjectItem(WProperties* InOwner, FSheetItem* InParent, UProperty* InProperty)
	: FSheetItem(InOwner, InParent), Property(InProperty)
{
	const UObjectProperty* O = Cast<UObjectProperty>(Property);
	UClass* Base = O ? O->ObjectClass : nullptr;
	if (IsInlineCreatable(Base, Base))
		ClassName = Base->GetName();
	else
	{
		TArray<FString> Names;
		GetClassNames(Names);
		ClassName = Names.Num() ? Names(0) : FString(Base ? Base->GetName() : TEXT(""));
	}
}

void FNewObjectItem::GetClassNames(TArray<FString>& Out) const
{
	const UObjectProperty* O = Cast<UObjectProperty>(Property);
	UClass* Base = O ? O->ObjectClass : nullptr;
	for (TObjectIterator<UClass> It; It; ++It)
		if (IsInlineCreatable(*It, Base)) Out.AddItem(FString(It->GetName()));
}

void FNewObjectItem::GetButtons(TArray<FString>& Keys) const
{
	Keys.Empty();
	Keys.AddItem(FString(TEXT("New")));
}

void FNewObjectItem::PressButton(const TCHAR* Key)
{
	if (appStricmp(Key, TEXT("New")) != 0) return;
	FSheetItem* Above = Parent;
	UObject* Holder = GetObject(0);
	if (Owner && Owner->NotifyHook && Holder)
		Owner->SendCommand(*FString::Printf(TEXT("NEWOBJECT CLASS=%s OUTER=%s"), *ClassName, Holder->GetPath()));
	// This row goes with the rebuild.
	if (Above)
	{
		Above->Collapse();
		Above->Expand();
	}
}

// --- Light colours --------------------------------------------------------------------------

FColor appLightToColor(INT Hue, INT Saturation, INT Brightness)
{
	const FLOAT H = Hue * 6.f / 256.f;
	const INT Sector = appTruncToInt(H) % 6;
	const FLOAT F = H - appTruncToInt(H);
	const FLOAT V = Brightness / 255.f;
	const FLOAT S = (255 - Saturation) / 255.f;
	const BYTE P = static_cast<BYTE>(appTruncToInt(255.f * V * (1.f - S)));
	const BYTE Q = static_cast<BYTE>(appTruncToInt(255.f * V * (1.f - S * F)));
	const BYTE T = static_cast<BYTE>(appTruncToInt(255.f * V * (1.f - S * (1.f - F))));
	const BYTE W = static_cast<BYTE>(Brightness < 0 ? 0 : Brightness > 255 ? 255 : Brightness);
	switch (Sector)
	{
	case 0: return FColor(W, T, P);
	case 1: return FColor(Q, W, P);
	case 2: return FColor(P, W, T);
	case 3: return FColor(P, Q, W);
	case 4: return FColor(T, P, W);
	default: return FColor(W, P, Q);
	}
}

void appColorToLight(const FColor& Colour, INT& Hue, INT& Saturation, INT& Brightness)
{
	const INT R = Colour.R, G = Colour.G, B = Colour.B;
	const INT Max = std::max(R, std::max(G, B));
	const INT Min = std::min(R, std::min(G, B));
	const INT D = Max - Min;
	Brightness = Max;
	// Black has no saturation to divide by: it is grey.
	Saturation = Max ? appTruncToInt(255.f - 255.f * D / Max) : 255;
	if (Saturation == 255 || D == 0)
	{
		Hue = 0;
		return;
	}
	const FLOAT Rp = static_cast<FLOAT>(Max - R) / D, Gp = static_cast<FLOAT>(Max - G) / D, Bp = static_cast<FLOAT>(Max - B) / D;
	FLOAT Sector;
	if (Max == R) Sector = Min == G ? 5.f + Bp : 1.f - Gp;
	else if (Max == G) Sector = Min == B ? 1.f + Rp : 3.f - Bp;
	else Sector = Min == R ? 3.f + Gp : 5.f - Rp;
	if (Sector >= 6.f) Sector -= 6.f;
	Hue = appTruncToInt(Sector / 6.f * 256.f);
}
