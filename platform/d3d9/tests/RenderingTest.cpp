// Real pixels from the OpenGL backend: the conventions of the device (pixel
// centres, winding, formats, cube faces, alpha test, blending, stencil) and a
// small scene against a reference picture.
#include "DeviceFixture.h"
#include "PngImage.h"

#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/ShaderBlob.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace d3d9::test
{
	namespace
	{
		// Every OpenGL test runs on this fixture: the body calls Start first, draws through the
		// helpers inherited from DeviceFixture, and TearDown closes the device whether the body
		// passed or returned early.
		class GLRendering : public testing::Test, public DeviceFixture
		{
		protected:
			// Sets the back buffer size for one test. A backend that can't be opened marks the
			// test as skipped, with the text in Skipped as the reason, rather than failed.
			void Start(uint32_t Width, uint32_t Height)
			{
				if (!Open(Backend::OpenGL, Width, Height))
					GTEST_SKIP() << Skipped;
			}
			void TearDown() override { Close(); }

			// Makes a one-level managed texture in a single colour by repeating Texel, the bytes
			// of one pixel or, for the DXT formats, of one 4 x 4 block. Texel must not be empty,
			// or the copy loop would never advance. The caller releases the result.
			IDirect3DTexture9* MakeTexture(D3DFORMAT Format, uint32_t Width, uint32_t Height, const std::vector<uint8_t>& Texel)
			{
				IDirect3DTexture9* Texture = nullptr;
				EXPECT_EQ(Device->CreateTexture(Width, Height, 1, 0, Format, D3DPOOL_MANAGED, &Texture, nullptr), D3D_OK);
				D3DLOCKED_RECT Locked;
				EXPECT_EQ(Texture->LockRect(0, &Locked, nullptr, 0), D3D_OK);
				uint8_t* Bits = static_cast<uint8_t*>(Locked.pBits);
				D3DSURFACE_DESC Desc;
				Texture->GetLevelDesc(0, &Desc);
				bool Block = Format == D3DFMT_DXT1 || Format == D3DFMT_DXT3 || Format == D3DFMT_DXT5;
				// Block formats store one row of memory for four rows of pixels, rounded up: a
				// height of 4 gives (4 + 3) / 4 = 1 row, and a height of 5 gives 2.
				uint32_t Rows = Block ? (Height + 3) / 4 : Height;
				// The inner loop is bounded by the pitch, not the width, so it needs no count of
				// pixels or blocks. Padding at the end of a row is filled too, and a texel that
				// would cross the pitch is left out.
				for (uint32_t Y = 0; Y < Rows; ++Y)
					for (size_t X = 0; X + Texel.size() <= size_t(Locked.Pitch); X += Texel.size())
						std::memcpy(Bits + size_t(Y) * Locked.Pitch + X, Texel.data(), Texel.size());
				Texture->UnlockRect(0);
				return Texture;
			}

			// Makes a lookup return one whole texel, with no neighbour mixed in and no wrapping at
			// the edges, so tests can compare exact colours. The setting belongs to the sampler,
			// not to the texture bound there.
			void PointSampling(uint32_t Sampler)
			{
				Device->SetSamplerState(Sampler, D3DSAMP_MINFILTER, D3DTEXF_POINT);
				Device->SetSamplerState(Sampler, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
				Device->SetSamplerState(Sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
				Device->SetSamplerState(Sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
			}
		};

	}

	TEST_F(GLRendering, PointSampledCopyOfA4x4TextureComesBackExactly)
	{
		Start(4, 4);
		std::vector<uint8_t> Bytes;
		IDirect3DTexture9* Texture = nullptr;
		ASSERT_EQ(Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &Texture, nullptr), D3D_OK);
		D3DLOCKED_RECT Locked;
		ASSERT_EQ(Texture->LockRect(0, &Locked, nullptr, 0), D3D_OK);
		std::vector<uint32_t> Expected(16);
		for (uint32_t I = 0; I < 16; ++I)
		{
			// Each texel gets its own value in all four channels, so a flip, a shift or a swapped
			// channel shows up. For I = 5 this is alpha 0xFA, red 0x50, green 0xC8, blue 0x1C, or
			// 0xFA50C81C.
			Expected[I] = D3DCOLOR_ARGB(0xFF - I, I * 16, 0xF0 - I * 8, I * 5 + 3);
			// Rows are stepped by the pitch, which may be larger than the 16 bytes that four
			// pixels take.
			std::memcpy(static_cast<uint8_t*>(Locked.pBits) + (I / 4) * Locked.Pitch + (I % 4) * 4, &Expected[I], 4);
		}
		Texture->UnlockRect(0);

		Device->BeginScene();
		UseProgram(RoleTextured);
		Device->SetTexture(0, Texture);
		PointSampling(0);
		// Texel centres for a whole 4 x 4 target sit half a texel in.
		DrawFullQuad(0xFFFFFFFF, 0.5f / 4, 0.5f / 4);
		Device->EndScene();
		EXPECT_EQ(ReadBackBuffer(), Expected);
		Device->SetTexture(0, nullptr);
		Texture->Release();
	}

	TEST_F(GLRendering, WindingIsCulledAsOnScreen)
	{
		Start(8, 8);
		// On screen: top left, top right, bottom middle is clockwise.
		const Vertex Clockwise[3] = { { -1, 1, 0.5f, 0xFFFF0000, 0, 0, 0 }, { 1, 1, 0.5f, 0xFFFF0000, 0, 0, 0 }, { 0, -1, 0.5f, 0xFFFF0000, 0, 0, 0 } };
		struct Case
		{
			// The mode names the winding that is thrown away, so D3DCULL_CW keeps the
			// counter-clockwise triangle and D3DCULL_CCW the clockwise one.
			D3DCULL Cull;
			bool ClockwiseDrawn, CounterDrawn;
		};
		for (Case C : { Case{ D3DCULL_NONE, true, true }, Case{ D3DCULL_CW, false, true }, Case{ D3DCULL_CCW, true, false } })
		{
			for (bool Reverse : { false, true })
			{
				// Swapping the last two corners turns the winding round while the triangle still
				// covers the same pixels, so the same pixel can be checked for both.
				std::vector<Vertex> V(Clockwise, Clockwise + 3);
				if (Reverse)
					std::swap(V[1], V[2]);
				// Cleared on every pass, as red left by the pass before would count as drawn.
				Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
				Device->BeginScene();
				UseProgram(RoleVertexColour);
				Device->SetRenderState(D3DRS_CULLMODE, C.Cull);
				DrawTriangles(V);
				Device->EndScene();
				// Row 3, column 4 lies well inside the triangle, so a half-pixel shift of the
				// picture can't change the answer.
				uint32_t Centre = ReadBackBuffer()[3 * 8 + 4];
				bool Drawn = Centre == 0xFFFF0000;
				EXPECT_EQ(Drawn, Reverse ? C.CounterDrawn : C.ClockwiseDrawn) << "cull " << C.Cull << (Reverse ? " counter-clockwise" : " clockwise");
			}
		}
	}

	// One format and the colour a draw should give from it. Texel holds bytes in memory order,
	// lowest first, while Expected is an ARGB value as read from the back buffer.
	struct FormatCase
	{
		// Becomes part of the test's name, so it must be unique and hold only letters, digits and
		// underscores. That is why the second DXT1 and DXT5 rows carry a suffix.
		const char* Name;
		D3DFORMAT Format;
		std::vector<uint8_t> Texel;
		uint32_t Expected;
		// Runs the case with GH_D3D9_NO_S3TC set while the device opens. The expected colours are
		// the same as in the rows without it.
		bool WithoutS3TC;
	};

	class GLFormats : public GLRendering, public testing::WithParamInterface<FormatCase>
	{
	};

	TEST_P(GLFormats, UploadsAndReadsBackThroughADraw)
	{
		const FormatCase& C = GetParam();
		// The variable has to be in place before Start opens the device. It is removed straight
		// afterwards, ahead of the skip check, so that a skipped case doesn't leave it set for
		// later tests in the process.
		if (C.WithoutS3TC)
			setenv("GH_D3D9_NO_S3TC", "1", 1);
		Start(4, 4);
		unsetenv("GH_D3D9_NO_S3TC");
		// GTEST_SKIP returns only from Start, so the body has to ask for itself before it touches
		// the device.
		if (IsSkipped())
			return;
		IDirect3DTexture9* Texture = MakeTexture(C.Format, 4, 4, C.Texel);
		Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
		Device->BeginScene();
		UseProgram(RoleTextured);
		Device->SetTexture(0, Texture);
		PointSampling(0);
		DrawFullQuad(0xFFFFFFFF, 0.125f, 0.125f);
		Device->EndScene();
		std::vector<uint32_t> Pixels = ReadBackBuffer();
		// An exact match would be too strict: 0.5 in the float formats is 127.5 of 255 and may
		// come back as 0x7F or 0x80.
		EXPECT_TRUE(Near(Pixels[5], C.Expected, 1)) << std::hex << Pixels[5] << " expected " << C.Expected;
		Device->SetTexture(0, nullptr);
		Texture->Release();
	}

	// The R5G6B5 bytes 0x1F, 0xF8 form the word 0xF81F: red 31, green 0, blue 31, hence
	// 0xFFFF00FF. Channels a format lacks follow Direct3D 9: alpha reads as one, and so do the
	// missing colours of G16R16 and R32F, but A8 gives black. R32F with 0.5 is therefore
	// 0xFF80FFFF. In the DXT rows all colour indices are 0, which picks the first endpoint, red.
	INSTANTIATE_TEST_SUITE_P(EachColourFormat, GLFormats,
		testing::Values(
			FormatCase{ "A8R8G8B8", D3DFMT_A8R8G8B8, { 0x20, 0x40, 0xFF, 0x80 }, 0x80FF4020, false },
			FormatCase{ "X8R8G8B8", D3DFMT_X8R8G8B8, { 0x33, 0x22, 0x11, 0x00 }, 0xFF112233, false },
			FormatCase{ "R5G6B5", D3DFMT_R5G6B5, { 0x1F, 0xF8 }, 0xFFFF00FF, false },
			FormatCase{ "A1R5G5B5", D3DFMT_A1R5G5B5, { 0xE0, 0x83 }, 0xFF00FF00, false },
			FormatCase{ "X1R5G5B5", D3DFMT_X1R5G5B5, { 0x1F, 0x00 }, 0xFF0000FF, false },
			FormatCase{ "A4R4G4B4", D3DFMT_A4R4G4B4, { 0x0F, 0x8F }, 0x88FF00FF, false },
			FormatCase{ "A8", D3DFMT_A8, { 0x40 }, 0x40000000, false },
			FormatCase{ "L8", D3DFMT_L8, { 0x80 }, 0xFF808080, false },
			FormatCase{ "A8L8", D3DFMT_A8L8, { 0x20, 0xC0 }, 0xC0202020, false },
			FormatCase{ "G16R16", D3DFMT_G16R16, { 0x00, 0x00, 0xFF, 0xFF }, 0xFF00FFFF, false },
			FormatCase{ "A16B16G16R16", D3DFMT_A16B16G16R16, { 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF }, 0xFFFF0080, false },
			FormatCase{ "A16B16G16R16F", D3DFMT_A16B16G16R16F, { 0x00, 0x3C, 0x00, 0x38, 0x00, 0x00, 0x00, 0x3C }, 0xFFFF8000, false },
			FormatCase{ "R32F", D3DFMT_R32F, { 0x00, 0x00, 0x00, 0x3F }, 0xFF80FFFF, false },
			FormatCase{ "DXT1", D3DFMT_DXT1, { 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0 }, 0xFFFF0000, false },
			FormatCase{ "DXT3", D3DFMT_DXT3, { 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0 }, 0x88FF0000, false },
			FormatCase{ "DXT5", D3DFMT_DXT5, { 0x40, 0x10, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0 }, 0x40FF0000, false },
			FormatCase{ "DXT1Decoded", D3DFMT_DXT1, { 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0 }, 0xFFFF0000, true },
			FormatCase{ "DXT5Decoded", D3DFMT_DXT5, { 0x40, 0x10, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0 }, 0x40FF0000, true }),
		[](const testing::TestParamInfo<FormatCase>& Info) { return std::string(Info.param.Name); });

	TEST_F(GLRendering, ClearedTargetsOfEachFormatReadBackAsTheRecordingDeviceFillsThem)
	{
		Start(4, 4);
		// A second device beside the fixture's own. TearDown knows nothing of it, so the test
		// closes it at the end.
		DeviceFixture Recording;
		ASSERT_TRUE(Recording.Open(Backend::Recording, 4, 4));
		for (D3DFORMAT Format : { D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A16B16G16R16F, D3DFMT_G16R16 })
		{
			std::vector<uint8_t> Got[2];
			DeviceFixture* Both[2] = { this, &Recording };
			for (int I = 0; I < 2; ++I)
			{
				IDirect3DDevice9* D = Both[I]->Device;
				IDirect3DSurface9* Target = nullptr;
				ASSERT_EQ(D->CreateRenderTarget(4, 4, Format, D3DMULTISAMPLE_NONE, 0, 0, &Target, nullptr), D3D_OK);
				IDirect3DSurface9* Old = nullptr;
				// GetRenderTarget adds a reference to the old target, which is given back once
				// that target is bound again.
				D->GetRenderTarget(0, &Old);
				D->SetRenderTarget(0, Target);
				// Each channel is either zero or full, so the colour fits all of these formats
				// without rounding and the raw bytes can be compared for equality.
				D->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF00FF, 1.0f, 0);
				D->SetRenderTarget(0, Old);
				Old->Release();
				// Read after the old target is back in place, so the surface is no longer bound
				// while it is copied out and then released.
				Got[I] = Both[I]->ReadTarget(Target);
				Target->Release();
			}
			EXPECT_EQ(Got[0], Got[1]) << "format " << Format;
		}
		Recording.Close();
	}

	TEST_F(GLRendering, CubeMapFacesComeBackByDirection)
	{
		Start(4, 4);
		// Colours and Directions are both indexed by face number, in the order +X, -X, +Y, -Y, +Z,
		// -Z of D3DCUBEMAP_FACES. Neighbouring faces differ in colour, so a picture left over from
		// the face before fails the check without a clear in between.
		const D3DCOLOR Colours[6] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF };
		const float Directions[6][3] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 }, { 0, 0, -1 } };
		IDirect3DCubeTexture9* Cube = nullptr;
		ASSERT_EQ(Device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &Cube, nullptr), D3D_OK);
		for (uint32_t Face = 0; Face < 6; ++Face)
		{
			D3DLOCKED_RECT Locked;
			ASSERT_EQ(Cube->LockRect(D3DCUBEMAP_FACES(Face), 0, &Locked, nullptr, 0), D3D_OK);
			for (int Y = 0; Y < 4; ++Y)
				for (int X = 0; X < 4; ++X)
					std::memcpy(static_cast<uint8_t*>(Locked.pBits) + Y * Locked.Pitch + X * 4, &Colours[Face], 4);
			Cube->UnlockRect(D3DCUBEMAP_FACES(Face), 0);
		}
		for (uint32_t Face = 0; Face < 6; ++Face)
		{
			Device->BeginScene();
			UseProgram(RoleCubeLookup);
			Device->SetTexture(0, Cube);
			const float* D = Directions[Face];
			// All three corners carry the same direction as their texture coordinate, so
			// interpolation leaves it unchanged and every covered pixel looks up the same point of
			// the cube.
			auto At = [&](float X, float Y) { return Vertex{ X, Y, 0.5f, 0, D[0], D[1], D[2] }; };
			// This triangle covers just the half of the target above the diagonal from bottom left
			// to top right. Pixel 0, the top left one, is inside it.
			DrawTriangles({ At(-3, 3), At(3, 3), At(-3, -3) });
			Device->EndScene();
			EXPECT_EQ(ReadBackBuffer()[0], Colours[Face]) << "face " << Face;
		}
		Device->SetTexture(0, nullptr);
		Cube->Release();
	}

	TEST_F(GLRendering, AlphaTestAndBlendingResults)
	{
		Start(4, 4);
		struct Case
		{
			const char* Name;
			float Alpha;
			bool AlphaTest;
			bool Blend;
			bool SeparateAlpha;
			// For plain blending with alpha 0.5, red and blue each come to about 0x80. Alpha goes
			// through the same factors: 0.5 * 0.5 + 0.25 * 0.5 = 0.375, or 0x60. With separate
			// alpha factors the target's 0x40 stays.
			uint32_t Expected;
		};
		// Background: blue with alpha 0x40; drawn: red with the given alpha.
		const Case Cases[] = {
			{ "alpha test fails", 0.4f, true, false, false, 0x400000FF },
			{ "alpha test passes", 0.6f, true, false, false, 0x99FF0000 },
			{ "blended over", 0.5f, false, true, false, 0x60800080 },
			{ "blended, destination alpha kept", 0.5f, false, true, true, 0x40800080 },
		};
		for (const Case& C : Cases)
		{
			Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x400000FF, 1.0f, 0);
			Device->BeginScene();
			UseProgram(RoleFlatColour);
			SetColour(1, 0, 0, C.Alpha);
			// All blend and alpha test states are written for each case, including those it leaves
			// disabled, so no case depends on what the one before it set.
			Device->SetRenderState(D3DRS_ALPHATESTENABLE, C.AlphaTest);
			Device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
			// The reference is on a scale of 0 to 255: alpha 0.4 is 0x66 and fails against 0x80,
			// alpha 0.6 is 0x99 and passes. A failed pixel leaves colour and alpha of the
			// background alone.
			Device->SetRenderState(D3DRS_ALPHAREF, 0x80);
			Device->SetRenderState(D3DRS_ALPHABLENDENABLE, C.Blend);
			Device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
			Device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
			Device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, C.SeparateAlpha);
			// Zero times the source plus one times the target keeps the target's alpha. These two
			// factors count only while separate alpha blending is enabled.
			Device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
			Device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
			DrawFullQuad(0, 0, 0);
			Device->EndScene();
			uint32_t Got = ReadBackBuffer()[5];
			EXPECT_TRUE(Near(Got, C.Expected, 1)) << C.Name << ": " << std::hex << Got;
		}
	}

	TEST_F(GLRendering, StencilMasksLaterDraws)
	{
		Start(8, 8);
		// Stencil starts at 0 everywhere, so after the marking draw a 1 can only come from that
		// draw.
		Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
		Device->BeginScene();
		UseProgram(RoleFlatColour);
		Device->SetRenderState(D3DRS_STENCILENABLE, 1);
		// Mark the left half without touching colour.
		Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
		Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
		Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
		Device->SetRenderState(D3DRS_STENCILREF, 1);
		// Two triangles make a rectangle that ends at x = 0. With Direct3D 9 pixel centres, column
		// 4 of 8 sits exactly on that right edge, and the top-left fill rule leaves it out, so
		// columns 0 to 3 are marked.
		DrawTriangles({ { -3, 3, 0.5f, 0, 0, 0, 0 }, { 0, 3, 0.5f, 0, 0, 0, 0 }, { -3, -3, 0.5f, 0, 0, 0, 0 },
			{ 0, 3, 0.5f, 0, 0, 0, 0 }, { 0, -3, 0.5f, 0, 0, 0, 0 }, { -3, -3, 0.5f, 0, 0, 0, 0 } });
		// Colour writes must come back on before the visible draw. The reference value is still 1,
		// so EQUAL now passes only on marked pixels, and KEEP leaves the mask as it is.
		Device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
		Device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
		Device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
		SetColour(1, 0, 0, 1);
		DrawFullQuad(0, 0, 0);
		Device->EndScene();
		std::vector<uint32_t> Pixels = ReadBackBuffer();
		for (int Y = 0; Y < 8; ++Y)
			for (int X = 0; X < 8; ++X)
				EXPECT_EQ(Pixels[Y * 8 + X], X < 4 ? 0xFFFF0000u : 0xFF000000u) << X << "," << Y;
	}

	// The small scene both backends draw.
	void DrawScene(DeviceFixture& F)
	{
		// The scene consists of exactly three draw calls, which the recording test counts and
		// inspects by position, and its pixels are compared with a stored picture. A change here
		// affects both tests. Depth testing is left off at the end.
		IDirect3DDevice9* D = F.Device;
		D->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
		D->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF203040, 1.0f, 0);
		D->BeginScene();
		F.UseProgram(RoleVertexColour);
		// A far and a near triangle that cross: depth decides.
		F.DrawTriangles({ { -0.9f, 0.8f, 0.8f, 0xFFFF0000, 0, 0, 0 }, { 0.6f, 0.6f, 0.8f, 0xFF00FF00, 0, 0, 0 }, { -0.5f, -0.9f, 0.8f, 0xFF0000FF, 0, 0, 0 },
			{ -0.6f, 0.2f, 0.3f, 0xFFFFFF00, 0, 0, 0 }, { 0.9f, 0.7f, 0.9f, 0xFFFFFF00, 0, 0, 0 }, { 0.4f, -0.8f, 0.3f, 0xFF00FFFF, 0, 0, 0 } });
		// A textured quad in the corner from a checker texture.
		IDirect3DTexture9* Checker = nullptr;
		D->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &Checker, nullptr);
		D3DLOCKED_RECT Locked;
		Checker->LockRect(0, &Locked, nullptr, 0);
		for (int Y = 0; Y < 8; ++Y)
			for (int X = 0; X < 8; ++X)
			{
				// Neighbours in a row or column always differ: texel (0, 0) is dark, (1, 0) and
				// (0, 1) are white, (1, 1) is dark again.
				uint32_t C = ((X ^ Y) & 1) ? 0xFFFFFFFF : 0xFF404040;
				std::memcpy(static_cast<uint8_t*>(Locked.pBits) + Y * Locked.Pitch + X * 4, &C, 4);
			}
		Checker->UnlockRect(0);
		F.UseProgram(RoleTextured);
		D->SetTexture(0, Checker);
		D->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
		D->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
		// At depth 0.1 the quad is nearer than both triangles, whose corners lie between 0.3 and
		// 0.9, so it wins wherever they overlap.
		F.DrawTriangles({ { 0.5f, -0.5f, 0.1f, 0, 0, 0, 0 }, { 0.95f, -0.5f, 0.1f, 0, 1, 0, 0 }, { 0.5f, -0.95f, 0.1f, 0, 0, 1, 0 },
			{ 0.95f, -0.5f, 0.1f, 0, 1, 0, 0 }, { 0.95f, -0.95f, 0.1f, 0, 1, 1, 0 }, { 0.5f, -0.95f, 0.1f, 0, 0, 1, 0 } });
		D->SetTexture(0, nullptr);
		Checker->Release();
		// A half-transparent band over everything.
		F.UseProgram(RoleFlatColour);
		// A quarter of white is added to three quarters of what is there: the background 0x203040
		// becomes about 0x586470 under the band.
		F.SetColour(1, 1, 1, 0.25f);
		// With depth testing off, draw order alone puts the band on top.
		D->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
		D->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
		D->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
		D->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
		F.DrawTriangles({ { -1, 0.1f, 0, 0, 0, 0, 0 }, { 1, 0.1f, 0, 0, 0, 0, 0 }, { -1, -0.1f, 0, 0, 0, 0, 0 },
			{ 1, 0.1f, 0, 0, 0, 0, 0 }, { 1, -0.1f, 0, 0, 0, 0, 0 }, { -1, -0.1f, 0, 0, 0, 0, 0 } });
		D->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
		D->EndScene();
	}

	TEST_F(GLRendering, SmallSceneMatchesTheReferencePicture)
	{
		Start(320, 240);
		DrawScene(*this);
		std::vector<uint32_t> Pixels = ReadBackBuffer();
		// The comparison returns a description of the difference, and an empty string when the
		// pictures agree.
		const std::string Mismatch = CompareWithReference(GH_TEST_DATA_DIR, "scene-320x240", 320, 240, Pixels);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}

	TEST(RecordingScene, SmallSceneIsRecordedDrawByDraw)
	{
		// This test needs no OpenGL: it opens a fixture of its own on the recording backend, so a
		// failure to open is an error here and not a skip.
		DeviceFixture F;
		ASSERT_TRUE(F.Open(Backend::Recording, 320, 240));
		// The observer has to exist before the scene is drawn in order to see its draws.
		DeviceObserver Observe(F.Device);
		DrawScene(F);
		const auto& Draws = Observe.Draws();
		// An assertion, because the checks below index the list.
		ASSERT_EQ(Draws.size(), 3u);
		EXPECT_EQ(Draws[0].PrimitiveCount, 2u);
		// Each record holds the state as it was at its own draw: depth is still on here and the
		// checker still bound in the next one, although the scene later turns off the first and
		// unbinds the second.
		EXPECT_EQ(Draws[0].State.RenderStates[D3DRS_ZENABLE], 1u);
		EXPECT_EQ(Draws[1].State.Textures[0] != 0, true);
		EXPECT_EQ(Draws[2].State.RenderStates[D3DRS_ALPHABLENDENABLE], 1u);
		EXPECT_EQ(Draws[2].State.PixelConstants[0][3], 0.25f);
		// The recording device keeps the first draw's vertices with it.
		ASSERT_TRUE(Draws[0].StreamBytes[0]);
		Vertex First;
		std::memcpy(&First, Draws[0].StreamBytes[0]->data(), sizeof(First));
		EXPECT_EQ(First.Color, 0xFFFF0000u);
		// Its clear filled the processor copy of the back buffer.
		EXPECT_EQ(F.ReadBackBuffer()[0], 0xFF203040u);
		F.Close();
	}
}

