/*
 * Implements the material tree: shaders, combiners and modifiers that refer to other materials,
 * with bitmaps and constant colours as leaves. Questions about size, textures, sub-materials or a
 * plain bitmap equivalent go to the root and pass down its references. Recursive steps go through
 * FMaterialWalk, whose per-thread path refuses null, a material already being visited and
 * excessive depth, so a loop ends instead of recursing for ever. Simple-bitmap flags are filled
 * from the outside in, which lets an inner shader respect an alpha test set by its wrapper.
 */
#include "engine/Render/MaterialClasses.h"

#include "engine/Render/BasicMaterialState.h"
#include "engine/Render/MaterialWalk.h"
#include "engine/Render/Texture.h"

#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "RenderProperties.h"

IMPLEMENT_CLASS(UMaterial)
IMPLEMENT_CLASS(URenderedMaterial)
IMPLEMENT_CLASS(UBitmapMaterial)
IMPLEMENT_CLASS(UProxyBitmapMaterial)
IMPLEMENT_CLASS(UTexCoordMaterial)
IMPLEMENT_CLASS(UShader)
IMPLEMENT_CLASS(UPixelShaderMaterial)
IMPLEMENT_CLASS(UConstantMaterial)
IMPLEMENT_CLASS(UConstantColor)
IMPLEMENT_CLASS(UFadeColor)
IMPLEMENT_CLASS(UERainMaterial)
IMPLEMENT_CLASS(UCombiner)
IMPLEMENT_CLASS(UModifier)
IMPLEMENT_CLASS(UColorModifier)
IMPLEMENT_CLASS(UFinalBlend)
IMPLEMENT_CLASS(UEGlow)
IMPLEMENT_CLASS(UEPixelShader)

namespace
{
	// Joined with & rather than &&, so one failed installation does not keep the later ones from
	// running.
	const UBOOL InstalledMaterialClasses =
		appInstallStaticClassAccessor(TEXT("UMaterial"), &UMaterial::StaticClass) &
		appInstallStaticClassAccessor(TEXT("URenderedMaterial"), &URenderedMaterial::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UBitmapMaterial"), &UBitmapMaterial::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UProxyBitmapMaterial"), &UProxyBitmapMaterial::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UTexCoordMaterial"), &UTexCoordMaterial::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UShader"), &UShader::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UPixelShaderMaterial"), &UPixelShaderMaterial::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UConstantMaterial"), &UConstantMaterial::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UConstantColor"), &UConstantColor::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UFadeColor"), &UFadeColor::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UERainMaterial"), &UERainMaterial::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UCombiner"), &UCombiner::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UModifier"), &UModifier::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UColorModifier"), &UColorModifier::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UFinalBlend"), &UFinalBlend::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UEGlow"), &UEGlow::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UEPixelShader"), &UEPixelShader::StaticClass);

	// A null Sub still gets an entry, so users of the links must expect an empty LinkedMaterial.
	void AddLink(TArray<FMaterialLink>& Links, UMaterial* Sub)
	{
		FMaterialLink& L = Links(Links.Add());
		L.RequiredClass = UMaterial::StaticClass();
		L.LinkedMaterial = Sub;
	}

	INT USizeOf(UMaterial* M)
	{
		FMaterialWalk Walk;
		// Walk stays in scope until the size is computed, which keeps M on the path while its own
		// children are asked. A null or repeated material counts as size 0.
		return Walk.Enter(M) ? M->MaterialUSize() : 0;
	}

	INT VSizeOf(UMaterial* M)
	{
		FMaterialWalk Walk;
		return Walk.Enter(M) ? M->MaterialVSize() : 0;
	}

	UBitmapMaterial* AsBitmap(UMaterial* M) { return Cast<UBitmapMaterial>(M); }

	// The tree's edits are kept for the change recorder; packages have no modified mark to set.
	void NoteTreeChanged(UObject* Object) { Object->NoteModified(); }
}

void appCollectFlaggedTexturesOf(UMaterial* Sub, TArray<UTexture*>& Textures)
{
	// Walk's destructor takes Sub off the path again, so the same material may be visited once
	// more through a different branch; only a repeat on the current path is refused.
	FMaterialWalk Walk;
	if (Walk.Enter(Sub)) Sub->CollectFlaggedTextures(Textures);
}

void appCollectMaterialsOf(UMaterial* Sub, TArray<UMaterial*>& Materials)
{
	FMaterialWalk Walk;
	if (Walk.Enter(Sub)) Sub->CollectMaterials(Materials);
}

// --- UMaterial ---------------------------------------------------------------------

void UMaterial::StaticConstructor()
{
	RENDER_OBJECT(ColorSource, UMaterial);
}

