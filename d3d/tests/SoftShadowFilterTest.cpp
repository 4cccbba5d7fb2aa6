// The soft-shadow filter on the recording device: the level's settings as the
// filter takes them, the quad's mapping onto a view smaller than the back
// buffer, each variant's draws with their programs, stages and constants, and
// the fallback's five combine steps through the glow levels.
#include "D3DDeviceFixture.h"

#include "d3d/D3DScreenPasses.h"
#include "d3d/D3DSoftShadowFilter.h"

#include "engine/Level/LevelInfo.h"

#include <cmath>
#include <limits>
#include <vector>

using namespace d3d9;
using d3dtest::FRow;
using d3dtest::RowOf;

namespace softshadowtest
{
	// The sides all differ, so a swapped width and height, or a view taken for the back buffer,
	// shows up in the expected numbers. The view ends at x 48 and y 36, inside the back buffer.
	constexpr INT ShadowSW = 64, ShadowSH = 48;
	// The view: 40 x 32 pixels at (8, 4) of the 64 x 48 back buffer.
	constexpr INT ShadowVX = 8, ShadowVY = 4, ShadowVW = 40, ShadowVH = 32;

	// A test calls OpenWithLevel once, then pairs Begin with Finish around each frame. In between
	// it compares the recorded draws, and mostly ends with ExpectRestored while the frame is still
	// open.
	class SoftShadowFilterTest : public d3dtest::DeviceLevelTest
	{
	protected:
		// Returns false when the device, its resolution or one of the checked targets is
		// unavailable, so tests wrap it in ASSERT_TRUE. The device ends up at shader level 4;
		// tests for lower levels change ShaderLevel afterwards.
		bool OpenWithLevel()
		{
			if (!Open(ShadowSW, ShadowSH)) return false;
			Device->EndStartupPhase();
			Device->SetShaderLevel(3);
			if (Device->ShaderLevel != 4 || !Device->SetRes(Viewport, ShadowSW, ShadowSH, 0)) return false;
			// The lookup is 16 x 8 so that the view divided by its size gives two different
			// factors: 40 / 16 = 2.5 and 32 / 8 = 4.
			Lookup = Make<UTexture>();
			Lookup->Format = TEXFMT_RGBA8;
			Lookup->Init(16, 8);
			PlaceSharedTextures({ { 14, Lookup } });
			ALevelInfo* Info = Players.back()->LevelInfo;
			// In order: depth, radius, then the five shape values. All seven differ, so a value
			// that lands in the wrong constant fails a comparison.
			const FLOAT Values[7] = { 4.0f, 2.0f, 0.5f, 0.25f, 0.125f, 3.0f, 7.0f };
			for (INT i = 0; i < 7; ++i) Info->PostSoftShadow[i] = Values[i];
			return Device->SceneCopy.Texture && Device->SoftShadow.Texture && Device->Blur[1].Texture;
		}
		// A frame whose view is the smaller rectangle.
		FD3DRenderInterface* Begin()
		{
			// The view shrinks only after Lock, so Lock still meets a viewport of the full 64 x
			// 48. The result may be null, and the tests assert on it before use.
			FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
			GViewportOriginX = ShadowVX;
			GViewportOriginY = ShadowVY;
			Viewport->SizeX = ShadowVW;
			Viewport->SizeY = ShadowVH;
			return RI;
		}
		// The origin is global and the viewport outlives the frame, so both go back to full size
		// before End. Tests that loop over variants rely on this, since their next Begin locks the
		// same viewport again.
		void Finish(FD3DRenderInterface* RI)
		{
			GViewportOriginX = GViewportOriginY = 0;
			Viewport->SizeX = ShadowSW;
			Viewport->SizeY = ShadowSH;
			End(RI);
		}
		// Draw records hold ids instead of pointers, so every expected shader, texture or surface
		// is turned into its id before comparing.
		uint32_t Id(IUnknown* Object) { return Observer().IdOf(Object); }
		static FRow Vertex(const DrawRecord& D, int Register) { return RowOf(D.State.VertexConstants[Register]); }
		static FRow Pixel(const DrawRecord& D, int Register) { return RowOf(D.State.PixelConstants[Register]); }
		// Reads the value waiting in the state cache, which need not have reached the device yet.
		// ExpectRestored can therefore check render states before it commits anything.
		DWORD Queued(INT State) const { return Device->StateCache.QueuedRenderState(State); }
		// The taps scaled by the level's radius 2 over 256, and the weights.
		static void ExpectTaps(const DrawRecord& D)
		{
			// Registers 0 to 3 pack eight x, y offsets, two to a register, and registers 4 and 5
			// their eight weights; the first tap sits at the centre with weight 1. U is 2 / 256 =
			// 0.0078125, a power of two, so the scaling is exact and the rows can be compared with
			// plain equality.
			const FLOAT U = 2.0f / 256.0f;
			EXPECT_EQ(Pixel(D, 0), (FRow{ 0.0f, 0.0f, 0.527837f * U, -0.085868f * U }));
			EXPECT_EQ(Pixel(D, 1), (FRow{ -0.040088f * U, 0.536087f * U, -0.670445f * U, -0.179949f * U }));
			EXPECT_EQ(Pixel(D, 2), (FRow{ -0.419418f * U, -0.616039f * U, 0.440453f * U, -0.639399f * U }));
			EXPECT_EQ(Pixel(D, 3), (FRow{ -0.757088f * U, 0.349334f * U, 0.574619f * U, 0.685879f * U }));
			EXPECT_EQ(Pixel(D, 4), (FRow{ 1.0f, 0.714015f, 0.711004f, 0.518122f }));
			EXPECT_EQ(Pixel(D, 5), (FRow{ 0.444585f, 0.397170f, 0.304783f, 0.199383f }));
		}
		// The mapping of the smaller view: its size over the back buffer's, its x offset and its height.
		static FRow Mapping()
		{
			// Scale in the first two values, offset in the last two. A quad coordinate from 0 to 1
			// gives u from 8.5 / 64 to 48.5 / 64 and v from 32.5 / 48 down to 0.5 / 48; the half
			// pixels are Direct3D 9's texel centre offset.
			return { 40.0f / 64.0f, -32.0f / 48.0f, 8.0f / 64.0f + 0.5f / 64.0f, 32.0f / 48.0f + 0.5f / 48.0f };
		}
		// Checks that a filter leaves the state cache as later drawing expects it. The stencil
		// test stays on, but with ALWAYS, KEEP and full masks it neither rejects a pixel nor
		// changes a value.
		void ExpectRestored()
		{
			EXPECT_EQ(Queued(CRS_ZEnable), 1u);
			EXPECT_EQ(Queued(CRS_StencilEnable), 1u);
			EXPECT_EQ(Queued(CRS_StencilFunc), uint32_t(D3DCMP_ALWAYS));
			EXPECT_EQ(Queued(CRS_StencilPass), uint32_t(D3DSTENCILOP_KEEP));
			EXPECT_EQ(Queued(CRS_StencilMask), 0xFFFFFFFFu);
			EXPECT_EQ(Queued(CRS_StencilWriteMask), 0xFFFFFFFFu);
			EXPECT_EQ(Queued(CRS_StencilRef), 0u);
			EXPECT_EQ(Queued(CRS_ColorWriteEnable), 0xFu);
			EXPECT_EQ(Queued(CRS_AlphaTestEnable), 0u);
			// Sampler states are read as applied, so the pending ones have to be committed first.
			// The filters draw with point sampling and clamping on these stages, which is why
			// linear and wrap prove a restore.
			Device->StateCache.CommitStates();
			EXPECT_EQ(Device->StateCache.AppliedSamplerState(0, CSS_MinFilter), uint32_t(D3DTEXF_LINEAR));
			EXPECT_EQ(Device->StateCache.AppliedSamplerState(1, CSS_MagFilter), uint32_t(D3DTEXF_LINEAR));
			EXPECT_EQ(Device->StateCache.AppliedSamplerState(1, CSS_AddressU), uint32_t(D3DTADDRESS_WRAP));
		}
		// The draws of the filter's own programs (after the reductions and blurs it asks for).
		std::vector<DrawRecord> DrawsWith(const std::vector<IDirect3DPixelShader9*>& Programs)
		{
			// Records are copied in draw order. A null program is skipped, so a shader that was
			// not created yields an empty list, and the caller's size assertion fails instead of
			// matching unrelated draws.
			std::vector<DrawRecord> Out;
			for (const DrawRecord& D : Observer().Draws())
				for (IDirect3DPixelShader9* P : Programs)
					if (P && D.State.PixelShader == Id(P)) Out.push_back(D);
			return Out;
		}
		// Null until OpenWithLevel creates it and places it in shared slot 14.
		UTexture* Lookup = nullptr;
	};
}

