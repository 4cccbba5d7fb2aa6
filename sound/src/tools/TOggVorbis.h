// Ogg Vorbis decoder over the system's libogg and libvorbis: reads its byte
// source 512 bytes at a time into the Ogg sync buffer and writes 16-bit frames.
#pragma once

#include "TDecoder.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

class TOggVorbis : public TDecoder
{
public:
	~TOggVorbis() override;

	void SetPosition(SndReal Seconds) override;
	SndReal GetPosition() override;
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;
	void ResetState() override;

private:
	enum ReadResult
	{
		READ_OK,
		READ_STARVED,
		READ_ERROR,
	};
	ReadResult ReadInput(uint32_t& Got);
	int32_t ReadHeaders(); // 1 done, 0 not yet (starved), -1 failed
	void Drain(int16_t* Out, uint32_t Wanted, uint32_t& Written);
	void Fail(const char* Text);
	void ClearLibraries();

	bool m_bHeadersDone = false;
	bool m_bHeaderStarted = false;
	bool m_bStreamStarted = false;
	bool m_bSynthesisStarted = false;
	int32_t m_lHeaderPackets = 0;
	int32_t m_lEndFlag = 0;
	int32_t m_lStage = 0;
	uint32_t m_ulDelivered = 0;
	uint32_t m_ulConsumed = 0;
	ogg_sync_state m_Sync = {};
	ogg_stream_state m_Stream = {};
	ogg_page m_Page = {};
	ogg_packet m_Packet = {};
	vorbis_info m_Info = {};
	vorbis_comment m_Comment = {};
	vorbis_dsp_state m_Dsp = {};
	vorbis_block m_Block = {};
};

// One decoded float sample as a 16-bit sample.
int16_t SND_fn_wVorbisSampleToPcm(float Sample);
