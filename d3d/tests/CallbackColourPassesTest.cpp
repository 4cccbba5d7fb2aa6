// The one-colour draws of a callback on the recording device: flat colour opaque,
// translucent, with the second target and in pass mode 1; wireframe; the overdraw count;
// and what each puts back.
#include "D3DDeviceFixture.h"

#include "engine/Render/MaterialPassCallback.h"

using namespace d3d9;

namespace
{
	class CallbackColourPassesTest : public d3dtest::DeviceLevelTest
	{
	protected:
		void SetUp() override
		{
			d3dtest::DeviceLevelTest::SetUp();
			// Shader level 2, where the second target can be on.
			ASSERT_TRUE(OpenOn(AdapterProfile::ShaderModel2(96)));
			Device->SetShaderLevel(2);
			ASSERT_EQ(Device->ShaderLevel, 2);
			PlaceSharedTextures({ { 1, MakeTexture() } });
		}
		// The device's state at the one draw the pass made, or none when it drew nothing.
		template <class TPass> const DeviceState* DrawOnce(TPass Pass, INT& Draws)
		{
			FD3DRenderInterface* RI = BeginWithStream(Stream);
			d3dtest::FTriangleCallback Callback(1);
			const size_t Before = Observer().Draws().size();
			Pass(RI, &Callback);
			Draws = Callback.Draws;
			const size_t Made = Observer().Draws().size() - Before;
			// The next draw finds the states the pass left.
			RI->DrawPrimitive(PT_TriangleList, 0, 1);
			const bool Next = Observer().Draws().size() == Before + Made + 1;
			if (Next) After = Observer().Draws().back().State;
			End(RI);
			if (!Next || Made != 1) return nullptr;
			Last = Observer().Draws()[Before].State;
			return &Last;
		}
		uint32_t Applied(D3DRENDERSTATETYPE State) { return After.RenderStates[State]; }
		d3dtest::FZeroTriangle Stream{28};
		DeviceState Last, After;
	};
}

TEST_F(CallbackColourPassesTest, AFlatColourDrawsOpaqueOrTranslucentByItsAlphaAndPassMode)
{
	const struct
	{
		const char* Name;
		FColor Color;
		INT PassMode;
		UBOOL SecondTarget;
		uint32_t ZWrite, AlphaBlend, Src, Dest, ColourWrite;
		FLOAT C0[4];
	} Cases[] = {
		{ "opaque", FColor(255, 0, 51, 255), 0, 0, 1, 0, 0, 0, 7, { 1.f, 0.f, 0.2f, 1.f } },
		// Half alpha: no depth writes, the colour weighed by one less its alpha over the frame.
		{ "translucent", FColor(255, 0, 51, 128), 0, 0, 0, 1, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, 7, { 1.f, 0.f, 0.2f, 128.f / 255.f } },
		{ "pass mode 1", FColor(255, 0, 51, 128), 1, 0, 1, 0, 0, 0, 7, { 0.f, 0.f, 0.f, 0.f } },
		{ "second target", FColor(255, 0, 51, 255), 0, 1, 1, 1, D3DBLEND_ONE, D3DBLEND_ZERO, 15, { 1.f, 0.f, 0.2f, 1.f } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		INT Draws = 0;
		const DeviceState* S = DrawOnce([&](FD3DRenderInterface* RI, FMaterialPassCallback* Callback) {
			RI->PassMode = C.PassMode;
			RI->SecondTargetEnabled = C.SecondTarget;
			RI->DrawCallbackFlatColor(Callback, C.Color);
			RI->PassMode = 0;
			RI->SecondTargetEnabled = 0;
		}, Draws);
		EXPECT_EQ(Draws, 1);
		ASSERT_NE(S, nullptr);
		EXPECT_EQ(S->RenderStates[D3DRS_ZWRITEENABLE], C.ZWrite);
		EXPECT_EQ(S->RenderStates[D3DRS_ALPHABLENDENABLE], C.AlphaBlend);
		if (C.AlphaBlend)
		{
			EXPECT_EQ(S->RenderStates[D3DRS_SRCBLEND], C.Src);
			EXPECT_EQ(S->RenderStates[D3DRS_DESTBLEND], C.Dest);
		}
		EXPECT_EQ(S->RenderStates[D3DRS_COLORWRITEENABLE], C.ColourWrite);
		EXPECT_EQ(S->RenderStates[D3DRS_SEPARATEALPHABLENDENABLE], C.SecondTarget ? 1u : 0u);
		if (C.SecondTarget)
		{
			// The second target's alpha is kept; it gets a quarter of the colour.
			EXPECT_EQ(S->RenderStates[D3DRS_SRCBLENDALPHA], static_cast<uint32_t>(D3DBLEND_ZERO));
			EXPECT_EQ(S->RenderStates[D3DRS_DESTBLENDALPHA], static_cast<uint32_t>(D3DBLEND_ONE));
			EXPECT_EQ(S->PixelShader, Observer().IdOf(Device->Programs.PixelB(PSB_FlatColour)));
			EXPECT_FLOAT_EQ(S->PixelConstants[1][0], 0.25f);
			EXPECT_FLOAT_EQ(S->PixelConstants[1][2], 0.05f);
		}
		else
			EXPECT_EQ(S->PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_FlatColour)));
		EXPECT_NE(S->PixelShader, 0u);
		EXPECT_EQ(S->VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Textured, 1)));
		for (INT c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S->PixelConstants[0][c], C.C0[c]) << c;
		EXPECT_EQ(Applied(D3DRS_ZWRITEENABLE), 1u);
		EXPECT_EQ(Applied(D3DRS_ALPHABLENDENABLE), 0u);
		EXPECT_EQ(Applied(D3DRS_COLORWRITEENABLE), 15u);
		EXPECT_EQ(Applied(D3DRS_SEPARATEALPHABLENDENABLE), 0u);
	}
}

