// The interface material pass on the recording device: the quad list drawn
// in batches of 24 through the quad buffer with each batch's quads in the
// constants, the blend picked by the material's blend byte, clamping by its
// flag, and the states it puts back; the callback itself is never drawn.
#include "D3DDeviceFixture.h"

#include "d3d/D3DGuiPass.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Texture.h"

#include <algorithm>
#include <vector>

using namespace d3d9;

namespace
{
	class GuiMaterialPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		void SetUp() override
		{
			d3dtest::DeviceLevelTest::SetUp();
			ASSERT_TRUE(Open(32, 32));
			PlaceSharedTextures({ { 22, MakeTexture() } });
		}
		// Count quads whose every float is the quad's number plus its place / 100.
		static std::vector<FLOAT> Quads(INT Count)
		{
			std::vector<FLOAT> Out(static_cast<size_t>(std::max(Count, 0)) * GUIQUAD_Registers * 4);
			for (size_t i = 0; i < Out.size(); ++i) Out[i] = static_cast<FLOAT>(i / (GUIQUAD_Registers * 4)) + static_cast<FLOAT>(i % 12) / 100.f;
			return Out;
		}
		// The draws of one interface material over Count quads.
		std::vector<DrawRecord> DrawGui(UMaterial* Gui, INT Count, DeviceState* After = nullptr, INT* CallbackDraws = nullptr)
		{
			const std::vector<FLOAT> List = Quads(Count);
			FD3DRenderInterface* RI = BeginWithStream(Stream);
			d3dtest::FTriangleCallback Callback(VTYPE_Canvas);
			const size_t Before = Observer().Draws().size();
			RI->SetGuiQuads(List.data(), Count);
			RI->RenderGuiMaterial(Gui, &Callback);
			const size_t Made = Observer().Draws().size();
			RI->DrawPrimitive(PT_TriangleList, 0, 1);
			End(RI);
			if (CallbackDraws) *CallbackDraws = Callback.Draws;
			const auto& Draws = Observer().Draws();
			if (After && Draws.size() > Made) *After = Draws[Made].State;
			return std::vector<DrawRecord>(Draws.begin() + static_cast<std::ptrdiff_t>(Before), Draws.begin() + static_cast<std::ptrdiff_t>(Made));
		}
		UGHX_gui_material* MakeGui(BYTE Blend, DWORD Flags = 0)
		{
			UGHX_gui_material* Gui = Make<UGHX_gui_material>();
			Gui->Opacity = Blend;
			Gui->GuiFlags = Flags;
			return Gui;
		}
		d3dtest::FZeroTriangle Stream{24};
	};
}

TEST_F(GuiMaterialPassTest, TheQuadListIsDrawnInBatchesOf24WithEachBatchsQuadsInTheConstants)
{
	const struct
	{
		const char* Name;
		INT Quads;
		std::vector<INT> Batches;
	} Cases[] = {
		{ "no quad", 0, {} },
		{ "one quad", 1, { 1 } },
		{ "a full batch", 24, { 24 } },
		{ "two full batches and two over", 50, { 24, 24, 2 } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_gui_material* Gui = MakeGui(1);
		Gui->UVTransform[0] = 0.25f;
		Gui->UVOffsetU = 0.5f;
		INT CallbackDraws = -1;
		const std::vector<DrawRecord> Draws = DrawGui(Gui, C.Quads, nullptr, &CallbackDraws);
		EXPECT_EQ(CallbackDraws, 0);
		ASSERT_EQ(Draws.size(), C.Batches.size());
		INT First = 0;
		for (size_t b = 0; b < Draws.size(); ++b)
		{
			SCOPED_TRACE(b);
			const DrawRecord& D = Draws[b];
			const INT N = C.Batches[b];
			EXPECT_TRUE(D.Indexed);
			EXPECT_EQ(D.NumVertices, static_cast<uint32_t>(4 * N));
			EXPECT_EQ(D.PrimitiveCount, static_cast<uint32_t>(2 * N));
			EXPECT_EQ(D.Start, 0u);
			EXPECT_EQ(D.State.Streams[0].Stride, 4u);
			EXPECT_EQ(D.State.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Gui, VTYPE_Quad)));
			EXPECT_NE(D.State.VertexShader, 0u);
			EXPECT_EQ(D.State.PixelShader, Observer().IdOf(Device->Programs.PixelA(PSA_CanvasTexture)));
			// The batch's first and last quads at c24 on, three registers each.
			EXPECT_FLOAT_EQ(D.State.VertexConstants[24][0], static_cast<FLOAT>(First));
			EXPECT_FLOAT_EQ(D.State.VertexConstants[24 + 3 * N - 1][3], static_cast<FLOAT>(First + N - 1) + 0.11f);
			EXPECT_FLOAT_EQ(D.State.VertexConstants[20][0], 768.f);
			EXPECT_FLOAT_EQ(D.State.VertexConstants[21][0], 0.25f);
			EXPECT_FLOAT_EQ(D.State.VertexConstants[21][3], 1.f);
			EXPECT_FLOAT_EQ(D.State.VertexConstants[22][0], 0.5f);
			// Half a pixel of the 32 x 32 target, left and up in clip space.
			EXPECT_FLOAT_EQ(D.State.VertexConstants[23][0], -1.f / 32.f);
			EXPECT_FLOAT_EQ(D.State.VertexConstants[23][1], 1.f / 32.f);
			First += N;
		}
	}
}

