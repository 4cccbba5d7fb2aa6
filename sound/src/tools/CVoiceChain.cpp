/*
 * Builds and drives the row decoder, pitch, gain, fader, in which each tool pulls from the one
 * before it. InitVoiceChain makes or reuses the tools and links them, then ConnectSource hooks a
 * source to the decoder. To take new data, the source is disconnected, ResetVoiceChain unlinks and
 * clears the tools, and InitVoiceChain must follow before a source is connected again. Volume and
 * pan act on the gain tool, pitch on the pitch tool, fades on the fader and position on the
 * decoder.
 */
#include "CVoiceChain.h"

#include "CDynamicPitchTool.h"
#include "CFaderTool.h"
#include "CGainTool.h"
#include "TDecoder.h"
#include "managers/CSoundManager.h"
#include "sound/SndCore.h"
#include "sound/SndMath.h"

#include <initializer_list>

namespace
{
bool IsChainFormat(const SndFormat& F)
{
	return F.FormatTag == SND_FORMAT_PCM_FRAMES && F.Bits == 16 && (F.Channels == 1 || F.Channels == 2);
}

// Scales to 16 fraction bits: 0.5 becomes 32768.
SndReal FloatToReal(float Value) { return static_cast<SndReal>(Value * 65536.0f); }
} // namespace

void* CVoiceChain::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void CVoiceChain::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

CVoiceChain::~CVoiceChain() { ReleaseTools(); }

void CVoiceChain::ReleaseTools()
{
	SND_fn_vReleaseTool(m_pDecoder);
	SND_fn_vReleaseTool(m_pPitch);
	SND_fn_vReleaseTool(m_pGain);
	SND_fn_vReleaseTool(m_pFader);
	m_lFaderInput = m_lPitchInput = m_lGainInput = -1;
}

int32_t CVoiceChain::InitVoiceChain(const SndFormat& Source, const SndFormat& Output, uint32_t DecoderType,
	SndResource* Resource)
{
	if (!IsChainFormat(Source) || !IsChainFormat(Output))
		return 0;
	m_SourceFormat = Source;
	m_OutputFormat = Output;
	m_ulDecoderType = DecoderType;
	return BuildVoiceChain(Resource);
}

int32_t CVoiceChain::BuildVoiceChain(SndResource* Resource)
{
	// The pitch tool has the output's rate but the source's channels. For a mono 22050 source and
	// a stereo 44100 output, the decoder is set to mono 22050, the pitch tool to mono 44100 and
	// the gain tool to stereo 44100.
	SndFormat PitchFormat = m_OutputFormat;
	PitchFormat.Channels = m_SourceFormat.Channels;
	bool Ok = true;
	// Tools left by a reset are given the new format, and only absent ones are made. After the
	// first failure the remaining steps are skipped.
	if (m_pDecoder)
		Ok = m_pDecoder->SetFormat(m_SourceFormat) != 0;
	else
		Ok = Create_TDecoder(&m_pDecoder, m_SourceFormat, static_cast<int32_t>(m_ulDecoderType), Resource) == 0;
	if (Ok)
		Ok = m_pPitch ? m_pPitch->SetFormat(PitchFormat) != 0 : CreateDynamicPitchTool(&m_pPitch, PitchFormat) == 0;
	if (Ok)
		Ok = m_pGain ? m_pGain->SetFormat(m_OutputFormat) != 0 : CreateGainTool(&m_pGain, m_OutputFormat) == 0;
	if (Ok)
		Ok = m_pFader ? m_pFader->SetFormat(m_OutputFormat) != 0 : CreateFaderTool(&m_pFader, m_OutputFormat) == 0;
	if (Ok)
	{
		m_pPitch->m_pOwner = m_pGain->m_pOwner = m_pFader->m_pOwner = Resource;
		m_lFaderInput = m_pFader->ConnectInput(m_pGain);
		m_lGainInput = m_pGain->ConnectInput(m_pPitch);
		m_lPitchInput = m_pPitch->ConnectInput(m_pDecoder);
		// Each link must be its tool's input 0; any other number counts as a failure, which drops
		// all four tools, reused ones included.
		Ok = m_lFaderInput == 0 && m_lGainInput == 0 && m_lPitchInput == 0;
	}
	if (!Ok)
		ReleaseTools();
	return Ok ? 1 : 0;
}

