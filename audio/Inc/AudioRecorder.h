// A headless run that records what the game plays ("AUDIORECORD=<file>" on
// the command line): the OpenAL device renders on demand, the mixing timers
// and the sound engine's counter are paced by the game's frames instead of
// the clock, and the output is written as a 44.1 kHz stereo WAV file at the end.
// The same frames give the same file on every run.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dsnd
{
	class ManualTimerQueue;
}

class FAudioRecorder
{
public:
	FAudioRecorder();
	~FAudioRecorder();
	// Before the sound engine starts: false (and nothing changed) when the
	// device cannot render on demand.
	bool Start(const FString& Path);
	bool IsActive() const { return Active && !Finished; }
	// The game has run DeltaSeconds more: renders up to there in passes of 10 ms.
	void Advance(FLOAT DeltaSeconds);
	// Seconds of game time recorded so far.
	DOUBLE GetTime() const { return Target; }
	// Writes the file; false when it could not be written.
	bool Finish();
	const std::vector<int16_t>& GetSamples() const { return Samples; }

	static constexpr uint32_t Rate = 44100;
	static constexpr uint32_t FramesPerPass = Rate / 100;

private:
	std::unique_ptr<dsnd::ManualTimerQueue> Timers;
	std::vector<int16_t> Samples;
	FString Path;
	DOUBLE Target = 0.0;
	INT Passes = 0;
	bool Active = false;
	bool Finished = false;
};

// The 44-byte header and the samples of a 16-bit stereo WAV file.
std::vector<uint8_t> appBuildWaveFile(const std::vector<int16_t>& Interleaved, uint32_t Rate);
