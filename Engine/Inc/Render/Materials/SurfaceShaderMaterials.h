// The game's shader materials that hold only texture slots and shader
// parameters: the three deprecated basic materials, the two unlit ones, the
// canvas and interface materials, the glow, particle, decal, rvd and skin materials. The render
// interface's operation of each reads the parameters; the material answers
// which passes it takes part in.
#pragma once

#include "engine/Render/Materials/GameShaderSlots.h"

class UTexTransform;

// Deprecated basic materials: drawn with the interface's default texture.
class UGHX_BSP_basic_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_BSP_basic_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	UMaterial* Normal;
	UMaterial* SpecularMask;
	BYTE SpecularLevel;
	BYTE DiffuseLevel;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag8() override { return Normal != nullptr; }
};

class UGHX_CHR_basic_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_CHR_basic_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	UMaterial* Normal;
	UMaterial* SpecularMask;
	BYTE SpecularLevel;
	BYTE DiffuseLevel;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag8() override { return Normal != nullptr; }
};

class UGHX_STM_basic_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_STM_basic_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	UMaterial* Normal;
	UMaterial* SpecularMask;
	BYTE SpecularLevel;
	BYTE DiffuseLevel;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag8() override { return Normal != nullptr; }
};

// Bit 0 of UGHX_ALL_unlit_material::UnlitFlags: drawn in the translucent pass.
enum { UNLIT_Translucent = 0x1 };

class UGHX_ALL_unlit_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_ALL_unlit_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	DWORD UnlitFlags;
	BYTE Brightness;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag4() override { return (UnlitFlags & UNLIT_Translucent) != 0; }
	UBOOL RenderFlag5() override { return (UnlitFlags & UNLIT_Translucent) == 0; }
	INT RenderValue1() override { return (UnlitFlags & UNLIT_Translucent) ? 1 : 0; }
	UBOOL RenderFlag6() override { return 1; }
};

class UGHX_unlit_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_unlit_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	UTexTransform* BaseTransform;
	BYTE AlphaRef;
	// The blend the material draws with; 0 is opaque.
	BYTE RenderValueByte;
	BYTE Brightness;
	BYTE Hue;
	BYTE Saturation;
	BYTE Opacity;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag3() override { return RenderValueByte == 0; }
	UBOOL RenderFlag4() override { return RenderValueByte != 0; }
	UBOOL RenderFlag5() override { return RenderValueByte == 0; }
	INT RenderValue1() override { return RenderValueByte; }
	UBOOL PrepareAuxTexture(FAuxTextureRecord& Out) override;
};

// Bits of UGHX_canvas_material::CanvasFlags.
enum
{
	CANVASMAT_DepthTest = 0x1,
	CANVASMAT_DepthWrite = 0x2,
	CANVASMAT_AlphaTest = 0x4,
	// The texture's addressing clamps at its edges instead of repeating.
	CANVASMAT_ClampAddress = 0x8,
	// What a masked or blended texture drawn in the canvas's default style sets.
	CANVASMAT_TextureAlphaBits = CANVASMAT_DepthTest | CANVASMAT_DepthWrite | CANVASMAT_AlphaTest,
};

// The material the 2D canvas draws its tiles and glyphs with: the texture
// being drawn and the blending the canvas chose for it.
class UGHX_canvas_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_canvas_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	// The blend equation (0 opaque, 1 to 12 the pass's table).
	BYTE RenderValueByte;
	DWORD CanvasFlags;
	BYTE AlphaRef;
	// 1 doubles the colour, 2 quadruples it.
	BYTE ColorScale;
	// 2 writes depth only.
	BYTE WriteMode;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag4() override { return RenderValueByte != 0; }
	UBOOL RenderFlag5() override { return RenderValueByte == 0; }
	INT RenderValue1() override { return RenderValueByte; }
};

