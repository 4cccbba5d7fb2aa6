/*
 * Reads, unpacks and writes a video container held in memory: a little-endian header, a frame
 * table, a track table, then zlib-packed pictures and 16-bit PCM. ParseVideoFile checks the header
 * and tables and hands out a FileLayout of offsets; DecodeVideoFrame takes that layout with the
 * same bytes and inflates one picture, so a parse comes first. EncodeVideoFile writes the same
 * order and runs the parser over its own result before it reports success. No state is kept
 * between calls, and a failure comes back as false with a sentence in Error.
 */
#include "platform/video/VideoFile.h"

#include <zlib.h>

#include <cstring>

namespace video
{
	namespace
	{
		// Joined byte by byte, low byte first, so neither the host's byte order nor the alignment
		// of P matters: 10 27 00 00 (hex) reads as 10000.
		uint32_t Get32(const uint8_t* P) { return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24; }
		uint16_t Get16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
		void Put32(std::vector<uint8_t>& Out, uint32_t V)
		{
			for (int i = 0; i < 4; ++i) Out.push_back(static_cast<uint8_t>(V >> (8 * i)));
		}
		void Put16(std::vector<uint8_t>& Out, uint16_t V)
		{
			Out.push_back(static_cast<uint8_t>(V));
			Out.push_back(static_cast<uint8_t>(V >> 8));
		}
		// Returns false so that a caller can record the reason and leave in one statement.
		bool Fail(std::string& Error, const std::string& Why)
		{
			Error = Why;
			return false;
		}
		// Whether [Offset, Offset + Bytes) lies inside [Start, Size), without wrapping.
		bool Inside(uint64_t Offset, uint64_t Bytes, uint64_t Start, uint64_t Size) { return Offset >= Start && Offset <= Size && Bytes <= Size - Offset; }
	}

	// The pointer goes into Tracks and lasts only while that vector is left alone. The parser
	// refuses repeated ids, so the first match is the only one.
	const TrackEntry* FileLayout::FindTrack(uint32_t Id) const
	{
		for (const TrackEntry& T : Tracks)
			if (T.Id == Id) return &T;
		return nullptr;
	}

