// The peer session's datagrams: what reads back, and what the reader
// refuses without touching the packet it was given.
#include "platform/dplay/PeerPacket.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat::dplay;

TEST(PeerPacket, AWholePacketReadsBackAndDamagedOnesAreRefusedLeavingThePacketAsItWas)
{
	const uint8_t Token[5] = {9, 8, 7, 6, 5};
	std::vector<uint8_t> Good(MaxPeerPacketBytes);
	// The writer's return value trims the buffer to the datagram; a refusal would return 0 and
	// fail the size check below.
	Good.resize(WritePeerPacket(PeerKind::ConnectRequest, Token, sizeof(Token), Good.data(), Good.size()));
	ASSERT_EQ(Good.size(), PeerHeaderBytes + 5 + PeerTrailerBytes);
	PeerPacket Read;
	ASSERT_EQ(ReadPeerPacket(Good.data(), Good.size(), Read), PeerPacketError::None);
	EXPECT_EQ(Read.Kind, PeerKind::ConnectRequest);
	ASSERT_EQ(Read.Length, 5u);
	EXPECT_EQ(Read.Data[4], 5);

	// A case flips bits in one byte, presents a different size, or leaves the bytes alone where
	// Xor is 0. The header cases keep the old checksum, so their expected errors also fix the
	// order of checks: magic, version, kind and length are reported ahead of a bad checksum.
	struct Case
	{
		const char* What;
		size_t Offset;
		uint8_t Xor;
		size_t Size;
		PeerPacketError Expected;
	} Cases[] = {
		{"a flipped data byte", PeerHeaderBytes + 1, 0x10, Good.size(), PeerPacketError::BadChecksum},
		{"a flipped checksum byte", Good.size() - 1, 0x80, Good.size(), PeerPacketError::BadChecksum},
		{"another magic", 0, 0x01, Good.size(), PeerPacketError::BadMagic},
		{"another version", 4, 0x02, Good.size(), PeerPacketError::BadVersion},
		{"kind 0", 5, 0x01, Good.size(), PeerPacketError::BadKind},
		{"a kind past the last", 5, 0x07, Good.size(), PeerPacketError::BadKind},
		{"a length beyond the datagram", 6, 0x40, Good.size(), PeerPacketError::BadLength},
		{"a length past the largest", 7, 0x08, Good.size(), PeerPacketError::BadLength},
		{"cut short", 0, 0, Good.size() - 1, PeerPacketError::BadLength},
		{"longer than it says", 0, 0, Good.size() + 1, PeerPacketError::BadLength},
		{"only a header", 0, 0, PeerHeaderBytes, PeerPacketError::TooShort},
		{"nothing", 0, 0, 0, PeerPacketError::TooShort},
	};
	for (const Case& C : Cases)
	{
		std::vector<uint8_t> Bytes = Good;
		// The spare byte gives the overlong case a real byte to read, and gives the empty case a
		// buffer with one byte although the size passed is 0.
		Bytes.resize(C.Size + 1);
		if (C.Offset < Bytes.size()) Bytes[C.Offset] ^= C.Xor;
		PeerPacket Out;
		// These values differ from the good packet's ConnectRequest and 5, so a reader that stored
		// fields before refusing would be caught.
		Out.Kind = PeerKind::Voice;
		Out.Length = 3;
		EXPECT_EQ(ReadPeerPacket(Bytes.data(), C.Size, Out), C.Expected) << C.What;
		EXPECT_EQ(Out.Kind, PeerKind::Voice) << C.What;
		EXPECT_EQ(Out.Length, 3u) << C.What;
	}
	// Data longer than a packet holds, or missing, is never written.
	std::vector<uint8_t> Big(MaxPeerData + 1), Out(MaxPeerPacketBytes + 8);
	EXPECT_EQ(WritePeerPacket(PeerKind::Voice, Big.data(), Big.size(), Out.data(), Out.size()), 0u);
	EXPECT_EQ(WritePeerPacket(PeerKind::Voice, nullptr, 4, Out.data(), Out.size()), 0u);
	// The capacity covers header and data but not the trailer, so the writer must count the
	// checksum before it accepts.
	EXPECT_EQ(WritePeerPacket(PeerKind::Voice, Token, 5, Out.data(), PeerHeaderBytes + 5), 0u);
	// An empty packet is whole.
	const size_t Empty = WritePeerPacket(PeerKind::Terminate, nullptr, 0, Out.data(), Out.size());
	ASSERT_EQ(Empty, PeerHeaderBytes + PeerTrailerBytes);
	EXPECT_EQ(ReadPeerPacket(Out.data(), Empty, Read), PeerPacketError::None);
	EXPECT_EQ(Read.Kind, PeerKind::Terminate);
	EXPECT_EQ(Read.Length, 0u);
}
