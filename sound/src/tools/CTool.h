// Base of every tool: an object that yields 16-bit PCM frames (or raw bytes)
// when its consumer pulls it; tools are wired into pull graphs.
#pragma once

#include "ToolStatus.h"
#include "sound/SndResource.h"
#include "sound/SndTypes.h"

#include <cstddef>

// A pull: frames (Process) or bytes (ReadBytes) to write at Buffer.
struct SndToolRequest
{
	uint32_t Count;
	void* Buffer;
};

class CTool
{
public:
	CTool() = default;
	virtual ~CTool() = default;
	CTool(const CTool&) = delete;
	CTool& operator=(const CTool&) = delete;

	virtual int32_t ConnectInput(CTool* Input) = 0;
	virtual int32_t ReplaceInput(CTool* NewInput, int32_t Id) = 0;
	virtual int32_t DisconnectInput(int32_t Id) = 0;
	virtual int32_t AcceptsInputFormat(const SndFormat& Format) = 0;
	virtual int32_t IsFormatSupported(const SndFormat& Format);
	virtual int32_t SetFormat(const SndFormat& Format);
	virtual void SetVolume(SndReal Volume);
	virtual void SetPosByte(uint32_t Offset);
	virtual SndReal GetPosByte();
	virtual void SetPosition(SndReal Seconds);
	virtual SndReal GetPosition();
	virtual int32_t IsFinished();
	virtual int32_t ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller);
	virtual int32_t Process(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller);
	virtual void ResetState();

	int32_t Pause();
	void Resume();
	void GetFormat(SndFormat& Out) const { Out = m_Format; }
	int32_t GetState() const { return m_lState; }

	// Tools live in the sound engine's memory; a failed allocation yields null.
	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;

	SndResource* m_pOwner = nullptr;
	int32_t m_lState = SND_TOOL_RUNNING;
	int32_t m_lInputCount = 0;
	SndFormat m_Format = {};
};

// A tool with at most one input (pitch, fader, gain, filter).
class CSingleInputTool : public CTool
{
public:
	int32_t ConnectInput(CTool* Input) override;
	int32_t ReplaceInput(CTool* NewInput, int32_t Id) override;
	int32_t DisconnectInput(int32_t Id) override;
	int32_t AcceptsInputFormat(const SndFormat& Format) override;

	CTool* m_pInput = nullptr;
};

// Releases a tool from its holder; the holder is then null. A null holder does nothing.
void SND_fn_vReleaseTool(CTool*& Holder);

// Creates a tool of class T with its output format into the holder: 0, or -1
// with nothing made and the holder untouched.
template <class T> int32_t SndCreateTool(CTool** Holder, const SndFormat& Format)
{
	if (!Holder)
		return -1;
	T* Tool = new T;
	if (!Tool)
		return -1;
	if (!Tool->SetFormat(Format))
	{
		delete Tool;
		return -1;
	}
	*Holder = Tool;
	return 0;
}

template <class T> void SndReleaseInto(T*& Holder)
{
	CTool* Tool = Holder;
	SND_fn_vReleaseTool(Tool);
	Holder = nullptr;
}