TEST_F(GuiMaterialPassTest, TheBlendByteAndTheClampFlagSetTheDrawAndArePutBack)
{
	const struct
	{
		const char* Name;
		BYTE Blend;
		uint32_t Src, Dest;
	} Cases[] = {
		{ "translucent", 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
		{ "added", 2, D3DBLEND_ONE, D3DBLEND_ONE },
		{ "modulated", 3, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR },
		{ "brightened", 11, D3DBLEND_DESTCOLOR, D3DBLEND_ONE },
		{ "past the table", 200, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
	};
	for (const auto& C : Cases)
		for (DWORD Flags : { 0u, 1u })
		{
			SCOPED_TRACE(C.Name);
			SCOPED_TRACE(Flags);
			DeviceState After;
			const std::vector<DrawRecord> Draws = DrawGui(MakeGui(C.Blend, Flags), 3, &After);
			ASSERT_EQ(Draws.size(), 1u);
			const DeviceState& S = Draws[0].State;
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], C.Src);
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], C.Dest);
			EXPECT_EQ(S.RenderStates[D3DRS_ZENABLE], 0u);
			EXPECT_EQ(S.RenderStates[D3DRS_STENCILENABLE], 0u);
			EXPECT_EQ(S.RenderStates[D3DRS_CULLMODE], static_cast<uint32_t>(D3DCULL_NONE));
			EXPECT_NE(S.Textures[0], 0u) << "engine texture 22 stands in for a missing picture";
			const uint32_t Address = Flags ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
			EXPECT_EQ(S.SamplerStates[0][D3DSAMP_ADDRESSU], Address);
			EXPECT_EQ(S.SamplerStates[0][D3DSAMP_ADDRESSV], Address);
			EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
			EXPECT_EQ(After.RenderStates[D3DRS_ZENABLE], 1u);
			EXPECT_EQ(After.RenderStates[D3DRS_STENCILENABLE], 1u);
			EXPECT_EQ(After.RenderStates[D3DRS_CULLMODE], static_cast<uint32_t>(D3DCULL_CW));
			EXPECT_EQ(After.SamplerStates[0][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_WRAP));
		}
}

TEST_F(GuiMaterialPassTest, AMaterialOfAnotherClassOrANegativeCountDrawsNothing)
{
	EXPECT_TRUE(DrawGui(nullptr, 3).empty());
	EXPECT_TRUE(DrawGui(Make<UGHX_decal_material>(), 3).empty());
	EXPECT_TRUE(DrawGui(MakeGui(1), -5).empty());
}

namespace
{
	class GLGuiPassTest : public d3dtest::GLDeviceTest
	{
	protected:
		void TearDown() override
		{
			d3dtest::GLDeviceTest::TearDown();
			delete Gui;
			delete White;
		}
		UTexture* White = nullptr;
		UGHX_gui_material* Gui = nullptr;
	};

	DWORD RgbAt(const std::vector<DWORD>& Pixels, INT W, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * W + X] & 0x00FFFFFFu; }
}

