/*
 * Writes and reads AVI movies made of one video stream of uncompressed 32-bit frames, and keeps
 * the hook that stands in for a compression dialog. A writer goes through Open, CreateStream,
 * SetFormat, WriteFrame for the frames and Close, and calls made too early return false. SetFormat
 * writes the complete header with placeholder sizes and counts, WriteFrame appends frames and
 * remembers where they lie, and Close adds the index and patches the placeholders. ReadAvi is
 * independent of the writer: it walks the nested chunks of a buffer in memory and copies out the
 * header fields and frames.
 */
#include "platform/win32/Win32AviFile.h"
#include "platform/win32/Win32FileSystem.h"

#include <cstring>

namespace plat
{
	namespace
	{
		enum : uint32_t { AVIF_HASINDEX = 0x10, AVIIF_KEYFRAME = 0x10 };
		// Larger frames than any screen has are refused before anything is allocated for them.
		constexpr int32_t MaxDimension = 16384;

		// Appends the low byte first, whatever the byte order of the machine: 0x01020304 becomes
		// 04 03 02 01.
		void U32(std::vector<uint8_t>& B, uint32_t V)
		{
			for (int i = 0; i < 4; ++i) B.push_back(static_cast<uint8_t>(V >> (8 * i)));
		}
		void U16(std::vector<uint8_t>& B, uint16_t V)
		{
			B.push_back(static_cast<uint8_t>(V));
			B.push_back(static_cast<uint8_t>(V >> 8));
		}
		void Tag(std::vector<uint8_t>& B, const char* T) { B.insert(B.end(), T, T + 4); }

