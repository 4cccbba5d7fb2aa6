// The particle material pass on the recording device: the five blends with
// their alpha test, scale and fog tint, the depth flags, the sub-image kind and
// its frame, the fog constants, the lit form's light, and what other
// geometry or an exclusive pass draws.
#include "MaterialPassRun.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include <functional>
#include <memory>

using namespace d3d9;
using d3dtest::FRow;

namespace
{
	// Runs single particle passes and hands back what the device recorded. A test builds its
	// material with MakeParticle, gives it to RunParticles, and compares the one draw that comes
	// back with a row of its table. Programs and textures are compared by the observer's ids,
	// where 0 stands for nothing bound, so several tests also check that an id is not 0: two
	// missing objects would otherwise compare equal.
	class ParticleMaterialPassTest : public d3dtest::MaterialPassRunTest
	{
	protected:
		// Blend goes into RenderValueByte and the flags into ParticleFlags. Brightness is set to 2
		// and not 1 so that a scale which leaves it out shows up in the constants: a plain kind
		// gives 2 x 1 = 2 in register 22, an added kind under a scene brightness of 0.5 gives 2 x
		// 0.5 = 1.
		UGHX_particle_material* MakeParticle(BYTE Blend, DWORD Flags = 0)
		{
			UGHX_particle_material* M = Make<UGHX_particle_material>();
			M->RenderValueByte = Blend;
			M->ParticleFlags = Flags;
			M->Brightness = 2.f;
			return M;
		}
		// One particle pass of Material.
		std::vector<DrawRecord> RunParticles(INT Format, UMaterial* Material, const std::function<void(FD3DRenderInterface*)>& Prepare = nullptr,
			DeviceState* After = nullptr, const FPrimitiveLightInfo* Lights = nullptr)
		{
			// Prepare, After and Lights go straight to the base class's Run, and Prepare may be
			// null. The lambda holds its captures by reference, so Material has to stay alive
			// until Run returns.
			return Run(
				Format, Prepare, [&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) { RI->RenderParticleMaterial(Material, CB); }, After, Lights);
		}
	};
}

// Each blend kind: its factors, its alpha test, the scene brightness on the added kinds, the pixel program
// and the tint the fog hands the program.
TEST_F(ParticleMaterialPassTest, TheBlendKinds)
{
	// Scale is the factor expected on the material's brightness and Tint the whole of vertex
	// register 24. The last row takes a blend byte outside 0 to 5 and expects exactly what the
	// opaque row expects, so an unknown byte from data must fall back to unblended drawing and not
	// keep the factors of an earlier draw.
	const struct
	{
		const char* Name;
		BYTE Blend;
		bool Blended;
		DWORD Source, Destination;
		bool AlphaTest;
		FLOAT Scale;
		INT Pixel;
		FRow Tint;
	} Cases[] = {
		{ "opaque", 0, false, 0, 0, false, 1.f, PSA_Particle, { 0.f, 0.f, 0.f, 0.f } },
		{ "alpha blend", 1, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true, 1.f, PSA_Particle, { 0.f, 0.f, 0.f, 1.f } },
		{ "additive", 2, true, D3DBLEND_ONE, D3DBLEND_ONE, true, 0.5f, PSA_Particle, { 1.f, 1.f, 1.f, 0.f } },
		{ "modulate", 3, true, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, false, 1.f, PSA_ParticleModulate, { 0.f, 0.f, 0.f, 0.f } },
		{ "inverse colour", 4, true, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, false, 1.f, PSA_Particle, { 0.f, 0.f, 0.f, 0.f } },
		{ "screen", 5, true, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, false, 0.5f, PSA_Particle, { 1.f, 1.f, 1.f, 0.f } },
		{ "an unknown kind", 9, false, 0, 0, false, 1.f, PSA_Particle, { 0.f, 0.f, 0.f, 0.f } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		DeviceState After;
		const auto Draws = RunParticles(
			VTYPE_Sprite, MakeParticle(C.Blend),
			[](FD3DRenderInterface* RI) {
				// Half brightness separates the kinds that add light from the rest: additive and
				// screen expect Scale 0.5, the others 1. With a scene brightness of 1 the two
				// groups would give the same constants and the test could not tell them apart.
				RI->SceneBrightness = 0.5f;
				RI->SetFogState(1, 100.f, 600.f, 128, FColor(10, 20, 30), 0);
			},
			&After);
		ASSERT_EQ(Draws.size(), 1u);
		const DeviceState& S = Draws[0].State;
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Particle, VTYPE_Sprite)));
		EXPECT_EQ(S.PixelShader, PixelA(C.Pixel));
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], C.Blended ? 1u : 0u);
		// The factors have no effect while blending is off, so for the unblended kinds they are
		// left unchecked.
		if (C.Blended)
		{
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], C.Source);
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], C.Destination);
		}
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHATESTENABLE], C.AlphaTest ? 1u : 0u);
		if (C.AlphaTest)
		{
			// Greater than a reference of 0 drops the pixels whose alpha is exactly 0 and keeps
			// the rest, however faint.
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHAFUNC], static_cast<uint32_t>(D3DCMP_GREATER));
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHAREF], 0u);
		}
		// The scale reaches the three colour components; the fourth stays 1 for every kind, so
		// brightness does not change how opaque a particle is.
		EXPECT_EQ(Row(S.VertexConstants[22]), (FRow{ 2.f * C.Scale, 2.f * C.Scale, 2.f * C.Scale, 1.f }));
		EXPECT_EQ(Row(S.VertexConstants[24]), C.Tint);
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHATESTENABLE], 0u);
	}
}

