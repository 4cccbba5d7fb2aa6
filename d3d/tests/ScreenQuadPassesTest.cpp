// The screen-quad utilities, the glow chain, the scene capture and the screen
// copies on the recording device: each draw's target, viewport, program and
// quad rows as they reach the device, and the surface references a captured
// frame hands back.
#include "D3DDeviceFixture.h"

#include "d3d/D3DScreenPasses.h"

#include <array>
#include <string>
#include <vector>

using namespace d3d9;
using d3dtest::FRow;
using d3dtest::RowOf;
using d3dtest::DeviceTest;
using d3dtest::References;

namespace
{

	// Runs each screen pass through a render interface locked on the viewport and compares what
	// the recording device saw with hand-derived values. The usual path is to open the device,
	// begin a frame, clear the record, call one pass, read the record and end the frame. A draw
	// record holds the state as it was at that draw, so whatever a pass restores after its last
	// draw is read from the state cache or the live device state instead. The device and its glow,
	// blur and scene-copy targets are shared by all steps of a test, so earlier passes can
	// influence later ones.
	class ScreenQuadPassesTest : public DeviceTest
	{
	protected:
		// The device at shader level 4 with its HDR targets, in a Width x Height window.
		bool OpenWithTargets(INT Width = 64, INT Height = 48)
		{
			if (!Open(Width, Height)) return false;
			Device->EndStartupPhase();
			// The argument and the resulting level differ: passing 3 has to read back as
			// ShaderLevel 4. The return value checks this first, so SetRes runs only once the
			// level is right.
			Device->SetShaderLevel(3);
			return Device->ShaderLevel == 4 && Device->SetRes(Viewport, Width, Height, 0);
		}
		// The cast is unchecked, so it relies on Lock returning this interface type. Every Begin
		// is paired with an End on the same interface, which also closes the frame.
		FD3DRenderInterface* Begin() { return static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr)); }
		// Records name objects by the observer's numbers, not by pointer, so expected surfaces,
		// textures and programs are translated here before comparing. In the records 0 means that
		// nothing is bound.
		uint32_t Id(IUnknown* Object) { return Observer().IdOf(Object); }
		static FRow Constant(const DrawRecord& D, int Register) { return RowOf(D.State.VertexConstants[Register]); }
	};

	struct FChainCase
	{
		const char* Name;
		// Either flag being nonzero is enough to keep step 0; only when both are zero does the
		// chain start at step 1.
		UBOOL KeepFirst, KeepFirst2;
		// Given to step 0 alone. A nonzero offset also moves that step's taps by one source texel
		// along its axis.
		FLOAT OffsetU, OffsetV;
		size_t Draws;
	};
}

TEST(ScreenQuadConstants, TexelOffsetAndColourVectorGiveTheirRows)
{
	// The third value is (Column + 0.5) / W and the fourth is 1 + 0.5 / H, so the row points at a
	// texel centre. For 64 x 32 and column 3 that is 3.5 / 64 = 0.0546875 and 1 + 0.5 / 32 =
	// 1.015625.
	const struct { DWORD W, H, Column; FRow Expected; } Offsets[] = {
		{ 256, 256, 0, { 1.0f, -1.0f, 0.001953125f, 1.001953125f } },
		{ 64, 32, 3, { 1.0f, -1.0f, 3.5f / 64.0f, 1.0f + 0.5f / 32.0f } },
		// A target of no size has no centre to aim at: the rows stay whole rather than infinite.
		{ 0, 0, 2, { 1.0f, -1.0f, 0.0f, 1.0f } },
	};
	for (const auto& C : Offsets)
	{
		FLOAT Out[4];
		appQuadTexelOffset(Out, C.W, C.H, C.Column);
		EXPECT_EQ(RowOf(Out), C.Expected) << C.W << " x " << C.H;
	}
	FLOAT V[4];
	appColorToVector(V, FColor(255, 0, 128, 7), 255, 1.0f, 1.0f);
	EXPECT_FLOAT_EQ(V[0], 1.0f);
	EXPECT_FLOAT_EQ(V[1], 0.0f);
	// The expected literal is 128 / 255 cut to five digits, so it needs a tolerance rather than
	// the near-exact float comparison of its neighbours.
	EXPECT_NEAR(V[2], 0.50196f, 1e-5f);
	EXPECT_FLOAT_EQ(V[3], 1.0f) << "the alpha argument, not the colour's own";
	// The fourth argument scales the colour: 51 * 2 = 102 and 102 * 2 = 204, each then divided by
	// 255. The 4 that follows does not reach the colour channels, and an alpha of 0 stays 0.
	appColorToVector(V, FColor(51, 102, 0), 0, 2.0f, 4.0f);
	EXPECT_EQ(RowOf(V), (FRow{ 102.0f / 255.0f, 204.0f / 255.0f, 0.0f, 0.0f }));
}