TEST_F(CallbackColourPassesTest, AWireframeDrawLeavesSolidFillAndLessEqualDepthWhateverWasBefore)
{
	INT Draws = 0;
	const DeviceState* S = DrawOnce([&](FD3DRenderInterface* RI, FMaterialPassCallback* Callback) {
		Device->StateCache.CacheRenderState(CRS_ZFunc, D3DCMP_ALWAYS);
		RI->DrawCallbackWireframe(Callback, FColor(0, 255, 0, 255));
	}, Draws);
	EXPECT_EQ(Draws, 1);
	ASSERT_NE(S, nullptr);
	EXPECT_EQ(S->RenderStates[D3DRS_FILLMODE], static_cast<uint32_t>(D3DFILL_WIREFRAME));
	EXPECT_EQ(S->RenderStates[D3DRS_COLORWRITEENABLE], 7u);
	EXPECT_EQ(S->PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_FlatColour)));
	EXPECT_FLOAT_EQ(S->PixelConstants[0][1], 1.f);
	EXPECT_FLOAT_EQ(S->PixelConstants[0][0], 0.f);
	EXPECT_EQ(Applied(D3DRS_FILLMODE), static_cast<uint32_t>(D3DFILL_SOLID));
	EXPECT_EQ(Applied(D3DRS_ZFUNC), static_cast<uint32_t>(D3DCMP_LESSEQUAL));
	EXPECT_EQ(Applied(D3DRS_COLORWRITEENABLE), 15u);
}

TEST_F(CallbackColourPassesTest, AnOverdrawDrawAddsOneStepPerLayerWithoutWritingDepth)
{
	INT Draws = 0;
	const DeviceState* S = DrawOnce([&](FD3DRenderInterface* RI, FMaterialPassCallback* Callback) { RI->DrawCallbackOverdraw(Callback); }, Draws);
	EXPECT_EQ(Draws, 1);
	ASSERT_NE(S, nullptr);
	EXPECT_EQ(S->RenderStates[D3DRS_ZWRITEENABLE], 0u);
	EXPECT_EQ(S->RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
	EXPECT_EQ(S->RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
	EXPECT_EQ(S->RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
	EXPECT_FLOAT_EQ(S->PixelConstants[0][0], 15.f / 255.f);
	EXPECT_FLOAT_EQ(S->PixelConstants[0][3], 1.f);
	EXPECT_EQ(Applied(D3DRS_ZWRITEENABLE), 1u);
	EXPECT_EQ(Applied(D3DRS_ALPHABLENDENABLE), 0u);
}

// Under a render mode other than 0 (a shadow or depth pass) none of the three draws.
TEST_F(CallbackColourPassesTest, UnderAnotherRenderModeNoneOfTheThreeDraws)
{
	INT Draws = 0;
	const DeviceState* S = DrawOnce([&](FD3DRenderInterface* RI, FMaterialPassCallback* Callback) {
		RI->RenderMode = 2;
		RI->DrawCallbackFlatColor(Callback, FColor(255, 255, 255, 255));
		RI->DrawCallbackWireframe(Callback, FColor(255, 255, 255, 255));
		RI->DrawCallbackOverdraw(Callback);
		RI->RenderMode = 0;
		// Without a callback nothing is drawn either, and nothing fails.
		RI->DrawCallbackFlatColor(nullptr, FColor(255, 255, 255, 255));
		RI->DrawCallbackWireframe(nullptr, FColor(255, 255, 255, 255));
		RI->DrawCallbackOverdraw(nullptr);
	}, Draws);
	EXPECT_EQ(Draws, 0);
	EXPECT_EQ(S, nullptr);
}
