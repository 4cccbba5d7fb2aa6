// The reflecting surface on the recording device: the stencil marking with its
// two draws (colour kept, depth laid by the second), the drawing over the
// reflection with the lights that shine on mirrors and the alpha cleared for
// the glow, the base layer's fallbacks, and the mirror left out of its own
// reflection.
#include "D3DDeviceFixture.h"

#include "engine/Level/Light.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Scene/SceneLight.h"

#include <memory>

using namespace d3d9;
using d3dtest::DeviceLevelTest;

namespace
{
	// SetUp leaves a frame open and TearDown closes it, so the tests draw through RI directly and
	// read the recorded states by index with Draw.
	class ReflectionMaterialPassTest : public DeviceLevelTest
	{
	protected:
		void SetUp() override
		{
			DeviceLevelTest::SetUp();
			ASSERT_TRUE(Open(32, 32));
			None = MakeTexture();
			PlaceSharedTextures({ { 0, None } });
			RI = BeginWithStream(Stream);
			Mirror = Make<UGHX_reflection_material>();
		}
		void TearDown() override
		{
			// A failed ASSERT in SetUp returns before RI is set, and the test framework still runs
			// TearDown.
			if (RI)
			{
				// The tests leave pass mode 9 or 10 behind, so ordinary drawing is selected again
				// before the frame ends.
				RI->SetPassMode(0);
				End(RI);
			}
			DeviceLevelTest::TearDown();
		}
		// A light of the given radius that shines on mirrors when Flagged.
		FSceneLight* PointLight(FLOAT Radius, UBOOL Flagged)
		{
			ALight* L = Make<ALight>();
			L->ReflectionFlags = Flagged ? ALight::LRF_LightsMirrors : 0;
			// The fixture owns the scene lights through separate allocations, so the raw pointers
			// handed out stay valid while the vector grows from case to case.
			Lights.push_back(std::make_unique<FSceneLight>(L, FLightParams::From(*L), 1.f));
			FSceneLight* R = Lights.back().get();
			// Radius and colour are written after construction, so the expected shader constants
			// depend on these numbers and not on the light's defaults.
			R->Radius = Radius;
			R->Colour = FPlane(0.5f, 0.25f, 1.f, 1.f);
			return R;
		}
		size_t Draws() { return Observer().Draws().size(); }
		// The reference points into the observer's record; take it after the last draw of interest
		// and before ClearDraws.
		const DeviceState& Draw(size_t I) { return Observer().Draws()[I].State; }

		d3dtest::FZeroTriangle Stream{36};
		FD3DRenderInterface* RI = nullptr;
		UGHX_reflection_material* Mirror = nullptr;
		UTexture* None = nullptr;
		std::vector<std::unique_ptr<FSceneLight>> Lights;
	};
}

TEST_F(ReflectionMaterialPassTest, TheMarkingKeepsTheColourAndOnlyItsSecondDrawLaysDepth)
{
	RI->SetPassMode(9);
	// Cleared after the mode is set, so that draw 0 is the first draw of the material itself.
	Observer().ClearDraws();
	d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry);
	RI->RenderReflectionMaterial(Mirror, &Callback);
	ASSERT_EQ(Draws(), 2u);
	const DeviceState& First = Draw(0);
	const DeviceState& Second = Draw(1);
	EXPECT_EQ(First.RenderStates[D3DRS_COLORWRITEENABLE], 0u);
	EXPECT_EQ(First.RenderStates[D3DRS_ZWRITEENABLE], 0u);
	EXPECT_EQ(First.PixelShader, Observer().IdOf(Device->Programs.PixelA(42)));
	EXPECT_EQ(First.VertexShader, Observer().IdOf(Device->Programs.VertexA(38, VTYPE_LevelGeometry)));
	EXPECT_EQ(Second.RenderStates[D3DRS_COLORWRITEENABLE], 0u);
	EXPECT_EQ(Second.RenderStates[D3DRS_ZWRITEENABLE], 1u);
	// With ALWAYS the second draw replaces whatever depth is already there.
	EXPECT_EQ(Second.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_ALWAYS));
	EXPECT_EQ(RI->StencilMode, 8);
	// The restored states are only queued until they are committed. The mask 15 is red, green,
	// blue and alpha (1 + 2 + 4 + 8).
	Device->StateCache.CommitStates();
	EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ZFunc), static_cast<DWORD>(D3DCMP_LESSEQUAL));
	EXPECT_EQ(Device->StateCache.AppliedRenderState(CRS_ColorWriteEnable), 15u);
}

