/*
 * Answers server browser queries on a UDP port of its own and, when registering, announces the
 * room to up to two master servers. The free functions at the end all work on one FResponder,
 * which holds the socket, the answer buffer and the budgets. Start must succeed before Poll does
 * anything; Poll then reads waiting datagrams, passes them to Answer and sends a heartbeat when
 * one is due. A status query calls back into the game, which fills the shared buffer through the
 * Add functions; these do nothing outside such a callback.
 */
#include "online/ServerQueryResponder.h"

#include "KVSocketLayer.h"
#include "online/KVClock.h"
#include "online/KVNet.h"
#include "online/KVSecureRandom.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr char DefaultGameId[] = "ghilc";
constexpr uint32_t DefaultVerify1 = 0x5A17C3E9u;
constexpr uint32_t DefaultVerify2 = 0x0BADF00Du;
// Bounds two retry loops in Start: creating the socket and making it non-blocking.
constexpr uint32_t Attempts = 8;
constexpr uint32_t BindsWithAddress = 32;
constexpr uint32_t BindsInAll = 64;
constexpr uint32_t DatagramSize = 4096;
// A ping must be shorter than this, so at most 19 bytes are echoed.
constexpr uint32_t PingLimit = 20;
// The letter 'v' and the eight challenge bytes that ServerQueryResponder_Verify reads.
constexpr uint32_t VerifyLength = 9;
constexpr uint32_t GameIdAnswerLimit = 499;
// Reads per poll: a flood of queries cannot hold the frame.
constexpr uint32_t ReadsPerPoll = 64;
// Addresses tracked at once; one more takes over the slot whose window began longest ago.
constexpr uint32_t Sources = 32;

// Bytes sent to one address in its current one-second window. Address 0 marks a slot not yet used.
struct FSource
{
	uint32_t Address = 0;
	uint32_t WindowStart = 0;
	uint32_t Bytes = 0;
};

class FResponder
{
public:
	~FResponder() { Close(); }

	int Start(uint16_t InGamePort, bool InRegister, const char* BindAddress, uint16_t InQueryPort, const char* InGameId,
	          uint32_t InVerify1, uint32_t InVerify2, bool HaveVerify);
	int Poll();
	void Close();
	void Answer(const uint8_t* Query, uint32_t Length, uint32_t Address, uint16_t Port);

	void AddString(const char* Text);
	void AddByte(uint8_t Value);
	bool InAnswer() const { return Building; }

	FServerQueryAnswers Answers;
	// No public server list is known to the game: until one is set, no
	// heartbeat leaves and only browsers that ask the query port see the room.
	std::string Masters[3];
	const char* LastError = "";
	bool Started = false;
	uint16_t QueryPort = 0;
	uint32_t Verify1 = DefaultVerify1;
	uint32_t Verify2 = DefaultVerify2;

private:
	void SendStatus(uint32_t Address, uint16_t Port);
	bool Spend(uint32_t Address, uint32_t Bytes);
	void Heartbeat();

	int Handle = KVSocketLayer::InvalidHandle;
	// When this stays false, Poll asks WaitReadable before each read so that ReceiveFrom does not
	// stall the frame.
	bool NonBlocking = false;
	bool Register = false;
	uint16_t GamePort = 0;
	char GameId[KVSQR_GAME_ID_SIZE] = "ghilc";
	uint32_t FirstMaster = 0;
	uint32_t SecondMaster = 0;
	// Set when the first master did not resolve, even if no fallback is configured; it changes the
	// heartbeat's pace.
	bool FallbackInUse = false;
	uint32_t Interval = KVSQR_FIRST_INTERVAL_MS;
	uint32_t NextHeartbeat = 0;
	bool HeartbeatSent = false;
	uint32_t Token = 0;
	uint8_t Answer_[KVSQR_ANSWER_SIZE] = {};
	uint32_t AnswerLength = 0;
	// True only while SendStatus runs the game's callbacks; the Add functions test it through
	// InAnswer.
	bool Building = false;
	FSource SourceBudget[Sources];
};

// Built on first use and destroyed at program exit, where the destructor closes the socket.
FResponder& Responder()
{
	static FResponder Instance;
	return Instance;
}

