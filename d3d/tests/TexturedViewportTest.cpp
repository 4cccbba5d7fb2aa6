// The frame's viewport drawn through a texture on the recording device: the
// blend and the textures with and without a texture of the caller's, the two
// rectangle rows computed here from the screen and viewport sizes, and the
// states it leaves behind.
#include "D3DDeviceFixture.h"

using namespace d3d9;

namespace
{
	// Adds the two helpers that the single test below needs: a small RGBA8 texture to stand in a
	// shared slot, and the observer's id of the device texture behind it.
	class TexturedViewportTest : public d3dtest::DeviceLevelTest
	{
	protected:
		UTexture* SharedTexture()
		{
			UTexture* T = Make<UTexture>();
			T->Format = TEXFMT_RGBA8;
			T->Init(4, 4);
			return T;
		}
		uint32_t IdOfShared(FD3DRenderInterface* RI, UTexture* T) { return Observer().IdOf(RI->GetMaterialTexture(T)->GetBaseTexture()); }
	};
}

TEST_F(TexturedViewportTest, BlendsTheCallersTextureOrTheSharedPairOverTheViewportsRectangle)
{
	ASSERT_TRUE(Open(128, 64));
	UTexture* Shared0 = SharedTexture();
	UTexture* Shared1 = SharedTexture();
	UTexture* Shared20 = SharedTexture();
	PlaceSharedTextures({ { 0, Shared0 }, { 1, Shared1 }, { 20, Shared20 } });
	IDirect3DTexture9* Own = nullptr;
	ASSERT_EQ(Device->Direct3DDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &Own, nullptr), D3D_OK);
	// A viewport of half the screen's width and height.
	Viewport->SizeX = 64;
	Viewport->SizeY = 32;
	// The texture ids in the table below go through this interface, so the lock comes before the
	// table is built.
	FD3DRenderInterface* RI = static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr));
	ASSERT_NE(RI, nullptr);
	const DeviceObserver O = Observer();
	// The caller's texture takes stage 0 and brings shared texture 20 to stage 1. With null,
	// shared textures 0 and 1 fill both stages and the blend becomes source plus destination times
	// source alpha.
	const struct
	{
		const char* Name;
		IDirect3DBaseTexture9* Texture;
		uint32_t Src, Dest;
		uint32_t First, Second;
	} Cases[] = {
		{ "the caller's texture", Own, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, O.IdOf(Own), IdOfShared(RI, Shared20) },
		{ "no texture", nullptr, D3DBLEND_ONE, D3DBLEND_SRCALPHA, IdOfShared(RI, Shared0), IdOfShared(RI, Shared1) },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Counted anew for each case, so that back() is known to be the one draw this call added.
		const size_t Before = O.Draws().size();
		Device->DrawTexturedViewport(C.Texture, 0.25f, 0.75f);
		ASSERT_EQ(O.Draws().size(), Before + 1);
		const DrawRecord& Draw = O.Draws().back();
		const DeviceState& S = Draw.State;
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], C.Src);
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], C.Dest);
		EXPECT_EQ(S.RenderStates[D3DRS_ZENABLE], 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_STENCILENABLE], 0u);
		EXPECT_EQ(S.SamplerStates[1][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_CLAMP));
		EXPECT_EQ(S.Textures[0], C.First);
		EXPECT_EQ(S.Textures[1], C.Second);
		// The half-pixel terms use the screen's 128 x 64, not the viewport's 64 x 32. The 0.5 in
		// the first row is the viewport's share of the screen, 64 / 128 and 32 / 64.
		const float Rows[2][4] = {
			{ 0.5f, -0.5f, 0.5f / 128.f, 0.5f + 0.5f / 64.f },
			{ 1.f, -1.f, 0.5f / 128.f, 1.f + 0.5f / 64.f },
		};
		for (int r = 0; r < 2; ++r)
			for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(S.VertexConstants[20 + r][c], Rows[r][c]) << "c" << 20 + r << "[" << c << "]";
		const float Pixel[4] = { 0.f, 0.f, 0.25f, 0.75f };
		for (int c = 0; c < 4; ++c) EXPECT_EQ(S.PixelConstants[0][c], Pixel[c]);
		EXPECT_TRUE(Draw.Indexed);
		EXPECT_EQ(Draw.Type, D3DPT_TRIANGLELIST);
		EXPECT_EQ(Draw.NumVertices, 4u);
		EXPECT_EQ(Draw.PrimitiveCount, 2u);
		EXPECT_EQ(S.Indices, O.IdOf(Device->QuadIndexBuffer));

		// The draw record holds the states during the draw. What was put back afterwards is looked
		// for on the device only after this commit.
		Device->StateCache.CommitStates();
		EXPECT_EQ(O.State().Textures[0], 0u);
		EXPECT_EQ(O.State().Textures[1], 0u);
		EXPECT_EQ(O.State().RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(O.State().RenderStates[D3DRS_ZENABLE], 1u);
		EXPECT_EQ(O.State().SamplerStates[0][D3DSAMP_ADDRESSV], static_cast<uint32_t>(D3DTADDRESS_WRAP));
	}
	// The viewport gets back the size it was opened with before the frame is ended and presented.
	Viewport->SizeX = 128;
	Viewport->SizeY = 64;
	Device->Unlock(RI);
	Device->Present(Viewport, 0);
	// Drops the reference CreateTexture gave to the test, after the checks that no stage still has
	// the texture.
	Own->Release();
}
