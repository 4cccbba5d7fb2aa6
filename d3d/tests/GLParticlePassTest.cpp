// The particle pass on the OpenGL device under Mesa: a sprite emitter with a
// fixed seed, advanced a fixed time, drawn through its actor with a soft dot in
// additive blending, compared with a reference picture; and particle materials
// on other geometry, or in an exclusive pass, leave the frame alone.
#include "D3DDeviceFixture.h"

#include "core/Base/Hashes.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Particles/EmitterActor.h"
#include "engine/Render/Particles/SpriteEmitter.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/SceneLight.h"

#include "PngImage.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace d3d9;

namespace
{
	DWORD GSeed = 1;
	FLOAT SeededFrand()
	{
		GSeed = GSeed * 1664525u + 1013904223u;
		return static_cast<FLOAT>(GSeed >> 8) / static_cast<FLOAT>(1u << 24);
	}
	INT SeededRand() { return static_cast<INT>(SeededFrand() * 32767.f); }

	class GLParticlePassTest : public d3dtest::GLDeviceTest
	{
	protected:
		static constexpr INT W = 64, H = 64;

		void TearDown() override
		{
			appRemoveRandomFunctions();
			d3dtest::GLDeviceTest::TearDown();
			for (auto It = Made.rbegin(); It != Made.rend(); ++It) delete *It;
			Made.clear();
		}
		std::vector<UObject*> Made;
		template <class T> T* Make()
		{
			T* Object = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage));
			Made.push_back(Object);
			return Object;
		}

		// A 16 x 16 dot whose colour and alpha fall off from its centre.
		UTexture* Dot()
		{
			UTexture* T = Make<UTexture>();
			T->Format = TEXFMT_RGBA8;
			T->Init(16, 16);
			TArray<BYTE>& Bytes = T->Mips(0).Data.Bytes;
			for (INT y = 0; y < 16; ++y)
				for (INT x = 0; x < 16; ++x)
				{
					const FLOAT D = std::sqrt((x - 7.5f) * (x - 7.5f) + (y - 7.5f) * (y - 7.5f)) / 8.f;
					const BYTE V = static_cast<BYTE>(D >= 1.f ? 0 : 255.f * (1.f - D));
					BYTE* P = &Bytes((y * 16 + x) * 4);
					P[0] = V;
					P[1] = V;
					P[2] = V;
					P[3] = V;
				}
			return T;
		}


		// Dust rising from a box below the view's centre, from seed Seed, advanced Seconds in 1/30 s ticks.
		AEmitter* Dust(DWORD Seed, FLOAT Seconds, UBOOL Blend = 2)
		{
			GSeed = Seed;
			appSetRandomFunctions({&SeededFrand, &SeededRand});
			std::srand(Seed);
			AEmitter* A = Make<AEmitter>();
			A->EmitterActorRunFlags |= EMITACTORRUN_SharedRandom;
			A->bInitialized = 1;
			USpriteEmitter* E = Make<USpriteEmitter>();
			E->RandomFlags |= EMITRANDOM_Shared;
			E->MaxParticles = 24;
			E->ParticlesPerSecond = E->InitialParticlesPerSecond = 12.f;
			E->EmitterFlags = EMITTER_RespawnDead;
			E->LifetimeRange = FFloatRange(1.5f, 2.5f);
			E->SpawnOffset = FVector(0, 0, -40);
			E->SpawnBoxRange = FVectorRange({-5.f, 5.f}, {-40.f, 40.f}, {-5.f, 5.f});
			E->StartVelocityRange = FVectorRange({0.f, 0.f}, {-6.f, 6.f}, {20.f, 40.f});
			E->StartSizeRange = FVectorRange::All(4.f, 8.f);
			E->ColorMultiplierRange = FVectorRange({0.6f, 1.f}, {0.5f, 0.8f}, {0.3f, 0.5f});
			E->bFadeOut = 1;
			E->FadeOutStartTime = 1.f;
			E->FadeOutAmount = FPlane(1.f, 1.f, 1.f, 1.f);
			UGHX_particle_material* M = Make<UGHX_particle_material>();
			M->Base = Dot();
			M->RenderValueByte = static_cast<BYTE>(Blend);
			M->Brightness = 1.f;
			E->Material = M;
			A->Emitters.AddItem(E);
			E->Initialize(E->MaxParticles);
			for (INT i = 0; i < appRoundToInt(Seconds * 30.f); ++i)
			{
				E->Owner = A;
				E->UpdateParticles(1.f / 30.f);
			}
			return A;
		}

		std::vector<DWORD> Draw(AEmitter* A, INT RenderMode = 0)
		{
			std::vector<DWORD> Pixels(W * H, 0);
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			if (!RI) return Pixels;
			RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
			RI->SetTransform(TT_Projection, Projection(), 1.f, 1.f);
			RI->SetTransform(TT_View, View(), 1.f, 1.f);
			RI->DrawPass = 2;
			RI->SetRenderMode(RenderMode);
			FDynamicActor Record(A);
			FActorDrawArgs Args;
			Args.RI = RI;
			appActorDrawHooks()->RenderEmitter(Record, Args);
			RI->SetRenderMode(0);
			Device->Unlock(RI);
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}

		static INT Lit(const std::vector<DWORD>& Pixels)
		{
			INT N = 0;
			for (DWORD P : Pixels) N += (P & 0x00FFFFFFu) != 0;
			return N;
		}
	};
}

