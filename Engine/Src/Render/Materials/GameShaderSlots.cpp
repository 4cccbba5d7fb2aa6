/*
 * Carries out the shared slot operations for the shader materials, driven by the slot sets in
 * their layouts. Slots are read through appSlotMaterial, which turns a missing slot, an empty one
 * and the no-slot marker into null; VisitSlots and PropertiesChanged also look at the raw pointer.
 * Slot names are split from one text on first use and matched to slots by index. Calls that can
 * descend into sub-materials are guarded by FMaterialWalk here or handed to the collecting
 * helpers.
 */
#include "engine/Render/Materials/GameShaderSlots.h"

#include "engine/Render/Cubemap.h"
#include "engine/Render/MaterialWalk.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Render/VolumeTexture.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/CoreClasses.h"

namespace
{
	// Only its address is used: no material ever lives there.
	BYTE GNoSlotMarkerByte = 0;

	// The signed compare also makes bytes from 0x80 up separators, since they turn negative: 0xE9
	// is -23, below 33. The terminating zero passes too, so callers must test for it first.
	UBOOL IsSlotSeparator(ANSICHAR C)
	{
		return C == ',' || static_cast<signed char>(C) < 33;
	}
}

void SplitSlotNameList(ANSICHAR* Names[MAX_SLOT_NAMES], ANSICHAR* Text)
{
	// Works in place: "Base, Normal" gets zeros over the comma and the space, and Names point into
	// Text, which must outlive them. Entries past the last name point at the final zero and read
	// as empty.
	ANSICHAR* P = Text;
	for (INT i = 0; i < MAX_SLOT_NAMES; ++i)
	{
		while (*P && IsSlotSeparator(*P)) *P++ = 0;
		Names[i] = P;
		while (*P && !IsSlotSeparator(*P)) ++P;
	}
}

INT WidenSlotName(const ANSICHAR* Text, TCHAR* Out)
{
	INT Count = 0;
	// The zero is copied before it is tested, so the returned count includes it: "Base" gives 5.
	// Going through BYTE stops sign extension of characters above 0x7F. Out must have room for it
	// all.
	do
		Out[Count] = static_cast<TCHAR>(static_cast<BYTE>(Text[Count]));
	while (Text[Count++]);
	return Count;
}

UMaterial* appNoSlotMarker()
{
	// An address to compare with, not to dereference. It differs from null in VisitSlots: an empty
	// slot is still shown, a marked one is skipped.
	return reinterpret_cast<UMaterial*>(&GNoSlotMarkerByte);
}

UMaterial* appSlotMaterial(UMaterial** Slot)
{
	if (!Slot || *Slot == appNoSlotMarker()) return nullptr;
	return *Slot;
}

void FSlotNameList::Split()
{
	INT Length = 0;
	while (Text[Length] && Length < static_cast<INT>(sizeof(Buffer)) - 1)
	{
		// Splitting writes zeros into the text, so it works on a copy, cut to what Buffer can
		// hold.
		Buffer[Length] = Text[Length];
		++Length;
	}
	Buffer[Length] = 0;
	SplitSlotNameList(Names, Buffer);
	Count = 0;
	while (Count < MAX_SLOT_NAMES && Names[Count][0]) ++Count;
}

const ANSICHAR* FSlotNameList::Name(INT Index)
{
	// A negative Count means not split yet. An index between Count and MAX_SLOT_NAMES gives an
	// empty name.
	if (Count < 0) Split();
	return Index >= 0 && Index < MAX_SLOT_NAMES ? Names[Index] : "";
}

INT FSlotNameList::Num()
{
	if (Count < 0) Split();
	return Count;
}

namespace gameshader
{
	void AddLink(TArray<FMaterialLink>& Links, UMaterial* Sub)
	{
		FMaterialLink& L = Links(Links.Add());
		L.RequiredClass = UMaterial::StaticClass();
		L.LinkedMaterial = Sub;
	}