TEST_F(ScreenQuadPassesTest, TheDownsampleChainDrawsItsStepsWithTheirTapsAndTheAdditiveTail)
{
	ASSERT_TRUE(OpenWithTargets(64, 48));
	const FChainCase Cases[] = {
		{ "both keep flags clear: the first step is skipped", 0, 0, 0.0f, 0.0f, 1 },
		{ "kept, no offset", 1, 0, 0.0f, 0.0f, 2 },
		{ "kept by the second flag, offset", 0, 1, 0.25f, 0.5f, 2 },
	};
	for (const FChainCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FD3DRenderInterface* RI = Begin();
		ASSERT_NE(RI, nullptr);
		// The observer is held by value but reads the live record, so draws made after this point
		// show up in it. Clearing first keeps the draws of the previous case out of the count.
		DeviceObserver O = Observer();
		O.ClearDraws();
		FD3DDownsampleStep Steps[2];
		// Step 0 reads the 64 x 48 scene copy into the 256 target, scaling by 0.5 and 0.75. Step 1
		// then reads what step 0 wrote, so the two must run in this order.
		Steps[0] = { Device->Glow[0].Surface, 256, Device->SceneCopy.Texture, 64.0f, 48.0f, 0.5f, 0.75f, C.OffsetU, C.OffsetV };
		Steps[1] = { Device->Glow[1].Surface, 128, Device->Glow[0].Texture, 256.0f, 256.0f, 1.0f, 1.0f, 0.0f, 0.0f };
		const FLOAT Constants[4] = { 0.5f, 0.25f, 0.125f, 1.0f };
		// The 1 after Constants is the number of constant rows, and the closing 0 leaves out the
		// additive tail that is tested on its own below.
		RI->DownsampleChain(C.KeepFirst, C.KeepFirst2, Steps, 2, PSA_FourTapAverage, PSA_FourTapLuminance, Constants, 1, 0);
		ASSERT_EQ(O.Draws().size(), C.Draws);
		const uint32_t Average = Id(Device->Programs.PixelA(PSA_FourTapAverage)), Luminance = Id(Device->Programs.PixelA(PSA_FourTapLuminance));
		if (C.Draws == 1)
		{
			const DrawRecord& D = O.Draws()[0];
			EXPECT_EQ(D.State.PixelShader, Average) << "without the first step the following program is never chosen";
			EXPECT_EQ(D.State.RenderTargets[0], Id(Device->Glow[1].Surface));
			EXPECT_EQ(D.State.DepthStencil, 0u);
			EXPECT_EQ(D.State.Viewport.Width, 128u);
			// The taps sit one texel of the 256-wide source to either side, giving -1/256 and
			// +1/256. Register 20 holds the left tap with the larger V, and register 23 the
			// opposite corner.
			EXPECT_EQ(Constant(D, 20), (FRow{ 1.0f, -1.0f, -1.0f / 256.0f, 1.0f + 1.0f / 256.0f }));
			EXPECT_EQ(Constant(D, 23), (FRow{ 1.0f, -1.0f, 1.0f / 256.0f, 1.0f - 1.0f / 256.0f }));
		}
		else
		{
			const DrawRecord& First = O.Draws()[0];
			EXPECT_EQ(First.State.PixelShader, Average);
			EXPECT_EQ(O.Draws()[1].State.PixelShader, Luminance) << "the following program after step 0";
			EXPECT_EQ(First.State.RenderTargets[0], Id(Device->Glow[0].Surface));
			EXPECT_EQ(First.State.Viewport.Width, 256u);
			EXPECT_EQ(First.State.Textures[3], Id(Device->SceneCopy.Texture)) << "one source on all four stages";
			EXPECT_EQ(RowOf(First.State.PixelConstants[0]), (FRow{ 0.5f, 0.25f, 0.125f, 1.0f }));
			// Without an offset the taps lie one source texel to either side. With one, both move
			// up by a texel, so the pair becomes 0 and 2 texels. For OffsetU = 0.25, A is 0 and B
			// is 2/64, so the third values are 0.25 and 0.28125.
			const float A = C.OffsetU != 0.0f ? 1.0f / 64.0f - 1.0f / 64.0f : -1.0f / 64.0f;
			const float B = C.OffsetU != 0.0f ? 1.0f / 64.0f + 1.0f / 64.0f : 1.0f / 64.0f;
			const float Cc = C.OffsetV != 0.0f ? 1.0f / 48.0f - 1.0f / 48.0f : -1.0f / 48.0f;
			const float E = C.OffsetV != 0.0f ? 1.0f / 48.0f + 1.0f / 48.0f : 1.0f / 48.0f;
			// The V scale is negative, so the row starts from the far edge: offset plus height.
			// With an offset of 0.5 this is 1.25, and E adds 2/48 to it while Cc adds nothing.
			const float V = C.OffsetV + 0.75f;
			EXPECT_EQ(Constant(First, 20), (FRow{ 0.5f, -0.75f, A + C.OffsetU, V + E }));
			EXPECT_EQ(Constant(First, 21), (FRow{ 0.5f, -0.75f, B + C.OffsetU, V + E }));
			EXPECT_EQ(Constant(First, 22), (FRow{ 0.5f, -0.75f, A + C.OffsetU, V + Cc }));
			EXPECT_EQ(Constant(First, 23), (FRow{ 0.5f, -0.75f, B + C.OffsetU, V + Cc }));
		}
		for (const DrawRecord& D : O.Draws())
		{
			EXPECT_EQ(D.State.RenderStates[D3DRS_ZENABLE], 0u);
			EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILENABLE], 0u);
			EXPECT_EQ(D.State.SamplerStates[0][D3DSAMP_ADDRESSU], uint32_t(D3DTADDRESS_CLAMP));
			EXPECT_EQ(D.State.VertexShader, Id(Device->Programs.VertexA(VSA_QuadRows, VTYPE_Quad)));
			EXPECT_TRUE(D.Indexed);
			EXPECT_EQ(D.PrimitiveCount, 2u);
		}
		// The restore comes after the last draw, so no draw record can show it; the cache holds
		// the value queued for the next one.
		EXPECT_EQ(Device->StateCache.QueuedRenderState(CRS_ZEnable), 1u) << "depth test back on after the chain";
		EXPECT_EQ(Device->StateCache.QueuedRenderState(CRS_StencilEnable), 1u);
		EXPECT_EQ(Device->StateCache.QueuedRenderState(CRS_AlphaBlendEnable), 0u);
		End(RI);
	}

	// The additive tail: 16 into 32, then 32 into 64, blended one to one.
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	O.ClearDraws();
	// With no steps, null arrays are acceptable and only the tail draws, which isolates its two
	// draws from the chain's.
	RI->DownsampleChain(0, 0, nullptr, 0, PSA_FourTapAverage, PSA_FourTapAverage, nullptr, 0, 1);
	ASSERT_EQ(O.Draws().size(), 2u);
	// D is the width of the source level, and the target is twice that. The first draw adds level
	// 16 into level 32, which the second then reads, so the smallest level's light reaches level
	// 64 only in this order.
	const struct { FD3DTarget* Into; FD3DTarget* From; float D; } Tail[2] = { { &Device->Glow[3], &Device->Glow[4], 16.0f }, { &Device->Glow[2], &Device->Glow[3], 32.0f } };
	for (int i = 0; i < 2; ++i)
	{
		const DrawRecord& D = O.Draws()[i];
		EXPECT_EQ(D.State.RenderTargets[0], Id(Tail[i].Into->Surface));
		EXPECT_EQ(D.State.Textures[0], Id(Tail[i].From->Texture));
		EXPECT_EQ(D.State.Viewport.Width, uint32_t(2 * Tail[i].D));
		EXPECT_EQ(D.State.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		EXPECT_EQ(D.State.RenderStates[D3DRS_SRCBLEND], uint32_t(D3DBLEND_ONE));
		EXPECT_EQ(D.State.RenderStates[D3DRS_DESTBLEND], uint32_t(D3DBLEND_ONE));
		// Here the taps are 0.25 and 1.25 source texels from the edge. For the 16-wide source that
		// is 0.015625 and 0.078125, with 1 added on the V axis.
		EXPECT_EQ(Constant(D, 20), (FRow{ 1.0f, -1.0f, 0.25f / Tail[i].D, 1.0f + 1.25f / Tail[i].D }));
		EXPECT_EQ(Constant(D, 23), (FRow{ 1.0f, -1.0f, 1.25f / Tail[i].D, 1.0f + 0.25f / Tail[i].D }));
	}
	End(RI);
}

