// Stand-ins for the chain around the sound manager in tests: pass-through
// tools, a constant-tone voice and a renderer that records what it is asked.
#pragma once

#include <array>
#include <vector>

#include "CRenderer.h"
#include "CSoundManager.h"
#include "CTool.h"
#include "CVoice.h"

#include <string>
#include <vector>

// Hands its input's frames on unchanged.
class PassThroughTool : public CSingleInputTool
{
public:
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		// Cleared before the input is looked at, so that with no input the caller reads zero
		// frames beside the silence status.
		Out = 0;
		return m_pInput ? m_pInput->Process(Request, Out, this) : SND_TOOL_SILENCE;
	}
};

// Adds any number of inputs, silence when none.
class AddingMixer : public CTool
{
public:
	// The id handed back is the slot's index. A disconnected slot is nulled and not erased, so the
	// ids of the other inputs stay valid: after connecting two tools (0 and 1) and disconnecting
	// 0, the next one gets 2.
	int32_t ConnectInput(CTool* Input) override
	{
		Inputs.push_back(Input);
		++m_lInputCount;
		return static_cast<int32_t>(Inputs.size() - 1);
	}
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t Id) override
	{
		// An emptied slot is refused as well, which keeps a second disconnect of the same id from
		// lowering m_lInputCount twice.
		if (Id < 0 || Id >= static_cast<int32_t>(Inputs.size()) || !Inputs[Id])
			return 0;
		Inputs[Id] = nullptr;
		--m_lInputCount;
		return 1;
	}
	int32_t AcceptsInputFormat(const SndFormat&) override { return 1; }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		int16_t* Buffer = static_cast<int16_t*>(Request.Buffer);
		const uint32_t Samples = Request.Count * m_Format.Channels;
		std::vector<int16_t> Scratch(Samples);
		// The inputs are added into this buffer, so all of it has to start at zero, including
		// frames that no input reaches.
		for (uint32_t i = 0; i < Samples; ++i)
			Buffer[i] = 0;
		bool Any = false;
		for (CTool* Input : Inputs)
		{
			if (!Input)
				continue;
			uint32_t Got = 0;
			// Every input writes to Scratch from its start. Frames beyond Got may still hold the
			// previous input's samples, which is why the sum below stops at Got.
			const int32_t Status = Input->Process({Request.Count, Scratch.data()}, Got, this);
			if (Status == SND_TOOL_ERROR || SndIsSilentStatus(Status))
				continue;
			// An input that falls short adds just the frames it has: two tones of value 1000, one
			// ending after 10 frames, give 2000 for 10 frames and 1000 after that.
			for (uint32_t i = 0; i < Got * m_Format.Channels; ++i)
				Buffer[i] = static_cast<int16_t>(Buffer[i] + Scratch[i]);
			Any = true;
		}
		// The full count holds even when no input gave data, because the rest of the buffer is
		// already zero.
		Out = Request.Count;
		return Any ? SND_TOOL_DATA : SND_TOOL_SILENCE;
	}
	std::vector<CTool*> Inputs;
};

// Yields a constant sample value for a number of frames, then finishes.
class ToneTool : public CTool
{
public:
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	// The last frames and the finished status come from the same call. With FramesLeft at 1000 and
	// requests of 400, the calls yield 400 and 400 as data, then 200 as finished; later calls give
	// finished with zero frames. A caller must therefore use Out before it acts on the status.
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		Out = 0;
		if (m_lState == SND_TOOL_STATE_PAUSED)
			return SND_TOOL_PAUSED;
		if (m_lState == SND_TOOL_STATE_FINISHED)
			return SND_TOOL_FINISHED;
		int16_t* Buffer = static_cast<int16_t*>(Request.Buffer);
		const uint32_t Frames = Request.Count < FramesLeft ? Request.Count : FramesLeft;
		for (uint32_t i = 0; i < Frames * m_Format.Channels; ++i)
			Buffer[i] = Value;
		FramesLeft -= Frames;
		Out = Frames;
		if (FramesLeft == 0)
		{
			m_lState = SND_TOOL_STATE_FINISHED;
			return SND_TOOL_FINISHED;
		}
		return SND_TOOL_DATA;
	}
	int16_t Value = 1000;
	// Has to be set before the first pull: at 0 the tone finishes at once without a frame.
	uint32_t FramesLeft = 0;
};

