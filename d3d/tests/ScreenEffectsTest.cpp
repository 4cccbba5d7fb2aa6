// The glow, noise and warp screen passes on the recording device: the warped
// scene's draw through the level's grid with its rows and the scene copy, the
// noise overlay's additive quad with its colour and turned rows, the view glow's
// chain and composite, the stencil mask from the level's mask, the screen
// noise, the rvd view's distorted glow and the vision picture; and what each pass does without what it needs.
#include "D3DDeviceFixture.h"

#include "d3d/D3DScreenPasses.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

using namespace d3d9;
using d3dtest::FRow;
using d3dtest::RowOf;

namespace
{
	class ScreenEffectsTest : public d3dtest::DeviceLevelTest
	{
	protected:
		// The device at shader level 4 with its screen targets, a level whose three grids
		// are made of a plain 64 x 64 picture and whose noise texture (entry 13) is 8 x 4 texels.
		bool OpenWithLevel(INT Width, INT Height)
		{
			if (!Open(Width, Height)) return false;
			Device->EndStartupPhase();
			Device->SetShaderLevel(3);
			if (Device->ShaderLevel != 4 || !Device->SetRes(Viewport, Width, Height, 0)) return false;
			UTexture* Grid = Make<UTexture>();
			Grid->Format = TEXFMT_RGBA8;
			Grid->Init(64, 64);
			Noise = Make<UTexture>();
			Noise->Format = TEXFMT_RGBA8;
			Noise->Init(8, 4);
			PlaceSharedTextures({ { 13, Noise }, { 18, nullptr }, { 31, Grid }, { 34, Grid }, { 37, Grid } });
			return Device->SceneCopy.Texture != nullptr;
		}
		FD3DRenderInterface* Begin()
		{
			FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
			if (RI) RI->FillGridBuffers();
			return RI;
		}
		uint32_t Id(IUnknown* Object) { return Observer().IdOf(Object); }
		static FRow Vertex(const DrawRecord& D, int Register) { return RowOf(D.State.VertexConstants[Register]); }
		DWORD Queued(INT State) const { return Device->StateCache.QueuedRenderState(State); }
		UTexture* Noise = nullptr;
	};
}

TEST_F(ScreenEffectsTest, TheWarpedSceneIsTheViewCopiedAndDrawnThroughTheGridWithItsRows)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenWithLevel(W, H));
	for (const UBOOL Mirrored : { 0, 1 })
	{
		SCOPED_TRACE(Mirrored ? "mirrored" : "plain");
		FD3DRenderInterface* RI = Begin();
		ASSERT_NE(RI, nullptr);
		RI->SetCullMirror(Mirrored);
		DeviceObserver O = Observer();
		O.ClearDraws();
		const size_t Calls = O.Calls().size();
		RI->DrawWarpedScene(1, 0.25f);
		ASSERT_EQ(O.Draws().size(), 1u);
		const DrawRecord& D = O.Draws()[0];
		bool Copied = false;
		for (size_t i = Calls; i < O.Calls().size(); ++i) Copied |= O.Calls()[i].find("StretchRect") != std::string::npos;
		EXPECT_TRUE(Copied) << "the view goes into the scene copy first";
		EXPECT_TRUE(D.Indexed);
		EXPECT_EQ(D.Type, D3DPT_TRIANGLESTRIP);
		EXPECT_EQ(D.NumVertices, 4096u);
		EXPECT_EQ(D.PrimitiveCount, 8000u);
		EXPECT_EQ(D.State.Streams[0].Buffer, Id(Device->GridVertexBuffers[1]));
		EXPECT_EQ(D.State.Streams[0].Stride, 4u);
		EXPECT_EQ(D.State.Indices, Id(Device->GridIndexBuffer));
		EXPECT_EQ(D.State.VertexShader, Id(Device->Programs.VertexA(VSA_SceneGrid, VTYPE_Quad)));
		EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelA(PSA_Modulate)));
		EXPECT_EQ(RowOf(D.State.PixelConstants[0]), (FRow{ 1.0f, 1.0f, 1.0f, 1.0f }));
		EXPECT_EQ(D.State.Textures[0], Id(Device->SceneCopy.Texture));
		EXPECT_EQ(D.State.SamplerStates[0][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_CLAMP));
		EXPECT_EQ(D.State.RenderStates[D3DRS_CULLMODE], static_cast<uint32_t>(Mirrored ? D3DCULL_CW : D3DCULL_CCW));
		EXPECT_EQ(D.State.RenderStates[D3DRS_ZENABLE], 0u);
		EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILENABLE], 0u);
		EXPECT_EQ(Vertex(D, 20), (FRow{ (1.0f / W + 1.0f) * 170.0f / 21.0f, (1.0f / H + 1.0f) * 170.0f / 21.0f, -1.0f / W - 1.0f, -1.0f / H - 1.0f }));
		EXPECT_EQ(Vertex(D, 21), (FRow{ 85.0f / 21.0f, -85.0f / 21.0f, 0.0f, 1.0f }));
		EXPECT_EQ(Vertex(D, 22), (FRow{ 0.25f, -0.25f, 0.0f, 0.0f }));
		// Afterwards, for the next draw: depth and stencil on, cull clockwise, the scene copy unbound.
		EXPECT_EQ(Queued(CRS_ZEnable), 1u);
		EXPECT_EQ(Queued(CRS_StencilEnable), 1u);
		EXPECT_EQ(Queued(CRS_CullMode), static_cast<DWORD>(D3DCULL_CW));
		EXPECT_EQ(O.State().Textures[0], 0u);
		RI->SetCullMirror(0);
		End(RI);
	}
	// A grid outside the three draws nothing.
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->DrawWarpedScene(3, 0.25f);
	RI->DrawWarpedScene(-1, 0.25f);
	EXPECT_TRUE(O.Draws().empty());
	End(RI);
}