TEST_F(ScreenQuadPassesTest, TheRectangleDownsamplesAndTheGlowBlursPlaceTheirTaps)
{
	ASSERT_TRUE(OpenWithTargets(64, 48));
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	O.ClearDraws();
	// The rectangle's Y origin takes no part: only its height places the rows.
	RI->DownsampleRect(8, 999, 32, 16, 16, 8, Device->SceneCopy.Texture, Device->Glow[4].Surface);
	ASSERT_EQ(O.Draws().size(), 1u);
	{
		const DrawRecord& D = O.Draws()[0];
		// The scales are the rectangle over the 64 x 48 source: 32/64 and 16/48. The taps lie 0.5
		// texels before and 1.5 texels after the edges, so X = 8 gives 7.5/64 and 9.5/64, and the
		// height of 16 gives 15.5/48 and 17.5/48. The 999 appears nowhere.
		EXPECT_EQ(Constant(D, 20), (FRow{ 0.5f, -16.0f / 48.0f, 7.5f / 64.0f, 15.5f / 48.0f }));
		EXPECT_EQ(Constant(D, 23), (FRow{ 0.5f, -16.0f / 48.0f, 9.5f / 64.0f, 17.5f / 48.0f }));
		EXPECT_EQ(RowOf(D.State.PixelConstants[0]), (FRow{ 0.25f, 0.25f, 0.0f, 0.25f }));
		EXPECT_EQ(RowOf(D.State.PixelConstants[1]), (FRow{ 1.0f, 1.0f / 256.0f, 0.0f, 0.0f }));
		EXPECT_EQ(D.State.Viewport.Width, 16u);
		EXPECT_EQ(D.State.Viewport.Height, 8u);
		EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelB(PSB_WeightedTaps)));
	}
	// Read from the live state, since unbinding follows the draw. Direct3D 9 does not allow
	// sampling a texture that is also the render target, so a binding left behind could clash with
	// a later pass.
	EXPECT_EQ(Observer().State().Textures[0], 0u) << "stage 0 unbound afterwards";

	O.ClearDraws();
	// Blurring level 64 goes through the 128 target: the first draw writes Glow[1], and the second
	// reads it into Blur[1]. Whatever Glow[1] held before is overwritten.
	RI->BlurGlowLevel(64, Device->Glow[2].Texture);
	ASSERT_EQ(O.Draws().size(), 2u);
	const float T = 1.0f / 64.0f, Q = 1.0f / 128.0f;
	EXPECT_EQ(O.Draws()[0].State.RenderTargets[0], Id(Device->Glow[1].Surface));
	EXPECT_EQ(Constant(O.Draws()[0], 21), (FRow{ 1.0f, -1.0f, T, 1.0f - T }));
	EXPECT_EQ(RowOf(O.Draws()[0].State.PixelConstants[1]), (FRow{ 0.2f / 255.0f, 1.0f - 0.2f / 255.0f, 0.0f, 0.0f }));
	EXPECT_EQ(O.Draws()[1].State.RenderTargets[0], Id(Device->Blur[1].Surface));
	EXPECT_EQ(O.Draws()[1].State.Textures[0], Id(Device->Glow[1].Texture));
	EXPECT_EQ(O.Draws()[1].State.Textures[1], 0u) << "stages 1-3 unbound after the first step";
	EXPECT_EQ(Constant(O.Draws()[1], 23), (FRow{ 1.0f, -1.0f, Q, 1.0f + Q }));

	O.ClearDraws();
	RI->BlurGlowLevelSM3(32, Device->Glow[3].Texture);
	ASSERT_EQ(O.Draws().size(), 2u);
	EXPECT_EQ(O.Draws()[0].State.VertexShader, Id(Device->Programs.VertexC(VSC_QuadRows, VTYPE_Quad)));
	EXPECT_EQ(Constant(O.Draws()[0], 22), (FRow{ 1.0f, -1.0f, 1.0f / 32.0f, 1.0f + 1.0f / 32.0f }));
	// The second step's shift stays at 1/128, the texel of the 128-wide intermediate, although the
	// blurred level is now 32.
	EXPECT_EQ(Constant(O.Draws()[1], 21), (FRow{ 1.0f, -1.0f, Q, 1.0f }));
	EXPECT_EQ(O.Draws()[1].State.PixelShader, Id(Device->Programs.PixelC(PSC_BlurSecond)));

	// A blur of a level of no size divides by nothing: it draws nothing.
	O.ClearDraws();
	RI->BlurGlowLevel(0, Device->Glow[2].Texture);
	RI->BlurGlowLevelSM3(0, Device->Glow[2].Texture);
	EXPECT_TRUE(O.Draws().empty());
	End(RI);
}

