#include "online/clIRCEngine.h"

#include "KVChatKeys.h"
#include "online/KVDebug.h"
#include "online/KVNet.h"
#include "online/clDataList.h"

#include <cstdio>
#include <cstring>

namespace
{
struct FCommandWord
{
	uint32_t Code;
	const char* Word;
};

const FCommandWord SentWords[] = {
    {1, "AWAY"},      {2, "ERROR"},     {3, "NICK"},     {4, "OPER"},     {5, "PASS"},       {6, "QUIT"},
    {7, "SQUIT"},     {8, "USER"},      {11, "INVITE"},  {12, "JOIN"},    {13, "KICK"},      {14, "LIST"},
    {15, "MODE"},     {16, "NAME"},     {17, "PART"},    {18, "TOPIC"},   {21, "ADMIN"},     {22, "DNS"},
    {23, "HASH"},     {24, "HELP"},     {25, "INFO"},    {26, "MOTD"},    {27, "LINKS"},     {28, "LUSERS"},
    {29, "MAP"},      {30, "STATS"},    {31, "TIME"},    {32, "TRACE"},   {33, "VERSION"},   {41, "CONNECT"},
    {42, "CONNECT"},  {43, "DIE"},      {44, "GLINE"},   {45, "KILL"},    {46, "REHASH"},    {47, "RESTART"},
    {48, "SETTIME"},  {51, "CNOTICE"},  {52, "CPRIVMSG"}, {53, "NOTICE"}, {54, "PRIVMSG"},   {55, "SILENCE"},
    {56, "WALLCHOPS"}, {57, "WALLOPS"}, {61, "ISON"},    {62, "USERHOST"}, {63, "USERIP"},   {64, "WHO"},
    {65, "WHOIS"},    {66, "WHOWAS"},   {71, "PING"},    {72, "PONG"},    {73, "RPING"},     {74, "UPING"},
    {75, "AUTH"},     {76, "IAM"},
};

// Only these words are read back; every other word is code 0.
const FCommandWord ReadWords[] = {
    {75, "AUTH"}, {1, "AWAY"},  {2, "ERROR"}, {11, "INVITE"}, {76, "IAM"},     {12, "JOIN"},     {13, "KICK"},
    {45, "KILL"}, {15, "MODE"}, {3, "NICK"},  {53, "NOTICE"}, {17, "PART"},    {71, "PING"},     {72, "PONG"},
    {54, "PRIVMSG"}, {6, "QUIT"}, {55, "SILENCE"}, {18, "TOPIC"}, {57, "WALLOPS"},
};

void CopyBounded(char* Out, size_t Size, const char* Text)
{
	std::snprintf(Out, Size, "%s", Text ? Text : "");
}
} // namespace

const char* KVChat_CommandWord(uint32_t Code)
{
	for (const FCommandWord& Entry : SentWords)
		if (Entry.Code == Code)
			return Entry.Word;
	return nullptr;
}

uint32_t KVChat_CommandCode(const char* Word)
{
	if (!Word)
		return 0;
	for (const FCommandWord& Entry : ReadWords)
		if (std::strcmp(Entry.Word, Word) == 0)
			return Entry.Code;
	return 0;
}

clIRCEngine::clIRCEngine()
    : LineCipher(KVCrypto_CipherCreate(KVCRYPTO_CIPHER_BLOWFISH, KVChatLineKey, KVCHAT_LINE_KEY_SIZE))
{
}

clIRCEngine::~clIRCEngine()
{
	Disconnect();
	KVCrypto_CipherRelease(LineCipher);
}

void clIRCEngine::SetNumericHandler(uint32_t Number, Handler Function)
{
	if (Number < KVCHAT_NUMERIC_HANDLERS)
		Numeric[Number] = Function;
}

void clIRCEngine::SetCommandHandler(uint32_t Code, Handler Function)
{
	if (Code < KVCHAT_COMMAND_HANDLERS)
		Commands[Code] = Function;
}

bool clIRCEngine::ConnectServer(const char* Address, uint16_t Port)
{
	if (!Address)
		return false;
	const bool SameServer = HasConnected && Port == ServerPort && std::strcmp(Address, ServerAddress) == 0;
	if (SameServer)
	{
		if (Connected)
			return true;
		if (KVNow() - LastConnectTime < KVCHAT_RECONNECT_SECONDS)
			return false;
	}
	else if (Connected)
		Disconnect();
	// Bytes of an earlier link must never be read as frames of this one.
	ReceiveFifo.Clear();
	uint32_t Peer = 0;
	if (!KVNet_ResolveHost(Address, &Peer) || !Connect(Peer, Port))
		return false;
	SetTimeout(0);
	LastConnectTime = KVNow();
	HasConnected = true;
	CopyBounded(ServerAddress, sizeof(ServerAddress), Address);
	ServerPort = Port;
	return true;
}

