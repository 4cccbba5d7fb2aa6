// The fixed row of tools that turns one source's bytes into a voice's output:
// decoder, dynamic pitch, channel gain, fader.
#pragma once

#include "CTool.h"
#include "CVoice.h"
#include "sound/SndParameters.h"

class CFaderTool;
class CGainTool;

class CVoiceChain
{
public:
	CVoiceChain() = default;
	~CVoiceChain();
	CVoiceChain(const CVoiceChain&) = delete;
	CVoiceChain& operator=(const CVoiceChain&) = delete;

	int32_t InitVoiceChain(const SndFormat& Source, const SndFormat& Output, uint32_t DecoderType, SndResource* Resource);
	int32_t BuildVoiceChain(SndResource* Resource);
	int32_t ResetVoiceChain(const SndFormat& Source, const SndFormat& Output, uint32_t DecoderType, SndResource* Resource);
	int32_t ConnectSource(CTool* Source);
	int32_t DisconnectSource(int32_t Id);
	CTool* GetOutput() const;
	CTool* GetDecoder() const { return m_pDecoder; }
	CTool* GetPitch() const { return m_pPitch; }
	void SetPosition(SndReal Seconds);
	SndReal GetPosition();
	void SetChainParams(const SndPrivParameters& Params);
	void GetGains(SndReal& Left, SndReal& Right) const;
	void Fade(SndReal Duration, int32_t Curve, SndReal Target);
	void SetFadeLevel(SndReal Level);
	void GetFadeState(SndFadeState& Out) const;
	void SetFadeState(const SndFadeState& State);
	void Pause();
	void Resume();
	int32_t GetSurroundAngle() const { return m_lSurroundAngle; }

	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;

	SndReal m_rLatency = 0;

private:
	void ReleaseTools();

	SndFormat m_SourceFormat = {};
	SndFormat m_OutputFormat = {};
	uint32_t m_ulDecoderType = 0;
	CTool* m_pDecoder = nullptr;
	CTool* m_pPitch = nullptr;
	CTool* m_pGain = nullptr;
	CTool* m_pFader = nullptr;
	int32_t m_lFaderInput = -1;
	int32_t m_lPitchInput = -1;
	int32_t m_lGainInput = -1;
	int32_t m_lSurroundAngle = 0;
};

int32_t CreateVoiceChain(CVoiceChain** Holder, const SndFormat& Source, const SndFormat& Output, uint32_t DecoderType,
	SndResource* Resource);
void ReleaseVoiceChain(CVoiceChain** Holder);
// The left and right gains of a voice's parameters on an output of Channels:
// by volume alone on one channel, else by pan or by the surround angle, which
// moves towards the requested one; 0 and 0 for other modes.
void SndVoiceGains(const SndPrivParameters& Params, uint32_t Channels, int32_t& SurroundAngle, SndReal& Left,
	SndReal& Right);
