// The material tree: each class's size, link and simple-bitmap answers, the
// collection walks, the searches under modifier chains and the fallback shaders.
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/MaterialSearch.h"
#include "engine/Render/TexModifiers.h"
#include "engine/Render/Texture.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

using rendertest::Make;

namespace
{
	// Builds small material trees by hand and checks what their roots answer about size, links,
	// simple bitmap and leaves. Most tests are tables in which a row names a tree and the answers
	// it should give, with Bitmap supplying textures told apart by pointer or size. The fallback
	// tests go the other way: they start from one texture and check the shader that
	// BuildFallbackMaterial makes or finds for it, which depends on object names and so needs a
	// fresh package per test. The last test binds a stand-alone device texture to a proxy bitmap.
	UTexture* Bitmap(INT U, INT V, const TCHAR* Name = nullptr)
	{
		UTexture* T = Make<UTexture>(Name);
		T->USize = U;
		T->VSize = V;
		return T;
	}
}

// A material without a size of its own asks a sub-material, and the order of asking matters.
// ByDiffuse holds a larger self-illumination yet answers 64 by 32, because the diffuse comes
// first. Pixel has its first slot empty, so the second one answers; the fourth is never asked,
// which is why PixelFourOnly gives 0 by 0. Nothing to ask means 0, so callers must be ready for a
// zero size.
TEST(MaterialTree, SizesComeFromTheRightSubMaterial)
{
	UTexture* Small = Bitmap(64, 32);
	UTexture* Large = Bitmap(128, 256);
	UCombiner* Combiner = Make<UCombiner>();
	UCombiner* EmptyCombiner = Make<UCombiner>();
	Combiner->Material1 = Small;
	Combiner->Material2 = Large;
	UShader* ByDiffuse = Make<UShader>();
	ByDiffuse->Diffuse = Small;
	ByDiffuse->SelfIllumination = Large;
	UShader* BySelfIllum = Make<UShader>();
	BySelfIllum->SelfIllumination = Large;
	UPixelShaderMaterial* Pixel = Make<UPixelShaderMaterial>();
	Pixel->PixelMaterial2 = Large;
	Pixel->PixelMaterial4 = Small;
	UPixelShaderMaterial* PixelFourOnly = Make<UPixelShaderMaterial>();
	PixelFourOnly->PixelMaterial4 = Small;
	UTexPanner* Panner = Make<UTexPanner>();
	Panner->Material = Small;
	UTexCoordMaterial* Coords = Make<UTexCoordMaterial>();
	Coords->Material = Large;
	const struct { const char* What; UMaterial* M; INT U, V; } Cases[] = {
		{"combiner takes the larger", Combiner, 128, 256},
		{"combiner without materials", EmptyCombiner, 0, 0},
		{"shader diffuse first", ByDiffuse, 64, 32},
		{"shader self-illumination", BySelfIllum, 128, 256},
		{"empty shader", Make<UShader>(), 0, 0},
		{"pixel shader first set of 1-3", Pixel, 128, 256},
		{"pixel shader ignores the fourth", PixelFourOnly, 0, 0},
		{"modifier", Panner, 64, 32},
		{"modifier without material", Make<UFinalBlend>(), 0, 0},
		{"texture-coordinate material", Coords, 128, 256},
		{"constant colour", Make<UConstantColor>(), 0, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		EXPECT_EQ(C.M->MaterialUSize(), C.U);
		EXPECT_EQ(C.M->MaterialVSize(), C.V);
	}
}

// A combiner lists its three slots in the order Material1, Material2, Mask and keeps an empty slot
// as a null link, so code that follows links must expect null and may rely on the position.
TEST(MaterialTree, SubMaterialLinks)
{
	UTexture* A = Bitmap(1, 1);
	UTexture* B = Bitmap(1, 1);
	UCombiner* Combiner = Make<UCombiner>();
	Combiner->Material1 = A;
	Combiner->Mask = B;
	TArray<FMaterialLink> Links;
	Combiner->GetSubMaterialLinks(Links);
	ASSERT_EQ(Links.Num(), 3);
	EXPECT_EQ(Links(0).LinkedMaterial, A);
	EXPECT_EQ(Links(1).LinkedMaterial, nullptr);
	EXPECT_EQ(Links(2).LinkedMaterial, B);
	EXPECT_EQ(Links(0).RequiredClass, UMaterial::StaticClass());

	UShader* Shader = Make<UShader>();
	Shader->Opacity = A;
	TArray<FMaterialLink> ShaderLinks;
	Shader->GetSubMaterialLinks(ShaderLinks);
	// Opacity is set and still does not show up: the shader's single link belongs to another slot,
	// which is empty here.
	ASSERT_EQ(ShaderLinks.Num(), 1);
	EXPECT_EQ(ShaderLinks(0).LinkedMaterial, nullptr);

	TArray<FMaterialLink> None;
	A->GetSubMaterialLinks(None);
	EXPECT_EQ(None.Num(), 0);
}

// A shader counts as a simple bitmap when one texture can stand for it: the diffuse, or the
// self-illumination if there is no diffuse. Opacity may be empty or that same texture, and a
// specular rules it out. A null result leaves all the flags clear in these rows. Self-illumination
// brings Unlit, ShaderFlags 1 brings TwoSided, and opacity brings the alpha test, with reference
// 127 for OB_Masked, and 0 plus Translucent for OB_Normal.
TEST(MaterialTree, SimpleBitmapOfShaders)
{
	UTexture* Tex = Bitmap(16, 16);
	UTexture* Other = Bitmap(16, 16);
	struct FCase
	{
		const char* What;
		UMaterial *Diffuse, *Opacity, *Specular, *SelfIllum;
		BYTE Blending;
		DWORD Flags;
		UBOOL PriorAlphaTest;
		UBitmapMaterial* Result;
		UBOOL AlphaTest;
		BYTE AlphaRef;
		UBOOL Translucent, TwoSided, Unlit;
	};
	const FCase Cases[] = {
		{"opacity same as diffuse, normal", Tex, Tex, nullptr, nullptr, OB_Normal, 0, 0, Tex, 1, 0, 1, 0, 0},
		{"masked", Tex, Tex, nullptr, nullptr, OB_Masked, 0, 0, Tex, 1, 127, 0, 0, 0},
		{"earlier alpha test stands", Tex, Tex, nullptr, nullptr, OB_Masked, 0, 1, Tex, 1, 9, 0, 0, 0},
		{"specular set", Tex, nullptr, Other, nullptr, OB_Normal, 0, 0, nullptr, 0, 0, 0, 0, 0},
		{"opacity differs from diffuse", Tex, Other, nullptr, nullptr, OB_Normal, 0, 0, nullptr, 0, 0, 0, 0, 0},
		{"self-illumination with diffuse", Tex, nullptr, nullptr, Other, OB_Normal, 0, 0, nullptr, 0, 0, 0, 0, 0},
		{"self-illumination alone is unlit", nullptr, nullptr, nullptr, Other, OB_Normal, 1, 0, Other, 0, 0, 0, 1, 1},
		{"self-illumination with its own opacity", nullptr, Other, nullptr, Other, OB_Normal, 0, 0, Other, 1, 0, 1, 0, 1},
		{"self-illumination with another opacity", nullptr, Tex, nullptr, Other, OB_Normal, 0, 0, nullptr, 0, 0, 0, 0, 0},
		{"diffuse that is no bitmap", Make<UConstantColor>(), nullptr, nullptr, nullptr, OB_Normal, 0, 0, nullptr, 0, 0, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		UShader* S = Make<UShader>();
		S->Diffuse = C.Diffuse;
		S->Opacity = C.Opacity;
		S->Specular = C.Specular;
		S->SelfIllumination = C.SelfIllum;
		S->OutputBlending = C.Blending;
		S->ShaderFlags = C.Flags;
		// Made anew for each row, because GetSimpleBitmap builds on what the caller passes in.
		FSimpleBitmapFlags F;
		// An outer material may already have set the alpha test. The 9 differs from the 127 that
		// OB_Masked would write, so an overwritten reference shows.
		if (C.PriorAlphaTest)
		{
			F.AlphaTest = 1;
			F.AlphaRef = 9;
		}
		EXPECT_EQ(S->GetSimpleBitmap(F), C.Result);
		EXPECT_EQ(F.AlphaTest, C.AlphaTest);
		EXPECT_EQ(F.AlphaRef, C.AlphaRef);
		EXPECT_EQ(F.Translucent, C.Translucent);
		EXPECT_EQ(F.TwoSided, C.TwoSided);
		EXPECT_EQ(F.Unlit, C.Unlit);
	}
}

// Modifiers add their own flags and pass the question on to the material they wrap. The rotator
// over the glow therefore answers just as the glow does, and the glow without a material returns
// null but still sets Glow: flags can be set even when there is no bitmap.
TEST(MaterialTree, SimpleBitmapThroughModifiersAndBitmaps)
{
	UTexture* Tex = Bitmap(16, 16);
	Tex->BitmapFlags = BITMAP_TwoSided | BITMAP_Unlit;
	UTexture* Masked = Bitmap(16, 16);
	Masked->TextureFlags = TF_AlphaMasked;
	UTexture* Blended = Bitmap(16, 16);
	// Carries both alpha flags on purpose. The expected reference is 0 and not 127, so
	// TF_AlphaBlended wins over TF_AlphaMasked.
	Blended->TextureFlags = TF_AlphaBlended | TF_AlphaMasked;
	UProxyBitmapMaterial* Proxy = Make<UProxyBitmapMaterial>();
	// Asked directly, the proxy reports both flags; asked through the pixel shader below, it must
	// report neither.
	Proxy->BitmapFlags = BITMAP_TwoSided | BITMAP_Unlit;

	UFinalBlend* Final = Make<UFinalBlend>();
	Final->Material = Masked;
	Final->BlendFlags = FINALBLEND_AlphaTest | FINALBLEND_TwoSided;
	Final->AlphaRef = 50;
	UEGlow* Glow = Make<UEGlow>();
	Glow->GlowFlags = 1;
	Glow->Material = Blended;
	UEGlow* EmptyGlow = Make<UEGlow>();
	UTexRotator* Rotator = Make<UTexRotator>();
	Rotator->Material = Glow;
	UPixelShaderMaterial* Pixel = Make<UPixelShaderMaterial>();
	Pixel->PixelMaterial1 = Proxy;

	struct FCase
	{
		const char* What;
		UMaterial* M;
		UBitmapMaterial* Result;
		UBOOL Glow, Unlit, TwoSided, AlphaTest;
		BYTE AlphaRef;
	};
	const FCase Cases[] = {
		// A texture leaves the bitmap flags to plain bitmaps.
		{"texture", Tex, Tex, 0, 0, 0, 0, 0},
		{"proxy bitmap", Proxy, Proxy, 0, 1, 1, 0, 0},
		{"masked texture", Masked, Masked, 0, 0, 0, 1, 127},
		{"blended texture", Blended, Blended, 0, 0, 0, 1, 0},
		// The final blend's test is set first, so the texture's does not override it.
		{"final blend", Final, Masked, 0, 0, 1, 1, 50},
		{"glow", Glow, Blended, 1, 1, 0, 1, 0},
		{"glow without material", EmptyGlow, nullptr, 1, 0, 0, 0, 0},
		{"rotator over glow", Rotator, Blended, 1, 1, 0, 1, 0},
		{"pixel shader sets no flags", Pixel, Proxy, 0, 0, 0, 0, 0},
		{"constant colour", Make<UConstantColor>(), nullptr, 0, 0, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FSimpleBitmapFlags F;
		EXPECT_EQ(C.M->GetSimpleBitmap(F), C.Result);
		EXPECT_EQ(F.Glow, C.Glow);
		EXPECT_EQ(F.Unlit, C.Unlit);
		EXPECT_EQ(F.TwoSided, C.TwoSided);
		EXPECT_EQ(F.AlphaTest, C.AlphaTest);
		EXPECT_EQ(F.AlphaRef, C.AlphaRef);
	}
}

// The walks check the caller's array before adding. Tex fills two slots of the shader but is
// listed once, and the constant colour, a leaf that lists itself, stays single even when a second
// walk uses the same array.
TEST(MaterialTree, CollectionWalksListLeavesOnce)
{
	UTexture* Tex = Bitmap(8, 8);
	UTexture* Streamed = Bitmap(8, 8);
	Streamed->TextureFlags = TF_Streamable;
	UShader* Shader = Make<UShader>();
	Shader->Diffuse = Tex;
	Shader->Opacity = Tex;
	TArray<UMaterial*> Materials;
	Shader->CollectMaterials(Materials);
	ASSERT_EQ(Materials.Num(), 1);
	EXPECT_EQ(Materials(0), Tex);

	// A glow walks only its glow material; the wrapped one is not collected.
	UEGlow* Glow = Make<UEGlow>();
	Glow->Material = Tex;
	Glow->GlowMaterial = Streamed;
	TArray<UMaterial*> GlowMaterials;
	Glow->CollectMaterials(GlowMaterials);
	ASSERT_EQ(GlowMaterials.Num(), 1);
	EXPECT_EQ(GlowMaterials(0), Streamed);

	UCombiner* Combiner = Make<UCombiner>();
	Combiner->Material1 = Tex;
	Combiner->Material2 = Glow;
	Combiner->Mask = Streamed;
	TArray<UTexture*> Flagged;
	Combiner->CollectFlaggedTextures(Flagged);
	// Streamed is reached twice, through the glow's GlowMaterial and as the mask, and listed once.
	// Tex is reached as well but lacks the flag.
	ASSERT_EQ(Flagged.Num(), 1);
	EXPECT_EQ(Flagged(0), Streamed);

	UConstantColor* Colour = Make<UConstantColor>();
	TArray<UMaterial*> Leaves;
	Colour->CollectMaterials(Leaves);
	Colour->CollectMaterials(Leaves);
	EXPECT_EQ(Leaves.Num(), 1);
}

// Final wraps Panner, which wraps Glow, which wraps Tex. Both searches go down such a chain and
// count the starting material itself as a possible answer. They stop at anything that is neither a
// modifier nor a match, so a shader hides its diffuse texture from them.
TEST(MaterialTree, SearchesUnderModifierChains)
{
	UTexture* Tex = Bitmap(8, 8);
	UEGlow* Glow = Make<UEGlow>();
	Glow->Material = Tex;
	UTexPanner* Panner = Make<UTexPanner>();
	Panner->Material = Glow;
	UFinalBlend* Final = Make<UFinalBlend>();
	Final->Material = Panner;
	UShader* Shader = Make<UShader>();
	Shader->Diffuse = Tex;
	UFinalBlend* OverShader = Make<UFinalBlend>();
	OverShader->Material = Shader;

	EXPECT_EQ(FindGlowModifier(Final), Glow);
	EXPECT_EQ(FindGlowModifier(Glow), Glow);
	EXPECT_EQ(FindGlowModifier(Tex), nullptr);
	EXPECT_EQ(FindGlowModifier(OverShader), nullptr);
	EXPECT_EQ(FindBitmapUnderModifiers(Final), Tex);
	EXPECT_EQ(FindBitmapUnderModifiers(Tex), Tex);
	EXPECT_EQ(FindBitmapUnderModifiers(OverShader), nullptr);
	EXPECT_EQ(FindBitmapUnderModifiers(Shader), nullptr);
	EXPECT_EQ(FindBitmapUnderModifiers(nullptr), nullptr);
}

TEST(MaterialTree, ConstantColours)
{
	UConstantColor* C = Make<UConstantColor>();
	C->Color = FColor(1, 2, 3, 4);
	UFadeColor* F = Make<UFadeColor>();
	F->Color = FColor(9, 8, 7, 6);
	EXPECT_EQ(C->GetColor(), FColor(1, 2, 3, 4));
	EXPECT_EQ(F->GetColor(), FColor(9, 8, 7, 6));
	// The qualified name bypasses the override and reaches the base class's own answer, a colour
	// of all zeros.
	EXPECT_EQ(static_cast<UConstantMaterial*>(C)->UConstantMaterial::GetColor(), FColor(0, 0, 0, 0));
}

TEST(MaterialTree, AbstractClassesAndBaseAnswers)
{
	enginetest::StartObjectSystem();
	EXPECT_TRUE(UMaterial::StaticClass()->ClassFlags & CLASS_Abstract);
	EXPECT_TRUE(UBitmapMaterial::StaticClass()->ClassFlags & CLASS_Abstract);
	EXPECT_FALSE(UShader::StaticClass()->ClassFlags & CLASS_Abstract);
	EXPECT_EQ(UTexture::StaticClass()->GetSuperClass(), UBitmapMaterial::StaticClass());
	EXPECT_EQ(UEGlow::StaticClass()->GetSuperClass(), UModifier::StaticClass());
	UShader* S = Make<UShader>();
	EXPECT_TRUE(S->RenderFlag5());
	EXPECT_FALSE(S->RenderFlag4());
	EXPECT_FALSE(S->IsRenderable());
	// Given a value beforehand so that a refusal which still wrote to it would be noticed.
	DWORD Word = 7;
	EXPECT_FALSE(S->GetSharedPassValue(Word));
	EXPECT_EQ(Word, 7u);
}

namespace
{
	// Gives each test its own package and source texture. BuildFallbackMaterial hands back an
	// existing shader when asked again, so a package shared between tests could let one of them
	// receive what another had made.
	struct FallbackTest : ::testing::Test
	{
		UPackage* Outer = nullptr;
		UTexture* Rock = nullptr;
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			// Static, so it goes on counting from test to test. It is raised while the package is
			// named, so FallbackPkg0 holds Rock1.
			static INT Serial = 0;
			Outer = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("FallbackPkg%i"), Serial++));
			Rock = rendertest::Make<UTexture>(*FString::Printf(TEXT("Rock%i"), Serial), Outer);
		}
		// The expected shader name, such as Rock1_Alpha, taken from the texture's actual name.
		FString Named(const TCHAR* Suffix) { return FString(Rock->GetName()) + Suffix; }
	};
}