// On shader model 2 with the scene drawn into both colour targets, the warp and the noise overlay copy
// with the second-target path's program, which leaves the second target none of the copy; with one
// target they keep the modulate copy.
TEST_F(ScreenEffectsTest, TheWarpAndTheNoiseOverlayCopyIntoTheFirstTargetAloneWhileTheSecondIsBound)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenWithLevel(W, H));
	Device->SetShaderLevel(2);
	ASSERT_EQ(Device->ShaderLevel, 2);
	ASSERT_TRUE(Device->SetRes(Viewport, W, H, 0));
	ASSERT_TRUE(Device->HDRColor.Texture && Device->HDRColor2.Texture);
	for (const UBOOL Second : { 1, 0 })
	{
		SCOPED_TRACE(Second ? "two targets" : "one target");
		FD3DRenderInterface* RI = Begin();
		RI->BeginSceneCapture();
		if (Second) RI->EnableSecondTarget();
		ASSERT_EQ(RI->IsSecondTargetActive(), Second);
		IDirect3DPixelShader9* Expected = Second ? Device->Programs.PixelB(PSB_TwoTargetCopy) : Device->Programs.PixelA(PSA_Modulate);
		ASSERT_NE(Expected, nullptr);
		DeviceObserver O = Observer();
		O.ClearDraws();
		RI->DrawWarpedScene(1, 0.25f);
		RI->DrawNoiseOverlay(Noise, FColor(255, 51, 0));
		ASSERT_EQ(O.Draws().size(), 2u);
		for (const DrawRecord& D : O.Draws())
		{
			EXPECT_EQ(D.State.PixelShader, Id(Expected));
			EXPECT_EQ(D.State.RenderTargets[0], Id(Device->HDRColor.Surface));
			EXPECT_EQ(D.State.RenderTargets[1], Second ? Id(Device->HDRColor2.Surface) : 0u);
		}
		EXPECT_EQ(RowOf(O.Draws()[0].State.PixelConstants[0]), (FRow{ 1.0f, 1.0f, 1.0f, 1.0f }));
		EXPECT_EQ(RowOf(O.Draws()[1].State.PixelConstants[0]), (FRow{ 1.0f, 0.2f, 0.0f, 0.0f }));
		RI->ApplyPostProcess(0, 0);
		End(RI);
	}
}

