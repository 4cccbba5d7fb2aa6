// Converts its input's sample rate to its output rate with a pitch factor on
// top, by streaming linear interpolation in 20.12 fixed point.
#pragma once

#include "CTool.h"

constexpr uint32_t SND_C_STEP_ONE = 4096; // 1.0 in 20.12

class CDynamicPitchTool : public CSingleInputTool
{
public:
	~CDynamicPitchTool() override;

	int32_t ConnectInput(CTool* Input) override;
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	int32_t SetFormat(const SndFormat& Format) override;
	void SetPosition(SndReal Seconds) override;
	SndReal GetPosition() override;
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	int32_t SetFastKernels(int32_t Mode);
	void SetNearest(int32_t Flag) { m_lNearest = Flag; }
	int32_t SetPitch(SndReal Factor);
	uint32_t GetStep() const { return m_ulStep; }
	uint32_t GetPhase() const { return m_ulPhase; }

private:
	uint32_t RunKernel(int16_t* Out, uint32_t Frames);
	uint32_t IntegerKernel(int16_t* Out, uint32_t Frames);
	uint32_t FractionKernel(int16_t* Out, uint32_t Frames);
	uint32_t GeneralKernel(int16_t* Out, uint32_t Frames, uint32_t Position);
	void KeepHistory(uint32_t ValidFrames);
	const int16_t* Frame(uint32_t Index) const { return m_pWork + static_cast<size_t>(Index) * m_ulChannels; }

	uint32_t m_ulStep = SND_C_STEP_ONE;
	uint32_t m_ulPitch = SND_C_STEP_ONE;
	uint32_t m_ulRatio = 0x10000;
	uint32_t m_ulChannels = 0;
	uint32_t m_ulPhase = 0;
	int32_t m_lFastKernels = 1;
	uint32_t m_ulWorkBytes = 0;
	int32_t m_lNoHistory = 1;
	uint32_t m_ulFrameSize = 0;
	int32_t m_lNearest = 0;
	int16_t* m_pWork = nullptr;
	int16_t m_Last[2] = {};
	int16_t m_BeforeLast[2] = {};
};

int32_t CreateDynamicPitchTool(CTool** Holder, const SndFormat& Format);
void SND_fn_vSetToolPitch(CTool* Pitch, SndReal Factor);
