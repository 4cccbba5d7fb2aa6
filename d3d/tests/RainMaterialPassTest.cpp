// The rain pass on the recording device: the projected stage reads the device's
// small target when the caller's byte asks for it and engine texture 0
// otherwise, the additive states with depth writes off, what it puts back, and
// a primitive without a vertex format on the default pass.
#include "D3DDeviceFixture.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Render/Texture.h"

using namespace d3d9;

namespace
{
	// Opens a 32 x 32 device with two shared textures and one rain material. DrawRain returns the
	// device state of the rain draw and of the plain draw after it, so a test can compare what the
	// pass sets with what it leaves behind.
	class RainMaterialPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		void SetUp() override
		{
			d3dtest::DeviceLevelTest::SetUp();
			ASSERT_TRUE(Open(32, 32));
			Projected = MakeTexture();
			Fallback = MakeTexture();
			// Projected becomes engine texture 0, which the first case expects at stage 1. Texture
			// 1 is a different object, so reading the wrong index would show up as a wrong id.
			PlaceSharedTextures({ { 0, Projected }, { 1, Fallback } });
			Rain = Make<UGHX_rain_material>();
			// Reaches the shader as 128 / 255, about 0.502, in the last component of vertex
			// constant 20.
			Rain->Opacity = 128;
		}
		uint32_t IdOfTexture(FD3DRenderInterface* RI, UTexture* T)
		{
			// Yields 0 when the interface has no device texture for T, so callers that compare ids
			// also check for 0.
			FD3DTexture* D = RI->GetMaterialTexture(T);
			return D ? Observer().IdOf(D->GetBaseTexture()) : 0u;
		}
		// One rain draw of a primitive of Format and a plain draw after it.
		bool DrawRain(INT Format, BYTE CallerByte, DeviceState& During, DeviceState& After, uint32_t& ProjectedId)
		{
			FD3DRenderInterface* RI = BeginWithStream(Stream);
			RI->SetCallerByteE(CallerByte);
			d3dtest::FTriangleCallback Callback(Format);
			const size_t Before = Observer().Draws().size();
			RI->RenderRainMaterial(Rain, &Callback);
			// States set through the cache can wait there until a draw commits them, so this plain
			// draw is what brings the restored values into a recorded state.
			RI->DrawPrimitive(PT_TriangleList, 0, 1);
			ProjectedId = IdOfTexture(RI, Projected);
			// Cleared inside the frame so that the byte of one case does not reach the next one on
			// the same device.
			RI->SetCallerByteE(0);
			End(RI);
			const auto& Draws = Observer().Draws();
			// During and After are picked by index, so a pass that drew twice or not at all would
			// shift them. The frame has already been ended here, on failure as well.
			if (Callback.Draws != 1 || Draws.size() != Before + 2) return false;
			During = Draws[Before].State;
			After = Draws[Before + 1].State;
			return true;
		}

		d3dtest::FZeroTriangle Stream{24};
		UTexture* Projected = nullptr;
		UTexture* Fallback = nullptr;
		UGHX_rain_material* Rain = nullptr;
	};
}

TEST_F(RainMaterialPassTest, TheProjectedStageReadsTheSmallTargetOnlyWhenTheCallerAsks)
{
	const struct
	{
		const char* Name;
		BYTE CallerByte;
		bool SmallTarget;
	} Cases[] = {
		{ "no byte: engine texture 0", 0, false },
		{ "the byte set: the device's small target", 1, true },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		DeviceState S, After;
		uint32_t ProjectedId = 0;
		ASSERT_TRUE(DrawRain(VTYPE_Canvas, C.CallerByte, S, After, ProjectedId));
		const uint32_t SmallId = Observer().IdOf(Device->Small.Texture);
		// Without this check a missing small target and an empty stage would both be 0 and compare
		// equal.
		ASSERT_NE(SmallId, 0u);
		EXPECT_EQ(S.Textures[1], C.SmallTarget ? SmallId : ProjectedId);
		EXPECT_NE(S.Textures[1], 0u);
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Rain, VTYPE_Canvas)));
		EXPECT_EQ(S.StageStates[1][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<uint32_t>(D3DTTFF_PROJECTED));
		EXPECT_EQ(S.SamplerStates[1][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_CLAMP));
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
		EXPECT_FLOAT_EQ(S.VertexConstants[20][3], 128.f / 255.f) << "the opacity";
		// Put back.
		EXPECT_EQ(After.StageStates[1][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<uint32_t>(D3DTTFF_DISABLE));
		EXPECT_EQ(After.SamplerStates[1][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_WRAP));
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
	}
}

TEST_F(RainMaterialPassTest, APrimitiveWithoutAVertexFormatIsDrawnByTheDefaultPass)
{
	DeviceState S, After;
	uint32_t ProjectedId = 0;
	ASSERT_TRUE(DrawRain(0, 0, S, After, ProjectedId));
	// DrawRain still succeeds, so the callback was drawn once; neither program belonging to the
	// rain is bound in that draw.
	EXPECT_NE(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Rain, VTYPE_Canvas)));
	EXPECT_NE(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_Rain)));
	EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 1u) << "the rain's states are not set";
}
