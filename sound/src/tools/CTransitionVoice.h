// A chain of resources played one after the other without a gap (the parts of
// a theme): the next resource is prepared at the current one's near end, on the
// same voice when it is of the same type and on a second voice otherwise, and
// takes over at the end. A fade always ends the voice.
#pragma once

#include "CVoice.h"
#include "CVoiceEventTool.h"

using SndTransitionCallback = void (*)(intptr_t UserHandle);

class CTransitionVoice : public CVoice
{
public:
	~CTransitionVoice() override;

	void Pause() override;
	void Resume() override;
	void SetPosition(SndReal Seconds) override;
	void Fade(SndReal Duration, int32_t Curve, SndReal Target, SndFadeCallback Callback, void* Argument) override;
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

	// 1 when the resource will play (at once, next or after the next), 0 when it cannot.
	int32_t QueueResource(SndResource* Resource);
	void SetUserHandle(intptr_t Handle) { m_lUserHandle = Handle; }

	SndResource* GetCurrent() const { return m_pCurrent; }
	SndResource* GetNext() const { return m_pNext; }
	SndResource* GetAfterNext() const { return m_pAfterNext; }
	bool HasNextVoice() const { return m_pNextVoice != nullptr; }
	bool NearEndSeen() const { return m_bNearEndSeen; }

	// The engine-wide callbacks of transition voices, each given the voice's user handle.
	static void SetNearEndCallback(SndTransitionCallback Callback);
	static void SetEndHeardCallback(SndTransitionCallback Callback);

private:
	friend int32_t CreateTransitionVoice(CVoice**, const SndFormat&, SndResource*, SndResource*, const SndParameters*);
	int32_t OpenTransitionVoice(const SndParameters& Params);
	static void OnNearEnd(intptr_t Voice);
	static void OnEnd(intptr_t Voice);
	static void OnPosition(intptr_t Voice);
	static void OnEndHeard(intptr_t Voice);
	void PrepareNext();
	int32_t StartCurrent(SndResource* Resource);
	void ReleaseVoices();

	intptr_t m_lUserHandle = 0;
	CVoiceEventTool* m_pEvents = nullptr;
	int32_t m_lEventInput = -1;
	CSoftwareVoice* m_pCurrentVoice = nullptr;
	CSoftwareVoice* m_pNextVoice = nullptr;
	SndResource* m_pCurrent = nullptr;
	SndResource* m_pNext = nullptr;
	SndResource* m_pAfterNext = nullptr;
	bool m_bNearEndSeen = false;
	bool m_bFadeActive = false;
	SndFadeCallback m_pfnCompletion = nullptr;
	void* m_pCompletionArgument = nullptr;
	SndParameters m_Params = SND_fn_stNeutralParameters();
};

// Makes a transition voice playing Current, then Next (may be null), into the
// holder: 0, or -1 with nothing left. Released as any voice is (ReleaseSoftwareVoice).
int32_t CreateTransitionVoice(CVoice** Holder, const SndFormat& Format, SndResource* Current, SndResource* Next,
	const SndParameters* Params);