// One rule decides the suffix, the slots and the blending, and 0x100 adds TwoSided to the name and
// sets ShaderFlags to 1. Where two rules could apply, one wins: 0x400000 beats 0x1000, giving
// _Unlit without an opacity, and 0x40 beats 0x4, giving _Modulated. Since the suffix tells the
// variants apart, all seven can sit beside each other in the same package.
TEST_F(FallbackTest, RulesByPolygonFlags)
{
	const struct { DWORD Flags; const TCHAR* Suffix; UBOOL Diffuse, Opacity, SelfIllum; BYTE Blending; DWORD ShaderFlags; } Cases[] = {
		{0x1100, TEXT("_AlphaTwoSided"), 1, 1, 0, OB_Normal, 1},
		{0x1000, TEXT("_Alpha"), 1, 1, 0, OB_Normal, 0},
		{0x100, TEXT("_TwoTwoSided"), 1, 0, 0, OB_Normal, 1},
		{0x400000 | 0x1000, TEXT("_Unlit"), 0, 0, 1, OB_Normal, 0},
		{0x2, TEXT("_Masked"), 1, 1, 0, OB_Masked, 0},
		{0x40 | 0x4, TEXT("_Modulated"), 1, 0, 0, OB_Modulate, 0},
		{0x4 | 0x100, TEXT("_TranslucentTwoSided"), 1, 0, 0, OB_Translucent, 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Flags);
		UMaterial* Result = BuildFallbackMaterial(Rock, C.Flags);
		UShader* S = Cast<UShader>(Result);
		ASSERT_NE(S, nullptr);
		EXPECT_STREQ(enginetest::Narrow(S->GetName()).c_str(), enginetest::Narrow(*Named(C.Suffix)).c_str());
		EXPECT_EQ(S->GetOuter(), Outer);
		EXPECT_EQ(S->Diffuse, C.Diffuse ? Rock : nullptr);
		EXPECT_EQ(S->Opacity, C.Opacity ? Rock : nullptr);
		EXPECT_EQ(S->SelfIllumination, C.SelfIllum ? Rock : nullptr);
		EXPECT_EQ(S->OutputBlending, C.Blending);
		EXPECT_EQ(S->ShaderFlags, C.ShaderFlags);
		// Both bits have to be set; other flags on the object are ignored.
		EXPECT_EQ(S->GetFlags() & 0x80004u, 0x80004u);
		// Asked again, the same object comes back.
		EXPECT_EQ(BuildFallbackMaterial(Rock, C.Flags), Result);
	}
	// With no flags and no environment map there is nothing to wrap, so the texture itself comes
	// back and no shader is made.
	EXPECT_EQ(BuildFallbackMaterial(Rock, 0), Rock);
}