// May be called repeatedly. Masters, Answers, the verify numbers and QueryPort survive, so a later
// Start can use the configured values again.
void FResponder::Close()
{
	if (Handle != KVSocketLayer::InvalidHandle)
		KVSocketLayer::Close(Handle);
	Handle = KVSocketLayer::InvalidHandle;
	Started = false;
}

int FResponder::Start(uint16_t InGamePort, bool InRegister, const char* BindAddress, uint16_t InQueryPort,
                      const char* InGameId, uint32_t InVerify1, uint32_t InVerify2, bool HaveVerify)
{
	Close();
	uint32_t Bind = 0;
	if (BindAddress && *BindAddress)
	{
		// An address that does not parse leaves Bind at 0, the same as giving none.
		const uint32_t Parsed = KVNet_ParseAddress(BindAddress);
		if (Parsed != 0xFFFFFFFFu)
			Bind = Parsed;
	}
	GamePort = InGamePort;
	// A null id keeps the present one; a longer id is cut to the buffer by snprintf.
	if (InGameId)
		std::snprintf(GameId, sizeof(GameId), "%s", InGameId);
	if (HaveVerify)
	{
		Verify1 = InVerify1;
		Verify2 = InVerify2;
	}
	uint32_t Seed = 0;
	KVSecureRandom(&Seed, sizeof(Seed));
	Token = Seed | 1;
	for (uint32_t I = 0; I < Attempts && Handle == KVSocketLayer::InvalidHandle; ++I)
		Handle = KVSocketLayer::Create(KVSocketLayer::Datagram);
	if (Handle == KVSocketLayer::InvalidHandle)
	{
		LastError = "socket failed";
		return 0;
	}
	const uint16_t FirstPort =
	    InQueryPort ? InQueryPort : static_cast<uint16_t>(GamePort + KVSQR_QUERY_PORT_OFFSET);
	uint16_t Port = FirstPort;
	// Moves one port up per failure. With an address, failures 1 to 31 try the following ports,
	// failure 32 drops the address and returns to the port derived from GamePort, and failure 64
	// gives up: 32 tries each way. Without an address it is 64 ports in a row.
	for (uint32_t Failed = 0; KVSocketLayer::Bind(Handle, Bind, Port) != 0;)
	{
		++Failed;
		if (Failed >= BindsInAll)
		{
			Close();
			LastError = "bind failed";
			return 0;
		}
		if (Bind != 0 && Failed == BindsWithAddress)
		{
			Bind = 0;
			Port = static_cast<uint16_t>(GamePort + KVSQR_QUERY_PORT_OFFSET);
		}
		else
			++Port;
	}
	// May differ from the port asked for; the heartbeat advertises this one.
	QueryPort = Port;
	NonBlocking = false;
	for (uint32_t I = 0; I < Attempts && !NonBlocking; ++I)
		NonBlocking = KVSocketLayer::SetNonBlocking(Handle, true) == 0;
	FallbackInUse = false;
	FirstMaster = SecondMaster = 0;
	if (InRegister)
	{
		// The first master gets two tries at name resolution. The fallback is parsed as a numeric
		// address and never resolved.
		bool Resolved = false;
		for (uint32_t I = 0; I < 2 && !Resolved && !Masters[0].empty(); ++I)
			Resolved = KVSocketLayer::Resolve(Masters[0].c_str(), &FirstMaster);
		if (!Resolved)
		{
			FirstMaster = Masters[2].empty() ? 0 : KVNet_ParseAddress(Masters[2].c_str());
			FallbackInUse = true;
		}
		if (!Masters[1].empty() && !KVSocketLayer::Resolve(Masters[1].c_str(), &SecondMaster))
			SecondMaster = 0;
		// An address that did not parse names no server.
		if (FirstMaster == 0xFFFFFFFFu)
			FirstMaster = 0;
		if (SecondMaster == 0xFFFFFFFFu)
			SecondMaster = 0;
		// Heartbeats start again at the short interval, whatever an earlier run had reached.
		Interval = KVSQR_FIRST_INTERVAL_MS;
	}
	// Makes the next Poll of a registering responder send at once, without looking at
	// NextHeartbeat.
	HeartbeatSent = false;
	for (FSource& S : SourceBudget)
		S = FSource{};
	Register = InRegister;
	Started = true;
	return 1;
}

