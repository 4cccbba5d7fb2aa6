/*
 * Renders the game's sound on demand, so the recording follows game time rather than real time.
 * Start puts a loopback device, a hand-fired timer queue and a counter driven by GRecordedCount
 * under the sound engine. Advance then renders passes of a hundredth of a second and gathers their
 * samples in memory, and Finish writes them out as one 16-bit stereo wave file.
 */
#include "audio/AudioRecorder.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/FileManager.h"
#include "platform/dsound/DSoundOpenAL.h"
#include "platform/dsound/DSoundTimers.h"
#include "sound/SndTimer.h"

namespace
{
	constexpr int64_t CounterFrequency = int64_t(1) << 20;
	// The sound engine's clock while recording: the rendered passes.
	int64_t GRecordedCount = 0;

	// Lowest byte first, as the wave format wants its numbers.
	void PutWord(std::vector<uint8_t>& Out, uint32_t V, int Bytes)
	{
		for (int i = 0; i < Bytes; ++i) Out.push_back(static_cast<uint8_t>(V >> (8 * i)));
	}
}

std::vector<uint8_t> appBuildWaveFile(const std::vector<int16_t>& Interleaved, uint32_t Rate)
{
	const uint32_t DataBytes = static_cast<uint32_t>(Interleaved.size() * 2);
	std::vector<uint8_t> Out;
	Out.reserve(44 + DataBytes);
	for (char C : {'R', 'I', 'F', 'F'}) Out.push_back(static_cast<uint8_t>(C));
	// The size leaves out the first 8 bytes: 100 stereo frames make 400 data bytes, so 436 here
	// and a file of 444.
	PutWord(Out, 36 + DataBytes, 4);
	for (char C : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) Out.push_back(static_cast<uint8_t>(C));
	PutWord(Out, 16, 4);
	PutWord(Out, 1, 2); // PCM
	PutWord(Out, 2, 2);
	PutWord(Out, Rate, 4);
	PutWord(Out, Rate * 4, 4);
	PutWord(Out, 4, 2);
	PutWord(Out, 16, 2);
	for (char C : {'d', 'a', 't', 'a'}) Out.push_back(static_cast<uint8_t>(C));
	PutWord(Out, DataBytes, 4);
	for (int16_t S : Interleaved) PutWord(Out, static_cast<uint16_t>(S), 2);
	return Out;
}

FAudioRecorder::FAudioRecorder() = default;

FAudioRecorder::~FAudioRecorder()
{
	// The queue dies with this object, so it is taken out of use first.
	if (Active) dsnd::SetTimerQueue(nullptr);
}

bool FAudioRecorder::Start(const FString& InPath)
{
	if (Active) return true;
	dsnd::OpenAlBackend& Device = dsnd::GetOpenAlBackend();
	if (!Device.UseLoopback(Rate, 2))
	{
		if (GLog) GLog->Log(NAME_Warning, TEXT("Audio: this OpenAL cannot render on demand; nothing is recorded"));
		return false;
	}
	dsnd::SetBackend(&Device);
	Timers = std::make_unique<dsnd::ManualTimerQueue>();
	dsnd::SetTimerQueue(Timers.get());
	GRecordedCount = 0;
	const SndCounter Counter = {[](int64_t* V) { *V = GRecordedCount; return true; },
		[](int64_t* V) { *V = CounterFrequency; return true; }};
	SND_fn_stSetCounter(&Counter);
	Path = InPath;
	Active = true;
	if (GLog) GLog->Logf(NAME_Init, TEXT("Audio: recording what plays into %s"), *Path);
	return true;
}

void FAudioRecorder::Advance(FLOAT DeltaSeconds)
{
	if (!Active || Finished || !(DeltaSeconds > 0.f)) return;
	Target += DeltaSeconds;
	// A frame of 0.025 s renders two passes and leaves 0.005 s in Target for later.
	std::vector<int16_t> Block(FramesPerPass * 2);
	// Whole passes up to the game's time; the rest waits for the next frame.
	while ((Passes + 1) * 0.01 <= Target + 1e-9)
	{
		Timers->Fire();
		// A failed render still adds its block, as silence, so the recording keeps its length.
		if (!dsnd::GetOpenAlBackend().Render(Block.data(), FramesPerPass)) std::fill(Block.begin(), Block.end(), int16_t(0));
		Samples.insert(Samples.end(), Block.begin(), Block.end());
		++Passes;
		// Counted anew from Passes, so rounding never adds up: pass 1 gives 10485, pass 100
		// exactly 1048576.
		GRecordedCount = static_cast<int64_t>(Passes) * CounterFrequency / 100;
	}
}

bool FAudioRecorder::Finish()
{
	// One attempt only: after a failed write a second call also returns false.
	if (!Active || Finished) return false;
	// The timers stay installed: the sound engine kills its pending one when it shuts down.
	Finished = true;
	const std::vector<uint8_t> Bytes = appBuildWaveFile(Samples, Rate);
	FArchive* Ar = GFileManager ? GFileManager->CreateFileWriter(*Path, FILEWRITE_Atomic, GNull) : nullptr;
	if (!Ar)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Audio: %s could not be opened for writing"), *Path);
		return false;
	}
	Ar->Serialize(const_cast<uint8_t*>(Bytes.data()), static_cast<INT>(Bytes.size()));
	const UBOOL Written = Ar->Close() && !Ar->IsError();
	delete Ar;
	if (GLog) GLog->Logf(NAME_Init, TEXT("Audio: %d seconds recorded into %s"), Passes / 100, *Path);
	return Written;
}