using softshadowtest::SoftShadowFilterTest;
using softshadowtest::ShadowVX;
using softshadowtest::ShadowVY;
using softshadowtest::ShadowVW;
using softshadowtest::ShadowVH;

// Needs no device: both functions under test work on plain numbers. Input 0 becomes the depth,
// input 1 the radius and inputs 2 to 6 the five shape values.
TEST(SoftShadowSettings, TheLevelsValuesWithEndlessOrNonPositiveDepthMended)
{
	FSoftShadowSettings S;
	const FLOAT Plain[7] = { 4.0f, 2.0f, 0.5f, 0.25f, 0.125f, 3.0f, 7.0f };
	appSoftShadowSettings(Plain, S);
	EXPECT_EQ(S.Depth, 4.0f);
	EXPECT_EQ(S.Radius, 2.0f);
	EXPECT_EQ(S.Shape[0], 0.5f);
	EXPECT_EQ(S.Shape[4], 7.0f);
	const FLOAT Nan = std::numeric_limits<FLOAT>::quiet_NaN(), Inf = std::numeric_limits<FLOAT>::infinity();
	// Depth must be finite and above zero, otherwise it becomes 1. For the other values only
	// non-finite input is replaced, by 0, and finite neighbours survive: NaN, Inf, 1, -Inf, 2, NaN
	// turns into radius 0 and shape 0, 1, 0, 2, 0.
	for (const FLOAT Depth : { 0.0f, -2.0f, Nan, Inf })
	{
		const FLOAT Bad[7] = { Depth, Nan, Inf, 1.0f, -Inf, 2.0f, Nan };
		appSoftShadowSettings(Bad, S);
		EXPECT_EQ(S.Depth, 1.0f) << Depth;
		EXPECT_EQ(S.Radius, 0.0f);
		EXPECT_EQ(S.Shape[0], 0.0f);
		EXPECT_EQ(S.Shape[1], 1.0f);
		EXPECT_EQ(S.Shape[2], 0.0f);
		EXPECT_EQ(S.Shape[3], 2.0f);
		EXPECT_EQ(S.Shape[4], 0.0f);
	}
	// A null array is accepted and gives the same defaults, depth 1 and radius 0.
	appSoftShadowSettings(nullptr, S);
	EXPECT_EQ(S.Depth, 1.0f);
	EXPECT_EQ(S.Radius, 0.0f);

	FLOAT M[4];
	// The arguments are the view's x, y, width and height, then the back buffer's width and
	// height.
	appSoftShadowScreenMapping(M, 8, 4, 40, 32, 64, 48);
	EXPECT_EQ(RowOf(M), (FRow{ 40.0f / 64.0f, -32.0f / 48.0f, 8.0f / 64.0f + 0.5f / 64.0f, 32.0f / 48.0f + 0.5f / 48.0f }));
	// With both sizes raised to 1 nothing is divided by zero: 10 / 1, -10 / 1, 0 + 0.5 and 10 +
	// 0.5.
	appSoftShadowScreenMapping(M, 0, 0, 10, 10, 0, 0);
	EXPECT_EQ(RowOf(M), (FRow{ 10.0f, -10.0f, 0.5f, 10.5f })) << "a back buffer without size counts as one pixel";
}

