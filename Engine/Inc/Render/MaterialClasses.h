// The classic material tree: bitmaps and constant colours at the leaves,
// shaders and combiners that mix sub-materials, and modifiers that wrap one
// material. Each class answers the slots of UMaterial that it changes.
#pragma once

#include "engine/Render/Material.h"
#include "core/Math/Color.h"

struct FDeviceBaseTexture;
class UViewport;

// Materials the game's own shader classes and the device draw directly.
class URenderedMaterial : public UMaterial
{
	DECLARE_CLASS(URenderedMaterial, UMaterial, CLASS_Abstract, Engine)
};

// Bit values of UBitmapMaterial::BitmapFlags.
enum EBitmapFlags : BYTE
{
	BITMAP_TwoSided = 0x01,
	BITMAP_Unlit = 0x02,
	BITMAP_NoStreaming = 0x04,
};

// A material that is one image: its size, format and address modes.
class UBitmapMaterial : public URenderedMaterial
{
	DECLARE_BASE_CLASS(UBitmapMaterial, URenderedMaterial, CLASS_Abstract, Engine)

	BYTE Format;
	BYTE UWrapMode;
	BYTE VWrapMode;
	BYTE USizeLog2;
	BYTE VSizeLog2;
	INT USize;
	INT VSize;
	INT UClamp;
	INT VClamp;
	INT AnimReserved0;
	// Decreased each time a procedural render into the bitmap ends.
	INT AnimReserved1;
	BYTE BitmapFlags;

	explicit UBitmapMaterial(EInternal X);
	~UBitmapMaterial() override { DestroyOnce(); }
	void StaticConstructor();

	INT MaterialUSize() override { return USize; }
	INT MaterialVSize() override { return VSize; }
	UBitmapMaterial* GetSimpleBitmap(FSimpleBitmapFlags& Flags) override;

	// The device record the bitmap is drawn from.
	virtual FDeviceBaseTexture* GetRenderInterface() { return nullptr; }
	// The bitmap to draw at Time in Viewport (none outside a view): the object itself unless it animates.
	virtual UBitmapMaterial* Get(DOUBLE Time, UViewport* Viewport, INT Extra) { (void)Time; (void)Viewport; (void)Extra; return this; }
	virtual UBOOL IsAnimated() { return 0; }
};

// A bitmap standing for a device texture record that a texture binding set.
class UProxyBitmapMaterial : public UBitmapMaterial
{
	DECLARE_CLASS(UProxyBitmapMaterial, UBitmapMaterial, 0, Engine)

	FDeviceBaseTexture* TextureInterface = nullptr;

	FDeviceBaseTexture* GetRenderInterface() override { return TextureInterface; }
	// Binds Texture (none unbinds) and takes its format, clamp modes and sizes.
	void SetTextureInterface(FDeviceBaseTexture* Texture);
};

// Reports the size of the material it names.
class UTexCoordMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UTexCoordMaterial, URenderedMaterial, 0, Engine)

	UMaterial* Material;
	INT Reserved;

	void StaticConstructor();
	INT MaterialUSize() override;
	INT MaterialVSize() override;
};

enum EOutputBlending : BYTE
{
	OB_Normal = 0,
	OB_Masked = 1,
	OB_Modulate = 2,
	OB_Translucent = 3,
};

// The classic layered shader.
class UShader : public URenderedMaterial
{
	DECLARE_CLASS(UShader, URenderedMaterial, 0, Engine)

	UMaterial* Diffuse;
	UMaterial* Opacity;
	UMaterial* Specular;
	UMaterial* SpecularityMask;
	UMaterial* SelfIllumination;
	UMaterial* AuxiliaryMaterial1;
	UMaterial* AuxiliaryMaterial2;
	BYTE OutputBlending;
	// Bit 0: two-sided.
	DWORD ShaderFlags;

	void StaticConstructor();
	void GetSubMaterialLinks(TArray<FMaterialLink>& Links) override;
	INT MaterialUSize() override;
	INT MaterialVSize() override;
	UBitmapMaterial* GetSimpleBitmap(FSimpleBitmapFlags& Flags) override;
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override;
	void CollectMaterials(TArray<UMaterial*>& Materials) override;
	void OnPropertiesChanged() override;
};

class UPixelShaderMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UPixelShaderMaterial, URenderedMaterial, 0, Engine)

	UMaterial* PixelMaterial1;
	UMaterial* PixelMaterial2;
	UMaterial* PixelMaterial3;
	UMaterial* PixelMaterial4;

	void StaticConstructor();
	void GetSubMaterialLinks(TArray<FMaterialLink>& Links) override;
	INT MaterialUSize() override;
	INT MaterialVSize() override;
	UBitmapMaterial* GetSimpleBitmap(FSimpleBitmapFlags& Flags) override;
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override;
	void CollectMaterials(TArray<UMaterial*>& Materials) override;
	void OnPropertiesChanged() override;
};

// A material of one colour.
class UConstantMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UConstantMaterial, URenderedMaterial, CLASS_Abstract, Engine)

	virtual FColor GetColor() { return FColor(0, 0, 0, 0); }
	// A constant colour draws lit as a white diffuse tinted by its colour over the level's default texture.
	UBOOL GetBasicMaterialInputs(FBasicMaterialInputs& Out) override;
};

class UConstantColor : public UConstantMaterial
{
	DECLARE_CLASS(UConstantColor, UConstantMaterial, 0, Engine)

	FColor Color;

	void StaticConstructor();
	FColor GetColor() override { return Color; }
};

class UFadeColor : public UConstantMaterial
{
	DECLARE_CLASS(UFadeColor, UConstantMaterial, 0, Engine)

	FColor Color;

	void StaticConstructor();
	FColor GetColor() override { return Color; }
};

// The rain material: drawn by the scene's rain code, no native answers of its own.
class UERainMaterial : public URenderedMaterial
{
	DECLARE_CLASS(UERainMaterial, URenderedMaterial, 0, Engine)
};

// Mixes two materials through a mask.
class UCombiner : public UMaterial
{
	DECLARE_CLASS(UCombiner, UMaterial, 0, Engine)

	INT CombineOperation;
	UMaterial* Material1;
	UMaterial* Material2;
	UMaterial* Mask;
	INT AlphaOperation;

	void StaticConstructor();
	void GetSubMaterialLinks(TArray<FMaterialLink>& Links) override;
	INT MaterialUSize() override;
	INT MaterialVSize() override;
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override;
	void CollectMaterials(TArray<UMaterial*>& Materials) override;
	void OnPropertiesChanged() override;
};

// Wraps exactly one material and changes how it is drawn.
class UModifier : public UMaterial
{
	DECLARE_CLASS(UModifier, UMaterial, 0, Engine)

	UMaterial* Material;

	void StaticConstructor();
	void GetSubMaterialLinks(TArray<FMaterialLink>& Links) override;
	INT MaterialUSize() override;
	INT MaterialVSize() override;
	UBitmapMaterial* GetSimpleBitmap(FSimpleBitmapFlags& Flags) override;
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override;
	void CollectMaterials(TArray<UMaterial*>& Materials) override;
	void OnPropertiesChanged() override;
};

class UColorModifier : public UModifier
{
	DECLARE_CLASS(UColorModifier, UModifier, 0, Engine)
};

// Bit values of UFinalBlend::BlendFlags.
enum EFinalBlendFlags : BYTE
{
	FINALBLEND_AlphaTest = 0x01,
	FINALBLEND_TwoSided = 0x02,
};

class UFinalBlend : public UModifier
{
	DECLARE_CLASS(UFinalBlend, UModifier, 0, Engine)

	BYTE BlendMode;
	DWORD FinalFlags;
	BYTE FinalByte;
	BYTE BlendFlags;
	BYTE AlphaRef;

	void StaticConstructor();
	UBitmapMaterial* GetSimpleBitmap(FSimpleBitmapFlags& Flags) override;
};

class UEGlow : public UModifier
{
	DECLARE_CLASS(UEGlow, UModifier, 0, Engine)

	UMaterial* GlowMaterial;
	// Bit 0: the material reports itself unlit.
	DWORD GlowFlags;

	void StaticConstructor();
	UBitmapMaterial* GetSimpleBitmap(FSimpleBitmapFlags& Flags) override;
	// The glow material alone is walked, not the wrapped one.
	void CollectFlaggedTextures(TArray<UTexture*>& Textures) override;
	void CollectMaterials(TArray<UMaterial*>& Materials) override;
};

class UEPixelShader : public UModifier
{
	DECLARE_CLASS(UEPixelShader, UModifier, 0, Engine)
};
