/*
 * Gives tools their default behaviour: a format check, a running or paused state, and pulls that
 * fail unless overridden. CSingleInputTool adds one input slot, whose id is 0 and whose format
 * must match the tool's own, so the format has to be set before connecting. Inputs are borrowed:
 * disconnecting one does not delete it.
 */
#include "CTool.h"

#include "sound/SndCore.h"

// Because it is noexcept, a null block makes the new expression yield null without running the
// constructor, which the null test in SndCreateTool relies on.
void* CTool::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void CTool::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

int32_t CTool::IsFormatSupported(const SndFormat& Format)
{
	return Format.FormatTag != 0 && Format.Bits == 16 && (Format.Channels == 1 || Format.Channels == 2);
}

int32_t CTool::SetFormat(const SndFormat& Format)
{
	if (!IsFormatSupported(Format))
		return 0;
	m_Format = Format;
	return 1;
}

void CTool::SetVolume(SndReal) {}
void CTool::SetPosByte(uint32_t) {}
SndReal CTool::GetPosByte() { return SND_C_REAL_UNKNOWN; }
void CTool::SetPosition(SndReal) {}
SndReal CTool::GetPosition() { return SND_C_REAL_UNKNOWN; }
int32_t CTool::IsFinished() { return m_lState == SND_TOOL_STATE_FINISHED; }

int32_t CTool::ReadBytes(const SndToolRequest&, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	return SND_TOOL_ERROR;
}

int32_t CTool::Process(const SndToolRequest&, uint32_t& OutCount, CTool*)
{
	OutCount = 0;
	return SND_TOOL_ERROR;
}

void CTool::ResetState() { m_lState = SND_TOOL_RUNNING; }

int32_t CTool::Pause()
{
	const int32_t Previous = m_lState;
	// Only a running tool is paused, so a later Resume cannot set a finished one running again.
	if (m_lState == SND_TOOL_RUNNING)
		m_lState = SND_TOOL_STATE_PAUSED;
	return Previous;
}

void CTool::Resume()
{
	if (m_lState == SND_TOOL_STATE_PAUSED)
		m_lState = SND_TOOL_RUNNING;
}

int32_t CSingleInputTool::ConnectInput(CTool* Input)
{
	if (!Input || m_lInputCount != 0)
		return -1;
	SndFormat Format;
	Input->GetFormat(Format);
	if (!AcceptsInputFormat(Format))
		return -1;
	m_pInput = Input;
	m_lInputCount = 1;
	return 0;
}

int32_t CSingleInputTool::ReplaceInput(CTool* NewInput, int32_t Id)
{
	CTool* Previous = m_pInput;
	if (!DisconnectInput(Id))
		return 0;
	if (ConnectInput(NewInput) < 0)
	{
		// The old input is connected again when the new one is refused, so that a failed
		// replacement does not leave the slot empty.
		ConnectInput(Previous);
		return 0;
	}
	return 1;
}

int32_t CSingleInputTool::DisconnectInput(int32_t Id)
{
	if (m_lInputCount == 0 || Id != 0)
		return 0;
	m_lInputCount = 0;
	m_pInput = nullptr;
	return 1;
}

int32_t CSingleInputTool::AcceptsInputFormat(const SndFormat& Format)
{
	return Format.FormatTag == SND_FORMAT_PCM_FRAMES && Format.Bits == 16 && Format.Channels == m_Format.Channels &&
		Format.Rate == m_Format.Rate;
}

void SND_fn_vReleaseTool(CTool*& Holder)
{
	if (!Holder)
		return;
	delete Holder;
	Holder = nullptr;
}
