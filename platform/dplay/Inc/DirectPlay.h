// The DirectPlay 8 and DirectPlay Voice calls the voice chat managers make,
// shaped as those interfaces are: result codes, identifiers, the messages
// the peer and the voice objects deliver to their handler, and the objects
// themselves, made by class identifier through a factory.
#pragma once

#include <cstdint>
#include <vector>

namespace plat
{
	namespace dplay
	{
		typedef int32_t HRESULT;
		typedef uint32_t DPNHANDLE;
		typedef uint32_t DVID;

		constexpr HRESULT Ok = 0;
		constexpr HRESULT Code(uint32_t V) { return static_cast<HRESULT>(V); }
		constexpr HRESULT HostRejectedConnection = Code(0x80158260u);
		constexpr HRESULT BufferTooSmall = Code(0x80158100u);
		constexpr HRESULT VoiceRunSetup = Code(0x80150183u);
		constexpr HRESULT VoiceAlreadyInitialised = Code(0x80150187u);
		constexpr HRESULT VoiceBufferTooSmall = Code(0x8015001Eu);
		constexpr HRESULT Fail = Code(0x80004005u);
		constexpr HRESULT OutOfMemory = Code(0x8007000Eu);
		inline bool Failed(HRESULT R) { return R < 0; }

		struct GUID
		{
			uint32_t Data1;
			uint16_t Data2, Data3;
			uint8_t Data4[8];
			bool operator==(const GUID& O) const;
		};
		extern const GUID CLSID_DirectPlay8Peer, IID_IDirectPlay8Peer, CLSID_DirectPlay8Address, IID_IDirectPlay8Address;
		extern const GUID CLSID_DirectPlayVoiceServer, IID_IDirectPlayVoiceServer, CLSID_DirectPlayVoiceClient,
			IID_IDirectPlayVoiceClient, CLSID_DirectPlayVoiceTest, IID_IDirectPlayVoiceTest;
		extern const GUID SP_TCPIP, VoicePlaybackDefault, VoiceCaptureDefault;
		// The voice session's requested speech codec (full-rate speech); the
		// frames themselves are always the layer's own.
		extern const GUID VoiceCompressionFullRate;

		// DirectPlay 8 messages: 0xFFFF0000 + n.
		constexpr uint32_t PeerMessage(uint32_t N) { return 0xFFFF0000u + N; }
		enum : uint32_t
		{
			MSG_ASYNC_OP_COMPLETE = 0xFFFF0003u,
			MSG_CONNECT_COMPLETE = 0xFFFF0005u,
			MSG_CREATE_PLAYER = 0xFFFF0007u,
			MSG_DESTROY_PLAYER = 0xFFFF0009u,
			MSG_ENUM_HOSTS_QUERY = 0xFFFF000Au,
			MSG_ENUM_HOSTS_RESPONSE = 0xFFFF000Bu,
			MSG_INDICATE_CONNECT = 0xFFFF000Eu,
			MSG_TERMINATE_SESSION = 0xFFFF0016u,
		};
		// DirectPlay Voice messages.
		enum : uint32_t
		{
			DVMSG_CREATEVOICEPLAYER = 1,
			DVMSG_DELETEVOICEPLAYER = 2,
			DVMSG_SESSIONLOST = 3,
			DVMSG_PLAYERVOICESTART = 4,
			DVMSG_PLAYERVOICESTOP = 5,
			DVMSG_RECORDSTART = 6,
			DVMSG_RECORDSTOP = 7,
			DVMSG_CONNECTRESULT = 8,
			DVMSG_DISCONNECTRESULT = 9,
			DVMSG_INPUTLEVEL = 10,
			DVMSG_OUTPUTLEVEL = 11,
			DVMSG_HOSTMIGRATED = 12,
			DVMSG_SETTARGETS = 13,
			DVMSG_PLAYEROUTPUTLEVEL = 14,
			DVMSG_LOSTFOCUS = 16,
			DVMSG_GAINFOCUS = 17,
			DVMSG_LOCALHOSTSETUP = 18,
		};

		// The messages whose fields the managers read. Variable data is
		// pointed at with its size, as the peer hands it over.
		struct AsyncOpComplete { DPNHANDLE Handle; HRESULT Result; };
		struct ConnectComplete { DPNHANDLE Handle; HRESULT Result; const void* ReplyData; uint32_t ReplySize; };
		struct TerminateSession { HRESULT Result; const void* Data; uint32_t Size; };
		struct IndicateConnect { const void* ConnectData; uint32_t ConnectSize; const void* ReplyData; uint32_t ReplySize; };
		struct EnumHostsResponse { const void* ResponseData; uint32_t ResponseSize; uint32_t MaxPlayers; uint32_t CurrentPlayers; };
		struct VoicePlayer { DVID Id; uint32_t Flags; };
		struct VoiceResult { HRESULT Result; };
		struct VoiceLevel { uint32_t PeakLevel; int32_t Volume; DVID Id; };