// The interface material of the UI library's quads.
class UGHX_gui_material : public URenderedMaterial
{
	DECLARE_BASE_CLASS(UGHX_gui_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	// 2x2 coordinate transform, identity at construction.
	FLOAT UVTransform[4];
	FLOAT UVOffsetU;
	FLOAT UVOffsetV;
	BYTE Opacity;
	// Bit 0 is cleared at construction.
	DWORD GuiFlags;

	explicit UGHX_gui_material(EInternal X);
	~UGHX_gui_material() override { DestroyOnce(); }
	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag4() override { return 1; }
	UBOOL RenderFlag5() override { return 0; }
	INT RenderValue1() override { return 1; }
};

// Bits of UGHX_glow_material::GlowMaterialFlags: the glow is drawn opaque and into depth; it brightens
// with distance; a volume shapes it.
enum { GLOWMAT_Opaque = 0x1, GLOWMAT_DistanceGrows = 0x2, GLOWMAT_Volume = 0x4 };

class UGHX_glow_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_glow_material, URenderedMaterial, 0, Engine)

	UMaterial* Base;
	UMaterial* Volume;
	UTexTransform* BaseTransform;
	// Throws the volume through the surface; none: the object's own space scaled to the volume.
	UTexTransform* VolumeTransform;
	// The volume's depth along the surface's third axis.
	FLOAT VolumeDepth;
	DWORD GlowMaterialFlags;
	BYTE GlowBrightness;
	BYTE GlowHue;
	BYTE GlowSaturation;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag3() override { return (GlowMaterialFlags & GLOWMAT_Opaque) != 0; }
	UBOOL RenderFlag4() override { return (GlowMaterialFlags & GLOWMAT_Opaque) == 0; }
	UBOOL RenderFlag5() override { return (GlowMaterialFlags & GLOWMAT_Opaque) != 0; }
	INT RenderValue1() override { return 2; }
	UBOOL RenderFlag6() override { return 1; }
	UBOOL RenderFlag7() override { return (GlowMaterialFlags & GLOWMAT_Opaque) != 0; }
	UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
	UBOOL PrepareAuxTexture(FAuxTextureRecord& Out) override;
};

// Bits of UGHX_particle_material::ParticleFlags: depth tested, depth written, and the two handed on with
// the base transform: sub-images shown in turn, and the transform held still.
enum
{
	PARTICLEMAT_DepthTest = 0x02,
	PARTICLEMAT_DepthWrite = 0x04,
	PARTICLEMAT_AuxBit1 = 0x08,
	PARTICLEMAT_AuxBit0 = 0x10,
	PARTICLEMAT_SubImages = PARTICLEMAT_AuxBit1,
	PARTICLEMAT_Frozen = PARTICLEMAT_AuxBit0,
};

class UGHX_particle_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_particle_material, URenderedMaterial, 0, Engine)

	// The particles' blend.
	BYTE RenderValueByte;
	UMaterial* Base;
	UTexTransform* BaseTransform;
	UMaterial* Normal;
	BYTE RenderScalarByte;
	DWORD ParticleFlags;
	// Written by the sprite drawing before each draw.
	FLOAT Brightness;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag4() override { return 1; }
	UBOOL RenderFlag5() override { return 0; }
	INT RenderValue1() override { return RenderValueByte; }
	FLOAT RenderScalar1() override { return RenderScalarByte / 255.0f; }
	UBOOL RenderFlag8() override { return Normal != nullptr; }
	UBOOL PrepareAuxTexture(FAuxTextureRecord& Out) override;
	void Validate() override;
};

enum { DECAL_SLOTS = 4 };

class UGHX_decal_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_decal_material, URenderedMaterial, 0, Engine)

	// Bit 2 is read by the decal pass; bits 0 and 1 are cleared per batch.
	DWORD DecalFlags;
	UMaterial* decalsTexture[DECAL_SLOTS];
	FLOAT DecalFades[DECAL_SLOTS];
	// The colour channel (0 to 3) each decal texture gives.
	BYTE DecalChannels[DECAL_SLOTS];

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag3() override { return 1; }
	UBOOL RenderFlag4() override { return 1; }
	UBOOL RenderFlag7() override { return 1; }
	UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
};

class UGHX_rvd_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_rvd_material, URenderedMaterial, 0, Engine)

	BYTE RvdBytes[4];
	FLOAT RvdValues[8];
	BYTE RvdMode;
	// Asked for its target flag; when it answers, its second pass runs first.
	UMaterial* SourceMaterial;
	DWORD RvdFlags;
	FLOAT RvdScales[4];

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag3() override { return 1; }
	UBOOL RenderFlag4() override { return 1; }
	UBOOL RenderFlag7() override { return 1; }
	UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
};

class UGHX_skin_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_skin_material, URenderedMaterial, 0, Engine)

	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag3() override { return 1; }
	UBOOL RenderFlag7() override { return 1; }
	UBOOL RenderFlag8() override { return 1; }
	UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
};
