/*
 * Defines the surface materials: the deprecated basic and unlit ones, then unlit, canvas,
 * interface, glow, particle, decal, rvd and skin. A class here registers its properties in
 * StaticConstructor, where it has one, and describes its texture slots in Layout(), which the
 * generated slot operations read on each call. What a layout leaves out matters as much as what it
 * holds, since a texture can be checked or unmarked without being listed or counted for size.
 * Secondary passes either go to a dedicated interface method or repeat the main pass.
 */
#include "engine/Render/Materials/SurfaceShaderMaterials.h"

#include "engine/Render/TexTransforms.h"

#include "core/Package/StaticClassRegistry.h"
#include "../RenderProperties.h"
#include "GameShaderImplement.h"

IMPLEMENT_CLASS(UGHX_BSP_basic_material)
IMPLEMENT_CLASS(UGHX_CHR_basic_material)
IMPLEMENT_CLASS(UGHX_STM_basic_material)
IMPLEMENT_CLASS(UGHX_ALL_unlit_material)
IMPLEMENT_CLASS(UGHX_unlit_material)
IMPLEMENT_CLASS(UGHX_canvas_material)
IMPLEMENT_CLASS(UGHX_gui_material)
IMPLEMENT_CLASS(UGHX_glow_material)
IMPLEMENT_CLASS(UGHX_particle_material)
IMPLEMENT_CLASS(UGHX_decal_material)
IMPLEMENT_CLASS(UGHX_rvd_material)
IMPLEMENT_CLASS(UGHX_skin_material)

IMPLEMENT_GAME_SHADER_SLOTS(UGHX_BSP_basic_material, RenderBSPBasicMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_CHR_basic_material, RenderCHRBasicMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_STM_basic_material, RenderSTMBasicMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_ALL_unlit_material, RenderAllUnlitMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_unlit_material, RenderUnlitMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_canvas_material, RenderCanvasMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_gui_material, RenderGuiMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_glow_material, RenderGlowMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_particle_material, RenderParticleMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_decal_material, RenderDecalMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_rvd_material, RenderRvdMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_skin_material, RenderSkinMaterial)

namespace
{
	// Runs before main code through static initialisation; & instead of && keeps one failed
	// install from skipping the rest.
	const UBOOL InstalledSurfaceShaders =
		appInstallStaticClassAccessor(TEXT("UGHX_BSP_basic_material"), &UGHX_BSP_basic_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_CHR_basic_material"), &UGHX_CHR_basic_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_STM_basic_material"), &UGHX_STM_basic_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_ALL_unlit_material"), &UGHX_ALL_unlit_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_unlit_material"), &UGHX_unlit_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_canvas_material"), &UGHX_canvas_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_gui_material"), &UGHX_gui_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_glow_material"), &UGHX_glow_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_particle_material"), &UGHX_particle_material::StaticClass) &
		// Packages may hold decal materials, so its class is found by name like the others.
		appInstallStaticClassAccessor(TEXT("UGHX_decal_material"), &UGHX_decal_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_rvd_material"), &UGHX_rvd_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_skin_material"), &UGHX_skin_material::StaticClass);

	// Each list is shared by several layouts, so changing a text changes the slot names of all of
	// them. Names match Listed by index: Base is 0, Normal 1, SpecularMask 2.
	FSlotNameList GSurfaceTripleNames("Base, Normal, SpecularMask");
	FSlotNameList GSurfaceBaseNames("Base");
	FSlotNameList GSurfaceBaseNormalNames("Base, Normal");
	// For layouts that list no slots. VisitSlots then shows a single slot called 0 without a
	// material, which is why the text must still hold one name.
	FSlotNameList GSurfaceZeroNames("0");
}

// --- Deprecated basic materials ------------------------------------------------------

