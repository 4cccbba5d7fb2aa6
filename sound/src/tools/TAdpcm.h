// The older block ADPCM decoder: an 8-byte prelude, a 48-byte header, then
// blocks of 4-bit (mode 1, pole-zero predictor) or 6-bit codes (integrating
// predictor) for up to six channels, with per-channel state records in front
// of every group of blocks.
#pragma once

#include "TDecoder.h"

constexpr uint32_t SND_C_ADPCM_PRELUDE_BYTES = 8;
constexpr uint32_t SND_C_ADPCM_HEADER_BYTES = 48;
constexpr uint32_t SND_C_ADPCM_RECORD_BYTES = 52;
constexpr uint32_t SND_C_ADPCM_VERSION = 8;
// Far beyond what the encoder writes; it bounds the buffers a header can ask for.
constexpr uint32_t SND_C_ADPCM_MAX_BLOCK_SAMPLES = 1u << 16;

// The header's words.
enum SndAdpcmHeaderWord : uint32_t
{
	SND_ADPCM_VERSION_WORD = 0,
	SND_ADPCM_TOTAL_BYTES = 1,
	SND_ADPCM_BLOCKS = 2,
	SND_ADPCM_LAST_BLOCK_SAMPLES = 3,
	SND_ADPCM_BLOCK_SAMPLES = 4,
	SND_ADPCM_REFRESH_BLOCKS = 5,
	SND_ADPCM_JOINT_STEREO = 7,
	SND_ADPCM_CODE_BITS = 9,
	SND_ADPCM_MODE = 10,
	SND_ADPCM_CHANNELS = 11,
	SND_ADPCM_HEADER_WORDS = 12,
};

struct SndAdpcm6State
{
	int32_t Scale;
	int32_t PrevDiff;
	int32_t PrevSample; // kept unclamped; the output is its low 16 bits
};

struct SndAdpcm4State
{
	int32_t Scale;
	int32_t A1, A2; // poles, 1/1024
	int32_t B[4]; // zeros, 1/1024
	int32_t S1, S2; // reconstructed samples
	int32_t Q[4]; // differences, newest first
	int32_t P1, P2; // partial values
};

// One code against a channel's state; the output sample.
int16_t SND_fn_wAdpcmDecode6(SndAdpcm6State& State, uint32_t Code);
int16_t SND_fn_wAdpcmDecode4(SndAdpcm4State& State, uint32_t Code);
// Unpacks Samples codes of a block of Bytes bytes into Codes; bits past the
// block read as 0.
void SND_fn_vAdpcmUnpack(const uint8_t* Block, uint32_t Bytes, uint32_t Samples, bool FourBit, uint8_t* Codes);

class TAdpcm : public TDecoder
{
public:
	~TAdpcm() override;

	// Four and six channels too, which no other tool takes.
	int32_t IsFormatSupported(const SndFormat& Format) override;
	int32_t SetFormat(const SndFormat& Format) override;
	void SetPosition(SndReal Seconds) override;
	SndReal GetPosition() override;
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;
	void ResetState() override;

private:
	struct Channel
	{
		SndAdpcm6State Six;
		SndAdpcm4State Four;
	};

	int32_t Configure(bool& Near);
	bool CheckHeader();
	void ApplySeek();
	void LoadRecords();
	void DecodeBlock(uint32_t Samples);
	uint32_t BlockBytes(uint32_t Samples) const { return Samples * m_H[SND_ADPCM_CODE_BITS] / 8 + 1; }
	void Fail(int32_t Kind, const char* Text);

	uint32_t m_H[SND_ADPCM_HEADER_WORDS] = {};
	uint32_t m_ulChannels = 0;
	uint32_t m_ulBytesPerFrame = 0;
	Channel m_States[6] = {};
	uint8_t* m_pBlock = nullptr;
	uint32_t m_ulBlockFill = 0;
	uint8_t* m_pCodes = nullptr;
	int16_t* m_pFrames = nullptr;
	uint32_t m_ulWaiting = 0;
	uint32_t m_ulWaitingAt = 0;
	uint8_t m_Records[6 * SND_C_ADPCM_RECORD_BYTES] = {};
	uint32_t m_ulRecordFill = 0;
	bool m_bConfigured = false;
	uint32_t m_ulBlock = 0;
	uint32_t m_ulGroupPos = 0;
	bool m_bSeek = false;
	uint32_t m_ulSkip = 0;
	uint32_t m_ulPosition = 0; // frames: the seek target, then advanced by what is delivered
	bool m_bEnd = false;
};
