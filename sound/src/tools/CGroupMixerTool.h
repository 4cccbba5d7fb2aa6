// Gathers the synth's contact sounds by material: each group of inputs that
// share a resonator set is mixed and rung through one resonator bank, and
// the banks are mixed into the output.
#pragma once

#include "CResonatorBankTool.h"
#include "CTool.h"

#include <vector>

// A material's resonators: the key of a group.
struct SndResonatorSet
{
	const SndResonator* Resonators;
	uint32_t Count;
};

class CGroupMixerTool : public CTool
{
public:
	~CGroupMixerTool() override;

	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	int32_t IsFormatSupported(const SndFormat& Format) override;
	SndReal GetPosition() override { return -0x10000; }
	int32_t IsFinished() override;
	int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	bool Build();
	// The input's id, or -1.
	int32_t AddInput(CTool* Tool, const SndResonatorSet* Key);
	bool MoveInput(int32_t Id, float FilterGain, const SndResonatorSet* Key);
	void RecomputeFilters();

	// Groups made so far (free ones included), and the key an input's group has.
	uint32_t GetGroupCount() const { return static_cast<uint32_t>(m_Groups.size()); }
	const SndResonatorSet* GetInputKey(int32_t Id) const;

private:
	struct Input
	{
		CTool* Tool;
		int32_t Id;
		int32_t MixerId; // on the group's sub-mixer
	};
	struct Group
	{
		CTool* SubMixer = nullptr;
		CTool* Bank = nullptr;
		const SndResonatorSet* Key = nullptr; // null while free
		std::vector<Input> Inputs;
	};
	Group* GroupFor(const SndResonatorSet* Key);
	bool Join(Group& G, CTool* Tool, int32_t Id);

	CTool* m_pMain = nullptr;
	std::vector<Group*> m_Groups;
	int32_t m_lNextId = 1;
	uint32_t m_ulInputs = 0;
};

int32_t CreateGroupMixerTool(CTool** Holder, const SndFormat& Format);
