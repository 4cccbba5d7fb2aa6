/*
 * Runs a user stream as a voice: the event tool pulls from the chain's fader, and the chain's
 * decoder pulls from the user source. The source's segment answers come back as event callbacks
 * that move the stream state from idle to near reset to reset, and to idle again once the end is
 * heard. The source outlives each reset, so buffers queued behind a marker are kept.
 */
#include "CUserStreamVoice.h"

#include "CVoiceChain.h"
#include "TDecoder.h"
#include "managers/CSoundManager.h"

#include "sound/SndMicro.h"

int32_t CreateUserStreamVoice(CVoice** Holder, uint32_t DecoderType, const SndFormat& StreamFormat,
	const SndFormat& OutputFormat, const SndUserStreamSettings& Settings, intptr_t Stream)
{
	if (!Holder)
		return -1;
	if (DecoderType != SND_DECODER_PCM && DecoderType != SND_DECODER_IMA_ADPCM && DecoderType != SND_DECODER_VORBIS)
		return -1;
	CUserStreamVoice* V = new CUserStreamVoice;
	if (!V)
		return -1;
	// The voice carries its own sample resource, because the chain and the parameter conversion
	// each take one. Its address serves as the owner, so it must live as long as the voice's
	// tools.
	V->m_Resource.Type = TYPE_SAMPLE;
	V->m_Resource.Sample.Rate = StreamFormat.Rate;
	V->m_Resource.Sample.Channels = StreamFormat.Channels;
	V->m_Resource.Sample.Bits = StreamFormat.Bits;
	V->m_Resource.Sample.ToolMixing = 1;
	V->m_ulDecoderType = DecoderType;
	V->m_StreamFormat = {SND_FORMAT_PCM_FRAMES, StreamFormat.Bits, StreamFormat.Channels, StreamFormat.Rate};
	V->m_lSourceKind = Settings.Kind;
	V->m_pOwner = &V->m_Resource;
	// SetFormat comes first because Open builds the event tool and the chain from m_Format.
	if (!V->SetFormat(OutputFormat) || !V->Open(Settings, Stream))
	{
		delete V;
		return -1;
	}
	*Holder = V;
	return 0;
}

int32_t CUserStreamVoice::Open(const SndUserStreamSettings& Settings, intptr_t Stream)
{
	m_pEvents = SndCreateEventTool(m_Format, reinterpret_cast<intptr_t>(this), OnNearEnd, OnEnd);
	if (!m_pEvents)
		return 0;
	m_pEvents->SetEndHeardCallback(OnEndHeard, reinterpret_cast<intptr_t>(this));
	m_pfnUser = Settings.UserCallback;
	m_lUserData = Settings.UserData;
	// The chain is only tried once the source exists; whatever was made before a failure is given
	// back by ReleaseParts below.
	bool Ok = CreateUserSource(&m_pSource, m_StreamFormat, Settings, Stream) == 0 &&
		CreateVoiceChain(&m_pChain, m_StreamFormat, m_Format, m_ulDecoderType, &m_Resource) == 0;
	if (Ok)
	{
		m_lChainInput = m_pChain->ConnectSource(m_pSource);
		Ok = m_lChainInput >= 0;
	}
	if (Ok)
	{
		m_lEventInput = m_pEvents->ConnectInput(m_pChain->GetOutput());
		Ok = m_lEventInput >= 0;
	}
	if (!Ok)
		ReleaseParts();
	return Ok ? 1 : 0;
}

CUserStreamVoice::~CUserStreamVoice() { ReleaseParts(); }

// Takes the graph apart from the output end, and unhooks the source from the decoder before
// releasing it. After a failed Open this runs again from the destructor, so the input number is
// cleared here.
void CUserStreamVoice::ReleaseParts()
{
	SndReleaseEventTool(m_pEvents, m_lEventInput);
	if (m_pChain && m_lChainInput >= 0)
		m_pChain->DisconnectSource(m_lChainInput);
	m_lChainInput = -1;
	SndReleaseInto(m_pSource);
	ReleaseVoiceChain(&m_pChain);
}

void CUserStreamVoice::OnNearEnd(intptr_t Argument)
{
	reinterpret_cast<CUserStreamVoice*>(Argument)->m_lStreamState = SND_USER_STREAM_NEAR_RESET;
}

void CUserStreamVoice::OnEnd(intptr_t Argument)
{
	CUserStreamVoice* V = reinterpret_cast<CUserStreamVoice*>(Argument);
	V->m_lStreamState = SND_USER_STREAM_RESET;
	if (!V->m_pChain || !V->m_pSource)
		return;
	// The data that follows is a new stream: the decoder starts afresh.
	if (V->m_lChainInput >= 0)
		V->m_pChain->DisconnectSource(V->m_lChainInput);
	V->m_lChainInput = -1;
	// The reset unlinks and clears the tools, and the init links them again. With formats and
	// decoder type unchanged, a successful restart keeps the same fader, so the event tool's link
	// to it still holds.
	if (V->m_pChain->ResetVoiceChain(V->m_StreamFormat, V->m_Format, V->m_ulDecoderType, &V->m_Resource) &&
		V->m_pChain->InitVoiceChain(V->m_StreamFormat, V->m_Format, V->m_ulDecoderType, &V->m_Resource))
		V->m_lChainInput = V->m_pChain->ConnectSource(V->m_pSource);
}

void CUserStreamVoice::OnEndHeard(intptr_t Argument)
{
	CUserStreamVoice* V = reinterpret_cast<CUserStreamVoice*>(Argument);
	// Until this call the source is in phase 2 and ignores further markers. The user function is
	// called last, when source and state are ready for the next piece.
	if (V->m_pSource)
		V->m_pSource->ClearReset();
	V->m_lStreamState = SND_USER_STREAM_IDLE;
	if (V->m_pfnUser)
		V->m_pfnUser(V->m_lUserData);
}

void CUserStreamVoice::Pause()
{
	if (m_pEvents)
		m_pEvents->Pause();
	if (m_pChain)
		m_pChain->Pause();
	if (m_pSource)
		m_pSource->m_lState = SND_TOOL_STATE_PAUSED;
}

void CUserStreamVoice::Resume()
{
	// The source is set running before the tools that read it; while paused it answers reads with
	// PAUSED and no bytes.
	if (m_pSource)
		m_pSource->m_lState = SND_TOOL_RUNNING;
	if (m_pChain)
		m_pChain->Resume();
	if (m_pEvents)
		m_pEvents->Resume();
}

SndReal CUserStreamVoice::GetPosition() { return m_pEvents ? m_pEvents->GetPosition() : SND_C_REAL_UNKNOWN; }

void CUserStreamVoice::SetParams(const SndParameters& Params)
{
	SndPrivParameters Private = {};
	SND_fn_vBestConvertionForSndParToPrivSndPar(&Params, &Private, SND_fn_rGetSoundManager().GetConversionMode(),
		&m_Resource);
	if (m_pChain)
		m_pChain->SetChainParams(Private);
}

int32_t CUserStreamVoice::PushBuffer(const SndUserBuffer& Buffer, intptr_t Value, bool ResetAfter)
{
	// Only a push source takes buffers; the empty and callback kinds answer -1 from the base
	// class.
	return m_pSource ? m_pSource->PushBuffer(Buffer, Value, ResetAfter) : -1;
}

int32_t CUserStreamVoice::PushReset() { return m_pSource ? m_pSource->PushReset() : -1; }

void CUserStreamVoice::FlushBuffers()
{
	if (m_pSource)
		m_pSource->FlushBuffers();
}
