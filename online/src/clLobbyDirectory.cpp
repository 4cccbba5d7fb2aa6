// The lobby service's group directory: the group and member records of
// LB_GROUPNEW, LB_GROUPINFO and LB_MEMBERGROUPJOIN, each group registered
// with the lobby-server list that holds it.
#include "online/clLobbyService.h"

#include "LobbyFields.h"
#include "online/CCurMessage.h"
#include "online/CLobbySrvConnectionList.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"

namespace
{
struct FGroupRecord
{
	int16_t Kind = 0;
	char Name[33] = {};
	uint32_t GroupId = 0;
	uint32_t ServerId = 0;
	int32_t Value4 = 0;
	int32_t Value5 = 0;
	int16_t Value6 = 0;
	char Master[16] = {};
	char Text8[132] = {};
	char GameName[99] = {};
	FLobbyBlock GameData;
	int32_t Value11 = 0;
	uint32_t MaxPlayers = 0;
	uint32_t Players = 0;
	uint32_t Value14 = 0;
	uint32_t Value15 = 0;
	char Text16[36] = {};
	char Text17[36] = {};
	char MasterAddress[132] = {};
	char SecondAddress[132] = {};

	bool IsRoom() const { return Kind != 0; }
};

bool ReadGroupRecord(const clDataList& List, FGroupRecord& Out)
{
	const FLobbyFields F(&List);
	if (!F.Short(0, Out.Kind) || !F.Text(1, Out.Name) || !F.Unsigned(2, Out.GroupId) ||
	    !F.Unsigned(3, Out.ServerId) || !F.Number(4, Out.Value4) || !F.Number(5, Out.Value5) ||
	    !F.Short(6, Out.Value6) || !F.Text(7, Out.Master) || !F.Text(8, Out.Text8) || !F.Text(9, Out.GameName))
		return false;
	// Field 10 is read only when it is a block that is not empty.
	const clDataBin* Data = nullptr;
	if (List.GetBinaryPtr(Data, 10) && Data->GetSize() > 0)
		Out.GameData.Assign(*Data);
	if (!F.Number(11, Out.Value11) || !F.Unsigned(12, Out.MaxPlayers) || !F.Unsigned(13, Out.Players))
		return false;
	if (!Out.IsRoom())
		return true;
	return F.Unsigned(14, Out.Value14) && F.Unsigned(15, Out.Value15) && F.Text(16, Out.Text16) &&
	       F.Text(17, Out.Text17) && F.Text(18, Out.MasterAddress) && F.Text(19, Out.SecondAddress);
}

void RaiseGroup(clLobbyCallbacks& Slots, const FGroupRecord& R, bool New)
{
	const uint8_t* Data = R.GameData.CopyOrNone();
	if (R.IsRoom())
	{
		auto Slot = New ? &clLobbyCallbacks::RoomNew : &clLobbyCallbacks::RoomInfo;
		(Slots.*Slot)(R.Kind, R.Name, R.GroupId, R.ServerId, R.Value4, R.Value5, R.Value6, R.Master, R.Text8,
		              R.GameName, R.Text16, R.Text17, Data, R.GameData.Length, R.MaxPlayers, R.Players, R.Value14,
		              R.Value15, R.MasterAddress, R.SecondAddress, R.Value11);
		return;
	}
	auto Slot = New ? &clLobbyCallbacks::LobbyNew : &clLobbyCallbacks::LobbyInfo;
	(Slots.*Slot)(R.Kind, R.Name, R.GroupId, R.ServerId, R.Value4, R.Value5, R.Value6, R.Master, R.Text8, R.GameName,
	              Data, R.GameData.Length, R.MaxPlayers, R.Players, R.Value11);
}

struct FMemberRecord
{
	char Name[36] = {};
	uint8_t Flag = 0;
	char Text2[132] = {};
	char Text3[132] = {};
	FLobbyBlock Data;
	ExtAlloc::vector<uint32_t> GroupIds;
	uint16_t Value6 = 0xFFFF;
	uint16_t Value7 = 0;
};

bool ReadMemberRecord(const clDataList& List, uint32_t InfoGroupId, FMemberRecord& Out)
{
	const FLobbyFields F(&List);
	const clDataList* Groups = F.SubList(5);
	if (!F.Text(0, Out.Name) || !F.Byte(1, Out.Flag) || !F.Text(2, Out.Text2) || !F.Text(3, Out.Text3) ||
	    !F.Data(4, Out.Data) || !Groups)
		return false;
	Out.GroupIds.push_back(InfoGroupId);
	uint32_t Group = 0;
	for (uint32_t Index = 0; Groups->GetInt(Group, Index); ++Index)
		Out.GroupIds.push_back(Group);
	// Value 6 may be absent (an item that is no number), value 7 may not.
	if (!F.Short(6, Out.Value6))
		Out.Value6 = 0xFFFF;
	return F.Short(7, Out.Value7);
}
} // namespace