TEST_F(GLParticlePassTest, DustOfAFixedSeedAndTimeMatchesItsReferencePicture)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	const std::vector<DWORD> Pixels = Draw(Dust(11, 1.5f));
	EXPECT_GT(Lit(Pixels), 40) << "the dust is drawn";
	// The same seed and time draw the same picture again.
	EXPECT_EQ(Draw(Dust(11, 1.5f)), Pixels);
	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "particle-dust-sprites", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(GLParticlePassTest, AnExclusivePassDrawsNoParticles)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	EXPECT_EQ(Lit(Draw(Dust(11, 1.5f), 1)), 0);
}

namespace
{
	// Sprite vertices with tangents: place, colour, texture coordinates (2048 a repeat), packed tangent,
	// binormal and normal.
	struct FTangentSpriteVertex
	{
		FLOAT X, Y, Z;
		DWORD Colour;
		SWORD U, V;
		DWORD Tangent, Binormal, Normal;
	};
	static_assert(sizeof(FTangentSpriteVertex) == 32, "sprite vertices with tangents are 32 bytes");

	// A square at x = 0 facing the camera over y in [Y0, Y1] and z in [-30, 30], its tangent along +y, its
	// binormal +z and its normal toward the camera, U from 0 to USpan; Stride 20 leaves the tangents out.
	struct FSpriteSquare : FDeviceVertexStream
	{
		std::vector<BYTE> Bytes;
		INT Stride;
		FSpriteSquare(FLOAT Y0, FLOAT Y1, DWORD Colour, INT InStride, SWORD USpan = 2048) : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)), Stride(InStride)
		{
			const DWORD T = 0xFF80FF80u, B = 0xFF8080FFu, N = 0xFF018080u;
			const FTangentSpriteVertex A{ 0.f, Y0, 30.f, Colour, 0, 0, T, B, N }, Bb{ 0.f, Y1, 30.f, Colour, USpan, 0, T, B, N };
			const FTangentSpriteVertex C{ 0.f, Y1, -30.f, Colour, USpan, 2048, T, B, N }, D{ 0.f, Y0, -30.f, Colour, 0, 2048, T, B, N };
			for (const FTangentSpriteVertex& V : { A, Bb, C, A, C, D })
			{
				const BYTE* P = reinterpret_cast<const BYTE*>(&V);
				Bytes.insert(Bytes.end(), P, P + Stride);
			}
		}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return Stride; }
		INT GetSize() override { return static_cast<INT>(Bytes.size()); }
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Bytes.data(), static_cast<size_t>(Count) * static_cast<size_t>(Stride)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};

	struct FSpriteSquareCallback : FMaterialPassCallback
	{
		INT First;
		FSpriteSquareCallback(INT Format, INT InFirst, const void* Lights) : FMaterialPassCallback(Format), First(InFirst)
		{
			CullMode = 2;
			PassData = Lights;
		}
		void Draw(FRenderInterface* RI) override { RI->DrawPrimitive(PT_TriangleList, First, 2); }
	};

	// An 8 x 1 picture (the device grows narrower ones by repeating them): its left half Left, its right
	// half Right (blue, green, red, alpha in memory).
	UTexture* HalvedPicture(const FColor& Left, const FColor& Right, std::vector<UObject*>& Made)
	{
		UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
		Made.push_back(T);
		T->Format = TEXFMT_RGBA8;
		T->Init(8, 1);
		TArray<BYTE>& Bytes = T->Mips(0).Data.Bytes;
		for (INT i = 0; i < 8; ++i)
		{
			const FColor& C = i < 4 ? Left : Right;
			Bytes(4 * i + 0) = C.B;
			Bytes(4 * i + 1) = C.G;
			Bytes(4 * i + 2) = C.R;
			Bytes(4 * i + 3) = C.A;
		}
		return T;
	}
}

