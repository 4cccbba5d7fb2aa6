// The voice frames that co-operative partners send each other: one Opus
// packet of 20 ms of speech per datagram, numbered by its sender, and closed
// by a CRC-32 so that a damaged datagram is refused before anything decodes
// or plays it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat
{
	namespace voice
	{
		constexpr uint32_t FrameMagic = 0x46564847;  // "GHVF"
		constexpr uint8_t FrameVersion = 1;
		// 20 ms at 48 kHz, mono.
		constexpr int SampleRate = 48000;
		constexpr int FrameSamples = 960;
		// The largest packet Opus makes for one frame.
		constexpr uint16_t MaxPayload = 1275;
		// magic, version, flags, sender, sequence, payload length.
		constexpr size_t HeaderBytes = 4 + 1 + 1 + 4 + 4 + 2;
		constexpr size_t TrailerBytes = 4;
		constexpr size_t MaxFrameBytes = HeaderBytes + MaxPayload + TrailerBytes;

		struct Frame
		{
			uint32_t Sender = 0;
			uint32_t Sequence = 0;
			uint16_t Length = 0;
			uint8_t Payload[MaxPayload] = {};
		};

		enum class FrameError
		{
			None,
			TooShort,
			BadMagic,
			BadVersion,
			BadFlags,
			BadLength,
			BadChecksum,
		};
		const char* DescribeFrameError(FrameError Error);

		// The datagram's size; 0 when the frame does not fit Out or its
		// payload is longer than MaxPayload.
		size_t WriteFrame(const Frame& In, uint8_t* Out, size_t Capacity);
		// Out is changed only when the datagram is a whole, undamaged frame.
		FrameError ReadFrame(const uint8_t* Data, size_t Size, Frame& Out);
	}
}