// The depth flags: bit 1 tests, bit 2 writes; bit 0 is neither.
TEST_F(ParticleMaterialPassTest, TheDepthFlags)
{
	// Direct3D 9 writes no depth while the depth test is disabled. A material that writes without
	// testing therefore needs a compare function that always passes, which is why the rows without
	// the test flag expect D3DCMP_ALWAYS.
	const struct
	{
		DWORD Flags;
		uint32_t ZWrite, ZFunc;
	} Cases[] = {
		{ 0, 0, D3DCMP_ALWAYS },
		{ 0x1, 0, D3DCMP_ALWAYS },
		{ PARTICLEMAT_DepthTest, 0, D3DCMP_LESSEQUAL },
		{ PARTICLEMAT_DepthWrite, 1, D3DCMP_ALWAYS },
		{ PARTICLEMAT_DepthTest | PARTICLEMAT_DepthWrite, 1, D3DCMP_LESSEQUAL },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Flags);
		DeviceState After;
		const auto Draws = RunParticles(VTYPE_Sprite, MakeParticle(2, C.Flags), nullptr, &After);
		ASSERT_EQ(Draws.size(), 1u);
		EXPECT_EQ(Draws[0].State.RenderStates[D3DRS_ZWRITEENABLE], C.ZWrite);
		EXPECT_EQ(Draws[0].State.RenderStates[D3DRS_ZFUNC], C.ZFunc);
		// The pass has to put back depth writes and the less-or-equal test whatever flags the
		// material had, or the geometry drawn next would take over the particles' depth rules.
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
	}
}