TEST_F(SoftShadowFilterTest, TheBasicFilterDrawsOverTheSmallerViewThroughTheLookupFrameAndReduction)
{
	ASSERT_TRUE(OpenWithLevel());
	// At shader level 4 this switch picks between the basic program and the extended ones.
	Device->UseExtendedEffects = 0;
	FD3DRenderInterface* RI = Begin();
	ASSERT_NE(RI, nullptr);
	DeviceObserver O = Observer();
	// Cleared after Begin, so that draw 0 is the first one the filter itself makes.
	O.ClearDraws();
	RI->FilterSoftShadows();
	const std::vector<DrawRecord> Filter = DrawsWith({ Device->Programs.PixelC(PSC_SoftShadowBasic) });
	ASSERT_EQ(Filter.size(), 1u);
	ASSERT_GE(O.Draws().size(), 2u);
	const DrawRecord& Reduce = O.Draws()[0];
	EXPECT_EQ(Reduce.State.RenderTargets[0], Id(Device->SoftShadow.Surface)) << "the view reduced into the 256 target first";
	EXPECT_EQ(Reduce.State.Textures[0], Id(Device->SceneCopy.Texture));
	EXPECT_EQ(Reduce.State.PixelShader, Id(Device->Programs.PixelC(PSC_WeightedTaps))) << "the scaled reduction";
	EXPECT_EQ(Vertex(Reduce, 20)[0], 40.0f / 64.0f) << "the view's width, not the back buffer's";

	const DrawRecord& D = Filter[0];
	EXPECT_EQ(&D == &Filter.back(), true);
	EXPECT_EQ(D.State.RenderTargets[0], Id(Device->BackBufferSurface));
	EXPECT_EQ(D.State.Viewport.X, uint32_t(ShadowVX));
	EXPECT_EQ(D.State.Viewport.Y, uint32_t(ShadowVY));
	EXPECT_EQ(D.State.Viewport.Width, uint32_t(ShadowVW));
	EXPECT_EQ(D.State.Viewport.Height, uint32_t(ShadowVH));
	EXPECT_EQ(D.State.VertexShader, Id(Device->Programs.VertexC(VSC_QuadRows, VTYPE_Quad)));
	EXPECT_EQ(Vertex(D, 20), Mapping());
	// 1 / 512 is half a texel of the 256 target.
	EXPECT_EQ(Vertex(D, 21), (FRow{ 1.0f, -1.0f, 1.0f / 512.0f, 1.0f + 1.0f / 512.0f }));
	EXPECT_EQ(Vertex(D, 22), (FRow{ 40.0f / 16.0f, 32.0f / 8.0f, 0.0f, 0.0f })) << "the view over the lookup's size";
	EXPECT_EQ(Vertex(D, 23), (FRow{ 0.0f, 0.0f, 0.0f, 0.0f }));
	ExpectTaps(D);
	// The shape values are spread over three registers: the fifth, 7, sits in the last place of
	// register 6, the first two follow the depth in register 7, and the third and fourth open
	// register 8.
	EXPECT_EQ(Pixel(D, 6), (FRow{ 1.0f, -1.0f, 0.001f, 7.0f }));
	EXPECT_EQ(Pixel(D, 7), (FRow{ 4.0f, 0.1f, 0.5f, 0.25f }));
	EXPECT_EQ(Pixel(D, 8), (FRow{ 0.125f, 3.0f, 0.0f, 0.0f }));
	EXPECT_EQ(Pixel(D, 9), (FRow{ 0.25f, 1.0f / 1024.0f, 0.0f, 0.0f }));
	EXPECT_NE(D.State.Textures[0], 0u) << "the level's lookup";
	EXPECT_EQ(D.State.Textures[1], Id(Device->SceneCopy.Texture));
	EXPECT_EQ(D.State.Textures[2], Id(Device->SoftShadow.Texture));
	EXPECT_EQ(D.State.SamplerStates[0][D3DSAMP_MINFILTER], uint32_t(D3DTEXF_POINT));
	EXPECT_EQ(D.State.SamplerStates[1][D3DSAMP_MAGFILTER], uint32_t(D3DTEXF_POINT));
	EXPECT_EQ(D.State.SamplerStates[1][D3DSAMP_ADDRESSU], uint32_t(D3DTADDRESS_CLAMP));
	EXPECT_EQ(D.State.SamplerStates[2][D3DSAMP_ADDRESSV], uint32_t(D3DTADDRESS_CLAMP));
	EXPECT_EQ(D.State.RenderStates[D3DRS_ZENABLE], 0u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILENABLE], 0u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_CULLMODE], uint32_t(D3DCULL_NONE));
	ExpectRestored();
	Finish(RI);
}

