/*
 * Holds what the layer can do without a device: interface identifiers, reference counting, the
 * choice of backend and the volume scale. Both creation entries clear the caller's pointer and
 * hand over to the current backend, which is the one given to SetBackend or, while that is null,
 * the OpenAL one.
 */
#include "platform/dsound/DSoundLayer.h"

#include <cmath>
#include <cstring>

namespace dsnd
{
	const Guid IID_IDirectSound3DListener8 = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
	const Guid IID_IDirectSoundBuffer8 = {0x6825A449, 0x7524, 0x4D82, {0x92, 0x0F, 0x50, 0xE3, 0x6A, 0xB3, 0xAB, 0x1E}};
	const Guid IID_IDirectSound3DBuffer8 = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

	const Guid IID_IKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
	const Guid DSPROPSETID_EAX30_BufferProperties = {0xA8FA6881, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};
	const Guid DSPROPSETID_EAX30_ListenerProperties = {0xA8FA6882, 0xB476, 0x11D3, {0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87}};

	bool operator==(const Guid& A, const Guid& B)
	{
		return A.Data1 == B.Data1 && A.Data2 == B.Data2 && A.Data3 == B.Data3 && std::memcmp(A.Data4, B.Data4, 8) == 0;
	}

	HRESULT Unknown::QueryInterface(const Guid&, void** Out)
	{
		if (Out)
			*Out = nullptr;
		return DSERR_NOINTERFACE;
	}

	uint32_t Unknown::Release()
	{
		const uint32_t Left = --m_Refs;
		if (Left == 0)
			delete this;
		return Left;
	}

	Backend* MakeOpenAlBackend();

	namespace
	{
		Backend* GBackend = nullptr;
	}

	Backend* SetBackend(Backend* B)
	{
		// Null comes back when the default was in force, so handing the result to SetBackend again
		// restores exactly the earlier state.
		Backend* Previous = GBackend;
		GBackend = B;
		return Previous;
	}

	Backend* GetBackend() { return GBackend ? GBackend : MakeOpenAlBackend(); }

	HRESULT DirectSoundCreate8(const Guid*, DirectSound** Out, void*)
	{
		if (!Out)
			return DSERR_INVALIDPARAM;
		*Out = nullptr;
		return GetBackend()->Create(false, Out);
	}

	HRESULT EaxDirectSoundCreate8(const Guid*, DirectSound** Out, void*)
	{
		if (!Out)
			return DSERR_INVALIDPARAM;
		*Out = nullptr;
		return GetBackend()->Create(true, Out);
	}

	float MillibelsToGain(LONG Millibels)
	{
		// The formula would still give 0.00001 at -10000; the bottom of the range has to be true
		// silence.
		if (Millibels <= DSBVOLUME_MIN)
			return 0.0f;
		if (Millibels >= DSBVOLUME_MAX)
			return 1.0f;
		// For example -600 gives 10^-0.3, about 0.5.
		return std::pow(10.0f, static_cast<float>(Millibels) / 2000.0f);
	}
}
