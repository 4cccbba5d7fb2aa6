// The one public class of the service client: a program derives from it,
// overrides the callback slots it cares about, sends requests with its
// methods and receives every answer as a slot call from inside one of its
// pumps, on the pumping thread. A request returns false (or a failure code)
// only when nothing was sent.
#pragma once

#include "online/clCallbackInterfaces.h"
#include "online/clDataServices.h"

#include <cstdint>

// Requests go from this class into a client core, and answers return as virtual slot calls on the
// same object while one of its Process methods runs. Nothing arrives unless the program keeps
// pumping the services it uses. The router link comes first, since the friends, lobby and data
// services all log in through it. Ladder and remote calls add a setup step that names the ladder
// or algorithm before any query or call.
class clClientCore;

// Each of the five bases is a separate subobject with its own address. A pointer carried through
// void* must be cast back to the type it had before, or slot calls go through the wrong table.
class clGLClient : public clLoginCallbacks,
                   public clFriendsCallbacks,
                   public clLobbyCallbacks,
                   public clPersistentCallbacks,
                   public clLadderQueryCallbacks
{
public:
	clGLClient();
	// The derived part is already gone when this body runs, so a slot called from here would reach
	// the version known to this class and not the program's override. A derived destructor that
	// still wants its own slots called can use DestroyCore while it is intact.
	virtual ~clGLClient();
	clGLClient(const clGLClient&) = delete;
	clGLClient& operator=(const clGLClient&) = delete;

	// Two requests share their names with callback slots; both stay callable.
	using clFriendsCallbacks::ChangeFriend;
	using clLobbyCallbacks::MasterNew;

	// Connection, login and account.
	bool GetLocalIPAddress(char* Buffer);
	// Slots run inside this call, as in the other pumps, so a slot must not delete the client: the
	// pump that called it is still on the stack and returns into the object.
	bool ProcessLoginMessages(uint32_t ReceiveMs, uint32_t DispatchMs);
	bool ConnectRouter(const char* Address, uint16_t Port);
	bool DisconnectRouter();
	bool LoginRouter(const char* UserName, const char* Password, const char* Version, bool Flag);
	bool LoginWaitModule(const char* UserName);
	bool JoinWaitModule();
	bool RequestPlayerInfo(const char* PlayerName);
	bool Sleep();
	bool WakeUp();
	bool ModifyAccount(const char* Text1, const char* Text2, const char* Text3, const char* Text4, const char* Text5);
	bool CreateAccount(const char* Text0, const char* Text1, const char* Text2, const char* Text3, const char* Text4,
	                   const char* Text5, const char* Text6);
	bool RequestMOTD(const char* Language);

	// Friends.
	bool ProcessFriendsMessages(uint32_t ReceiveMs, uint32_t DispatchMs);
	bool FriendsConnect(int32_t Status, int32_t Mood);
	bool FriendsDisconnect();
	bool AddFriend(const char* PlayerName, const char* Text, int32_t Value);
	bool DelFriend(const char* PlayerName);
	bool RequestFriendList();
	// Answers a code and not a bool. The friends result codes are nonzero even for success, so
	// compare with KVFRIENDS_OK.
	uint32_t AddIgnoreFriend(const char* PlayerName);
	uint32_t DelIgnoreFriend(const char* PlayerName);
	uint32_t RequestIgnoreList();
	bool PagePlayer(const char* PlayerName, const char* Text);
	bool PeerPlayer(const char* PlayerName, const uint8_t* Data, uint32_t Length);
	bool ChangeFriendStatus(int32_t Status, int32_t Mood);
	// The parameters must stay different from those of the slot with this name. An equal list
	// would make this an override of the slot instead of a second overload.
	bool ChangeFriend(const char* TextA, const char* TextB, int32_t Value);
	bool SearchPlayer(const char* Text0, const char* Text1, const char* Text2, const char* Text3, const char* Text4,
	                  int32_t Kind, const char* Text6);
	bool FriendsRequest152(const char* Text);

	// Lobby: a group is named by its group id and the id of its lobby server.
	bool ProcessLobbyMessages(uint32_t ReceiveMs, uint32_t DispatchMs);
	bool LobbyConnect(const char* GameNames, uint8_t LoginFlag, uint16_t LoginValue);
	bool LobbyDisconnect();
	bool RemoveLobbyServer(uint32_t ServerId);
	// Group and server ids are both uint32_t, here and in the calls below, so swapping them
	// compiles without a warning. The group always comes first.
	bool LobbyJoin(uint32_t GroupId, uint32_t ServerId, const char* Password, uint32_t ContentMask);
	bool RoomJoin(uint32_t GroupId, uint32_t ServerId, const char* Password, uint8_t JoinFlag, const char* Version,
	              uint32_t ContentMask);
	bool GroupLeave(uint32_t GroupId, uint32_t ServerId);
	bool RoomCreate(uint32_t GroupId, uint32_t ServerId, const char* RoomName, const char* Text2, uint32_t Value1,
	                uint32_t Value2, uint32_t Value3, const uint8_t* DataA, uint32_t LengthA, const uint8_t* DataB,
	                uint32_t LengthB, const char* Text3, const char* Text4, const char* Text5);
	bool GroupInfoGet(uint32_t GroupId, uint32_t ServerId, uint32_t ContentMask);
	bool ParentGroupIdGet(uint32_t GroupId, uint32_t ServerId);
	bool MasterNew(uint32_t GroupId, uint32_t ServerId, const char* PlayerName);
	bool PlayerKick(uint32_t GroupId, uint32_t ServerId, const char* PlayerName, const char* Message);
	bool PlayerBan(uint32_t GroupId, uint32_t ServerId, const char* PlayerName, const char* Message);
	bool PlayerUnban(uint32_t GroupId, uint32_t ServerId, const char* PlayerName);
	bool GetPlayerBannedList(uint32_t GroupId, uint32_t ServerId);
	// The two lengths are signed here but unsigned in RoomCreate, so a length above 2147483647
	// would not survive the conversion.
	bool UpdateGroupSettings(uint32_t GroupId, uint32_t ServerId, int8_t Tri1, int8_t Tri2, int8_t Tri3,
	                         int32_t Number1, int32_t Number2, const char* Text, const uint8_t* DataA,
	                         int32_t LengthA, const uint8_t* DataB, int32_t LengthB);
	bool MatchStart(uint32_t GroupId, uint32_t ServerId, int32_t Value);
	bool MatchFinish(uint32_t GroupId, uint32_t ServerId);
	bool PlayerMatchStarted(uint32_t GroupId, uint32_t ServerId);
	bool PlayerMatchFinished(uint32_t GroupId, uint32_t ServerId);
	bool GameStart(uint32_t GroupId, uint32_t ServerId);
	// A null address sends the client's own address.
	bool GameReady(uint32_t GroupId, uint32_t ServerId, const uint8_t* Data, uint32_t Length, int32_t Port,
	               const char* Address);
	bool GameUpdateInfo(uint32_t GroupId, uint32_t ServerId, const uint8_t* Data, uint32_t Length, int32_t Port,
	                    const char* Address);
	bool GameConnected(uint32_t GroupId, uint32_t ServerId);
	bool GameFinished(uint32_t GroupId, uint32_t ServerId);
	bool LobbyRequest46(uint32_t GroupId, uint32_t ServerId);
	bool LobbyRequest42(const uint8_t* Data, uint32_t Length);
	bool PlayerGroupGet(const char* PlayerName);
	bool LobbyRequest109(const char* GameNames);

	// Data services, through the service proxy. Persistent requests answer
	// their request handle, 0 when nothing was sent.
	bool PersistentConnect();
	bool PersistentDisconnect();
	bool ProcessPersistentMessages(uint32_t ReceiveMs, uint32_t DispatchMs);
	uint32_t PersistentGetPrivate(const char* Text, int32_t Number1, int32_t Number2);
	uint32_t PersistentSetPrivate(const char* Text, int32_t Number1, int32_t Number2, const uint8_t* Data,
	                              uint32_t Length);
	uint32_t PersistentGetPublic(const char* Text, int32_t Number1, int32_t Number2, const char* PlayerName);
	uint32_t PersistentSetPublic(const char* Text, int32_t Number1, int32_t Number2, const uint8_t* Data,
	                             uint32_t Length);
	// Names the ladder and comes before the LadderSet methods, which shape the query that
	// LadderQuerySend then sends. The id returned by the send is what the result getters take.
	bool LadderQueryConnect(const char* LadderName, uint32_t First, uint32_t Second);
	bool LadderQueryDisconnect();
	bool ProcessLadderQueryMessages(uint32_t ReceiveMs, uint32_t DispatchMs);
	uint32_t LadderQuerySend();
	bool LadderSetRange(uint32_t First, uint32_t Count);
	bool LadderSetAroundName(const char* Name, uint32_t Count);
	bool LadderSetNames(const char* const* Names, uint32_t Number);
	bool LadderSetNamesAlternate(const char* const* Names, uint32_t Number);
	bool LadderSetTop(uint32_t First, uint32_t Count);
	// Value is narrower than in clDataServices::LadderSetOption. An argument of 300 wraps to 44
	// before the call is made, so keep it within 0 to 255.
	bool LadderSetOption(const char* Text, uint8_t Value);
	bool LadderSetRecords(const uint8_t* const* Records, uint32_t Number);
	bool LadderSetTextList(const char* const* Texts, uint32_t Number);
	bool LadderGetNumber(uint32_t RequestId, uint32_t* Out);
	bool LadderGetRowCount(uint32_t RequestId, uint32_t* Out);
	// Into 33 bytes.
	bool LadderGetColumnText(uint32_t RequestId, const char* Column, char* Out);
	// Choose a row with this or LadderNextRow before calling LadderGetRowInt or LadderGetRowText,
	// which take a column but no row index. The position belongs to the request id, so results can
	// be walked independently.
	bool LadderSeekRow(uint32_t RequestId, uint32_t Index);
	bool LadderNextRow(uint32_t RequestId);
	bool LadderGetRowInt(uint32_t RequestId, const char* Column, int32_t* Out);
	// Into 129 bytes.
	bool LadderGetRowText(uint32_t RequestId, const char* Column, char* Out);
	bool LadderClearResults();
	// This and RemoteAlgorithmCall answer KVREMOTE codes, whose success value is nonzero, while
	// RemoteAlgorithmDisconnect answers a bool. Treating the code as a bool would read every
	// failure as success.
	uint32_t RemoteAlgorithmInit(const char* Name);
	uint32_t RemoteAlgorithmCall(int32_t Parameter, const KVRemoteValue* Arguments, uint32_t Count,
	                             KVRemoteAlgorithmCallback Callback, void* UserData, uint32_t* OutCallId);
	bool RemoteAlgorithmDisconnect();
	uint32_t ProcessRemoteAlgorithmMessages(uint32_t BudgetMs, uint32_t DispatchMs);

	// The pending match results.
	bool CreateMatchResults(int32_t MatchId);
	// Each call carries one value for one player and field, so two players with three fields each
	// take six calls. They belong between CreateMatchResults, which starts the set, and
	// SendMatchResults, which names the group it goes to.
	bool AddMatchResult(const char* PlayerName, uint32_t FieldId, int32_t Value);
	bool SendMatchResults(uint32_t GroupId, uint32_t ServerId);
	bool FreeMatchResults();

	// The client keeps the core, so a pointer obtained here must not be used after DestroyCore or
	// after the client is gone.
	clClientCore* GetCore() const { return Core; }

protected:
	// Tears the core down early (the ignore-list requests then answer that no core exists).
	void DestroyCore();

private:
	// It has no initialiser here, so the constructor must set it before any request can look at
	// it.
	clClientCore* Core;
};