TEST_F(ScreenEffectsTest, TheNoiseOverlayAddsTheTintedTextureTurnedAndScaledToTheView)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenWithLevel(W, H));
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->DrawNoiseOverlay(Noise, FColor(255, 51, 0));
	ASSERT_EQ(O.Draws().size(), 1u);
	const DrawRecord& D = O.Draws()[0];
	EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelA(PSA_Modulate)));
	EXPECT_EQ(D.State.VertexShader, Id(Device->Programs.VertexA(VSA_QuadRows, VTYPE_Quad)));
	EXPECT_EQ(RowOf(D.State.PixelConstants[0]), (FRow{ 1.0f, 0.2f, 0.0f, 0.0f }));
	EXPECT_NE(D.State.Textures[0], 0u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
	EXPECT_EQ(D.State.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_ONE));
	EXPECT_EQ(D.State.RenderStates[D3DRS_ZENABLE], 0u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILENABLE], 0u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_CULLMODE], static_cast<uint32_t>(D3DCULL_NONE));
	// The rows: the view over the texture's size (8 x 4 texels: 8 and 12 repeats), turned by one angle.
	const FRow R20 = Vertex(D, 20), R21 = Vertex(D, 21);
	const FLOAT Su = 8.0f, Sv = 12.0f;
	const FLOAT Cos = R20[0] / Su, Sin = R21[1] / Sv;
	EXPECT_NEAR(R20[1], Sv * Cos, 1e-4f);
	EXPECT_NEAR(R21[0], -Su * Sin, 1e-4f);
	EXPECT_NEAR(Cos * Cos + Sin * Sin, 1.0f, 1e-4f);
	EXPECT_GE(R20[2], 0.0f);
	EXPECT_LE(R20[2], Su);
	EXPECT_GE(R20[3], 0.0f);
	EXPECT_LE(R20[3], Sv);
	EXPECT_EQ(R21[2], 0.0f);
	EXPECT_EQ(R21[3], 0.0f);
	EXPECT_EQ(Queued(CRS_AlphaBlendEnable), 0u);
	EXPECT_EQ(Queued(CRS_ZEnable), 1u);
	EXPECT_EQ(Queued(CRS_StencilEnable), 1u);
	// Without a texture, or with one of no texels, nothing is drawn.
	O.ClearDraws();
	RI->DrawNoiseOverlay(nullptr, FColor(255, 255, 255));
	UTexture* Empty = Make<UTexture>();
	RI->DrawNoiseOverlay(Empty, FColor(255, 255, 255));
	EXPECT_TRUE(O.Draws().empty());
	End(RI);
}

TEST_F(ScreenEffectsTest, TheViewGlowBuildsTheChainFromTheViewAndCompositesItsLevelsWithTheirWeights)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenWithLevel(W, H));
	for (const BYTE HDR : { BYTE(0), BYTE(1) })
	{
		SCOPED_TRACE(HDR ? "into the scene copy, then back" : "straight into the frame");
		Device->UseHDR = HDR;
		FD3DRenderInterface* RI = Begin();
		DeviceObserver O = Observer();
		O.ClearDraws();
		RI->ApplyViewGlow();
		const std::vector<DrawRecord>& Draws = O.Draws();
		// Five chain steps, the additive tail of the small levels, then the composite.
		ASSERT_GE(Draws.size(), 6u);
		EXPECT_EQ(Draws[0].State.RenderTargets[0], Id(Device->Glow[0].Surface));
		EXPECT_EQ(Draws[0].State.Textures[0], Id(Device->SceneCopy.Texture)) << "the chain starts from the view's copy";
		const DrawRecord& Last = Draws.back();
		EXPECT_EQ(Last.State.PixelShader, Id(Device->Programs.PixelA(PSA_GlowLevelRows)));
		const FLOAT Weights[4] = { 0.1f, 0.4f, 0.35f, 0.15f };
		for (int r = 0; r < 4; ++r) EXPECT_EQ(RowOf(Last.State.PixelConstants[r]), (FRow{ Weights[r], Weights[r], Weights[r], Weights[r] })) << r;
		const IDirect3DTexture9* Levels[4] = { Device->Glow[0].Texture, Device->Glow[1].Texture, Device->Glow[2].Texture, Device->Glow[3].Texture };
		for (int s = 0; s < 4; ++s) EXPECT_EQ(Last.State.Textures[s], Id(const_cast<IDirect3DTexture9*>(Levels[s]))) << s;
		EXPECT_EQ(Last.State.RenderTargets[0], Id(HDR ? Device->SceneCopy.Surface : Device->BackBufferSurface));
		End(RI);
	}
}

