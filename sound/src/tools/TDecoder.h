// Decoders: tools that turn a byte source into 16-bit PCM frames, and the
// factory that makes one by coding type.
#pragma once

#include "CTool.h"

enum SndDecoderType : int32_t
{
	SND_DECODER_PCM = 1,
	SND_DECODER_OLD_ADPCM = 2,
	SND_DECODER_IMA_ADPCM = 3,
	SND_DECODER_VORBIS = 4,
};

// Base of the decoders: one byte-source input.
class TDecoder : public CSingleInputTool
{
public:
	int32_t AcceptsInputFormat(const SndFormat& Format) override { return Format.FormatTag == SND_FORMAT_RAW_BYTES; }
};

// 16-bit little-endian interleaved PCM without header, passed through.
class TPcmDecoder : public TDecoder
{
public:
	int32_t SetFormat(const SndFormat& Format) override;
	void SetPosition(SndReal Seconds) override;
	SndReal GetPosition() override;
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

private:
	uint32_t m_ulChannels = 0;
};

// The decoder type of a sample's data format; 0 for a format no decoder reads.
int32_t SndDecoderTypeOf(uint32_t DataFormat);

int32_t Create_TDecoder(CTool** Holder, const SndFormat& Format, int32_t Type, SndResource* Owner);
