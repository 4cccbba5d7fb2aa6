/*
 * Passes 16-bit PCM straight from the byte source to the caller, converting between frames and
 * bytes by a shift, and builds the decoder for a coding type. The factory applies owner and format
 * before handing the tool out, so Holder is written on success and left untouched when -1 is
 * returned.
 */
#include "TDecoder.h"

#include "TAdpcm.h"
#include "TImaAdpcm.h"
#include "TOggVorbis.h"
#include "sound/SndCore.h"
#include "sound/SndMath.h"

int32_t TPcmDecoder::SetFormat(const SndFormat& Format)
{
	if (!CTool::SetFormat(Format) || Format.Bits != 16)
		return 0;
	m_ulChannels = Format.Channels;
	return 1;
}

void TPcmDecoder::SetPosition(SndReal Seconds)
{
	if (!m_pInput)
		return;
	const uint32_t Frames = static_cast<uint32_t>(SND_fn_rMulRealRealSnd(Seconds, static_cast<SndReal>(m_Format.Rate)));
	// Shifting by the channel count equals multiplying by the frame size for one or two 16-bit
	// channels: 100 frames are 200 bytes in mono, 400 in stereo.
	m_pInput->SetPosByte(Frames << m_ulChannels);
}

SndReal TPcmDecoder::GetPosition()
{
	if (m_lState == SND_TOOL_STATE_FINISHED)
		return SND_C_REAL_FINISHED;
	if (!m_pInput || m_Format.Rate == 0)
		return SND_C_REAL_UNKNOWN;
	const SndReal Bytes = m_pInput->GetPosByte();
	// A negative position is a marker, not a byte count, so it goes up unscaled.
	if (Bytes < 0)
		return Bytes;
	return SND_fn_rDivRealRealSnd(Bytes >> m_ulChannels, static_cast<SndReal>(m_Format.Rate));
}

int32_t TPcmDecoder::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_pInput || m_ulChannels == 0)
		return SND_TOOL_ERROR;
	const uint32_t Ask = Request.Count << m_ulChannels;
	uint32_t Got = 0;
	const int32_t Status = m_pInput->ReadBytes({Ask, Request.Buffer}, Got, this);
	// Bytes of an incomplete last frame are not counted: 7 bytes in stereo give 1 frame.
	OutCount = (Got > Ask ? Ask : Got) >> m_ulChannels;
	return Status;
}

int32_t SndDecoderTypeOf(uint32_t DataFormat)
{
	switch (DataFormat)
	{
	case SND_C_DATA_PCM:
		return SND_DECODER_PCM;
	case SND_C_DATA_IMA_ADPCM:
		return SND_DECODER_IMA_ADPCM;
	case SND_C_DATA_OGG_VORBIS:
		return SND_DECODER_VORBIS;
	default:
		return 0;
	}
}

int32_t Create_TDecoder(CTool** Holder, const SndFormat& Format, int32_t Type, SndResource* Owner)
{
	CTool* Decoder = nullptr;
	switch (Type)
	{
	case SND_DECODER_PCM:
		Decoder = new TPcmDecoder;
		break;
	case SND_DECODER_OLD_ADPCM:
		Decoder = new TAdpcm;
		break;
	case SND_DECODER_IMA_ADPCM:
		Decoder = new TImaAdpcm;
		break;
	case SND_DECODER_VORBIS:
		Decoder = new TOggVorbis;
		break;
	default:
		SND_fn_vDisplayError(SND_ERR_RESOURCE_TYPE, "Create_TDecoder : Invalid decoder type");
		return -1;
	}
	if (!Decoder)
		return -1;
	Decoder->m_pOwner = Owner;
	bool Ok = Decoder->SetFormat(Format) != 0;
	// The input buffer is sized from the channel count, so this has to follow SetFormat.
	if (Ok && Type == SND_DECODER_IMA_ADPCM)
		Ok = static_cast<TImaAdpcm*>(Decoder)->AllocateInput();
	if (!Ok)
	{
		delete Decoder;
		return -1;
	}
	*Holder = Decoder;
	return 0;
}