#define BASIC_TRIPLE_MEMBER(TClass, Text) \
	void TClass::StaticConstructor() \
	{ \
		RENDER_BYTE(DiffuseLevel); \
		RENDER_BYTE(SpecularLevel); \
		RENDER_OBJECT(SpecularMask, UMaterial); \
		RENDER_OBJECT(Normal, UMaterial); \
		RENDER_OBJECT(Base, UMaterial); \
	} \
	FGameShaderLayout TClass::Layout() \
	{ \
		FGameShaderLayout L; \
		L.Description = TEXT(Text); \
		L.Names = &GSurfaceTripleNames; \
		L.First = &Base; \
		L.Sizes = L.Listed = L.Guarded = {&Base, &Normal, &SpecularMask}; \
		L.SharedPassValue = 0xFF8000FFu; \
		return L; \
	}

// The three classes get the same properties, slots and shared pass value, and differ only in their
// description. The macro names the members directly, so each class must have DiffuseLevel,
// SpecularLevel, SpecularMask, Normal and Base. Since all three slots are guarded, choosing the
// material itself for one of them empties that slot when properties change.
BASIC_TRIPLE_MEMBER(UGHX_BSP_basic_material, "Basic BSP material (deprecated)")
BASIC_TRIPLE_MEMBER(UGHX_CHR_basic_material, "Basic character material (deprecated)")
BASIC_TRIPLE_MEMBER(UGHX_STM_basic_material, "Basic static mesh material (deprecated)")

// --- Unlit materials -------------------------------------------------------------------

void UGHX_ALL_unlit_material::StaticConstructor()
{
	RENDER_BYTE(Brightness);
	RENDER_INT(UnlitFlags);
	RENDER_OBJECT(Base, UMaterial);
}

FGameShaderLayout UGHX_ALL_unlit_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Unlit material (deprecated)");
	L.Names = &GSurfaceBaseNames;
	L.First = &Base;
	L.Sizes = L.Listed = L.Guarded = {&Base};
	// The same value as in BASIC_TRIPLE_MEMBER, so the four deprecated materials all answer alike
	// from GetSharedPassValue. Keep the two places in step.
	L.SharedPassValue = 0xFF8000FFu;
	return L;
}

void UGHX_unlit_material::StaticConstructor()
{
	RENDER_BYTE(Opacity);
	RENDER_BYTE(Saturation);
	RENDER_BYTE(Hue);
	RENDER_BYTE(Brightness);
	RENDER_BYTE(RenderValueByte);
	RENDER_BYTE(AlphaRef);
	RENDER_OBJECT(BaseTransform, UTexTransform);
	RENDER_OBJECT(Base, UMaterial);
}

FGameShaderLayout UGHX_unlit_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Unlit material");
	L.Names = &GSurfaceBaseNames;
	L.First = &Base;
	// Base serves for size, listing and unmarking, so the generated UnmarkTextures clears its
	// high-end flag and marks its package if the flag was set.
	L.Sizes = L.Listed = L.Unmarked = {&Base};
	L.CpuChecked = {{TEXT("Base"), &Base}};
	return L;
}

// Without a BaseTransform the answer is 0 and Out.State keeps whatever the caller had in it.
UBOOL UGHX_unlit_material::PrepareAuxTexture(FAuxTextureRecord& Out) { return gameshader::PrepareAux(BaseTransform, Out); }

// --- Canvas material -----------------------------------------------------------------------

void UGHX_canvas_material::StaticConstructor()
{
	RENDER_BYTE(WriteMode);
	RENDER_BYTE(ColorScale);
	RENDER_BYTE(AlphaRef);
	RENDER_INT(CanvasFlags);
	RENDER_BYTE(RenderValueByte);
	RENDER_OBJECT(Base, UMaterial);
}

FGameShaderLayout UGHX_canvas_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Canvas material");
	L.Names = &GSurfaceBaseNames;
	L.First = &Base;
	// Nothing is put in Guarded, here or in the other layouts that set Unmarked, so
	// PropertiesChanged is given no slot of theirs to empty.
	L.Sizes = L.Listed = L.Unmarked = {&Base};
	L.CpuChecked = {{TEXT("Base"), &Base}};
	return L;
}

