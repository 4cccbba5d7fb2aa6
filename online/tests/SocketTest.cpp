/*
 * Exercises the network layer from the bottom up: address parsing and classification first, then
 * the block FIFO, then real UDP and TCP traffic over loopback. The socket tests bind to port 0 and
 * ask the system which port it chose, so no fixed port has to be free. Both ends live in one
 * thread on non-blocking sockets, so data moves only when a test pumps or polls, and waits go
 * through Eventually. TCP bytes pass from Send, or the send FIFO, through PumpSend to the peer's
 * PumpReceive and its receive FIFO.
 */
#include "online/KVNet.h"
#include "online/clFifo.h"
#include "online/clSocket.h"
#include "online/clTCPProtocol.h"

#include "OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
uint32_t Loopback() { return KVNet_ParseAddress("127.0.0.1"); }

using OnlineTest::Eventually;
} // namespace

TEST(AddressTest, ParseAndReservedTable)
{
	EXPECT_EQ(KVNet_ParseAddress("1.2.3.4"), KVNet_ParseAddress("1.2.3.4"));
	const uint8_t* B = nullptr;
	uint32_t A = KVNet_ParseAddress("10.20.30.40");
	B = reinterpret_cast<const uint8_t*>(&A);
	// The first octet sits at the lowest address, which is network byte order on any host. Code
	// that compares or masks the returned integer must not assume host order.
	EXPECT_EQ(B[0], 10);
	EXPECT_EQ(B[3], 40);
	const char* Invalid[] = {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "a.b.c.d", "1.2.3.4 ", "1..2.3", "1234.1.1.1"};
	for (const char* Text : Invalid)
		EXPECT_EQ(KVNet_ParseAddress(Text), 0u) << Text;

	const struct
	{
		const char* Address;
		bool Reserved;
	} Cases[] = {
		{"10.1.2.3", true},      {"192.168.0.5", true},  {"172.31.255.255", true}, {"224.0.0.1", true},
		{"172.32.0.1", false},   {"127.0.0.5", true},    {"169.254.1.1", true},    {"100.64.0.1", true},
		{"0.1.2.3", true},       {"255.255.255.255", true},
		// Blocks that were unallocated once and are public address space today.
		{"73.0.0.1", false},     {"128.0.5.5", false},   {"2.3.4.5", false},       {"96.1.1.1", false},
		{"8.8.8.8", false},      {"128.1.0.1", false},   {"100.128.0.1", false},
	};
	for (const auto& Case : Cases)
		EXPECT_EQ(KVNet_IsReservedAddress(KVNet_ParseAddress(Case.Address)), Case.Reserved) << Case.Address;
	// A prefix of 0 bits compares nothing, so unrelated addresses match. It needs care in a mask
	// built by shifting, because shifting a 32-bit value by 32 is undefined in C++.
	EXPECT_TRUE(KVNet_SamePrefix(KVNet_ParseAddress("1.2.3.4"), KVNet_ParseAddress("9.9.9.9"), 0));
	EXPECT_TRUE(KVNet_SamePrefix(KVNet_ParseAddress("1.2.3.4"), KVNet_ParseAddress("1.2.3.4"), 32));
	EXPECT_FALSE(KVNet_SamePrefix(KVNet_ParseAddress("1.2.3.4"), KVNet_ParseAddress("1.2.3.5"), 32));

	char Text[KVNET_ADDRESS_TEXT_SIZE];
	KVNet_AddressToText(KVNet_ParseAddress("192.168.10.200"), Text);
	EXPECT_STREQ(Text, "192.168.10.200");
	uint32_t Resolved = 0;
	EXPECT_TRUE(KVNet_ResolveHost("127.0.0.1", &Resolved));
	EXPECT_EQ(Resolved, Loopback());
	// The .invalid top-level domain is reserved and never resolves, so the lookup must fail.
	EXPECT_FALSE(KVNet_ResolveHost("no-such-host.invalid", &Resolved));
}

