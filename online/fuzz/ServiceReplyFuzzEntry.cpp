// Fuzz entry: a received service body, under the message type its first byte
// names, goes through the key-exchange reader, the reply-queue lookups and
// every handler of the login and friends services, as the client core would
// hand it to them, and through the NAT server's answer reader.
#include "online/CCurMessage.h"
#include "online/CMsgQueue.h"
#include "online/KVKeyExchange.h"
#include "online/KVRelay.h"
#include "online/clKVMessage.h"
#include "online/clDataList.h"
#include "online/clDataSerialize.h"
#include "online/clFriendsService.h"
#include "online/clLoginService.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1 || Size > 65536)
		return 0;
	clDataList Body;
	if (!clDataSerialize().Read(Data + 1, static_cast<uint32_t>(Size - 1), Body))
		return 0;
	clKeyExchangeMessage Exchange;
	KVKeyExchange_Read(Body, Exchange);

	CMsgQueue Queue;
	CConnection* NoConnection = nullptr;
	clLoginService Login;
	clFriendsService Friends;
	Login.Attach(NoConnection, &Queue);
	Friends.Attach(NoConnection, &Queue);
	using FLoginHandler = bool (clLoginService::*)();
	using FFriendsHandler = bool (clFriendsService::*)();
	const FLoginHandler LoginHandlers[] = {
		&clLoginService::OnPlayerInfo, &clLoginService::OnJoinWaitModule, &clLoginService::OnLogin,
		&clLoginService::OnLoginWaitModule, &clLoginService::OnSystemPage, &clLoginService::OnAccountCreation,
		&clLoginService::OnModifyAccount, &clLoginService::OnMOTD,
	};
	const FFriendsHandler FriendsHandlers[] = {
		&clFriendsService::OnLoginFriends, &clFriendsService::OnAddFriend, &clFriendsService::OnDelFriend,
		&clFriendsService::OnAddIgnoreFriend, &clFriendsService::OnDelIgnoreFriend, &clFriendsService::OnIgnoreList,
		&clFriendsService::OnIgnoreFriend, &clFriendsService::OnPager, &clFriendsService::OnPagePlayer,
		&clFriendsService::OnPeerMessage, &clFriendsService::OnPeerPlayer, &clFriendsService::OnChangeFriend,
		&clFriendsService::OnStatusChange, &clFriendsService::OnUpdateFriend, &clFriendsService::OnSearchPlayer,
		&clFriendsService::OnReply152,
	};
	for (FLoginHandler Handler : LoginHandlers)
	{
		Queue.Push(new CCurMessage(Data[0], &Body, 0));
		Queue.PeekType();
		(Login.*Handler)();
	}
	for (FFriendsHandler Handler : FriendsHandlers)
	{
		Queue.Push(new CCurMessage(Data[0], &Body, 0));
		(Friends.*Handler)();
	}
	Login.OnRouterDisconnection();

	const clKVMessage Relay(nullptr, KVRELAY_MESSAGE, 0, KVRELAY_DESTINATION_MODULE, KVRELAY_SOURCE_MODULE, &Body);
	uint32_t Kind = 0, Value = 0;
	uint8_t Id = 0;
	uint16_t Port = 0;
	KVRelay_ReadReply(Relay, &Kind, &Id, &Value, &Port);
	return 0;
}
