// Passes its input's frames through whole requests and turns the near ends and
// ends of its input's segments into callbacks of its owner; unless untracked,
// an end counts as heard one output latency after it left the graph, and the
// position it answers is the one heard.
#pragma once

#include "CTool.h"

#include <cstdint>

// A callback of the voice event tool with its owner's argument.
using SndVoiceEventCallback = void (*)(intptr_t Argument);

class CVoiceEventTool : public CTool
{
public:
	// Latency: the output's, in 16.16 seconds.
	explicit CVoiceEventTool(SndReal Latency = 0) : m_rLatency(Latency) {}

	int32_t ConnectInput(CTool* Input) override;
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t Id) override;
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	int32_t SetFormat(const SndFormat& Format) override;
	void SetPosition(SndReal) override {}
	SndReal GetPosition() override;
	void ResetState() override { m_pInput = nullptr; }
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	void SetUntracked(bool Untracked) { m_bUntracked = Untracked; }
	void SetEndCallback(SndVoiceEventCallback Callback, intptr_t Argument) { m_End = {Callback, Argument}; }
	void SetNearEndCallback(SndVoiceEventCallback Callback, intptr_t Argument) { m_NearEnd = {Callback, Argument}; }
	void SetPositionCallback(SndVoiceEventCallback Callback, intptr_t Argument) { m_Position = {Callback, Argument}; }
	void SetEndHeardCallback(SndVoiceEventCallback Callback, intptr_t Argument) { m_EndHeard = {Callback, Argument}; }
	void ArmPositionEvent(SndReal Duration, uint32_t Value);
	CTool* GetInput() const { return m_pInput; }

private:
	struct Event
	{
		SndVoiceEventCallback Callback = nullptr;
		intptr_t Argument = 0;
		void operator()() const
		{
			if (Callback)
				Callback(Argument);
		}
	};
	int32_t LatencyFrames() const;
	void NearEnd();

	bool m_bUntracked = false;
	CTool* m_pInput = nullptr;
	Event m_End, m_NearEnd, m_Position, m_EndHeard;
	bool m_bArmed = false;
	int32_t m_lTarget = 0;
	uint32_t m_ulValue = 0;
	int64_t m_lCounted = 0;
	bool m_bInputEnded = false;
	bool m_bEndPending = false;
	bool m_bNearDeferred = false;
	int64_t m_lEndCountdown = 0;
	bool m_bNearReported = false;
	uint32_t m_ulFrameSize = 0;
	int64_t m_lHeard = 0;
	int64_t m_lStartCountdown = 0;
	bool m_bStarting = true;
	SndReal m_rLatency;
};

// Creates a voice event tool with the output's latency into the holder: 0, or -1 with nothing made.
int32_t CreateVoiceEventTool(CTool** Holder, const SndFormat& Format);
// Disconnects the input Id (when there is one) and releases the tool; both are then cleared.
void SndReleaseEventTool(CVoiceEventTool*& Events, int32_t& Input);
// A voice event tool with the output's latency, its near-end and end callbacks given Owner; null when none could be made.
CVoiceEventTool* SndCreateEventTool(const SndFormat& Format, intptr_t Owner, SndVoiceEventCallback NearEnd,
	SndVoiceEventCallback End);