	INT USizeOf(UMaterial* M)
	{
		FMaterialWalk Walk;
		return Walk.Enter(M) ? M->MaterialUSize() : 0;
	}

	INT VSizeOf(UMaterial* M)
	{
		FMaterialWalk Walk;
		return Walk.Enter(M) ? M->MaterialVSize() : 0;
	}

	INT USize(const FSlotSet& Slots)
	{
		// The first filled slot decides alone, even if its size is 0. VSize picks by the same
		// rule, so both sizes come from one material.
		for (INT i = 0; i < Slots.Num; ++i)
			if (UMaterial* M = appSlotMaterial(Slots.Items[i])) return USizeOf(M);
		return 0;
	}

	INT VSize(const FSlotSet& Slots)
	{
		for (INT i = 0; i < Slots.Num; ++i)
			if (UMaterial* M = appSlotMaterial(Slots.Items[i])) return VSizeOf(M);
		return 0;
	}

	// A slot that holds some other material is no bitmap to draw, whatever its class.
	UBitmapMaterial* SimpleBitmap(UMaterial* First)
	{
		return Cast<UBitmapMaterial>(First);
	}

	UMaterial* Resolve(UMaterial* Slot)
	{
		if (!Slot) return nullptr;
		FMaterialWalk Walk;
		if (!Walk.Enter(Slot)) return nullptr;
		// A renderable material is resolved further by its own ResolveMaterial; anything else is
		// the end of the chain.
		return Slot->IsRenderable() ? Slot->ResolveMaterial() : Slot;
	}

	void CollectTextures(const FSlotSet& Slots, TArray<UTexture*>& Textures)
	{
		for (INT i = 0; i < Slots.Num; ++i) appCollectFlaggedTexturesOf(appSlotMaterial(Slots.Items[i]), Textures);
	}

	void CollectMaterials(UMaterial* Self, const FSlotSet& Slots, TArray<UMaterial*>& Materials)
	{
		Materials.AddUniqueItem(Self);
		for (INT i = 0; i < Slots.Num; ++i) appCollectMaterialsOf(appSlotMaterial(Slots.Items[i]), Materials);
	}

	UBOOL Description(const TCHAR* Text, FString& Out)
	{
		Out = FString(TEXT("\"")) + Text + TEXT("\"");
		return 1;
	}

	UBOOL VisitSlots(const FGameShaderLayout& Layout, FTextureSlotVisitor& Visitor, INT Context, INT Position, INT Extra, INT PositionStep)
	{
		if (!Layout.Names) return 1;
		TCHAR Wide[128];
		if (Layout.Listed.Num == 0)
		{
			// The lists "0": one slot of that name and no texture.
			Visitor.BeginSlot(Context, Position, Extra, 1);
			WidenSlotName(Layout.Names->Name(0), Wide);
			Visitor.VisitSlot(Context, nullptr, FString(Wide), Position + PositionStep, &Extra, 1);
			return 1;
		}
		// The shorter of the two lists sets the limit, so neither a slot without a name nor a name
		// without a slot is visited.
		const INT Count = Layout.Listed.Num < Layout.Names->Num() ? Layout.Listed.Num : Layout.Names->Num();
		for (INT i = 0; i < Count; ++i)
		{
			UMaterial** Slot = Layout.Listed.Items[i];
			if (Slot && *Slot == appNoSlotMarker()) continue;
			const INT IsLast = i == Count - 1 ? 1 : 0;
			Visitor.BeginSlot(Context, Position, Extra, IsLast);
			WidenSlotName(Layout.Names->Name(i), Wide);
			Visitor.VisitSlot(Context, appSlotMaterial(Slot), FString(Wide), Position + PositionStep, &Extra, IsLast);
		}
		return 1;
	}