TEST_F(ScreenQuadPassesTest, TheDefaultGlowFillsLevels256To32AndPutsTheSharedBlockBack)
{
	ASSERT_TRUE(OpenWithTargets(64, 48));
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->ApplyGlowDefault(32, 24);
	ASSERT_EQ(O.Draws().size(), 4u) << "the 16 level is left as it was";
	// The targets in drawing order, halving each time: 256, 128, 64 and 32, which is the viewport
	// width 256 >> i checked below.
	const FD3DTarget* Into[4] = { &Device->Glow[0], &Device->Glow[1], &Device->Glow[2], &Device->Glow[3] };
	for (int i = 0; i < 4; ++i)
	{
		const DrawRecord& D = O.Draws()[i];
		EXPECT_EQ(D.State.RenderTargets[0], Id(Into[i]->Surface)) << i;
		EXPECT_EQ(D.State.Viewport.Width, uint32_t(256 >> i));
		EXPECT_EQ(Constant(D, 95), (FRow{ 71.0f, float(4 - i), 3.0f, 0.0f }));
		EXPECT_EQ(D.State.VertexShader, Id(Device->Programs.VertexA(VSA_GlowChain, VTYPE_Quad)));
		EXPECT_FALSE(D.Indexed) << "a strip of two";
	}
	const DrawRecord& First = O.Draws()[0];
	EXPECT_EQ(First.State.Textures[0], Id(Device->SceneCopy.Texture));
	EXPECT_EQ(Constant(First, 69), (FRow{ 0.0f, 0.0f, 1.0f, 1.0f }));
	// The 32 x 24 view covers half of the 64 x 48 screen on each axis, so only that part of the
	// scene copy is sampled.
	EXPECT_EQ(Constant(First, 70), (FRow{ 0.5f, 0.5f, 0.0f, 0.0f })) << "the view's share of the screen";
	// The taps lie half a target texel from the centre. This is 0.5/256 for the first level and
	// 0.5/128 = 1/256 for the second, which matches the expectation for draw 1.
	EXPECT_EQ(Constant(First, 83), (FRow{ 0.5f / 256.0f, 0.5f / 256.0f, 0.0f, 0.0f }));
	EXPECT_EQ(Constant(First, 84), (FRow{ -0.5f / 256.0f, 0.5f / 256.0f, 0.0f, 0.0f }));
	EXPECT_EQ(Constant(O.Draws()[1], 70), (FRow{ 1.0f, 1.0f, 0.0f, 0.0f })) << "the block back for the smaller levels";
	EXPECT_EQ(Constant(O.Draws()[1], 83), (FRow{ 1.0f / 256.0f, 1.0f / 256.0f, 0.0f, 0.0f }));
	EXPECT_EQ(Device->StateCache.QueuedRenderState(CRS_CullMode), uint32_t(D3DCULL_CW)) << "restored";

	// Another source leaves the block as it stands.
	O.ClearDraws();
	// Only the last entry is set, so a single level is drawn. The source is a blur texture instead
	// of the scene copy, so register 70 keeps the full share of 1 even though the view is half the
	// screen.
	const INT Only256[5] = { 0, 0, 0, 0, 1 };
	RI->ApplyGlow(Device->Blur[0].Texture, 32, 24, Only256, 0, 0);
	ASSERT_EQ(O.Draws().size(), 1u);
	EXPECT_EQ(Constant(O.Draws()[0], 70), (FRow{ 1.0f, 1.0f, 0.0f, 0.0f }));
	EXPECT_EQ(Constant(O.Draws()[0], 71), (FRow{ 1.0f / 16.0f, 1.0f / 16.0f, 0.0f, 0.0f }));
	EXPECT_EQ(Constant(O.Draws()[0], 72), (FRow{ -1.0f / 16.0f, 1.0f / 16.0f, 0.0f, 0.0f }));
	// Every row is compared with a freshly constructed block, so a row that a pass changed for one
	// draw and did not put back shows up by its index.
	for (int r = 0; r < GLOWBLOCK_Registers; ++r) EXPECT_EQ(RowOf(RI->GlowBlock.Rows[r]), RowOf(FD3DGlowBlock().Rows[r])) << r;
	End(RI);
}