void UMaterial::PostLoad()
{
	UObject::PostLoad();
	// Stored references can form a loop, which is cut here by clearing the reference that closes
	// it.
	appCutMaterialLoops(this);
}

// --- Bitmaps -------------------------------------------------------------------------

UBitmapMaterial::UBitmapMaterial(EInternal X) : URenderedMaterial(X)
{
	AnimReserved0 = 0;
	AnimReserved1 = -1;
}

void UBitmapMaterial::StaticConstructor()
{
	RENDER_BYTE(BitmapFlags);
	RENDER_INT(VClamp);
	RENDER_INT(UClamp);
	RENDER_INT(VSize);
	RENDER_INT(USize);
	RENDER_BYTE(VSizeLog2);
	RENDER_BYTE(USizeLog2);
	RENDER_BYTE(VWrapMode);
	RENDER_BYTE(UWrapMode);
	RENDER_BYTE(Format);
}

UBitmapMaterial* UBitmapMaterial::GetSimpleBitmap(FSimpleBitmapFlags& Flags)
{
	// Flags are only added, so whatever an enclosing material has set survives.
	if (BitmapFlags & BITMAP_Unlit) Flags.Unlit = 1;
	if (BitmapFlags & BITMAP_TwoSided) Flags.TwoSided = 1;
	return this;
}

// --- Size reporters ------------------------------------------------------------------

void UTexCoordMaterial::StaticConstructor() { RENDER_OBJECT(Material, UMaterial); }
INT UTexCoordMaterial::MaterialUSize() { return USizeOf(Material); }
INT UTexCoordMaterial::MaterialVSize() { return VSizeOf(Material); }

// --- UShader ---------------------------------------------------------------------------

void UShader::StaticConstructor()
{
	RENDER_INT(ShaderFlags);
	RENDER_BYTE(OutputBlending);
	RENDER_OBJECT(AuxiliaryMaterial2, UMaterial);
	RENDER_OBJECT(AuxiliaryMaterial1, UMaterial);
	RENDER_OBJECT(SelfIllumination, UMaterial);
	RENDER_OBJECT(SpecularityMask, UMaterial);
	RENDER_OBJECT(Specular, UMaterial);
	RENDER_OBJECT(Opacity, UMaterial);
	RENDER_OBJECT(Diffuse, UMaterial);
}

// Diffuse alone is offered as a link, while the Collect methods below visit seven slots.
void UShader::GetSubMaterialLinks(TArray<FMaterialLink>& Links) { AddLink(Links, Diffuse); }

INT UShader::MaterialUSize()
{
	// A Diffuse that reports 0 still decides; SelfIllumination is asked only when Diffuse is null.
	if (Diffuse) return USizeOf(Diffuse);
	return USizeOf(SelfIllumination);
}

INT UShader::MaterialVSize()
{
	if (Diffuse) return VSizeOf(Diffuse);
	return VSizeOf(SelfIllumination);
}

// Reduces the shader to one bitmap plus flags, or returns null when a single bitmap cannot express
// it. Flags may already have been changed when the final cast yields null, so the result must be
// checked before they are used.
UBitmapMaterial* UShader::GetSimpleBitmap(FSimpleBitmapFlags& Flags)
{
	if (Specular || SpecularityMask || AuxiliaryMaterial1 || AuxiliaryMaterial2) return nullptr;
	// One bitmap has to supply both colour and opacity, so Opacity must be null or the same
	// material as the colour source. Diffuse A with Opacity B is refused; A in both slots passes.
	if (SelfIllumination)
	{
		if (Diffuse) return nullptr;
		if (Opacity && Opacity != SelfIllumination) return nullptr;
	}
	else if (Opacity && Opacity != Diffuse)
		return nullptr;
	// An alpha test set by an enclosing UFinalBlend wins: with its AlphaRef at 200, a masked
	// shader keeps 200 instead of taking 127.
	if (OutputBlending == OB_Masked && !Flags.AlphaTest)
	{
		Flags.AlphaTest = 1;
		Flags.AlphaRef = 127;
	}
	// Bit 0 marks a two-sided shader, the same bit BuildFallbackMaterial sets.
	if (ShaderFlags & 1) Flags.TwoSided = 1;
	if (Opacity && OutputBlending == OB_Normal)
	{
		// Blended opacity also turns on the alpha test, with reference 0 unless a wrapper has
		// already chosen one.
		if (!Flags.AlphaTest)
		{
			Flags.AlphaTest = 1;
			Flags.AlphaRef = 0;
		}
		Flags.Translucent = 1;
	}
	if (SelfIllumination)
	{
		Flags.Unlit = 1;
		return AsBitmap(SelfIllumination);
	}
	return AsBitmap(Diffuse);
}

