// The volumetric pass on the recording device: the light's shadow map, picture
// and ramp at their stages, the beam's rows through the light's two matrices,
// the additive states and what it puts back; nothing at all without a
// shadow-casting light.
#include "D3DDeviceFixture.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/ShadowSettings.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Texture.h"

using namespace d3d9;
using d3dtest::FRow;

namespace
{
	// Sets up a material, its two shared textures and matrices with easily traced numbers.
	// DrawVolume does one volumetric draw and returns the states seen during and after it.
	class VolumetricMaterialPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		void SetUp() override
		{
			d3dtest::DeviceLevelTest::SetUp();
			ASSERT_TRUE(Open(32, 32));
			Plain = MakeTexture();
			Ramp = MakeTexture();
			// Slot 1 is the picture used when the light has none of its own, and slot 5 is the
			// ramp. The test looks for them at stages 2 and 3.
			PlaceSharedTextures({ { 1, Plain }, { 5, Ramp } });
			Volume = Make<UGHX_volumetric_material>();
			Volume->VolumeHue = 0;
			Volume->VolumeSaturation = 0;
			Volume->VolumeBrightness = 255;
		}

		// Scaled by 2 and moved to (10, 20, 30).
		static FMatrix ObjectToWorld()
		{
			// Points are row vectors, so the translation sits in row 3. The entries not assigned
			// have to be zero, since the expected constants count on it.
			FMatrix M;
			M.M[0][0] = M.M[1][1] = M.M[2][2] = 2.f;
			M.M[3][0] = 10.f;
			M.M[3][1] = 20.f;
			M.M[3][2] = 30.f;
			M.M[3][3] = 1.f;
			return M;
		}
		static FMatrix TextureProjection()
		{
			FMatrix M;
			M.M[0][0] = 0.5f;
			M.M[1][1] = 0.25f;
			M.M[2][2] = 1.f;
			M.M[3][3] = 1.f;
			M.M[3][0] = 0.5f;
			return M;
		}
		static FMatrix ViewProjection()
		{
			// Only column 2, the depth, reaches the constants that are checked: 0.1 x + 0.01 z -
			// 0.5.
			FMatrix M;
			M.M[0][0] = M.M[1][1] = M.M[3][3] = 1.f;
			M.M[0][2] = 0.1f;
			M.M[2][2] = 0.01f;
			M.M[3][2] = -0.5f;
			return M;
		}

		// Gives 0 for a texture without a device texture, which is why the test also checks that
		// the ids it compares are not 0.
		uint32_t IdOfTexture(FD3DRenderInterface* RI, UTexture* T)
		{
			FD3DTexture* D = RI->GetMaterialTexture(T);
			return D ? Observer().IdOf(D->GetBaseTexture()) : 0u;
		}

		// One volumetric draw and a plain draw after it; their states, or false when not exactly one draw came of it.
		bool DrawVolume(const FShadowSettings* Light, DeviceState& During, DeviceState& After, uint32_t& ProjectedId, uint32_t& RampId)
		{
			FD3DRenderInterface* RI = BeginWithStream(Stream);
			RI->SetTransform(TT_World, ObjectToWorld(), 1.f, 1.f);
			RI->SetShadowTextureProjection(TextureProjection());
			RI->SetShadowViewProjection(ViewProjection());
			RI->SetShadowSettings(Light);
			d3dtest::FTriangleCallback Callback(VTYPE_StaticMesh);
			const size_t Before = Observer().Draws().size();
			RI->RenderVolumetricMaterial(Volume, &Callback);
			// This plain draw makes the restored states visible: its record shows what the
			// volumetric pass left for whoever draws next.
			RI->DrawPrimitive(PT_TriangleList, 0, 1);
			// Repeats the choice expected of the pass: the light's own picture if there is one,
			// otherwise the plain one.
			ProjectedId = IdOfTexture(RI, Light && Light->ProjectedTexture ? Light->ProjectedTexture : Plain);
			RampId = IdOfTexture(RI, Ramp);
			// The settings are a local of the calling test, so the interface is pointed away from
			// them before the frame ends.
			RI->SetShadowSettings(nullptr);
			End(RI);
			const auto& Draws = Observer().Draws();
			// A bool is returned because the fatal assertions of the test library work only in
			// functions returning void. The caller asserts on it.
			if (Callback.Draws != 1 || Draws.size() != Before + 2) return false;
			// The states are copied out, so the caller's two records do not depend on the
			// observer's list of draws.
			During = Draws[Before].State;
			After = Draws[Before + 1].State;
			return true;
		}
		static FRow Row(const float (&R)[4]) { return d3dtest::RowOf(R); }

		d3dtest::FZeroTriangle Stream{28};
		UTexture* Plain = nullptr;
		UTexture* Ramp = nullptr;
		UGHX_volumetric_material* Volume = nullptr;
	};
}