// Two quads of the list, each placed, mapped and coloured by its own registers: the quad number the
// vertex codes carry picks them.
TEST_F(GLGuiPassTest, EachQuadOfTheListIsPlacedAndColouredByItsOwnRegisters)
{
	constexpr INT W = 64, H = 64;
	ASSERT_TRUE(OpenToDraw(W, H));
	White = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
	White->Format = TEXFMT_RGBA8;
	White->Init(4, 4);
	for (BYTE& B : White->Mips(0).Data.Bytes) B = 255;
	Gui = static_cast<UGHX_gui_material*>(UObject::ConstructObject(UGHX_gui_material::StaticClass(), GTransientPackage));
	Gui->Base = White;
	// One reference pixel is one screen pixel; corners are placed from the quad's centre.
	const FLOAT Transforms[4] = { 2.f / W, 0.f, 0.f, 2.f / H };
	for (INT i = 0; i < 4; ++i) Gui->UVTransform[i] = Transforms[i];
	Gui->UVOffsetU = Gui->UVOffsetV = 0.5f;
	// Centre in clip space, size in pixels, texture edges (u start, v end, u end, v start), colour.
	const FLOAT Quads[2][12] = {
		// Top left, red, 24 pixels square about (16, 16).
		{ -0.5f, 0.5f, 24.f, 24.f, 0.f, 1.f, 1.f, 0.f, 1.f, 0.f, 0.f, 1.f },
		// Bottom right, green, 16 wide and 24 high about (48, 48).
		{ 0.5f, -0.5f, 16.f, 24.f, 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, 0.f, 1.f },
	};
	FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
	ASSERT_NE(RI, nullptr);
	RI->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
	RI->SetGuiQuads(&Quads[0][0], 2);
	RI->RenderGuiMaterial(Gui, nullptr);
	Device->Unlock(RI);
	std::vector<DWORD> Pixels(W * H, 0);
	Device->ReadPixels(Viewport, Pixels.data());
	Device->Present(Viewport, 0);
	EXPECT_EQ(RgbAt(Pixels, W, 16, 16), 0xFF0000u) << std::hex << RgbAt(Pixels, W, 16, 16);
	EXPECT_EQ(RgbAt(Pixels, W, 47, 47), 0x00FF00u) << std::hex << RgbAt(Pixels, W, 47, 47);
	EXPECT_EQ(RgbAt(Pixels, W, 47, 16), 0u) << "nothing where no quad lies";
	EXPECT_EQ(RgbAt(Pixels, W, 16, 47), 0u);
	EXPECT_EQ(RgbAt(Pixels, W, 32, 32), 0u);
	// The edges lie half the size from the centre.
	EXPECT_EQ(RgbAt(Pixels, W, 5, 16), 0xFF0000u);
	EXPECT_EQ(RgbAt(Pixels, W, 2, 16), 0u);
	EXPECT_EQ(RgbAt(Pixels, W, 16, 2), 0u);
	EXPECT_EQ(RgbAt(Pixels, W, 41, 48), 0x00FF00u);
	EXPECT_EQ(RgbAt(Pixels, W, 38, 48), 0u) << "the green quad is narrower than it is high";
	EXPECT_EQ(RgbAt(Pixels, W, 48, 38), 0x00FF00u);
}

// A texture drawn at one texel a pixel shows each texel in its own pixel: columns of white and black
// stay apart instead of blending into grey across a half-pixel seam.
TEST_F(GLGuiPassTest, OneTexelAPixelLandsEachTexelOnItsOwnPixel)
{
	constexpr INT W = 64, H = 64, Side = 8;
	ASSERT_TRUE(OpenToDraw(W, H));
	White = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
	White->Format = TEXFMT_RGBA8;
	White->Init(Side, Side);
	TArray<BYTE>& Bytes = White->Mips(0).Data.Bytes;
	for (INT i = 0; i < Bytes.Num(); ++i) Bytes(i) = ((i / 4) % Side) % 2 == 0 || i % 4 == 3 ? 255 : 0;
	Gui = static_cast<UGHX_gui_material*>(UObject::ConstructObject(UGHX_gui_material::StaticClass(), GTransientPackage));
	Gui->Base = White;
	Gui->GuiFlags = 1;
	const FLOAT Transforms[4] = { 2.f / W, 0.f, 0.f, 2.f / H };
	for (INT i = 0; i < 4; ++i) Gui->UVTransform[i] = Transforms[i];
	Gui->UVOffsetU = Gui->UVOffsetV = 0.5f;
	// Eight pixels square about (16, 16): pixels 12 to 19 each way.
	const FLOAT Quad[12] = { -0.5f, 0.5f, 8.f, 8.f, 0.f, 1.f, 1.f, 0.f, 1.f, 1.f, 1.f, 1.f };
	FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
	ASSERT_NE(RI, nullptr);
	RI->Clear(1, FColor(0, 0, 255), 1, 1.0f, 1, 0);
	RI->SetGuiQuads(Quad, 1);
	RI->RenderGuiMaterial(Gui, nullptr);
	Device->Unlock(RI);
	std::vector<DWORD> Pixels(W * H, 0);
	Device->ReadPixels(Viewport, Pixels.data());
	Device->Present(Viewport, 0);
	for (INT X = 12; X < 20; ++X)
	{
		SCOPED_TRACE(X);
		EXPECT_EQ(RgbAt(Pixels, W, X, 16), (X - 12) % 2 == 0 ? 0xFFFFFFu : 0u) << std::hex << RgbAt(Pixels, W, X, 16);
	}
	EXPECT_EQ(RgbAt(Pixels, W, 11, 16), 0x0000FFu) << "the quad starts at its edge, not a pixel before";
	EXPECT_EQ(RgbAt(Pixels, W, 20, 16), 0x0000FFu);
	EXPECT_EQ(RgbAt(Pixels, W, 16, 11), 0x0000FFu);
	EXPECT_EQ(RgbAt(Pixels, W, 16, 20), 0x0000FFu);
}
