// Sums any number of input tools into one 16-bit stream: one input is copied
// through, two are added with saturation per add, three or more are
// accumulated in 32 bits and clamped once.
#pragma once

#include "CTool.h"

class CMixerTool : public CTool
{
public:
	~CMixerTool() override;

	int32_t ConnectInput(CTool* Input) override;
	int32_t ReplaceInput(CTool* NewInput, int32_t Id) override;
	int32_t DisconnectInput(int32_t Id) override;
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	int32_t SetFormat(const SndFormat& Format) override;
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

private:
	struct Node
	{
		CTool* Tool;
		int32_t Id;
		SndFormat Format;
		Node* Next;
		Node* Previous;
	};
	enum Routine
	{
		COPY,
		PAIR,
		ACCUMULATE,
	};

	void ChooseRoutine();
	bool GrowScratch(uint32_t Bytes);
	bool GrowAccumulator(uint32_t Bytes);
	int32_t Copy(const SndToolRequest& Request, uint32_t& OutCount);
	int32_t Pair(const SndToolRequest& Request, uint32_t& OutCount);
	int32_t Accumulate(const SndToolRequest& Request, uint32_t& OutCount);

	Node* m_pFirst = nullptr;
	Node* m_pLast = nullptr;
	uint32_t m_ulNodes = 0;
	uint32_t m_ulChannels = 0;
	uint32_t m_ulFrameSize = 0;
	int32_t m_lNextId = 1;
	int16_t* m_pScratch = nullptr;
	int32_t* m_pAccumulator = nullptr;
	uint32_t m_ulScratchBytes = 0;
	uint32_t m_ulAccumulatorBytes = 0;
	Routine m_eRoutine = COPY;
};

int32_t CreateMixerTool(CTool** Holder, const SndFormat& Format);
// Folds one input's status into the mixer's; Used tells whether its frames count.
int32_t SND_fn_lFoldMixerStatus(int32_t Mixer, int32_t Input, bool& Used);