// Hands out given samples (interleaved) and answers a chosen status once they
// are gone; records the volumes it is given.
class SamplesTool : public CTool
{
public:
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	// The volume is just noted; Process hands the samples out unscaled.
	void SetVolume(SndReal Volume) override { Volumes.push_back(Volume); }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		Out = 0;
		// A forced status bypasses the samples: Next stays where it is and the buffer is left
		// unwritten. Silence claims the whole request, other statuses claim no frames.
		if (ForcedStatus != SND_TOOL_DATA)
		{
			Out = ForcedStatus == SND_TOOL_SILENCE ? Request.Count : 0;
			return ForcedStatus;
		}
		// A tool whose format was not set counts as mono, which also avoids a division by zero
		// below.
		const uint32_t Channels = m_Format.Channels ? m_Format.Channels : 1;
		const uint32_t Left = static_cast<uint32_t>(Samples.size()) / Channels - Next;
		const uint32_t Frames = Request.Count < Left ? Request.Count : Left;
		int16_t* Buffer = static_cast<int16_t*>(Request.Buffer);
		for (uint32_t i = 0; i < Frames * Channels; ++i)
			Buffer[i] = Samples[Next * Channels + i];
		Next += Frames;
		Out = Frames;
		// EndStatus arrives together with the last frames. Six stereo samples are 3 frames:
		// requests of 2 return 2 frames as data, then 1 frame with EndStatus. With the default
		// EndStatus, a drained tool goes on answering data with zero frames.
		return Next * Channels >= Samples.size() ? EndStatus : SND_TOOL_DATA;
	}
	std::vector<int16_t> Samples;
	uint32_t Next = 0;
	int32_t EndStatus = SND_TOOL_DATA;
	int32_t ForcedStatus = SND_TOOL_DATA;
	std::vector<SndReal> Volumes;
};

// A software voice whose whole sound is one ToneTool: pausing and resuming go straight to the
// tone, while parameters and track fades are stored for the test to inspect and leave the sound as
// it is.
class ToneVoice : public CSoftwareVoice
{
public:
	void Pause() override { Tone->Pause(); }
	void Resume() override { Tone->Resume(); }
	void SetPosition(SndReal) override {}
	void Fade(SndReal, int32_t, SndReal, SndFadeCallback, void*) override {}
	void SetFadeLevel(SndReal) override {}
	SndReal GetPosition() override { return SND_C_REAL_UNKNOWN; }
	void GetGains(SndReal& L, SndReal& R) override { L = R = SND_C_REAL_ONE; }
	CTool* GetOutput() override { return Tone; }
	void SetParams(const SndParameters& Params) override { LastParams = Params; ++ParamsSet; }
	void FadeTrackChannel(SndReal Level, SndReal Duration, int32_t Curve, int32_t Track, int32_t Channel) override
	{
		// Stored in argument order: level, duration, curve, track, channel. TrackFades uses the
		// same order.
		ChannelFades.push_back({Level, Duration, Curve, Track, Channel});
	}
	void FadeTrack(SndReal Level, SndReal Duration, int32_t Curve, int32_t Track, int32_t Channel) override
	{
		TrackFades.push_back({Level, Duration, Curve, Track, Channel});
	}
	void GetFadeState(SndFadeState& Out) override { Out = {}; }
	void SetFadeState(const SndFadeState&) override {}
	int32_t QueueSegment(const SndSourceDescriptor&, SndResource*) override { return 0; }
	int32_t SwitchResource(const SndSourceDescriptor&, SndResource*) override { return 0; }
	// Lets go of the tone that CreateSoftwareVoice made along with the voice, so a test has no
	// need to release it separately.
	~ToneVoice() override { SndReleaseInto(Tone); }

	ToneTool* Tone = nullptr;
	SndParameters LastParams{};
	int ParamsSet = 0;
	std::vector<std::array<int32_t, 5>> ChannelFades;
	std::vector<std::array<int32_t, 5>> TrackFades;
};

