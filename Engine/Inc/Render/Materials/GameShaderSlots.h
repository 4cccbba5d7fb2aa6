// What the game's shader materials share: the visitor of their texture
// slots, their split slot-name lists, and the layout each member gives of its
// slots, from which the family's slot operations are answered alike. The
// members themselves derive straight from URenderedMaterial.
#pragma once

#include "engine/Render/MaterialClasses.h"

#include <initializer_list>

class UTexTransform;
struct FAuxTextureRecord;

// The caller of GetTextureSlotNames: told of each slot before and as it is visited.
struct FTextureSlotVisitor
{
	virtual ~FTextureSlotVisitor() = default;
	virtual void BeginSlot(INT Context, INT Position, INT Extra, INT IsLast) = 0;
	virtual void VisitSlot(INT Context, UMaterial* Texture, const FString& Name, INT Position, INT* Extra, INT IsLast) = 0;
};

enum { MAX_SLOT_NAMES = 10 };

// Splits Text in place into MAX_SLOT_NAMES names: commas and every character
// below 33 as a signed byte (blanks, control characters, bytes from 128 up)
// separate names and are overwritten with zeros. Names past the last one are
// empty (they point at the text's end).
void SplitSlotNameList(ANSICHAR* Names[MAX_SLOT_NAMES], ANSICHAR* Text);
// Copies Text with its terminating zero into Out (at least strlen + 1
// characters); the number of characters copied. Separators already exclude
// bytes from 128 up, so each byte widens as Latin-1.
INT WidenSlotName(const ANSICHAR* Text, TCHAR* Out);

// A slot holding this value is marked as no slot at all: the slot listing
// skips it and every other walk takes it for an empty slot.
UMaterial* appNoSlotMarker();

// One class's slot-name list, split on first use and kept for the run.
class FSlotNameList
{
public:
	explicit FSlotNameList(const ANSICHAR* InText) : Text(InText) {}
	// The names in list order; an empty name ends the list.
	const ANSICHAR* Name(INT Index);
	INT Num();

private:
	void Split();
	const ANSICHAR* Text;
	ANSICHAR Buffer[128] = {};
	ANSICHAR* Names[MAX_SLOT_NAMES] = {};
	INT Count = -1;
};

// Slots of one member, in the order an operation walks them.
struct FSlotSet
{
	enum { MAX_SLOTS = 8 };
	UMaterial** Items[MAX_SLOTS] = {};
	INT Num = 0;

	FSlotSet() = default;
	FSlotSet(std::initializer_list<UMaterial**> Slots)
	{
		for (UMaterial** S : Slots)
			if (Num < MAX_SLOTS) Items[Num++] = S;
	}
};

// Slots with the names the CPU-texture check reports them by.
struct FNamedSlotSet
{
	struct FEntry
	{
		const TCHAR* Name;
		UMaterial** Slot;
	};
	FEntry Items[FSlotSet::MAX_SLOTS] = {};
	INT Num = 0;

	FNamedSlotSet() = default;
	FNamedSlotSet(std::initializer_list<FEntry> Slots)
	{
		for (const FEntry& S : Slots)
			if (Num < FSlotSet::MAX_SLOTS) Items[Num++] = S;
	}
};

// Everything the family's slot operations need of one member.
struct FGameShaderLayout
{
	const TCHAR* Description = TEXT("");
	FSlotNameList* Names = nullptr;
	// Feeds the links, the simple bitmap and the resolution; none: a null link.
	UMaterial** First = nullptr;
	// Size search order, also the order the collections forward in unless Collected is given.
	FSlotSet Sizes;
	FSlotSet Collected;
	// The slots of the name list in its order; none for the lists "0".
	FSlotSet Listed;
	FNamedSlotSet CpuChecked;
	FSlotSet Marked;
	FSlotSet Unmarked;
	// Slots an edit clears when they name the material itself.
	FSlotSet Guarded;
	// Sub-materials marking and unmarking are handed on to, in order.
	FSlotSet MarksThrough;
	DWORD SharedPassValue = 0xFF00FFFFu;
};

// The slots the collections forward to.
inline const FSlotSet& appCollectedSlots(const FGameShaderLayout& L) { return L.Collected.Num ? L.Collected : L.Sizes; }

// The slot's material; none for an empty or marked slot.
UMaterial* appSlotMaterial(UMaterial** Slot);

// The family's slot operations over a layout.
namespace gameshader
{
	void AddLink(TArray<FMaterialLink>& Links, UMaterial* Sub);
	INT USize(const FSlotSet& Slots);
	INT VSize(const FSlotSet& Slots);
	INT USizeOf(UMaterial* M);
	INT VSizeOf(UMaterial* M);
	UBitmapMaterial* SimpleBitmap(UMaterial* First);
	UMaterial* Resolve(UMaterial* Slot);
	void CollectTextures(const FSlotSet& Slots, TArray<UTexture*>& Textures);
	void CollectMaterials(UMaterial* Self, const FSlotSet& Slots, TArray<UMaterial*>& Materials);
	UBOOL Description(const TCHAR* Text, FString& Out);
	UBOOL VisitSlots(const FGameShaderLayout& Layout, FTextureSlotVisitor& Visitor, INT Context, INT Position, INT Extra, INT PositionStep);
	// Sets or clears the high-end-only flag of each texture, marking the
	// texture's package modified when the flag changes (and TouchPackage is set).
	void MarkTextures(const FSlotSet& Slots);
	void UnmarkTextures(const FSlotSet& Slots, UBOOL TouchPackage = 1);
	void CheckCPUTextures(UMaterial* Self, const FNamedSlotSet& Slots, FUserFeedback& Messages);
	// Guards, then notes the edit and marks the outermost package modified.
	void PropertiesChanged(UMaterial* Self, const FSlotSet& Guarded);
	void MarkPackageModified(UObject* Object);
	// Fills the record from the transform (when there is one) and clears flag bits 0 and 1.
	UBOOL PrepareAux(UTexTransform* Transform, FAuxTextureRecord& Out);
	// Validation helpers (editor only: nothing unless GIsEditor is set).
	UBOOL InEditor();
	// A slot that must hold a 2D texture fails with a cube map or a volume texture.
	void Check2D(UMaterial* Self, UMaterial* Slot, const TCHAR* Message);
	// A slot that must hold a cube map fails with anything else.
	void CheckCube(UMaterial* Self, UMaterial* Slot, const TCHAR* Message);
	void Report(UMaterial* Self, const TCHAR* Message);
}

// The slot operations every texture-slot member answers from its Layout().
#define DECLARE_GAME_SHADER_SLOTS \
	FGameShaderLayout Layout(); \
	void GetSubMaterialLinks(TArray<FMaterialLink>& Links) override; \
	INT MaterialUSize() override; \
	INT MaterialVSize() override; \
	UBitmapMaterial* GetSimpleBitmap(FSimpleBitmapFlags& Flags) override; \
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override; \
	void CollectMaterials(TArray<UMaterial*>& Materials) override; \
	UMaterial* ResolveMaterial() override; \
	UBOOL IsRenderable() override { return 1; } \
	UBOOL GetSharedPassValue(DWORD& Out) override; \
	UBOOL GetDescription(FString& Out) override; \
	UBOOL GetTextureSlotNames(FTextureSlotVisitor& Visitor, INT Context, INT Position, INT Extra, INT PositionStep) override; \
	void MarkTextures() override; \
	void UnmarkTextures() override; \
	void CheckCPUTextureReferences(FUserFeedback& Messages) override; \
	void OnPropertiesChanged() override; \
	void SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
