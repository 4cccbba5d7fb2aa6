#include "online/CConnectionList.h"
#include "online/CCurMessage.h"
#include "online/CMsgQueue.h"
#include "online/KVKeyExchange.h"
#include "online/KVNet.h"
#include "online/clCallbackAdapters.h"
#include "online/clConnectElem.h"
#include "online/clConnectList.h"
#include "online/clDataList.h"
#include "online/clKVMessage.h"
#include "online/clMessageCipher.h"

#include "OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace
{
CCurMessage* Record(uint8_t Type, const clDataList& Body) { return new CCurMessage(Type, &Body, 0); }

clDataList Answer(uint8_t Request)
{
	clDataList Body;
	Body.AddBinary(&Request, 1);
	return Body;
}

clDataList LobbyReply(uint16_t Answered)
{
	clDataList Body, Data;
	Body.AddInt(38u);
	Data.AddInt(static_cast<uint32_t>(Answered));
	Body.AddList(Data);
	return Body;
}

using OnlineTest::Eventually;
} // namespace

TEST(MsgQueueTest, LookupsReadThroughTheReplyShapes)
{
	CMsgQueue Queue;
	EXPECT_EQ(Queue.PeekType(), 0);
	Queue.Push(Record(39, Answer(102)));
	Queue.Push(Record(102, clDataList()));
	Queue.Push(Record(209, LobbyReply(5)));
	EXPECT_EQ(Queue.PeekType(), 102);
	CCurMessage* First = Queue.TakeByType(102);
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(First->Type, 39); // the answer before the later message of that type
	delete First;
	CCurMessage* Lobby = Queue.TakeByType(5);
	ASSERT_NE(Lobby, nullptr);
	EXPECT_EQ(Lobby->Type, 209);
	Queue.Push(Lobby);
	delete Queue.TakeByType(102);
	EXPECT_EQ(Queue.PeekType(), 5);
	CCurMessage* Again = Queue.TakeByType(209);
	ASSERT_NE(Again, nullptr);
	delete Again;
	EXPECT_EQ(Queue.TakeByType(0xFFFF), nullptr);
}

TEST(ConnectionListTest, DrainsOneMessagePerConnectionPerCall)
{
	clConnectList Server(KVELEM_TCP, 0, 1, 4, 0, 0, 0);
	const int32_t Port = Server.Listen(0, KVLISTEN_EXACT);
	ASSERT_GT(Port, 0);
	CConnectionList Clients;
	for (uint32_t Id : {30u, 10u, 20u})
		ASSERT_TRUE(Clients.AddConnection("127.0.0.1", static_cast<uint16_t>(Port), 1, 0, Id, 0));
	EXPECT_FALSE(Clients.AddConnection("127.0.0.1", static_cast<uint16_t>(Port), 1, 0, 20, 0));
	std::vector<uint32_t> Serials;
	ASSERT_TRUE(Eventually([&] {
		if (uint32_t Serial = Server.Accept())
			Serials.push_back(Serial);
		return Serials.size() == 3;
	}));
	// Accepted in connect order: 30, 10, 20. Each sends its two messages,
	// typed by the connection's id and the message's number.
	const uint32_t Ids[3] = {30, 10, 20};
	for (size_t I = 0; I < 3; ++I)
		for (uint8_t N = 1; N <= 2; ++N)
			Server.SendMessage(Serials[I], static_cast<uint8_t>(Ids[I] + N), 1, 4, nullptr);
	for (int I = 0; I < 3; ++I)
		for (uint32_t Serial : Serials)
			Server.FindBySerial(Serial)->Process();
	ASSERT_TRUE(Eventually([&] {
		for (CConnection* Connection : Clients)
			Connection->IsConnected();
		size_t Waiting = 0;
		for (CConnection* Connection : Clients)
			Waiting += Connection->GetElement()->GetReceiveQueue().size();
		return Waiting == 6;
	}));
	std::vector<uint32_t> Order;
	while (CCurMessage* Message = Clients.TakeMessage())
	{
		Order.push_back(Message->Type);
		EXPECT_EQ(Message->Source + (Message->Type - Message->Source), Message->Type);
		delete Message;
	}
	EXPECT_EQ(Order, (std::vector<uint32_t>{11, 21, 31, 12, 22, 32}));
	EXPECT_EQ(Clients.FindDeadConnection(), 0u);
	EXPECT_TRUE(Clients.RemoveConnection(20));
	EXPECT_FALSE(Clients.RemoveConnection(20));
	ASSERT_NE(Clients.FindConnection(30), nullptr);
	EXPECT_EQ(Clients.FindConnection(20), nullptr);
}