// Records its calls; Mix pulls the connected input like the mixing thread would.
class RecordingRenderer : public CRenderer
{
public:
	int32_t ConnectInput(CTool* Tool) override
	{
		// Logged before the check, so refused calls show up in Calls too. There is one input slot,
		// with id 0, and a second connect fails until the first input is disconnected.
		Calls.push_back("ConnectInput");
		if (Input)
			return -1;
		Input = Tool;
		return 0;
	}
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t Id) override
	{
		Calls.push_back("DisconnectInput");
		if (Id != 0 || !Input)
			return 0;
		Input = nullptr;
		return 1;
	}
	int32_t AcceptsInputFormat(const SndFormat& F) override { return F == m_Format; }
	// The comma expression stores the mode and yields 1; for other modes OutputMode is untouched
	// and the answer is 0.
	int32_t SetOutputMode(int32_t Mode) override { return (Mode == 1 || Mode == 3) ? (OutputMode = Mode, 1) : 0; }
	int32_t IsOutputModeSupported(int32_t Mode) override { return Mode == 1 || Mode == 3; }
	int32_t GetOutputMode() override { return OutputMode; }
	void GetVoiceGroups(const uint32_t** Limits, uint32_t* Count) override
	{
		// The caller receives the address of Limit, so it is a member and not a local. It is
		// refreshed from Voices on every call, so a test may change Voices at any time.
		Limit = static_cast<uint32_t>(Voices);
		*Limits = &Limit;
		*Count = 1;
	}
	int32_t GetVoiceCount() override { return Voices; }
	void Tick() override { ++Ticks; }
	void SetDefaultRollOff(const SndRollOff&) override { Calls.push_back("SetDefaultRollOff"); }
	void SetDopplerFactor(SndReal) override {}
	void* CreateListener(const SndMicroDesc*) override { return nullptr; }
	void UpdateListener(const SndMicroDesc*) override {}
	void DestroyListener() override {}
	int32_t IsReady() override { return 1; }
	void Flush() override {}
	void SetReverbEffect(int32_t) override {}
	int32_t AcceptProjectData(const void*) override { return 1; }
	int32_t PrepareResource(const SndBankSample* Bank, SndResource* Res, const void* Data, const void* Stream) override
	{
		SND_fn_vFillSampleDescriptor(Bank, Res, Data, Stream);
		return 1;
	}
	int32_t ReleaseResource(SndResource*, uint32_t) override { return 0; }
	void* StartResourcePreparation(const SndBankSample* Bank, SndResource* Res, const void* Data, void*) override
	{
		PrepareResource(Bank, Res, Data, nullptr);
		// The preparation is already complete here. The address of Jobs is merely a non-null
		// token, for which PollResourcePreparation answers done.
		return &Jobs;
	}
	int32_t PollResourcePreparation(void* Job) override { return Job ? SND_REQUEST_DONE : SND_REQUEST_INVALID; }
	SndHWHandle HWPlay(SndResource*, const SndParameters*, int32_t, uint32_t) override
	{
		Calls.push_back("HWPlay");
		// A fixed handle: two plays can't be told apart by it, and HWIsPlaying says 1 even after
		// HWStop, so tests look at Calls instead.
		return 7;
	}
	void HWStop(SndHWHandle) override { Calls.push_back("HWStop"); }
	int32_t HWIsPlaying(SndHWHandle) override { return 1; }

	// Pulls frames from the chain, zero-filling what the status says is silence.
	std::vector<int16_t> Mix(uint32_t Frames)
	{
		std::vector<int16_t> Block(Frames * m_Format.Channels, 0);
		if (!Input)
			return Block;
		uint32_t Got = 0;
		const int32_t Status = Input->Process({Frames, Block.data()}, Got, nullptr);
		// Silence and errors clear the whole block, whatever the chain wrote there. Data and a
		// near segment end are taken as a full block. Other statuses keep the first Got frames: 60
		// of 100 stereo frames leave samples 0 to 119 and clear 120 to 199.
		if (SndIsSilentStatus(Status) || Status == SND_TOOL_ERROR)
			std::fill(Block.begin(), Block.end(), 0);
		else if (Status != SND_TOOL_DATA && Status != SND_TOOL_SEGMENT_NEAR)
			std::fill(Block.begin() + Got * m_Format.Channels, Block.end(), 0);
		return Block;
	}

	std::vector<std::string> Calls;
	CTool* Input = nullptr;
	int32_t Voices = 4;
	int32_t OutputMode = 1;
	uint32_t Limit = 0;
	int Ticks = 0;
	int Jobs = 0;
};

// Factories that build the chain from the doubles above.
struct ChainDoubles
{
	// Gives the test the renderer that the manager created through the factory: null before
	// creation and again after destruction. A second creation replaces the pointer.
	static RecordingRenderer*& Renderer()
	{
		static RecordingRenderer* R = nullptr;
		return R;
	}
	// Read when a voice is created, so a change affects later voices and not those already
	// playing. The value is static and carries over to the next test unless it is set back.
	static uint32_t& ToneFrames()
	{
		static uint32_t Frames = 1000;
		return Frames;
	}
	static SndManagerFactories Factories()
	{
		SndManagerFactories F;
		F.CreateRenderer = [](CRenderer** Out, const SndFormat& Format, const SndInitRecord*) -> int32_t {
			RecordingRenderer* R = new RecordingRenderer;
			// The format comes before the renderer is handed out, since Mix sizes its block by the
			// channel count.
			R->SetFormat(Format);
			Renderer() = R;
			*Out = R;
			return 0;
		};
		F.DestroyRenderer = [](CRenderer** R) {
			delete *R;
			*R = nullptr;
			// Cleared with the deletion so that a test can't reach the dead renderer through
			// Renderer().
			Renderer() = nullptr;
		};
		F.CreateMixer = [](CTool** Holder, const SndFormat& Format) -> int32_t {
			*Holder = new AddingMixer;
			(*Holder)->SetFormat(Format);
			return 0;
		};
		F.CreatePitch = [](CTool** Holder, const SndFormat& Format) -> int32_t {
			*Holder = new PassThroughTool;
			(*Holder)->SetFormat(Format);
			return 0;
		};
		F.SetPitch = nullptr;
		F.CreateSoftwareVoice = [](CVoice** Holder, const SndSourceDescriptor*, const SndFormat& Format, SndResource* Res,
									const SndParameters* Params) -> int32_t {
			ToneVoice* V = new ToneVoice;
			V->SetFormat(Format);
			V->m_pOwner = Res;
			V->Tone = new ToneTool;
			V->Tone->SetFormat(Format);
			V->Tone->FramesLeft = ToneFrames();
			// Goes through the counting override, so a new voice starts with ParamsSet at 1.
			// Params must not be null.
			V->SetParams(*Params);
			*Holder = V;
			return 0;
		};
		F.ReleaseSoftwareVoice = ReleaseSoftwareVoice;
		return F;
	}
};