TEST_F(ScreenEffectsTest, TheStencilMaskMarksWhereTheLevelsMaskIsClearWithoutTouchingColour)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenWithLevel(W, H));
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->DrawStencilMask(W, H);
	EXPECT_TRUE(O.Draws().empty()) << "a level without a mask marks nothing";
	UTexture* Mask = MakeTexture();
	Players.back()->LevelInfo->PostMaskTexture = Mask;
	RI->DrawStencilMask(W / 2, H);
	ASSERT_EQ(O.Draws().size(), 1u);
	const DrawRecord& D = O.Draws()[0];
	EXPECT_NE(D.State.Textures[0], 0u);
	EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelA(PSA_Modulate)));
	EXPECT_EQ(D.State.RenderStates[D3DRS_COLORWRITEENABLE], 0u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_ALPHATESTENABLE], 1u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_ALPHAFUNC], static_cast<uint32_t>(D3DCMP_EQUAL));
	EXPECT_EQ(D.State.RenderStates[D3DRS_ALPHAREF], 0u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILENABLE], 1u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILPASS], static_cast<uint32_t>(D3DSTENCILOP_REPLACE));
	EXPECT_EQ(D.State.RenderStates[D3DRS_ZENABLE], 0u);
	// The mask spans the view's share of the screen about its middle.
	EXPECT_EQ(Vertex(D, 70), (FRow{ 0.25f, 0.0f, 1.0f, 1.0f }));
	EXPECT_EQ(Vertex(D, 71), (FRow{ 0.5f, 1.0f, 0.0f, 0.0f }));
	EXPECT_EQ(Queued(CRS_ColorWriteEnable), 0x0Fu);
	EXPECT_EQ(Queued(CRS_AlphaTestEnable), 0u);
	End(RI);
	Players.back()->LevelInfo->PostMaskTexture = nullptr;
}

TEST_F(ScreenEffectsTest, TheScreenNoiseGlowsTheViewIntoTheSceneCopyAndDrawsItBackThroughTheNoise)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenWithLevel(W, H));
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->DrawScreenNoise(W, H);
	EXPECT_TRUE(O.Draws().empty()) << "without the level's screen noise (entry 15) nothing is drawn";
	Players.back()->LevelInfo->EffectTextures(15) = Noise;
	RI->DrawScreenNoise(W, H);
	const std::vector<DrawRecord>& Draws = O.Draws();
	ASSERT_GE(Draws.size(), 2u);
	EXPECT_EQ(Draws[Draws.size() - 2].State.RenderTargets[0], Id(Device->SceneCopy.Surface)) << "the glow goes into the scene copy";
	const DrawRecord& D = Draws.back();
	EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelA(PSA_ScreenNoise)));
	EXPECT_EQ(D.State.RenderTargets[0], Id(Device->BackBufferSurface));
	EXPECT_EQ(D.State.Textures[0], Id(Device->SceneCopy.Texture));
	EXPECT_NE(D.State.Textures[1], 0u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_ZENABLE], 0u);
	EXPECT_EQ(Vertex(D, 71), (FRow{ 1.0f, 1.0f, 0.0f, 0.0f })) << "the view is the whole screen";
	EXPECT_EQ(Vertex(D, 73), (FRow{ 8.0f, 12.0f, 0.0f, 0.0f })) << "the noise repeats by its size";
	EXPECT_EQ(Queued(CRS_ZEnable), 1u);
	EXPECT_EQ(Queued(CRS_StencilEnable), 1u);
	End(RI);
}

