// The client core's request methods: each checks what the request needs and
// forwards it to the service that builds the message.
#include "online/clClientCore.h"

#include "ServiceBody.h"
#include "online/CConnection.h"
#include "online/KVNet.h"
#include "online/clDataList.h"
#include "online/clDataServices.h"
#include "online/clFriendsService.h"
#include "online/clLobbyService.h"
#include "online/clLoginService.h"
#include "online/clMatchResults.h"

#include <cstring>

// Connection, login and account -------------------------------------------------------------------

bool clClientCore::GetLocalIPAddress(char* Buffer)
{
	if (!Buffer)
		return false;
	// Asks again only if the constructor found no address. Buffer must hold KVCORE_ADDRESS_SIZE
	// bytes.
	if (OwnAddress[0] == 0 && !KVNet_GetLocalAddress(OwnAddress, AddressMask, 2, 0))
		return false;
	KVCopyTextCut(Buffer, KVCORE_ADDRESS_SIZE, OwnAddress);
	return true;
}

bool clClientCore::ConnectRouter(const char* Address, uint16_t Port)
{
	// With a connection object already present, the attempt goes to the login service and
	// RouterConnected keeps its value.
	if (Router)
		return Login->Connect(Address, Port);
	Router = new CConnection;
	// The login service needs the connection and its queue before Connect, which works through
	// them.
	Login->Attach(Router, RouterQueue);
	RouterConnected = Login->Connect(Address, Port);
	if (!RouterConnected)
	{
		// A failed attempt leaves no trace: the service drops the deleted connection, and the null
		// Router lets the next call start afresh.
		delete Router;
		Router = nullptr;
		Login->Detach();
	}
	return RouterConnected;
}

bool clClientCore::DisconnectRouter()
{
	// Comes before the test, so the password is wiped even when there is no router.
	WipePassword();
	if (!RouterConnected)
		return false;
	// RouterConnected stays set; CheckConnections notices the closed connection at the next pump
	// and lets LoseRouter do the cleanup.
	return Login->Disconnect();
}

bool clClientCore::LoginRouter(const char* InUser, const char* InPassword, const char* InVersion, bool Flag)
{
	// The name and version stay for later: LobbyConnect passes on the name, ConnectDataServices
	// both. The login request itself gets the caller's texts, not these cut copies.
	KVCopyTextCut(UserName, sizeof(UserName), InUser);
	KVCopyTextCut(Password, sizeof(Password), InPassword);
	KVCopyTextCut(Version, sizeof(Version), InVersion);
	const bool Sent = Login->Login(InUser, InPassword, InVersion, Flag);
	// Nothing after the login request needs the password: it does not stay
	// in memory for the whole session.
	WipePassword();
	return Sent;
}

void clClientCore::WipePassword()
{
	KVWipeBytes(Password, sizeof(Password));
}

bool clClientCore::LoginWaitModule(const char* InUser)
{
	// Keeps the name for the lobby and data services, as LoginRouter does.
	KVCopyTextCut(UserName, sizeof(UserName), InUser);
	return Login->LoginWaitModule(InUser);
}

bool clClientCore::JoinWaitModule() { return Login->JoinWaitModule(); }
bool clClientCore::RequestPlayerInfo(const char* PlayerName) { return Login->RequestPlayerInfo(PlayerName); }
bool clClientCore::Sleep() { return Login->Sleep(); }
bool clClientCore::WakeUp() { return Login->WakeUp(); }

bool clClientCore::ModifyAccount(const char* Text1, const char* Text2, const char* Text3, const char* Text4,
                                 const char* Text5)
{
	return Login->ModifyAccount(Text1, Text2, Text3, Text4, Text5);
}

bool clClientCore::CreateAccount(const char* Text0, const char* Text1, const char* Text2, const char* Text3,
                                 const char* Text4, const char* Text5, const char* Text6)
{
	return Login->CreateAccount(Text0, Text1, Text2, Text3, Text4, Text5, Text6);
}

bool clClientCore::RequestMOTD(const char* Language) { return Login->RequestMOTD(Language); }

// Friends ---------------------------------------------------------------------------------------------

bool clClientCore::FriendsConnect(int32_t Status, int32_t Mood)
{
	if (!RouterConnected || !Router)
		return false;
	// Replies left from an earlier friends session must not be read as answers to the new login.
	// Detaching first lets this be called again on the same router.
	FriendsQueue.Clear();
	Friends->Detach();
	Friends->Attach(Router, &FriendsQueue);
	return Friends->LoginFriends(Status, Mood);
}

