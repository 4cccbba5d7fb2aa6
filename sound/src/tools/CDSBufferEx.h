// One hardware-played sound buffer with its 3D control and its reverb
// properties: the room send, and the obstruction and occlusion the sound's
// paths give it, glided over a quarter second when they jump.
#pragma once

#include "platform/dsound/DSoundLayer.h"
#include "sound/SndParameters.h"
#include "sound/SndTimer.h"

#include <cstddef>
#include <cstdint>

// Reports a failed device call with the result's text and the call's own
// text; true for success, DS_NO_VIRTUALIZATION included.
bool SND_fn_bCheckDSResult(dsnd::HRESULT Result, const char* Call);
// The result's text into Out (always terminated).
void SND_fn_vDSResultText(dsnd::HRESULT Result, char* Out, size_t Size);

// Releases a device object of the layer; the holder is then null.
template <class T> void SND_fn_vReleaseDSObject(T*& Object)
{
	if (Object)
		Object->Release();
	Object = nullptr;
}

class CAsyncBufferWrite;

// Occlusion as the reverb applies it to one buffer.
struct SndHWOcclusion
{
	int32_t Occlusion; // mB, -10000..0
	float LFRatio; // 0..1
	float RoomRatio; // 0..10
	float DirectRatio; // 0..10
};

class CDSBufferEx
{
public:
	CDSBufferEx() = default;
	virtual ~CDSBufferEx();
	CDSBufferEx(const CDSBufferEx&) = delete;
	CDSBufferEx& operator=(const CDSBufferEx&) = delete;

	// Takes the buffer's interfaces (the caller keeps its own reference): false,
	// with none kept, when one of them is missing.
	bool Attach(dsnd::SoundBuffer* Buffer, bool Is3D, bool Eax);
	void Set3DMode(bool On);
	bool Get3DMode() const { return m_b3DMode; }
	bool Is3D() const { return m_b3D; }
	bool HasBuffer() const { return m_pBuffer8 != nullptr; }
	bool Has3D() const { return m_pBuffer3D8 != nullptr; }
	bool HasEax() const { return m_pEaxBuffer != nullptr; }
	bool WasPlayed() const { return m_bPlayed; }
	dsnd::SoundBuffer* Buffer8() const { return m_pBuffer8; }
	dsnd::Buffer3D* Buffer3D() const { return m_pBuffer3D8; }

	dsnd::HRESULT Play(dsnd::DWORD Reserved, dsnd::DWORD Priority, dsnd::DWORD Flags);
	dsnd::HRESULT SetPan(dsnd::LONG Pan);
	dsnd::HRESULT SetVolume(dsnd::LONG Millibels);
	dsnd::HRESULT SetFrequency(dsnd::DWORD Hertz);
	dsnd::HRESULT SetCurrentPosition(dsnd::DWORD Position);
	dsnd::HRESULT GetCurrentPosition(dsnd::DWORD* Play, dsnd::DWORD* Write);
	dsnd::HRESULT Stop();
	dsnd::HRESULT AcquireResources(dsnd::DWORD Flags);
	dsnd::HRESULT GetStatus(dsnd::DWORD* Status);
	dsnd::HRESULT Lock(dsnd::DWORD Offset, dsnd::DWORD Bytes, void** First, dsnd::DWORD* FirstBytes, void** Second,
		dsnd::DWORD* SecondBytes, dsnd::DWORD Flags);
	dsnd::HRESULT Unlock(void* First, dsnd::DWORD FirstBytes, void* Second, dsnd::DWORD SecondBytes);
	dsnd::HRESULT Restore();

	// The room send: full when set, none otherwise.
	void SetRoomSend(bool On) { m_bRoomSend = On; }
	bool GetRoomSend() const { return m_bRoomSend; }
	bool SetRoom();
	bool SetObstructionAndOcclusion(bool Force);
	void ComputeOcclusion(const SndOcclusionBlock& Block);
	const SndHWOcclusion& GetAppliedOcclusion() const { return m_Applied; }
	float GetObstruction() const { return m_fObstruction; }
	bool IsGliding() const { return m_hGlide != SND_C_NO_TIMER; }
	bool OcclusionChanged() const { return m_bOcclusionChanged; }
	bool ObstructionChanged() const { return m_bObstructionChanged; }

	// A write of Size bytes from Source at the buffer's start, done in steps:
	// the job, or null (reported) when it cannot be made.
	CAsyncBufferWrite* BeginWrite(const void* Source, uint32_t Size);
	// One step of the job: 2 while it goes on, else its final status (1 failed,
	// 3 done) with the job freed.
	static int32_t StepWrite(CAsyncBufferWrite* Job);

	// Gives every interface back; the wrapper can be attached again.
	void Destroy();

	static void* operator new(size_t Size) noexcept;
	static void operator delete(void* Block) noexcept;

private:
	bool m_bPlayed = false;
	bool m_b3D = false;
	bool m_b3DMode = false;
	bool m_bRoomSend = false;
	dsnd::SoundBuffer* m_pBuffer8 = nullptr;
	dsnd::Buffer3D* m_pBuffer3D8 = nullptr;
	bool m_bObstructionChanged = false;
	bool m_bOcclusionChanged = false;
	float m_fObstruction = 0.0f;
	SndHWOcclusion m_Applied = {};
	dsnd::PropertySet* m_pEaxBuffer = nullptr;
	SndTimerHandle m_hGlide = SND_C_NO_TIMER;
	uint32_t m_ulMaterialCount = 0;
	float m_fAmountSum = 0.0f;
	SndHWOcclusion m_GlideStart = {};
};