// --- Interface material ------------------------------------------------------------------

UGHX_gui_material::UGHX_gui_material(EInternal X) : URenderedMaterial(X)
{
	// Starts as the identity: factors 1, 0, 0, 1 with zero offsets leave a coordinate such as
	// (0.25, 0.5) where it is.
	UVTransform[0] = 1.0f;
	UVTransform[1] = 0.0f;
	UVTransform[2] = 0.0f;
	UVTransform[3] = 1.0f;
	UVOffsetU = 0.0f;
	UVOffsetV = 0.0f;
	Opacity = 1;
	// Clears bit 0 only; the other bits keep the value they held before.
	GuiFlags &= ~1u;
}

void UGHX_gui_material::StaticConstructor()
{
	RENDER_INT(GuiFlags);
	RENDER_BYTE(Opacity);
	RENDER_FLOAT(UVOffsetV);
	RENDER_FLOAT(UVOffsetU);
	// The four factors set in the constructor; the count has to follow the array if it ever
	// changes.
	RENDER_FLOATS(UVTransform, 4);
	RENDER_OBJECT(Base, UMaterial);
}

FGameShaderLayout UGHX_gui_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("GUI material");
	L.Names = &GSurfaceBaseNames;
	L.First = &Base;
	L.Sizes = L.Listed = L.Unmarked = {&Base};
	L.CpuChecked = {{TEXT("Base"), &Base}};
	return L;
}

// --- Glow material -----------------------------------------------------------------------

void UGHX_glow_material::StaticConstructor()
{
	RENDER_BYTE(GlowSaturation);
	RENDER_BYTE(GlowHue);
	RENDER_BYTE(GlowBrightness);
	RENDER_INT(GlowMaterialFlags);
	RENDER_FLOAT(VolumeDepth);
	RENDER_OBJECT(VolumeTransform, UTexTransform);
	RENDER_OBJECT(BaseTransform, UTexTransform);
	RENDER_OBJECT(Volume, UMaterial);
	RENDER_OBJECT(Base, UMaterial);
}

FGameShaderLayout UGHX_glow_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Glow material");
	L.Names = &GSurfaceBaseNames;
	L.First = &Base;
	L.Sizes = L.Listed = {&Base};
	// Volume is unmarked and checked for CPU textures, but it is not listed and does not count for
	// size. Adding it to Listed alone would not show it, because GSurfaceBaseNames holds one name
	// and VisitSlots stops at the shorter list.
	L.Unmarked = {&Base, &Volume};
	L.CpuChecked = {{TEXT("Base"), &Base}, {TEXT("Volume"), &Volume}};
	return L;
}

UBOOL UGHX_glow_material::SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	// Returns what the interface answers, or 0 when there is no interface.
	return RI ? RI->SecondaryPassC(this, Callback) : 0;
}

// Only BaseTransform goes into the record; VolumeTransform plays no part in it.
UBOOL UGHX_glow_material::PrepareAuxTexture(FAuxTextureRecord& Out) { return gameshader::PrepareAux(BaseTransform, Out); }

// --- Particle material ---------------------------------------------------------------------

void UGHX_particle_material::StaticConstructor()
{
	RENDER_FLOAT(Brightness);
	RENDER_INT(ParticleFlags);
	RENDER_BYTE(RenderScalarByte);
	RENDER_OBJECT(Normal, UMaterial);
	RENDER_OBJECT(BaseTransform, UTexTransform);
	RENDER_OBJECT(Base, UMaterial);
	RENDER_BYTE(RenderValueByte);
}

FGameShaderLayout UGHX_particle_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Particle material");
	L.Names = &GSurfaceBaseNormalNames;
	L.First = &Base;
	L.Sizes = L.Listed = L.Unmarked = {&Base, &Normal};
	L.CpuChecked = {{TEXT("Base"), &Base}, {TEXT("Normal"), &Normal}};
	return L;
}