TEST(AddressTest, InterfaceSelection)
{
	const clInterfaceAddress OnlyLoopback[] = {{KVNet_ParseAddress("127.0.0.1"), KVNet_ParseAddress("255.0.0.0")}};
	clInterfaceAddress Found;
	// Loopback is left out for each of the three kinds, so a host with nothing else yields no
	// interface.
	for (uint32_t Kind = 0; Kind < 3; ++Kind)
		EXPECT_FALSE(KVNet_SelectInterface(OnlyLoopback, 1, Kind, 0, &Found));

	const clInterfaceAddress Mixed[] = {
		{KVNet_ParseAddress("127.0.0.1"), 0},
		{KVNet_ParseAddress("192.168.1.10"), KVNet_ParseAddress("255.255.255.0")},
		{KVNet_ParseAddress("81.2.3.4"), KVNet_ParseAddress("255.255.0.0")},
	};
	ASSERT_TRUE(KVNet_SelectInterface(Mixed, 3, 1, 0, &Found));
	EXPECT_EQ(Found.Address, Mixed[2].Address);
	ASSERT_TRUE(KVNet_SelectInterface(Mixed, 3, 0, 0, &Found));
	EXPECT_EQ(Found.Address, Mixed[1].Address);
	ASSERT_TRUE(KVNet_SelectInterface(Mixed, 3, 2, 1, &Found));
	EXPECT_EQ(Found.Address, Mixed[2].Address);
	EXPECT_FALSE(KVNet_SelectInterface(Mixed, 3, 1, 1, &Found));

	// The real list: whatever it holds, loopback never comes back.
	char Address[KVNET_ADDRESS_TEXT_SIZE], Mask[KVNET_ADDRESS_TEXT_SIZE];
	// The index climbs until the call returns false, so a machine with only loopback passes
	// without entering the loop.
	for (uint32_t Index = 0; KVNet_GetLocalAddress(Address, Mask, 2, Index); ++Index)
	{
		EXPECT_STRNE(Address, "127.0.0.1");
		EXPECT_TRUE(KVNet_IsLocalAddress(Address));
	}
	EXPECT_FALSE(KVNet_IsLocalAddress("127.0.0.1"));
}

TEST(FifoTest, BlocksAreMadeAndFreed)
{
	clFifo Fifo;
	std::vector<uint8_t> Data(5000);
	for (size_t I = 0; I < Data.size(); ++I)
		Data[I] = static_cast<uint8_t>(I * 13);
	ASSERT_TRUE(Fifo.Write(Data.data(), 5000));
	// Blocks hold 2048 bytes: 2048 + 2048 + 904 = 5000, which leaves the write offset of the last
	// block at 904.
	ASSERT_EQ(Fifo.size(), 3u);
	EXPECT_EQ(Fifo.back()->WriteOffset, 904u);
	EXPECT_EQ(Fifo.Count, 5000);

	std::vector<uint8_t> Out(5000);
	// Peek crosses from the first block into the second without consuming anything; the reads
	// below still start at byte 0.
	EXPECT_TRUE(Fifo.Peek(3000, Out.data()));
	EXPECT_EQ(std::memcmp(Out.data(), Data.data(), 3000), 0);
	// Draining exactly one block releases it, leaving 2048 + 904 = 2952 bytes in two blocks.
	ASSERT_TRUE(Fifo.Read(2048, Out.data()));
	EXPECT_EQ(Fifo.size(), 2u);
	EXPECT_EQ(Fifo.Count, 2952);
	// A read is all or nothing. Asking for one byte too many fails and leaves the content in place
	// for the next read.
	EXPECT_FALSE(Fifo.Read(2953, Out.data()));
	ASSERT_TRUE(Fifo.Read(2952, Out.data()));
	EXPECT_EQ(std::memcmp(Out.data(), Data.data() + 2048, 2952), 0);
	EXPECT_TRUE(Fifo.empty());
	EXPECT_TRUE(Fifo.Peek(0, Out.data()));
	EXPECT_FALSE(Fifo.Peek(1, Out.data()));

	// The maximum is never passed, and a negative length is refused.
	Fifo.Maximum = 100;
	EXPECT_TRUE(Fifo.Write(Data.data(), 100));
	EXPECT_FALSE(Fifo.Write(Data.data(), 1));
	EXPECT_FALSE(Fifo.Write(Data.data(), -5));
	Fifo.Clear();
	EXPECT_EQ(Fifo.Count, 0);
}

