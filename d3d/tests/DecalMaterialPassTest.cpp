// The decal material pass: on the recording device, which volumes a material
// draws with, the constants that weigh them and the states it puts back; on
// the OpenGL device under Mesa, a volume's pattern darkening and brightening
// the frame under a quad, neutral outside the volume, against a reference picture.
#include "D3DDeviceFixture.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Texture.h"
#include "engine/Render/VolumeTexture.h"

#include "PngImage.h"

#include <cstring>

using namespace d3d9;
using d3dtest::FRow;

namespace
{
	// The square root and the fourth root of one half: 0.70710678 squared and 0.84089642 to the
	// fourth both come to 0.5. The pass blends as 2 x source x frame, so a product of 0.5 leaves
	// the frame as it was, whether two or four volumes are weighed.
	constexpr FLOAT RootHalf = 0.70710678f, FourthRootHalf = 0.84089642f;

	class DecalMaterialPassTest : public d3dtest::DeviceLevelTest
	{
	protected:
		// Neutral is placed as shared texture 12. DrawDecal reports its id after the ids of the
		// slots, which lets a test tell a stage reading a volume from a stage reading the neutral
		// texture.
		void SetUp() override
		{
			d3dtest::DeviceLevelTest::SetUp();
			ASSERT_TRUE(Open(32, 32));
			Neutral = MakeTexture();
			PlaceSharedTextures({ { 12, Neutral } });
		}
		// Init takes only a width and a height, so the depth is set by hand and 2 x 2 x 4 = 16
		// bytes, one slice of RGBA8 texels, are added to the first mip for it.
		UVolumeTexture* MakeVolume()
		{
			UVolumeTexture* V = Make<UVolumeTexture>();
			V->Format = TEXFMT_RGBA8;
			V->Init(2, 2);
			V->Depth = 2;
			V->Mips(0).Data.Bytes.AddZeroed(2 * 2 * 4);
			return V;
		}
		// Answers 0 when the interface has no device texture for T. Two missing textures would
		// therefore compare equal, which is why the callers also check that a bound id is not 0 or
		// not the neutral one.
		uint32_t IdOfTexture(FD3DRenderInterface* RI, UTexture* T)
		{
			FD3DTexture* D = RI->GetMaterialTexture(T);
			return D ? Observer().IdOf(D->GetBaseTexture()) : 0u;
		}
		// One draw of Decal; its state, and the state of a plain draw after it.
		bool DrawDecal(UGHX_decal_material* Decal, DeviceState& During, DeviceState& After, std::vector<uint32_t>* Volumes = nullptr,
			UBOOL Fog = 0)
		{
			FD3DRenderInterface* RI = BeginWithStream(Stream);
			// Fog from 100 to 600 with a strength of 128; the fog test below expects these numbers
			// back in the vertex constants.
			if (Fog) RI->SetFogState(1, 100.f, 600.f, 128, FColor(10, 20, 30), 0);
			d3dtest::FTriangleCallback Callback(VTYPE_StaticMesh);
			const size_t Before = Observer().Draws().size();
			RI->RenderDecalMaterial(Decal, &Callback);
			// The plain draw sends whatever the pass put back out to the device, so the second
			// recorded state shows what a following surface would be drawn with.
			RI->DrawPrimitive(PT_TriangleList, 0, 1);
			// The ids are looked up while the frame is still open, because the lookup goes through
			// the render interface. The list gets one entry per slot, 0 for an empty one, and the
			// neutral texture last, at index DECAL_SLOTS.
			if (Volumes)
			{
				Volumes->clear();
				for (INT i = 0; i < DECAL_SLOTS; ++i) Volumes->push_back(IdOfTexture(RI, Cast<UTexture>(Decal->decalsTexture[i])));
				Volumes->push_back(IdOfTexture(RI, Neutral));
			}
			End(RI);
			const auto& Draws = Observer().Draws();
			// Exactly one callback draw and two recorded draws are required. Otherwise Before and
			// Before + 1 could name the wrong draws or lie past the end of the list.
			if (Callback.Draws != 1 || Draws.size() != Before + 2) return false;
			During = Draws[Before].State;
			After = Draws[Before + 1].State;
			return true;
		}
		static FRow Row(const float (&R)[4]) { return d3dtest::RowOf(R); }

		// The stride of 28 bytes is that of a static mesh vertex, the vertex type the callback
		// asks for.
		d3dtest::FZeroTriangle Stream{28};
		UTexture* Neutral = nullptr;
	};
}