// Charges Bytes to an address and tells whether they may be sent. A refused amount is not charged,
// so a smaller answer can still pass in the same window.
bool FResponder::Spend(uint32_t Address, uint32_t Bytes)
{
	const uint32_t Now = KVNowMs();
	FSource* Slot = nullptr;
	FSource* Oldest = &SourceBudget[0];
	for (FSource& S : SourceBudget)
	{
		if (S.Address == Address)
		{
			Slot = &S;
			break;
		}
		// Unsigned subtraction gives the age correctly even after the millisecond clock wraps past
		// zero.
		if (Now - S.WindowStart > Now - Oldest->WindowStart)
			Oldest = &S;
	}
	if (!Slot)
	{
		Slot = Oldest;
		*Slot = FSource{Address, Now, 0};
	}
	// The window is fixed, not sliding: the first request a second or more after its start opens a
	// new one with nothing spent.
	if (Now - Slot->WindowStart >= 1000)
	{
		Slot->WindowStart = Now;
		Slot->Bytes = 0;
	}
	if (Slot->Bytes + Bytes > KVSQR_SOURCE_BYTES_PER_SECOND)
		return false;
	Slot->Bytes += Bytes;
	return true;
}

void FResponder::AddByte(uint8_t Value)
{
	if (AnswerLength < sizeof(Answer_))
		Answer_[AnswerLength++] = Value;
}

// Writes a length byte that counts itself, then the text without a terminator: "abc" becomes 4,
// 'a', 'b', 'c', and a null or empty text becomes 1.
void FResponder::AddString(const char* Text)
{
	const char* From = Text ? Text : "";
	size_t Length = std::strlen(From);
	// 254 characters plus the length byte make 255, the most one byte can state.
	if (Length > 254)
		Length = 254;
	// A text that does not fit is left out whole, so the buffer never ends in half a string.
	if (AnswerLength + 1 + Length > sizeof(Answer_))
		return;
	Answer_[AnswerLength++] = static_cast<uint8_t>(Length + 1);
	std::memcpy(Answer_ + AnswerLength, From, Length);
	AnswerLength += static_cast<uint32_t>(Length);
}

// Builds the complete answer first, then checks the budget, then sends it in parts. The order in
// the buffer is header, game id, port, status, rules, end mark, players.
void FResponder::SendStatus(uint32_t Address, uint16_t Port)
{
	AnswerLength = 0;
	std::memcpy(Answer_, "EYE1", 4);
	AnswerLength = 4;
	AddString(GameId);
	AddString(std::to_string(GamePort).c_str());
	Building = true;
	if (Answers.WantStatus)
		Answers.WantStatus(Answers.User);
	if (Answers.WantRules)
		Answers.WantRules(Answers.User);
	// Ends the rules: a 1 stands where the next name's length would be and reads as an empty name.
	AddByte(1);
	if (Answers.WantPlayers)
		Answers.WantPlayers(Answers.User);
	Building = false;
	// A new number per answer, repeated in all its parts, so parts of different answers can be
	// told apart.
	Token = Token * 1664525u + 1013904223u;
	// The whole answer must fit the source's budget, or none of it goes.
	const uint32_t Parts = (AnswerLength + KVSQR_PART_SIZE - 5) / (KVSQR_PART_SIZE - 4);
	// The charge is an upper bound. It allows 8 extra bytes per part, though the first part's mark
	// is already in the answer, and an answer of exactly KVSQR_PART_SIZE bytes counts as two parts
	// but leaves as one.
	if (!Spend(Address, AnswerLength + Parts * 8))
		return;
	// The four extra bytes hold the token behind a full part.
	uint8_t Datagram[KVSQR_PART_SIZE + 4];
	uint32_t Offset = 0;
	for (uint32_t Part = 1; Offset < AnswerLength; ++Part)
	{
		uint32_t Length = 0;
		// The first part starts with the answer's own "EYE1"; the second gets "EYE2", the tenth
		// "EYE0".
		if (Part > 1)
		{
			std::memcpy(Datagram, "EYE", 3);
			Datagram[3] = static_cast<uint8_t>('0' + Part % 10);
			Length = 4;
		}
		const uint32_t Take =
		    AnswerLength - Offset < KVSQR_PART_SIZE - Length ? AnswerLength - Offset : KVSQR_PART_SIZE - Length;
		std::memcpy(Datagram + Length, Answer_ + Offset, Take);
		Length += Take;
		Offset += Take;
		// Low byte first: a token of 0x12345678 ends the datagram as 78 56 34 12.
		for (int I = 0; I < 4; ++I)
			Datagram[Length++] = static_cast<uint8_t>(Token >> (8 * I));
		KVSocketLayer::SendTo(Handle, Datagram, Length, Address, Port);
	}
}

