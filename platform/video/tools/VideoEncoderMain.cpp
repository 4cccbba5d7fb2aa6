// Packs a video of the project's container from test pictures or raw input:
//   videoencoder OUT --size WxH [--frames N] [--rate NUM/DEN] [--sample-rate HZ]
//                [--raw-frames FILE] [--track ID]... [--raw-track ID=FILE]...
// Without --raw-frames the frames are moving colour bars. --track adds a tone
// as long as the video (its pitch follows the id); --raw-track takes 16-bit
// little-endian mono PCM from a file.
#include "platform/video/VideoFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
	// Returning the exit code lets main report and leave in one statement. Code 2 covers bad
	// arguments, unusable input files and a source the encoder refuses; a failed write of the
	// output gives 1 instead.
	int Usage(const char* Why)
	{
		std::fprintf(stderr, "videoencoder: %s\nusage: videoencoder OUT --size WxH [--frames N] [--rate NUM/DEN] [--sample-rate HZ]\n"
			"       [--raw-frames FILE] [--track ID]... [--raw-track ID=FILE]...\n", Why);
		return 2;
	}
	// An empty file counts as read and leaves Out empty, so callers that need data must test for
	// that themselves.
	bool ReadFile(const std::string& Path, std::vector<uint8_t>& Out)
	{
		std::ifstream In(Path, std::ios::binary);
		if (!In) return false;
		Out.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
		return true;
	}
	bool ParseUnsigned(const char* Text, uint32_t& Out)
	{
		char* End = nullptr;
		const unsigned long V = std::strtoul(Text, &End, 10);
		// End still at Text means no number was found. The range test matters where unsigned long
		// is 64 bits wide: 4294967296 is refused instead of becoming 0 in the cast.
		if (End == Text || V > 0xFFFFFFFFul) return false;
		Out = static_cast<uint32_t>(V);
		return true;
	}
}

int main(int Argc, char** Argv)
{
	if (Argc < 2) return Usage("no output file");
	video::VideoSource Source;
	Source.Channels = 1;
	uint32_t FrameCount = 1;
	std::string RawFrames;
	std::vector<uint32_t> ToneTracks;
	std::vector<std::pair<uint32_t, std::string>> RawTracks;
	// Argv[1] is the output path, so options start at 2. Every option takes exactly one value,
	// which is why the value is checked and stepped over before the name is looked at.
	for (int i = 2; i < Argc; ++i)
	{
		const std::string Arg = Argv[i];
		const char* Value = i + 1 < Argc ? Argv[i + 1] : nullptr;
		if (!Value) return Usage(("no value after " + Arg).c_str());
		++i;
		if (Arg == "--size")
		{
			if (std::sscanf(Value, "%ux%u", &Source.Width, &Source.Height) != 2) return Usage("--size takes WxH");
		}
		else if (Arg == "--frames")
		{
			if (!ParseUnsigned(Value, FrameCount)) return Usage("--frames takes a count");
		}
		else if (Arg == "--rate")
		{
			if (std::sscanf(Value, "%u/%u", &Source.RateNumerator, &Source.RateDenominator) != 2) return Usage("--rate takes NUM/DEN");
		}
		else if (Arg == "--sample-rate")
		{
			if (!ParseUnsigned(Value, Source.SampleRate)) return Usage("--sample-rate takes hertz");
		}
		else if (Arg == "--raw-frames")
			RawFrames = Value;
		else if (Arg == "--track")
		{
			uint32_t Id;
			if (!ParseUnsigned(Value, Id)) return Usage("--track takes an id");
			ToneTracks.push_back(Id);
		}
		else if (Arg == "--raw-track")
		{
			const char* Eq = std::strchr(Value, '=');
			uint32_t Id;
			// Only the first '=' splits the value, so "3=a=b.pcm" means id 3 and file "a=b.pcm".
			if (!Eq || !ParseUnsigned(std::string(Value, Eq).c_str(), Id)) return Usage("--raw-track takes ID=FILE");
			RawTracks.emplace_back(Id, Eq + 1);
		}
		else
			return Usage(("unknown option " + Arg).c_str());
	}
	// Computed after all options are read, so their order does not matter. The first factor is
	// widened so that the product is formed in size_t.
	const size_t FrameBytes = size_t(Source.Width) * Source.Height * 4;
	if (FrameBytes == 0) return Usage("--size must be given and not zero");
	if (!RawFrames.empty())
	{
		std::vector<uint8_t> Bytes;
		// The file's length sets the frame count and --frames is not used: at 2x2 a frame is 16
		// bytes, so 48 bytes make 3 frames.
		if (!ReadFile(RawFrames, Bytes) || Bytes.empty() || Bytes.size() % FrameBytes != 0)
			return Usage("the raw frames must be whole frames of width x height x 4 bytes");
		for (size_t At = 0; At < Bytes.size(); At += FrameBytes)
			Source.Frames.emplace_back(Bytes.begin() + static_cast<std::ptrdiff_t>(At), Bytes.begin() + static_cast<std::ptrdiff_t>(At + FrameBytes));
	}
	else
		for (uint32_t f = 0; f < FrameCount; ++f) Source.Frames.push_back(video::TestPatternFrame(Source.Width, Source.Height, f));

	// Needs the frames in place. 40 frames at 10/1 last 4 seconds; a zero numerator gives 0, and
	// so tones without samples.
	const double Seconds = Source.RateNumerator ? double(Source.Frames.size()) * Source.RateDenominator / Source.RateNumerator : 0.0;
	for (uint32_t Id : ToneTracks)
	{
		video::VideoSource::Track T;
		T.Id = Id;
		const size_t Samples = static_cast<size_t>(Seconds * Source.SampleRate);
		// Whole-number division: ids 0 to 3 sound at 220 Hz, 4 to 7 at 440 Hz.
		const double Pitch = 220.0 * (1.0 + Id / 4);
		// With a sample rate of 0 Samples is 0 too, so the division by the rate is never reached.
		for (size_t s = 0; s < Samples; ++s)
			T.Samples.push_back(static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * Pitch * double(s) / Source.SampleRate)));
		Source.Tracks.push_back(std::move(T));
	}
	// Raw tracks follow all tone tracks, whatever their order on the command line.
	for (const auto& Raw : RawTracks)
	{
		std::vector<uint8_t> Bytes;
		if (!ReadFile(Raw.second, Bytes) || Bytes.size() % 2 != 0) return Usage(("cannot read 16-bit PCM from " + Raw.second).c_str());
		video::VideoSource::Track T;
		T.Id = Raw.first;
		// The even size checked above guarantees the second byte. Bytes 34 12 (hex) give 0x1234,
		// and FF FF gives -1.
		for (size_t b = 0; b < Bytes.size(); b += 2) T.Samples.push_back(static_cast<int16_t>(Bytes[b] | Bytes[b + 1] << 8));
		Source.Tracks.push_back(std::move(T));
	}

	std::vector<uint8_t> File;
	std::string Why;
	// Encoding finishes in memory before the output is opened, so a refused source leaves an
	// existing file untouched.
	if (!video::EncodeVideoFile(Source, File, Why)) return Usage(Why.c_str());
	std::ofstream Out(Argv[1], std::ios::binary | std::ios::trunc);
	Out.write(reinterpret_cast<const char*>(File.data()), static_cast<std::streamsize>(File.size()));
	// Also catches a failed open, since the stream then stays in its failed state through the
	// write.
	if (!Out.good())
	{
		std::fprintf(stderr, "videoencoder: cannot write %s\n", Argv[1]);
		return 1;
	}
	return 0;
}
