// The voice of a silence resource: silence for the resource's duration.
#pragma once

#include "CSilenceTool.h"
#include "CVoice.h"

// Pausing and resuming write the tool's state directly, and both leave a finished tool finished.
class CSilenceVoice : public CSoftwareVoice
{
public:
	~CSilenceVoice() override;

	void Pause() override;
	void Resume() override;
	void SetPosition(SndReal Seconds) override;
	void Fade(SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback Callback, void* Argument) override;
	void SetFadeLevel(SndReal Level) override;
	SndReal GetPosition() override;
	// Silence is never scaled, so the gains read as unity.
	void GetGains(SndReal& Left, SndReal& Right) override { Left = Right = SND_C_REAL_ONE; }
	CTool* GetOutput() override { return m_pSilence; }
	void SetParams(const SndParameters&) override {}
	void GetFadeState(SndFadeState& Out) override { Out = {}; }
	void SetFadeState(const SndFadeState&) override {}
	int32_t QueueSegment(const SndSourceDescriptor&, SndResource*) override { return 1; }
	int32_t SwitchResource(const SndSourceDescriptor& Descriptor, SndResource* Resource) override;

	int32_t OpenSilenceVoice();
	int32_t ResumeResult() const { return m_lResumeResult; }

private:
	// Owned: released by the destructor and by SwitchResource, and null until a tool has been
	// made.
	CSilenceTool* m_pSilence = nullptr;
	// 1 only when the last Resume found a tool that was not finished.
	int32_t m_lResumeResult = 0;
};
