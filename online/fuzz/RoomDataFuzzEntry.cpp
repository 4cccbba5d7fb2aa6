// Fuzz entry: what other players put into the game's online client. The
// input is a run of records, each a kind byte, a length byte pair and the
// bytes: a room's settings block announced or updated (cut or padded to the
// block's size, or left at its own length), a member joining with data, an
// invitation from a friend, and ping replies read from the network. After
// each record the lists must hold terminated texts and an open-room count
// that matches them, and the replay must raise every listed room.
#include "FuzzOnlineHost.h"

#include "online/CPingProber.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace
{
class FFuzzTransport : public CPingTransport
{
public:
	std::deque<std::vector<uint8_t>> Incoming;
	bool IpHeader = true;
	uint32_t Now = 100000;
	bool Open() override { return true; }
	void Close() override {}
	int32_t Receive(uint8_t* Out, uint32_t Size) override
	{
		if (Incoming.empty())
			return 0;
		const std::vector<uint8_t> D = std::move(Incoming.front());
		Incoming.pop_front();
		const size_t N = D.size() < Size ? D.size() : Size;
		if (N)
			std::memcpy(Out, D.data(), N);
		return static_cast<int32_t>(N);
	}
	int32_t Send(const uint8_t*, uint32_t, uint32_t) override { return 1; }
	bool HasIpHeader() const override { return IpHeader; }
	uint16_t Identifier() const override { return 7; }
	uint32_t NowMs() override { return Now += 333; }
};

uint32_t Raised = 0;
void CountRoom(void*, uint32_t, uint32_t, const char* Name, uint32_t, const uint8_t* Data, const char* A, const char* B)
{
	if (!Data || std::strlen(Name) >= KVROOM_NAME_SIZE || std::strlen(A) >= KVROOM_TEXT_SIZE ||
	    std::strlen(B) >= KVROOM_TEXT_SIZE)
		std::abort();
	++Raised;
}
void Ignore(void*, const uint8_t*) {}

bool Ends(const char* Text, size_t Size) { return std::memchr(Text, 0, Size) != nullptr; }

void Check(COnlineServiceManager& M)
{
	int32_t Open = 0;
	for (const RoomListEntry& E : M.GetRoomList())
	{
		if (!Ends(E.Name, sizeof(E.Name)) || !Ends(E.HostName, sizeof(E.HostName)) ||
		    !Ends(E.HostAddress, sizeof(E.HostAddress)) || !Ends(E.TextA, sizeof(E.TextA)) ||
		    !Ends(E.Data.HostAddress(), KVROOM_ADDRESS_SIZE) || !Ends(E.Data.Ping().Address, 16))
			std::abort();
		Open += E.IsOpen() ? 1 : 0;
	}
	if (Open != M.GetOpenRoomCount())
		std::abort();
	Raised = 0;
	int Token = 0;
	M.SetRoomCallback(&Token, &CountRoom);
	if (Raised != M.GetRoomList().size())
		std::abort();
	const RoomRecord& Room = M.GetRoom();
	if (!Ends(Room.PartnerName, sizeof(Room.PartnerName)) || !Ends(Room.HostName, sizeof(Room.HostName)))
		std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	COnlineServiceManager& M = FuzzManager();
	static FFuzzTransport Net;
	M.GetPingProber().SetTransport(&Net);
	M.SetUserName("fuzz");
	M.SetInvitationCallback(nullptr, &Ignore);
	M.UpdateFriend("friend", 1, "", 0, 0, "");
	// Every input starts in a lobby with no rooms and in no room.
	M.GroupRemove(M.GetRoom().RoomId, M.GetRoom().ServerId);
	while (!M.GetRoomList().empty())
		M.GroupRemove(M.GetRoomList().front().RoomId, M.GetRoomList().front().ServerId);

	size_t At = 0;
	while (At + 3 <= Size)
	{
		const uint8_t Kind = Data[At];
		const size_t Length = std::min<size_t>(Data[At + 1] | Data[At + 2] << 8, Size - At - 3);
		const uint8_t* Body = Data + At + 3;
		At += 3 + Length;
		// The room and its numbers come from the record's first bytes.
		const uint32_t Id = Length > 0 ? Body[0] % 8 + 1 : 1;
		const uint32_t Players = Length > 1 ? Body[1] % 5 : 1;
		const uint32_t Max = Length > 2 ? Body[2] % 5 : 2;
		std::vector<uint8_t> Block(Body, Body + Length);
		const bool Exact = Kind & 0x80;
		if (Exact)
			Block.resize(KVGAMEDATA_SIZE, 0x41);
		const uint32_t BlockLength = static_cast<uint32_t>(Block.size());
		const uint8_t* BlockData = Block.empty() ? nullptr : Block.data();
		switch (Kind & 0x07)
		{
		case 0:
			M.RoomNew(1, "room", Id, 1, 0, 0, 0, "host", "", KVMANAGER_PRODUCT_ID, "a", "b", BlockData, BlockLength,
			          Max, Players, 0, 0, "10.0.0.1", "", 0);
			break;
		case 1:
			M.RoomInfo(1, "room", Id, 1, static_cast<int32_t>(Players), 0, 0, "host", "", KVMANAGER_PRODUCT_ID, "a",
			           "b", BlockData, BlockLength, Max, Players, 0, 0, "10.0.0.1", "", 0);
			break;
		case 2:
			M.RoomJoinResult('&', 0, "", Id, 1);
			break;
		case 3:
			M.MemberGroupJoin(Players % 2 ? "friend" : "fuzz", 0, &Id, 1, 1, "", "", 0, BlockData, BlockLength,
			                  Players % 3 ? 1u : 0u, 0);
			break;
		case 4:
			M.MemberGroupLeave(Players % 2 ? "friend" : "host", Id, 1);
			break;
		case 5:
			M.PeerMessage("friend", BlockData, BlockLength);
			break;
		case 6:
			Net.IpHeader = Players % 2 == 0;
			Net.Incoming.emplace_back(Body, Body + Length);
			M.MeasurePings();
			break;
		default:
			M.GroupRemove(Id, 1);
			break;
		}
		Check(M);
	}
	M.GetPingProber().SetTransport(nullptr);
	return 0;
}