TEST_F(ReflectionMaterialPassTest, OverTheReflectionOnlyLightsThatShineOnMirrorsAreAddedAndTheGlowAlphaIsCleared)
{
	// Each light is a pair of radius and mirror flag; LightDraws is the number of lights expected
	// to be added.
	struct FCase { const char* Name; std::vector<std::pair<FLOAT, UBOOL>> Lights; INT LightDraws; };
	const FCase Cases[] = {
		{ "no lights", {}, 0 },
		{ "a light that does not shine on mirrors", { { 100.f, 0 } }, 0 },
		{ "a light of radius 100", { { 100.f, 1 } }, 1 },
		{ "a light without a radius", { { 0.f, 1 } }, 0 },
	};
	RI->SetPassMode(10);
	const UBOOL SavedHDR = Device->UseHDR;
	const INT SavedLevel = Device->ShaderLevel;
	// The device and its state cache each hold the shader level, so both are set here and both are
	// put back at the end.
	Device->ShaderLevel = 4;
	Device->StateCache.SetShaderLevel(4);
	for (UBOOL HDR : { 0, 1 })
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << C.Name << (HDR ? ", scene texture" : ""));
		Device->UseHDR = HDR;
		const UBOOL SceneTexture = RI->CanUseSceneTexture();
		ASSERT_EQ(SceneTexture, HDR) << "the device draws into the scene texture with HDR on";
		FPrimitiveLightInfo Info;
		for (const auto& L : C.Lights) Info.ListC.push_back(PointLight(L.first, L.second));
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry, &Info);
		Observer().ClearDraws();
		RI->RenderReflectionMaterial(Mirror, &Callback);
		// The base, the coverage before the first light, each light, and the alpha for the glow.
		const size_t Expected = 1 + (C.LightDraws ? 1 + C.LightDraws : 0) + (SceneTexture ? 1 : 0);
		// With one counted light and the scene texture this is 1 + (1 + 1) + 1 = 4 draws. A light
		// that is skipped also drops the coverage draw, which leaves 1 + 0 + 1 = 2.
		ASSERT_EQ(Draws(), Expected);
		const DeviceState& Base = Draw(0);
		// The colour already in the target, here the reflection, is scaled by the alpha that the
		// base layer outputs.
		EXPECT_EQ(Base.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_SRCALPHA));
		EXPECT_EQ(Base.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_ALWAYS));
		if (C.LightDraws)
		{
			const DeviceState& Light = Draw(2);
			EXPECT_FLOAT_EQ(Light.PixelConstants[1][3], -1.25f);
			// The red component given in PointLight.
			EXPECT_EQ(Light.PixelConstants[1][0], 0.5f);
			EXPECT_EQ(Light.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			EXPECT_EQ(Light.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
			// Write mask 8 is alpha alone, so the coverage draw before the light leaves the colour
			// untouched.
			EXPECT_EQ(Draw(1).RenderStates[D3DRS_COLORWRITEENABLE], 8u);
		}
		if (SceneTexture)
		{
			const DeviceState& Last = Draw(Draws() - 1);
			EXPECT_EQ(Last.RenderStates[D3DRS_COLORWRITEENABLE], 8u);
			// Zero alpha written through an alpha-only mask clears the glow value and keeps the
			// picture.
			EXPECT_EQ(Last.PixelConstants[0][3], 0.f);
			EXPECT_EQ(Last.RenderStates[D3DRS_ZWRITEENABLE], 0u);
		}
		EXPECT_EQ(RI->StencilMode, 10);
	}
	Device->UseHDR = SavedHDR;
	Device->ShaderLevel = SavedLevel;
	Device->StateCache.SetShaderLevel(SavedLevel);
}

TEST_F(ReflectionMaterialPassTest, TheBaseLayerFallsBackOnTheSharedTexturesAndSkipsItsOwnReflection)
{
	RI->SetPassMode(0);
	// A callback whose Reserved field holds this number belongs to the mirror being rendered, and
	// the first case expects no draw for it.
	RI->MirrorOwner = 7;
	Mirror->Hue = 0;
	Mirror->Saturation = 255;
	Mirror->Brightness = 255;
	// 51 / 255 = 0.2, the alpha expected in pixel constant 0 below.
	Mirror->Opacity = 51;
	// A mirrored view reverses the winding of triangles, so the cull direction changes from CCW to
	// CW with the flag.
	const struct { INT Owner; BYTE MirrorFlag; size_t Draws; DWORD Cull; } Cases[] = {
		{ 7, 0, 0, 0 },
		{ 3, 0, 1, D3DCULL_CCW },
		{ 3, 1, 1, D3DCULL_CW },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "owner " << C.Owner << " mirrored " << int(C.MirrorFlag));
		RI->MirrorFlag = C.MirrorFlag;
		d3dtest::FTriangleCallback Callback(VTYPE_LevelGeometry);
		Callback.Reserved = C.Owner;
		Observer().ClearDraws();
		RI->RenderReflectionMaterial(Mirror, &Callback);
		ASSERT_EQ(Draws(), C.Draws);
		if (!C.Draws) continue;
		const DeviceState& S = Draw(0);
		EXPECT_EQ(S.RenderStates[D3DRS_CULLMODE], static_cast<uint32_t>(C.Cull));
		// Without dirt both the mask and the dirt stages hold shared texture 0.
		const uint32_t Zero = Observer().IdOf(RI->GetMaterialTexture(None)->GetBaseTexture());
		EXPECT_EQ(S.Textures[1], Zero);
		EXPECT_EQ(S.Textures[2], Zero);
		EXPECT_FLOAT_EQ(S.PixelConstants[0][3], 0.2f);
	}
	// TearDown resets only the pass mode, so these two fields are put back by hand.
	RI->MirrorFlag = 0;
	RI->MirrorOwner = -1;
}
