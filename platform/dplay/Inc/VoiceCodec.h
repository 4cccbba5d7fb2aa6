// Speech to Opus packets and back, 20 ms of 48 kHz mono at a time, and a
// synthetic capture source that stands in for a microphone where there is
// none (the tests, a headless game).
#pragma once

#include "platform/dplay/VoiceFrame.h"

#include <cstdint>

struct OpusEncoder;
struct OpusDecoder;

namespace plat
{
	namespace voice
	{
		class Encoder
		{
		public:
			Encoder();
			~Encoder();
			Encoder(const Encoder&) = delete;
			Encoder& operator=(const Encoder&) = delete;
			bool IsReady() const { return State != nullptr; }
			// FrameSamples samples in; the packet's length in Out.Payload, false on failure.
			bool Encode(const int16_t* Samples, Frame& Out);

		private:
			OpusEncoder* State = nullptr;
		};

		class Decoder
		{
		public:
			Decoder();
			~Decoder();
			Decoder(const Decoder&) = delete;
			Decoder& operator=(const Decoder&) = delete;
			bool IsReady() const { return State != nullptr; }
			// FrameSamples samples out: the frame's speech, or for a frame
			// given up as lost, the decoder's concealment of it.
			bool Decode(const Frame& In, bool Lost, int16_t* Samples);

		private:
			OpusDecoder* State = nullptr;
		};

		// A voice-like tone: a fundamental that glides, with two harmonics,
		// from a seeded start so that every run gives the same samples.
		class SyntheticCapture
		{
		public:
			explicit SyntheticCapture(uint32_t Seed);
			void Capture(int16_t* Samples);

		private:
			double Phase;
			double Pitch;
			uint32_t FrameCount = 0;
		};
	}
}