TEST(SocketTest, DatagramsOnLoopbackGrowTheBuffer)
{
	clSocket Receiver, Sender;
	ASSERT_TRUE(Receiver.CreateUDP());
	ASSERT_TRUE(Receiver.Bind(Loopback(), 0));
	ASSERT_TRUE(Receiver.SetNonBlocking(true));
	uint16_t Port = 0;
	// The typed null picks the overload taking a numeric address; a bare nullptr would not say
	// which pointer type is meant.
	ASSERT_TRUE(Receiver.GetSockName(static_cast<uint32_t*>(nullptr), &Port));
	ASSERT_NE(Port, 0);
	ASSERT_TRUE(Sender.CreateUDP());
	ASSERT_TRUE(Sender.Bind(Loopback(), 0));

	uint8_t Fixed[16];
	// An empty non-blocking socket gives 0 with no error set, which lets the polling below treat 0
	// as "nothing yet".
	EXPECT_EQ(Receiver.ReceiveFrom(Fixed, 16, static_cast<uint32_t*>(nullptr), nullptr, false), 0);
	EXPECT_EQ(Receiver.GetLastError(), 0);

	std::vector<uint8_t> Datagram(3000);
	for (size_t I = 0; I < Datagram.size(); ++I)
		Datagram[I] = static_cast<uint8_t>(I);
	ASSERT_EQ(Sender.SendTo(Datagram.data(), 3000, "127.0.0.1", Port), 3000);
	uint32_t Size = 100;
	// The buffer must come from ExtAlloc_Malloc because ReceiveFrom may replace it with a larger
	// one. Buffer and Size are updated together, and the caller frees whatever pointer is left at
	// the end.
	uint8_t* Buffer = static_cast<uint8_t*>(ExtAlloc_Malloc(Size));
	char From[KVNET_ADDRESS_TEXT_SIZE] = {};
	uint16_t FromPort = 0;
	int32_t Got = 0;
	ASSERT_TRUE(Eventually([&] { return (Got = Receiver.ReceiveFrom(&Buffer, &Size, From, &FromPort)) != 0; }));
	EXPECT_EQ(Got, 3000);
	EXPECT_EQ(Size, 3200u); // 100 doubled five times
	EXPECT_EQ(std::memcmp(Buffer, Datagram.data(), 3000), 0);
	EXPECT_STREQ(From, "127.0.0.1");
	ExtAlloc_Free(Buffer);

	// A datagram larger than a fixed buffer is an error, not a silent cut.
	ASSERT_EQ(Sender.SendTo(Datagram.data(), 40, Loopback(), Port), 40);
	// The last argument asks for a peek, so the 40-byte datagram stays queued although it does not
	// fit in 16 bytes. The wait ends on -1 as well as on data, and the larger buffer then receives
	// the whole datagram.
	ASSERT_TRUE(Eventually([&] { return (Got = Receiver.ReceiveFrom(Fixed, 16, From, &FromPort, true)) != 0; }));
	EXPECT_EQ(Got, -1);
	EXPECT_EQ(Receiver.GetLastError(), KVNET_EMSGSIZE);
	uint8_t Enough[64];
	EXPECT_EQ(Receiver.ReceiveFrom(Enough, 64, From, &FromPort, false), 40);

	EXPECT_GT(Receiver.GetReceiveBufferSize(), 0);
	EXPECT_TRUE(Receiver.Close());
	EXPECT_FALSE(Receiver.IsOpen());
	EXPECT_TRUE(Sender.Close());
	EXPECT_EQ(Sender.SendTo(Datagram.data(), 4, "no-such-host.invalid", Port), -1);
}

