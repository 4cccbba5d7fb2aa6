/*
 * Runs a two-station session and its voice over one UDP socket, driven by the caller's pump. The
 * factory points to its single peer, and the peer to its voice client; a pump repeats a pending
 * connect request, lets the voice client send a frame, then reads datagrams and passes them to the
 * handlers. An address needs its components before the peer hosts or connects, and peer and voice
 * client need Initialize before anything else. Objects delete themselves in Release, and the
 * destructors of peer and voice client clear the pointers between them, so either may go first.
 */
#include "platform/dplay/UdpDirectPlay.h"

#include "platform/dplay/VoiceCodec.h"
#include "platform/dplay/VoiceJitterBuffer.h"
#include "platform/net/UdpSockets.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <string>

namespace plat
{
	namespace dplay
	{
		namespace
		{
			// The players of a two-station session: the host, and the partner who joined.
			constexpr DVID HostPlayer = 1;
			constexpr DVID JoinedPlayer = 2;
			// Later frames that may wait before a missing one is concealed.
			constexpr uint32_t JitterDepth = 3;

			// Holds the host name and port until the peer's Host or Connect reads them. The peer
			// finds this class by dynamic_cast and fails on an address of another class.
			class UdpAddress : public IAddress
			{
			public:
				uint32_t Release() override
				{
					delete this;
					return 0;
				}
				HRESULT SetSP(const GUID& Provider) override { return Provider == SP_TCPIP ? Ok : Fail; }
				HRESULT AddComponent(const char16_t* Name, const void* Data, uint32_t Size, uint32_t Type) override
				{
					if (!Name || !Data) return Fail;
					const std::u16string Key(Name);
					if (Key == u"port" && Type == 2 && Size == 4)
					{
						uint32_t Value = 0;
						std::memcpy(&Value, Data, 4);
						// A UDP port has 16 bits; without this test 65536 would wrap to port 0.
						if (Value > 0xFFFF) return Fail;
						Port = static_cast<uint16_t>(Value);
						return Ok;
					}
					if (Key == u"hostname" && Type == 1)
					{
						// Only as many characters as the size holds; host names are ASCII.
						const char16_t* Text = static_cast<const char16_t*>(Data);
						std::string Ascii;
						// Size counts bytes, two to a character: 10 bytes hold at most five, and a
						// terminator among them ends the name sooner.
						for (uint32_t i = 0; i < Size / 2 && Text[i]; ++i)
						{
							if (Text[i] > 0x7E || Text[i] < 0x21) return Fail;
							Ascii.push_back(static_cast<char>(Text[i]));
						}
						if (Ascii.empty() || Ascii.size() > 255) return Fail;
						HostName = Ascii;
						return Ok;
					}
					// Any other component is accepted and has no effect.
					return Ok;
				}
				std::string HostName;
				uint16_t Port = 0;
			};

			// Takes the first IPv4 address found, in network byte order. Handle later compares it
			// with the address a datagram came from, so both must have the same form. The lookup
			// can block the caller.
			bool Resolve(const std::string& Name, uint32_t& Address)
			{
				addrinfo Hints{};
				Hints.ai_family = AF_INET;
				Hints.ai_socktype = SOCK_DGRAM;
				addrinfo* Found = nullptr;
				if (getaddrinfo(Name.c_str(), nullptr, &Hints, &Found) != 0 || !Found) return false;
				Address = reinterpret_cast<const sockaddr_in*>(Found->ai_addr)->sin_addr.s_addr;
				freeaddrinfo(Found);
				return true;
			}
		}

		class UdpVoiceClient;