// Also reachable through ServerQueryResponder_Answer for a datagram the caller read itself; the
// reply still leaves from the query socket. Unknown query letters get no reply.
void FResponder::Answer(const uint8_t* Query, uint32_t Length, uint32_t Address, uint16_t Port)
{
	if (!Started || !Query || Length == 0)
		return;
	switch (Query[0])
	{
	case 'p':
		// The length is tested before Spend, so an oversized ping costs its sender no budget.
		if (Register && Length < PingLimit && Spend(Address, Length))
		{
			uint8_t Echo[PingLimit];
			std::memcpy(Echo, Query, Length);
			Echo[0] = 'P';
			KVSocketLayer::SendTo(Handle, Echo, Length, Address, Port);
		}
		return;
	case 's': SendStatus(Address, Port); return;
	case 'g':
	{
		uint8_t Out[1 + GameIdAnswerLimit];
		Out[0] = 'G';
		const uint32_t IdLength = static_cast<uint32_t>(strnlen(GameId, GameIdAnswerLimit));
		std::memcpy(Out + 1, GameId, IdLength);
		if (Spend(Address, 1 + IdLength))
			KVSocketLayer::SendTo(Handle, Out, 1 + IdLength, Address, Port);
		return;
	}
	case 'v':
	{
		// Only the master servers verify the responder; a source address is
		// believed only when it is a master server's own, not its network's.
		if (Length != VerifyLength || Address == 0 || (Address != FirstMaster && Address != SecondMaster))
			return;
		const uint32_t Value = ServerQueryResponder_Verify(Query + 1, Verify1, Verify2);
		uint8_t Out[5] = {'V'};
		for (int I = 0; I < 4; ++I)
			Out[1 + I] = static_cast<uint8_t>(Value >> (8 * I));
		if (Spend(Address, sizeof(Out)))
			KVSocketLayer::SendTo(Handle, Out, sizeof(Out), Address, Port);
		return;
	}
	default: return;
	}
}

void FResponder::Heartbeat()
{
	const uint32_t Now = KVNowMs();
	// The signed difference keeps the comparison right when the clock wraps. HeartbeatSent covers
	// the first call, when NextHeartbeat holds nothing useful.
	if (HeartbeatSent && static_cast<int32_t>(Now - NextHeartbeat) < 0)
		return;
	char Text[64];
	const int Length = std::snprintf(Text, sizeof(Text), "\\hb\\%u\\%s", static_cast<unsigned>(QueryPort), GameId);
	const uint32_t Size = Length > 0 ? static_cast<uint32_t>(Length) : 0;
	if (SecondMaster)
		KVSocketLayer::SendTo(Handle, Text, Size, SecondMaster, KVSQR_MASTER_PORT);
	if (FirstMaster)
		KVSocketLayer::SendTo(Handle, Text, Size, FirstMaster, KVSQR_MASTER_PORT);
	HeartbeatSent = true;
	NextHeartbeat = Now + Interval;
	// On the fallback, the fixed wait replaces the growing one once Interval has reached the
	// threshold.
	if (FallbackInUse && Interval >= KVSQR_FALLBACK_INTERVAL_MS)
		NextHeartbeat = Now + KVSQR_FALLBACK_WAIT_MS;
	// Doubles after the next time is set, so the first wait is the starting interval and the
	// second twice that.
	if (Interval < KVSQR_LONGEST_INTERVAL_MS)
		Interval *= 2;
}

int FResponder::Poll()
{
	if (!Started)
	{
		LastError = "not initialized";
		return 0;
	}
	uint8_t Buffer[DatagramSize];
	for (uint32_t Read = 0; Read < ReadsPerPoll; ++Read)
	{
		if (!NonBlocking && KVSocketLayer::WaitReadable(Handle, 0) != 1)
			break;
		uint32_t Address = 0;
		uint16_t Port = 0;
		const int Got = KVSocketLayer::ReceiveFrom(Handle, Buffer, sizeof(Buffer), false, &Address, &Port, nullptr);
		// Ends the reading when nothing is left or the read fails; Poll still returns 1. An empty
		// datagram gives 0, is ignored by Answer, and reading goes on.
		if (Got < 0)
			break;
		Answer(Buffer, static_cast<uint32_t>(Got), Address, Port);
	}
	if (Register)
		Heartbeat();
	return 1;
}
} // namespace