uint32_t clClientCore::AddIgnoreFriend(const char* PlayerName)
{
	// These requests return a code instead of a bool, so a missing router can be told from the
	// service's own refusals.
	return RouterConnected ? Friends->AddIgnoreFriend(PlayerName) : KVCORE_IGNORE_NO_ROUTER;
}

uint32_t clClientCore::DelIgnoreFriend(const char* PlayerName)
{
	return RouterConnected ? Friends->DelIgnoreFriend(PlayerName) : KVCORE_IGNORE_NO_ROUTER;
}

uint32_t clClientCore::RequestIgnoreList()
{
	if (!RouterConnected)
		return KVCORE_IGNORE_NO_ROUTER;
	// The service answers only yes or no here, and no is reported as not attached.
	return Friends->RequestIgnoreList() ? KVFRIENDS_OK : KVFRIENDS_NOT_ATTACHED;
}

// Lobby -------------------------------------------------------------------------------------------------

bool clClientCore::LobbyConnect(const char* GameNames, uint8_t LoginFlag, uint16_t LoginValue)
{
	if (!RouterConnected || !Router)
		return false;
	// The queue and the service start empty before Attach gives the service the router, the queue
	// and the user's name and addresses.
	LobbyQueue.Clear();
	Lobby->Reset();
	Lobby->Attach(Router, &LobbyQueue, UserName, OwnAddress, AddressMask);
	// The flag also opens the routing of lobby messages. It is set before the next pump runs, so
	// the reply to this login is not deleted.
	LobbyConnected = Lobby->LobbyLogin(GameNames, LoginFlag, LoginValue);
	return LobbyConnected;
}

// LobbyConnected stays set; ProcessLobbyMessages clears it once the loss of the last server has
// been read.
bool clClientCore::LobbyDisconnect() { return Lobby->DisconnectAll(); }

bool clClientCore::RemoveLobbyServer(uint32_t ServerId) { return Lobby->RemoveServer(ServerId); }

bool clClientCore::GameReady(uint32_t GroupId, uint32_t ServerId, const uint8_t* Data, uint32_t Length, int32_t Port,
                             const char* Address)
{
	// Without an address, the one found for this machine is announced.
	return Lobby->GameReady(GroupId, ServerId, Data, Length, Address ? Address : OwnAddress, Port);
}

// Match results -----------------------------------------------------------------------------------------

bool clClientCore::CreateMatchResults(int32_t MatchId)
{
	// One set of results at a time: a second call is refused until FreeMatchResults.
	if (MatchResults)
		return false;
	MatchResults = new clMatchResults(MatchId);
	return true;
}

bool clClientCore::AddMatchResult(const char* PlayerName, uint32_t FieldId, int32_t Value)
{
	if (!MatchResults)
		return false;
	MatchResults->SetPlayerValue(PlayerName, FieldId, Value);
	return true;
}

bool clClientCore::SendMatchResults(uint32_t GroupId, uint32_t ServerId)
{
	if (!MatchResults)
		return false;
	clDataList* Fields = new clDataList;
	MatchResults->Serialize(Fields);
	// The list lives only for this call. The results themselves are kept, so they can be extended
	// or sent again until they are freed.
	const bool Sent = Lobby->MatchResults(GroupId, ServerId, *Fields);
	delete Fields;
	return Sent;
}

bool clClientCore::FreeMatchResults()
{
	if (!MatchResults)
		return false;
	MatchResults->Clear();
	delete MatchResults;
	MatchResults = nullptr;
	return true;
}

// The core of the flat interface -----------------------------------------------------------------------

namespace
{
clClientCore* GGlobalCore = nullptr;
}

bool KVClient_CreateGlobalCore()
{
	// Replaces an existing core, so pointers obtained earlier from KVClient_GetGlobalCore are no
	// longer valid.
	delete GGlobalCore;
	GGlobalCore = new clClientCore;
	return true;
}

bool KVClient_DestroyGlobalCore()
{
	delete GGlobalCore;
	GGlobalCore = nullptr;
	return true;
}

// Null before the first create and after destroy. The core stays owned here; callers must not
// delete it.
clClientCore* KVClient_GetGlobalCore() { return GGlobalCore; }

// Data services --------------------------------------------------------------------------------

bool clClientCore::ConnectDataServices()
{
	if (!RouterConnected || !Router)
		return false;
	// Until this succeeds, data messages from the router are deleted on arrival. The services keep
	// using Router, which is why LoseRouter makes them forget it.
	DataConnected = DataServices->Attach(Router, &DataQueue, Proxy, UserName, Version);
	return DataConnected;
}

void clClientCore::DropDataServicesIfIdle()
{
	// One open session keeps the shared attachment for all services; it goes with the last one.
	if (DataServices->AnySessionOpen())
		return;
	DataServices->Detach();
	DataConnected = false;
}
