// The draws without a material on the recording device: a callback in colour
// alone or with one texture, screen-space tiles in batches through the quad
// buffer with each blend type, and the black fill of the viewport; the states
// each puts back.
#include "MaterialPassRun.h"

#include "d3d/D3DCallbackPasses.h"

#include "engine/Render/ScreenLine.h"

#include <functional>

using namespace d3d9;
using d3dtest::FRow;

namespace
{
	class OverlayPassesTest : public d3dtest::MaterialPassRunTest
	{
	protected:
		// The draws Draw makes itself (no callback), and the state of a plain draw after them.
		std::vector<DrawRecord> RunDirect(const std::function<void(FD3DRenderInterface*)>& Draw, DeviceState* After = nullptr)
		{
			CountCallbackDraws = false;
			return Run(
				VTYPE_StaticMesh, nullptr, [&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) {
					Draw(RI);
					// The plain draw after reads the mesh stream again.
					RI->SetDynamicStream(&Mesh, nullptr, 0);
					Device->StateCache.SetVertexShader(nullptr, Device->Programs.Declaration(VTYPE_StaticMesh));
					(void)CB;
				}, After);
		}
		d3dtest::FZeroTriangle Mesh{28};
	};

	std::vector<FScreenLine> Tiles(INT Count)
	{
		std::vector<FScreenLine> Out;
		for (INT i = 0; i < Count; ++i)
		{
			const FLOAT X = static_cast<FLOAT>(i) / 32.f;
			Out.push_back(FScreenLine{ { X, 0.25f, 0.f, 0.5f }, { X + 0.5f, 0.75f, 1.f, 1.f } });
		}
		return Out;
	}
}

// The tiles go in batches of at most 14, the first taking what does not fill a whole one; none draw nothing.
TEST_F(OverlayPassesTest, ScreenLinesDrawInBatchesOfFourteen)
{
	const struct
	{
		INT Count;
		std::vector<INT> Batches;
	} Cases[] = {
		{ 0, {} },
		{ 1, { 1 } },
		{ 14, { 14 } },
		{ 15, { 1, 14 } },
		{ 30, { 2, 14, 14 } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Count);
		const std::vector<FScreenLine> Lines = Tiles(C.Count);
		uint32_t WhiteId = 0;
		const auto Draws = RunDirect([&](FD3DRenderInterface* RI) {
			RI->DrawScreenLines(Lines.data(), C.Count, nullptr, 0);
			WhiteId = IdOfTexture(RI, Shared[1]);
		});
		ASSERT_EQ(Draws.size(), C.Batches.size());
		INT First = 0;
		for (size_t b = 0; b < Draws.size(); ++b)
		{
			SCOPED_TRACE(b);
			const DrawRecord& D = Draws[b];
			const INT N = C.Batches[b];
			EXPECT_TRUE(D.Indexed);
			EXPECT_EQ(D.PrimitiveCount, static_cast<uint32_t>(2 * N));
			EXPECT_EQ(D.NumVertices, static_cast<uint32_t>(4 * N));
			EXPECT_EQ(D.State.VertexShader, VertexA(VSA_ScreenLines, VTYPE_Quad));
			EXPECT_NE(D.State.VertexShader, 0u);
			EXPECT_EQ(D.State.PixelShader, PixelA(PSA_Textured));
			EXPECT_EQ(D.State.Textures[0], WhiteId);
			EXPECT_EQ(Row(D.State.VertexConstants[95]), (FRow{ 67.f, 1.f / 256.f, 512.f, 0.f }));
			// The batch's first tile in the first two registers: its corner and span, its texture's.
			const FLOAT X = static_cast<FLOAT>(First) / 32.f;
			EXPECT_EQ(Row(D.State.VertexConstants[67]), (FRow{ X, 0.25f, 0.5f, 0.5f }));
			EXPECT_EQ(Row(D.State.VertexConstants[68]), (FRow{ 0.f, 0.5f, 1.f, 0.5f }));
			First += N;
		}
	}
}