namespace d3d9::test
{
	TEST_F(GLRendering, IndexedDrawsDiscardedBuffersFencesAndReset)
	{
		Start(4, 4);
		IDirect3DVertexBuffer9* Buffer = nullptr;
		IDirect3DIndexBuffer9* Indices = nullptr;
		// Eight vertices, of which the draws use the upper four. As a dynamic buffer in the
		// default pool it can be refilled with a discard, but it has to be released before the
		// device is reset. The managed index buffer may stay.
		ASSERT_EQ(Device->CreateVertexBuffer(8 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &Buffer, nullptr), D3D_OK);
		ASSERT_EQ(Device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &Indices, nullptr), D3D_OK);
		void* Data = nullptr;
		Indices->Lock(0, 0, &Data, 0);
		const uint16_t Quad[6] = { 0, 1, 2, 1, 3, 2 };
		std::memcpy(Data, Quad, sizeof(Quad));
		Indices->Unlock();
		// Vertices 4-7 hold the quad; the base vertex reaches them.
		auto Fill = [&](D3DCOLOR Color) {
			// A discard gives up the old contents, so all eight vertices are written again on each
			// call.
			ASSERT_EQ(Buffer->Lock(0, 0, &Data, D3DLOCK_DISCARD), D3D_OK);
			Vertex* V = static_cast<Vertex*>(Data);
			// The first four vertices share one point and have no area. If the base vertex were
			// ignored, nothing would be drawn and the colour check would fail.
			for (int I = 0; I < 4; ++I)
				V[I] = { 0, 0, 0, 0xFF000000, 0, 0, 0 };
			V[4] = { -3, 3, 0.5f, Color, 0, 0, 0 };
			V[5] = { 3, 3, 0.5f, Color, 0, 0, 0 };
			V[6] = { -3, -3, 0.5f, Color, 0, 0, 0 };
			V[7] = { 3, -3, 0.5f, Color, 0, 0, 0 };
			Buffer->Unlock();
		};
		auto DrawQuad = [&]() {
			Device->BeginScene();
			UseProgram(RoleVertexColour);
			Device->SetStreamSource(0, Buffer, 0, sizeof(Vertex));
			Device->SetIndices(Indices);
			// The base vertex 4 is added to each index, so indices 0 to 3 fetch vertices 4 to 7.
			// The range given next, from 0 with 4 vertices, is counted before that addition.
			EXPECT_EQ(Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
			Device->EndScene();
		};
		Fill(0xFF00FF00);
		DrawQuad();
		EXPECT_EQ(ReadBackBuffer()[5], 0xFF00FF00u);
		// The same buffer is refilled after a draw has used it. Green here would mean that the
		// second draw still read the earlier contents.
		Fill(0xFFFF0000);
		DrawQuad();
		EXPECT_EQ(ReadBackBuffer()[5], 0xFFFF0000u);

		IDirect3DQuery9* Fence = nullptr;
		ASSERT_EQ(Device->CreateQuery(D3DQUERYTYPE_EVENT, &Fence), D3D_OK);
		Fence->Issue(D3DISSUE_END);
		// Polling with a flush must reach the fence however long it takes.
		HRESULT Result = S_FALSE;
		// S_FALSE means the fence has not been passed yet. An error code also ends the loop and is
		// then caught by the check on S_OK.
		while (Result == S_FALSE)
			Result = Fence->GetData(nullptr, 0, D3DGETDATA_FLUSH);
		EXPECT_EQ(Result, S_OK);
		Fence->Release();

		// A reset needs the default-pool buffer gone; drawing works after it.
		Device->SetStreamSource(0, nullptr, 0, 0);
		Buffer->Release();
		// The new size differs from the 4 x 4 the test began with, so the pixel count of 64 below
		// shows that the reset took effect.
		D3DPRESENT_PARAMETERS P{};
		P.BackBufferWidth = 8;
		P.BackBufferHeight = 8;
		P.BackBufferFormat = D3DFMT_A8R8G8B8;
		P.Windowed = 1;
		P.EnableAutoDepthStencil = 1;
		P.AutoDepthStencilFormat = D3DFMT_D24S8;
		ASSERT_EQ(Device->Reset(&P), D3D_OK);
		// A reset brings the states back to their defaults.
		uint32_t Cull = 0;
		Device->GetRenderState(D3DRS_CULLMODE, &Cull);
		EXPECT_EQ(Cull, uint32_t(D3DCULL_CCW));
		// Culling is turned off again and the identity matrix is written to vertex registers 8 to
		// 11 only after the reset, which would otherwise undo both.
		Device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
		const float Identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
		Device->SetVertexShaderConstantF(8, Identity, 4);
		Device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
		Device->BeginScene();
		UseProgram(RoleFlatColour);
		SetColour(1, 1, 0, 1);
		DrawTriangles({ { -3, 3, 0.5f, 0, 0, 0, 0 }, { 3, 3, 0.5f, 0, 0, 0, 0 }, { -3, -3, 0.5f, 0, 0, 0, 0 } });
		Device->EndScene();
		std::vector<uint32_t> Pixels = ReadBackBuffer();
		ASSERT_EQ(Pixels.size(), 64u);
		// The triangle covers only the upper left half: the first pixel shows the drawn yellow,
		// while the last, at the bottom right, keeps the blue of the clear.
		EXPECT_EQ(Pixels[0], 0xFFFFFF00u);
		EXPECT_EQ(Pixels[63], 0xFF0000FFu);
		Device->SetIndices(nullptr);
		Indices->Release();
	}
}

