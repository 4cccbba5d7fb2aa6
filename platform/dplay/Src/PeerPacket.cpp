/*
 * Turns a kind and a block of data into one datagram and back. Both directions share one layout:
 * an eight-byte header, the data, then a CRC-32 over the two together. The writer returns 0 rather
 * than a partial packet, and the reader finishes its checks before it touches its output.
 */
#include "platform/dplay/PeerPacket.h"

#include "WireBytes.h"

#include <cstring>

namespace plat
{
	namespace dplay
	{
		using wire::Crc;
		using wire::Get32;
		using wire::Put32;

		const char* DescribePeerPacketError(PeerPacketError Error)
		{
			switch (Error)
			{
			case PeerPacketError::None: return "a whole peer packet";
			case PeerPacketError::TooShort: return "shorter than a peer packet's header and checksum";
			case PeerPacketError::BadMagic: return "not a peer packet";
			case PeerPacketError::BadVersion: return "a peer packet of another version";
			case PeerPacketError::BadKind: return "a peer packet of an unknown kind";
			case PeerPacketError::BadLength: return "a peer packet whose data length disagrees with its size";
			case PeerPacketError::BadChecksum: return "a damaged peer packet";
			}
			return "?";
		}

		size_t WritePeerPacket(PeerKind Kind, const void* Data, size_t Size, uint8_t* Out, size_t Capacity)
		{
			if (Size > MaxPeerData || (Size && !Data)) return 0;
			const size_t Total = PeerHeaderBytes + Size + PeerTrailerBytes;
			if (!Out || Total > Capacity) return 0;
			Put32(Out, PeerPacketMagic);
			Out[4] = PeerPacketVersion;
			Out[5] = static_cast<uint8_t>(Kind);
			// Low byte first, as the reader puts it together again: 1400 is 0x578, sent as 0x78
			// then 0x05.
			Out[6] = static_cast<uint8_t>(Size);
			Out[7] = static_cast<uint8_t>(Size >> 8);
			if (Size) std::memcpy(Out + PeerHeaderBytes, Data, Size);
			Put32(Out + PeerHeaderBytes + Size, Crc(Out, PeerHeaderBytes + Size));
			return Total;
		}

		PeerPacketError ReadPeerPacket(const uint8_t* Data, size_t Size, PeerPacket& Out)
		{
			if (!Data || Size < PeerHeaderBytes + PeerTrailerBytes) return PeerPacketError::TooShort;
			if (Get32(Data) != PeerPacketMagic) return PeerPacketError::BadMagic;
			if (Data[4] != PeerPacketVersion) return PeerPacketError::BadVersion;
			if (Data[5] < static_cast<uint8_t>(PeerKind::ConnectRequest) || Data[5] > static_cast<uint8_t>(PeerKind::Voice))
				return PeerPacketError::BadKind;
			const uint16_t Length = static_cast<uint16_t>(Data[6] | (Data[7] << 8));
			// The size must match exactly: 10 bytes of data need a 22-byte datagram. This comes
			// before the checksum because the length says where the checksum lies, and the test
			// keeps that read inside the datagram.
			if (Length > MaxPeerData || Size != PeerHeaderBytes + Length + PeerTrailerBytes) return PeerPacketError::BadLength;
			if (Get32(Data + PeerHeaderBytes + Length) != Crc(Data, PeerHeaderBytes + Length)) return PeerPacketError::BadChecksum;
			Out.Kind = static_cast<PeerKind>(Data[5]);
			Out.Length = Length;
			// Bytes of Out.Data past Length keep what an earlier packet left there.
			if (Length) std::memcpy(Out.Data, Data + PeerHeaderBytes, Length);
			return PeerPacketError::None;
		}
	}
}