UBOOL UGHX_particle_material::PrepareAuxTexture(FAuxTextureRecord& Out)
{
	if (BaseTransform) BaseTransform->GetState(Out.State);
	// Does the work of PrepareAux, but fills the low two flag bits from ParticleFlags instead of
	// leaving them clear. With Out.Flags 7 and only PARTICLEMAT_AuxBit1 set, 7 drops to 4 and then
	// becomes 6. The bits are written even without a transform, when the answer is still 0.
	Out.Flags = (Out.Flags & ~3u) | ((ParticleFlags & PARTICLEMAT_AuxBit0) ? 1u : 0u) | ((ParticleFlags & PARTICLEMAT_AuxBit1) ? 2u : 0u);
	return BaseTransform != nullptr;
}

void UGHX_particle_material::Validate()
{
	if (!gameshader::InEditor()) return;
	// Only Normal is checked for being a cubemap or volume texture; Base may hold either without a
	// message.
	gameshader::Check2D(this, appSlotMaterial(&Normal), TEXT("Invalid Normal map (%s)"));
}

// --- Decal, rvd and skin materials ------------------------------------------------------------

void UGHX_decal_material::StaticConstructor()
{
	// Channels, fades and textures are parallel arrays of DECAL_SLOTS entries.
	RENDER_BYTES(DecalChannels, DECAL_SLOTS);
	RENDER_FLOATS(DecalFades, DECAL_SLOTS);
	RENDER_OBJECTS(decalsTexture, UMaterial, DECAL_SLOTS);
	RENDER_INT(DecalFlags);
}

FGameShaderLayout UGHX_decal_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("decal material");
	L.Names = &GSurfaceZeroNames;
	// The four entries are written out here and in CpuChecked, so a change of DECAL_SLOTS must be
	// carried into both. Listed stays unset, so the decal textures are unmarked and checked but do
	// not appear in the slot list or give a size.
	L.Unmarked = {&decalsTexture[0], &decalsTexture[1], &decalsTexture[2], &decalsTexture[3]};
	L.CpuChecked = {{TEXT("decalsTexture[0]"), &decalsTexture[0]}, {TEXT("decalsTexture[1]"), &decalsTexture[1]},
		{TEXT("decalsTexture[2]"), &decalsTexture[2]}, {TEXT("decalsTexture[3]"), &decalsTexture[3]}};
	return L;
}

UBOOL UGHX_decal_material::SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	// Repeats the main pass and reports success even when RI is null and nothing was drawn. Inside
	// a combine material that answer ends the search, so the sub-materials after this one get no
	// secondary pass.
	SetOnRenderInterface(RI, Callback);
	return 1;
}

void UGHX_rvd_material::StaticConstructor()
{
	RENDER_FLOATS(RvdScales, 4);
	RENDER_INT(RvdFlags);
	RENDER_OBJECT(SourceMaterial, UMaterial);
	RENDER_BYTE(RvdMode);
	RENDER_FLOATS(RvdValues, 8);
	RENDER_BYTES(RvdBytes, 4);
}

FGameShaderLayout UGHX_rvd_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("rvd material");
	L.Names = &GSurfaceZeroNames;
	// Marking and unmarking are forwarded to the source material, which applies its own layout.
	// Its size and name are not taken over: this material lists no slot.
	L.MarksThrough = {&SourceMaterial};
	return L;
}

UBOOL UGHX_rvd_material::SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	// As for decals, the secondary pass is the main pass again and the answer is 1 in every case.
	SetOnRenderInterface(RI, Callback);
	return 1;
}

FGameShaderLayout UGHX_skin_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("skin material");
	// No texture slots at all: the layout supplies only the description and the placeholder name,
	// so the slot operations have no texture to work on.
	L.Names = &GSurfaceZeroNames;
	return L;
}

UBOOL UGHX_skin_material::SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	// Goes through the generated SetOnRenderInterface, so changing the operation named for this
	// class in IMPLEMENT_GAME_SHADER_SLOTS changes both passes.
	SetOnRenderInterface(RI, Callback);
	return 1;
}