TEST_F(ScreenEffectsTest, TheDistortedGlowWeighsTheGlowLevelsDrawsThemThroughTheBumpMapAndAddsTheNoise)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenWithLevel(W, H));
	ALevelInfo* Info = Players.back()->LevelInfo;
	UTexture* Bump = MakeTexture();
	Info->EffectTextures(18) = Bump;
	const FLOAT Weights[4] = { 0.5f, 0.25f, 0.125f, 0.0625f };
	for (INT i = 0; i < 4; ++i) Info->PostDistortionGlowWeights[i] = Weights[i];
	Info->PostBumpScale = 0.5f;
	Info->PostRotationScale = 2.0f;
	Info->PostNoiseColor = 0x00FF3300u;
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	O.ClearDraws();
	RI->DrawDistortedGlow();
	const std::vector<DrawRecord>& Draws = O.Draws();
	ASSERT_EQ(Draws.size(), 3u);
	const DrawRecord& Glow = Draws[0];
	EXPECT_EQ(Glow.State.RenderTargets[0], Id(Device->Blur[0].Surface));
	EXPECT_EQ(Glow.State.RenderStates[D3DRS_STENCILENABLE], 0u);
	for (int r = 0; r < 4; ++r) EXPECT_EQ(RowOf(Glow.State.PixelConstants[r]), (FRow{ Weights[r], Weights[r], Weights[r], Weights[r] })) << r;

	const DrawRecord& D = Draws[1];
	EXPECT_EQ(D.State.RenderTargets[0], Id(Device->BackBufferSurface));
	EXPECT_EQ(D.State.VertexShader, Id(Device->Programs.VertexA(VSA_BumpQuad, VTYPE_Quad)));
	EXPECT_EQ(D.State.PixelShader, Id(Device->Programs.PixelA(PSA_BumpDistortion)));
	EXPECT_NE(D.State.Textures[0], 0u);
	EXPECT_EQ(D.State.Textures[3], Id(Device->Blur[0].Texture));
	EXPECT_EQ(D.State.StageStates[3][D3DTSS_BUMPENVMAT00], std::bit_cast<uint32_t>(0.5f));
	EXPECT_EQ(D.State.StageStates[3][D3DTSS_BUMPENVMAT01], 0u);
	EXPECT_EQ(D.State.StageStates[3][D3DTSS_BUMPENVMAT11], std::bit_cast<uint32_t>(-0.5f));
	EXPECT_EQ(Vertex(D, 20), (FRow{ 1.0f, -1.0f, 0.5f / 256.0f, 1.0f + 0.5f / 256.0f }));
	const FRow C12 = Vertex(D, 12), C13 = Vertex(D, 13);
	EXPECT_NEAR(C12[0] * C12[0] + C12[1] * C12[1], 4.0f, 1e-4f) << "turned and scaled by the rotation scale";
	EXPECT_NEAR(C13[0], -C12[1], 1e-5f);
	EXPECT_NEAR(C13[1], C12[0], 1e-5f);
	EXPECT_EQ(D.State.RenderStates[D3DRS_ZENABLE], 0u);
	EXPECT_EQ(D.State.RenderStates[D3DRS_STENCILENABLE], 0u);

	const DrawRecord& N = Draws[2];
	EXPECT_EQ(N.State.PixelShader, Id(Device->Programs.PixelA(PSA_Modulate)));
	EXPECT_EQ(RowOf(N.State.PixelConstants[0]), (FRow{ 1.0f, 0.2f, 0.0f, 0.0f })) << "the level's noise colour";
	EXPECT_EQ(Vertex(N, 12), (FRow{ 1.0f / 2048.0f, 0.0f, 0.0f, 0.0f })) << "the bump rows back at rest";
	EXPECT_EQ(Vertex(N, 13), (FRow{ 0.0f, 1.0f / 2048.0f, 0.0f, 0.0f }));
	End(RI);

	// Without the level's bump map, the glow is weighed and the noise added, and nothing distorted.
	Info->EffectTextures(18) = nullptr;
	RI = Begin();
	O.ClearDraws();
	RI->DrawDistortedGlow();
	EXPECT_EQ(O.Draws().size(), 2u);
	End(RI);
}