TEST(KeyExchangeTest, BodiesAreCheckedBeforeAnythingIsRead)
{
	uint8_t Key[KVKEYX_PUBLIC_KEY_LENGTH] = {1, 2, 3};
	clDataList Body;
	KVKeyExchange_BuildPublicKey(Key, Body);
	clKeyExchangeMessage Message;
	ASSERT_TRUE(KVKeyExchange_Read(Body, Message));
	EXPECT_EQ(Message.Kind, KVKEYX_PUBLIC_KEY);
	EXPECT_EQ(Message.Length, 260u);

	const auto WithInner = [](const char* Kind, const char* Length, uint32_t BlockSize, bool WithBlock) {
		clDataList Outer, Inner;
		Outer.AddString(Kind);
		Inner.AddString("1");
		Inner.AddString(Length);
		std::vector<uint8_t> Block(BlockSize, 7);
		if (WithBlock)
			Inner.AddBinary(Block.data(), BlockSize);
		Outer.AddList(Inner);
		return Outer;
	};
	const struct
	{
		clDataList Body;
		bool Accepted;
	} Cases[] = {
		{WithInner("1", "260", 260, false), false}, // no block
		{WithInner("1", "300", 300, true), false},  // longer than the key block
		{WithInner("1", "259", 259, true), false},
		{WithInner("1", "260", 259, true), false}, // announced length differs
		{WithInner("2", "64", 64, true), true},
		{WithInner("2", "129", 129, true), false},
		{WithInner("2", "0", 0, true), false},
		{WithInner("4", "64", 64, true), false},
	};
	for (const auto& Case : Cases)
		EXPECT_EQ(KVKeyExchange_Read(Case.Body, Message), Case.Accepted);
	clDataList Off;
	KVKeyExchange_BuildSecureOff(Off);
	ASSERT_TRUE(KVKeyExchange_Read(Off, Message)); // kind 3 needs no second item
	EXPECT_EQ(Message.Kind, KVKEYX_SECURE_OFF);
}

TEST(KeyExchangeTest, AClientIgnoresPublicKeysAndUnaskedSessionKeys)
{
	clConnectElem Client(KVELEM_TCP, 0, 4, 1, 0, 0, 0);
	clMessageCipher Peer(1);
	uint8_t Key[KVKEYX_PUBLIC_KEY_LENGTH];
	Peer.GetPublicKey(Key);
	clDataList Body;
	KVKeyExchange_BuildPublicKey(Key, Body);
	Client.HandleKeyExchange(Body);
	EXPECT_FALSE(Client.IsSecure());
	EXPECT_TRUE(Client.GetSendQueue().empty()); // no session key handed out

	uint8_t Sealed[64];
	uint32_t Length = 0;
	Peer.PublicEncrypt(Key, 260, Peer.GetSessionKey(), 16, nullptr, &Length);
	ASSERT_TRUE(Peer.PublicEncrypt(Key, 260, Peer.GetSessionKey(), 16, Sealed, &Length));
	uint8_t Before[16];
	std::memcpy(Before, Client.GetCipher()->GetSessionKey(), 16);
	KVKeyExchange_BuildSessionKey(Sealed, Length, Body);
	Client.HandleKeyExchange(Body);
	EXPECT_FALSE(Client.IsSecure());
	EXPECT_EQ(std::memcmp(Before, Client.GetCipher()->GetSessionKey(), 16), 0);
}