// Which slots count, how many volumes the draw weighs (two or four) and what the unused ones read.
TEST_F(DecalMaterialPassTest, TheLeadingFilledSlotsAreTheVolumesAndTheRestReadTheNeutralTexture)
{
	// Volumes counts the filled slots before the first empty one, and Weighed rounds that up to a
	// shader for two or four: 0, 1 and 2 give 2, while 3 and 4 give 4. In the first case the three
	// filled slots after an empty first one count for nothing.
	const struct
	{
		const char* Name;
		bool Filled[DECAL_SLOTS];
		INT Volumes, Weighed;
	} Cases[] = {
		{ "no volume", { false, true, true, true }, 0, 2 },
		{ "one volume", { true, false, false, false }, 1, 2 },
		{ "a gap after two ends them", { true, true, false, true }, 2, 2 },
		{ "three volumes", { true, true, true, false }, 3, 4 },
		{ "four volumes", { true, true, true, true }, 4, 4 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGHX_decal_material* Decal = Make<UGHX_decal_material>();
		for (INT i = 0; i < DECAL_SLOTS; ++i)
		{
			Decal->decalsTexture[i] = C.Filled[i] ? MakeVolume() : nullptr;
			Decal->DecalFades[i] = 1.f;
			Decal->DecalChannels[i] = static_cast<BYTE>(i % 3);
		}
		DeviceState S, After;
		std::vector<uint32_t> Ids;
		ASSERT_TRUE(DrawDecal(Decal, S, After, &Ids));
		EXPECT_EQ(S.VertexShader, Observer().IdOf(Device->Programs.VertexA(VSA_Decal, VTYPE_StaticMesh)));
		// Both sides of the comparison above would be 0 if the program did not exist, so the id
		// itself must not be 0. The pixel shader is checked the same way.
		EXPECT_NE(S.VertexShader, 0u);
		EXPECT_EQ(S.PixelShader, Observer().IdOf(Device->Programs.PixelA(C.Weighed == 4 ? PSA_DecalFour : PSA_DecalTwo)));
		EXPECT_NE(S.PixelShader, 0u);
		for (INT i = 0; i < C.Weighed; ++i)
		{
			SCOPED_TRACE(i);
			if (i < C.Volumes)
			{
				EXPECT_EQ(S.Textures[i], Ids[i]);
				// Without this the check above would also pass if the volume had fallen back to
				// the neutral texture.
				EXPECT_NE(S.Textures[i], Ids[DECAL_SLOTS]);
			}
			else
			{
				EXPECT_EQ(S.Textures[i], Ids[DECAL_SLOTS]);
				// An unused stage weighs all three colour channels by 0, so only the constant 0.5
				// in the last component is left of it.
				EXPECT_EQ(Row(S.PixelConstants[i]), (FRow{ 0.f, 0.f, 0.f, 0.5f }));
			}
			EXPECT_EQ(S.SamplerStates[i][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_BORDER));
			EXPECT_EQ(S.SamplerStates[i][D3DSAMP_ADDRESSW], static_cast<uint32_t>(D3DTADDRESS_BORDER));
			// Mid grey is what a pixel outside the volume reads, the same 0.5 that leaves the
			// frame unchanged.
			EXPECT_EQ(S.SamplerStates[i][D3DSAMP_BORDERCOLOR], 0x808080u);
		}
		EXPECT_NE(S.Textures[0], 0u);
		// The row after the last weighed volume holds the root: c2 for two volumes, with 0.3536
		// and 0.7071, and c4 for four, with 0.4204 and 0.8409.
		const FLOAT Root = C.Weighed == 4 ? FourthRootHalf : RootHalf;
		EXPECT_NEAR(S.PixelConstants[C.Weighed][0], Root / 2.f, 1e-6f);
		EXPECT_NEAR(S.PixelConstants[C.Weighed][2], Root / 2.f, 1e-6f);
		EXPECT_NEAR(S.PixelConstants[C.Weighed][3], Root, 1e-6f);
		// The doubled product over the frame, with depth kept.
		EXPECT_EQ(S.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		// Source times frame plus frame times source is 2 x source x frame: a source of 0 gives
		// black, 0.5 keeps the frame and 1 doubles it.
		EXPECT_EQ(S.RenderStates[D3DRS_SRCBLEND], static_cast<uint32_t>(D3DBLEND_DESTCOLOR));
		EXPECT_EQ(S.RenderStates[D3DRS_DESTBLEND], static_cast<uint32_t>(D3DBLEND_SRCCOLOR));
		EXPECT_EQ(S.RenderStates[D3DRS_ZWRITEENABLE], 0u);
		EXPECT_EQ(S.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
		// Put back: wrapping on the first stages, clamping on the fourth of a four-volume draw.
		EXPECT_EQ(After.RenderStates[D3DRS_ALPHABLENDENABLE], 0u);
		EXPECT_EQ(After.RenderStates[D3DRS_ZWRITEENABLE], 1u);
		EXPECT_EQ(After.SamplerStates[0][D3DSAMP_ADDRESSV], static_cast<uint32_t>(D3DTADDRESS_WRAP));
		EXPECT_EQ(After.SamplerStates[1][D3DSAMP_ADDRESSW], static_cast<uint32_t>(D3DTADDRESS_WRAP));
		EXPECT_EQ(After.SamplerStates[1][D3DSAMP_BORDERCOLOR], 0u);
		// Stages 2 and 3 take part only in a four-volume draw, so only then is there something to
		// put back on them.
		if (C.Weighed == 4)
		{
			EXPECT_EQ(After.SamplerStates[2][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_WRAP));
			EXPECT_EQ(After.SamplerStates[3][D3DSAMP_ADDRESSU], static_cast<uint32_t>(D3DTADDRESS_CLAMP));
		}
	}
}

// Each volume's row: its intensity on its channel, 0.5 beside; a channel past blue gives no colour.
TEST_F(DecalMaterialPassTest, AVolumesConstantIsItsIntensityOnItsChannel)
{
	UGHX_decal_material* Decal = Make<UGHX_decal_material>();
	// Channel 3 lies past red, green and blue. Its slot has a fade of 1 all the same, so the zero
	// colours expected in row 3 come from the channel and not from the fade.
	const BYTE Channels[DECAL_SLOTS] = { 0, 1, 2, 3 };
	const FLOAT Fades[DECAL_SLOTS] = { 0.5f, 1.f, 2.f, 1.f };
	for (INT i = 0; i < DECAL_SLOTS; ++i)
	{
		Decal->decalsTexture[i] = MakeVolume();
		Decal->DecalChannels[i] = Channels[i];
		Decal->DecalFades[i] = Fades[i];
	}
	DeviceState S, After;
	ASSERT_TRUE(DrawDecal(Decal, S, After));
	EXPECT_EQ(Row(S.PixelConstants[0]), (FRow{ 0.5f, 0.f, 0.f, 0.5f }));
	EXPECT_EQ(Row(S.PixelConstants[1]), (FRow{ 0.f, 1.f, 0.f, 0.5f }));
	EXPECT_EQ(Row(S.PixelConstants[2]), (FRow{ 0.f, 0.f, 2.f, 0.5f }));
	EXPECT_EQ(Row(S.PixelConstants[3]), (FRow{ 0.f, 0.f, 0.f, 0.5f }));
	// A stored channel far past the table wraps its shift instead of shifting past the word.
	Decal->DecalChannels[0] = 4 + 0;
	ASSERT_TRUE(DrawDecal(Decal, S, After));
	// Channel 4 comes out as channel 0, so the fade of 0.5 lands on red again.
	EXPECT_EQ(Row(S.PixelConstants[0]), (FRow{ 0.5f, 0.f, 0.f, 0.5f }));
}

// Flag 0x4 turns the depth comparison from less-or-equal to equal, and the draw after the decal
// must find less-or-equal again. The same material is then drawn with fog, because rows 33 to 35
// have to be zero without it and filled with it.
TEST_F(DecalMaterialPassTest, TheDepthFlagDrawsOnlyOnTheStoredDepthAndFogFillsItsRows)
{
	UGHX_decal_material* Decal = Make<UGHX_decal_material>();
	Decal->decalsTexture[0] = MakeVolume();
	Decal->DecalFlags = 0x4;
	DeviceState S, After;
	ASSERT_TRUE(DrawDecal(Decal, S, After));
	EXPECT_EQ(S.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_EQUAL));
	EXPECT_EQ(After.RenderStates[D3DRS_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
	for (INT r = 33; r <= 35; ++r) EXPECT_EQ(Row(S.VertexConstants[r]), (FRow{ 0.f, 0.f, 0.f, 0.f })) << "c" << r << " without fog";

	ASSERT_TRUE(DrawDecal(Decal, S, After, nullptr, 1));
	// Scale and offset map the fog distance to 0 to 1: at 100 the sum is 100/500 - 100/500 = 0, at
	// 600 it is 600/500 - 100/500 = 1.
	EXPECT_FLOAT_EQ(S.VertexConstants[33][0], 1.f / 500.f);
	EXPECT_FLOAT_EQ(S.VertexConstants[33][1], -100.f / 500.f);
	// The decal fades towards the neutral 0.5 and not towards the fog colour (10, 20, 30), since
	// its colour multiplies a frame that is already there. The last component is the strength, 128
	// of 255.
	EXPECT_EQ(Row(S.VertexConstants[35]), (FRow{ 0.5f, 0.5f, 0.5f, 128.f / 255.f }));
}

// RenderDecalMaterial gets no callback the first time and a working one with an unlit material the
// second time, so the second refusal can only come from the material's class.
TEST_F(DecalMaterialPassTest, WithoutACallbackOrOfAnotherClassNothingIsDrawn)
{
	FD3DRenderInterface* RI = BeginWithStream(Stream);
	const size_t Before = Observer().Draws().size();
	RI->RenderDecalMaterial(Make<UGHX_decal_material>(), nullptr);
	d3dtest::FTriangleCallback Callback(VTYPE_StaticMesh);
	RI->RenderDecalMaterial(Make<UGHX_unlit_material>(), &Callback);
	EXPECT_EQ(Callback.Draws, 0);
	EXPECT_EQ(Observer().Draws().size(), Before);
	End(RI);
}

namespace
{
	// Static mesh vertices: position, 16-bit texture coordinates (2048 a repeat), three packed vectors.
	struct FMeshVertex
	{
		FLOAT X, Y, Z;
		SWORD U, V;
		DWORD Tangent, Binormal, Normal;
	};
	// 12 bytes of position, 4 of texture coordinates and 12 of packed vectors. GetStride reports
	// this size, so padding or a new field would shift each vertex after the first.
	static_assert(sizeof(FMeshVertex) == 28, "static mesh vertices are 28 bytes");

	// A quad across the view at X = 0,  Y and Z in [-100, 100], whose mapping runs a quarter past the volume
	// on every side, so that its rim reads the border.
	struct FDecalQuad : FDeviceVertexStream
	{
		// At 2048 a repeat these are -0.25 and 1.25. The mapping spans 1.5 repeats, so the volume
		// covers the middle 2/3 of the quad.
		static constexpr SWORD Lo = -512, Hi = 2048 + 512;
		FMeshVertex Vertices[6] = {
			{ 0.f, -100.f, 100.f, Lo, Lo, 0, 0, 0 }, { 0.f, 100.f, -100.f, Hi, Hi, 0, 0, 0 }, { 0.f, 100.f, 100.f, Hi, Lo, 0, 0, 0 },
			{ 0.f, -100.f, 100.f, Lo, Lo, 0, 0, 0 }, { 0.f, -100.f, -100.f, Lo, Hi, 0, 0, 0 }, { 0.f, 100.f, -100.f, Hi, Hi, 0, 0, 0 },
		};
		FDecalQuad() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)) {}
		INT GetRevision() override { return 1; }
		INT GetStride() override { return sizeof(FMeshVertex); }
		INT GetSize() override { return sizeof(Vertices); }
		// Count is in vertices and is turned into bytes here. The middle argument is ignored and
		// the copy starts at the first vertex.
		void CopyData(void* Dest, INT, INT Count) override { std::memcpy(Dest, Vertices, static_cast<size_t>(Count) * sizeof(FMeshVertex)); }
		void GetDataPointer(void*& Out, INT) override { Out = nullptr; }
	};

	class GLDecalPassTest : public d3dtest::GLDeviceTest
	{
	protected:
		static constexpr INT W = 64, H = 64;
		// The base teardown runs while the volume and the material still exist. Both pointers are
		// null if the test stopped before MakeDecal, and deleting them then does nothing.
		void TearDown() override
		{
			d3dtest::GLDeviceTest::TearDown();
			delete Volume;
			delete Decal;
		}
		// A 16 x 16 x 2 volume: a checkerboard of 4 x 4 black and white squares, the same in both slices.
		void MakeDecal()
		{
			Volume = static_cast<UVolumeTexture*>(UObject::ConstructObject(UVolumeTexture::StaticClass(), GTransientPackage));
			Volume->Format = TEXFMT_RGBA8;
			Volume->Init(16, 16);
			Volume->Depth = 2;
			TArray<BYTE>& Bytes = Volume->Mips(0).Data.Bytes;
			Bytes.Empty();
			Bytes.AddZeroed(16 * 16 * 2 * 4);
			for (INT z = 0; z < 2; ++z)
				for (INT y = 0; y < 16; ++y)
					for (INT x = 0; x < 16; ++x)
					{
						// The squares alternate every four texels: x = 4, y = 0, z = 0 is byte 16
						// and white, x = 0 is black. The second slice starts at byte 1024 and
						// repeats the first, so the depth at which the volume is read does not
						// change the pattern.
						BYTE* P = &Bytes(((z * 16 + y) * 16 + x) * 4);
						P[0] = P[1] = P[2] = ((x / 4 + y / 4) & 1) ? 255 : 0;
						P[3] = 255;
					}
			Decal = static_cast<UGHX_decal_material*>(UObject::ConstructObject(UGHX_decal_material::StaticClass(), GTransientPackage));
			Decal->decalsTexture[0] = Volume;
			Decal->DecalFades[0] = 1.f;
			Decal->DecalChannels[0] = 1;
		}
		std::vector<DWORD> Draw()
		{
			std::vector<DWORD> Pixels(W * H, 0);
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			EXPECT_NE(RI, nullptr);
			if (!RI) return Pixels;
			RI->Clear(1, FColor(96, 64, 32), 1, 1.0f, 1, 0);
			RI->SetTransform(TT_Projection, Projection(), 1.f, 1.f);
			RI->SetTransform(TT_View, View(), 1.f, 1.f);
			RI->SetTransform(TT_World, FMatrix::Identity, 1.f, 1.f);
			// The stream lives on the stack and has to outlast the draw. SetDynamicStream answers
			// the first vertex to draw from, which the callback passes on.
			FDecalQuad Quad;
			const INT First = RI->SetDynamicStream(&Quad, nullptr, 0);
			FDrawPrimitiveCallback Callback(PT_TriangleList, First, 2);
			Callback.PassKind = VTYPE_StaticMesh;
			Callback.CullMode = 0;
			// The decal keeps the cull mode of the surface's own pass before it: here none.
			Device->StateCache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
			RI->RenderDecalMaterial(Decal, &Callback);
			Device->Unlock(RI);
			// The pixels are read before Present, after which a back buffer need not keep its
			// contents.
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}
		UVolumeTexture* Volume = nullptr;
		UGHX_decal_material* Decal = nullptr;
	};

	// The 64 is the row width and must stay equal to W. The mask drops alpha, which the colour
	// checks leave out.
	DWORD Rgb(const std::vector<DWORD>& Pixels, INT X, INT Y) { return Pixels[static_cast<size_t>(Y) * 64 + X] & 0x00FFFFFFu; }
}

TEST_F(GLDecalPassTest, AVolumesPatternDarkensAndBrightensTheFrameAndIsNeutralOutside)
{
	ASSERT_TRUE(OpenToDraw(W, H));
	MakeDecal();
	const std::vector<DWORD> Pixels = Draw();
	const DWORD Clear = 0x604020u;
	EXPECT_TRUE(test::Near(Rgb(Pixels, 1, 1), Clear, 1)) << "outside the quad " << std::hex << Rgb(Pixels, 1, 1);
	// The quad spans pixels 5 to 59; the volume the middle 2/3 of that, in squares of about 9 pixels.
	EXPECT_TRUE(test::Near(Rgb(Pixels, 9, 32), Clear, 2)) << "the border is neutral " << std::hex << Rgb(Pixels, 9, 32);
	std::vector<DWORD> Squares;
	// The volume runs from about pixel 14 to 50, so the squares of the top row centre near 18.5,
	// 27.5, 36.5 and 45.5. The formula gives x = 19, 28, 36 and 45; k / 2 takes one pixel off the
	// last two to stay near the middle.
	for (INT k = 0; k < 4; ++k) Squares.push_back(Rgb(Pixels, 19 + 9 * k - k / 2, 19));
	EXPECT_TRUE(test::Near(Squares[0], 0, 2)) << "a black square darkens to black " << std::hex << Squares[0];
	// Twice the clear colour: 0x60, 0x40 and 0x20 become 0xC0, 0x80 and 0x40, all below 255, so
	// nothing is cut off.
	EXPECT_TRUE(test::Near(Squares[1], 0xC08040u, 3)) << "a white square doubles the frame " << std::hex << Squares[1];
	EXPECT_TRUE(test::Near(Squares[2], 0, 2)) << std::hex << Squares[2];
	EXPECT_TRUE(test::Near(Squares[3], 0xC08040u, 3)) << std::hex << Squares[3];

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	// Alpha is forced to opaque so that only colour decides the comparison with the reference
	// picture.
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "decal-volume-checkerboard", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}