void UShader::CollectFlaggedTextures(TArray<UTexture*>& Textures)
{
	UMaterial* Subs[] = { Diffuse, Opacity, Specular, SpecularityMask, SelfIllumination, AuxiliaryMaterial1, AuxiliaryMaterial2 };
	// Null slots need no check, since Enter refuses them; one material in two slots is visited
	// twice.
	for (UMaterial* M : Subs) appCollectFlaggedTexturesOf(M, Textures);
}

void UShader::CollectMaterials(TArray<UMaterial*>& Materials)
{
	UMaterial* Subs[] = { Diffuse, Opacity, Specular, SpecularityMask, SelfIllumination, AuxiliaryMaterial1, AuxiliaryMaterial2 };
	for (UMaterial* M : Subs) appCollectMaterialsOf(M, Materials);
}

void UShader::OnPropertiesChanged() { NoteTreeChanged(this); }

// --- UPixelShaderMaterial --------------------------------------------------------------

void UPixelShaderMaterial::StaticConstructor()
{
	RENDER_OBJECT(PixelMaterial4, UMaterial);
	RENDER_OBJECT(PixelMaterial3, UMaterial);
	RENDER_OBJECT(PixelMaterial2, UMaterial);
	RENDER_OBJECT(PixelMaterial1, UMaterial);
}

void UPixelShaderMaterial::GetSubMaterialLinks(TArray<FMaterialLink>& Links) { AddLink(Links, PixelMaterial1); }

INT UPixelShaderMaterial::MaterialUSize()
{
	// The first filled slot of three gives the size; PixelMaterial4 is not consulted, so a
	// material with that slot alone reports 0.
	UMaterial* First = PixelMaterial1 ? PixelMaterial1 : PixelMaterial2 ? PixelMaterial2 : PixelMaterial3;
	return USizeOf(First);
}

INT UPixelShaderMaterial::MaterialVSize()
{
	UMaterial* First = PixelMaterial1 ? PixelMaterial1 : PixelMaterial2 ? PixelMaterial2 : PixelMaterial3;
	return VSizeOf(First);
}

UBitmapMaterial* UPixelShaderMaterial::GetSimpleBitmap(FSimpleBitmapFlags& Flags)
{
	(void)Flags;
	// Only the first slot counts, and the flags stay as the caller left them.
	return AsBitmap(PixelMaterial1);
}

void UPixelShaderMaterial::CollectFlaggedTextures(TArray<UTexture*>& Textures)
{
	UMaterial* Subs[] = { PixelMaterial1, PixelMaterial2, PixelMaterial3, PixelMaterial4 };
	for (UMaterial* M : Subs) appCollectFlaggedTexturesOf(M, Textures);
}

void UPixelShaderMaterial::CollectMaterials(TArray<UMaterial*>& Materials)
{
	UMaterial* Subs[] = { PixelMaterial1, PixelMaterial2, PixelMaterial3, PixelMaterial4 };
	for (UMaterial* M : Subs) appCollectMaterialsOf(M, Materials);
}

void UPixelShaderMaterial::OnPropertiesChanged() { NoteTreeChanged(this); }

// --- Constant colours ------------------------------------------------------------------

void UConstantColor::StaticConstructor() { RENDER_COLOR(Color); }

// Fills the inputs of the basic material from one colour. Each channel is scaled to the range 0 to
// 1, so 51 becomes 0.2; alpha is not passed on.
UBOOL UConstantMaterial::GetBasicMaterialInputs(FBasicMaterialInputs& Out)
{
	const FColor C = GetColor();
	// Diffuse brightness 90 lights at about twice the lights' colour, as the level's light maps are drawn.
	for (RIR_basic_material_state& S : Out.States) S[BMS_DiffuseBrightness] = 90;
	Out.Tint[0] = C.R / 255.f;
	Out.Tint[1] = C.G / 255.f;
	Out.Tint[2] = C.B / 255.f;
	return 1;
}
void UFadeColor::StaticConstructor() { RENDER_COLOR(Color); }

// --- UCombiner ---------------------------------------------------------------------------

void UCombiner::StaticConstructor()
{
	RENDER_INT(AlphaOperation);
	RENDER_OBJECT(Mask, UMaterial);
	RENDER_OBJECT(Material2, UMaterial);
	RENDER_OBJECT(Material1, UMaterial);
	RENDER_INT(CombineOperation);
}

void UCombiner::GetSubMaterialLinks(TArray<FMaterialLink>& Links)
{
	AddLink(Links, Material1);
	AddLink(Links, Material2);
	AddLink(Links, Mask);
}

