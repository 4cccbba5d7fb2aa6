// The NAT port discovery of the process: one relay client asks a NAT server,
// over the reliable segment protocol, for a port identifier per game socket;
// the game sends the identifier from its own UDP socket to the server, which
// reports the public address and port the datagram came from. All calls but
// KVRelay_Create run on one thread; KVRelay_Create may run on another and
// makes the client known only once it is connected.
#pragma once

#include <cstdint>

enum : uint32_t
{
	KVRELAY_OK = 0x02220000,
	KVRELAY_EXISTS = 0x82225000,
	KVRELAY_NONE = 0x82225001,
	KVRELAY_LOST = 0x82225004,
	KVRELAY_FAILED = 0x82226211,
	KVRELAY_MESSAGE = 221,
	KVRELAY_SOURCE_MODULE = 8,
	KVRELAY_DESTINATION_MODULE = 2,
	// Seconds between keep-alive datagrams: more than this since the last.
	KVRELAY_KEEPALIVE_SECONDS = 24,
};

inline bool KVRelaySucceeded(uint32_t Code) { return static_cast<int32_t>(Code) >= 0; }

// Sends one datagram to the address and port (host order); its result is not used.
using KVRelaySendCallback = int32_t (*)(uint8_t Id, void* User, const uint8_t* Data, uint32_t Length,
                                        uint32_t Address, uint16_t Port);
// Address and port (host order) with a success; none with a failure.
using KVRelayStatusCallback = void (*)(uint8_t Id, uint32_t Code, void* User, const uint32_t* Address,
                                       const uint16_t* Port);

// Seconds: the segment connection's idle time-out (its keep-alive goes out
// well before it).
uint32_t KVRelay_Create(const char* Address, uint16_t Port, uint16_t LocalPort, const char* UserName,
                        const char* ProductId, const char* Version, uint32_t Seconds);
uint32_t KVRelay_Destroy();
// While set, a create under way (on another thread) gives up its connect
// and fails; for the exit path, which must not wait for its time-out.
void KVRelay_CancelCreate(bool Cancel);
uint32_t KVRelay_Process();
uint32_t KVRelay_Start(uint8_t* Id, KVRelaySendCallback Send, void* SendUser, KVRelayStatusCallback Status,
                       void* StatusUser);
class clKVMessage;
// A NAT server's answer: its kind, the game socket's id, the port
// identifier or public address (host order) and the port. False for a
// message of another type or one whose items are missing or out of range.
bool KVRelay_ReadReply(const clKVMessage& Message, uint32_t* Kind, uint8_t* Id, uint32_t* Value, uint16_t* Port);

// The state of a game socket (0 new, 1 asked, 2 identifier known, 3 public
// address known, 4 failed), or -1 for none; for tests.
int32_t KVRelay_GetSocketState(uint8_t Id);