	// Works on a local layout and moves it to Out after the last check, so a refused file leaves
	// Out blank instead of half filled.
	bool ParseVideoFile(const uint8_t* Data, size_t Size, FileLayout& Out, std::string& Error)
	{
		Out = FileLayout();
		if (!Data || Size < HeaderBytes) return Fail(Error, "the file is shorter than a video header");
		if (Get32(Data) != FileMagic) return Fail(Error, "the file is not a video of this format");
		if (Get32(Data + 4) != FileVersion) return Fail(Error, "the video's format version is not known");
		FileLayout L;
		L.Width = Get32(Data + 8);
		L.Height = Get32(Data + 12);
		const uint32_t FrameCount = Get32(Data + 16);
		L.RateNumerator = Get32(Data + 20);
		L.RateDenominator = Get32(Data + 24);
		L.SampleRate = Get32(Data + 28);
		L.Channels = Get16(Data + 32);
		L.BitsPerSample = Get16(Data + 34);
		const uint32_t TrackCount = Get32(Data + 36);
		if (L.Width == 0 || L.Height == 0 || L.Width > MaxDimension || L.Height > MaxDimension)
			return Fail(Error, "the video's picture size is out of range");
		if (FrameCount == 0 || FrameCount > MaxFrames) return Fail(Error, "the video's frame count is out of range");
		if (L.RateNumerator == 0 || L.RateDenominator == 0 || L.RateNumerator > MaxRateTerm || L.RateDenominator > MaxRateTerm)
			return Fail(Error, "the video's frame rate is out of range");
		if (TrackCount > MaxTracks) return Fail(Error, "the video has too many sound tracks");
		// The sound format counts only when there are tracks; a silent video may carry zeros in
		// these fields.
		if (TrackCount && (L.Channels < 1 || L.Channels > 2 || L.BitsPerSample != 16 || L.SampleRate < 1000 || L.SampleRate > 192000))
			return Fail(Error, "the video's sound format is not 16-bit PCM in one or two channels");

		// Also the lowest offset at which data may begin. It is compared with Size before the
		// tables are allocated, so they grow only as far as the file has bytes for their entries.
		const uint64_t TablesEnd = uint64_t(HeaderBytes) + uint64_t(FrameCount) * FrameEntryBytes + uint64_t(TrackCount) * TrackEntryBytes;
		if (TablesEnd > Size) return Fail(Error, "the video's tables run past the end of the file");
		// P walks through both tables without being reset: after the frame loop it stands on the
		// first track entry.
		const uint8_t* P = Data + HeaderBytes;
		L.Frames.resize(FrameCount);
		for (uint32_t i = 0; i < FrameCount; ++i, P += FrameEntryBytes)
		{
			FrameEntry& F = L.Frames[i];
			F.Offset = Get32(P);
			F.PackedBytes = Get32(P + 4);
			// Data may not overlap the tables, and an empty frame is refused. In a file of 1000
			// bytes, 20 bytes at offset 990 fail because only 10 are left.
			if (F.PackedBytes == 0 || !Inside(F.Offset, F.PackedBytes, TablesEnd, Size))
				return Fail(Error, "frame " + std::to_string(i + 1) + " lies outside the file's data");
		}
		// 2 for mono, 4 for stereo. It can be 0 when there are no tracks, but then the loop with
		// the modulo does not run.
		const uint32_t BlockAlign = uint32_t(L.Channels) * 2u;
		L.Tracks.resize(TrackCount);
		for (uint32_t i = 0; i < TrackCount; ++i, P += TrackEntryBytes)
		{
			TrackEntry& T = L.Tracks[i];
			T.Id = Get32(P);
			T.Offset = Get32(P + 4);
			T.Bytes = Get32(P + 8);
			// A track must hold whole sample blocks: 6 bytes of stereo fail, since 6 % 4 is 2. A
			// track of 0 bytes passes if its offset is in range.
			if (!Inside(T.Offset, T.Bytes, TablesEnd, Size) || T.Bytes % BlockAlign != 0)
				return Fail(Error, "sound track " + std::to_string(T.Id) + " lies outside the file's data");
			for (uint32_t j = 0; j < i; ++j)
				if (L.Tracks[j].Id == T.Id) return Fail(Error, "sound track " + std::to_string(T.Id) + " is listed twice");
		}
		Out = std::move(L);
		Error.clear();
		return true;
	}

	// Index counts from 0, while the message counts from 1. Pixels is resized before unpacking, so
	// after a failure its content is not a usable picture.
	bool DecodeVideoFrame(const uint8_t* Data, size_t Size, const FileLayout& Layout, uint32_t Index, std::vector<uint8_t>& Pixels,
		std::string& Error)
	{
		if (Index >= Layout.FrameCount()) return Fail(Error, "no such frame");
		const FrameEntry& F = Layout.Frames[Index];
		// Checked again against this Size, because the layout may have been changed or paired with
		// other bytes since the parse.
		if (!Inside(F.Offset, F.PackedBytes, 0, Size)) return Fail(Error, "frame data lies outside the file");
		Pixels.resize(Layout.FrameBytes());
		// Goes in as the room available and comes back as the bytes written. A stream that is too
		// long fails in zlib, but a shorter one returns Z_OK, so the length is compared too.
		uLongf Unpacked = static_cast<uLongf>(Pixels.size());
		const int Result = uncompress(Pixels.data(), &Unpacked, Data + F.Offset, F.PackedBytes);
		if (Result != Z_OK || Unpacked != Pixels.size())
			return Fail(Error, "frame " + std::to_string(Index + 1) + " is damaged");
		return true;
	}

