#include "CGroupMixerTool.h"

#include "CMixerTool.h"

#include <new>

CGroupMixerTool::~CGroupMixerTool()
{
	SND_fn_vReleaseTool(m_pMain);
	for (Group* G : m_Groups)
	{
		SND_fn_vReleaseTool(G->Bank);
		SND_fn_vReleaseTool(G->SubMixer);
		delete G;
	}
}

int32_t CGroupMixerTool::IsFormatSupported(const SndFormat& Format)
{
	return Format.FormatTag == SND_FORMAT_PCM_FRAMES && Format.Bits == 16 && Format.Channels == 1;
}

int32_t CGroupMixerTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == m_Format.FormatTag && Format.Bits == m_Format.Bits && Format.Rate == m_Format.Rate;
}

bool CGroupMixerTool::Build() { return CreateMixerTool(&m_pMain, m_Format) == 0; }

CGroupMixerTool::Group* CGroupMixerTool::GroupFor(const SndResonatorSet* Key)
{
	Group* Free = nullptr;
	for (Group* G : m_Groups)
	{
		if (G->Key == Key)
			return G;
		if (!G->Key && !Free)
			Free = G;
	}
	if (Free)
	{
		Free->Key = Key;
		return Free;
	}
	Group* G = new (std::nothrow) Group;
	if (!G)
		return nullptr;
	const bool Made = CreateMixerTool(&G->SubMixer, m_Format) == 0 && CreateResonatorBankTool(&G->Bank, m_Format) == 0 &&
		G->Bank->ConnectInput(G->SubMixer) == 0 && m_pMain->ConnectInput(G->Bank) > 0;
	if (!Made)
	{
		SND_fn_vReleaseTool(G->Bank);
		SND_fn_vReleaseTool(G->SubMixer);
		delete G;
		return nullptr;
	}
	G->Key = Key;
	m_Groups.push_back(G);
	return G;
}

bool CGroupMixerTool::Join(Group& G, CTool* Tool, int32_t Id)
{
	const int32_t MixerId = G.SubMixer->ConnectInput(Tool);
	if (MixerId <= 0)
		return false;
	G.Inputs.push_back({Tool, Id, MixerId});
	return true;
}

int32_t CGroupMixerTool::AddInput(CTool* Tool, const SndResonatorSet* Key)
{
	if (!Tool || !m_pMain || !Key)
		return -1;
	SndFormat F;
	Tool->GetFormat(F);
	if (!AcceptsInputFormat(F))
		return -1;
	Group* G = GroupFor(Key);
	if (!G || !Join(*G, Tool, m_lNextId))
		return -1;
	++m_ulInputs;
	return m_lNextId++;
}

bool CGroupMixerTool::MoveInput(int32_t Id, float FilterGain, const SndResonatorSet* Key)
{
	if (!Key)
		return false;
	for (Group* From : m_Groups)
		for (size_t i = 0; i < From->Inputs.size(); ++i)
		{
			if (From->Inputs[i].Id != Id)
				continue;
			Group* To = From;
			if (From->Key != Key)
			{
				const Input Moved = From->Inputs[i];
				From->SubMixer->DisconnectInput(Moved.MixerId);
				From->Inputs.erase(From->Inputs.begin() + static_cast<std::ptrdiff_t>(i));
				if (From->Inputs.empty())
					From->Key = nullptr;
				To = GroupFor(Key);
				if (!To || !Join(*To, Moved.Tool, Moved.Id))
				{
					--m_ulInputs;
					return false;
				}
			}
			return static_cast<CResonatorBankTool*>(To->Bank)->SetResonators(FilterGain, Key->Resonators, Key->Count);
		}
	return false;
}

void CGroupMixerTool::RecomputeFilters()
{
	for (Group* G : m_Groups)
		static_cast<CResonatorBankTool*>(G->Bank)->Recompute();
}

const SndResonatorSet* CGroupMixerTool::GetInputKey(int32_t Id) const
{
	for (const Group* G : m_Groups)
		for (const Input& I : G->Inputs)
			if (I.Id == Id)
				return G->Key;
	return nullptr;
}

int32_t CGroupMixerTool::IsFinished()
{
	for (Group* G : m_Groups)
		if (!G->Bank->IsFinished())
			return 0;
	return 1;
}

int32_t CGroupMixerTool::Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED || m_lState == SND_TOOL_STATE_PAUSED)
		return m_lState;
	if (!m_pMain)
		return SND_TOOL_ERROR;
	return m_pMain->Process(Request, OutCount, Caller ? Caller : this);
}

int32_t CreateGroupMixerTool(CTool** Holder, const SndFormat& Format)
{
	CTool* Made = nullptr;
	if (SndCreateTool<CGroupMixerTool>(&Made, Format) != 0)
		return -1;
	if (!static_cast<CGroupMixerTool*>(Made)->Build())
	{
		SND_fn_vReleaseTool(Made);
		return -1;
	}
	*Holder = Made;
	return 0;
}