// An environment map changes the outcome even for flags 0, which now give a _Shiny shader instead
// of the bare texture. The texture's role moves with the flags: with 0x1000 it is the opacity and
// there is no specularity mask, without it the mask and there is no opacity.
TEST_F(FallbackTest, ShinyShadersFromTheEnvironmentMap)
{
	// A second package, so that the check on EnvMap's outer can tell whether it was put beside the
	// environment texture or beside Rock.
	UPackage* EnvOuter = UObject::CreatePackage(nullptr, *(FString(Outer->GetName()) + TEXT("Env")));
	UTexture* Env = rendertest::Make<UTexture>(*Named(TEXT("Env")), EnvOuter);
	Rock->EnvironmentMap = Env;
	Rock->EnvironmentMapType = 0;

	UShader* Alpha = Cast<UShader>(BuildFallbackMaterial(Rock, 0x1000));
	ASSERT_NE(Alpha, nullptr);
	EXPECT_STREQ(enginetest::Narrow(Alpha->GetName()).c_str(), enginetest::Narrow(*Named(TEXT("_ConstShiny_Alpha"))).c_str());
	EXPECT_EQ(Alpha->Opacity, Rock);
	EXPECT_EQ(Alpha->SpecularityMask, nullptr);
	EXPECT_EQ(Alpha->Diffuse, Rock);
	UTexEnvMap* EnvMap = Cast<UTexEnvMap>(Alpha->Specular);
	ASSERT_NE(EnvMap, nullptr);
	EXPECT_EQ(EnvMap->GetOuter(), EnvOuter);
	EXPECT_EQ(EnvMap->Material, Env);
	// An EnvironmentMapType of 0 on the texture comes out as 1 here, so the two fields do not
	// share their numbering.
	EXPECT_EQ(EnvMap->EnvMapType, 1);

	UShader* Plain = Cast<UShader>(BuildFallbackMaterial(Rock, 0));
	ASSERT_NE(Plain, nullptr);
	EXPECT_STREQ(enginetest::Narrow(Plain->GetName()).c_str(), enginetest::Narrow(*Named(TEXT("_Shiny"))).c_str());
	EXPECT_EQ(Plain->SpecularityMask, Rock);
	EXPECT_EQ(Plain->Opacity, nullptr);
	// The environment map is found again, not made twice.
	EXPECT_EQ(Plain->Specular, EnvMap);
	EXPECT_EQ(BuildFallbackMaterial(Rock, 0), Plain);
}

