// Material trees that loop or run very deep: every walk of the material slots
// ends, and a loaded tree that loops loses the reference that closes the loop.
#include "engine/Render/Cubemap.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/MaterialSearch.h"
#include "engine/Render/MaterialWalk.h"
#include "engine/Render/TexModifiers.h"
#include "engine/Render/Texture.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

using rendertest::Make;

namespace
{
	UTexture* Leaf(INT USize)
	{
		UTexture* T = Make<UTexture>();
		T->USize = USize;
		T->VSize = USize;
		T->TextureFlags = TF_Streamable;
		return T;
	}

	struct FWalkAnswers
	{
		TArray<UMaterial*> Leaves;
		TArray<UTexture*> Flagged;
		INT USize = 0, VSize = 0;
		UBitmapMaterial* Simple = nullptr;
		UEGlow* Glow = nullptr;
		UBitmapMaterial* Under = nullptr;
	};

	FWalkAnswers WalkAll(UMaterial* Root)
	{
		FWalkAnswers A;
		Root->CollectMaterials(A.Leaves);
		Root->CollectFlaggedTextures(A.Flagged);
		A.USize = Root->MaterialUSize();
		A.VSize = Root->MaterialVSize();
		FSimpleBitmapFlags Flags;
		A.Simple = Root->GetSimpleBitmap(Flags);
		A.Glow = FindGlowModifier(Root);
		A.Under = FindBitmapUnderModifiers(Root);
		return A;
	}

	// Runs Body on a thread with a small stack, as a walk that recursed once
	// per material would overflow it.
	template <typename F> void OnSmallStack(F Body)
	{
		pthread_attr_t Attr;
		pthread_attr_init(&Attr);
		pthread_attr_setstacksize(&Attr, 512 * 1024);
		pthread_t Thread;
		auto Run = [](void* Arg) -> void* { (*static_cast<F*>(Arg))(); return nullptr; };
		ASSERT_EQ(pthread_create(&Thread, &Attr, Run, &Body), 0);
		pthread_join(Thread, nullptr);
		pthread_attr_destroy(&Attr);
	}
}

TEST(MaterialLoops, EveryWalkEndsOnATreeThatLoops)
{
	UTexture* Tex = Leaf(64);

	// Two modifiers naming each other, with no glow and no bitmap to stop at.
	UTexPanner* PannerA = Make<UTexPanner>();
	UTexPanner* PannerB = Make<UTexPanner>();
	PannerA->Material = PannerB;
	PannerB->Material = PannerA;

	// A shader whose diffuse modifier wraps the shader again.
	UShader* Shader = Make<UShader>();
	UFinalBlend* Blend = Make<UFinalBlend>();
	Shader->Diffuse = Blend;
	Shader->Opacity = Tex;
	Blend->Material = Shader;

	// A combiner that mixes itself with a texture.
	UCombiner* Combiner = Make<UCombiner>();
	Combiner->Material1 = Combiner;
	Combiner->Material2 = Tex;

	// A glow whose glow material is the glow.
	UEGlow* Glow = Make<UEGlow>();
	Glow->GlowMaterial = Glow;
	Glow->Material = Tex;

	// A cubemap that is its own face.
	UCubemap* Cube = Make<UCubemap>();
	Cube->Faces[2] = Cube;

	const struct
	{
		const char* What;
		UMaterial* Root;
		INT Leaves, Flagged, USize;
		UBitmapMaterial* Simple;
		UEGlow* Glow;
	} Cases[] = {
		{"modifier ring", PannerA, 0, 0, 0, nullptr, nullptr},
		{"shader wrapped by its own diffuse", Shader, 1, 1, 0, nullptr, nullptr},
		{"combiner naming itself", Combiner, 1, 1, 64, nullptr, nullptr},
		{"glow lit by itself", Glow, 0, 0, 64, Tex, Glow},
		{"cubemap as its own face", Cube, 1, 0, 0, Cube, nullptr},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		const FWalkAnswers A = WalkAll(C.Root);
		EXPECT_EQ(A.Leaves.Num(), C.Leaves);
		EXPECT_EQ(A.Flagged.Num(), C.Flagged);
		EXPECT_EQ(A.USize, C.USize);
		EXPECT_EQ(A.Simple, C.Simple);
		EXPECT_EQ(A.Glow, C.Glow);
	}
	// Walked again, a loop answers the same: nothing of the first walk is left over.
	EXPECT_EQ(WalkAll(Combiner).USize, 64);
}