// Both passes run on one device and change only the float filtering flag, so the program has to be
// chosen when the filter runs.
TEST_F(SoftShadowFilterTest, TheExtendedFilterTakesTheBlurredLevelAndItsFloatOrFixedConstants)
{
	ASSERT_TRUE(OpenWithLevel());
	Device->UseExtendedEffects = 1;
	for (const UBOOL Float : { 1, 0 })
	{
		SCOPED_TRACE(Float ? "float targets" : "fixed-point targets");
		Device->SupportsFP16Filtering = Float;
		FD3DRenderInterface* RI = Begin();
		ASSERT_NE(RI, nullptr);
		DeviceObserver O = Observer();
		O.ClearDraws();
		RI->FilterSoftShadows();
		IDirect3DPixelShader9* Want = Device->Programs.PixelC(Float ? PSC_SoftShadowExtendedFloat : PSC_SoftShadowExtendedFixed);
		// Without this a missing program would be compared through the id of a null pointer.
		ASSERT_NE(Want, nullptr);
		ASSERT_FALSE(O.Draws().empty());
		// The filter's own draw comes last, after the reduction and the blur it samples.
		const DrawRecord& D = O.Draws().back();
		EXPECT_EQ(D.State.PixelShader, Id(Want));
		// The position of the blur draws is left open; it is enough that one of them targets the
		// 128 level.
		bool Blurred = false;
		for (const DrawRecord& B : O.Draws()) Blurred |= B.State.RenderTargets[0] == Id(Device->Blur[1].Surface);
		EXPECT_TRUE(Blurred) << "the reduction blurred into the 128 level first";
		EXPECT_EQ(Vertex(D, 20), Mapping());
		EXPECT_EQ(Vertex(D, 21), (FRow{ 1.0f, -1.0f, 0.5f / 256.0f, 1.0f + 0.5f / 256.0f }));
		// Half a texel of the 128 level, whereas register 21 uses half a texel of the 256
		// reduction.
		EXPECT_EQ(Vertex(D, 22), (FRow{ 1.0f, -1.0f, 0.5f / 128.0f, 1.0f + 0.5f / 128.0f }));
		ExpectTaps(D);
		EXPECT_EQ(Pixel(D, 6), (FRow{ 0.001f, 0.0f, 0.0f, 0.0f }));
		// The first four shape values in their plain order. The fifth, 7, appears in none of the
		// constants checked here, unlike in the basic filter.
		EXPECT_EQ(Pixel(D, 8), (FRow{ 0.5f, 0.25f, 0.125f, 3.0f }));
		if (Float)
		{
			EXPECT_EQ(Pixel(D, 7), (FRow{ 4.0f, 0.1f, 0.0f, 0.0f }));
			EXPECT_EQ(Pixel(D, 9), (FRow{ 0.25f, 1.0f / 1024.0f, 0.0f, 0.0f }));
		}
		else
		{
			// Fixed-point targets get 1 where the float variant gets the depth of 4, and 1 / 256
			// where it gets 1 / 1024.
			EXPECT_EQ(Pixel(D, 7), (FRow{ 1.0f, 0.1f, 0.25f, 0.0f }));
			EXPECT_EQ(Pixel(D, 9), (FRow{ 1.0f, 1.0f / 256.0f, 0.0f, 0.0f }));
		}
		// The stages differ from the basic filter: the frame copy moves to stage 0 and no lookup
		// is bound among the three.
		EXPECT_EQ(D.State.Textures[0], Id(Device->SceneCopy.Texture));
		EXPECT_EQ(D.State.Textures[1], Id(Device->SoftShadow.Texture));
		EXPECT_EQ(D.State.Textures[2], Id(Device->Blur[1].Texture));
		EXPECT_EQ(D.State.SamplerStates[0][D3DSAMP_MINFILTER], uint32_t(D3DTEXF_POINT));
		EXPECT_EQ(D.State.SamplerStates[1][D3DSAMP_MINFILTER], uint32_t(D3DTEXF_LINEAR)) << "the reduction filtered";
		EXPECT_EQ(D.State.SamplerStates[2][D3DSAMP_MINFILTER], uint32_t(D3DTEXF_POINT));
		EXPECT_EQ(D.State.Viewport.Width, uint32_t(ShadowVW));
		ExpectRestored();
		Finish(RI);
	}
}

