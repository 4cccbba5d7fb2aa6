/*
 * Turns a byte source holding an Ogg Vorbis stream into interleaved PCM, one request at a time.
 * Process first runs ReadHeaders until the three Vorbis headers are in, then drains decoded
 * samples, decodes the next packet, takes the next page, and pulls more bytes through ReadInput
 * only when all of that has run dry. The source may starve at any read, so progress is kept in the
 * members and the next call resumes from there. ClearLibraries relies on the started flags to know
 * which library structures exist.
 */
#include "TOggVorbis.h"

#include "SndArith.h"
#include "sound/SndCore.h"
#include "sound/SndMath.h"

#include <cstdio>

namespace
{
constexpr uint32_t SND_C_OGG_READ = 512;
}

int16_t SND_fn_wVorbisSampleToPcm(float Sample)
{
	// Decoded samples can lie beyond full scale, so the value is clamped instead of wrapping: 1.5
	// scales to about 49150 and becomes 32767, while -1.0 gives -32767.
	const int32_t V = appTruncToInt(static_cast<double>(Sample) * 32767.0);
	return static_cast<int16_t>(V > 32767 ? 32767 : (V < -32768 ? -32768 : V));
}

TOggVorbis::~TOggVorbis() { ClearLibraries(); }

void TOggVorbis::ClearLibraries()
{
	// Teardown runs against the order of setup, since the synthesis state refers to m_Info. Each
	// flag covers one setup step, so a half-finished start is undone correctly and a second call
	// does nothing.
	if (m_bSynthesisStarted)
	{
		vorbis_block_clear(&m_Block);
		vorbis_dsp_clear(&m_Dsp);
	}
	if (m_bStreamStarted)
	{
		ogg_stream_clear(&m_Stream);
		vorbis_comment_clear(&m_Comment);
		vorbis_info_clear(&m_Info);
	}
	if (m_bHeaderStarted || m_bHeadersDone)
		ogg_sync_clear(&m_Sync);
	m_bSynthesisStarted = m_bStreamStarted = m_bHeaderStarted = m_bHeadersDone = false;
}

void TOggVorbis::ResetState()
{
	ClearLibraries();
	CTool::ResetState();
	CSingleInputTool::DisconnectInput(0);
	m_lHeaderPackets = 0;
	// 0 means no near mark has come from the source, 1 that one is waiting to be passed on, 2 that
	// it was passed on or is no longer due.
	m_lEndFlag = 0;
	// 0 while the source still delivers, 1 once it has ended but buffered pages may remain, 2 when
	// those are used up too.
	m_lStage = 0;
	m_ulDelivered = 0;
	m_ulConsumed = 0;
}

void TOggVorbis::SetPosition(SndReal)
{
	if (m_pInput)
		m_pInput->SetPosByte(0);
}

SndReal TOggVorbis::GetPosition()
{
	if (m_lState == SND_TOOL_STATE_FINISHED)
		return SND_C_REAL_FINISHED;
	if (m_Format.Rate == 0)
		return SND_C_REAL_UNKNOWN;
	// Delivered counts frames, not single samples: 22050 frames at a rate of 44100 are half a
	// second whatever the channel count.
	return SND_fn_rDivRealRealSnd(static_cast<SndReal>(m_ulDelivered), static_cast<SndReal>(m_Format.Rate));
}

void TOggVorbis::Fail(const char* Text)
{
	// A null text ends the tool without a message.
	if (Text)
		SND_fn_vDisplayError(SND_ERR_READ_FILE, Text);
	m_lState = SND_TOOL_STATE_FINISHED;
}