TEST_F(ScreenQuadPassesTest, TheGlowCompositeDrawsWhereStencilBitTwoIsSetAndLeavesStencilModeZero)
{
	ASSERT_TRUE(OpenWithTargets(64, 48));
	FD3DRenderInterface* RI = Begin();
	// A mode other than 0 is set first, so the closing check can tell a reset to 0 from a return
	// to the earlier mode.
	RI->SetStencilMode(4);
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->CompositeGlow(64, 48);
	ASSERT_EQ(O.Draws().size(), 1u);
	const DrawRecord& D = O.Draws()[0];
	// The test compares reference and stencil after masking both: 5 & 4 = 4, so pixels with that
	// bit set pass. Inverting under write mask 4 then clears the bit: a stencil value of 5 passes
	// and becomes 1, and would fail the same test next time.
	EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILREF], 5u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILMASK], 4u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILWRITEMASK], 4u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILPASS], uint32_t(D3DSTENCILOP_INVERT));
	EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILFUNC], uint32_t(D3DCMP_EQUAL));
	EXPECT_EQ(D.State.Textures[0], Id(Device->Glow[3].Texture));
	EXPECT_EQ(D.State.Textures[3], Id(Device->Glow[0].Texture));
	// Clip space is 2 units wide, so 1/64 is half a pixel on a 64-wide target. Direct3D 9 needs
	// this shift for texels and pixels to line up.
	EXPECT_EQ(Constant(D, 69), (FRow{ -1.0f / 64.0f, 1.0f / 48.0f, 0.0f, 0.0f }));
	EXPECT_EQ(RowOf(D.State.PixelConstants[1]), (FRow{ 0.32f, 0.32f, 0.32f, 0.32f }));
	EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelA(PSA_GlowLevels)));
	EXPECT_EQ(RI->StencilMode, 0) << "whatever it was before";
	End(RI);
}

