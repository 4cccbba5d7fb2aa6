/*
 * Runs the UDP layer against the real system over the loopback address, with no mocks. The sockets
 * bind to ports the system chooses, so the tests need no fixed port to be free. Datagrams go from
 * one such socket to another, and the poll, bind and interface checks look at the edges: too many
 * entries, a taken port, a list without room.
 */
#include "platform/net/UdpSockets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace plat::net;

namespace {
// Copying the bytes in memory order gives network byte order on any host.
uint32_t LoopbackAddress() {
	const uint8_t Bytes[4] = {127, 0, 0, 1};
	uint32_t Address;
	std::memcpy(&Address, Bytes, 4);
	return Address;
}

struct BoundSocket
{
	BoundSocket() : Handle(OpenUdp(nullptr))
	{
		EXPECT_NE(Handle, InvalidSocket);
		// Port 0 asks for a free port, which the next call reads back into Port.
		EXPECT_TRUE(Bind(Handle, LoopbackAddress(), 0));
		EXPECT_TRUE(GetLocalAddress(Handle, nullptr, &Port));
	}
	~BoundSocket() { Close(Handle); }
	SocketHandle Handle;
	uint16_t Port = 0;
};
}

TEST(PlatformNet, NonBlockingReceiveAndOversizedDatagrams)
{
	BoundSocket A, B;
	std::vector<uint8_t> In(64);
	size_t Received = 99;
	EXPECT_EQ(ReceiveFrom(B.Handle, In.data(), In.size(), &Received, nullptr, nullptr, nullptr), IoStatus::WouldBlock);

	const std::vector<uint8_t> Big(100, 0x42), Small = {1, 2, 3};
	size_t Sent = 0;
	ASSERT_EQ(SendTo(A.Handle, Big.data(), Big.size(), LoopbackAddress(), B.Port, &Sent, nullptr), IoStatus::Done);
	ASSERT_EQ(SendTo(A.Handle, Small.data(), Small.size(), LoopbackAddress(), B.Port, &Sent, nullptr), IoStatus::Done);
	PollEntry Entry{B.Handle, true, false, false, false};
	// Two datagrams are waiting, but Poll counts ready entries, so the answer is 1.
	ASSERT_EQ(Poll(&Entry, 1, 5000), 1);
	EXPECT_TRUE(Entry.Readable);
	// The larger datagram does not fit: it is consumed and reported, never cut.
	EXPECT_EQ(ReceiveFrom(B.Handle, In.data(), In.size(), &Received, nullptr, nullptr, nullptr), IoStatus::Truncated);
	uint32_t From = 0;
	uint16_t FromPort = 0;
	// Had the refused datagram stayed queued, this call would meet it again instead of the 3-byte
	// one.
	ASSERT_EQ(ReceiveFrom(B.Handle, In.data(), In.size(), &Received, &From, &FromPort, nullptr), IoStatus::Done);
	EXPECT_EQ(Received, 3u);
	EXPECT_EQ(From, LoopbackAddress());
	EXPECT_EQ(FromPort, A.Port);
}

TEST(PlatformNet, BindingATakenPortFailsAndPollIsBounded)
{
	BoundSocket A;
	const SocketHandle Other = OpenUdp(nullptr);
	EXPECT_FALSE(Bind(Other, LoopbackAddress(), A.Port));
	Close(Other);
	PollEntry Entries[MaxPollEntries + 1] = {};
	EXPECT_EQ(Poll(Entries, MaxPollEntries + 1, 0), -1);
	// Both results start out true to show that Poll clears them when nothing has arrived.
	PollEntry Quiet{A.Handle, true, false, true, true};
	EXPECT_EQ(Poll(&Quiet, 1, 0), 0);
	EXPECT_FALSE(Quiet.Readable);
	EXPECT_FALSE(Quiet.Writable);
}

TEST(PlatformNet, InterfacesIncludeTheLoopback)
{
	InterfaceAddress List[32];
	const int Count = ListInterfaces(List, 32);
	ASSERT_GE(Count, 1);
	bool Loop = false;
	for (int i = 0; i < Count; ++i)
		if ((List[i].Flags & Loopback) && List[i].Address == LoopbackAddress()) Loop = true;
	EXPECT_TRUE(Loop);
	EXPECT_EQ(ListInterfaces(List, 0), 0);
	char Name[256];
	EXPECT_TRUE(GetHostName(Name, sizeof(Name)));
	EXPECT_GT(std::strlen(Name), 0u);
}