// Blend types 1-5 blend by their factors; any other draws unblended. Depth and stencil are off for the
// tiles and back on after them.
TEST_F(OverlayPassesTest, ScreenLinesBlendByType)
{
	const struct
	{
		INT Type;
		bool Blended;
		uint32_t Source, Destination;
	} Cases[] = {
		{ 0, false, 0, 0 },
		{ 1, true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
		{ 2, true, D3DBLEND_ONE, D3DBLEND_ONE },
		{ 3, true, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR },
		{ 4, true, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR },
		{ 5, true, D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR },
		{ 7, false, 0, 0 },
		{ -1, false, 0, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Type);
		const std::vector<FScreenLine> Lines = Tiles(3);
		DeviceState After;
		const auto Draws = RunDirect([&](FD3DRenderInterface* RI) { RI->DrawScreenLines(Lines.data(), 3, nullptr, C.Type); }, &After);
		ASSERT_EQ(Draws.size(), 1u);
		const DeviceState& S = Draws[0].State;
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], C.Blended ? 1u : 0u);
		if (C.Blended)
		{
			EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], C.Source);
			EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], C.Destination);
		}
		EXPECT_EQ(S.RenderStates[D3DRS_ZENABLE], 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_STENCILENABLE], 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_CULLMODE], static_cast<uint32_t>(D3DCULL_NONE));
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZENABLE], 1u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
		EXPECT_EQ(After.RenderStates[D3DRS_STENCILENABLE], 1u);
	}
}

// Colour alone: white into the colour channels, the depth test kept or dropped for the draw; nothing in
// an exclusive pass.
TEST_F(OverlayPassesTest, ColourOnlyDraws)
{
	const struct
	{
		const char* Name;
		UBOOL KeepDepth;
		INT RenderMode;
		bool Drawn;
	} Cases[] = {
		{ "depth tested", 1, 0, true },
		{ "depth untested", 0, 0, true },
		{ "an exclusive pass", 1, 1, false },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		DeviceState After;
		const auto Draws = Run(
			VTYPE_StaticMesh, [&](FD3DRenderInterface* RI) { RI->SetRenderMode(C.RenderMode); },
			[&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) { RI->DrawCallbackColorOnly(CB, C.KeepDepth); }, &After);
		ASSERT_EQ(Draws.size(), C.Drawn ? 1u : 0u);
		if (!C.Drawn) continue;
		const DeviceState& S = Draws[0].State;
		EXPECT_EQ(S.VertexShader, VertexA(VSA_ColourOnly, VTYPE_StaticMesh));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, PixelA(PSA_ColourOnly));
		EXPECT_NE(S.PixelShader, 0u);
		EXPECT_EQ(Row(S.VertexConstants[20]), (FRow{ 1.f, 1.f, 1.f, 1.f }));
		EXPECT_EQ(S.RenderStates[D3DRS_ZENABLE], C.KeepDepth ? 1u : 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 7u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZENABLE], 1u);
		EXPECT_EQ(After.RenderStates[D3DRS_COLORWRITEENABLE], 15u);
	}
}