TEST_F(VolumetricMaterialPassTest, TheBeamIsLookedUpThroughTheLightAndAddedToTheFrame)
{
	UTexture* Picture = MakeTexture();
	const struct
	{
		const char* Name;
		UTexture* Projected;
	} Cases[] = {
		{ "a light with its own picture", Picture },
		{ "a light without one throws the plain picture", nullptr },
	};
	// Both cases run on the same device, so the second one also starts from whatever the first
	// left behind.
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FShadowSettings Light;
		Light.ProjectedTexture = C.Projected;
		// The direction (1, 0, -1) is not normalised, which keeps the expected constants simple.
		Light.LightDirection[0] = 1.f;
		Light.LightDirection[2] = -1.f;
		DeviceState S, After;
		uint32_t ProjectedId = 0, RampId = 0;
		ASSERT_TRUE(DrawVolume(&Light, S, After, ProjectedId, RampId));

		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Volumetric, VTYPE_StaticMesh)));
		// Rules out a match of two zero ids, which would pass the comparison above without a
		// program being bound.
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_NE(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Volumetric, VTYPE_Quad))) << "row 84's quad column is another program";
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Volumetric)));
		EXPECT_NE(S.PixelShader, 0u);

		EXPECT_EQ(S.Textures[1], Observer().IdOf(Device->ShadowColor.Texture));
		EXPECT_NE(S.Textures[1], 0u);
		EXPECT_EQ(S.Textures[2], ProjectedId);
		EXPECT_NE(S.Textures[2], 0u);
		EXPECT_EQ(S.Textures[3], RampId);
		EXPECT_NE(S.Textures[3], 0u);
		// The shadow map and the ramp are read with point filtering. The picture's sampler, 2, is
		// not checked here.
		for (const INT Sampler : { 1, 3 })
		{
			EXPECT_EQ(S.SamplerStates[Sampler][D3DSAMP_MINFILTER], static_cast<uint32_t>(D3DTEXF_POINT)) << Sampler;
			EXPECT_EQ(S.SamplerStates[Sampler][D3DSAMP_MAGFILTER], static_cast<uint32_t>(D3DTEXF_POINT)) << Sampler;
		}
		EXPECT_EQ(S.SamplerStates[1][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_BORDER));
		EXPECT_EQ(S.SamplerStates[1][D3DSAMP_ADDRESSV], static_cast<uint32_t>(D3DTADDRESS_BORDER));

		// Object (2x, moved) through the texture projection, as columns.
		EXPECT_EQ(Row(S.VertexConstants[20]), (FRow{ 1.f, 0.f, 0.f, 5.5f }));
		EXPECT_EQ(Row(S.VertexConstants[21]), (FRow{ 0.f, 0.5f, 0.f, 5.f }));
		EXPECT_EQ(Row(S.VertexConstants[22]), (FRow{ 0.f, 0.f, 2.f, 30.f }));
		EXPECT_EQ(Row(S.VertexConstants[23]), (FRow{ 0.f, 0.f, 0.f, 1.f }));
		// The light's way shrinks into the doubled object; its depth column through the view-projection.
		EXPECT_FLOAT_EQ(S.VertexConstants[24][0], 0.5f);
		EXPECT_FLOAT_EQ(S.VertexConstants[24][1], 0.f);
		EXPECT_FLOAT_EQ(S.VertexConstants[24][2], -0.5f);
		// Depth column of object-to-world times view-projection: 2 * 0.1 = 0.2 for x, 2 * 0.01 =
		// 0.02 for z, and 10 * 0.1 + 30 * 0.01 - 0.5 = 0.8 for the offset.
		EXPECT_FLOAT_EQ(S.VertexConstants[25][0], 0.2f);
		EXPECT_FLOAT_EQ(S.VertexConstants[25][1], 0.f);
		EXPECT_FLOAT_EQ(S.VertexConstants[25][2], 0.02f);
		EXPECT_FLOAT_EQ(S.VertexConstants[25][3], 0.8f);
		// Hue 0 with saturation 0 and brightness 255 gives pure red, so a saturation of 0 means
		// full colour here, not grey.
		EXPECT_EQ(Row(S.VertexConstants[26]), (FRow{ 1.f, 0.f, 0.f, 1.f })) << "the tint at full strength";

		EXPECT_EQ(S.RenderStates[D3DRS_CULLMODE], static_cast<uint32_t>(D3DCULL_NONE));
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 0u);
		// One and one adds the beam to the frame without scaling either side.
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));

		EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
		// Filtering goes back to linear on both samplers, while the border addressing checked
		// further down stays on sampler 1.
		for (const INT Sampler : { 1, 3 })
		{
			EXPECT_EQ(After.SamplerStates[Sampler][D3DSAMP_MINFILTER], static_cast<uint32_t>(D3DTEXF_LINEAR)) << Sampler;
			EXPECT_EQ(After.SamplerStates[Sampler][D3DSAMP_MAGFILTER], static_cast<uint32_t>(D3DTEXF_LINEAR)) << Sampler;
		}
		EXPECT_EQ(After.SamplerStates[1][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_BORDER)) << "the shadow map keeps its border";
		EXPECT_EQ(After.SamplerStates[1][D3DSAMP_ADDRESSV], static_cast<uint32_t>(D3DTADDRESS_BORDER));
	}
}

TEST_F(VolumetricMaterialPassTest, WithoutAShadowCastingLightNothingIsDrawnOrChanged)
{
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	RI->SetShadowSettings(nullptr);
	d3dtest::FTriangleCallback Callback(VTYPE_StaticMesh);
	// Counted after the frame has begun and the light is cleared, so the comparison below covers
	// the calls of RenderVolumetricMaterial alone.
	const size_t Calls = Observer().Calls().size();
	RI->RenderVolumetricMaterial(Volume, &Callback);
	// The callback must not be asked for its triangles either.
	EXPECT_EQ(Callback.Draws, 0);
	EXPECT_EQ(Observer().Calls().size(), Calls) << "not one state was set";
	End(RI);
}