namespace d3d9::test
{
	// The backend hands the rasteriser only what changed between draws: each draw must still see its own
	// program's constants, its textures and its sampler states, whatever the draws before it left.
	TEST_F(GLRendering, EachDrawSeesItsOwnConstantsTexturesAndSamplers)
	{
		Start(4, 4);
		IDirect3DTexture9* Red = MakeTexture(D3DFMT_A8R8G8B8, 4, 4, { 0x00, 0x00, 0xFF, 0xFF });
		IDirect3DTexture9* Blue = MakeTexture(D3DFMT_A8R8G8B8, 4, 4, { 0xFF, 0x00, 0x00, 0xFF });
		struct Step
		{
			const char* What;
			ProgramRole Role;
			IDirect3DTexture9* Texture;
			// Goes to pixel constant register 0. The textured program multiplies its texel by it,
			// so red at a quarter gives 0.25 * 255, about 0x40. The flat program returns it as it
			// is.
			float Colour[4];
			uint32_t Expected;
		};
		// The order of the rows matters, as each one tests the change from the row before. In the
		// fourth, a stale constant would give the earlier 0xFF400000, while red times the current
		// green gives black.
		const Step Steps[] = {
			{ "a textured draw", RoleTextured, Red, { 1, 1, 1, 1 }, 0xFFFF0000u },
			{ "its colour a quarter", RoleTextured, Red, { 0.25f, 0.25f, 0.25f, 1 }, 0xFF400000u },
			{ "another program's colour", RoleFlatColour, Red, { 0, 1, 0, 1 }, 0xFF00FF00u },
			// The textured program last had the quarter colour: the device's register is green now.
			{ "the first program again", RoleTextured, Red, { 0, 1, 0, 1 }, 0xFF000000u },
			{ "its colour back to white", RoleTextured, Red, { 1, 1, 1, 1 }, 0xFFFF0000u },
			{ "another texture on the unit", RoleTextured, Blue, { 1, 1, 1, 1 }, 0xFF0000FFu },
			{ "no texture, flat", RoleFlatColour, nullptr, { 1, 1, 0, 1 }, 0xFFFFFF00u },
			{ "the texture back", RoleTextured, Blue, { 1, 1, 1, 1 }, 0xFF0000FFu },
		};
		for (const Step& S : Steps)
		{
			// No step expects this grey, so a draw that does nothing can't pass.
			Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
			Device->BeginScene();
			UseProgram(S.Role);
			Device->SetTexture(0, S.Texture);
			PointSampling(0);
			Device->SetPixelShaderConstantF(0, S.Colour, 1);
			DrawFullQuad(0xFFFFFFFF, 0.5f / 4, 0.5f / 4);
			Device->EndScene();
			EXPECT_EQ(ReadBackBuffer()[5], S.Expected) << S.What;
		}

		// The sampler's filter alone changes between draws of one texture: a 2 x 1 texture of a red and a
		// blue texel over a 4 x 1 target, point sampled, then filtered, then point sampled again.
		Device->SetTexture(0, nullptr);
		IDirect3DTexture9* Pair = nullptr;
		ASSERT_EQ(Device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &Pair, nullptr), D3D_OK);
		D3DLOCKED_RECT Locked;
		ASSERT_EQ(Pair->LockRect(0, &Locked, nullptr, 0), D3D_OK);
		const uint32_t Texels[2] = { 0xFFFF0000u, 0xFF0000FFu };
		// One copy is enough without regard to the pitch, as the texture has a single row.
		std::memcpy(Locked.pBits, Texels, sizeof(Texels));
		Pair->UnlockRect(0);
		// The second point pass checks the way back, as a filter left at linear would show there.
		for (D3DTEXTUREFILTERTYPE Filter : { D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_POINT })
		{
			Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
			Device->BeginScene();
			UseProgram(RoleTextured);
			Device->SetTexture(0, Pair);
			PointSampling(0);
			// Overrides the filters just set by PointSampling, which leaves the clamped addressing
			// in place.
			Device->SetSamplerState(0, D3DSAMP_MINFILTER, Filter);
			Device->SetSamplerState(0, D3DSAMP_MAGFILTER, Filter);
			SetColour(1, 1, 1, 1);
			// The second pixel gets u = 1/4 + 0.1 = 0.35. Point sampling picks the red texel,
			// which reaches to 0.5. The texel centres are at 0.25 and 0.75, so a linear filter
			// gives about 0.8 red, 0xCC, and 0.2 blue, 0x33, both above the limit of 0x20.
			DrawFullQuad(0xFFFFFFFF, 0.1f, 0.0f);
			Device->EndScene();
			// The second pixel reads a fifth of the way from the red texel's centre to the blue one's.
			const uint32_t Second = ReadBackBuffer()[1];
			if (Filter == D3DTEXF_POINT)
				EXPECT_EQ(Second, 0xFFFF0000u) << "point sampled";
			else
				EXPECT_TRUE(((Second >> 16) & 0xFF) > 0x20 && (Second & 0xFF) > 0x20) << std::hex << Second << " filtered";
		}
		Device->SetTexture(0, nullptr);
		Pair->Release();
		Red->Release();
		Blue->Release();
	}

	// A render-target texture made while a unit is the active one is bound there by its making: a later
	// draw that reads the unit's own texture must get it back.
	TEST_F(GLRendering, ATargetMadeBetweenDrawsLeavesTheUnitsTexturesAsTheyWere)
	{
		Start(4, 4);
		IDirect3DPixelShader9* SecondUnit = nullptr;
		// The shader reads only sampler 1, so the colour drawn tells what is bound on the second
		// unit.
		ASSERT_EQ(Device->CreatePixelShader(MakeShaderBlob(false, 90,
			"uniform sampler2D gh_S1;\nin vec4 v_Tex0;\nvoid gh_main() { gh_Color0 = texture(gh_S1, v_Tex0.xy); }\n").data(), &SecondUnit), D3D_OK);
		IDirect3DTexture9* Red = MakeTexture(D3DFMT_A8R8G8B8, 4, 4, { 0x00, 0x00, 0xFF, 0xFF });
		IDirect3DTexture9* Blue = MakeTexture(D3DFMT_A8R8G8B8, 4, 4, { 0xFF, 0x00, 0x00, 0xFF });
		auto Draw = [&](IDirect3DTexture9* OnSecond) {
			Device->BeginScene();
			UseProgram(RoleTextured);
			// Replaces the pixel shader that UseProgram has just chosen, so it has to come after
			// that call.
			Device->SetPixelShader(SecondUnit);
			// The first unit holds red in every draw, so a later red result would point to the
			// wrong unit being read.
			Device->SetTexture(0, Red);
			Device->SetTexture(1, OnSecond);
			PointSampling(1);
			DrawFullQuad(0xFFFFFFFF, 0.5f / 4, 0.5f / 4);
			Device->EndScene();
			return ReadBackBuffer()[5];
		};
		ASSERT_EQ(Draw(Red), 0xFFFF0000u);
		// The second unit is the last one the draws changed.
		ASSERT_EQ(Draw(Blue), 0xFF0000FFu);

		IDirect3DTexture9* Target = nullptr;
		ASSERT_EQ(Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &Target, nullptr), D3D_OK);
		IDirect3DSurface9* Surface = nullptr;
		ASSERT_EQ(Target->GetSurfaceLevel(0, &Surface), D3D_OK);
		IDirect3DSurface9* Back = nullptr;
		Device->GetRenderTarget(0, &Back);
		Device->SetRenderTarget(0, Surface);
		Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
		// The back buffer has to be the target again before the next draw, since Draw reads its
		// result from there.
		Device->SetRenderTarget(0, Back);
		// Blue was already set on this unit by the last draw, so the call itself changes nothing.
		// Green would mean that the new target had taken the unit over.
		EXPECT_EQ(Draw(Blue), 0xFF0000FFu);
		// And the target, drawn into, reads back as drawn on the unit.
		EXPECT_EQ(Draw(Target), 0xFF00FF00u);

		Device->SetTexture(0, nullptr);
		Device->SetTexture(1, nullptr);
		Device->SetPixelShader(nullptr);
		SecondUnit->Release();
		Back->Release();
		Surface->Release();
		Target->Release();
		Red->Release();
		Blue->Release();
	}
}
