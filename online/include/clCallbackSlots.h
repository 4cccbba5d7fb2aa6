// The one table of every callback slot of the client library: per interface,
// each slot's name, its parameter list and the names that forward it. The
// interfaces (clCallbackInterfaces.h) and their function-pointer adapters
// (clCallbackAdapters.h) are both expanded from it, so a slot cannot differ
// between the two. Slots are listed in their interface order.
#pragma once

#include <cstdint>

// One record of the sub-type 71 notice of a lobby server.
struct LobbyNotice71Entry
{
	char Name[34];
	uint16_t Count;
	int32_t* Numbers;
};

// X(Name, (parameters), (arguments))

#define KV_LOGIN_CALLBACK_SLOTS(X)                                                                                   \
	X(PlayerInfo,                                                                                                     \
	  (uint32_t Result, const char* PlayerName, const char* Text2, const char* Text3, const char* Text4,              \
	   const char* Text5, const char* Text0, const char* Text6, uint32_t Error),                                      \
	  (Result, PlayerName, Text2, Text3, Text4, Text5, Text0, Text6, Error))                                          \
	X(JoinWaitModuleResult, (uint32_t Result, const char* Address, uint32_t Port, uint32_t Error),                   \
	  (Result, Address, Port, Error))                                                                                 \
	X(LoginRouterResult, (uint32_t Result, uint32_t Error), (Result, Error))                                         \
	X(LoginWaitModuleResult, (uint32_t Result, uint32_t Error), (Result, Error))                                     \
	X(SystemPage, (int32_t Kind, const char* Text), (Kind, Text))                                                    \
	X(RouterDisconnection, (), ())                                                                                    \
	X(AccountCreationResult, (uint32_t Result, uint32_t Error), (Result, Error))                                     \
	X(ModifyAccountResult, (uint32_t Result, uint32_t Error), (Result, Error))                                       \
	X(MOTD, (uint32_t Result, const char* Text0, const char* Text1, uint32_t Error), (Result, Text0, Text1, Error))

#define KV_FRIENDS_CALLBACK_SLOTS(X)                                                                                 \
	X(FriendsLoginResult, (uint32_t Result, uint32_t Error), (Result, Error))                                        \
	X(AddFriendResult, (uint32_t Result, uint32_t Error, const char* PlayerName), (Result, Error, PlayerName))       \
	X(DelFriendResult, (uint32_t Result, uint32_t Error, const char* PlayerName), (Result, Error, PlayerName))       \
	X(AddIgnoreFriendResult, (uint32_t ResultCode, const char* PlayerName), (ResultCode, PlayerName))                \
	X(DelIgnoreFriendResult, (uint32_t ResultCode, const char* PlayerName), (ResultCode, PlayerName))                \
	X(IgnoreListResult, (uint32_t ResultCode), (ResultCode))                                                         \
	X(IgnoreFriend, (const char* PlayerName), (PlayerName))                                                          \
	X(Pager, (const char* Sender, const char* Message, const char* Text), (Sender, Message, Text))                   \
	X(PagePlayerResult, (uint32_t Result, uint32_t Error, const char* PlayerName), (Result, Error, PlayerName))      \
	X(PeerMessage, (const char* Sender, const uint8_t* Data, uint32_t Length), (Sender, Data, Length))               \
	X(PeerPlayerResult, (uint32_t Result, uint32_t Error, const char* PlayerName), (Result, Error, PlayerName))      \
	X(ChangeFriend, (uint32_t Result, uint32_t Error), (Result, Error))                                              \
	X(StatusChangeResult, (uint32_t Result, uint32_t Error), (Result, Error))                                        \
	X(UpdateFriend,                                                                                                   \
	  (const char* PlayerName, int32_t Status, const char* Text, int32_t ValueA, int32_t ValueB, const char* TextB),  \
	  (PlayerName, Status, Text, ValueA, ValueB, TextB))                                                              \
	X(SearchPlayerResult,                                                                                             \
	  (uint32_t Result, uint32_t Error, const char* PlayerName, int32_t Value, const char* Text),                     \
	  (Result, Error, PlayerName, Value, Text))                                                                       \
	X(FriendsReply152,                                                                                                \
	  (uint32_t Result, uint32_t Error, const char* Text0, const char* Text1, const char* Text2),                     \
	  (Result, Error, Text0, Text1, Text2))

// The 21 fields of a room record and the 15 of a lobby record.
#define KV_ROOM_RECORD_PARAMS                                                                                        \
	(int32_t Kind, const char* GroupName, uint32_t GroupId, uint32_t ServerId, int32_t Value4, int32_t Value5,       \
	 int32_t Value6, const char* MasterName, const char* Text8, const char* GameName, const char* Text16,            \
	 const char* Text17, const uint8_t* GameData, uint32_t GameDataLength, uint32_t MaxPlayers, uint32_t Players,    \
	 uint32_t Value14, uint32_t Value15, const char* MasterAddress, const char* SecondMasterAddress, int32_t Value11)