		typedef HRESULT (*MessageHandler)(void* Context, uint32_t MessageId, void* Message);

		struct ApplicationDesc
		{
			uint32_t Size = 72;
			uint32_t Flags = 0;
			GUID Application{};
			uint32_t MaxPlayers = 0;
			const char16_t* SessionName = nullptr;
			const char16_t* Password = nullptr;
			const void* ApplicationData = nullptr;
			uint32_t ApplicationDataSize = 0;
		};
		struct SessionDesc
		{
			uint32_t Size = 36;
			uint32_t Flags = 0;
			uint32_t SessionType = 1;
			GUID Compression{};
		};
		struct SoundDeviceConfig
		{
			uint32_t Size = 64;
			uint32_t Flags = 0;
			GUID Playback{};
			GUID Capture{};
			void* Window = nullptr;
		};
		struct ClientConfig
		{
			uint32_t Size = 32;
			uint32_t Flags = 0;
			int32_t RecordVolume = 0;
			int32_t PlaybackVolume = 0;
			uint32_t Threshold = 0;
			uint32_t NotifyPeriod = 0;
		};

		class IUnknown
		{
		public:
			virtual ~IUnknown() = default;
			virtual uint32_t Release() = 0;
		};
		class IAddress : public IUnknown
		{
		public:
			virtual HRESULT SetSP(const GUID& Provider) = 0;
			// Type 1 text (16-bit), type 2 a 32-bit value.
			virtual HRESULT AddComponent(const char16_t* Name, const void* Data, uint32_t Size, uint32_t Type) = 0;
		};
		class IPeer : public IUnknown
		{
		public:
			virtual HRESULT Initialize(void* Context, MessageHandler Handler, uint32_t Flags) = 0;
			virtual HRESULT Host(const ApplicationDesc& Desc, IAddress* const* Devices, uint32_t DeviceCount) = 0;
			// ConnectData goes to the host, whose handler sees it in MSG_INDICATE_CONNECT.
			virtual HRESULT Connect(const ApplicationDesc& Desc, IAddress* Host, IAddress* Device, const void* ConnectData,
				uint32_t ConnectSize, DPNHANDLE* Async) = 0;
			virtual HRESULT EnumHosts(const GUID& Application, IAddress* Host, IAddress* Device, uint32_t Count,
				DPNHANDLE* Async) = 0;
			virtual HRESULT CancelAsyncOperation(DPNHANDLE Async) = 0;
			virtual HRESULT TerminateSession() = 0;
			virtual HRESULT Close() = 0;
		};
		class IVoiceServer : public IUnknown
		{
		public:
			virtual HRESULT Initialize(IPeer* Peer, MessageHandler Handler, void* Context) = 0;
			virtual HRESULT StartSession(const SessionDesc& Desc) = 0;
			virtual HRESULT StopSession(uint32_t Flags) = 0;
		};
		class IVoiceClient : public IUnknown
		{
		public:
			virtual HRESULT Initialize(IPeer* Peer, MessageHandler Handler, void* Context) = 0;
			virtual HRESULT Connect(const SoundDeviceConfig& Sound, const ClientConfig& Client, uint32_t Flags) = 0;
			virtual HRESULT Disconnect(uint32_t Flags) = 0;
			virtual HRESULT SetTransmitTargets(const DVID* Targets, uint32_t Count) = 0;
			virtual HRESULT SetClientConfig(const ClientConfig& Client) = 0;
		};
		class IVoiceTest : public IUnknown
		{
		public:
			virtual HRESULT CheckAudioSetup(const GUID& Playback, const GUID& Capture, void* Window, uint32_t Flags) = 0;
		};

		// Makes the object of a class identifier with the interface asked for.
		class IFactory
		{
		public:
			virtual ~IFactory() = default;
			virtual HRESULT Create(const GUID& Class, const GUID& Interface, IUnknown** Out) = 0;
			// Objects that run on no thread of their own do their work here, on
			// the caller's thread, once a frame; the others have none to do.
			virtual void Pump(int TimeoutMs) { (void)TimeoutMs; }
		};
	}
}