// The vision picture: the view drawn through the grid, its glow chain from a first step that lowers
// the blue by the level's byte, the level's noise (entry 14) added into the scene copy's alpha, and
// the composite of three glow levels and the scene copy with the level's tints; without the noise
// picture the noise step is left out.
TEST_F(ScreenEffectsTest, TheVisionCompositeDrawsTheGridTheGlowChainTheNoiseAndTheTintedComposite)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenWithLevel(W, H));
	ALevelInfo* Info = Players.back()->LevelInfo;
	while (Info->EffectTextures.Num() <= 14) Info->EffectTextures.AddItem(nullptr);
	Info->PostVisionTints[0] = 0xFF0000FFu;
	Info->PostVisionTints[1] = 0x8000FF00u;
	Info->PostVisionTints[2] = 0x00FF0000u;
	Info->PostVisionNoise = 0.75f;
	Info->PostVisionGlowCut = 51;
	for (const UBOOL WithNoise : { 1, 0 })
	{
		SCOPED_TRACE(WithNoise ? "with noise" : "without noise");
		Info->EffectTextures(14) = WithNoise ? Noise : nullptr;
		FD3DRenderInterface* RI = Begin();
		DeviceObserver O = Observer();
		O.ClearDraws();
		RI->DrawVisionComposite(1, 0.5f);
		const std::vector<DrawRecord>& Draws = O.Draws();
		ASSERT_EQ(Draws.size(), WithNoise ? 10u : 9u) << "grid, five chain steps, two additive steps, noise, composite";
		const DrawRecord& G = Draws[0];
		EXPECT_EQ(G.State.PixelShader, Id(Device->Programs.PixelC(PSC_VisionGrid)));
		EXPECT_EQ(G.State.VertexShader, Id(Device->Programs.VertexA(VSA_SceneGrid, VTYPE_Quad)));
		EXPECT_EQ(G.State.Streams[0].Buffer, Id(Device->GridVertexBuffers[1]));
		EXPECT_EQ(Vertex(G, 22), (FRow{ 0.5f, -0.5f, 0.0f, 0.0f }));
		const DrawRecord& First = Draws[1];
		EXPECT_EQ(First.State.RenderTargets[0], Id(Device->Glow[0].Surface));
		EXPECT_EQ(First.State.PixelShader, Id(Device->Programs.PixelA(PSA_VisionGlowFirst)));
		EXPECT_EQ(First.State.Textures[0], Id(Device->SceneCopy.Texture));
		EXPECT_EQ(RowOf(First.State.PixelConstants[0]), (FRow{ 0.0f, 0.0f, -0.2f, 0.25f }));
		EXPECT_EQ(Draws[2].State.PixelShader, Id(Device->Programs.PixelA(PSA_FourTapAverage)));
		if (WithNoise)
		{
			const DrawRecord& N = Draws[8];
			EXPECT_EQ(N.State.RenderTargets[0], Id(Device->SceneCopy.Surface));
			EXPECT_EQ(N.State.PixelShader, Id(Device->Programs.PixelA(PSA_NoiseAdd)));
			EXPECT_EQ(N.Type, D3DPT_TRIANGLESTRIP);
			EXPECT_EQ(RowOf(N.State.PixelConstants[0]), (FRow{ 0.0f, 0.0f, 0.0f, 0.75f }));
			EXPECT_EQ(N.State.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
			EXPECT_EQ(N.State.RenderStates[D3DRS_SRCBLEND], uint32_t(D3DBLEND_ONE));
			EXPECT_EQ(N.State.RenderStates[D3DRS_DESTBLEND], uint32_t(D3DBLEND_ONE));
			const FRow Turn = Vertex(N, 20);
			EXPECT_NEAR(Turn[0] / 8.0f, Turn[1] / 12.0f, 1e-5f) << "turned and scaled by the noise's size";
		}
		const DrawRecord& C = Draws.back();
		EXPECT_EQ(C.State.RenderTargets[0], Id(Device->BackBufferSurface));
		EXPECT_EQ(C.State.PixelShader, Id(Device->Programs.PixelA(PSA_VisionComposite)));
		EXPECT_EQ(RowOf(C.State.PixelConstants[0]), (FRow{ 0.0f, 1.0f, 0.0f, 128.0f / 255.0f })) << "tint B";
		EXPECT_EQ(RowOf(C.State.PixelConstants[1]), (FRow{ 1.0f, 0.0f, 0.0f, 0.0f })) << "tint C";
		EXPECT_EQ(RowOf(C.State.PixelConstants[2]), (FRow{ 0.0f, 0.0f, 1.0f, 1.0f })) << "tint A";
		for (int s = 0; s < 3; ++s) EXPECT_EQ(C.State.Textures[s], Id(Device->Glow[s].Texture)) << s;
		EXPECT_EQ(C.State.Textures[3], Id(Device->SceneCopy.Texture));
		EXPECT_EQ(Vertex(C, 21), (FRow{ 1.0f, -1.0f, 1.0f / 128.0f, 1.0f + 1.0f / 128.0f }));
		EXPECT_EQ(Vertex(C, 23), (FRow{ 1.0f, -1.0f, 1.0f / 64.0f, 1.0f + 1.0f / 48.0f }));
		EXPECT_EQ(C.State.RenderStates[D3DRS_ZENABLE], 0u);
		EXPECT_EQ(Queued(CRS_ZEnable), 1u);
		EXPECT_EQ(Queued(CRS_StencilEnable), 1u);
		End(RI);
	}

}

