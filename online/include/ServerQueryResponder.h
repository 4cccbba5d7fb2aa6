// The answers a public server browser gets about the room this user hosts:
// a UDP query port that answers ping, status, game-id and verification
// queries, and heartbeats to the server list's master servers. The game
// supplies the status, rules and players of a status answer through three
// callbacks, which add to the answer being built.
#pragma once

#include <cstdint>

enum : uint32_t
{
	KVSQR_QUERY_PORT_OFFSET = 123,
	KVSQR_MASTER_PORT = 27900,
	KVSQR_PART_SIZE = 1360,
	KVSQR_ANSWER_SIZE = 8192,
	KVSQR_FIRST_INTERVAL_MS = 15000,
	KVSQR_LONGEST_INTERVAL_MS = 1800000,
	KVSQR_FALLBACK_INTERVAL_MS = 120000,
	KVSQR_FALLBACK_WAIT_MS = 86400000,
	KVSQR_GAME_ID_SIZE = 32,
	// What one source may draw from the responder per second: a spoofed
	// source cannot turn it into an amplifier.
	KVSQR_SOURCE_BYTES_PER_SECOND = 4096,
};

struct FServerQueryAnswers
{
	void (*WantStatus)(void* User) = nullptr;
	void (*WantRules)(void* User) = nullptr;
	void (*WantPlayers)(void* User) = nullptr;
	void* User = nullptr;
};

// 1 when started, 0 with the last error "socket failed" or "bind failed".
int ServerQueryResponder_Start(uint16_t GamePort, bool Register, const char* BindAddress);
// A query port of 0 is the game port plus 123; a null game id keeps the current one.
int ServerQueryResponder(uint16_t GamePort, bool Register, const char* BindAddress, uint16_t QueryPort,
                         const char* GameId, uint32_t Verify1, uint32_t Verify2);
// 1, or 0 with the last error "not initialized" when not started.
int ServerQueryResponder_Poll();
void ServerQueryResponder_Close();
// Only inside the answer callbacks; nothing is added once the answer is full.
void ServerQueryResponder_AddStatus(const char* HostName, const char* GameType, const char* MapName,
                                    const char* Version, bool Password, int32_t Players, int32_t MaxPlayers);
void ServerQueryResponder_AddRule(const char* Name, const char* Value);
// A null text leaves its field out.
void ServerQueryResponder_AddPlayer(const char* Name, const char* Team, const char* Skin, const char* Score,
                                    const char* Ping, const char* Time);

void ServerQueryResponder_SetAnswers(const FServerQueryAnswers& Answers);
// The master servers' host names and the address used when the first does
// not resolve; they apply from the next start.
void ServerQueryResponder_SetMasterServers(const char* First, const char* Second, const char* Fallback);
const char* ServerQueryResponder_LastError();
bool ServerQueryResponder_IsStarted();
uint16_t ServerQueryResponder_QueryPort();
// Answers one datagram as if it had arrived from the address and port
// (network order); the poll hands every read datagram to it.
void ServerQueryResponder_Answer(const uint8_t* Query, uint32_t Length, uint32_t Address, uint16_t Port);
// The verification answer to the 8 bytes after a 'v'.
uint32_t ServerQueryResponder_Verify(const uint8_t* Challenge, uint32_t Verify1, uint32_t Verify2);
