// The DirectPlay-shaped objects over a UDP socket of our own: a peer that
// hosts a session for one partner, or joins one with connect data the
// host's handler admits or refuses; voice objects that send the local
// speech (Opus, from the synthetic capture where there is no microphone)
// to the partner and play the partner's frames in order, concealing losses.
// Nothing runs on threads of its own: Pump reads what arrived and calls the
// handlers on the caller's thread, so the managers' queue sees the messages
// as the peer's threads would deliver them.
#pragma once

#include "platform/dplay/DirectPlay.h"
#include "platform/dplay/PeerPacket.h"

#include <cstdint>
#include <vector>

namespace plat
{
	namespace dplay
	{
		class UdpPeer;

		// One sequence the voice client played: speech, or a concealed loss.
		struct PlayedVoiceFrame
		{
			uint32_t Sender;
			uint32_t Sequence;
			bool Concealed;
		};

		// The objects it makes are released before it is destroyed.
		class UdpDirectPlay : public IFactory
		{
		public:
			// Seed: the synthetic capture's, so each station speaks the same samples every run.
			explicit UdpDirectPlay(uint32_t Seed = 1);
			~UdpDirectPlay() override;
			HRESULT Create(const GUID& Class, const GUID& Interface, IUnknown** Out) override;

			// Sends what is due (a connect request until answered, a voice
			// frame while transmitting), then handles the datagrams that
			// arrive within TimeoutMs (0: only those already here).
			void Pump(int TimeoutMs) override;
			// The bound port of the peer's socket; 0 before Host or Connect.
			uint16_t LocalPort() const;
			const std::vector<PlayedVoiceFrame>& Played() const { return PlayedFrames; }
			uint32_t RefusedDatagrams() const { return Refused; }
			uint32_t SentVoiceFrames() const { return SentFrames; }

		private:
			friend class UdpPeer;
			friend class UdpVoiceClient;
			uint32_t Seed;
			UdpPeer* Peer = nullptr;
			std::vector<PlayedVoiceFrame> PlayedFrames;
			uint32_t Refused = 0;
			uint32_t SentFrames = 0;
		};
	}
}
