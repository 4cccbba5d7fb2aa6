// The vision grids on the recording device: each vertex packs two bytes of the
// level's grid picture with its row and column, a picture of the wrong size or
// format is never read, the fill happens once per set of static buffers, and a
// grid draws as one strip over all its vertices.
#include "D3DDeviceFixture.h"

#include <vector>

using namespace d3d9;

namespace
{
	class GridBuffersTest : public d3dtest::DeviceLevelTest
	{
	protected:
		// A picture whose texel (r, c) holds bytes (0, r * 3 + c + Seed, r + 5c, 7).
		UTexture* Picture(INT Side, BYTE Format, INT Seed)
		{
			UTexture* T = Make<UTexture>();
			T->Format = Format;
			T->Init(Side, Side);
			TArray<BYTE>& Bytes = T->Mips(0).Data.Bytes;
			const INT PerTexel = Bytes.Num() / (Side * Side);
			for (INT r = 0; r < Side; ++r)
				for (INT c = 0; c < Side; ++c)
				{
					BYTE* P = &Bytes((r * Side + c) * PerTexel);
					for (INT b = 0; b < PerTexel; ++b) P[b] = 0;
					if (PerTexel < 4) continue;
					P[1] = static_cast<BYTE>(r * 3 + c + Seed);
					P[2] = static_cast<BYTE>(r + 5 * c);
					P[3] = 7;
				}
			return T;
		}
		void PlaceGridPictures(UTexture* A, UTexture* B, UTexture* C) { PlaceSharedTextures({ { 31, A }, { 34, B }, { 37, C } }); }
		// The bytes grid k's buffer held when it was drawn.
		std::vector<uint8_t> DrawnGrid(INT Grid)
		{
			const size_t Before = Observer().Draws().size();
			// The grid's own passes choose its programs; any that reads stride-4 vertices does here.
			Device->StateCache.SetVertexShader(Device->Programs.VertexA(VSA_ScreenQuad, VTYPE_Quad), Device->Programs.Declaration(VTYPE_Quad));
			Device->DrawGrid(Grid);
			const auto& Draws = Observer().Draws();
			if (Draws.size() != Before + 1 || !Draws.back().StreamBytes[0]) return {};
			return *Draws.back().StreamBytes[0];
		}
		FD3DRenderInterface* Begin() { return static_cast<FD3DRenderInterface*>(Device->Lock(Viewport, nullptr, nullptr)); }
	};

	// Vertex (r, c) of a grid filled from Picture(64, TEXFMT_RGBA8, Seed).
	bool GridHolds(const std::vector<uint8_t>& Bytes, INT Seed)
	{
		if (Bytes.size() != 64 * 64 * 4) return false;
		for (INT r = 0; r < 64; ++r)
			for (INT c = 0; c < 64; ++c)
			{
				const uint8_t* V = &Bytes[static_cast<size_t>((r * 64 + c) * 4)];
				if (V[0] != static_cast<uint8_t>(r + 5 * c) || V[1] != r || V[2] != c || V[3] != static_cast<uint8_t>(r * 3 + c + Seed)) return false;
			}
		return true;
	}
	bool AllZero(const std::vector<uint8_t>& Bytes)
	{
		for (uint8_t B : Bytes)
			if (B) return false;
		return !Bytes.empty();
	}
}

TEST_F(GridBuffersTest, EachVertexPacksItsTexelWithItsRowAndColumnAndBadPicturesAreNotRead)
{
	ASSERT_TRUE(Open(32, 32));
	UTexture* Wrong = Picture(32, TEXFMT_RGBA8, 2);
	PlaceGridPictures(Picture(64, TEXFMT_RGBA8, 1), Wrong, Picture(64, TEXFMT_RGBA8, 3));
	FD3DRenderInterface* RI = Begin();
	RI->FillGridBuffers();
	EXPECT_TRUE(Device->GridBuffersFilled);
	EXPECT_TRUE(GridHolds(DrawnGrid(0), 1));
	EXPECT_TRUE(AllZero(DrawnGrid(1))) << "a 32 x 32 picture is not read as 64 x 64";
	EXPECT_TRUE(GridHolds(DrawnGrid(2), 3));
	ASSERT_FALSE(Observer().Draws().empty());
	const DrawRecord& Draw = Observer().Draws().back();
	EXPECT_TRUE(Draw.Indexed);
	EXPECT_EQ(Draw.Type, D3DPT_TRIANGLESTRIP);
	EXPECT_EQ(Draw.NumVertices, 4096u);
	EXPECT_EQ(Draw.PrimitiveCount, 8000u);
	EXPECT_EQ(Draw.State.Indices, Observer().IdOf(Device->GridIndexBuffer));
	EXPECT_EQ(Draw.State.Streams[0].Stride, 4u);
	const size_t Draws = Observer().Draws().size();
	for (INT Outside : { -1, 3 }) Device->DrawGrid(Outside);
	EXPECT_EQ(Observer().Draws().size(), Draws) << "only grids 0-2 exist";

	// Filled once: a second fill reads nothing, even a picture that is right now.
	PlaceGridPictures(Picture(64, TEXFMT_RGBA8, 4), Picture(64, TEXFMT_RGBA8, 5), Picture(64, TEXFMT_RGBA8, 6));
	RI->FillGridBuffers();
	EXPECT_TRUE(GridHolds(DrawnGrid(0), 1));
	Device->Unlock(RI);
	Device->Present(Viewport, 0);

	// New static buffers are filled again.
	ASSERT_TRUE(Device->SetRes(Viewport, 32, 32, 0));
	EXPECT_FALSE(Device->GridBuffersFilled);
	RI = Begin();
	RI->FillGridBuffers();
	EXPECT_TRUE(GridHolds(DrawnGrid(0), 4));
	EXPECT_TRUE(GridHolds(DrawnGrid(1), 5));
	Device->Unlock(RI);
	Device->Present(Viewport, 0);
}

TEST_F(GridBuffersTest, APictureOfAnotherTexelFormatIsNotRead)
{
	ASSERT_TRUE(Open(32, 32));
	const BYTE Formats[] = { TEXFMT_DXT1, TEXFMT_P8 };
	for (BYTE Format : Formats)
	{
		SCOPED_TRACE(static_cast<int>(Format));
		Device->GridBuffersFilled = 0;
		PlaceGridPictures(Picture(64, Format, 1), nullptr, nullptr);
		FD3DRenderInterface* RI = Begin();
		RI->FillGridBuffers();
		EXPECT_TRUE(AllZero(DrawnGrid(0)));
		Device->Unlock(RI);
		Device->Present(Viewport, 0);
	}
}