	void MarkPackageModified(UObject* Object)
	{
		UObject* Last = Object;
		while (Last && Last->GetOuter()) Last = Last->GetOuter();
		if (UPackage* Package = Cast<UPackage>(Last)) Package->bModified = 1;
	}

	void MarkTextures(const FSlotSet& Slots)
	{
		for (INT i = 0; i < Slots.Num; ++i)
			if (UTexture* T = Cast<UTexture>(appSlotMaterial(Slots.Items[i])))
				if (!(T->TextureFlags & TF_HighEndOnly))
				{
					// Only a real change of the flag touches the package, so marking twice does
					// not mark it modified again.
					T->TextureFlags |= TF_HighEndOnly;
					MarkPackageModified(T);
				}
	}

	void UnmarkTextures(const FSlotSet& Slots, UBOOL TouchPackage)
	{
		for (INT i = 0; i < Slots.Num; ++i)
			if (UTexture* T = Cast<UTexture>(appSlotMaterial(Slots.Items[i])))
				if (T->TextureFlags & TF_HighEndOnly)
				{
					T->TextureFlags &= ~static_cast<DWORD>(TF_HighEndOnly);
					if (TouchPackage) MarkPackageModified(T);
				}
	}

	void CheckCPUTextures(UMaterial* Self, const FNamedSlotSet& Slots, FUserFeedback& Messages)
	{
		for (INT i = 0; i < Slots.Num; ++i)
		{
			UTexture* T = Cast<UTexture>(appSlotMaterial(Slots.Items[i].Slot));
			if (!T || !(T->TextureFlags & TF_CPUTexture)) continue;
			const FString Text = FString::Printf(TEXT("%s %s is referencing a CPU texture in its %s slot: %s"), Self->GetClass()->GetName(),
				Self->GetName(), Slots.Items[i].Name, T->GetName());
			Messages.AddCheckMessage(0, nullptr, *Text);
		}
	}

	void PropertiesChanged(UMaterial* Self, const FSlotSet& Guarded)
	{
		// Cuts only a direct reference to itself; a loop through another material is left to the
		// walk's bound.
		for (INT i = 0; i < Guarded.Num; ++i)
			if (Guarded.Items[i] && *Guarded.Items[i] == Self) *Guarded.Items[i] = nullptr;
		Self->NoteModified();
		MarkPackageModified(Self);
	}

	UBOOL PrepareAux(UTexTransform* Transform, FAuxTextureRecord& Out)
	{
		if (Transform) Transform->GetState(Out.State);
		// Cleared even without a transform, when State stays untouched: Flags 7 becomes 4.
		Out.Flags &= ~3u;
		return Transform != nullptr;
	}

	UBOOL InEditor()
	{
		return GIsEditor;
	}

	void Report(UMaterial* Self, const TCHAR* Message)
	{
		if (!GWarn) return;
		TCHAR Path[256];
		// Message serves as the format, so it needs exactly one %s, for the object's path.
		const FString Text = FString::Printf(Message, Self->GetPath(nullptr, Path, 256));
		GWarn->AddCheckMessage(0, nullptr, *Text);
	}

	void Check2D(UMaterial* Self, UMaterial* Slot, const TCHAR* Message)
	{
		// An empty slot passes, and so does any material that is neither a cubemap nor a volume
		// texture.
		if (Slot && (Slot->IsA(UCubemap::StaticClass()) || Slot->IsA(UVolumeTexture::StaticClass()))) Report(Self, Message);
	}

	void CheckCube(UMaterial* Self, UMaterial* Slot, const TCHAR* Message)
	{
		if (Slot && !Slot->IsA(UCubemap::StaticClass())) Report(Self, Message);
	}
}

void appForwardMarkTextures(UMaterial* Sub, UBOOL Mark)
{
	FMaterialWalk Walk;
	if (!Walk.Enter(Sub)) return;
	if (Mark)
		Sub->MarkTextures();
	else
		Sub->UnmarkTextures();
}