TEST_F(SoftShadowFilterTest, TheTwoRegionFilterMarksBitFourAndDrawsInsideAndOutsideThroughTheStencil)
{
	ASSERT_TRUE(OpenWithLevel());
	for (const INT Level : { 3, 2 })
	{
		SCOPED_TRACE(Level);
		// Written straight into the device after setup, so one device serves both levels, and both
		// must produce the same sequence of draws.
		Device->ShaderLevel = Level;
		FD3DRenderInterface* RI = Begin();
		ASSERT_NE(RI, nullptr);
		DeviceObserver O = Observer();
		O.ClearDraws();
		RI->FilterSoftShadows();
		const std::vector<DrawRecord>& All = O.Draws();
		// Four draws are the filter's own, two marks and two regions, counted from the end; at
		// least one reduction and one blur must come before them.
		ASSERT_GE(All.size(), 6u);
		EXPECT_EQ(All[0].State.RenderTargets[0], Id(Device->SoftShadow.Surface));
		EXPECT_EQ(All[0].State.PixelShader, Id(Device->Programs.PixelB(PSB_WeightedTaps))) << "the plain reduction";
		const DrawRecord* Marks[2] = { &All[All.size() - 4], &All[All.size() - 3] };
		for (const DrawRecord* M : Marks)
		{
			EXPECT_EQ(M->State.PixelShader, Id(Device->Programs.PixelA(PSA_Modulate)));
			EXPECT_EQ(Pixel(*M, 0), (FRow{ 1.0f, 1.0f, 1.0f, 1.0f }));
			EXPECT_EQ(M->State.RenderStates[D3DRS_STENCILENABLE], 1u);
			EXPECT_EQ(M->State.RenderStates[D3DRS_STENCILFUNC], uint32_t(D3DCMP_ALWAYS));
			EXPECT_EQ(M->State.RenderStates[D3DRS_STENCILPASS], uint32_t(D3DSTENCILOP_REPLACE));
			// With colour writes off the marking draws change the stencil alone and leave the
			// picture as it was.
			EXPECT_EQ(M->State.RenderStates[D3DRS_COLORWRITEENABLE], 0u);
			EXPECT_EQ(M->State.RenderStates[D3DRS_ZENABLE], 0u);
			EXPECT_EQ(Vertex(*M, 20), Mapping());
		}
		// REPLACE writes the reference through the write mask. A stencil value of 0x0F becomes
		// 0x00 here, as 0xFFFFFFEF covers all bits except 16. The second draw then turns it into
		// 0x10 where alpha is 129 or more; at 128 the GREATER test rejects the pixel and the
		// stencil stays 0x00.
		EXPECT_EQ(Marks[0]->State.RenderStates[D3DRS_STENCILREF], 0u);
		EXPECT_EQ(Marks[0]->State.RenderStates[D3DRS_STENCILWRITEMASK], 0xFFFFFFEFu) << "every bit but bit 4 cleared";
		EXPECT_EQ(Marks[0]->State.RenderStates[D3DRS_ALPHATESTENABLE], 0u);
		EXPECT_EQ(Marks[1]->State.RenderStates[D3DRS_STENCILREF], 16u);
		EXPECT_EQ(Marks[1]->State.RenderStates[D3DRS_STENCILWRITEMASK], 16u);
		EXPECT_EQ(Marks[1]->State.RenderStates[D3DRS_ALPHATESTENABLE], 1u);
		EXPECT_EQ(Marks[1]->State.RenderStates[D3DRS_ALPHAFUNC], uint32_t(D3DCMP_GREATER));
		EXPECT_EQ(Marks[1]->State.RenderStates[D3DRS_ALPHAREF], 128u);
		EXPECT_EQ(Marks[1]->State.Textures[0], Id(Device->Blur[1].Texture)) << "bit 4 where the blurred level's alpha passes 128";

		const DrawRecord& In = All[All.size() - 2];
		const DrawRecord& Out = All.back();
		EXPECT_EQ(In.State.PixelShader, Id(Device->Programs.PixelA(PSA_SoftShadowInside)));
		EXPECT_EQ(Out.State.PixelShader, Id(Device->Programs.PixelA(PSA_SoftShadowOutside)));
		// Both regions compare only bit 4 with 16, one for equal and one for not equal, so a pixel
		// is shaded by exactly one of them.
		EXPECT_EQ(In.State.RenderStates[D3DRS_STENCILFUNC], uint32_t(D3DCMP_EQUAL));
		EXPECT_EQ(Out.State.RenderStates[D3DRS_STENCILFUNC], uint32_t(D3DCMP_NOTEQUAL));
		for (const DrawRecord* F : { &In, &Out })
		{
			EXPECT_EQ(F->State.RenderStates[D3DRS_STENCILMASK], 16u);
			EXPECT_EQ(F->State.RenderStates[D3DRS_STENCILREF], 16u);
			// KEEP on pass and on fail leaves the marks intact, so the outside draw tests the same
			// bits as the inside draw.
			EXPECT_EQ(F->State.RenderStates[D3DRS_STENCILPASS], uint32_t(D3DSTENCILOP_KEEP));
			EXPECT_EQ(F->State.RenderStates[D3DRS_STENCILFAIL], uint32_t(D3DSTENCILOP_KEEP));
			// Colour writes and the alpha test must be switched back after the marking draws, or
			// the regions would write nothing or lose pixels.
			EXPECT_EQ(F->State.RenderStates[D3DRS_COLORWRITEENABLE], 0xFu);
			EXPECT_EQ(F->State.RenderStates[D3DRS_ALPHATESTENABLE], 0u);
			EXPECT_EQ(Vertex(*F, 20), Mapping());
			EXPECT_EQ(Vertex(*F, 21), (FRow{ 1.0f, -1.0f, 0.5f / 256.0f, 1.0f + 0.5f / 256.0f }));
			ExpectTaps(*F);
			EXPECT_EQ(Pixel(*F, 6), (FRow{ 0.001f, 0.0f, 0.0f, 0.0f }));
			EXPECT_EQ(Pixel(*F, 7), (FRow{ 1.0f, 0.1f, 0.25f, 0.0f }));
			// The second shape value moves to the end: 0.5, 0.125, 3, 0.25, where the extended
			// filter keeps 0.5, 0.25, 0.125, 3.
			EXPECT_EQ(Pixel(*F, 8), (FRow{ 0.5f, 0.125f, 3.0f, 0.25f })) << "P1, P3, P4, P2";
			EXPECT_EQ(Pixel(*F, 9), (FRow{ 1.0f, 1.0f / 256.0f, 0.0f, 0.0f }));
			EXPECT_EQ(F->State.Textures[0], Id(Device->SceneCopy.Texture));
			EXPECT_EQ(F->State.Textures[1], Id(Device->SoftShadow.Texture));
			EXPECT_EQ(F->State.SamplerStates[0][D3DSAMP_MINFILTER], uint32_t(D3DTEXF_POINT));
			EXPECT_EQ(F->State.SamplerStates[1][D3DSAMP_MINFILTER], uint32_t(D3DTEXF_POINT));
			EXPECT_EQ(F->State.SamplerStates[1][D3DSAMP_ADDRESSU], uint32_t(D3DTADDRESS_CLAMP));
			EXPECT_EQ(F->State.Viewport.X, uint32_t(ShadowVX));
			EXPECT_EQ(F->State.Viewport.Width, uint32_t(ShadowVW));
		}
		ExpectRestored();
		Finish(RI);
	}
}