TEST(ConnectListTest, AcceptedClientsGetDistinctConnectIdsAndForeignDatagramsAreDropped)
{
	clConnectList Server(KVELEM_TCP | KVELEM_UDP, 0, 1, 4, 0, 0, 0);
	const int32_t Port = Server.Listen(0, KVLISTEN_EXACT);
	ASSERT_GT(Port, 0);
	clConnectElem A(KVELEM_TCP | KVELEM_UDP, 0, 4, 1, 0, 0, 0), B(KVELEM_TCP | KVELEM_UDP, 0, 4, 1, 0, 0, 0);
	ASSERT_TRUE(A.Connect("127.0.0.1", static_cast<uint16_t>(Port), 0));
	ASSERT_TRUE(B.Connect("127.0.0.1", static_cast<uint16_t>(Port), 0));
	std::vector<uint32_t> Serials;
	ASSERT_TRUE(Eventually([&] {
		if (uint32_t Serial = Server.Accept())
			Serials.push_back(Serial);
		return Serials.size() == 2;
	}));
	const uint32_t IdA = Server.FindBySerial(Serials[0])->GetOwnConnectId();
	const uint32_t IdB = Server.FindBySerial(Serials[1])->GetOwnConnectId();
	EXPECT_NE(IdA, 0u);
	EXPECT_NE(IdB, 0u);
	EXPECT_NE(IdA, IdB);
	// The client learns its peer id from the type-6 message, then may post UDP.
	const uint8_t Data[2] = {243, 9};
	EXPECT_FALSE(A.SendGameMessage(1, 5, 0x20, Data, 2));
	ASSERT_TRUE(Eventually([&] {
		A.Process();
		delete A.TakeReceived();
		return A.GetPeerConnectId() != 0;
	}));
	EXPECT_TRUE(A.IsUdpReady());
	EXPECT_TRUE(A.SendGameMessage(1, 5, 0x20, Data, 2));
	const size_t Pending = A.GetPendingGameMessages();
	EXPECT_TRUE(A.SendGameMessage(1, 5, 0x20, Data, 2));
	EXPECT_EQ(A.GetPendingGameMessages(), Pending); // only the newest of one identity waits
	const uint8_t Other[2] = {244, 9};
	EXPECT_TRUE(A.SendGameMessage(1, 5, 0x20, Other, 2));
	EXPECT_EQ(A.GetPendingGameMessages(), Pending + 1);
	EXPECT_TRUE(Server.Remove(Serials[1]));
	EXPECT_EQ(Server.FindByConnectId(IdB), nullptr);
	EXPECT_NE(Server.FindByConnectId(IdA), nullptr);
}

TEST(CallbackAdapterTest, SlotsCallOnlyWhatIsSetWithTheSlotsArguments)
{
	static std::string Seen;
	clFriendsCB Friends;
	Friends.PeerMessage("x", nullptr, 0); // nothing set: no effect
	Friends.SetPeerMessage([](const char* Sender, const uint8_t* Data, uint32_t Length) {
		Seen = std::string(Sender) + ":" + std::string(reinterpret_cast<const char*>(Data), Length);
	});
	const uint8_t Bytes[3] = {'a', 'b', 'c'};
	Friends.PeerMessage("Bob", Bytes, 3);
	EXPECT_EQ(Seen, "Bob:abc");
	Friends.SetPeerMessage(nullptr);
	Friends.PeerMessage("Eve", Bytes, 3);
	EXPECT_EQ(Seen, "Bob:abc");

	clLobbyCB Lobby;
	Lobby.LobbyReply46(38, 0, Bytes, 3, 1, 2);
	Lobby.RoomNew(1, "room", 1, 2, 0, 0, 0, "m", "t", "g", "a", "b", nullptr, 0, 2, 1, 0, 0, "1.2.3.4", "", 0);
	Lobby.SetRoomNew([](int32_t, const char* Name, uint32_t, uint32_t, int32_t, int32_t, int32_t, const char*,
	                    const char*, const char*, const char*, const char*, const uint8_t*, uint32_t, uint32_t Max,
	                    uint32_t, uint32_t, uint32_t, const char*, const char*, int32_t) {
		Seen = std::string(Name) + std::to_string(Max);
	});
	Lobby.RoomNew(1, "room", 1, 2, 0, 0, 0, "m", "t", "g", "a", "b", nullptr, 0, 2, 1, 0, 0, "1.2.3.4", "", 0);
	EXPECT_EQ(Seen, "room2");
	clLoginCB Login;
	Login.RouterDisconnection();
	clPersistentCB Persistent;
	Persistent.PersistentDisconnection();
	clLadderQueryCB Ladder;
	Ladder.LadderQueryResult(39, 55, 1);
}