		// One end of the session. A host learns its partner from the request it admits, a joiner
		// from the address it connects to. Admitted says that the partner is in; a PartnerPort of
		// 0 means there is nobody to send to.
		class UdpPeer : public IPeer
		{
		public:
			explicit UdpPeer(UdpDirectPlay& InOwner) : Owner(InOwner) {}
			~UdpPeer() override;
			uint32_t Release() override
			{
				delete this;
				return 0;
			}
			HRESULT Initialize(void* InContext, MessageHandler InHandler, uint32_t) override
			{
				if (!InHandler) return Fail;
				Context = InContext;
				Handler = InHandler;
				return Ok;
			}
			// Reads only the first device, for its port. MaxPlayers of 1 leaves no room for a
			// partner and is refused, while 0 passes.
			HRESULT Host(const ApplicationDesc& Desc, IAddress* const* Devices, uint32_t DeviceCount) override
			{
				if (!Handler || Socket != net::InvalidSocket || Desc.MaxPlayers == 1) return Fail;
				const UdpAddress* Device = DeviceCount && Devices ? dynamic_cast<const UdpAddress*>(Devices[0]) : nullptr;
				if (!Device || !Open(Device->Port)) return Fail;
				Hosting = true;
				Self = HostPlayer;
				return Ok;
			}
			// Only starts the attempt. Pump sends the request, and the outcome reaches the handler
			// as MSG_CONNECT_COMPLETE with the handle given out here.
			HRESULT Connect(const ApplicationDesc&, IAddress* HostAddress, IAddress*, const void* Data, uint32_t Size,
				DPNHANDLE* Async) override
			{
				const UdpAddress* Target = dynamic_cast<const UdpAddress*>(HostAddress);
				if (!Handler || !Target || Target->HostName.empty() || Target->Port == 0 || Socket != net::InvalidSocket)
					return Fail;
				if (Size > MaxPeerData || (Size && !Data)) return BufferTooSmall;
				uint32_t Address = 0;
				if (!Resolve(Target->HostName, Address)) return Fail;
				// Our own port is the system's choice: the host may be on this machine, on the voice port.
				if (!Open(0)) return Fail;
				Partner = Address;
				PartnerPort = Target->Port;
				// A copy, because later pumps send the request again when the caller's buffer may
				// be gone.
				ConnectData.assign(static_cast<const uint8_t*>(Data), static_cast<const uint8_t*>(Data) + Size);
				Connecting = true;
				Self = JoinedPlayer;
				// Counted up before use, so the first handle is 1; CancelAsyncOperation takes 0 to
				// mean whichever connect is pending.
				ConnectHandle = ++LastHandle;
				if (Async) *Async = ConnectHandle;
				return Ok;
			}
			HRESULT EnumHosts(const GUID&, IAddress*, IAddress*, uint32_t, DPNHANDLE*) override
			{
				// Partners find each other through the game's own session, which names the host.
				return Fail;
			}
			HRESULT CancelAsyncOperation(DPNHANDLE Async) override
			{
				if (Connecting && (Async == 0 || Async == ConnectHandle))
				{
					Connecting = false;
					// Connect refuses to start while a socket is open, so a new attempt needs this
					// one closed.
					CloseSocket();
				}
				return Ok;
			}
			HRESULT TerminateSession() override
			{
				// Must come before Admitted is cleared, since HasPartner reads it. Afterwards a
				// host keeps its socket and can admit another partner, while a joiner forgets the
				// host and needs Close before it can connect again.
				if (HasPartner()) Send(PeerKind::Terminate, nullptr, 0);
				Admitted = false;
				if (!Hosting) Partner = 0, PartnerPort = 0;
				return Ok;
			}
			HRESULT Close() override
			{
				// The partner is not told; TerminateSession has to come first for that.
				CloseSocket();
				Connecting = false;
				Admitted = false;
				Hosting = false;
				return Ok;
			}

			void Pump(int TimeoutMs);
			// True means only that the system took the datagram, not that it arrived, which is why
			// requests and answers are repeated.
			bool Send(PeerKind Kind, const void* Data, size_t Size)
			{
				if (Socket == net::InvalidSocket || !PartnerPort) return false;
				uint8_t Bytes[MaxPeerPacketBytes];
				const size_t Length = WritePeerPacket(Kind, Data, Size, Bytes, sizeof(Bytes));
				size_t Sent = 0;
				return Length && net::SendTo(Socket, Bytes, Length, Partner, PartnerPort, &Sent, nullptr) == net::IoStatus::Done;
			}
			HRESULT Deliver(uint32_t Id, void* Message) { return Handler ? Handler(Context, Id, Message) : Fail; }
			bool HasPartner() const { return Admitted && PartnerPort; }
			bool IsHosting() const { return Hosting; }
			DVID LocalPlayer() const { return Self; }
			uint16_t Port() const
			{
				uint16_t P = 0;
				// Asked of the socket, because a bind to port 0 leaves the choice to the system.
				if (Socket != net::InvalidSocket) net::GetLocalAddress(Socket, nullptr, &P);
				return P;
			}