namespace
{
	// A device texture of a given size, format and clamp modes.
	struct FSizedDeviceTexture : FDeviceBaseTexture
	{
		INT Width, Height;
		FSizedDeviceTexture(INT W, INT H) : Width(W), Height(H) {}
		INT GetRevision() override { return 1; }
		INT GetWidth() override { return Width; }
		INT GetHeight() override { return Height; }
		INT GetFirstMip() override { return 0; }
		INT GetNumMips() override { return 1; }
		BYTE GetFormat() override { return TEXFMT_RGBA8; }
		// The two axes answer differently so that a mix-up of U and V is caught.
		BYTE GetUWrapMode() override { return 1; }
		BYTE GetVWrapMode() override { return 2; }
	};
}

// The bit counts are the base-two logarithm rounded up: 256 gives 8, 100 gives 7 because 64 is too
// small and 128 is enough, and 3 gives 2. Sizes 1 and 0 both give 0, so a bit count of 0 does not
// prove that there is a texel.
TEST(ProxyBitmapMaterialTest, BindingATextureTakesItsFormatClampModesSizesAndBitCounts)
{
	UProxyBitmapMaterial* Proxy = rendertest::Make<UProxyBitmapMaterial>();
	struct FCase { INT Width, Height; BYTE UBits, VBits; } const Cases[] = { { 256, 64, 8, 6 }, { 100, 3, 7, 2 }, { 1, 0, 0, 0 } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Width);
		FSizedDeviceTexture Texture(C.Width, C.Height);
		Proxy->SetTextureInterface(&Texture);
		EXPECT_EQ(Proxy->GetRenderInterface(), &Texture);
		EXPECT_EQ(Proxy->Format, TEXFMT_RGBA8);
		EXPECT_EQ(Proxy->UWrapMode, 1);
		EXPECT_EQ(Proxy->VWrapMode, 2);
		EXPECT_EQ(Proxy->MaterialUSize(), C.Width);
		EXPECT_EQ(Proxy->VClamp, C.Height);
		EXPECT_EQ(Proxy->USizeLog2, C.UBits);
		EXPECT_EQ(Proxy->VSizeLog2, C.VBits);
	}
	// The proxy holds the plain address of a texture that lived for one pass of the loop; binding
	// null makes it let go of the last one.
	Proxy->SetTextureInterface(nullptr);
	EXPECT_EQ(Proxy->GetRenderInterface(), nullptr);
}
