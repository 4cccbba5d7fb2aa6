// Readers of outside data and the small helpers: pictures, program streams,
// the D3DX routines, the memory probe and the vendor-library seam.
#include "DeviceFixture.h"

#include "platform/d3d9/D3DX9.h"
#include "platform/d3d9/PictureFile.h"
#include "platform/d3d9/PlatformProbes.h"
#include "platform/d3d9/ShaderBlob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace d3d9::test
{
	namespace
	{
		// Puts the 18-byte Targa header, with no id field and no palette, before the given pixel
		// bytes. Sizes are stored low byte first: 8192 becomes 0x00, 0x20. Nothing checks that
		// Pixels fits the header, which lets the tests build damaged files.
		std::vector<uint8_t> Targa(uint16_t W, uint16_t H, uint8_t Bits, uint8_t Type, uint8_t Descriptor, std::vector<uint8_t> Pixels)
		{
			const uint8_t Header[] = { 0, 0, Type, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(W), uint8_t(W >> 8), uint8_t(H), uint8_t(H >> 8), Bits, Descriptor };
			Pixels.insert(Pixels.begin(), std::begin(Header), std::end(Header));
			return Pixels;
		}

		// Rows is written as given, so the caller pads each row to four bytes. The stored file
		// size follows the real length of Rows, even when the width and height call for more.
		std::vector<uint8_t> Bitmap24(int32_t W, int32_t H, const std::vector<uint8_t>& Rows)
		{
			auto Put32 = [](std::vector<uint8_t>& V, uint32_t X) { for (int I = 0; I < 4; ++I) V.push_back(uint8_t(X >> (8 * I))); };
			std::vector<uint8_t> F = { 'B', 'M' };
			Put32(F, uint32_t(54 + Rows.size()));
			Put32(F, 0);
			// The pixels start after the 14-byte file header and the 40-byte info header.
			Put32(F, 54);
			Put32(F, 40);
			Put32(F, uint32_t(W));
			Put32(F, uint32_t(H));
			// One colour plane, then 24 bits per pixel, each as a 16-bit value with the low byte
			// first.
			F.push_back(1), F.push_back(0), F.push_back(24), F.push_back(0);
			// Compression, image size, two resolutions and two palette counts, all left at zero.
			for (int I = 0; I < 6; ++I)
				Put32(F, 0);
			F.insert(F.end(), Rows.begin(), Rows.end());
			return F;
		}

		// Reads four stored bytes as one number. On a little-endian machine blue, green, red,
		// alpha come out as 0xAARRGGBB.
		uint32_t PixelAt(const Picture& P, uint32_t X, uint32_t Y)
		{
			uint32_t V;
			std::memcpy(&V, &P.Pixels[(size_t(Y) * P.Width + X) * 4], 4);
			return V;
		}
	}

	TEST(PictureFile, ReadsTargaAndBitmapTopRowFirst)
	{
		Picture P;
		// 32-bit, top row first in the file.
		ASSERT_TRUE(ReadPicture(Targa(2, 1, 32, 2, 0x28, { 1, 2, 3, 4, 5, 6, 7, 8 }).data(), 26, P, nullptr));
		// The 26 bytes are 18 of header and two texels of four. Bit 0x20 of the descriptor marks
		// the top row as first.
		EXPECT_EQ(PixelAt(P, 0, 0), 0x04030201u);
		EXPECT_EQ(PixelAt(P, 1, 0), 0x08070605u);
		// 24-bit run-length, bottom row first: a run of two, then one raw texel.
		auto Rle = Targa(1, 3, 24, 10, 0, { 0x81, 9, 9, 9, 0x00, 1, 2, 3 });
		// 0x81 is a run of (0x81 & 0x7F) + 1 = 2 texels and 0x00 is one raw texel. Filling from
		// the bottom, the run takes rows 2 and 1 and the raw texel row 0. The missing alpha reads
		// as 0xFF.
		ASSERT_TRUE(ReadPicture(Rle.data(), Rle.size(), P, nullptr));
		EXPECT_EQ(PixelAt(P, 0, 0), 0xFF030201u);
		EXPECT_EQ(PixelAt(P, 0, 2), 0xFF090909u);
		// 24-bit bitmap, bottom row first, rows padded to four bytes.
		auto Bmp = Bitmap24(1, 2, { 1, 2, 3, 0, 4, 5, 6, 0 });
		ASSERT_TRUE(ReadPicture(Bmp.data(), Bmp.size(), P, nullptr));
		// The second stored row is the top one, and the padding byte after each texel must be
		// skipped to find it.
		EXPECT_EQ(PixelAt(P, 0, 0), 0xFF060504u);
		EXPECT_EQ(PixelAt(P, 0, 1), 0xFF030201u);
	}

	TEST(PictureFile, DamagedFilesAreRefusedWithAReason)
	{
		struct Case
		{
			const char* Name;
			std::vector<uint8_t> File;
		};
		// Each file breaks one rule. This one claims 65535 x 65535 texels and holds none; the next
		// needs 16 bytes of texels and has 4.
		auto Long = Targa(0xFFFF, 0xFFFF, 32, 2, 0, {});
		auto Short = Targa(2, 2, 32, 2, 0, { 1, 2, 3, 4 });
		// 0x85 is a run of 6 texels for a picture of one.
		auto RunPast = Targa(1, 1, 24, 10, 0, { 0x85, 1, 2, 3 });
		// 0x01 promises two raw texels, 6 bytes, and 3 follow.
		auto RunCut = Targa(2, 1, 24, 10, 0, { 0x01, 1, 2, 3 });
		auto Paletted = Targa(1, 1, 8, 1, 0, { 0 });
		// Four texels of 3 bytes make a 12-byte row, so 48 bytes are needed where 3 are given.
		auto BmpShort = Bitmap24(4, 4, { 1, 2, 3 });
		// A negative height means top row first, but INT32_MIN has no positive counterpart in 32
		// bits.
		auto BmpMinHeight = Bitmap24(1, INT32_MIN, {});
		const Case Cases[] = { { "empty", {} }, { "huge", Long }, { "pixels cut", Short }, { "run past picture", RunPast },
			{ "run cut", RunCut }, { "colour-mapped", Paletted }, { "bitmap rows cut", BmpShort }, { "bitmap height", BmpMinHeight } };
		for (const Case& C : Cases)
		{
			Picture P;
			std::string Why;
			EXPECT_FALSE(ReadPicture(C.File.data(), C.File.size(), P, &Why)) << C.Name;
			EXPECT_FALSE(Why.empty()) << C.Name;
		}
	}

	// A header's size is believed only as far as the bytes after it can hold the
	// picture: a 20-byte file claiming 8192 x 8192 is refused before the picture's
	// memory is taken, while a body that just holds its picture still reads.
	TEST(PictureFile, AHeadersSizeIsRefusedBeforeAllocatingWhenTheFileCannotHoldIt)
	{
		struct Case
		{
			const char* Name;
			std::vector<uint8_t> File;
			const char* Why;
		};
		// A run packet covers at most 128 texels. For 129 texels of 24 bits that means two packets
		// of 4 bytes, 8 in all, and the second case has 5.
		const Case Refused[] = {
			{ "run-length, two bytes of runs", Targa(8192, 8192, 32, 10, 0, { 0xFF, 0 }), "TGA run truncated" },
			{ "run-length, one packet short", Targa(129, 1, 24, 10, 0, { 0xFF, 1, 2, 3, 0x80 }), "TGA run truncated" },
			{ "raw, two bytes of texels", Targa(8192, 8192, 32, 2, 0, { 1, 2 }), "TGA pixels truncated" },
		};
		for (const Case& C : Refused)
		{
			// A fresh picture for each case, so the capacity checked below cannot come from an
			// earlier read.
			Picture P;
			std::string Why;
			EXPECT_FALSE(ReadPicture(C.File.data(), C.File.size(), P, &Why)) << C.Name;
			EXPECT_EQ(Why, C.Why) << C.Name;
			// The capacity, unlike the size, would still show memory that was taken and then
			// cleared.
			EXPECT_EQ(P.Pixels.capacity(), 0u) << C.Name;
		}
		// Two full runs are the fewest bytes 256 texels can be stored in.
		auto Runs = Targa(256, 1, 24, 10, 0, { 0xFF, 1, 2, 3, 0xFF, 4, 5, 6 });
		Picture P;
		ASSERT_TRUE(ReadPicture(Runs.data(), Runs.size(), P, nullptr));
		// Texels 127 and 128 are the last of the first run and the first of the second.
		EXPECT_EQ(PixelAt(P, 127, 0), 0xFF030201u);
		EXPECT_EQ(PixelAt(P, 128, 0), 0xFF060504u);
	}

	TEST(ShaderBlob, RoundTripAndDamagedStreams)
	{
		// The text has 18 bytes, so it fills 5 words and the block length is 8.
		std::vector<uint32_t> Blob = MakeShaderBlob(false, 7, "void gh_main() {}\n");
		ShaderBlobInfo Info;
		ASSERT_TRUE(ReadShaderBlob(Blob.data(), Blob.size(), Info, nullptr));
		EXPECT_FALSE(Info.Vertex);
		EXPECT_EQ(Info.Role, 7u);
		EXPECT_EQ(Info.Source, "void gh_main() {}\n");

		// Fragments join in order, as a shader family assembles them.
		std::vector<uint32_t> Second = MakeShaderBlob(false, 9, "// tail\n");
		// Joining drops the first stream's end token and the second's version token, leaving one
		// version, two blocks and one end.
		std::vector<uint32_t> Joined(Blob.begin(), Blob.end() - 1);
		Joined.insert(Joined.end(), Second.begin() + 1, Second.end());
		ASSERT_TRUE(ReadShaderBlob(Joined.data(), Joined.size(), Info, nullptr));
		// The role comes from the first body, not from the second with its 9.
		EXPECT_EQ(Info.Role, 7u);
		EXPECT_EQ(Info.Source, "void gh_main() {}\n// tail\n");

		std::vector<uint32_t> Lying = Blob;
		// Token 4 is the byte count, after version, header, magic and role. The block has room for
		// 20 bytes of text.
		Lying[4] = 4096;
		std::vector<uint32_t> NoEnd(Blob.begin(), Blob.end() - 1);
		std::vector<uint32_t> Opcode = Blob;
		Opcode[1] = 0x00000042;
		for (auto* Bad : { &Lying, &NoEnd, &Opcode })
		{
			std::string Why;
			EXPECT_FALSE(ReadShaderBlob(Bad->data(), Bad->size(), Info, &Why));
			EXPECT_FALSE(Why.empty());
		}
		// Three tokens leave one after the header, which announces eight.
		EXPECT_FALSE(ReadShaderBlob(Blob.data(), 3, Info, nullptr)) << "cut inside the block";
	}

	TEST(ShaderBlob, CreatorsCheckTheStage)
	{
		DeviceFixture F;
		ASSERT_TRUE(F.Open(Backend::Recording, 8, 8));
		IDirect3DVertexShader9* Vertex = nullptr;
		IDirect3DPixelShader9* Pixel = nullptr;
		// The programs are valid but swapped between the stages, so the refusal comes from the
		// version token's stage.
		EXPECT_EQ(F.Device->CreateVertexShader(BuiltinPixelProgram(RoleFlatColour).data(), &Vertex), D3DERR_INVALIDCALL);
		EXPECT_EQ(F.Device->CreatePixelShader(BuiltinVertexProgram(RoleFlatColour).data(), &Pixel), D3DERR_INVALIDCALL);
		EXPECT_EQ(Vertex, nullptr);
		EXPECT_EQ(Pixel, nullptr);
		F.Close();
	}

	TEST(D3DX, RowVectorTransforms)
	{
		D3DXMATRIX M{};
		// Scale by 2 and move by (10, 20, 30).
		M.m[0][0] = M.m[1][1] = M.m[2][2] = 2.0f;
		M.m[3][0] = 10, M.m[3][1] = 20, M.m[3][2] = 30, M.m[3][3] = 1;
		// An entry off the diagonal tells row vectors from column vectors: it adds x to y, giving
		// 1 + 2 * 2 + 20 = 25. With the matrix read the other way it would change x instead.
		M.m[0][1] = 1.0f;
		D3DXVECTOR3 V = { 1, 2, 3 };
		D3DXVECTOR4 Point;
		D3DXVec3Transform(&Point, &V, &M);
		EXPECT_FLOAT_EQ(Point.x, 12.0f);
		EXPECT_FLOAT_EQ(Point.y, 25.0f);
		EXPECT_FLOAT_EQ(Point.z, 36.0f);
		EXPECT_FLOAT_EQ(Point.w, 1.0f);
		D3DXVECTOR3 Direction;
		D3DXVec3TransformNormal(&Direction, &V, &M);
		// A direction ignores the move: y is 1 + 2 * 2 = 5, without the 20.
		EXPECT_FLOAT_EQ(Direction.x, 2.0f);
		EXPECT_FLOAT_EQ(Direction.y, 5.0f);
		EXPECT_FLOAT_EQ(Direction.z, 6.0f);
		// In place, as callers do.
		D3DXVec3TransformNormal(&V, &V, &M);
		// y needs the old x. Had the new x of 2 been stored first, y would come out as 6.
		EXPECT_FLOAT_EQ(V.y, 5.0f);
	}

	TEST(D3DX, TextureFromAPictureFile)
	{
		DeviceFixture F;
		ASSERT_TRUE(F.Open(Backend::Recording, 8, 8));
		auto Folder = std::filesystem::temp_directory_path() / "gh-d3d9-picture";
		std::filesystem::create_directories(Folder);
		auto File = Targa(2, 2, 32, 2, 0x20, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
		// The stream is a temporary, so the file is flushed and closed at the end of this
		// statement, before it is read back.
		std::ofstream(Folder / "pic.tga", std::ios::binary).write(reinterpret_cast<const char*>(File.data()), std::streamsize(File.size()));
		// The last separator is a backslash, as in Windows paths. The loader must turn it into a
		// slash to find the file here.
		std::string Path = Folder.string() + "\\pic.tga";
		std::u16string Wide(Path.begin(), Path.end());
		IDirect3DTexture9* Texture = nullptr;
		ASSERT_EQ(D3DXCreateTextureFromFileW(F.Device, Wide.c_str(), &Texture), D3D_OK);
		D3DSURFACE_DESC Desc;
		Texture->GetLevelDesc(0, &Desc);
		EXPECT_EQ(Desc.Format, D3DFMT_A8R8G8B8);
		EXPECT_EQ(Desc.Width, 2u);
		EXPECT_EQ(Texture->GetLevelCount(), 1u);
		D3DLOCKED_RECT Locked;
		Texture->LockRect(0, &Locked, nullptr, D3DLOCK_READONLY);
		uint32_t Last;
		// One pitch down and four bytes along is the second texel of the second row, stored as
		// bytes 13 to 16.
		std::memcpy(&Last, static_cast<uint8_t*>(Locked.pBits) + Locked.Pitch + 4, 4);
		Texture->UnlockRect(0);
		EXPECT_EQ(Last, 0x100F0E0Du);
		Texture->Release();
		std::u16string Missing = u"/no/such/picture.tga";
		EXPECT_EQ(D3DXCreateTextureFromFileW(F.Device, Missing.c_str(), &Texture), D3DERR_NOTFOUND);
		uint8_t Junk[4] = { 0, 0, 99, 0 };
		EXPECT_EQ(D3DXCreateTextureFromFileInMemory(F.Device, Junk, sizeof(Junk), &Texture), D3DXERR_INVALIDDATA);
		// Texture still held the released pointer before the failing calls, so the null was
		// written by them.
		EXPECT_EQ(Texture, nullptr);
		std::filesystem::remove_all(Folder);
		F.Close();
	}

	TEST(PlatformProbes, FixedMemoryAnswerAndMissingVendorLibraries)
	{
		IDirectDraw7* Draw = nullptr;
		ASSERT_EQ(DirectDrawCreateEx(nullptr, &Draw, nullptr, nullptr), S_OK);
		DDSCAPS2 Caps = { DDSCAPS_VIDEOMEMORY, 0, 0, 0 };
		uint32_t Total = 0, Free = 0;
		EXPECT_EQ(Draw->GetAvailableVidMem(&Caps, &Total, &Free), S_OK);
		EXPECT_EQ(Total, ProbeVideoMemoryBytes);
		Draw->Release();

		// No loader is installed yet, so any name gives null.
		EXPECT_EQ(LoadVendorLibrary("NVCPL.DLL"), nullptr);
		struct Fake : VendorLibrary
		{
			// The object's own address serves as a non-null answer; it is compared and not called.
			void* Find(const char* Export) override { return std::strcmp(Export, "AtiQueryMvpuCount") == 0 ? this : nullptr; }
		};
		SetVendorLibraryLoader([](const char* Name) -> VendorLibrary* { return std::strcmp(Name, "ATIMVPD.DLL") == 0 ? new Fake : nullptr; });
		VendorLibrary* Library = LoadVendorLibrary("ATIMVPD.DLL");
		ASSERT_NE(Library, nullptr);
		EXPECT_NE(Library->Find("AtiQueryMvpuCount"), nullptr);
		EXPECT_EQ(Library->Find("Other"), nullptr);
		FreeVendorLibrary(Library);
		EXPECT_EQ(LoadVendorLibrary("NVCPL.DLL"), nullptr);
		// The loader outlives the test, so it is taken out again for those that follow.
		SetVendorLibraryLoader(nullptr);
		EXPECT_EQ(LoadVendorLibrary("ATIMVPD.DLL"), nullptr);
	}
}