			UdpDirectPlay& Owner;
			// Not owned: the client's Initialize sets it and its destructor clears it.
			UdpVoiceClient* Voice = nullptr;

		private:
			bool Open(uint16_t OnPort)
			{
				Socket = net::OpenUdp(nullptr);
				if (Socket == net::InvalidSocket) return false;
				if (!net::Bind(Socket, 0, OnPort))
				{
					CloseSocket();
					return false;
				}
				return true;
			}
			void CloseSocket()
			{
				if (Socket != net::InvalidSocket) net::Close(Socket);
				Socket = net::InvalidSocket;
			}
			void Handle(const PeerPacket& In, uint32_t From, uint16_t FromPort);
			void HandleRequest(const PeerPacket& In, uint32_t From, uint16_t FromPort);

			void* Context = nullptr;
			MessageHandler Handler = nullptr;
			net::SocketHandle Socket = net::InvalidSocket;
			bool Hosting = false;
			bool Connecting = false;
			bool Admitted = false;
			DVID Self = 0;
			uint32_t Partner = 0;
			uint16_t PartnerPort = 0;
			std::vector<uint8_t> ConnectData;
			std::vector<uint8_t> ReplyData;
			DPNHANDLE ConnectHandle = 0;
			DPNHANDLE LastHandle = 0;
			// Reused for each datagram. The connect messages point into its data, so a handler
			// must copy what it wants to keep.
			PeerPacket In;
		};

		class UdpVoiceClient : public IVoiceClient
		{
		public:
			explicit UdpVoiceClient(UdpDirectPlay& InOwner) : Owner(InOwner), Mic(InOwner.Seed) {}
			~UdpVoiceClient() override
			{
				if (Peer && Peer->Voice == this) Peer->Voice = nullptr;
			}
			// Called from the peer's destructor, so that neither Tick nor the destructor here
			// reaches into a freed peer.
			void Detach() { Peer = nullptr; }
			uint32_t Release() override
			{
				delete this;
				return 0;
			}
			HRESULT Initialize(IPeer* InPeer, MessageHandler InHandler, void* InContext) override
			{
				UdpPeer* Typed = dynamic_cast<UdpPeer*>(InPeer);
				if (!Typed || !InHandler) return Fail;
				// A client stays with its first peer; a second Initialize changes nothing.
				if (Peer) return VoiceAlreadyInitialised;
				Peer = Typed;
				Peer->Voice = this;
				Handler = InHandler;
				Context = InContext;
				return Ok;
			}
			HRESULT Connect(const SoundDeviceConfig&, const ClientConfig&, uint32_t) override
			{
				if (!Peer) return Fail;
				if (Connected || ConnectPending) return VoiceAlreadyInitialised;
				if (!Enc.IsReady() || !Dec.IsReady()) return VoiceRunSetup;
				// Tick delivers the result, so the handler is not called from inside Connect.
				ConnectPending = true;
				return Ok;
			}
			HRESULT Disconnect(uint32_t) override
			{
				Connected = false;
				ConnectPending = false;
				Transmitting = false;
				return Ok;
			}
			HRESULT SetTransmitTargets(const DVID* Targets, uint32_t Count) override
			{
				if (Count && !Targets) return Fail;
				// The session has one partner, so the identifiers don't matter: any target turns
				// sending on, and a count of 0 turns it off.
				Transmitting = Count != 0;
				return Ok;
			}
			HRESULT SetClientConfig(const ClientConfig&) override { return Connected ? Ok : Fail; }

