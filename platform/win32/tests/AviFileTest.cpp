// The AVI writer and reader: frames written come back byte for byte with the
// stream's header, and damaged files are refused with a reason.
#include "platform/win32/Win32AviFile.h"

#include "Win32TestSupport.h"

#include <gtest/gtest.h>
#include <cstring>

using win32test::TempFolder;
using win32test::ReadBytes;

namespace
{
	// Builds W * H pixels of four bytes each. The contents depend on both position and seed, so a
	// whole-frame comparison notices frames that were swapped or bytes that moved: with seed 2,
	// byte 5 holds 2 + 5 * 7 = 37.
	std::vector<uint8_t> Frame(int W, int H, uint8_t Seed)
	{
		std::vector<uint8_t> F(static_cast<size_t>(W) * H * 4);
		for (size_t i = 0; i < F.size(); ++i) F[i] = static_cast<uint8_t>(Seed + i * 7);
		return F;
	}

	// A three-frame 4 x 2 file, as bytes.
	std::string WriteMovie(const TempFolder& T)
	{
		plat::AviFileWriter W;
		EXPECT_TRUE(W.Open(T.Wide("movie.avi").c_str()));
		plat::AviStreamHeader S;
		std::memcpy(S.Handler, "MSVC", 4);
		S.Priority = 1;
		S.Rate = 30;
		// One 4 x 2 frame is 4 * 2 * 4 = 32 bytes.
		S.SuggestedBufferSize = 32;
		S.FrameRight = 4;
		S.FrameBottom = 2;
		S.Name = "Glasshollow Video";
		EXPECT_TRUE(W.CreateStream(S));
		plat::AviBitmapHeader B;
		B.Width = 4;
		B.Height = 2;
		EXPECT_TRUE(W.SetFormat(B));
		for (uint32_t i = 0; i < 3; ++i)
		{
			const std::vector<uint8_t> F = Frame(4, 2, static_cast<uint8_t>(i));
			EXPECT_TRUE(W.WriteFrame(i, F.data(), static_cast<uint32_t>(F.size()), true));
		}
		// After frames 0 to 2 the next number is 3, so 7 is refused. The refusal must not spoil
		// the file, which still closes and reads back with three frames.
		EXPECT_FALSE(W.WriteFrame(7, Frame(4, 2, 0).data(), 32, true)) << "frames are numbered without gaps";
		EXPECT_TRUE(W.Close());
		return ReadBytes(T / "movie.avi");
	}

	bool Read(const std::string& Bytes, plat::AviMovie& Movie, std::string& Error)
	{
		return plat::ReadAvi(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), Movie, Error);
	}
}

TEST(AviFile, WrittenFramesAndTheStreamHeaderReadBack)
{
	TempFolder T;
	const std::string Bytes = WriteMovie(T);
	plat::AviMovie Movie;
	std::string Error;
	ASSERT_TRUE(Read(Bytes, Movie, Error)) << Error;
	EXPECT_EQ(std::string(Movie.Stream.Handler, 4), "MSVC");
	EXPECT_EQ(Movie.Stream.Rate, 30u);
	EXPECT_EQ(Movie.Stream.Length, 3u) << "the length is filled in when the file is closed";
	EXPECT_EQ(Movie.Stream.Quality, -1);
	EXPECT_EQ(Movie.Stream.FrameRight, 4);
	EXPECT_EQ(Movie.Stream.Name, "Glasshollow Video");
	EXPECT_EQ(Movie.Format.Width, 4);
	EXPECT_EQ(Movie.Format.Height, 2);
	// At 30 frames a second one frame lasts 1000000 / 30 = 33333.3 microseconds, kept as a whole
	// number.
	EXPECT_EQ(Movie.MicroSecondsPerFrame, 33333u);
	ASSERT_EQ(Movie.Frames.size(), 3u);
	for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Movie.Frames[i], Frame(4, 2, static_cast<uint8_t>(i))) << i;
	EXPECT_NE(Bytes.find("idx1"), std::string::npos);
}

TEST(AviFile, DamagedFilesAreRefusedWithAReason)
{
	TempFolder T;
	const std::string Good = WriteMovie(T);
	const size_t Strf = Good.find("strf");
	const size_t Movi = Good.find("movi");
	const size_t FirstFrame = Good.find("00db");
	ASSERT_NE(Strf, std::string::npos);
	// Damages a copy, so that Good stays intact for the next case.
	auto Patched = [&](size_t At, uint32_t Value) {
		std::string B = Good;
		std::memcpy(&B[At], &Value, 4);
		return B;
	};
	// A chunk is a four-byte tag, a four-byte size and then its data, so the bitmap header starts
	// at Strf + 8, with the width 4 and the height 8 bytes into it. The word at Strf + 20 holds
	// two 16-bit fields: 0x00100001 is one plane and 16 bits a pixel. A list's size stands just
	// before its type, hence Movi - 4.
	struct Case { const char* What; std::string Bytes; } Cases[] = {
		{"cut short", Good.substr(0, Good.size() / 2)},
		{"not RIFF", "RIFX" + Good.substr(4)},
		{"huge RIFF size", Patched(4, 0xFFFFFFF0u)},
		{"huge width", Patched(Strf + 12, 0x7FFFFFFFu)},
		{"negative height", Patched(Strf + 16, 0xFFFFFFFEu)},
		{"16-bit frames", Patched(Strf + 20, 0x00100001u)},
		{"frame list larger than the file", Patched(Movi - 4, 0x7FFFFFF0u)},
		{"frame of the wrong size", Patched(FirstFrame + 4, 30u)},
		{"empty", std::string()},
	};
	for (const Case& C : Cases)
	{
		// Fresh for each case, so a reason left by an earlier one cannot pass for this one's.
		plat::AviMovie Movie;
		std::string Error;
		EXPECT_FALSE(Read(C.Bytes, Movie, Error)) << C.What;
		EXPECT_FALSE(Error.empty()) << C.What;
	}
}

TEST(AviFile, TheWriterRefusesFormatsItCannotStoreAndCancelledCompressionIsReported)
{
	TempFolder T;
	plat::AviFileWriter W;
	ASSERT_TRUE(W.Open(T.Wide("bad.avi").c_str()));
	ASSERT_TRUE(W.CreateStream(plat::AviStreamHeader()));
	plat::AviBitmapHeader B;
	B.Width = 4;
	B.Height = 2;
	B.BitCount = 24;
	EXPECT_FALSE(W.SetFormat(B));
	EXPECT_FALSE(W.WriteFrame(0, Frame(4, 2, 0).data(), 32, true)) << "no frames before a format";
	EXPECT_TRUE(W.Close());

	EXPECT_TRUE(plat::AskAviCompression()) << "headless: full frames without asking";
	// The dialog hook outlives this test, so the earlier one is kept and put back below.
	plat::AviCompressionDialog Previous = plat::SetAviCompressionDialog([] { return false; });
	EXPECT_FALSE(plat::AskAviCompression());
	plat::SetAviCompressionDialog(Previous);
}