#define KV_ROOM_RECORD_ARGS                                                                                          \
	(Kind, GroupName, GroupId, ServerId, Value4, Value5, Value6, MasterName, Text8, GameName, Text16, Text17,         \
	 GameData, GameDataLength, MaxPlayers, Players, Value14, Value15, MasterAddress, SecondMasterAddress, Value11)
#define KV_LOBBY_RECORD_PARAMS                                                                                       \
	(int32_t Kind, const char* GroupName, uint32_t GroupId, uint32_t ServerId, int32_t Value4, int32_t Value5,       \
	 int32_t Value6, const char* MasterName, const char* Text8, const char* GameName, const uint8_t* GameData,       \
	 uint32_t GameDataLength, uint32_t MaxPlayers, uint32_t Players, int32_t Value11)
#define KV_LOBBY_RECORD_ARGS                                                                                         \
	(Kind, GroupName, GroupId, ServerId, Value4, Value5, Value6, MasterName, Text8, GameName, GameData,              \
	 GameDataLength, MaxPlayers, Players, Value11)

#define KV_LOBBY_CALLBACK_SLOTS(X)                                                                                   \
	X(LobbyLoginResult, (uint32_t Result, uint32_t Error), (Result, Error))                                          \
	X(LobbyNotice18, (uint32_t ServerId), (ServerId))                                                                \
	X(LobbyDisconnection, (), ())                                                                                     \
	X(RoomCreateResult,                                                                                               \
	  (uint32_t Result, uint32_t Error, const char* RoomName, uint32_t GroupId, uint32_t ServerId),                   \
	  (Result, Error, RoomName, GroupId, ServerId))                                                                   \
	X(LobbyJoinResult, (uint32_t Result, uint32_t Error, const char* Text, uint32_t GroupId, uint32_t ServerId),     \
	  (Result, Error, Text, GroupId, ServerId))                                                                       \
	X(RoomJoinResult, (uint32_t Result, uint32_t Error, const char* Text, uint32_t GroupId, uint32_t ServerId),      \
	  (Result, Error, Text, GroupId, ServerId))                                                                       \
	X(RoomNew, KV_ROOM_RECORD_PARAMS, KV_ROOM_RECORD_ARGS)                                                            \
	X(LobbyNew, KV_LOBBY_RECORD_PARAMS, KV_LOBBY_RECORD_ARGS)                                                         \
	X(RoomInfo, KV_ROOM_RECORD_PARAMS, KV_ROOM_RECORD_ARGS)                                                           \
	X(LobbyInfo, KV_LOBBY_RECORD_PARAMS, KV_LOBBY_RECORD_ARGS)                                                        \
	X(GroupInfoGetResult, (uint32_t Result, uint32_t Error, uint32_t GroupId), (Result, Error, GroupId))             \
	X(GroupRemove, (uint32_t GroupId, uint32_t ServerId), (GroupId, ServerId))                                       \
	X(MemberGroupJoin,                                                                                                \
	  (const char* MemberName, uint32_t Flag, const uint32_t* GroupIds, uint32_t GroupIdCount, uint32_t ServerId,     \
	   const char* TextA, const char* TextB, int32_t ValueA, const uint8_t* MemberData, uint32_t MemberDataLength,    \
	   uint32_t Joined, int32_t ValueB),                                                                              \
	  (MemberName, Flag, GroupIds, GroupIdCount, ServerId, TextA, TextB, ValueA, MemberData, MemberDataLength,        \
	   Joined, ValueB))                                                                                               \
	X(MemberGroupLeave, (const char* PlayerName, uint32_t GroupId, uint32_t ServerId),                               \
	  (PlayerName, GroupId, ServerId))                                                                                \
	X(MatchStartResult, (uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId),                      \
	  (Result, Error, GroupId, ServerId))                                                                             \
	X(MasterNew,                                                                                                      \
	  (uint32_t Result, uint32_t Error, const char* PlayerName, uint32_t GroupId, uint32_t ServerId),                 \
	  (Result, Error, PlayerName, GroupId, ServerId))                                                                 \
	X(MasterChange,                                                                                                   \
	  (uint32_t GroupId, uint32_t ServerId, const char* MasterName, const char* Address, const char* SecondAddress),  \
	  (GroupId, ServerId, MasterName, Address, SecondAddress))                                                        \
	X(MatchFinishResult, (uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId),                     \
	  (Result, Error, GroupId, ServerId))                                                                             \
	X(LobbyNotice61, (int32_t Value, uint32_t ServerId, const char* Text), (Value, ServerId, Text))                  \
	X(PlayerKickResult,                                                                                               \
	  (uint32_t Result, uint32_t Error, const char* PlayerName, uint32_t GroupId, uint32_t ServerId),                 \
	  (Result, Error, PlayerName, GroupId, ServerId))                                                                 \
	X(ParentGroupIdGetResult,                                                                                         \
	  (uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId, uint32_t ParentGroupId),                 \
	  (Result, Error, GroupId, ServerId, ParentGroupId))                                                              \
	X(LobbyReply46,                                                                                                   \
	  (uint32_t Result, uint32_t Error, const uint8_t* Data, uint32_t Length, uint32_t GroupId, uint32_t ServerId),   \
	  (Result, Error, Data, Length, GroupId, ServerId))                                                               \
	X(GroupLeaveResult, (uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId),                      \
	  (Result, Error, GroupId, ServerId))                                                                             \
	X(GroupConfigUpdate, (uint32_t GroupId, uint32_t ServerId, int32_t Value), (GroupId, ServerId, Value))           \
	X(MatchStarted, (uint32_t GroupId, uint32_t ServerId, int32_t Value), (GroupId, ServerId, Value))                \
	X(UpdateGroupSettingsResult, (uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId),             \
	  (Result, Error, GroupId, ServerId))                                                                             \
	X(MatchResultsResult, (uint32_t Result, uint32_t Error, uint32_t GroupId), (Result, Error, GroupId))             \
	X(UpdatePing, (uint32_t GroupId, uint32_t ServerId, const char* PlayerName, int32_t Ping),                       \
	  (GroupId, ServerId, PlayerName, Ping))                                                                          \
	X(GameStartResult, (uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId),                       \
	  (Result, Error, GroupId, ServerId))                                                                             \
	X(GameReadyResult, (uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId),                       \
	  (Result, Error, GroupId, ServerId))                                                                             \
	X(GameStarted,                                                                                                    \
	  (uint32_t GroupId, uint32_t ServerId, const uint8_t* GameData, uint32_t Length, const char* TextA,              \
	   const char* TextB, int32_t Value),                                                                             \
	  (GroupId, ServerId, GameData, Length, TextA, TextB, Value))                                                     \
	X(GMMembersList, (uint32_t GroupId, uint32_t ServerId, const char* MemberName, uint32_t Flag),                   \
	  (GroupId, ServerId, MemberName, Flag))                                                                          \
	X(GameUpdateInfoResult, (uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId),                  \
	  (Result, Error, GroupId, ServerId))                                                                             \
	X(PlayerBanResult,                                                                                                \
	  (uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId, const char* PlayerName),                 \
	  (Result, Error, GroupId, ServerId, PlayerName))                                                                 \
	X(PlayerUnbanResult,                                                                                              \
	  (uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId, const char* PlayerName),                 \
	  (Result, Error, GroupId, ServerId, PlayerName))                                                                 \
	X(PlayerBannedList, (uint32_t GroupId, uint32_t ServerId, const char* PlayerName),                               \
	  (GroupId, ServerId, PlayerName))                                                                                \
	X(LobbyNotice63, (int32_t Value, uint32_t ServerId, const char* Text), (Value, ServerId, Text))                  \
	X(MatchReady, (uint32_t GroupId, uint32_t ServerId), (GroupId, ServerId))                                        \
	X(LobbyWakeUp, (uint32_t ServerId), (ServerId))                                                                  \
	X(LobbyReply42, (uint32_t Result, uint32_t Error), (Result, Error))                                              \
	X(LobbyNotice66, (const char* PlayerName, const uint8_t* Data, uint32_t Length), (PlayerName, Data, Length))     \
	X(PlayerGroupGetResult, (const char* PlayerName, int32_t ValueA, int32_t ValueB), (PlayerName, ValueA, ValueB))  \
	X(PlayerUpdateStatus, (const char* PlayerName, int32_t Status), (PlayerName, Status))                            \
	X(LobbyNotice71,                                                                                                  \
	  (uint32_t Key, uint32_t Result, uint32_t Error, const LobbyNotice71Entry* Entries, uint32_t EntryCount),        \
	  (Key, Result, Error, Entries, EntryCount))

#define KV_PERSISTENT_CALLBACK_SLOTS(X)                                                                              \
	X(PersistentLoginResult, (uint32_t Result, uint32_t Error), (Result, Error))                                     \
	X(PersistentDisconnection, (), ())                                                                                \
	X(PersistentGetResult,                                                                                            \
	  (uint32_t Result, uint32_t Error, uint32_t RequestId, const uint8_t* Data, uint32_t Length),                    \
	  (Result, Error, RequestId, Data, Length))                                                                       \
	X(PersistentSetResult, (uint32_t Result, uint32_t Error, uint32_t RequestId), (Result, Error, RequestId))

#define KV_LADDER_QUERY_CALLBACK_SLOTS(X)                                                                            \
	X(LadderQueryResult, (uint32_t Result, uint32_t Error, uint32_t RequestId), (Result, Error, RequestId))