// Sub-images: the step sizes and the blend between two of them from the transform's speed and the level
// time; a transform of no steps, or a frozen one, shows the first whole.
TEST_F(ParticleMaterialPassTest, SubImagesStepWithTheTransform)
{
	// Steps holds the size of one sub-image first: 4 across and 2 down give 1/4 = 0.25 and 1/2 =
	// 0.5. Frame is the share left to the first image: 0.3 a second for 2 seconds is 0.6, and 1 -
	// 0.6 = 0.4. A zero count on either axis clears both sizes, so nothing is divided by zero, and
	// the share is then 1.
	const struct
	{
		const char* Name;
		FLOAT USteps, VSteps, USpeed;
		DWORD Flags;
		FRow Steps;
		FLOAT Frame;
	} Cases[] = {
		{ "4 across at 0.3 a second after 2 seconds", 4.f, 2.f, 0.3f, 0, { 0.25f, 0.5f, 1.f, 1.f }, 0.4f },
		{ "no steps down", 4.f, 0.f, 0.3f, 0, { 0.f, 0.f, 1.f, 1.f }, 1.f },
		{ "no steps across", 0.f, 2.f, 0.3f, 0, { 0.f, 0.f, 1.f, 1.f }, 1.f },
		{ "frozen", 4.f, 2.f, 0.3f, PARTICLEMAT_Frozen, { 0.f, 0.f, 1.f, 1.f }, 1.f },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_particle_material* M = MakeParticle(1, PARTICLEMAT_SubImages | C.Flags);
		UTexTransformBasic* T = Make<UTexTransformBasic>();
		T->UScale = T->VScale = 1.f;
		T->USteps = C.USteps;
		T->VSteps = C.VSteps;
		T->USpeed = C.USpeed;
		M->BaseTransform = T;
		UTexture* Picture = MakeTexture();
		M->Base = Picture;
		uint32_t PictureId = 0;
		const auto Draws = RunParticles(VTYPE_Sprite, M, [&](FD3DRenderInterface* RI) {
			// The expected 0.4 depends on this time, so it is set in Prepare, ahead of the pass
			// that reads it.
			Viewport->CurrentTime = 2.0;
			FD3DTexture* D = RI->GetMaterialTexture(Picture);
			// A picture without a device texture gives id 0 here, which the check for a non-zero
			// PictureId below turns into a failure.
			PictureId = D ? Observer().IdOf(D->GetBaseTexture()) : 0u;
		});
		ASSERT_EQ(Draws.size(), 1u);
		const DeviceState& S = Draws[0].State;
		EXPECT_EQ(S.PixelShader, PixelA(PSA_ParticleSubImage));
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(Row(S.VertexConstants[20]), C.Steps);
		EXPECT_NEAR(S.PixelConstants[1][3], C.Frame, 1e-5f);
		EXPECT_NE(PictureId, 0u);
		EXPECT_EQ(S.Textures[0], PictureId);
		// The same picture sits on both stages, because the program blends two sub-images of one
		// texture and not two textures.
		EXPECT_EQ(S.Textures[1], PictureId);
	}
}

