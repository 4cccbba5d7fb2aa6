// Reading bitmap files: the supported depths and orientations, and files
// that lie about their sizes.
#include "launch/BitmapFile.h"
#include "LaunchTestSupport.h"

#include <gtest/gtest.h>

using namespace launchtest;

namespace
{
	// The pixel a test image must show at x, y, as opaque ARGB. Depths with a palette take a grey
	// of 16 times the index, so 8 bits at 4,2 is index 6 and 0xFF606060. Deeper files take a
	// colour from the position, 0xFFA06407 at the same place, so swapped channels, rows or columns
	// show up.
	uint32_t Expected(int Bits, int x, int y)
	{
		if (Bits <= 8)
		{
			const uint32_t Index = static_cast<uint32_t>(x + y) % (1u << Bits);
			const uint32_t Grey = (Index * 16) & 0xFF;
			return 0xFF000000u | (Grey << 16) | (Grey << 8) | Grey;
		}
		return 0xFF000000u | (static_cast<uint32_t>(x * 40) << 16) | (static_cast<uint32_t>(y * 50) << 8) | 7u;
	}
}

TEST(BitmapFile, ReadsEveryUncompressedDepthInBothOrientations)
{
	// A negative height marks a bitmap stored top row first; it must still report 3 and give the
	// same pixel at each y.
	const struct { int Bits; int Height; } Cases[] = {{1, 3}, {4, 3}, {8, 3}, {24, 3}, {32, 3}, {24, -3}, {8, -3}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << C.Bits << " bits, height " << C.Height);
		const int Palette = C.Bits <= 8 ? (1 << C.Bits) : 0;
		const std::vector<uint8_t> File = MakeBmp(5, C.Height, C.Bits, [&](int x, int y) {
			// MakeBmp gets a palette index up to 8 bits, and above that a colour without its alpha
			// byte.
			return C.Bits <= 8 ? static_cast<uint32_t>(x + y) % (1u << C.Bits) : (Expected(C.Bits, x, y) & 0xFFFFFF);
		}, Palette);
		INT W = -1, H = -1;
		plat::HBITMAP B = LoadBitmapBytes(File.data(), File.size(), W, H);
		ASSERT_NE(B, nullptr);
		EXPECT_EQ(W, 5);
		EXPECT_EQ(H, 3);
		for (int y = 0; y < 3; ++y)
			for (int x = 0; x < 5; ++x)
			{
				uint32_t P = 0;
				ASSERT_TRUE(plat::GetBitmapPixel(B, x, y, &P));
				EXPECT_EQ(P, Expected(C.Bits, x, y)) << x << "," << y;
			}
		plat::DeleteObject(B);
	}
}

TEST(BitmapFile, RefusesFilesThatLieAboutTheirSizes)
{
	const std::vector<uint8_t> Good = MakeBmp(4, 4, 24, [](int, int) { return 0x123456u; });
	struct Case { const char* Name; std::vector<uint8_t> Bytes; };
	std::vector<Case> Cases;
	Cases.push_back({"empty", {}});
	Cases.push_back({"header only", std::vector<uint8_t>(Good.begin(), Good.begin() + 30)});
	Cases.push_back({"truncated pixels", std::vector<uint8_t>(Good.begin(), Good.end() - 1)});
	// Each case spoils one header field in its own copy of Good, so the refusal can be laid to
	// that field alone.
	auto Patched = [&](const char* Name, size_t At, uint32_t V, bool Sixteen = false) {
		std::vector<uint8_t> B = Good;
		if (Sixteen) Put16(B, At, V); else Put32(B, At, V);
		Cases.push_back({Name, B});
	};
	Patched("not a bitmap", 0, 0x4D42 + 1, true);
	Patched("pixels past the end", 10, 0xFFFFFF00u);
	Patched("pixels inside the header", 10, 20);
	Patched("header larger than the file", 14, 0x7FFFFFFFu);
	Patched("zero width", 18, 0);
	Patched("negative width", 18, 0xFFFFFFFEu);
	Patched("zero height", 22, 0);
	// This height has no positive counterpart in 32 bits, so flipping its sign cannot give a row
	// count.
	Patched("most negative height", 22, 0x80000000u);
	// 0x10000000 pixels of 3 bytes in 4 rows come to 0xC0000000 bytes, more than a signed 32-bit
	// size holds.
	Patched("huge", 18, 0x10000000u);
	Patched("compressed", 30, 1);
	Patched("two planes", 26, 2, true);
	Patched("16 bits", 28, 16, true);
	{
		// An 8-bit file whose palette would run past the end of the file.
		std::vector<uint8_t> B = MakeBmp(2, 2, 8, [](int, int) { return 0u; }, 2);
		// 256 entries of 4 bytes need 1024 bytes, while the file is cut to 16 bytes after its 54
		// bytes of headers.
		Put32(B, 46, 256);
		B.resize(54 + 16);
		Cases.push_back({"palette past the end", B});
	}
	for (const Case& C : Cases)
	{
		// Both start nonzero, so the zeros below prove that a refusal clears them.
		INT W = 9, H = 9;
		EXPECT_EQ(LoadBitmapBytes(C.Bytes.data(), C.Bytes.size(), W, H), nullptr) << C.Name;
		EXPECT_EQ(W, 0) << C.Name;
		EXPECT_EQ(H, 0) << C.Name;
	}
}

TEST(BitmapFile, IndicesPastAShortPaletteReadAsBlack)
{
	// The palette has entries 0 and 1 only; the left pixel uses entry 1, the right one asks for
	// entry 200.
	std::vector<uint8_t> File = MakeBmp(2, 1, 8, [](int x, int) { return x ? 200u : 1u; }, 2);
	INT W, H;
	plat::HBITMAP B = LoadBitmapBytes(File.data(), File.size(), W, H);
	ASSERT_NE(B, nullptr);
	uint32_t P;
	ASSERT_TRUE(plat::GetBitmapPixel(B, 0, 0, &P));
	EXPECT_EQ(P, 0xFF101010u);
	ASSERT_TRUE(plat::GetBitmapPixel(B, 1, 0, &P));
	EXPECT_EQ(P, 0xFF000000u);
	plat::DeleteObject(B);
}

TEST(BitmapFile, LoadsFromAFileAndFailsForAMissingOne)
{
	ScopedDataFolders Folders;
	const std::string Path = Folders.Root + "/Logo.bmp";
	WriteBytes(Path, MakeBmp(6, 2, 24, [](int, int) { return 0xFF0000u; }));
	INT W, H;
	plat::HBITMAP B = LoadBitmapFile(Wide(Path).c_str(), W, H);
	ASSERT_NE(B, nullptr);
	EXPECT_EQ(W, 6);
	EXPECT_EQ(H, 2);
	plat::DeleteObject(B);
	EXPECT_EQ(LoadBitmapFile(Wide(Folders.Root + "/Missing.bmp").c_str(), W, H), nullptr);
	EXPECT_EQ(LoadBitmapFile(nullptr, W, H), nullptr);
}