			// The connect result, then this pump's frame of speech.
			void Tick()
			{
				if (ConnectPending && Peer)
				{
					// Cleared before the handler runs, so that a Connect made from inside it is
					// not undone here.
					ConnectPending = false;
					// A host may connect its voice before anyone has joined; a joiner must have
					// been admitted first.
					Connected = Peer->HasPartner() || Peer->IsHosting();
					VoiceResult Result{Connected ? Ok : Fail};
					Deliver(DVMSG_CONNECTRESULT, &Result);
				}
				if (!Connected || !Transmitting || !Peer || !Peer->HasPartner()) return;
				int16_t Samples[voice::FrameSamples];
				// Each call takes 20 ms of speech, so the rate of pumps sets the rate of frames.
				Mic.Capture(Samples);
				voice::Frame F;
				F.Sender = Peer->LocalPlayer();
				F.Sequence = NextSequence;
				if (!Enc.Encode(Samples, F)) return;
				uint8_t Bytes[voice::MaxFrameBytes];
				const size_t Length = voice::WriteFrame(F, Bytes, sizeof(Bytes));
				if (Length && Peer->Send(PeerKind::Voice, Bytes, Length))
				{
					// Advances only when the datagram was handed over, so a failed encode or send
					// leaves no gap that the receiver would take for a loss.
					++NextSequence;
					++Owner.SentFrames;
				}
			}
			void Receive(const PeerPacket& In)
			{
				voice::Frame F;
				if (!Connected || voice::ReadFrame(In.Data, In.Length, F) != voice::FrameError::None)
				{
					++Owner.Refused;
					return;
				}
				// Made for the sender named in the first valid frame.
				if (!Order) Order = std::make_unique<voice::JitterBuffer>(F.Sender, JitterDepth);
				// Duplicate and late frames end here without adding to Refused, which counts
				// frames that are damaged or come while voice is not connected.
				if (Order->Push(F) != voice::JitterBuffer::PushResult::Queued) return;
				if (!Speaking)
				{
					Speaking = true;
					VoicePlayer Player{F.Sender, 0};
					Deliver(DVMSG_PLAYERVOICESTART, &Player);
				}
				voice::Frame Out;
				bool Lost = false;
				// One arrival can release several frames: if 6 and 7 wait for 5, its arrival lets
				// out 5, 6 and 7 in turn.
				while (Order->Pop(Out, Lost))
				{
					int16_t Samples[voice::FrameSamples];
					// A failed decode skips this sequence alone; the frames behind it still come
					// out.
					if (!Dec.Decode(Out, Lost, Samples)) continue;
					Owner.PlayedFrames.push_back({Out.Sender, Out.Sequence, Lost});
				}
			}

		private:
			void Deliver(uint32_t Id, void* Message)
			{
				if (Handler) Handler(Context, Id, Message);
			}
			UdpDirectPlay& Owner;
			UdpPeer* Peer = nullptr;
			MessageHandler Handler = nullptr;
			void* Context = nullptr;
			bool ConnectPending = false;
			bool Connected = false;
			bool Transmitting = false;
			bool Speaking = false;
			uint32_t NextSequence = 0;
			voice::Encoder Enc;
			voice::Decoder Dec;
			voice::SyntheticCapture Mic;
			std::unique_ptr<voice::JitterBuffer> Order;
		};

		namespace
		{
			// Carries no speech itself: frames go straight between the two voice clients, so
			// starting a session only checks that the peer is hosting.
			class UdpVoiceServer : public IVoiceServer
			{
			public:
				uint32_t Release() override
				{
					delete this;
					return 0;
				}
				HRESULT Initialize(IPeer* InPeer, MessageHandler InHandler, void*) override
				{
					Peer = dynamic_cast<UdpPeer*>(InPeer);
					return Peer && InHandler ? Ok : Fail;
				}
				HRESULT StartSession(const SessionDesc&) override { return Peer && Peer->IsHosting() ? Ok : Fail; }
				HRESULT StopSession(uint32_t) override { return Ok; }

			private:
				UdpPeer* Peer = nullptr;
			};

			class UdpVoiceTest : public IVoiceTest
			{
			public:
				uint32_t Release() override
				{
					delete this;
					return 0;
				}
				// The synthetic capture and the decoder are all the setup there is.
				HRESULT CheckAudioSetup(const GUID&, const GUID&, void*, uint32_t) override
				{
					// Starting both codec halves is the whole test, with the same failure code
					// that the voice client's Connect gives.
					voice::Encoder Enc;
					voice::Decoder Dec;
					return Enc.IsReady() && Dec.IsReady() ? Ok : VoiceRunSetup;
				}
			};
		}

