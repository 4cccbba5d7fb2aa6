// Texels per second decoded from DXT1 and DXT5 blocks by the texture
// decompression, beside the block library's own decoder doing the same
// picture. Both must give back the picture the blocks hold, within what the
// two colour expansions differ by, or the figures compare different work.
#include "engine/Render/Texture.h"
#include "engine/Render/TextureDecompression.h"

#include "BenchPairs.h"

#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
	constexpr int DecodeSide = 256;
	constexpr int DecodeRounds = 15;

	// Compressed picture with both descriptions of its layout: Flags for the library, Format for
	// the texture decoder. They must name the same block type.
	struct FBlocks
	{
		std::vector<unsigned char> Bytes;
		int Flags = 0;
		BYTE Format = 0;
	};

	// Compresses a computed picture whose channels each vary in their own way, so the blocks hold
	// many different colours and alphas.
	FBlocks MakeBlocks(BYTE Format)
	{
		std::vector<unsigned char> Rgba(static_cast<size_t>(DecodeSide) * DecodeSide * 4);
		for (int Y = 0; Y < DecodeSide; ++Y)
			for (int X = 0; X < DecodeSide; ++X)
			{
				unsigned char* P = &Rgba[(static_cast<size_t>(Y) * DecodeSide + X) * 4];
				P[0] = static_cast<unsigned char>(X);
				// The largest product, 255 * 255, shifts down to 254 and so fits the byte.
				P[1] = static_cast<unsigned char>((X * Y) >> 8);
				P[2] = static_cast<unsigned char>(Y);
				P[3] = static_cast<unsigned char>(X ^ Y);
			}
		FBlocks B;
		B.Format = Format;
		B.Flags = (Format == TEXFMT_DXT1 ? squish::kDxt1 : squish::kDxt5) | squish::kColourRangeFit;
		// A side of 256 makes 64 * 64 = 4,096 blocks: 32,768 bytes at 8 per DXT1 block, or 65,536
		// at 16 per DXT5 block.
		B.Bytes.resize(static_cast<size_t>(squish::GetStorageRequirements(DecodeSide, DecodeSide, B.Flags)));
		squish::CompressImage(Rgba.data(), DecodeSide, DecodeSide, B.Bytes.data(), B.Flags);
		return B;
	}

	// Decodes the same blocks once on each side and compares the results before timing, so a wrong
	// decoder ends in an error and not in a figure.
	void Decode(benchmark::State& State, BYTE Format, const char* Work)
	{
		const FBlocks Blocks = MakeBlocks(Format);
		FDXTDecoder Decoder(Blocks.Bytes.data(), static_cast<INT>(Blocks.Bytes.size()), Format, DecodeSide, DecodeSide);
		std::vector<unsigned char> Reference(static_cast<size_t>(DecodeSide) * DecodeSide * 4);
		// Allocate comes before the first Decode and is not called again; the timed rounds call
		// Decode alone and write to the same output.
		if (!Decoder.Allocate() || !Decoder.Decode())
		{
			State.SkipWithError("the blocks did not decode");
			return;
		}
		// In the comparison that follows, i | 3 is the alpha byte of the texel holding byte i, so
		// byte 5 looks at byte 7. Bytes may differ by up to 8 where that alpha isn't zero.
		squish::DecompressImage(Reference.data(), DecodeSide, DecodeSide, Blocks.Bytes.data(), Blocks.Flags);
		// Transparent texels of three-colour blocks keep a colour of their own here.
		for (int i = 0; i < Decoder.Output.Num(); ++i)
			if (Reference[static_cast<size_t>(i | 3)] != 0 && std::abs(int(Decoder.Output(i)) - int(Reference[static_cast<size_t>(i)])) > 8)
			{
				State.SkipWithError("the two decoders disagree");
				return;
			}
		FPairedResult Result;
		// Passed as the work in one round, which makes the results nanoseconds per texel.
		const double Texels = double(DecodeSide) * DecodeSide;
		for (auto _ : State)
			Result = RunPairedRounds(DecodeRounds, Texels, [&] { Decoder.Decode(); benchmark::DoNotOptimize(Decoder.Output(0)); },
				[&] { squish::DecompressImage(Reference.data(), DecodeSide, DecodeSide, Blocks.Bytes.data(), Blocks.Flags); benchmark::DoNotOptimize(Reference[0]); });
		// At 2 ns per texel this gives 500,000,000 texels per second.
		State.counters["texels_per_s"] = Result.ProjectNs > 0 ? 1e9 / Result.ProjectNs : 0;
		State.counters["library_texels_per_s"] = Result.ReferenceNs > 0 ? 1e9 / Result.ReferenceNs : 0;
		RecordPaired(Work, Result,
			"texels/s " + std::to_string(static_cast<long long>(1e9 / Result.ProjectNs)) + " vs "
				+ std::to_string(static_cast<long long>(1e9 / Result.ReferenceNs)));
	}

	void DecodeDxt1(benchmark::State& State) { Decode(State, TEXFMT_DXT1, "DxtDecode/DXT1"); }
	void DecodeDxt5(benchmark::State& State) { Decode(State, TEXFMT_DXT5, "DxtDecode/DXT5"); }
}

// One framework iteration is enough, since it already holds all the paired rounds.
BENCHMARK(DecodeDxt1)->Name("DxtDecode/DXT1")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeDxt5)->Name("DxtDecode/DXT5")->Iterations(1)->Unit(benchmark::kMillisecond);
