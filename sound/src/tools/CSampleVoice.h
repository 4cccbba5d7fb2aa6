// The voice of a sample resource: one source feeding one voice chain, able to
// queue the data of a following resource and switch to it.
#pragma once

#include "CSourceTool.h"
#include "CVoice.h"
#include "CVoiceChain.h"

class CSampleVoice : public CSoftwareVoice
{
public:
	~CSampleVoice() override;

	void Pause() override;
	void Resume() override;
	void SetPosition(SndReal Seconds) override;
	void Fade(SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback Callback, void* Argument) override;
	void SetFadeLevel(SndReal Level) override;
	SndReal GetPosition() override;
	void GetGains(SndReal& Left, SndReal& Right) override;
	CTool* GetOutput() override;
	void SetParams(const SndParameters& Params) override;
	void GetFadeState(SndFadeState& Out) override;
	void SetFadeState(const SndFadeState& State) override;
	int32_t QueueSegment(const SndSourceDescriptor& Descriptor, SndResource* Resource) override;
	int32_t SwitchResource(const SndSourceDescriptor& Descriptor, SndResource* Resource) override;

	int32_t OpenSampleVoice();
	CSourceTool* GetSource() const { return m_pSource; }
	CSourceTool* GetNextSource() const { return m_pNextSource; }
	CVoiceChain* GetChain() const { return m_pChain; }

private:
	void ReleaseAll();

	int32_t m_lChainInput = -1;
	CSourceTool* m_pSource = nullptr;
	CSourceTool* m_pNextSource = nullptr;
	CVoiceChain* m_pChain = nullptr;
};

// The PCM format a sample resource's decoder yields.
SndFormat SndSampleSourceFormat(const SndResource* Resource);