// Three particle kinds side by side: a modulating square darkening and brightening the frame, a square
// halfway between two sub-images, and a square lit by a light in front of it through a flat normal map.
TEST_F(GLParticlePassTest, ModulatedSubImageAndLitParticlesMatchTheirReferencePicture)
{
	constexpr INT PW = 96, PH = 32;
	ASSERT_TRUE(OpenToDraw(PW, PH));
	APlayerController* Player = Make<APlayerController>();
	ALevelInfo* Level = LevelWithDefaultTexture();
	Level->EffectTextures(4) = HalvedPicture(FColor(128, 128, 255, 255), FColor(128, 128, 255, 255), Made);
	Player->LevelInfo = Level;
	Viewport->Actor = Player;
	Viewport->CurrentTime = 2.0;

	UGHX_particle_material* Modulate = Make<UGHX_particle_material>();
	Modulate->RenderValueByte = 3;
	Modulate->Brightness = 1.f;
	Modulate->Base = HalvedPicture(FColor(64, 64, 64, 255), FColor(255, 255, 255, 255), Made);
	UGHX_particle_material* Frames = Make<UGHX_particle_material>();
	Frames->Brightness = 1.f;
	Frames->ParticleFlags = PARTICLEMAT_SubImages;
	Frames->Base = HalvedPicture(FColor(255, 0, 0, 255), FColor(0, 0, 255, 255), Made);
	UTexTransformBasic* Steps = Make<UTexTransformBasic>();
	Steps->UScale = 0.5f;
	Steps->VScale = 1.f;
	Steps->USteps = 2.f;
	Steps->VSteps = 1.f;
	Steps->USpeed = 0.125f;
	Frames->BaseTransform = Steps;
	UGHX_particle_material* Lit = Make<UGHX_particle_material>();
	Lit->Brightness = 1.f;
	Lit->RenderScalarByte = 51;
	Lit->Base = Level->EffectTextures(1);
	FSceneLight Light(nullptr, FLightParams(), 1.f);
	Light.Location = FVector(-60.f, 60.f, 0.f);
	Light.Radius = 400.f;
	Light.Colour = FPlane(1.f, 0.6f, 0.2f, 1.f);
	FPrimitiveLightInfo Lights;
	Lights.ListC.push_back(&Light);
	Lights.LitParticles = 1;

	std::vector<DWORD> Pixels(PW * PH, 0);
	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(RI, nullptr);
	RI->Clear(1, FColor(120, 120, 120), 1, 1.0f, 1, 0);
	RI->SetTransform(TT_Projection, Projection(), 1.f, 1.f);
	RI->SetTransform(TT_View, View(), 1.f, 1.f);
	RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
	RI->DrawPass = 2;
	FSpriteSquare ModulateSquare(-110.f, -40.f, 0xFFFFFFFFu, 20), FramesSquare(-35.f, 35.f, 0xFFFFFFFFu, 20, 1024),
		LitSquare(40.f, 110.f, 0xFFFFFFFFu, 32);
	FSpriteSquareCallback A(VTYPE_Sprite, RI->SetDynamicStream(&ModulateSquare, nullptr, 0), nullptr);
	RI->RenderParticleMaterial(Modulate, &A);
	FSpriteSquareCallback B(VTYPE_Sprite, RI->SetDynamicStream(&FramesSquare, nullptr, 0), nullptr);
	RI->RenderParticleMaterial(Frames, &B);
	FSpriteSquareCallback C(VTYPE_SpriteTangent, RI->SetDynamicStream(&LitSquare, nullptr, 0), &Lights);
	RI->RenderParticleMaterial(Lit, &C);
	Device->Unlock(RI);
	Device->ReadPixels(Viewport, Pixels.data());
	Device->Present(Viewport, 0);

	auto At = [&](INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * PW + X] & 0x00FFFFFFu; };
	EXPECT_EQ(At(48, 2), 0x787878u) << "the frame above the squares";
	// Twice the frame times the picture: darker under its dark half, brighter under its white half.
	EXPECT_LT(At(9, 16) & 0xFF, 0x78u) << std::hex << At(9, 16);
	EXPECT_GT(At(24, 16) & 0xFF, 0x78u) << std::hex << At(24, 16);
	// Half a second of a quarter of a turn a second over two sub-images: halfway between red and blue.
	const DWORD Mid = At(48, 16);
	EXPECT_TRUE(test::Near(Mid, 0x800080u, 3)) << std::hex << Mid;
	// The lit square is warmer than the light level alone makes it.
	const DWORD Warm = At(80, 16);
	EXPECT_GT((Warm >> 16) & 0xFF, Warm & 0xFF) << std::hex << Warm;
	EXPECT_GT((Warm >> 16) & 0xFF, 51u) << std::hex << Warm;

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "particle-kinds", PW, PH, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}