// The scene goes through the vision grid with the program of the device's level: the fixed form of
// shader level 1 with its channel rows in c0-c1, the program of the second table on shader model 2,
// the third table's on shader model 3; the rest of the picture is the same on every level.
TEST_F(ScreenEffectsTest, TheVisionGridIsDrawnWithTheProgramOfTheDevicesLevel)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenWithLevel(W, H));
	ALevelInfo* Info = Players.back()->LevelInfo;
	while (Info->EffectTextures.Num() <= 14) Info->EffectTextures.AddItem(nullptr);
	Info->EffectTextures(14) = Noise;
	struct FCase
	{
		INT Asked, Level;
		IDirect3DPixelShader9* (FD3DPrograms::*Table)(INT) const;
		INT Index;
	};
	const FCase Cases[] = {
		{ 1, 1, &FD3DPrograms::PixelA, PSA_VisionGrid },
		{ 2, 2, &FD3DPrograms::PixelB, PSB_VisionGrid },
		{ 3, 4, &FD3DPrograms::PixelC, PSC_VisionGrid },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Level);
		Device->SetShaderLevel(C.Asked);
		ASSERT_EQ(Device->ShaderLevel, C.Level);
		IDirect3DPixelShader9* Expected = (Device->Programs.*C.Table)(C.Index);
		ASSERT_NE(Expected, nullptr) << "the level's table holds the program";
		FD3DRenderInterface* RI = Begin();
		DeviceObserver O = Observer();
		O.ClearDraws();
		// Rows the fixed form must not find in c0-c1 unless its level writes them.
		const FLOAT Stale[8] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
		Device->Direct3DDevice->SetPixelShaderConstantF(0, Stale, 2);
		RI->DrawVisionComposite(0, 0.0f);
		ASSERT_EQ(O.Draws().size(), 10u);
		const DrawRecord& G = O.Draws()[0];
		EXPECT_EQ(G.State.PixelShader, Id(Expected));
		const FRow Rows[2] = { RowOf(G.State.PixelConstants[0]), RowOf(G.State.PixelConstants[1]) };
		if (C.Level == 1)
		{
			EXPECT_EQ(Rows[0], (FRow{ 1.0f, 0.0f, 0.0f, 0.0f }));
			EXPECT_EQ(Rows[1], (FRow{ 0.0f, 1.0f, 0.0f, 0.0f }));
		}
		else
		{
			EXPECT_EQ(Rows[0], (FRow{ 0.5f, 0.5f, 0.5f, 0.5f })) << "no channel rows beside a program of its own";
			EXPECT_EQ(Rows[1], (FRow{ 0.5f, 0.5f, 0.5f, 0.5f }));
		}
		EXPECT_EQ(O.Draws().back().State.PixelShader, Id(Device->Programs.PixelA(PSA_VisionComposite))) << "the composite is one program for all";
		End(RI);
	}
}

