// The root of every drawn surface: a material names what a renderer draws and
// answers, slot by slot, how it takes part in drawing. Leaves, shaders,
// combiners and modifiers derive from it (MaterialClasses.h).
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class FRenderInterface;
class FUserFeedback;
class UBitmapMaterial;
class UTexture;
struct FMaterialPassCallback;
struct FBasicMaterialInputs;
struct FTexTransformState;
struct FAuxTextureRecord;
struct FTextureSlotVisitor;

// A sub-material reference as the material's own links report it.
struct FMaterialLink
{
	UClass* RequiredClass = nullptr;
	class UMaterial* LinkedMaterial = nullptr;
	INT Spare = 0;
	TArray<INT> Extra;
};

// What a material tree reduced to one bitmap asks of a simple draw. Classes only
// ever set these; the caller supplies the starting values (an alpha test that
// is already set stands).
struct FSimpleBitmapFlags
{
	UBOOL Glow = 0;
	UBOOL Unlit = 0;
	UBOOL TwoSided = 0;
	UBOOL AlphaTest = 0;
	BYTE AlphaRef = 0;
	UBOOL Translucent = 0;
};

class UMaterial : public UObject
{
	DECLARE_BASE_CLASS(UMaterial, UObject, CLASS_Abstract, Engine)

	// Filled by the static-mesh and particle renderers in the shared thermal
	// material just before a draw.
	UMaterial* ColorSource;

	explicit UMaterial(EInternal X) : UObject(X) {}
	~UMaterial() override { DestroyOnce(); }
	void StaticConstructor();
	// A loaded tree that loops loses the reference closing the loop (see MaterialWalk.h).
	void PostLoad() override;

	virtual void GetSubMaterialLinks(TArray<FMaterialLink>& Links) { (void)Links; }
	virtual INT MaterialUSize() { return 0; }
	virtual INT MaterialVSize() { return 0; }
	virtual UBitmapMaterial* GetSimpleBitmap(FSimpleBitmapFlags& Flags) { (void)Flags; return nullptr; }
	// Textures marked for streaming, each listed once.
	virtual void CollectFlaggedTextures(TArray<UTexture*>& Textures) { (void)Textures; }
	// Leaf materials of the tree, each listed once (composites never list themselves).
	virtual void CollectMaterials(TArray<UMaterial*>& Materials) { Materials.AddUniqueItem(this); }
	virtual void Validate() {}
	virtual void SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback) { (void)RI; (void)Callback; }
	virtual UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) { (void)RI; (void)Callback; return 0; }
	virtual void SetTertiaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) { (void)RI; (void)Callback; }
	// Renderers draw a material through SetOnRenderInterface only when it answers true.
	virtual UBOOL IsRenderable() { return 0; }
	// The inputs the basic material pass draws this material with; false when it has none of its own.
	virtual UBOOL GetBasicMaterialInputs(FBasicMaterialInputs& Out) { (void)Out; return 0; }
	virtual UBOOL RenderFlag2() { return 0; }
	virtual UBOOL RenderFlag3() { return 0; }
	// Takes part in the second (translucent) pass.
	virtual UBOOL RenderFlag4() { return 0; }
	// Takes part in the first (opaque) pass.
	virtual UBOOL RenderFlag5() { return 1; }
	virtual INT RenderValue1() { return 0; }
	// Takes part in render mode 11.
	virtual UBOOL RenderFlag6() { return 0; }
	virtual FLOAT RenderScalar1() { return 0.0f; }
	// Drawn while the exclusive pass is on.
	virtual UBOOL RenderFlag7() { return 0; }
	virtual UBOOL RenderFlag8() { return 0; }
	// Asked with the render interface that draws, or with none.
	virtual UBOOL QueryTargetFlag(FRenderInterface* RI) { (void)RI; return 0; }
	virtual UMaterial* ResolveMaterial() { return nullptr; }
	virtual UBOOL GetSharedPassValue(DWORD& Out) { (void)Out; return 0; }
	virtual UBOOL GetDescription(FString& Out) { (void)Out; return 0; }
	virtual UBOOL PrepareAuxTexture(FAuxTextureRecord& Out) { (void)Out; return 0; }
	// Hands the visitor each named texture slot in the order of the class's slot-name list.
	virtual UBOOL GetTextureSlotNames(FTextureSlotVisitor& Visitor, INT Context, INT Position, INT Extra, INT PositionStep)
	{ (void)Visitor; (void)Context; (void)Position; (void)Extra; (void)PositionStep; return 0; }
	// A state handed down by the owner of the mesh the material is drawn on
	// (a pawn's or an object's parts); materials that show states take it.
	virtual void NotifyState(INT Value) { (void)Value; }
	// A tintable material's four tint colour bytes while its tint is enabled;
	// none for every other material.
	virtual BYTE* GetRenderTint() { return nullptr; }
	virtual void MarkTextures() {}
	virtual void UnmarkTextures() {}
	virtual void CheckCPUTextureReferences(FUserFeedback& Messages) { (void)Messages; }
	// Which entry of a rain decal's mark table draws on this surface, and the flag the decals' material takes from it.
	virtual BYTE GetRainDecalKey() { return 0; }
	virtual UBOOL GetRainDecalFlag() { return 0; }
};

// Composite materials forward the collection slots to each sub-material that
// is set; these two helpers are that walk.
void appCollectFlaggedTexturesOf(UMaterial* Sub, TArray<UTexture*>& Textures);
void appCollectMaterialsOf(UMaterial* Sub, TArray<UMaterial*>& Materials);
