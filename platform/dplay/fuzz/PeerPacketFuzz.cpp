// Fuzz entry for the voice channel's peer datagrams: each input is one
// datagram. What reads whole must write back to the same bytes.
#include "platform/dplay/PeerPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace plat::dplay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static PeerPacket In;
	if (ReadPeerPacket(data, size, In) != PeerPacketError::None) return 0;
	if (In.Length > MaxPeerData) __builtin_trap();
	static uint8_t Again[MaxPeerPacketBytes];
	const size_t Length = WritePeerPacket(In.Kind, In.Data, In.Length, Again, sizeof(Again));
	if (Length != size || std::memcmp(Again, data, size) != 0) __builtin_trap();
	return 0;
}