// Leaves the kept tools cleared but unlinked, so a result of 1 does not yet mean a chain that can
// play.
int32_t CVoiceChain::ResetVoiceChain(const SndFormat& Source, const SndFormat& Output, uint32_t DecoderType,
	SndResource* Resource)
{
	bool Ok = true;
	if (m_pPitch && m_lPitchInput >= 0)
		Ok = m_pPitch->DisconnectInput(m_lPitchInput) != 0;
	if (Ok && m_pGain && m_lGainInput >= 0)
		Ok = m_pGain->DisconnectInput(m_lGainInput) != 0;
	if (Ok && m_pFader && m_lFaderInput >= 0)
		Ok = m_pFader->DisconnectInput(m_lFaderInput) != 0;
	m_lPitchInput = m_lGainInput = m_lFaderInput = -1;
	if (Ok)
	{
		for (CTool* Tool : {m_pDecoder, m_pPitch, m_pGain, m_pFader})
			if (Tool)
			{
				Tool->ResetState();
				Tool->m_pOwner = Resource;
			}
		// A decoder is made for one type and the pitch tool for the source's channel count, so a
		// change in either drops that tool for the next build to replace. Both tests need the old
		// values, which is why the fields are stored only at the end.
		if (DecoderType != m_ulDecoderType)
			SND_fn_vReleaseTool(m_pDecoder);
		if (Source.Channels != m_SourceFormat.Channels)
			SND_fn_vReleaseTool(m_pPitch);
		Ok = IsChainFormat(Output);
	}
	if (!Ok)
	{
		ReleaseTools();
		return 0;
	}
	m_OutputFormat = Output;
	m_SourceFormat = Source;
	m_ulDecoderType = DecoderType;
	return 1;
}

int32_t CVoiceChain::ConnectSource(CTool* Source) { return m_pDecoder ? m_pDecoder->ConnectInput(Source) : -1; }
int32_t CVoiceChain::DisconnectSource(int32_t Id) { return m_pDecoder ? m_pDecoder->DisconnectInput(Id) : 0; }

// In a built chain this is the fader.
CTool* CVoiceChain::GetOutput() const { return m_pFader ? m_pFader : m_pGain ? m_pGain : m_pDecoder; }

void CVoiceChain::SetPosition(SndReal Seconds)
{
	if (m_pDecoder)
		m_pDecoder->SetPosition(Seconds);
}

SndReal CVoiceChain::GetPosition()
{
	if (!m_pDecoder)
		return SND_C_REAL_UNKNOWN;
	const SndReal Position = m_pDecoder->GetPosition();
	// These two values are marks and not times; subtracting the latency would turn them into
	// ordinary positions.
	if (Position == SND_C_REAL_UNKNOWN || Position == SND_C_REAL_FINISHED)
		return Position;
	// The listener has heard nothing yet while the first output still queues.
	return Position < m_rLatency ? 0 : Position - m_rLatency;
}

