// The Video for Windows file services the video capture uses, over an AVI
// writer of our own: one video stream of uncompressed 32-bit frames in a
// RIFF "AVI " file with its index, and the reader that plays such a file
// back. The compression-options dialog is a hook (headless: full frames).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat
{
	// What the file keeps of the stream's information (the name in its own chunk).
	struct AviStreamHeader
	{
		char Type[4] = {'v', 'i', 'd', 's'};
		char Handler[4] = {0, 0, 0, 0};
		uint32_t Flags = 0;
		uint16_t Priority = 0;
		uint16_t Language = 0;
		uint32_t Scale = 1;
		uint32_t Rate = 0;
		uint32_t Start = 0;
		uint32_t Length = 0;
		uint32_t InitialFrames = 0;
		uint32_t SuggestedBufferSize = 0;
		int32_t Quality = -1;
		uint32_t SampleSize = 0;
		int32_t FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0;
		std::string Name;
	};

	// The 40-byte bitmap-information header of a frame.
	struct AviBitmapHeader
	{
		int32_t Width = 0;
		int32_t Height = 0;
		uint16_t Planes = 1;
		uint16_t BitCount = 32;
		uint32_t Compression = 0;
		uint32_t SizeImage = 0;
		int32_t XPelsPerMeter = 0;
		int32_t YPelsPerMeter = 0;
		uint32_t ClrUsed = 0;
		uint32_t ClrImportant = 0;
	};

	// Writes one stream's frames in order; the sizes, counts and the index are
	// filled in by Close. Every failure leaves the writer failed (later calls false).
	class AviFileWriter
	{
	public:
		AviFileWriter() = default;
		~AviFileWriter();
		AviFileWriter(const AviFileWriter&) = delete;
		AviFileWriter& operator=(const AviFileWriter&) = delete;

		bool Open(const char16_t* Path);
		bool CreateStream(const AviStreamHeader& Header);
		bool SetFormat(const AviBitmapHeader& Format);
		// Frames are numbered from 0 without gaps.
		bool WriteFrame(uint32_t FrameNumber, const void* Data, uint32_t Bytes, bool KeyFrame);
		bool Close();
		bool IsOpen() const { return File != nullptr; }

	private:
		bool WriteHeaders();
		bool Put(const void* Data, size_t Bytes);
		bool PutU32At(int64_t Offset, uint32_t Value);
		void Fail();

		struct FsFile* File = nullptr;
		AviStreamHeader Stream;
		AviBitmapHeader Format;
		bool HaveStream = false, HaveFormat = false, HeadersWritten = false;
		int64_t MoviListSize = 0, MoviStart = 0;
		int64_t StreamLengthAt = 0, TotalFramesAt = 0;
		struct IndexEntry { uint32_t Flags, Offset, Size; };
		std::vector<IndexEntry> Index;
	};

	// The compression-options dialog: false when the user cancels it.
	typedef bool (*AviCompressionDialog)();
	// Returns the previous hook; null restores the default (full frames, no dialog).
	AviCompressionDialog SetAviCompressionDialog(AviCompressionDialog Dialog);
	bool AskAviCompression();

	// A file read back: its stream, its frame format and each frame's bytes as stored.
	struct AviMovie
	{
		AviStreamHeader Stream;
		AviBitmapHeader Format;
		uint32_t MicroSecondsPerFrame = 0;
		std::vector<std::vector<uint8_t>> Frames;
	};
	// Reads a file of 32-bit uncompressed frames; false with the reason in Error
	// for anything else or for any size, count or offset the bytes do not hold.
	bool ReadAvi(const uint8_t* Data, size_t Size, AviMovie& Out, std::string& Error);
}