INT UCombiner::MaterialUSize()
{
	// Each axis takes its larger input on its own, so 256x64 combined with 128x512 reports
	// 256x512. Mask has no say in the size.
	const INT A = USizeOf(Material1), B = USizeOf(Material2);
	const INT Larger = A > B ? A : B;
	return Larger > 0 ? Larger : 0;
}

INT UCombiner::MaterialVSize()
{
	const INT A = VSizeOf(Material1), B = VSizeOf(Material2);
	const INT Larger = A > B ? A : B;
	return Larger > 0 ? Larger : 0;
}

void UCombiner::CollectFlaggedTextures(TArray<UTexture*>& Textures)
{
	appCollectFlaggedTexturesOf(Material1, Textures);
	appCollectFlaggedTexturesOf(Material2, Textures);
	appCollectFlaggedTexturesOf(Mask, Textures);
}

void UCombiner::CollectMaterials(TArray<UMaterial*>& Materials)
{
	appCollectMaterialsOf(Material1, Materials);
	appCollectMaterialsOf(Material2, Materials);
	appCollectMaterialsOf(Mask, Materials);
}

void UCombiner::OnPropertiesChanged() { NoteTreeChanged(this); }

// --- Modifiers -----------------------------------------------------------------------------

void UModifier::StaticConstructor() { RENDER_OBJECT(Material, UMaterial); }
void UModifier::GetSubMaterialLinks(TArray<FMaterialLink>& Links) { AddLink(Links, Material); }
INT UModifier::MaterialUSize() { return USizeOf(Material); }
INT UModifier::MaterialVSize() { return VSizeOf(Material); }

UBitmapMaterial* UModifier::GetSimpleBitmap(FSimpleBitmapFlags& Flags)
{
	// Walk must outlive the nested call, or a modifier chain that returns to itself would recurse
	// without end.
	FMaterialWalk Walk;
	return Walk.Enter(Material) ? Material->GetSimpleBitmap(Flags) : nullptr;
}

void UModifier::CollectFlaggedTextures(TArray<UTexture*>& Textures) { appCollectFlaggedTexturesOf(Material, Textures); }
void UModifier::CollectMaterials(TArray<UMaterial*>& Materials) { appCollectMaterialsOf(Material, Materials); }
void UModifier::OnPropertiesChanged() { NoteTreeChanged(this); }

void UFinalBlend::StaticConstructor()
{
	RENDER_BYTE(AlphaRef);
	RENDER_BYTE(BlendFlags);
	RENDER_BYTE(FinalByte);
	RENDER_INT(FinalFlags);
	RENDER_BYTE(BlendMode);
}

UBitmapMaterial* UFinalBlend::GetSimpleBitmap(FSimpleBitmapFlags& Flags)
{
	// These flags are set before the wrapped material is asked, so that a shader inside can see
	// the alpha test and leave AlphaRef alone. A nested UFinalBlend with its own alpha test
	// replaces AlphaRef.
	if (BlendFlags & FINALBLEND_TwoSided) Flags.TwoSided = 1;
	if (BlendFlags & FINALBLEND_AlphaTest)
	{
		Flags.AlphaTest = 1;
		Flags.AlphaRef = AlphaRef;
	}
	return UModifier::GetSimpleBitmap(Flags);
}

void UEGlow::StaticConstructor()
{
	RENDER_INT(GlowFlags);
	RENDER_OBJECT(GlowMaterial, UMaterial);
}

UBitmapMaterial* UEGlow::GetSimpleBitmap(FSimpleBitmapFlags& Flags)
{
	if (GlowFlags & 1) Flags.Unlit = 1;
	Flags.Glow = 1;
	return UModifier::GetSimpleBitmap(Flags);
}

// Replaces the inherited walk: GlowMaterial is visited and Material is not.
void UEGlow::CollectFlaggedTextures(TArray<UTexture*>& Textures) { appCollectFlaggedTexturesOf(GlowMaterial, Textures); }
void UEGlow::CollectMaterials(TArray<UMaterial*>& Materials) { appCollectMaterialsOf(GlowMaterial, Materials); }

// Takes over the format, wrap modes and size of the device texture. With null only the pointer is
// cleared, and the last known values stay.
void UProxyBitmapMaterial::SetTextureInterface(FDeviceBaseTexture* Texture)
{
	TextureInterface = Texture;
	if (!Texture) return;
	Format = Texture->GetFormat();
	UWrapMode = Texture->GetUWrapMode();
	VWrapMode = Texture->GetVWrapMode();
	USize = UClamp = Texture->GetWidth();
	VSize = VClamp = Texture->GetHeight();
	// Rounded up for sizes that are not powers of two: a width of 300 gives 9, as 2 to the 9th is
	// 512.
	USizeLog2 = appCeilLogTwo(USize);
	VSizeLog2 = appCeilLogTwo(VSize);
}
