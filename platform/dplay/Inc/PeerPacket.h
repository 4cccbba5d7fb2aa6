// The datagrams of the voice channel's peer session between co-operative
// partners: a connection asked for with the partner's token, its answer,
// the end of the session, and the voice frames. Each is closed by a CRC-32
// and read whole before anything acts on it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat
{
	namespace dplay
	{
		constexpr uint32_t PeerPacketMagic = 0x50564847;  // "GHVP"
		constexpr uint8_t PeerPacketVersion = 1;
		// magic, version, kind, data length.
		constexpr size_t PeerHeaderBytes = 4 + 1 + 1 + 2;
		constexpr size_t PeerTrailerBytes = 4;
		// More than a voice frame and any connect or reply data the managers send.
		constexpr uint16_t MaxPeerData = 1400;
		constexpr size_t MaxPeerPacketBytes = PeerHeaderBytes + MaxPeerData + PeerTrailerBytes;

		enum class PeerKind : uint8_t
		{
			ConnectRequest = 1,
			ConnectAccepted = 2,
			ConnectRejected = 3,
			Terminate = 4,
			Voice = 5,
		};

		struct PeerPacket
		{
			PeerKind Kind = PeerKind::ConnectRequest;
			uint16_t Length = 0;
			uint8_t Data[MaxPeerData] = {};
		};

		enum class PeerPacketError
		{
			None,
			TooShort,
			BadMagic,
			BadVersion,
			BadKind,
			BadLength,
			BadChecksum,
		};
		const char* DescribePeerPacketError(PeerPacketError Error);

		// The datagram's size; 0 when Size is over MaxPeerData or the packet does not fit Out.
		size_t WritePeerPacket(PeerKind Kind, const void* Data, size_t Size, uint8_t* Out, size_t Capacity);
		// Out is changed only when the datagram is a whole, undamaged packet.
		PeerPacketError ReadPeerPacket(const uint8_t* Data, size_t Size, PeerPacket& Out);
	}
}
