// Fuzz entry: segments from a peer of the reliable segment protocol. An end
// that has taken a handshake gets a run of records, each a length byte pair
// and the segment's bytes; a record's low length bit says whether its
// checksum and its end's id are made right first (so the reader gets past
// those checks). The end's windows and buffers must stay within their limits.
#include "online/KVClock.h"
#include "online/clSRProtocol.h"

#include <cstdlib>
#include <cstring>

namespace
{
uint32_t GNow = 1000;
uint32_t FuzzClock() { return GNow; }

class FEnd : public clSRProtocol
{
public:
	uint16_t Seed() const { return OwnSeed; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	KVClock_SetSource(&FuzzClock);
	FEnd End;
	clSegment Syn;
	Syn.Address = 0x0100007F;
	Syn.Port = 4000;
	Syn.Bytes.assign(KVSRP_HEADER_SIZE + KVSRP_HANDSHAKE_SIZE, 0);
	Syn.SetField(6, KVSRP_FLAGS | KVSRP_SYN);
	Syn.SetField(12, Size > 0 ? Data[0] : 10);
	Syn.SetField(14, 5);
	Syn.SetField(18, Size > 1 ? Data[1] : 536);
	End.AcceptFrom(Syn, nullptr, 1, 2000);
	size_t At = 2;
	while (At + 2 <= Size)
	{
		const size_t Length = std::min<size_t>(Data[At] | Data[At + 1] << 8, Size - At - 2);
		const bool FixChecksum = Data[At] & 1;
		clSegment* S = new clSegment;
		S->Address = Syn.Address;
		S->Port = Syn.Port;
		S->Bytes.assign(Data + At + 2, Data + At + 2 + Length);
		At += 2 + Length;
		if (FixChecksum && S->Bytes.size() >= 4)
		{
			S->SetField(2, End.GetOwnId());
			S->SetField(0, 0);
			S->SetField(0, KVSRP_Checksum(S->Bytes.data(), static_cast<uint32_t>(S->Bytes.size()), End.Seed()));
		}
		End.Input(S);
		GNow += Length % 3;
		if (!End.Pump())
			break;
		uint8_t Sink[64];
		while (End.Available() >= sizeof(Sink))
			End.Read(Sink, sizeof(Sink), false);
		if (End.GetUnacknowledged() > KVSRP_WINDOW)
			std::abort();
	}
	KVClock_SetSource(nullptr);
	return 0;
}