// The scene's own glow chain: the view copied and reduced with the scene program, its small levels
// added, the main target and view bound again and the 32 level kept in the small texture; the glow
// into the scene copy with the view glow's weights and no added tail, stencil off only for its draws;
// the scene pass cleared to opaque black over the whole copy; the glow target bound with the small
// depth surface and cleared only when asked.
TEST_F(ScreenEffectsTest, TheSceneGlowPassesBindAndFillTheirTargets)
{
	constexpr INT W = 64, H = 48;
	ASSERT_TRUE(OpenWithLevel(W, H));
	FD3DRenderInterface* RI = Begin();
	DeviceObserver O = Observer();
	const auto Calls = [&](size_t From, const std::string& Prefix) {
		INT N = 0;
		for (size_t i = From; i < O.Calls().size(); ++i) N += O.Calls()[i].rfind(Prefix, 0) == 0;
		return N;
	};

	O.ClearDraws();
	O.ClearCalls();
	RI->SaveAndPrepareScene(W, H);
	ASSERT_EQ(O.Draws().size(), 7u) << "five chain steps and the two added small levels";
	EXPECT_EQ(O.Draws()[0].State.PixelShader, Id(Device->Programs.PixelA(PSA_FourTapAverageScene)));
	EXPECT_EQ(O.Draws()[0].State.Textures[0], Id(Device->SceneCopy.Texture));
	EXPECT_EQ(O.Draws()[4].State.PixelShader, Id(Device->Programs.PixelA(PSA_FourTapAverageScene)));
	EXPECT_EQ(O.Draws()[6].State.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
	EXPECT_EQ(O.Calls().back(), "StretchRect(#" + std::to_string(Id(Device->Glow[3].Surface)) + ",#" + std::to_string(Id(Device->Small.Surface)) + ",0)");
	EXPECT_EQ(O.State().RenderTargets[0], Id(Device->BackBufferSurface));

	O.ClearDraws();
	RI->GlowIntoSceneCopy(W, H);
	ASSERT_EQ(O.Draws().size(), 6u) << "five chain steps and the composite, no added tail";
	const DrawRecord& G = O.Draws().back();
	EXPECT_EQ(G.State.RenderTargets[0], Id(Device->SceneCopy.Surface));
	EXPECT_EQ(G.State.RenderStates[D3DRS_STENCILENABLE], 0u);
	EXPECT_EQ(RowOf(G.State.PixelConstants[2]), (FRow{ 0.35f, 0.35f, 0.35f, 0.35f }));
	EXPECT_EQ(Queued(CRS_StencilEnable), 1u);

	size_t From = O.Calls().size();
	RI->ClearScenePass();
	EXPECT_EQ(O.State().RenderTargets[0], Id(Device->SceneCopy.Surface));
	EXPECT_EQ(O.State().Viewport.Width, static_cast<uint32_t>(Device->ScreenWidth));
	EXPECT_EQ(Calls(From, "Clear(0,1,4278190080"), 1) << O.Calls().back();

	for (const UBOOL ClearFirst : { 1, 0 })
	{
		SCOPED_TRACE(ClearFirst);
		From = O.Calls().size();
		RI->BeginGlowTarget(ClearFirst);
		EXPECT_EQ(O.State().RenderTargets[0], Id(Device->Glow[0].Surface));
		EXPECT_EQ(O.State().DepthStencil, Id(Device->SmallDepthSurface));
		EXPECT_EQ(O.State().Viewport.Width, 256u);
		EXPECT_EQ(Calls(From, "Clear("), ClearFirst ? 1 : 0);
		for (INT s = 0; s < 4; ++s) EXPECT_EQ(O.State().Textures[s], 0u) << s;
	}
	End(RI);
}