		UdpPeer::~UdpPeer()
		{
			CloseSocket();
			if (Voice) Voice->Detach();
			// Create refuses a peer while this pointer is set, so clearing it lets a new one be
			// made.
			if (Owner.Peer == this) Owner.Peer = nullptr;
		}

		void UdpPeer::Pump(int TimeoutMs)
		{
			// Repeated on each pump until answered, because the request or its answer may be lost.
			if (Connecting) Send(PeerKind::ConnectRequest, ConnectData.data(), ConnectData.size());
			if (Voice) Voice->Tick();
			// Tested after Tick, so a pending voice result is delivered even without a socket, and
			// a handler that closed the peer ends the pump here.
			if (Socket == net::InvalidSocket) return;
			net::PollEntry Entry{Socket, true, false, false, false};
			// Waits up to TimeoutMs for a first datagram; the loop then reads until nothing is
			// left.
			if (net::Poll(&Entry, 1, TimeoutMs) <= 0) return;
			// Not more than a bounded number per pump: a flood leaves the rest to the next one.
			for (int Count = 0; Count < 256 && Socket != net::InvalidSocket; ++Count)
			{
				uint8_t Bytes[MaxPeerPacketBytes];
				size_t Received = 0;
				uint32_t From = 0;
				uint16_t FromPort = 0;
				const net::IoStatus Status = net::ReceiveFrom(Socket, Bytes, sizeof(Bytes), &Received, &From, &FromPort, nullptr);
				if (Status == net::IoStatus::WouldBlock || Status == net::IoStatus::Failed) break;
				if (Status != net::IoStatus::Done || ReadPeerPacket(Bytes, Received, In) != PeerPacketError::None)
				{
					++Owner.Refused;
					continue;
				}
				// May run a handler that closes the peer, which is why the loop tests the socket
				// again on each round.
				Handle(In, From, FromPort);
			}
		}

		// Handles three cases: the admitted partner asking again, another station while the place
		// is taken, and a newcomer whom the handler judges.
		void UdpPeer::HandleRequest(const PeerPacket& In, uint32_t From, uint16_t FromPort)
		{
			// The port counts as well, since two stations behind one address differ only in that.
			const bool FromPartner = Admitted && From == Partner && FromPort == PartnerPort;
			if (FromPartner)
			{
				// Our answer was lost: the same answer again.
				Send(PeerKind::ConnectAccepted, ReplyData.data(), ReplyData.size());
				return;
			}
			uint8_t Bytes[MaxPeerPacketBytes];
			size_t Sent = 0;
			if (Admitted)
			{
				// The session has room for one partner.
				const size_t Length = WritePeerPacket(PeerKind::ConnectRejected, nullptr, 0, Bytes, sizeof(Bytes));
				// Goes straight to the asker; Send would address the partner.
				net::SendTo(Socket, Bytes, Length, From, FromPort, &Sent, nullptr);
				return;
			}
			IndicateConnect Message{In.Length ? In.Data : nullptr, In.Length, nullptr, 0};
			// A failing result refuses the newcomer. On success the handler may have left a reply
			// in the message, which must fit one packet and have a pointer if its size is not 0.
			const HRESULT Verdict = Deliver(MSG_INDICATE_CONNECT, &Message);
			if (Failed(Verdict) || Message.ReplySize > MaxPeerData || (Message.ReplySize && !Message.ReplyData))
			{
				const size_t Length = WritePeerPacket(PeerKind::ConnectRejected, nullptr, 0, Bytes, sizeof(Bytes));
				net::SendTo(Socket, Bytes, Length, From, FromPort, &Sent, nullptr);
				return;
			}
			const uint8_t* Reply = static_cast<const uint8_t*>(Message.ReplyData);
			// Kept as a copy, so that a repeated request gets the same answer without asking the
			// handler again.
			ReplyData.assign(Reply, Reply + (Reply ? Message.ReplySize : 0));
			Partner = From;
			PartnerPort = FromPort;
			Admitted = true;
			Send(PeerKind::ConnectAccepted, ReplyData.data(), ReplyData.size());
			// Comes last, with the partner already recorded, so that a handler calling
			// TerminateSession reaches the newcomer.
			Deliver(MSG_CREATE_PLAYER, nullptr);
		}