TEST_F(ScreenQuadPassesTest, AScreenShotAtPartAmountCopiesTheScreenOnceAfterTheFilterQuad)
{
	ASSERT_TRUE(OpenWithTargets(64, 48));
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	// The amount decides the work: 0.5 gives one quad and one copy, while 1 gives two of each.
	const struct { FLOAT Amount; INT Copies; INT Draws; } Cases[] = { { 0.5f, 1, 1 }, { 1.0f, 2, 2 } };
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Amount);
		O.ClearCalls();
		O.ClearDraws();
		RI->CaptureScreenShot(1, C.Amount, 0);
		EXPECT_EQ(Count(O, "StretchRect"), C.Copies);
		EXPECT_EQ(static_cast<INT>(O.Draws().size()), C.Draws);
		// The last call of the pass is the copy: it follows the filter quad.
		ASSERT_FALSE(O.Calls().empty());
		// Calls are recorded as text with their arguments, so searching backwards from position 0
		// tests whether the last one begins with this name.
		EXPECT_EQ(O.Calls().back().rfind("StretchRect", 0), 0u) << O.Calls().back();
	}
	End(RI);
}

TEST_F(ScreenQuadPassesTest, ACapturedFrameHandsEverySurfaceReferenceBack)
{
	ASSERT_TRUE(OpenWithTargets(64, 48));
	ASSERT_NE(Device->HDRScene.Surface, nullptr);
	// Taken before any frame starts. Three frames follow, so a reference lost in each would show
	// as a growing difference rather than a single stray count.
	const auto Before = References(Observer());
	// A plain pointer that takes no reference of its own and so does not disturb the counts being
	// compared.
	IDirect3DSurface9* Frame = Device->BackBufferSurface;
	for (int Frames = 0; Frames < 3; ++Frames)
	{
		FD3DRenderInterface* RI = Begin();
		RI->BeginSceneCapture();
		EXPECT_EQ(Device->BackBufferSurface, Device->HDRScene.Surface);
		EXPECT_EQ(Device->CurrentDepthSurface, Device->HDRDepthSurface);
		EXPECT_EQ(Observer().State().RenderTargets[0], Id(Device->HDRScene.Surface));
		// The back buffer is already the HDR surface at this point. Were it saved again, ending
		// the frame would restore the HDR surface in place of the real back buffer.
		RI->BeginSceneCapture();
		EXPECT_EQ(Device->FrameBackBuffer, Frame) << "a second capture keeps the frame's own back buffer";
		RI->Clear(1, FColor(10, 20, 30), 0, 1.0f, 0, 0);
		End(RI);
		EXPECT_EQ(Device->BackBufferSurface, Frame);
		EXPECT_EQ(Device->CurrentDepthSurface, Device->AutoDepthSurface);
	}
	EXPECT_EQ(References(Observer()), Before) << "the capture's references all came back";
}

TEST_F(ScreenQuadPassesTest, TheScreenCopiesTakeTheViewRectangleAndTheSecondTargetNeedsItsTextures)
{
	ASSERT_TRUE(OpenWithTargets(64, 48));
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	O.ClearCalls();
	RI->SaveBackBufferRect(32, 24);
	RI->RestoreBackBufferRect(32, 24);
	ASSERT_EQ(Count(O, "StretchRect"), 2);
	// The save comes first, so call 0 runs from the back buffer to the scene copy; the restore is
	// the second of the two copies counted above.
	EXPECT_EQ(O.Calls()[0], "StretchRect(#" + std::to_string(Id(Device->BackBufferSurface)) + ",#" + std::to_string(Id(Device->SceneCopy.Surface)) + ",0)");
	// The shader-model-3 path has no two-target textures: nothing is bound as target 1.
	O.ClearCalls();
	RI->EnableSecondTarget();
	EXPECT_EQ(Count(O, "SetRenderTarget"), 0);
	EXPECT_FALSE(RI->SecondTargetEnabled);
	End(RI);
}

