// A user stream as a voice: the game's bytes from a user source, decoded and
// converted by a voice chain, behind a voice event tool; at a reset point of
// the source the decoder starts afresh and, once that point has been heard,
// the game is told.
#pragma once

#include "CUserSources.h"
#include "CVoice.h"
#include "CVoiceEventTool.h"

#include "sound/SndResource.h"

class CVoiceChain;

enum SndUserStreamState : int32_t
{
	SND_USER_STREAM_IDLE = 0,
	SND_USER_STREAM_NEAR_RESET = 1,
	SND_USER_STREAM_RESET = 2,
};

class CUserStreamVoice : public CVoice
{
public:
	~CUserStreamVoice() override;

	void Pause() override;
	void Resume() override;
	void SetPosition(SndReal) override {}
	void Fade(SndReal, int32_t, SndReal, SndFadeCallback, void*) override {}
	void SetFadeLevel(SndReal) override {}
	SndReal GetPosition() override;
	void GetGains(SndReal& Left, SndReal& Right) override { Left = Right = 0; }
	CTool* GetOutput() override { return m_pEvents; }
	// A user stream lives until the game releases it.
	int32_t IsFinished() override { return 0; }
	void SetParams(const SndParameters& Params) override;
	void GetFadeState(SndFadeState& Out) override { Out = {}; }
	void SetFadeState(const SndFadeState&) override {}

	int32_t PushBuffer(const SndUserBuffer& Buffer, intptr_t Value, bool ResetAfter);
	int32_t PushReset();
	void FlushBuffers();

	int32_t GetStreamState() const { return m_lStreamState; }
	CUserSourceTool* GetSource() const { return m_pSource; }

private:
	friend int32_t CreateUserStreamVoice(CVoice**, uint32_t, const SndFormat&, const SndFormat&,
		const SndUserStreamSettings&, intptr_t);
	static void OnNearEnd(intptr_t Voice);
	static void OnEnd(intptr_t Voice);
	static void OnEndHeard(intptr_t Voice);
	int32_t Open(const SndUserStreamSettings& Settings, intptr_t Stream);
	void ReleaseParts();

	CVoiceChain* m_pChain = nullptr;
	CUserSourceTool* m_pSource = nullptr;
	CVoiceEventTool* m_pEvents = nullptr;
	int32_t m_lChainInput = -1;
	int32_t m_lEventInput = -1;
	void (*m_pfnUser)(intptr_t) = nullptr;
	intptr_t m_lUserData = 0;
	int32_t m_lStreamState = SND_USER_STREAM_IDLE;
	SndResource m_Resource = {};
	uint32_t m_ulDecoderType = 0;
	int32_t m_lSourceKind = 0;
	SndFormat m_StreamFormat = {};
};

// Makes the voice of a user stream into the holder: 0, or -1 with nothing left.
// Decoder type: 1 PCM, 3 IMA ADPCM, 4 Ogg Vorbis; the stream format is that of
// the decoded frames. Released as any voice is (ReleaseSoftwareVoice).
int32_t CreateUserStreamVoice(CVoice** Holder, uint32_t DecoderType, const SndFormat& StreamFormat,
	const SndFormat& OutputFormat, const SndUserStreamSettings& Settings, intptr_t Stream);
