// A looping resource: its attack part once, then its loop part for ever, each
// pass queued at the near end of the one before and switched to at its end,
// behind a voice event tool so that no gap opens between passes.
#pragma once

#include "CVoice.h"
#include "CVoiceEventTool.h"

class CLoopingVoice : public CVoice
{
public:
	~CLoopingVoice() override;

	void Pause() override;
	void Resume() override;
	void SetPosition(SndReal Seconds) override;
	void Fade(SndReal, int32_t, SndReal, SndFadeCallback, void*) override {}
	void SetFadeLevel(SndReal) override {}
	SndReal GetPosition() override;
	void GetGains(SndReal& Left, SndReal& Right) override;
	CTool* GetOutput() override { return m_pEvents; }
	int32_t IsFinished() override;
	void SetParams(const SndParameters& Params) override;
	void FadeTrack(SndReal Duration, SndReal Target, int32_t Curve, int32_t Track, int32_t Flags) override;
	void FadeTrackChannel(SndReal Duration, SndReal Target, int32_t Curve, int32_t Channel, int32_t Flags) override;
	void GetFadeState(SndFadeState& Out) override { Out = {}; }
	void SetFadeState(const SndFadeState&) override {}

	int32_t OpenLoopingVoice();
	bool IsInLoop() const { return m_bInLoop; }
	const SndSourceDescriptor& GetAttack() const { return m_Attack; }
	const SndSourceDescriptor& GetLoop() const { return m_Loop; }
	SndReal GetAttackDuration() const { return m_rAttackDuration; }

	// The parts of a resource: its attack and its loop.
	void SplitResource(SndResource* Resource);

private:
	static void OnNearEnd(intptr_t Voice);
	static void OnEnd(intptr_t Voice);
	void ReleaseParts();

	SndSourceDescriptor m_Attack = {};
	SndSourceDescriptor m_Loop = {};
	CSoftwareVoice* m_pInner = nullptr;
	CVoiceEventTool* m_pEvents = nullptr;
	int32_t m_lEventInput = -1;
	bool m_bInLoop = false;
	SndReal m_rAttackDuration = 0;
	bool m_bLoopQueued = false;
	SndParameters m_Params = SND_fn_stNeutralParameters();
};

// Makes the looping voice of a resource into the holder: 0, or -1 with nothing
// left. It is released as any voice is (ReleaseSoftwareVoice).
int32_t CreateLoopingVoice(CVoice** Holder, const SndFormat& Format, SndResource* Resource, const SndParameters* Params);
