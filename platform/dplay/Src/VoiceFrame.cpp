/*
 * Lays a voice frame out as one datagram and validates a datagram back into a frame. Writer and
 * reader share fixed offsets: magic 0, version 4, flags 5, sender 6, sequence 10, payload length
 * 14, then payload and CRC, so a layout change must be made in both. A refused write returns 0,
 * and a refused read names the first check that failed.
 */
#include "platform/dplay/VoiceFrame.h"

#include "WireBytes.h"

#include <cstring>

namespace plat
{
	namespace voice
	{
		using wire::Crc;
		using wire::Get32;
		using wire::Put32;

		const char* DescribeFrameError(FrameError Error)
		{
			switch (Error)
			{
			case FrameError::None: return "a whole voice frame";
			case FrameError::TooShort: return "shorter than a voice frame's header and checksum";
			case FrameError::BadMagic: return "not a voice frame";
			case FrameError::BadVersion: return "a voice frame of another version";
			case FrameError::BadFlags: return "a voice frame with unknown flags";
			case FrameError::BadLength: return "a voice frame whose payload length disagrees with its size";
			case FrameError::BadChecksum: return "a damaged voice frame";
			}
			return "?";
		}

		size_t WriteFrame(const Frame& In, uint8_t* Out, size_t Capacity)
		{
			if (In.Length > MaxPayload) return 0;
			const size_t Size = HeaderBytes + In.Length + TrailerBytes;
			if (Size > Capacity) return 0;
			Put32(Out, FrameMagic);
			Out[4] = FrameVersion;
			Out[5] = 0;
			Put32(Out + 6, In.Sender);
			Put32(Out + 10, In.Sequence);
			Out[14] = static_cast<uint8_t>(In.Length);
			Out[15] = static_cast<uint8_t>(In.Length >> 8);
			std::memcpy(Out + HeaderBytes, In.Payload, In.Length);
			Put32(Out + HeaderBytes + In.Length, Crc(Out, HeaderBytes + In.Length));
			return Size;
		}

		FrameError ReadFrame(const uint8_t* Data, size_t Size, Frame& Out)
		{
			// This comes first because the checks below read fixed header offsets.
			if (!Data || Size < HeaderBytes + TrailerBytes) return FrameError::TooShort;
			if (Get32(Data) != FrameMagic) return FrameError::BadMagic;
			if (Data[4] != FrameVersion) return FrameError::BadVersion;
			if (Data[5] != 0) return FrameError::BadFlags;
			const uint16_t Length = static_cast<uint16_t>(Data[14] | (Data[15] << 8));
			// The exact size match also bounds the checksum read and the copy below: a length of
			// 60 needs HeaderBytes + 60 + TrailerBytes, neither more nor less.
			if (Length > MaxPayload || Size != HeaderBytes + Length + TrailerBytes) return FrameError::BadLength;
			if (Get32(Data + HeaderBytes + Length) != Crc(Data, HeaderBytes + Length)) return FrameError::BadChecksum;
			// Out is first touched here, after the last check, so a refused datagram leaves the
			// caller's frame unchanged.
			Out.Sender = Get32(Data + 6);
			Out.Sequence = Get32(Data + 10);
			Out.Length = Length;
			std::memcpy(Out.Payload, Data + HeaderBytes, Length);
			return FrameError::None;
		}
	}
}
