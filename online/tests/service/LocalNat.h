// A NAT server stand-in for tests: the listening end of the reliable segment
// protocol, written small and apart from the client's (it answers each
// segment once, which the loop-back interface never loses), the port
// discovery's conversation over it, and the keep-alive socket that reports
// where a game socket's datagram came from. It runs on a thread of its own.
#pragma once

#include "ServiceWire.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace TestService
{
class LocalNat
{
public:
	LocalNat();
	~LocalNat();
	LocalNat(const LocalNat&) = delete;
	LocalNat& operator=(const LocalNat&) = delete;

	uint16_t Port() const { return SegmentPort; }
	uint16_t KeepAlivePort() const { return AlivePort; }
	// Port requests and keep-alive datagrams seen.
	int Requests() const { return RequestCount.load(); }
	int KeepAlives() const { return KeepAliveCount.load(); }
	// The user names the requests carried.
	std::string LastUser();

private:
	struct Peer
	{
		uint32_t Address = 0; // network order
		uint16_t PortNumber = 0;
		uint16_t ClientId = 0;
		uint16_t ClientSeed = 0;
		uint16_t OwnId = 0;
		uint16_t NextSend = 0;
		uint16_t Expected = 0;
		uint16_t Range = 20;
		Bytes Stream;
		Ciphers Cipher;
	};
	struct Socket
	{
		Peer* Owner = nullptr;
		uint32_t SocketId = 0;
	};

	void Run();
	void OnSegment(const uint8_t* Data, size_t Length, uint32_t Address, uint16_t FromPort);
	void OnKeepAlive(const uint8_t* Data, size_t Length, uint32_t Address, uint16_t FromPort);
	void SendSegment(Peer& P, uint16_t Flags, uint16_t Sequence, uint16_t Acked, const Bytes& Data);
	void SendMessage(Peer& P, const Body& Items);

	int SegmentSocket = -1;
	int AliveSocket = -1;
	uint16_t SegmentPort = 0;
	uint16_t AlivePort = 0;
	std::map<uint16_t, Peer> Peers; // by own id
	std::map<uint32_t, Socket> PortIds;
	uint32_t NextPortId = 0x5000;
	std::atomic<int> RequestCount{0};
	std::atomic<int> KeepAliveCount{0};
	std::mutex Lock;
	std::string User;
	std::atomic<bool> Stopping{false};
	std::thread Worker;
};
} // namespace TestService