TOggVorbis::ReadResult TOggVorbis::ReadInput(uint32_t& Got)
{
	Got = 0;
	if (!m_pInput)
		return READ_ERROR;
	char* Buffer = ogg_sync_buffer(&m_Sync, SND_C_OGG_READ);
	if (!Buffer)
		return READ_ERROR;
	const int32_t Status = m_pInput->ReadBytes({SND_C_OGG_READ, Buffer}, Got, this);
	// A source reporting more than it was asked for must not make libogg count bytes beyond the
	// requested buffer.
	Got = Got > SND_C_OGG_READ ? SND_C_OGG_READ : Got;
	switch (Status)
	{
	case SND_TOOL_STARVED:
		// A starved source may still have handed over some bytes; they are committed so that the
		// next call finds them.
		ogg_sync_wrote(&m_Sync, static_cast<long>(Got));
		m_ulConsumed += Got;
		return READ_STARVED;
	case SND_TOOL_DATA:
		// A source that answers "data" without any keeps the decoder from spinning.
		if (Got == 0)
			return READ_STARVED;
		break;
	case SND_TOOL_SEGMENT_NEAR:
		m_lEndFlag = 1;
		break;
	case SND_TOOL_SEGMENT_END:
	case SND_TOOL_FINISHED:
		// A near mark still waiting (1) is kept, so Process can report it before the end. The
		// bytes of this last read are still committed below.
		if (m_lEndFlag == 0)
			m_lEndFlag = 2;
		m_lStage = 1;
		break;
	default:
		return READ_ERROR;
	}
	ogg_sync_wrote(&m_Sync, static_cast<long>(Got));
	m_ulConsumed += Got;
	return READ_OK;
}

int32_t TOggVorbis::ReadHeaders()
{
	if (!m_bHeaderStarted)
	{
		ogg_sync_init(&m_Sync);
		m_bHeaderStarted = true;
		m_ulDelivered = 0;
	}
	char Text[128];
	const uint32_t Id = m_pOwner ? m_pOwner->EditorId : 0;
	while (!m_bStreamStarted)
	{
		if (ogg_sync_pageout(&m_Sync, &m_Page) == 1)
		{
			ogg_stream_init(&m_Stream, ogg_page_serialno(&m_Page));
			vorbis_info_init(&m_Info);
			vorbis_comment_init(&m_Comment);
			// Set before the checks below, so that ClearLibraries also frees these structures when
			// one of them fails.
			m_bStreamStarted = true;
			if (ogg_stream_pagein(&m_Stream, &m_Page) < 0)
				return Fail("Error reading first page of Ogg bitstream data."), -1;
			if (ogg_stream_packetout(&m_Stream, &m_Packet) != 1)
				return Fail("Error reading initial header packet."), -1;
			if (vorbis_synthesis_headerin(&m_Info, &m_Comment, &m_Packet) < 0)
				return Fail("This Ogg bitstream does not contain Vorbis audio data."), -1;
			m_lHeaderPackets = 1;
			break;
		}
		// The first page is small: a whole read without one is no Ogg stream.
		if (m_ulConsumed >= SND_C_OGG_READ)
			return Fail("Input does not appear to be an Ogg bitstream."), -1;
		if (m_lStage == 1)
			return Fail(nullptr), -1;
		uint32_t Got = 0;
		const ReadResult R = ReadInput(Got);
		if (R == READ_STARVED)
			return 0;
		if (R == READ_ERROR)
			return Fail(nullptr), -1;
	}
	while (m_lHeaderPackets < 3)
	{
		// Packets come first, then pages, then new bytes: the two remaining headers may share one
		// page or spread over several.
		const int Result = ogg_stream_packetout(&m_Stream, &m_Packet);
		if (Result == 1)
		{
			if (vorbis_synthesis_headerin(&m_Info, &m_Comment, &m_Packet) < 0)
			{
				std::snprintf(Text, sizeof(Text), "Corrupt secondary header in OggVorbis resource 0x%x.", Id);
				return Fail(Text), -1;
			}
			++m_lHeaderPackets;
			continue;
		}
		if (Result < 0)
		{
			std::snprintf(Text, sizeof(Text), "Corrupt secondary header in OggVorbis resource 0x%x.", Id);
			return Fail(Text), -1;
		}
		if (ogg_sync_pageout(&m_Sync, &m_Page) == 1)
		{
			ogg_stream_pagein(&m_Stream, &m_Page);
			continue;
		}
		uint32_t Got = 0;
		// After the source has ended nothing is read and Got stays 0, which leads to the
		// end-of-file failure below.
		const ReadResult R = m_lStage == 1 ? READ_OK : ReadInput(Got);
		if (R == READ_STARVED)
			return 0;
		if (R == READ_ERROR)
			return Fail(nullptr), -1;
		if (Got == 0)
			return Fail("End of file before finding all Vorbis headers!"), -1;
	}
	// The file decides how many samples a frame has; it must be what this tool writes.
	if (m_Info.channels != static_cast<int>(m_Format.Channels))
	{
		std::snprintf(Text, sizeof(Text), "OggVorbis resource 0x%x has %d channels where %u are played.", Id,
			m_Info.channels, m_Format.Channels);
		return Fail(Text), -1;
	}
	if (vorbis_synthesis_init(&m_Dsp, &m_Info) != 0)
		return Fail("This Ogg bitstream does not contain Vorbis audio data."), -1;
	vorbis_block_init(&m_Dsp, &m_Block);
	m_bSynthesisStarted = true;
	m_lState = SND_TOOL_RUNNING;
	m_bHeadersDone = true;
	return 1;
}