// Fills a table with a xorshift generator seeded from Verify1, then runs the challenge through it
// as a table-driven CRC would. Challenge must have eight readable bytes. The same two numbers give
// the same result on both sides.
uint32_t ServerQueryResponder_Verify(const uint8_t* Challenge, uint32_t Verify1, uint32_t Verify2)
{
	uint32_t Table[256];
	uint32_t State = Verify1 ^ 0x9E3779B9u;
	for (uint32_t& Entry : Table)
	{
		State ^= State << 13;
		State ^= State >> 17;
		State ^= State << 5;
		Entry = State ^ Verify2;
	}
	uint32_t Hash = Verify1;
	for (int I = 0; I < 8; ++I)
		Hash = Table[(Hash ^ Challenge[I]) & 0xFF] ^ (Hash >> 8);
	return Hash ^ Verify2;
}

// Leaves the query port to be derived from the game port, and keeps the id and verify numbers of
// an earlier call.
int ServerQueryResponder_Start(uint16_t GamePort, bool Register, const char* BindAddress)
{
	return Responder().Start(GamePort, Register, BindAddress, 0, nullptr, 0, 0, false);
}

int ServerQueryResponder(uint16_t GamePort, bool Register, const char* BindAddress, uint16_t QueryPort,
                         const char* GameId, uint32_t Verify1, uint32_t Verify2)
{
	return Responder().Start(GamePort, Register, BindAddress, QueryPort, GameId, Verify1, Verify2, true);
}

int ServerQueryResponder_Poll() { return Responder().Poll(); }

void ServerQueryResponder_Answer(const uint8_t* Query, uint32_t Length, uint32_t Address, uint16_t Port)
{
	Responder().Answer(Query, Length, Address, Port);
}
void ServerQueryResponder_Close() { Responder().Close(); }

// The order of the fields is the wire order, directly after the game id and port; null texts go
// out as empty ones so that no field shifts.
void ServerQueryResponder_AddStatus(const char* HostName, const char* GameType, const char* MapName,
                                    const char* Version, bool Password, int32_t Players, int32_t MaxPlayers)
{
	FResponder& R = Responder();
	if (!R.InAnswer())
		return;
	for (const char* Text : {HostName, GameType, MapName, Version})
		R.AddString(Text);
	R.AddString(Password ? "1" : "0");
	R.AddString(std::to_string(Players).c_str());
	R.AddString(std::to_string(MaxPlayers).c_str());
}

// Name must not be empty, because that would write the same byte as the mark that ends the rules.
void ServerQueryResponder_AddRule(const char* Name, const char* Value)
{
	FResponder& R = Responder();
	if (!R.InAnswer())
		return;
	R.AddString(Name);
	R.AddString(Value);
}

void ServerQueryResponder_AddPlayer(const char* Name, const char* Team, const char* Skin, const char* Score,
                                    const char* Ping, const char* Time)
{
	FResponder& R = Responder();
	if (!R.InAnswer())
		return;
	const char* Fields[] = {Name, Team, Skin, Score, Ping, Time};
	uint8_t Flags = 0;
	for (int I = 0; I < 6; ++I)
		if (Fields[I])
			Flags = static_cast<uint8_t>(Flags | 1 << I);
	R.AddByte(Flags);
	for (const char* Field : Fields)
		if (Field)
			R.AddString(Field);
}

void ServerQueryResponder_SetAnswers(const FServerQueryAnswers& Answers) { Responder().Answers = Answers; }

// Start reads these names, so a change takes effect at the next Start.
void ServerQueryResponder_SetMasterServers(const char* First, const char* Second, const char* Fallback)
{
	FResponder& R = Responder();
	R.Masters[0] = First ? First : "";
	R.Masters[1] = Second ? Second : "";
	R.Masters[2] = Fallback ? Fallback : "";
}

// Points to a string literal. A later success does not clear it, so read it only after a call
// returned 0.
const char* ServerQueryResponder_LastError() { return Responder().LastError; }
bool ServerQueryResponder_IsStarted() { return Responder().Started; }
uint16_t ServerQueryResponder_QueryPort() { return Responder().QueryPort; }