TEST(SocketTest, StreamOnLoopback)
{
	clTCPProtocol Server;
	ASSERT_TRUE(Server.Listen(0));
	uint16_t Port = 0;
	Server.GetLocalName(static_cast<uint32_t*>(nullptr), &Port);
	ASSERT_NE(Port, 0);
	EXPECT_EQ(Server.Accept(), nullptr); // nothing pending on a non-blocking listener

	clTCPProtocol Client;
	ASSERT_TRUE(Client.Connect("127.0.0.1", Port));
	EXPECT_TRUE(Client.Connected);
	// Accept hands over ownership of the new connection, or null while none is pending.
	std::unique_ptr<clTCPClient> Accepted;
	ASSERT_TRUE(Eventually([&] {
		Accepted.reset(Server.Accept());
		return Accepted != nullptr;
	}));
	EXPECT_TRUE(Accepted->Connected);

	std::vector<uint8_t> Data(20000);
	for (size_t I = 0; I < Data.size(); ++I)
		Data[I] = static_cast<uint8_t>(I * 7);
	ASSERT_TRUE(Client.Send(Data.data(), 20000));
	// Both ends are pumped on every pass. If the sender's bytes do not all fit in the socket
	// buffers, the rest waits in its FIFO until the receiver has made room.
	ASSERT_TRUE(Eventually([&] {
		Client.PumpSend();
		Accepted->PumpReceive();
		return Accepted->ReceiveFifo.Count >= 20000;
	}));
	std::vector<uint8_t> Got(20000);
	ASSERT_TRUE(Accepted->ReceiveFifo.Read(20000, Got.data()));
	EXPECT_EQ(Got, Data);
	EXPECT_EQ(Accepted->Error, 0);

	// While bytes wait in the send FIFO, Send only appends.
	Client.SendFifo.Write("x", 1);
	const int32_t Before = Client.SendFifo.Count;
	EXPECT_TRUE(Client.Send("yz", 2));
	EXPECT_EQ(Client.SendFifo.Count, Before + 2);
	ASSERT_TRUE(Eventually([&] {
		Client.PumpSend();
		Accepted->PumpReceive();
		return Accepted->ReceiveFifo.Count >= 3;
	}));
	char Three[3];
	Accepted->ReceiveFifo.Read(3, Three);
	EXPECT_EQ(std::memcmp(Three, "xyz", 3), 0);

	// The peer's orderly close shows as error -1 after a pump, and sending to
	// it afterwards must not raise SIGPIPE.
	Client.Disconnect();
	ASSERT_TRUE(Eventually([&] {
		Accepted->PumpReceive();
		return Accepted->Error == KVTCP_ERROR_CLOSED;
	}));
	// One send is not enough: the first may still succeed and merely provoke a reset from the
	// closed peer, and later ones then hit the broken connection. Results are ignored, since
	// surviving the loop is the point.
	for (int I = 0; I < 50; ++I)
		Accepted->SendRaw(Data.data(), 1000);
	SUCCEED();
}

TEST(SocketTest, ReceiveTimeoutAndRefusedConnect)
{
	clTCPProtocol Server;
	ASSERT_TRUE(Server.Listen(0));
	uint16_t Port = 0;
	Server.GetLocalName(static_cast<uint32_t*>(nullptr), &Port);
	clTCPProtocol Client;
	ASSERT_TRUE(Client.Connect(Loopback(), Port));
	Client.SetTimeout(30);
	// Moving the last receive time back stands in for waiting. The limit is exclusive: 30 elapsed
	// with a timeout of 30 still passes, 31 fails.
	Client.LastReceiveTime = KVNow() - 30;
	EXPECT_TRUE(Client.PumpReceive());
	Client.LastReceiveTime = KVNow() - 31;
	EXPECT_FALSE(Client.PumpReceive());
	EXPECT_EQ(Client.Error, KVTCP_ERROR_TIMEOUT);
	// A timeout sets Error but does not disconnect, so callers must check the pump's result and
	// close the connection themselves.
	EXPECT_TRUE(Client.Connected); // the owner decides

	// Nobody listens on the closed port any more.
	Server.Disconnect();
	clTCPProtocol Refused;
	EXPECT_FALSE(Refused.Connect(Loopback(), Port));
	EXPECT_NE(Refused.Error, 0);
	EXPECT_FALSE(Refused.Connected);
	EXPECT_FALSE(Refused.Send("a", 1));
}
