// The DirectSound 8 shaped interface the sound engine's renderer plays through:
// a device, sound buffers (a primary buffer with the 3D listener, looping
// secondary buffers with play and write cursors), with the layer's own copies
// of the result codes, flags and records. Windows' 32-bit widths are fixed here;
// record sizes are the constants below, not the C++ sizes.
#pragma once

#include <cstdint>

namespace dsnd
{
	using HRESULT = int32_t;
	using DWORD = uint32_t;
	using LONG = int32_t;

	constexpr HRESULT DS_OK = 0;
	constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
	constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
	constexpr HRESULT DSERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
	constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
	constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
	constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
	constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
	inline bool Failed(HRESULT R) { return R < 0; }

	constexpr DWORD DSSCL_PRIORITY = 2;
	constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
	constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
	constexpr DWORD DSBCAPS_CTRL3D = 0x10;
	constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
	constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
	constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
	constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
	constexpr DWORD DSBPLAY_LOOPING = 0x1;
	constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;
	constexpr DWORD DS3D_IMMEDIATE = 0;
	constexpr DWORD DS3D_DEFERRED = 1;
	constexpr DWORD DSSPEAKER_STEREO = 4;
	constexpr LONG DSBVOLUME_MIN = -10000;
	constexpr LONG DSBVOLUME_MAX = 0;

	// The sizes the records announce in their size words.
	constexpr DWORD DSBUFFERDESC_SIZE = 36;
	constexpr DWORD WAVEFORMATEX_SIZE = 18;
	constexpr DWORD DS3DLISTENER_SIZE = 64;

	struct Guid
	{
		uint32_t Data1;
		uint16_t Data2, Data3;
		uint8_t Data4[8];
	};
	bool operator==(const Guid& A, const Guid& B);
	extern const Guid IID_IDirectSound3DListener8; // {279AFA84-4981-11CE-A521-0020AF0BE560}
	extern const Guid IID_IDirectSoundBuffer8; // {6825A449-7524-4D82-920F-50E36AB3AB1E}
	extern const Guid IID_IDirectSound3DBuffer8; // {279AFA86-4981-11CE-A521-0020AF0BE560}

	struct WaveFormat
	{
		uint16_t wFormatTag;
		uint16_t nChannels;
		uint32_t nSamplesPerSec;
		uint32_t nAvgBytesPerSec;
		uint16_t nBlockAlign;
		uint16_t wBitsPerSample;
		uint16_t cbSize;
	};

	struct BufferDesc
	{
		DWORD dwSize;
		DWORD dwFlags;
		DWORD dwBufferBytes;
		DWORD dwReserved;
		const WaveFormat* lpwfxFormat;
		Guid guid3DAlgorithm;
	};

	struct Vector3
	{
		float x, y, z;
	};

	struct Listener3DParams
	{
		DWORD dwSize;
		Vector3 vPosition;
		Vector3 vVelocity;
		Vector3 vOrientFront;
		Vector3 vOrientTop;
		float flDistanceFactor;
		float flRolloffFactor;
		float flDopplerFactor;
	};

	// Reference-counted objects of the layer: Release frees at zero.
	class Unknown
	{
	public:
		virtual ~Unknown() = default;
		virtual HRESULT QueryInterface(const Guid& Iid, void** Out);
		uint32_t AddRef() { return ++m_Refs; }
		uint32_t Release();

	private:
		uint32_t m_Refs = 1;
	};

	class Listener3D : public Unknown
	{
	public:
		virtual HRESULT SetAllParameters(const Listener3DParams& Params, DWORD Apply) = 0;
		virtual HRESULT GetAllParameters(Listener3DParams& Out) = 0;
		virtual HRESULT SetDopplerFactor(float Factor, DWORD Apply) = 0;
		virtual HRESULT CommitDeferredSettings() = 0;
	};

	class Buffer3D : public Unknown
	{
	public:
		virtual HRESULT SetPosition(float X, float Y, float Z, DWORD Apply) = 0;
		virtual HRESULT SetMinDistance(float Distance, DWORD Apply) = 0;
		virtual HRESULT SetMaxDistance(float Distance, DWORD Apply) = 0;
	};

	class SoundBuffer : public Unknown
	{
	public:
		virtual HRESULT SetFormat(const WaveFormat* Format) = 0;
		virtual HRESULT Play(DWORD Reserved, DWORD Priority, DWORD Flags) = 0;
		virtual HRESULT Stop() = 0;
		virtual HRESULT GetCurrentPosition(DWORD* Play, DWORD* Write) = 0;
		virtual HRESULT Lock(DWORD Offset, DWORD Bytes, void** First, DWORD* FirstBytes, void** Second, DWORD* SecondBytes,
			DWORD Flags) = 0;
		virtual HRESULT Unlock(void* First, DWORD FirstBytes, void* Second, DWORD SecondBytes) = 0;
		virtual HRESULT Restore() = 0;
		virtual HRESULT SetVolume(LONG Millibels) = 0;
		virtual HRESULT SetPan(LONG Pan) = 0;
		virtual HRESULT SetFrequency(DWORD Hertz) = 0;
	};

	class DirectSound : public Unknown
	{
	public:
		virtual HRESULT SetCooperativeLevel(void* Window, DWORD Level) = 0;
		virtual HRESULT CreateSoundBuffer(const BufferDesc& Desc, SoundBuffer** Out, void* Outer) = 0;
		virtual HRESULT GetSpeakerConfig(DWORD* Config) = 0;
	};

	// Where devices come from: the recording device of tests or OpenAL Soft.
	class Backend
	{
	public:
		virtual ~Backend() = default;
		// WithEax: the reverb-capable entry, which only a device with an effects
		// extension answers.
		virtual HRESULT Create(bool WithEax, DirectSound** Out) = 0;
	};

	// The process's backend; null restores the default (OpenAL Soft). Returns the previous one.
	Backend* SetBackend(Backend* B);
	Backend* GetBackend();
	// The plain device entry and the reverb-capable one.
	HRESULT DirectSoundCreate8(const Guid* Device, DirectSound** Out, void* Outer);
	HRESULT EaxDirectSoundCreate8(const Guid* Device, DirectSound** Out, void* Outer);

	// Volume in millibels (-10000..0) to a linear gain, and back.
	float MillibelsToGain(LONG Millibels);
}