bool clIRCEngine::SendLine(const ExtAlloc::string& Line)
{
	uint8_t Frame[2 + KVCHAT_MAX_FRAME];
	uint32_t Length = KVCHAT_MAX_FRAME;
	if (!KVCrypto_Encrypt(LineCipher, reinterpret_cast<const uint8_t*>(Line.data()),
	                      static_cast<uint32_t>(Line.size()), Frame + 2, &Length) ||
	    Length > KVCHAT_MAX_FRAME)
		return false;
	Frame[0] = static_cast<uint8_t>(Length >> 8);
	Frame[1] = static_cast<uint8_t>(Length);
	return Send(Frame, static_cast<int32_t>(Length + 2));
}

bool clIRCEngine::SendCommand(uint32_t Code, const char* const* Params, uint32_t Count)
{
	const char* Word = KVChat_CommandWord(Code);
	ExtAlloc::string Line;
	if (!Connected || !Word || !clChatLine_Build(Word, Params, Count, Line))
		return false;
	return SendLine(Line);
}

bool clIRCEngine::SendCommand(uint32_t Code, const char* Param)
{
	return SendCommand(Code, &Param, Param ? 1 : 0);
}

bool clIRCEngine::Login(const char* InNick, const char* InUser, const char* FullName, const char* Password)
{
	bool Sent = false;
	if (Password && *Password)
		Sent = SendCommand(KVCHAT_PASS, Password);
	if (!InNick || !*InNick || !InUser || !*InUser)
		return false;
	Sent = SendCommand(KVCHAT_NICK, InNick) || Sent;
	const char* UserParams[] = {InUser, "+i", "0", FullName ? FullName : ""};
	Sent = SendCommand(KVCHAT_USER, UserParams, 4) || Sent;
	CopyBounded(Nick, sizeof(Nick), InNick);
	CopyBounded(User, sizeof(User), InUser);
	return Sent;
}

bool clIRCEngine::Process()
{
	if (!Connected)
		return false;
	PumpSend();
	if (!PumpReceive() || !ReadFrames())
	{
		Disconnect();
		return false;
	}
	return true;
}

bool clIRCEngine::ReadFrames()
{
	while (ReceiveFifo.Count > 2)
	{
		uint8_t Head[2];
		ReceiveFifo.Peek(2, Head);
		const int32_t Length = (Head[0] << 8) | Head[1];
		// Nothing longer was ever sent; waiting for it would only let a broken
		// stream fill the FIFO.
		if (Length > static_cast<int32_t>(KVCHAT_MAX_FRAME))
			return false;
		if (ReceiveFifo.Count < Length + 2)
			break;
		uint8_t Frame[2 + KVCHAT_MAX_FRAME];
		ReceiveFifo.Read(Length + 2, Frame);
		char Plain[KVCHAT_MAX_FRAME];
		uint32_t PlainLength = sizeof(Plain);
		if (!KVCrypto_Decrypt(LineCipher, Frame + 2, static_cast<uint32_t>(Length), reinterpret_cast<uint8_t*>(Plain),
		                      &PlainLength))
			return false;
		// Only whole lines are read; a tail without its "\r\n" is dropped.
		size_t Start = 0;
		for (size_t At = 0; At + 1 < PlainLength; ++At)
			if (Plain[At] == '\r' && Plain[At + 1] == '\n')
			{
				DispatchLine(Plain + Start, At - Start);
				Start = At + 2;
				++At;
			}
		// A handler may have closed the link: what is left is not read.
		if (!Connected)
			break;
	}
	return true;
}

void clIRCEngine::DispatchLine(const char* Text, size_t Length)
{
	clChatLine Line;
	if (!clChatLine_Parse(Text, Length, Line))
	{
		KVDebugPrint("Empty message from %s\n", Line.Prefix.c_str());
		return;
	}
	if (OnLine)
		(this->*OnLine)(Line);
	const char* Params[KVCHAT_MAX_PARAMS] = {};
	for (uint32_t I = 0; I < Line.Count; ++I)
		Params[I] = Line.Params[I].c_str();

	const int32_t Number = KVParseDecimal(Line.Command.c_str());
	if (Number != 0)
		return DispatchNumeric(Number, Line, Params);
	if (Line.Command == "NICK")
	{
		if (Line.Count >= 1 && Line.Prefix == Nick)
			CopyBounded(Nick, sizeof(Nick), Params[0]);
		return;
	}
	if (Line.Command == "PING")
	{
		SendCommand(KVCHAT_PONG, Params, Line.Count >= 1 ? 1 : 0);
		return;
	}
	const uint32_t Code = KVChat_CommandCode(Line.Command.c_str());
	Handler Function = Commands[Code];
	if (!Function)
		Function = Commands[0];
	if (Function)
		(this->*Function)(Line.Prefix.c_str(), Params, Line.Count);
}

void clIRCEngine::DispatchNumeric(int32_t Number, const clChatLine& Line, const char* const* Params)
{
	Handler Function = Number > 0 && Number < static_cast<int32_t>(KVCHAT_NUMERIC_HANDLERS) ? Numeric[Number] : nullptr;
	if (!Function)
	{
		if (Number >= 400)
			return;
		Function = Numeric[0] ? Numeric[0] : Numeric[400];
	}
	if (!Function)
		return;
	// The first parameter of a reply is the own nick.
	const uint32_t Skip = Line.Count >= 1 ? 1 : 0;
	(this->*Function)(Line.Prefix.c_str(), Params + Skip, Line.Count - Skip);
}