// One texture as it stands: unculled, the texture rows the identity for the draw and the device's after
// it, an alpha test at the reference given (held inside a byte); exclusive passes draw it too.
TEST_F(OverlayPassesTest, TexturedCallbackDraws)
{
	const struct
	{
		const char* Name;
		UBOOL AlphaTest;
		INT Reference;
		uint32_t Expected;
		INT RenderMode;
	} Cases[] = {
		{ "no alpha test", 0, 0, 0, 0 },
		{ "reference 100", 1, 100, 100, 0 },
		{ "a reference past a byte", 1, 4000, 255, 0 },
		{ "an exclusive pass", 1, 10, 10, 1 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UTexture* Picture = MakeTexture();
		uint32_t PictureId = 0;
		DeviceState After;
		const auto Draws = Run(
			VTYPE_StaticMesh, [&](FD3DRenderInterface* RI) { RI->SetRenderMode(C.RenderMode); },
			[&](FD3DRenderInterface* RI, FMaterialPassCallback* CB) {
				RI->DrawCallbackTextured(CB, Picture, C.AlphaTest, C.Reference);
				PictureId = IdOfTexture(RI, Picture);
			},
			&After);
		ASSERT_EQ(Draws.size(), 1u);
		const DeviceState& S = Draws[0].State;
		EXPECT_EQ(S.VertexShader, VertexA(VSA_TexturedCallback, VTYPE_StaticMesh));
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, PixelA(PSA_CanvasTexture));
		EXPECT_NE(PictureId, 0u);
		EXPECT_EQ(S.Textures[0], PictureId);
		EXPECT_EQ(S.RenderStates[D3DRS_CULLMODE], static_cast<uint32_t>(D3DCULL_NONE));
		EXPECT_EQ(Row(S.VertexConstants[12]), (FRow{ 1.f, 0.f, 0.f, 0.f }));
		EXPECT_EQ(Row(S.VertexConstants[13]), (FRow{ 0.f, 1.f, 0.f, 0.f }));
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHATESTENABLE], C.AlphaTest ? 1u : 0u);
		if (C.AlphaTest)
		{
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHAFUNC], static_cast<uint32_t>(D3DCMP_GREATER));
			EXPECT_EQ(S.RenderStates[D3DRS_ALPHAREF], C.Expected);
		}
		EXPECT_EQ(After.Textures[0], 0u);
		EXPECT_EQ(Row(After.VertexConstants[12]), (FRow{ 1.f / 2048.f, 0.f, 0.f, 0.f }));
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHATESTENABLE], 0u);
	}
}

// The black fill: the whole viewport through the quad buffer, depth off; the stencil either off or left
// unwritten, and put back.
TEST_F(OverlayPassesTest, TheBlackFillOfTheViewport)
{
	for (const UBOOL KeepStencil : { 0, 1 })
	{
		SCOPED_TRACE(KeepStencil);
		DeviceState After;
		const auto Draws = RunDirect(
			[&](FD3DRenderInterface* RI) {
				RI->StencilWriteValue = 5;
				RI->FillColorQuad(KeepStencil);
			},
			&After);
		ASSERT_EQ(Draws.size(), 1u);
		const DeviceState& S = Draws[0].State;
		EXPECT_EQ(Draws[0].PrimitiveCount, 2u);
		EXPECT_EQ(Draws[0].NumVertices, 4u);
		EXPECT_EQ(S.VertexShader, VertexA(VSA_FillDepth, VTYPE_Quad));
		EXPECT_EQ(S.PixelShader, PixelA(PSA_FlatColour));
		EXPECT_EQ(Row(S.PixelConstants[0]), (FRow{ 0.f, 0.f, 0.f, 0.f }));
		EXPECT_EQ(Row(S.VertexConstants[20]), (FRow{ 2.f, 2.f, 0.f, 0.f }));
		EXPECT_EQ(Row(S.VertexConstants[95]), (FRow{ 0.f, 0.f, 0.f, 1.f }));
		EXPECT_EQ(S.RenderStates[D3DRS_ZENABLE], 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_COLORWRITEENABLE], 7u);
		EXPECT_EQ(S.RenderStates[D3DRS_STENCILENABLE], KeepStencil ? 0u : 1u);
		if (!KeepStencil) EXPECT_EQ(S.RenderStates[D3DRS_STENCILWRITEMASK], 0u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZENABLE], 1u);
		EXPECT_EQ(After.RenderStates[D3DRS_STENCILENABLE], 1u);
		EXPECT_EQ(After.RenderStates[D3DRS_COLORWRITEENABLE], 15u);
		if (!KeepStencil) EXPECT_EQ(After.RenderStates[D3DRS_STENCILWRITEMASK], 5u);
	}
}