// A full-screen pass over the scene copy: its program and constant, the quad's rows through c71 (the
// view's share of the screen), the states it turns off for the draw and back on after.
TEST_F(ScreenQuadPassesTest, TheSceneCopyEffectDrawsTheCopyThroughItsProgramOverTheView)
{
	ASSERT_TRUE(OpenWithTargets(64, 48));
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	O.ClearDraws();
	const FLOAT Tint[4] = { 0.5f, 0.25f, 1.0f, 0.125f };
	RI->DrawSceneCopyEffect(PSA_Modulate, Tint, 32, 24);
	ASSERT_EQ(O.Draws().size(), 1u);
	const DrawRecord& D = O.Draws()[0];
	EXPECT_EQ(D.Type, D3DPT_TRIANGLESTRIP);
	EXPECT_EQ(D.PrimitiveCount, 2u);
	EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelA(PSA_Modulate)));
	EXPECT_EQ(D.State.VertexShader, Id(Device->Programs.VertexA(VSA_ScreenQuad, VTYPE_Quad)));
	EXPECT_EQ(RowOf(D.State.PixelConstants[0]), (FRow{ 0.5f, 0.25f, 1.0f, 0.125f }));
	EXPECT_EQ(D.State.Textures[0], Id(Device->SceneCopy.Texture));
	EXPECT_EQ(Constant(D, 67), (FRow{ -1.0f, 1.0f, 0.0f, 1.0f }));
	EXPECT_EQ(Constant(D, 68), (FRow{ 2.0f, -2.0f, 0.0f, 0.0f }));
	// The half-pixel shift follows the 32 x 24 view and not the 64 x 48 screen, whereas register
	// 71 below is the ratio of the two.
	EXPECT_EQ(Constant(D, 69), (FRow{ -1.0f / 32.0f, 1.0f / 24.0f, 0.0f, 0.0f }));
	EXPECT_EQ(Constant(D, 70), (FRow{ 0.0f, 0.0f, 1.0f, 1.0f }));
	EXPECT_EQ(Constant(D, 71), (FRow{ 0.5f, 0.5f, 0.0f, 0.0f }));
	EXPECT_EQ(D.State.SamplerStates[0][D3DSAMP_ADDRESSU], uint32_t(D3DTADDRESS_CLAMP));
	for (const D3DRENDERSTATETYPE S : { D3DRS_STENCILENABLE, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE }) EXPECT_EQ(D.State.RenderStates[S], 0u) << S;
	EXPECT_EQ(D.State.RenderStates[D3DRS_CULLMODE], uint32_t(D3DCULL_NONE));
	for (const INT S : { CRS_StencilEnable, CRS_ZEnable, CRS_ZWriteEnable }) EXPECT_EQ(Device->StateCache.QueuedRenderState(S), 1u) << S;
	EXPECT_EQ(Device->StateCache.QueuedRenderState(CRS_CullMode), DWORD(D3DCULL_CW));
	// A view of no size has nothing to cover.
	O.ClearDraws();
	// One zero side is enough to skip the draw, even with a height of 24.
	RI->DrawSceneCopyEffect(PSA_Modulate, Tint, 0, 24);
	EXPECT_TRUE(O.Draws().empty());
	End(RI);
}

