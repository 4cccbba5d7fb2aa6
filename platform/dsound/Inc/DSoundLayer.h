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
	constexpr HRESULT DSERR_UNSUPPORTED = static_cast<HRESULT>(0x80004001u);
	constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
	constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
	constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
	constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
	constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
	constexpr HRESULT DSERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x88780082u);
	constexpr HRESULT DSERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x887800A0u);
	constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AAu);
	// A success: the 3D algorithm asked for is not there and plain panning plays.
	constexpr HRESULT DS_NO_VIRTUALIZATION = 0x0878000A;
	inline bool Failed(HRESULT R) { return R < 0; }

	constexpr DWORD DSSCL_PRIORITY = 2;
	constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
	constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
	constexpr DWORD DSBCAPS_CTRL3D = 0x10;
	constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
	constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
	constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
	constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
	constexpr DWORD DSBCAPS_LOCDEFER = 0x40000;
	constexpr DWORD DSBPLAY_LOOPING = 0x1;
	constexpr DWORD DSBPLAY_LOCSOFTWARE = 0x4;
	constexpr DWORD DSBSTATUS_PLAYING = 0x1;
	constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
	constexpr DWORD DSBSTATUS_LOOPING = 0x4;
	constexpr DWORD DSBSTATUS_LOCHARDWARE = 0x8;
	constexpr DWORD DSBSTATUS_LOCSOFTWARE = 0x10;
	constexpr DWORD DSBSTATUS_TERMINATED = 0x20;
	constexpr DWORD DS3DMODE_NORMAL = 0;
	constexpr DWORD DS3DMODE_DISABLE = 2;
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
	extern const Guid IID_IKsPropertySet; // {31EFAC30-515C-11D0-A9AA-00AA0061BE93}
	extern const Guid DSPROPSETID_EAX30_BufferProperties; // {A8FA6881-B476-11D3-BDB9-00C0F02DDF87}
	extern const Guid DSPROPSETID_EAX30_ListenerProperties; // {A8FA6882-B476-11D3-BDB9-00C0F02DDF87}

	// Buffer properties of the reverb set and their records.
	constexpr DWORD DSPROPERTY_EAXBUFFER_OBSTRUCTIONPARAMETERS = 2;
	constexpr DWORD DSPROPERTY_EAXBUFFER_OCCLUSIONPARAMETERS = 3;
	constexpr DWORD DSPROPERTY_EAXBUFFER_ROOM = 7;
	constexpr DWORD DSPROPERTY_EAXBUFFER_IMMEDIATE = 0;
	constexpr DWORD DSPROPERTY_EAXBUFFER_DEFERRED = 0x80000000u;
	struct EaxObstruction
	{
		LONG lObstruction;
		float flObstructionLFRatio;
	};
	struct EaxOcclusion
	{
		LONG lOcclusion;
		float flOcclusionLFRatio;
		float flOcclusionRoomRatio;
		float flOcclusionDirectRatio;
	};

	// The reverb's listener property set: all its parameters at once.
	constexpr DWORD DSPROPERTY_EAXLISTENER_ALLPARAMETERS = 1;
	constexpr DWORD DSPROPERTY_EAXLISTENER_IMMEDIATE = 0;
	constexpr DWORD EAXLISTENERFLAGS_DECAYHFLIMIT = 0x20;
	// What QuerySupport answers a property can do.
	constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
	constexpr DWORD KSPROPERTY_SUPPORT_SET = 2;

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

	// The listener's reverb (112 bytes): levels in millibels, times in seconds.
	struct EaxListenerProperties
	{
		DWORD ulEnvironment;
		float flEnvironmentSize;
		float flEnvironmentDiffusion;
		LONG lRoom;
		LONG lRoomHF;
		LONG lRoomLF;
		float flDecayTime;
		float flDecayHFRatio;
		float flDecayLFRatio;
		LONG lReflections;
		float flReflectionsDelay;
		Vector3 vReflectionsPan;
		LONG lReverb;
		float flReverbDelay;
		Vector3 vReverbPan;
		float flEchoTime;
		float flEchoDepth;
		float flModulationTime;
		float flModulationDepth;
		float flAirAbsorptionHF;
		float flHFReference;
		float flLFReference;
		float flRoomRolloffFactor;
		DWORD ulFlags;
	};
	static_assert(sizeof(EaxListenerProperties) == 112);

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
		virtual HRESULT SetVelocity(float X, float Y, float Z, DWORD Apply) = 0;
		virtual HRESULT SetMode(DWORD Mode, DWORD Apply) = 0;
	};

	// A buffer's property sets: the reverb's per-buffer properties, and through
	// any 3D buffer of a reverb-capable device the listener's reverb.
	class PropertySet : public Unknown
	{
	public:
		virtual HRESULT Set(const Guid& Set, DWORD Id, void* Instance, DWORD InstanceBytes, const void* Data,
			DWORD DataBytes) = 0;
		// KSPROPERTY_SUPPORT_GET and _SET bits of what the property can do.
		virtual HRESULT QuerySupport(const Guid& Set, DWORD Id, DWORD* Support) = 0;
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
		virtual HRESULT SetCurrentPosition(DWORD Position) = 0;
		virtual HRESULT GetStatus(DWORD* Status) = 0;
		virtual HRESULT AcquireResources(DWORD Flags) = 0;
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