// The reductions run from the 256 level down to 16. Each combine step then mixes a sharper level
// with the result of the step before, at 32, 64, 128 and 256, and the fifth writes to the view in
// the back buffer.
TEST_F(SoftShadowFilterTest, TheFallbackBlendsTheGlowLevelsBackUpInFiveStepsOverTheView)
{
	ASSERT_TRUE(OpenWithLevel());
	FD3DRenderInterface* RI = Begin();
	ASSERT_NE(RI, nullptr);
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->BlurShadowsFallback();
	const std::vector<DrawRecord> Steps = DrawsWith({ Device->Programs.PixelA(PSA_BlurCombine) });
	ASSERT_EQ(Steps.size(), 5u);
	ASSERT_EQ(O.Draws().size(), 10u) << "the chain's five reductions (no additive tail), then the five steps";
	EXPECT_EQ(O.Draws()[0].State.RenderTargets[0], Id(Device->Glow[0].Surface));
	EXPECT_EQ(O.Draws()[0].State.Textures[0], Id(Device->SceneCopy.Texture));
	// One combine step: its target, the two textures it mixes, N as the edge length of the smaller
	// one, the three constants, the sharp texture's mapping and the viewport.
	struct FExpect
	{
		IDirect3DSurface9* Into;
		IDirect3DTexture9 *Sharp, *Small;
		FLOAT N, A, B, C;
		FRow Sharp20;
		uint32_t X, Y, W, H;
	};
	UD3DRenderDevice* Dv = Device;
	// Each row's small texture is the target of the row above, so the order of steps matters; the
	// first starts from the 16 level. The sharp mapping is offset by half a texel in x and a
	// quarter in y: for 32 texels, 0.5 / 32 = 1 / 64 and 0.25 / 32 = 1 / 128. The last row adds
	// the view's y of 4 to the same quarter.
	const FExpect Want[5] = {
		{ Dv->Blur[3].Surface, Dv->Glow[3].Texture, Dv->Glow[4].Texture, 16, 1.0f, 0.0f, 0.75f, { 1.0f, -1.0f, 1.0f / 64.0f, 1.0f + 1.0f / 128.0f }, 0, 0, 32, 32 },
		{ Dv->Blur[2].Surface, Dv->Glow[2].Texture, Dv->Blur[3].Texture, 32, 1.0f, 0.1f, 0.9f, { 1.0f, -1.0f, 1.0f / 128.0f, 1.0f + 1.0f / 256.0f }, 0, 0, 64, 64 },
		{ Dv->Blur[1].Surface, Dv->Glow[1].Texture, Dv->Blur[2].Texture, 64, 1.0f, 0.25f, 0.75f, { 1.0f, -1.0f, 1.0f / 256.0f, 1.0f + 1.0f / 512.0f }, 0, 0, 128, 128 },
		{ Dv->Blur[0].Surface, Dv->Glow[0].Texture, Dv->Blur[1].Texture, 128, 1.0f, 0.25f, 0.75f, { 1.0f, -1.0f, 1.0f / 512.0f, 1.0f + 1.0f / 1024.0f }, 0, 0, 256, 256 },
		{ Dv->BackBufferSurface, Dv->SceneCopy.Texture, Dv->Blur[0].Texture, 256, 0.0f, 0.9f, 0.1f,
			{ 40.0f / 64.0f, -32.0f / 48.0f, 8.0f / 64.0f + 0.5f / 64.0f, 32.0f / 48.0f + (4.0f / 48.0f + 0.25f / 48.0f) }, ShadowVX, ShadowVY, ShadowVW, ShadowVH },
	};
	for (INT i = 0; i < 5; ++i)
	{
		SCOPED_TRACE(i + 1);
		const DrawRecord& D = Steps[i];
		const FExpect& E = Want[i];
		EXPECT_EQ(D.State.RenderTargets[0], Id(E.Into));
		EXPECT_EQ(D.State.Viewport.X, E.X);
		EXPECT_EQ(D.State.Viewport.Y, E.Y);
		EXPECT_EQ(D.State.Viewport.Width, E.W);
		EXPECT_EQ(D.State.Viewport.Height, E.H);
		EXPECT_EQ(D.State.Textures[0], Id(E.Sharp));
		EXPECT_EQ(D.State.Textures[3], Id(E.Small));
		// B and C fill the last two places of register 0, and A the third place of register 1; A
		// is 1 in the first four steps and 0 in the last.
		EXPECT_EQ(Pixel(D, 0), (FRow{ 0.0f, 0.0f, E.B, E.C }));
		EXPECT_EQ(Pixel(D, 1), (FRow{ 0.0f, 0.0f, E.A, 0.0f }));
		EXPECT_EQ(Vertex(D, 20), E.Sharp20);
		// The small texture is offset by three quarters of its own texel, for example 0.75 / 16 =
		// 0.046875 in the first step.
		EXPECT_EQ(Vertex(D, 23), (FRow{ 1.0f, -1.0f, 0.75f / E.N, 1.0f + 0.75f / E.N }));
		EXPECT_EQ(D.State.SamplerStates[0][D3DSAMP_MINFILTER], uint32_t(D3DTEXF_POINT));
		EXPECT_EQ(D.State.RenderStates[D3DRS_ZENABLE], 0u);
		EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILENABLE], 0u);
		EXPECT_EQ(D.State.RenderStates[D3DRS_CULLMODE], uint32_t(D3DCULL_NONE));
	}
	EXPECT_NE(Steps[4].State.DepthStencil, 0u) << "the main target with its depth surface";
	EXPECT_EQ(Queued(CRS_ZEnable), 1u);
	EXPECT_EQ(Queued(CRS_StencilEnable), 1u);
	Device->StateCache.CommitStates();
	EXPECT_EQ(Device->StateCache.AppliedSamplerState(0, CSS_MinFilter), uint32_t(D3DTEXF_LINEAR));
	Finish(RI);
}

TEST_F(SoftShadowFilterTest, WithoutTheFrameCopyOrAViewNothingIsDrawn)
{
	ASSERT_TRUE(OpenWithLevel());
	FD3DRenderInterface* RI = Begin();
	ASSERT_NE(RI, nullptr);
	// Set after Begin, which would otherwise overwrite it with 40. Both entry points must return
	// before even their reductions, since not a single draw may be recorded.
	Viewport->SizeX = 0;
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->FilterSoftShadows();
	RI->BlurShadowsFallback();
	EXPECT_TRUE(O.Draws().empty()) << "a view of no width";
	Finish(RI);
}
