// IMA ADPCM decoder over a byte source: a 28-byte header, ten raw frames,
// then four-bit codes (mono: two per byte, high nibble first; stereo: one
// frame per byte, left in the high nibble) and an optional trailing sample.
#pragma once

#include "TDecoder.h"

constexpr uint32_t SND_C_IMA_HEADER_BYTES = 28;
constexpr uint32_t SND_C_IMA_RAW_FRAMES = 10;

struct SndImaChannel
{
	int16_t Predictor;
	uint8_t Index;
};

// One code decoded against a channel's state; the new sample.
int16_t SND_fn_wImaDecodeNibble(SndImaChannel& Channel, uint8_t Nibble);

class TImaAdpcm : public TDecoder
{
public:
	~TImaAdpcm() override;

	int32_t SetFormat(const SndFormat& Format) override;
	void SetPosition(SndReal) override {}
	SndReal GetPosition() override;
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;
	void ResetState() override;
	bool AllocateInput();

private:
	bool GrowInput(uint32_t Bytes);
	bool ReadHeader(const uint8_t* Header);
	void DecodeByte(uint8_t Byte, int16_t*& Out, uint32_t& Written, bool KeepSecond);

	uint32_t m_ulChannels = 0;
	uint32_t m_ulDelivered = 0;
	uint32_t m_ulRawLeft = SND_C_IMA_RAW_FRAMES;
	uint32_t m_ulBufferBytes = 0;
	uint8_t* m_pBuffer = nullptr;
	SndImaChannel m_Left = {};
	SndImaChannel m_Right = {};
	bool m_bStereo = false;
	uint8_t m_Header[SND_C_IMA_HEADER_BYTES] = {};
	int16_t m_wPending = 0;
	bool m_bPending = false;
	bool m_bHeaderRead = false;
	bool m_bEndPending = false;
};