// The fog constants: the ramp from the fog's start to its end along camera depth, and none without fog.
TEST_F(ParticleMaterialPassTest, TheFogConstants)
{
	// The ramp is a scale and an offset on depth: 1 / (600 - 100) = 0.002 and -100 / 500 = -0.2.
	// Depth 100 gives 0.2 - 0.2 = 0 and depth 600 gives 1.2 - 0.2 = 1. The third component is the
	// 128 passed to SetFogState as a share of 255. The second row picks the z component as the
	// depth; without fog it is zero, and so are the scale and offset, so the ramp stays 0 at any
	// distance.
	const struct
	{
		const char* Name;
		bool Fog;
		FRow Ramp, Depth;
	} Cases[] = {
		{ "fog from 100 to 600", true, { 1.f / 500.f, -0.2f, 128.f / 255.f, 1.f }, { 0.f, 0.f, 1.f, 0.f } },
		{ "no fog", false, { 0.f, 0.f, 0.f, 1.f }, { 0.f, 0.f, 0.f, 0.f } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const auto Draws = RunParticles(VTYPE_Sprite, MakeParticle(2), [&](FD3DRenderInterface* RI) {
			RI->SetFogState(C.Fog, 100.f, 600.f, 128, FColor(10, 20, 30), 0);
		});
		ASSERT_EQ(Draws.size(), 1u);
		for (INT c = 0; c < 4; ++c)
		{
			EXPECT_NEAR(Draws[0].State.VertexConstants[25][c], C.Ramp[c], 1e-6f) << c;
			EXPECT_NEAR(Draws[0].State.VertexConstants[26][c], C.Depth[c], 1e-6f) << c;
		}
	}
}

// The lit form: only sprites with tangents, lit by the first point light with a radius.
TEST_F(ParticleMaterialPassTest, LitParticlesTakeTheFirstPointLight)
{
	// The vertex format and LitParticles decide whether the lit programs are used; finding a light
	// does not. The row without a radius therefore still expects Lit, with a black colour and the
	// position at the origin. Where there is a light, the expected colour is twice its own, (1,
	// 0.5, 0.25) becoming (2, 1, 0.5), and it is the same at lighting level 0.
	const struct
	{
		const char* Name;
		INT Format;
		BYTE LitParticles;
		FLOAT Radius;
		BYTE Lighting;
		bool Lit;
		FRow Light, Colour;
	} Cases[] = {
		{ "a light of radius 200", VTYPE_SpriteTangent, 1, 200.f, 128, true, { 10.f, 0.f, 0.f, 1.f }, { 2.f, 1.f, 0.5f, -0.875f } },
		{ "a light without a radius", VTYPE_SpriteTangent, 1, 0.f, 128, true, { 0.f, 0.f, 0.f, 1.f }, { 0.f, 0.f, 0.f, 1.f } },
		{ "no lighting level", VTYPE_SpriteTangent, 1, 200.f, 0, true, { 10.f, 0.f, 0.f, 1.f }, { 2.f, 1.f, 0.5f, -0.875f } },
		{ "sprites without tangents", VTYPE_Sprite, 1, 200.f, 128, false, {}, {} },
		{ "not asked for", VTYPE_SpriteTangent, 0, 200.f, 128, false, {}, {} },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		std::unique_ptr<FSceneLight> Light = std::make_unique<FSceneLight>(nullptr, FLightParams(), 1.f);
		Light->Location = FVector(10.f, 0.f, 0.f);
		Light->Radius = C.Radius;
		Light->Colour = FPlane(1.f, 0.5f, 0.25f, 1.f);
		FPrimitiveLightInfo Lights;
		// The list takes a bare pointer, so Light must outlive the RunParticles call; both are
		// made afresh for each case, and no light carries over into the next.
		Lights.ListC.push_back(Light.get());
		Lights.LitParticles = C.LitParticles;
		UGHX_particle_material* M = MakeParticle(1);
		M->RenderScalarByte = C.Lighting;
		uint32_t NormalId = 0, CubeId = 0;
		const auto Draws = RunParticles(
			C.Format, M,
			[&](FD3DRenderInterface* RI) {
				FD3DTexture* N = RI->GetMaterialTexture(Shared[4]);
				// The texture expected on stage 3 depends on the lighting level: Shared[3] for a
				// level above zero, Shared[2] for zero.
				FD3DTexture* Cube = RI->GetMaterialTexture(Shared[C.Lighting ? 3 : 2]);
				NormalId = N ? Observer().IdOf(N->GetBaseTexture()) : 0u;
				CubeId = Cube ? Observer().IdOf(Cube->GetBaseTexture()) : 0u;
			},
			nullptr, &Lights);
		ASSERT_EQ(Draws.size(), 1u);
		const DeviceState& S = Draws[0].State;
		if (!C.Lit)
		{
			EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Particle, C.Format)));
			EXPECT_EQ(S.PixelShader, PixelA(PSA_Particle));
			// The unlit rows leave Light and Colour empty, so the checks on those registers must
			// not run for them.
			continue;
		}
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_ParticleLit, C.Format)));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, PixelA(PSA_ParticleLit));
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(Row(S.VertexConstants[21]), C.Light);
		EXPECT_EQ(Row(S.VertexConstants[22]), C.Colour);
		// The level is a byte scaled to 0..1, so 128 gives about 0.502. The vertex and the pixel
		// program both get it, each in a register of its own.
		const FLOAT L = C.Lighting / 255.f;
		EXPECT_EQ(Row(S.VertexConstants[23]), (FRow{ L, L, L, 1.f }));
		EXPECT_EQ(Row(S.PixelConstants[1]), (FRow{ L, L, L, 1.f }));
		EXPECT_EQ(S.Textures[2], NormalId);
		EXPECT_EQ(S.Textures[3], CubeId);
	}
}

// Particle materials on other geometry draw as the plain pass; an exclusive pass draws nothing.
TEST_F(ParticleMaterialPassTest, OtherGeometryAndExclusivePasses)
{
	const auto Mesh = RunParticles(VTYPE_StaticMesh, MakeParticle(2));
	ASSERT_EQ(Mesh.size(), 1u);
	EXPECT_EQ(Mesh[0].State.PixelShader, PixelA(PSA_Textured));
	// Render mode 1 stands for the exclusive pass here. The result is expected to be empty, so no
	// draw is indexed.
	const auto Exclusive = RunParticles(VTYPE_Sprite, MakeParticle(2), [](FD3DRenderInterface* RI) { RI->SetRenderMode(1); });
	EXPECT_TRUE(Exclusive.empty());
}