void SndVoiceGains(const SndPrivParameters& Params, uint32_t Channels, int32_t& SurroundAngle, SndReal& Left,
	SndReal& Right)
{
	Left = Right = 0;
	// One channel is tested first, so pan and angle have no effect on a mono output.
	if (Channels == 1)
		Left = Right = SND_fn_rDbToLin(Params.Volume);
	else if (Params.Mode == SND_C_MODE_PAN)
	{
		SndReal LeftDb = 0, RightDb = 0;
		SND_fn_vVolPanToVolLR(Params.Volume, Params.Pan, &LeftDb, &RightDb);
		Left = SND_fn_rDbToLin(LeftDb);
		Right = SND_fn_rDbToLin(RightDb);
	}
	else if (Params.Mode == SND_C_MODE_ANGLE)
	{
		// The angle is both read and written: SetChainParams keeps it in the chain between calls,
		// so the gains depend on earlier calls as well as on the requested angle.
		SurroundAngle = SND_fn_lSoundAngleToDolbyAngle(SurroundAngle, Params.Angle);
		const SndReal Linear = SND_fn_rDbToLin(Params.Volume);
		Left = SND_fn_rMulRealRealSnd(Linear, FloatToReal(SND_fn_fGetDolbyLtCoef(SurroundAngle)));
		Right = SND_fn_rMulRealRealSnd(Linear, FloatToReal(SND_fn_fGetDolbyRtCoef(SurroundAngle)));
	}
}

void CVoiceChain::SetChainParams(const SndPrivParameters& Params)
{
	if (m_pGain)
	{
		SndReal Left = 0, Right = 0;
		SndVoiceGains(Params, m_OutputFormat.Channels, m_lSurroundAngle, Left, Right);
		static_cast<CGainTool*>(m_pGain)->SetGains(Left, Right);
	}
	if (m_pPitch)
		static_cast<CDynamicPitchTool*>(m_pPitch)->SetPitch(Params.Pitch);
}

void CVoiceChain::GetGains(SndReal& Left, SndReal& Right) const
{
	// Without a gain tool nothing scales the sound, so both sides report one.
	if (!m_pGain)
	{
		Left = Right = SND_C_REAL_ONE;
		return;
	}
	static_cast<CGainTool*>(m_pGain)->GetEffectiveGains(Left, Right);
}

void CVoiceChain::Fade(SndReal Duration, int32_t Curve, SndReal Target)
{
	if (m_pFader)
		static_cast<CFaderTool*>(m_pFader)->StartFade(Duration, Curve, Target);
}

void CVoiceChain::SetFadeLevel(SndReal Level)
{
	if (m_pFader)
		static_cast<CFaderTool*>(m_pFader)->SetLevel(Level);
}

void CVoiceChain::GetFadeState(SndFadeState& Out) const
{
	if (!m_pFader)
	{
		Out = {};
		return;
	}
	static_cast<CFaderTool*>(m_pFader)->GetFadeState(Out);
}

void CVoiceChain::SetFadeState(const SndFadeState& State)
{
	if (m_pFader)
		static_cast<CFaderTool*>(m_pFader)->SetFadeState(State);
}

void CVoiceChain::Pause()
{
	// The tools are visited from decoder to fader, and a chain without tools is left as it is.
	for (CTool* Tool : {m_pDecoder, m_pPitch, m_pGain, m_pFader})
		if (Tool)
			Tool->Pause();
}

void CVoiceChain::Resume()
{
	for (CTool* Tool : {m_pDecoder, m_pPitch, m_pGain, m_pFader})
		if (Tool)
			Tool->Resume();
}

int32_t CreateVoiceChain(CVoiceChain** Holder, const SndFormat& Source, const SndFormat& Output, uint32_t DecoderType,
	SndResource* Resource)
{
	if (!Holder)
		return -1;
	// The holder must be null or hold a chain. One already there is set up again in place and
	// keeps its latency; after a failure only a chain made here is released, while the caller's
	// own stays in the holder.
	const bool Made = *Holder == nullptr;
	if (Made)
	{
		*Holder = new CVoiceChain;
		if (!*Holder)
			return -1;
		(*Holder)->m_rLatency = SND_fn_rGetSoundManager().GetLatency();
	}
	if (!(*Holder)->InitVoiceChain(Source, Output, DecoderType, Resource))
	{
		if (Made)
			ReleaseVoiceChain(Holder);
		return -1;
	}
	return 0;
}

void ReleaseVoiceChain(CVoiceChain** Holder)
{
	if (!Holder || !*Holder)
		return;
	delete *Holder;
	*Holder = nullptr;
}