	bool EncodeVideoFile(const VideoSource& Source, std::vector<uint8_t>& Out, std::string& Error)
	{
		Out.clear();
		const size_t FrameBytes = size_t(Source.Width) * Source.Height * 4;
		if (Source.Frames.empty() || FrameBytes == 0) return Fail(Error, "a video needs a picture size and at least one frame");
		for (const std::vector<uint8_t>& Frame : Source.Frames)
			if (Frame.size() != FrameBytes) return Fail(Error, "every frame must hold width x height x 4 bytes");
		// All frames are packed first, since the frame table needs their packed sizes before any
		// data is written.
		std::vector<std::vector<uint8_t>> Packed;
		for (const std::vector<uint8_t>& Frame : Source.Frames)
		{
			uLongf Bytes = compressBound(static_cast<uLong>(Frame.size()));
			std::vector<uint8_t> P(Bytes);
			if (compress2(P.data(), &Bytes, Frame.data(), static_cast<uLong>(Frame.size()), Z_BEST_COMPRESSION) != Z_OK)
				return Fail(Error, "a frame could not be compressed");
			P.resize(Bytes);
			Packed.push_back(std::move(P));
		}
		Put32(Out, FileMagic);
		Put32(Out, FileVersion);
		Put32(Out, Source.Width);
		Put32(Out, Source.Height);
		Put32(Out, static_cast<uint32_t>(Source.Frames.size()));
		Put32(Out, Source.RateNumerator);
		Put32(Out, Source.RateDenominator);
		Put32(Out, Source.SampleRate);
		Put16(Out, Source.Channels);
		Put16(Out, 16);
		Put32(Out, static_cast<uint32_t>(Source.Tracks.size()));
		// The first data byte follows both tables. The sum stays 64 bits wide so that it can
		// outgrow the 32-bit fields without wrapping.
		uint64_t Offset = uint64_t(HeaderBytes) + Packed.size() * FrameEntryBytes + Source.Tracks.size() * TrackEntryBytes;
		for (const std::vector<uint8_t>& P : Packed)
		{
			Put32(Out, static_cast<uint32_t>(Offset));
			Put32(Out, static_cast<uint32_t>(P.size()));
			Offset += P.size();
		}
		for (const VideoSource::Track& T : Source.Tracks)
		{
			Put32(Out, T.Id);
			Put32(Out, static_cast<uint32_t>(Offset));
			Put32(Out, static_cast<uint32_t>(T.Samples.size() * 2));
			Offset += T.Samples.size() * 2;
		}
		// Offset is now the size of the whole file. If that fits in 32 bits, each smaller offset
		// and length cast above fitted too.
		if (Offset > UINT32_MAX) return Fail(Error, "the video is larger than the format's 32-bit offsets allow");
		// Data must follow in the order in which the offsets were handed out: frames first, then
		// tracks.
		for (const std::vector<uint8_t>& P : Packed) Out.insert(Out.end(), P.begin(), P.end());
		for (const VideoSource::Track& T : Source.Tracks)
			for (int16_t S : T.Samples) Put16(Out, static_cast<uint16_t>(S));
		// The encoder only writes what its own reader takes back.
		FileLayout Check;
		if (!ParseVideoFile(Out.data(), Out.size(), Check, Error))
		{
			Out.clear();
			return false;
		}
		return true;
	}

	std::vector<uint8_t> TestPatternFrame(uint32_t Width, uint32_t Height, uint32_t Index)
	{
		static const uint8_t Bars[8][3] = { { 255, 255, 255 }, { 0, 255, 255 }, { 255, 255, 0 }, { 0, 255, 0 },
			{ 255, 0, 255 }, { 0, 0, 255 }, { 255, 0, 0 }, { 0, 0, 0 } };
		std::vector<uint8_t> Pixels(size_t(Width) * Height * 4);
		for (uint32_t y = 0; y < Height; ++y)
			for (uint32_t x = 0; x < Width; ++x)
			{
				// The bars shift by one place per Index. With Width 16, x = 5 gives 40 / 16 = 2,
				// and Index 1 makes it bar 3. A zero Width never gets here, as the loop has no
				// turns.
				const uint32_t Bar = ((x * 8) / Width + Index) % 8;
				uint8_t* P = &Pixels[(size_t(y) * Width + x) * 4];
				// Bars lists red, green, blue; pixels are stored blue first.
				P[0] = Bars[Bar][2];
				P[1] = Bars[Bar][1];
				P[2] = Bars[Bar][0];
				P[3] = 255;
			}
		return Pixels;
	}
}