TEST(MaterialLoops, AChainDeeperThanTheStackIsWalkedWithinTheBound)
{
	UTexture* Tex = Leaf(32);
	UMaterial* Top = Tex;
	for (INT i = 0; i < 20000; ++i)
	{
		UTexPanner* P = Make<UTexPanner>();
		P->Material = Top;
		Top = P;
	}
	FWalkAnswers A;
	OnSmallStack([&] { A = WalkAll(Top); });
	// The bitmap lies far past the bound: the walks stop before it instead of overflowing.
	EXPECT_EQ(A.Leaves.Num(), 0);
	EXPECT_EQ(A.USize, 0);
	EXPECT_EQ(A.Under, nullptr);

	// A chain within the bound is walked to its end.
	UMaterial* Short = Tex;
	for (INT i = 0; i < 100; ++i)
	{
		UTexPanner* P = Make<UTexPanner>();
		P->Material = Short;
		Short = P;
	}
	OnSmallStack([&] { A = WalkAll(Short); });
	EXPECT_EQ(A.Leaves.Num(), 1);
	EXPECT_EQ(A.USize, 32);
	EXPECT_EQ(A.Under, Tex);
}

TEST(MaterialLoops, ALoadedTreeThatLoopsLosesTheReferenceClosingIt)
{
	enginetest::StartObjectSystem();
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("MaterialLoopPkg"));
	auto New = [&](UClass* Class, const TCHAR* Name) {
		return UObject::ConstructObject(Class, Pkg, FName(Name), OF_Public | OF_Standalone);
	};
	UShader* Shader = static_cast<UShader*>(New(UShader::StaticClass(), TEXT("Loop_Shader")));
	UFinalBlend* Blend = static_cast<UFinalBlend*>(New(UFinalBlend::StaticClass(), TEXT("Loop_Blend")));
	UCombiner* Combiner = static_cast<UCombiner*>(New(UCombiner::StaticClass(), TEXT("Loop_Combiner")));
	UTexture* FrameA = static_cast<UTexture*>(New(UTexture::StaticClass(), TEXT("Loop_FrameA")));
	UTexture* FrameB = static_cast<UTexture*>(New(UTexture::StaticClass(), TEXT("Loop_FrameB")));
	Shader->Diffuse = Blend;
	Shader->Opacity = FrameA;
	Blend->Material = Shader;
	Combiner->Material1 = Combiner;
	Combiner->Material2 = FrameA;
	// Animation frames run in a ring by design: no material walk follows them.
	FrameA->NextFrame = FrameB;
	FrameB->NextFrame = FrameA;
	TArray<UObject*> Objects;
	for (UObject* O : {static_cast<UObject*>(Shader), static_cast<UObject*>(Blend), static_cast<UObject*>(Combiner),
			 static_cast<UObject*>(FrameA), static_cast<UObject*>(FrameB)})
		Objects.AddItem(O);

	rendertest::FWarningCapture Warnings;
	ASSERT_TRUE(rendertest::ReloadPackage(Pkg, Objects));
	UShader* LShader = FindObject<UShader>(Pkg, TEXT("Loop_Shader"));
	UFinalBlend* LBlend = FindObject<UFinalBlend>(Pkg, TEXT("Loop_Blend"));
	UCombiner* LCombiner = FindObject<UCombiner>(Pkg, TEXT("Loop_Combiner"));
	UTexture* LFrameA = FindObject<UTexture>(Pkg, TEXT("Loop_FrameA"));
	UTexture* LFrameB = FindObject<UTexture>(Pkg, TEXT("Loop_FrameB"));
	ASSERT_TRUE(LShader && LBlend && LCombiner && LFrameA && LFrameB);

	// One link of the shader's loop is gone, the other kept.
	EXPECT_EQ((LShader->Diffuse == nullptr) + (LBlend->Material == nullptr), 1);
	EXPECT_TRUE(LShader->Diffuse == LBlend || LBlend->Material == LShader);
	EXPECT_EQ(LShader->Opacity, LFrameA);
	EXPECT_EQ(LCombiner->Material1, nullptr);
	EXPECT_EQ(LCombiner->Material2, LFrameA);
	EXPECT_EQ(LFrameA->NextFrame, LFrameB);
	EXPECT_EQ(LFrameB->NextFrame, LFrameA);
	EXPECT_EQ(Warnings.Count("leads back to it; the reference is dropped"), 2);
	EXPECT_EQ(Warnings.Count("Loop_Combiner: Material1 names"), 1);
	EXPECT_EQ(appCutMaterialLoops(LShader) + appCutMaterialLoops(LCombiner), 0);
}