		// The top byte is made unsigned before its shift, because 0x80 shifted by 24 does not fit
		// a signed int.
		uint32_t ReadU32(const uint8_t* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<uint32_t>(P[3]) << 24); }
		uint16_t ReadU16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | (P[1] << 8)); }
		bool IsTag(const uint8_t* P, const char* T) { return std::memcmp(P, T, 4) == 0; }

		AviCompressionDialog GCompressionDialog = nullptr;
	}

	AviCompressionDialog SetAviCompressionDialog(AviCompressionDialog Dialog)
	{
		AviCompressionDialog Previous = GCompressionDialog;
		GCompressionDialog = Dialog;
		return Previous;
	}

	// With no dialog installed the answer is true, so a run without one carries on.
	bool AskAviCompression() { return GCompressionDialog ? GCompressionDialog() : true; }

	// Only releases the handle. A file abandoned after SetFormat without Close keeps a RIFF size
	// of 0, which ReadAvi refuses.
	AviFileWriter::~AviFileWriter()
	{
		if (File) FsClose(File);
	}

	// Clearing File makes later Put, WriteFrame and Close calls return false, and keeps the
	// destructor from closing the handle twice.
	void AviFileWriter::Fail()
	{
		if (File) FsClose(File);
		File = nullptr;
	}

	bool AviFileWriter::Open(const char16_t* Path)
	{
		if (File || !Path || !*Path) return false;
		File = FsOpen(Path, FS_Write | FS_Create | FS_Truncate | FS_NoFollow);
		return File != nullptr;
	}

	bool AviFileWriter::CreateStream(const AviStreamHeader& Header)
	{
		if (!File || HaveStream) return false;
		Stream = Header;
		HaveStream = true;
		return true;
	}

	// Succeeds once per writer, since the headers go out right here and the stream header must be
	// known by then. The size limit also keeps the frame's byte count within 32 bits: 16384 x
	// 16384 x 4 is 2^30.
	bool AviFileWriter::SetFormat(const AviBitmapHeader& InFormat)
	{
		if (!File || !HaveStream || HeadersWritten) return false;
		if (InFormat.Width <= 0 || InFormat.Height <= 0 || InFormat.Width > MaxDimension || InFormat.Height > MaxDimension ||
			InFormat.BitCount != 32 || InFormat.Compression != 0)
			return false;
		Format = InFormat;
		HaveFormat = true;
		return WriteHeaders();
	}

	bool AviFileWriter::Put(const void* Data, size_t Bytes)
	{
		if (!File) return false;
		// A short write counts as a failure and closes the file, so callers must expect File to be
		// null after a false result.
		if (FsWrite(File, Data, Bytes) != static_cast<int64_t>(Bytes))
		{
			Fail();
			return false;
		}
		return true;
	}

	// Moves the file position and leaves it behind the patched value, so positions still needed
	// must be read with FsTell beforehand.
	bool AviFileWriter::PutU32At(int64_t Offset, uint32_t Value)
	{
		std::vector<uint8_t> B;
		U32(B, Value);
		return File && FsSeek(File, Offset) && Put(B.data(), 4);
	}

	bool AviFileWriter::WriteHeaders()
	{
		const uint32_t FrameBytes = static_cast<uint32_t>(Format.Width) * static_cast<uint32_t>(Format.Height) * 4u;
		std::string Name = Stream.Name;
		// The terminating zero is part of the stored name, and a second one makes the size even so
		// that no pad byte is needed: "ab" takes 4 bytes, and so does "abc".
		Name.push_back('\0');
		if (Name.size() & 1) Name.push_back('\0');

		std::vector<uint8_t> Strl;
		// The buffer starts with the list's type, so its size is exactly what the enclosing LIST
		// header has to state.
		Tag(Strl, "strl");
		Tag(Strl, "strh");
		U32(Strl, 56);
		Strl.insert(Strl.end(), Stream.Type, Stream.Type + 4);
		Strl.insert(Strl.end(), Stream.Handler, Stream.Handler + 4);
		U32(Strl, Stream.Flags);
		U16(Strl, Stream.Priority);
		U16(Strl, Stream.Language);
		U32(Strl, Stream.InitialFrames);
		U32(Strl, Stream.Scale);
		U32(Strl, Stream.Rate);
		U32(Strl, Stream.Start);
		// Offset within this buffer only; it becomes a file offset further down, once the length
		// of everything before the buffer is known.
		const size_t LengthInStrl = Strl.size();
		U32(Strl, Stream.Length);
		U32(Strl, Stream.SuggestedBufferSize);
		U32(Strl, static_cast<uint32_t>(Stream.Quality));
		U32(Strl, Stream.SampleSize);
		for (int32_t V : {Stream.FrameLeft, Stream.FrameTop, Stream.FrameRight, Stream.FrameBottom}) U16(Strl, static_cast<uint16_t>(V));
		Tag(Strl, "strf");
		// The first 40 is the size of the chunk, the second the size field inside the bitmap
		// header itself.
		U32(Strl, 40);
		U32(Strl, 40);
		U32(Strl, static_cast<uint32_t>(Format.Width));
		U32(Strl, static_cast<uint32_t>(Format.Height));
		U16(Strl, Format.Planes);
		U16(Strl, Format.BitCount);
		U32(Strl, Format.Compression);
		U32(Strl, Format.SizeImage);
		U32(Strl, static_cast<uint32_t>(Format.XPelsPerMeter));
		U32(Strl, static_cast<uint32_t>(Format.YPelsPerMeter));
		U32(Strl, Format.ClrUsed);
		U32(Strl, Format.ClrImportant);
		Tag(Strl, "strn");
		U32(Strl, static_cast<uint32_t>(Name.size()));
		Strl.insert(Strl.end(), Name.begin(), Name.end());

		std::vector<uint8_t> H;
		Tag(H, "RIFF");
		U32(H, 0);
		Tag(H, "AVI ");
		Tag(H, "LIST");
		// Counts the "hdrl" type (4), the main header with its chunk header (8 + 56), and the
		// stream list with its LIST header (8 + its bytes).
		U32(H, static_cast<uint32_t>(4 + 8 + 56 + 8 + Strl.size()));
		Tag(H, "hdrl");
		Tag(H, "avih");
		U32(H, 56);
		// Microseconds per frame: a Rate of 30 with a Scale of 1 gives 33333. The product is
		// formed in 64 bits, and a Rate of 0 stores 0 instead of dividing by it.
		U32(H, Stream.Rate ? static_cast<uint32_t>(1000000ull * Stream.Scale / Stream.Rate) : 0);
		U32(H, Stream.Rate ? static_cast<uint32_t>(static_cast<uint64_t>(FrameBytes) * Stream.Rate / (Stream.Scale ? Stream.Scale : 1)) : 0);
		U32(H, 0);
		U32(H, AVIF_HASINDEX);
		TotalFramesAt = static_cast<int64_t>(H.size());
		U32(H, 0);
		U32(H, 0);
		U32(H, 1);
		U32(H, FrameBytes);
		U32(H, static_cast<uint32_t>(Format.Width));
		U32(H, static_cast<uint32_t>(Format.Height));
		for (int i = 0; i < 4; ++i) U32(H, 0);
		Tag(H, "LIST");
		U32(H, static_cast<uint32_t>(Strl.size()));
		// Must be computed before the stream list is appended, while the size of H is still the
		// file offset at which that list begins.
		StreamLengthAt = static_cast<int64_t>(H.size() + LengthInStrl);
		H.insert(H.end(), Strl.begin(), Strl.end());
		Tag(H, "LIST");
		MoviListSize = static_cast<int64_t>(H.size());
		// An empty list still holds its 4-byte "movi" type; Close replaces this with the final
		// size.
		U32(H, 4);
		MoviStart = static_cast<int64_t>(H.size());
		Tag(H, "movi");
		HeadersWritten = Put(H.data(), H.size());
		return HeadersWritten;
	}

	bool AviFileWriter::WriteFrame(uint32_t FrameNumber, const void* Data, uint32_t Bytes, bool KeyFrame)
	{
		// Frames must arrive in order without gaps, as the next number has to equal the count
		// already written. Odd sizes are refused, so frames never need a pad byte.
		if (!File || !HeadersWritten || !Data || FrameNumber != Index.size() || (Bytes & 1)) return false;
		const int64_t Here = FsTell(File);
		std::vector<uint8_t> B;
		Tag(B, "00db");
		U32(B, Bytes);
		if (!Put(B.data(), B.size()) || !Put(Data, Bytes)) return false;
		// Offsets count from the "movi" type to the frame's chunk header. With 16-byte frames the
		// first is at 4 and the second at 4 + 8 + 16 = 28. The entry is added only after both
		// writes succeeded.
		Index.push_back({KeyFrame ? AVIIF_KEYFRAME : 0u, static_cast<uint32_t>(Here - MoviStart), Bytes});
		return true;
	}

	bool AviFileWriter::Close()
	{
		if (!File) return false;
		bool Ok = true;
		if (HeadersWritten)
		{
			// The end of the frame list has to be taken before the index is appended, because the
			// index lies outside that list.
			const int64_t MoviEnd = FsTell(File);
			std::vector<uint8_t> B;
			Tag(B, "idx1");
			U32(B, static_cast<uint32_t>(Index.size() * 16));
			for (const IndexEntry& E : Index)
			{
				Tag(B, "00db");
				U32(B, E.Flags);
				U32(B, E.Offset);
				U32(B, E.Size);
			}
			Ok = Put(B.data(), B.size());
			// Taken before the patches below move the file position. The RIFF size leaves out the
			// first 8 bytes, hence End - 8.
			const int64_t End = Ok ? FsTell(File) : 0;
			const uint32_t Frames = static_cast<uint32_t>(Index.size());
			Ok = Ok && PutU32At(MoviListSize, static_cast<uint32_t>(MoviEnd - MoviStart)) && PutU32At(4, static_cast<uint32_t>(End - 8)) &&
				PutU32At(TotalFramesAt, Frames) && PutU32At(StreamLengthAt, Frames);
		}
		// A failed Put has already closed the file and cleared File.
		if (File) FsClose(File);
		File = nullptr;
		return Ok;
	}

	namespace
	{
		// Points into the caller's buffer and owns nothing, so it is valid only as long as that
		// buffer. For a list, Data starts with the 4-byte list type.
		struct Chunk
		{
			const uint8_t* Id;
			const uint8_t* Data;
			uint32_t Size;
		};

		// The chunks inside [Begin, End), each checked to lie inside it.
		bool ReadChunks(const uint8_t* Begin, const uint8_t* End, std::vector<Chunk>& Out, std::string& Error)
		{
			const uint8_t* P = Begin;
			while (P < End)
			{
				// Comparing the remaining length, rather than advancing P first, keeps the pointer
				// inside the buffer.
				if (End - P < 8) return Error = "a chunk header is cut short", false;
				const uint32_t Size = ReadU32(P + 4);
				if (Size > static_cast<size_t>(End - P - 8)) return Error = "a chunk is larger than what holds it", false;
				Out.push_back({P, P + 8, Size});
				P += 8 + static_cast<size_t>(Size);
				// The pad byte of an odd chunk may be missing at the very end.
				if ((Size & 1) && P < End) ++P;
			}
			return true;
		}

		const Chunk* FindList(const std::vector<Chunk>& Chunks, const char* Type)
		{
			// The size check makes the type readable, and lets callers start on the inner chunks
			// at Data + 4.
			for (const Chunk& C : Chunks)
				if (IsTag(C.Id, "LIST") && C.Size >= 4 && IsTag(C.Data, Type)) return &C;
			return nullptr;
		}
		const Chunk* FindChunk(const std::vector<Chunk>& Chunks, const char* Id)
		{
			for (const Chunk& C : Chunks)
				if (IsTag(C.Id, Id)) return &C;
			return nullptr;
		}
	}

	// Out is reset first and filled along the way, so after a false result it may hold part of a
	// movie; Error then says why.
	bool ReadAvi(const uint8_t* Data, size_t Size, AviMovie& Out, std::string& Error)
	{
		Out = AviMovie();
		if (!Data || Size < 12 || !IsTag(Data, "RIFF") || !IsTag(Data + 8, "AVI ")) return Error = "not an AVI file", false;
		const uint32_t RiffSize = ReadU32(Data + 4);
		// The stated size counts from byte 8, so a 100-byte file may state at most 92. Bytes
		// beyond the stated size are ignored.
		if (RiffSize < 4 || RiffSize > Size - 8) return Error = "the file is shorter than its RIFF size", false;
		std::vector<Chunk> Top;
		if (!ReadChunks(Data + 12, Data + 8 + RiffSize, Top, Error)) return false;

		const Chunk* Hdrl = FindList(Top, "hdrl");
		const Chunk* Movi = FindList(Top, "movi");
		if (!Hdrl || !Movi) return Error = "the header or the frame list is missing", false;
		std::vector<Chunk> Headers;
		if (!ReadChunks(Hdrl->Data + 4, Hdrl->Data + Hdrl->Size, Headers, Error)) return false;
		const Chunk* Avih = FindChunk(Headers, "avih");
		const Chunk* Strl = FindList(Headers, "strl");
		if (!Avih || Avih->Size < 56 || !Strl) return Error = "the main or the stream header is missing", false;
		Out.MicroSecondsPerFrame = ReadU32(Avih->Data);
		std::vector<Chunk> StreamChunks;
		if (!ReadChunks(Strl->Data + 4, Strl->Data + Strl->Size, StreamChunks, Error)) return false;
		const Chunk* Strh = FindChunk(StreamChunks, "strh");
		const Chunk* Strf = FindChunk(StreamChunks, "strf");
		// These minimum sizes cover the fixed offsets read below, which end at byte 56 of the
		// stream header and byte 40 of the format.
		if (!Strh || Strh->Size < 56 || !Strf || Strf->Size < 40) return Error = "the stream header or format is cut short", false;

		const uint8_t* S = Strh->Data;
		AviStreamHeader& H = Out.Stream;
		std::memcpy(H.Type, S, 4);
		std::memcpy(H.Handler, S + 4, 4);
		H.Flags = ReadU32(S + 8);
		H.Priority = ReadU16(S + 12);
		H.Language = ReadU16(S + 14);
		H.InitialFrames = ReadU32(S + 16);
		H.Scale = ReadU32(S + 20);
		H.Rate = ReadU32(S + 24);
		H.Start = ReadU32(S + 28);
		H.Length = ReadU32(S + 32);
		H.SuggestedBufferSize = ReadU32(S + 36);
		H.Quality = static_cast<int32_t>(ReadU32(S + 40));
		H.SampleSize = ReadU32(S + 44);
		// Going through int16_t restores the sign: 0xFFFF reads as -1, not 65535.
		H.FrameLeft = static_cast<int16_t>(ReadU16(S + 48));
		H.FrameTop = static_cast<int16_t>(ReadU16(S + 50));
		H.FrameRight = static_cast<int16_t>(ReadU16(S + 52));
		H.FrameBottom = static_cast<int16_t>(ReadU16(S + 54));
		if (std::memcmp(H.Type, "vids", 4) != 0) return Error = "the stream is not video", false;
		if (const Chunk* Strn = FindChunk(StreamChunks, "strn"))
		{
			const char* N = reinterpret_cast<const char*>(Strn->Data);
			// Stops at the first zero or at the end of the chunk, so a name without a terminator
			// is accepted.
			H.Name.assign(N, strnlen(N, Strn->Size));
		}

		const uint8_t* F = Strf->Data;
		AviBitmapHeader& B = Out.Format;
		if (ReadU32(F) < 40) return Error = "the frame format is cut short", false;
		B.Width = static_cast<int32_t>(ReadU32(F + 4));
		B.Height = static_cast<int32_t>(ReadU32(F + 8));
		B.Planes = ReadU16(F + 12);
		B.BitCount = ReadU16(F + 14);
		B.Compression = ReadU32(F + 16);
		B.SizeImage = ReadU32(F + 20);
		B.XPelsPerMeter = static_cast<int32_t>(ReadU32(F + 24));
		B.YPelsPerMeter = static_cast<int32_t>(ReadU32(F + 28));
		B.ClrUsed = ReadU32(F + 32);
		B.ClrImportant = ReadU32(F + 36);
		if (B.Width <= 0 || B.Height <= 0 || B.Width > MaxDimension || B.Height > MaxDimension)
			return Error = "the frame size is out of range", false;
		if (B.BitCount != 32 || B.Compression != 0 || B.Planes != 1) return Error = "the frames are not uncompressed 32-bit pictures", false;
		const uint64_t FrameBytes = static_cast<uint64_t>(B.Width) * static_cast<uint64_t>(B.Height) * 4u;

		std::vector<Chunk> Frames;
		if (!ReadChunks(Movi->Data + 4, Movi->Data + Movi->Size, Frames, Error)) return false;
		for (const Chunk& C : Frames)
		{
			// Other chunks in the list are skipped; the index and the stated frame counts are not
			// consulted.
			if (!IsTag(C.Id, "00db") && !IsTag(C.Id, "00dc")) continue;
			if (C.Size != FrameBytes) return Error = "a frame's size is not the format's", false;
			Out.Frames.emplace_back(C.Data, C.Data + C.Size);
		}
		return true;
	}
}