void TOggVorbis::Drain(int16_t* Out, uint32_t Wanted, uint32_t& Written)
{
	float** Pcm = nullptr;
	int Offered;
	while (Written < Wanted && (Offered = vorbis_synthesis_pcmout(&m_Dsp, &Pcm)) > 0)
	{
		// With 100 frames wanted, 80 written and 64 offered, M is 20; the other 44 stay in
		// libvorbis for the next call.
		const uint32_t M = Wanted - Written < static_cast<uint32_t>(Offered) ? Wanted - Written : static_cast<uint32_t>(Offered);
		const uint32_t Channels = m_Format.Channels;
		// libvorbis keeps one array per channel, the output interleaves them: frame 5 of channel 1
		// in stereo lands at index 11.
		for (uint32_t c = 0; c < Channels; ++c)
			for (uint32_t i = 0; i < M; ++i)
				Out[(Written + i) * Channels + c] = SND_fn_wVorbisSampleToPcm(Pcm[c][i]);
		// Without this libvorbis would offer the same frames again.
		vorbis_synthesis_read(&m_Dsp, static_cast<int>(M));
		Written += M;
		m_ulDelivered += M;
	}
}

int32_t TOggVorbis::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_bHeadersDone)
	{
		const int32_t Headers = ReadHeaders();
		if (Headers < 0)
			return SND_TOOL_ERROR;
		if (Headers == 0)
			return SND_TOOL_STARVED;
	}
	int16_t* Out = static_cast<int16_t*>(Request.Buffer);
	const uint32_t Wanted = Request.Count;
	uint32_t Written = 0;
	auto Full = [&]() -> int32_t {
		OutCount = Written;
		// The near mark goes up once, together with a completely filled request.
		if (m_lEndFlag == 1)
		{
			m_lEndFlag = 2;
			return SND_TOOL_SEGMENT_NEAR;
		}
		return SND_TOOL_DATA;
	};
	// Frames left over from the previous request go out before any new packet is decoded.
	Drain(Out, Wanted, Written);
	if (Written == Wanted)
		return Full();
	const uint32_t Id = m_pOwner ? m_pOwner->EditorId : 0;
	while (m_lStage != 2)
	{
		while (ogg_stream_packetout(&m_Stream, &m_Packet) == 1)
		{
			// A packet that cannot be decoded is skipped and playback goes on with the next one.
			if (vorbis_synthesis(&m_Block, &m_Packet) == 0)
				vorbis_synthesis_blockin(&m_Dsp, &m_Block);
			Drain(Out, Wanted, Written);
			if (Written == Wanted)
				return Full();
		}
		const int Page = ogg_sync_pageout(&m_Sync, &m_Page);
		// libogg has skipped bytes to find a page again; this is reported but does not end the
		// stream.
		if (Page < 0)
		{
			char Text[128];
			std::snprintf(Text, sizeof(Text), "Corrupt or missing data in OggVorbis bitstream (resource 0x%x).", Id);
			SND_fn_vDisplayError(SND_ERR_READ_FILE, Text);
			continue;
		}
		if (Page == 1)
		{
			ogg_stream_pagein(&m_Stream, &m_Page);
			continue;
		}
		if (m_lStage == 1)
			break;
		uint32_t Got = 0;
		const ReadResult R = ReadInput(Got);
		if (R == READ_STARVED)
		{
			OutCount = Written;
			return SND_TOOL_STARVED;
		}
		if (R == READ_ERROR)
		{
			OutCount = Written;
			m_lState = SND_TOOL_STATE_FINISHED;
			return SND_TOOL_ERROR;
		}
	}
	// Later calls now skip the loop and answer segment end again. OutCount may be less than was
	// asked for.
	m_lStage = 2;
	OutCount = Written;
	return SND_TOOL_SEGMENT_END;
}