// The glow composited into a target: the glow-only form takes the four levels 32-256 with the first
// four constant registers through the glow chain's quad, blending added or not; the scene form the levels 64-256 and the scene copy
// with the four registers after the first; an alpha-only composite writes alpha alone and gives the
// colour writes back.
TEST_F(ScreenQuadPassesTest, TheGlowCompositeIntoATargetTakesTheLevelsOfItsForm)
{
	ASSERT_TRUE(OpenWithTargets(64, 48));
	FLOAT Constants[32];
	// Each value equals its own index, so a row read back tells which register it came from:
	// register n starts with 4n.
	for (INT i = 0; i < 32; ++i) Constants[i] = static_cast<FLOAT>(i);
	const struct
	{
		const char* Name;
		INT GlowOnly;
		UBOOL Additive, AlphaOnly;
	} Cases[] = {
		{ "glow only, added", 1, 1, 0 },
		{ "glow only, replaced, alpha alone", 1, 0, 1 },
		{ "over the scene copy", 0, 1, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FD3DRenderInterface* RI = Begin();
		// The glow-only form draws with the quad of the glow chain before it.
		RI->ApplyGlowDefault(32, 24);
		DeviceObserver O = Observer();
		// Cleared after the glow chain, so that its four draws are not counted with the
		// composite's one.
		O.ClearDraws();
		const INT Options[2] = { 0, C.GlowOnly };
		RI->CompositeGlowToTarget(Device->Blur[0].Surface, 32, 24, Options, Constants, PSA_GlowLevels, C.Additive, C.AlphaOnly);
		ASSERT_EQ(O.Draws().size(), 1u);
		const DrawRecord& D = O.Draws()[0];
		EXPECT_EQ(D.State.RenderTargets[0], Id(Device->Blur[0].Surface));
		EXPECT_EQ(D.State.Viewport.Width, 32u);
		EXPECT_EQ(D.State.Viewport.Height, 24u);
		EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelA(PSA_GlowLevels)));
		EXPECT_EQ(Constant(D, 67), (FRow{ -1.0f, 1.0f, 0.0f, 1.0f }));
		// 8 is the alpha bit of the write mask and 0x0F is all four channels.
		EXPECT_EQ(D.State.RenderStates[D3DRS_COLORWRITEENABLE], C.AlphaOnly ? 8u : 0x0Fu);
		// The register of Constants that lands in c0.
		const INT First = C.GlowOnly ? 0 : 1;
		// The glow-only form starts at register 0 and expects 0, 1, 2, 3 in c0; the scene form
		// skips one register and expects 4, 5, 6, 7.
		EXPECT_EQ(RowOf(D.State.PixelConstants[0]), (FRow{ FLOAT(4 * First), FLOAT(4 * First + 1), FLOAT(4 * First + 2), FLOAT(4 * First + 3) }));
		if (C.GlowOnly)
		{
			// Stages run from the smallest level up: stage 0 takes level 32 and stage 3 takes
			// level 256.
			for (INT s = 0; s < 4; ++s) EXPECT_EQ(D.State.Textures[s], Id(Device->Glow[3 - s].Texture)) << s;
			EXPECT_EQ(Constant(D, 73), (FRow{ -1.0f / 32.0f, 1.0f / 24.0f, 0.0f, 0.0f }));
			EXPECT_EQ(Constant(D, 95), (FRow{ 71.0f, 0.0f, 3.0f, 0.0f }));
			EXPECT_EQ(D.State.RenderStates[D3DRS_ALPHABLENDENABLE], C.Additive ? 1u : 0u);
			EXPECT_EQ(D.State.VertexShader, Id(Device->Programs.VertexA(VSA_GlowChain, VTYPE_Quad)));
		}
		else
		{
			for (INT s = 0; s < 3; ++s) EXPECT_EQ(D.State.Textures[s], Id(Device->Glow[2 - s].Texture)) << s;
			EXPECT_EQ(D.State.Textures[3], Id(Device->SceneCopy.Texture));
			EXPECT_EQ(D.State.VertexShader, Id(Device->Programs.VertexA(VSA_ScreenQuad, VTYPE_Quad)));
			EXPECT_EQ(Constant(D, 74), (FRow{ 0.5f, 0.5f, 0.0f, 0.0f }));
			// The scene form draws without blending even though its case passes the additive flag;
			// the scene copy is already one of its inputs.
			EXPECT_EQ(D.State.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		}
		if (C.AlphaOnly) EXPECT_EQ(Device->StateCache.QueuedRenderState(CRS_ColorWriteEnable), 0x0Fu);
		EXPECT_EQ(Device->StateCache.QueuedRenderState(CRS_AlphaBlendEnable), 0u);
		End(RI);
	}
}

// The copy of the view for every GPU of an alternate-frame group: one copy and one synchronisation
// step per GPU.
TEST_F(ScreenQuadPassesTest, TheViewIsSavedOncePerGPU)
{
	ASSERT_TRUE(OpenWithTargets(64, 48));
	for (const INT GPUs : { 1, 3 })
	{
		SCOPED_TRACE(GPUs);
		Device->NumGPUs = GPUs;
		FD3DRenderInterface* RI = Begin();
		DeviceObserver O = Observer();
		O.ClearCalls();
		RI->SaveBackBufferRectAllGPUs(32, 24);
		// The pattern fixes the source as the back buffer, and its closing comma keeps an id such
		// as 5 from also matching 57.
		EXPECT_EQ(Count(O, "StretchRect(#" + std::to_string(Id(Device->BackBufferSurface)) + ","), GPUs);
		End(RI);
	}
	// The loop leaves the count at 3, and the fixture still owns the device after the test body,
	// so the single-GPU value is put back.
	Device->NumGPUs = 1;
}
