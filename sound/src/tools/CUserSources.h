// Sound data of the game's own: sources that yield the bytes the game gives,
// either by filling each request through a callback or from buffers it pushed
// ahead of time (given back once read), with reset markers between unrelated
// pieces of data.
#pragma once

#include "CTool.h"

#include "sound/SndUserStreams.h"

#include <cstdint>

class CUserSourceTool : public CTool
{
public:
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	int32_t SetFormat(const SndFormat& Format) override;
	SndReal GetPosByte() override { return static_cast<SndReal>(m_ulDelivered & 0x7FFFFFFF); }
	int32_t Process(const SndToolRequest&, uint32_t& OutCount, CTool*) override
	{
		OutCount = 0;
		return SND_TOOL_ERROR;
	}
	virtual int32_t PushBuffer(const SndUserBuffer&, intptr_t, bool) { return -1; }
	virtual int32_t PushReset() { return -1; }
	virtual void FlushBuffers() {}
	virtual void ClearReset() {}

	intptr_t m_lStream = 0;
	uint32_t m_ulDelivered = 0;
	void* m_pGameCallback = nullptr;
};

class CEmptySourceTool : public CUserSourceTool
{
public:
	int32_t ReadBytes(const SndToolRequest&, uint32_t& OutCount, CTool*) override
	{
		OutCount = 0;
		return SND_TOOL_FINISHED;
	}
};

class CCallbackSourceTool : public CUserSourceTool
{
public:
	int32_t ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool*) override;
};

class CPushBufferTool : public CUserSourceTool
{
public:
	~CPushBufferTool() override { FlushBuffers(); }
	int32_t ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool*) override;
	int32_t PushBuffer(const SndUserBuffer& Buffer, intptr_t Value, bool ResetAfter) override;
	int32_t PushReset() override;
	void FlushBuffers() override;
	void ClearReset() override { m_lPhase = 0; }

	int32_t GetPhase() const { return m_lPhase; }
	int32_t GetQueued() const { return m_lQueued; }

private:
	struct Node
	{
		int32_t Kind; // 0 data, 1 reset marker
		int32_t Id;
		uint32_t Size;
		const uint8_t* Data;
		uint32_t Consumed;
		intptr_t Value;
		Node* Next;
	};
	Node* Append(int32_t Kind);
	void PopFront();
	void Release(const Node* N) const;

	Node* m_pFirst = nullptr;
	Node* m_pLast = nullptr;
	int32_t m_lNextId = 0;
	int32_t m_lQueued = 0;
	bool m_bResetPending = false;
	bool m_bLastWasReset = true;
	bool m_bNoDataYet = true;
	int32_t m_lPhase = 0;
	int32_t m_lIdleReads = 0;
};

// The source of a stream's kind into the holder: 0, or -1 for an unknown kind or no memory.
int32_t CreateUserSource(CUserSourceTool** Holder, const SndFormat& Format, const SndUserStreamSettings& Settings,
	intptr_t Stream);