		void UdpPeer::Handle(const PeerPacket& In, uint32_t From, uint16_t FromPort)
		{
			// Stands before the partner test because a newcomer is not yet the partner.
			if (Hosting && In.Kind == PeerKind::ConnectRequest)
			{
				HandleRequest(In, From, FromPort);
				return;
			}
			// Everything else comes from the partner alone.
			if (From != Partner || FromPort != PartnerPort || !PartnerPort)
			{
				++Owner.Refused;
				return;
			}
			switch (In.Kind)
			{
			case PeerKind::ConnectAccepted:
			case PeerKind::ConnectRejected:
			{
				// The first answer clears Connecting, so repeated ones stop here and the handler
				// hears one result per attempt.
				if (!Connecting || Hosting) return;
				Connecting = false;
				const bool Accepted = In.Kind == PeerKind::ConnectAccepted;
				Admitted = Accepted;
				ConnectComplete Message{ConnectHandle, Accepted ? Ok : HostRejectedConnection,
					Accepted && In.Length ? In.Data : nullptr, Accepted ? In.Length : 0u};
				// Without a port the partner test fails, so later datagrams from that host are
				// refused.
				if (!Accepted) PartnerPort = 0;
				Deliver(MSG_CONNECT_COMPLETE, &Message);
				return;
			}
			case PeerKind::Terminate:
			{
				// A repeated Terminate stops here, so the handler hears of the end once.
				if (!Admitted) return;
				Admitted = false;
				// The struct keyword is needed: within this class the plain name finds the member
				// function TerminateSession.
				struct TerminateSession Message{Ok, nullptr, 0};
				Deliver(MSG_TERMINATE_SESSION, &Message);
				return;
			}
			case PeerKind::Voice:
				if (Admitted && Voice) Voice->Receive(In);
				else
					++Owner.Refused;
				return;
			// Reached only when this station is not hosting; a host's requests branch off above.
			case PeerKind::ConnectRequest: ++Owner.Refused; return;
			}
		}

		UdpDirectPlay::UdpDirectPlay(uint32_t InSeed) : Seed(InSeed) {}
		UdpDirectPlay::~UdpDirectPlay() = default;

		HRESULT UdpDirectPlay::Create(const GUID& Class, const GUID& Interface, IUnknown** Out)
		{
			if (!Out) return Fail;
			*Out = nullptr;
			if (Class == CLSID_DirectPlay8Peer && Interface == IID_IDirectPlay8Peer)
			{
				// One session per station: a second peer would leave the first without its pump.
				if (Peer) return Fail;
				// The caller owns the peer and releases it; the factory only keeps this pointer
				// for Pump and LocalPort.
				Peer = new UdpPeer(*this);
				*Out = Peer;
			}
			else if (Class == CLSID_DirectPlay8Address && Interface == IID_IDirectPlay8Address)
				*Out = new UdpAddress();
			else if (Class == CLSID_DirectPlayVoiceServer && Interface == IID_IDirectPlayVoiceServer)
				*Out = new UdpVoiceServer();
			else if (Class == CLSID_DirectPlayVoiceClient && Interface == IID_IDirectPlayVoiceClient)
				*Out = new UdpVoiceClient(*this);
			else if (Class == CLSID_DirectPlayVoiceTest && Interface == IID_IDirectPlayVoiceTest)
				*Out = new UdpVoiceTest();
			else
				return Fail;
			return Ok;
		}

		void UdpDirectPlay::Pump(int TimeoutMs)
		{
			// Without a peer this returns at once and does not wait out TimeoutMs.
			if (Peer) Peer->Pump(TimeoutMs);
		}

		uint16_t UdpDirectPlay::LocalPort() const { return Peer ? Peer->Port() : 0; }
	}
}