// Reads one group record and registers the group with its server.
static bool ReadAndRegister(CLobbySrvConnectionList* Servers, const clDataList& List, FGroupRecord& Out)
{
	if (!Servers || !ReadGroupRecord(List, Out))
		return false;
	Servers->AddGroup(Out.GroupId, Out.ServerId);
	return true;
}

bool clLobbyService::OnGroupNew()
{
	TakeMessage(KV_LB_GROUPNEW);
	const clDataList* List = nullptr;
	uint16_t Code = 0;
	if (!Current || !Current->Body->GetShort(Code, 0) || Code != KV_LB_GROUPNEW || !Current->Body->GetList(List, 1))
		return false;
	FGroupRecord Record;
	if (!ReadAndRegister(Servers, *List, Record))
		return false;
	// The game-name filter holds back new rooms of other games only.
	if (Record.IsRoom() && !IsGameNameAccepted(Record.GameName))
		return true;
	RaiseGroup(*Callbacks.Get(), Record, true);
	return true;
}

bool clLobbyService::OnGroupInfo()
{
	TakeMessage(KV_LB_GROUPINFO);
	const clDataList* Info = nullptr;
	uint16_t Code = 0;
	if (!Current || !Current->Body->GetShort(Code, 0) || Code != KV_LB_GROUPINFO || !Current->Body->GetList(Info, 1))
		return false;
	const FLobbyFields F(Info);
	uint32_t InfoGroupId = 0, Mask = 0;
	if (!F.Unsigned(0, InfoGroupId) || !F.Unsigned(1, Mask))
		return false;
	clLobbyCallbacks& Slots = *Callbacks.Get();
	if (Mask & KVLOBBY_CONTENT_GROUP)
		if (const clDataList* Own = F.SubList(2))
		{
			FGroupRecord Record;
			if (ReadAndRegister(Servers, *Own, Record))
				RaiseGroup(Slots, Record, false);
		}
	if (Mask & KVLOBBY_CONTENT_CHILDREN)
		if (const clDataList* Children = F.SubList(3))
			for (const clData* Item : *Children)
			{
				FGroupRecord Record;
				if (Item && Item->GetKind() == KVDATA_LIST &&
				    ReadAndRegister(Servers, *static_cast<const clDataList*>(Item), Record))
					RaiseGroup(Slots, Record, true);
			}
	if (Mask & KVLOBBY_CONTENT_MEMBERS)
		if (const clDataList* Members = F.SubList(4))
			for (const clData* Item : *Members)
			{
				FMemberRecord Member;
				// An unreadable member ends the list.
				if (!Item || Item->GetKind() != KVDATA_LIST ||
				    !ReadMemberRecord(*static_cast<const clDataList*>(Item), InfoGroupId, Member))
					break;
				Slots.MemberGroupJoin(Member.Name, Member.Flag ? 1 : 0, Member.GroupIds.data(),
				                      static_cast<uint32_t>(Member.GroupIds.size()), Current->Source, Member.Text2,
				                      Member.Text3, Member.Value6, Member.Data.CopyOrNone(), Member.Data.Length, 0,
				                      Member.Value7);
			}
	return true;
}

bool clLobbyService::OnMemberGroupJoin()
{
	TakeMessage(KV_LB_MEMBERGROUPJOIN);
	const clDataList* List = nullptr;
	uint16_t Code = 0;
	if (!Current || !Current->Body->GetShort(Code, 0) || Code != KV_LB_MEMBERGROUPJOIN ||
	    !Current->Body->GetList(List, 1))
		return false;
	const FLobbyFields F(List);
	char Name[36], Text3[132], Text4[132];
	uint8_t Flag = 0;
	uint32_t GroupId = 0;
	FLobbyBlock Data;
	uint16_t Value = 0;
	if (!F.Text(0, Name) || !F.Byte(1, Flag) || !F.Unsigned(2, GroupId) || !F.Text(3, Text3) || !F.Text(4, Text4) ||
	    !F.Data(5, Data) || (F.Has(6) && !F.Short(6, Value)))
		return false;
	Callbacks.Get()->MemberGroupJoin(Name, Flag ? 1 : 0, &GroupId, 1, Current->Source, Text3, Text4, 0xFFFF,
	                                 Data.CopyOrNone(), Data.Length, 1, Value);
	return true;
}
