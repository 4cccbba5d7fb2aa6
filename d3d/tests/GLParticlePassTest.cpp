// The particle pass on the OpenGL device under Mesa: a sprite emitter with a
// fixed seed, advanced a fixed time, drawn through its actor with a soft dot in
// additive blending, compared with a reference picture; and particle materials
// on other geometry, or in an exclusive pass, leave the frame alone.
#include "D3DDeviceFixture.h"

#include "core/Base/Hashes.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Particles/EmitterActor.h"
#include "engine/Render/Particles/SpriteEmitter.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/DynamicActor.h"

#include "PngImage.h"

#include <cmath>
#include <cstdlib>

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
