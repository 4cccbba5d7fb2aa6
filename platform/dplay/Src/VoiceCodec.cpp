/*
 * Converts blocks of FrameSamples mono 16-bit samples to Opus payloads and back, and synthesises a
 * voiced tone to use as input. Encoder and Decoder each own one Opus state for their lifetime; if
 * its creation fails, the pointer stays null and calls return false. Opus predicts from earlier
 * frames, so one object serves one stream, called in playing order.
 */
#include "platform/dplay/VoiceCodec.h"

#include <opus.h>

#include <cmath>

namespace plat
{
	namespace voice
	{
		Encoder::Encoder()
		{
			int Error = OPUS_OK;
			State = opus_encoder_create(SampleRate, 1, OPUS_APPLICATION_VOIP, &Error);
			if (Error != OPUS_OK) State = nullptr;
		}

		Encoder::~Encoder()
		{
			if (State) opus_encoder_destroy(State);
		}

		bool Encoder::Encode(const int16_t* Samples, Frame& Out)
		{
			if (!State) return false;
			const opus_int32 Bytes = opus_encode(State, Samples, FrameSamples, Out.Payload, MaxPayload);
			if (Bytes < 0) return false;
			Out.Length = static_cast<uint16_t>(Bytes);
			return true;
		}

		Decoder::Decoder()
		{
			int Error = OPUS_OK;
			State = opus_decoder_create(SampleRate, 1, &Error);
			if (Error != OPUS_OK) State = nullptr;
		}

		Decoder::~Decoder()
		{
			if (State) opus_decoder_destroy(State);
		}

		bool Decoder::Decode(const Frame& In, bool Lost, int16_t* Samples)
		{
			if (!State || In.Length > MaxPayload) return false;
			// A null pointer asks Opus to conceal one frame from its history; an empty payload
			// takes the same path as Lost.
			const unsigned char* Data = Lost || In.Length == 0 ? nullptr : In.Payload;
			const int Got = opus_decode(State, Data, Data ? In.Length : 0, Samples, FrameSamples, 0);
			return Got == FrameSamples;
		}

		SyntheticCapture::SyntheticCapture(uint32_t Seed)
			: Phase((Seed % 628) / 100.0)
			, Pitch(120.0 + Seed % 80)
		{
		}

		void SyntheticCapture::Capture(int16_t* Samples)
		{
			const double TwoPi = 6.283185307179586;
			for (int i = 0; i < FrameSamples; ++i)
			{
				const double Glide = Pitch * (1.0 + 0.1 * std::sin(TwoPi * (FrameCount * FrameSamples + i) / SampleRate));
				Phase += TwoPi * Glide / SampleRate;
				// Dropping a whole turn leaves all three sines continuous, because their multiples
				// of Phase are integers.
				if (Phase > TwoPi) Phase -= TwoPi;
				const double V = 0.5 * std::sin(Phase) + 0.25 * std::sin(2 * Phase) + 0.125 * std::sin(3 * Phase);
				// The weights sum to 0.875, so the peak is at most 10500 and fits int16_t.
				Samples[i] = static_cast<int16_t>(V * 12000.0);
			}
			++FrameCount;
		}
	}
}
