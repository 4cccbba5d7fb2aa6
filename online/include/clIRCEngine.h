// The chat lobby's protocol engine over the TCP client: it sends commands as
// enciphered, length-prefixed lines, takes whole frames off the receive FIFO,
// and hands each line to the handler of its reply number or command code.
// It answers PING and follows its own NICK by itself.
#pragma once

#include "online/KVCrypto.h"
#include "online/clChatLine.h"
#include "online/clTCPProtocol.h"

#include <cstddef>
#include <cstdint>

enum : uint32_t
{
	KVCHAT_NICK_SIZE = 10, // 9 characters
	KVCHAT_ADDRESS_SIZE = 130,
	KVCHAT_NUMERIC_HANDLERS = 600,
	KVCHAT_COMMAND_HANDLERS = 80,
	// The largest enciphered line a frame may carry.
	KVCHAT_MAX_FRAME = 8190,
	// A reconnect to the server of the last connect waits this long.
	KVCHAT_RECONNECT_SECONDS = 20,
	KVCHAT_CREATE_TIMEOUT = 120,
};

// Command codes of the words the client sends or reads.
enum : uint32_t
{
	KVCHAT_AWAY = 1,
	KVCHAT_ERROR = 2,
	KVCHAT_NICK = 3,
	KVCHAT_PASS = 5,
	KVCHAT_QUIT = 6,
	KVCHAT_USER = 8,
	KVCHAT_JOIN = 12,
	KVCHAT_MODE = 15,
	KVCHAT_PART = 17,
	KVCHAT_PRIVMSG = 54,
	KVCHAT_SILENCE = 55,
	KVCHAT_PING = 71,
	KVCHAT_PONG = 72,
	KVCHAT_AUTH = 75,
	KVCHAT_IAM = 76,
};

// The word a command is sent as; null for a code without one.
const char* KVChat_CommandWord(uint32_t Code);
// The code of a received word; 0 for a word the client does not read.
uint32_t KVChat_CommandCode(const char* Word);

class clIRCEngine : public clTCPClient
{
public:
	using Handler = void (clIRCEngine::*)(const char* Prefix, const char* const* Params, uint32_t Count);
	using LineHandler = void (clIRCEngine::*)(const clChatLine& Line);

	clIRCEngine();
	~clIRCEngine() override;

	// Connects, unless this is the server of the last connect and the link is
	// still up (true) or was made less than 20 seconds ago (false).
	bool ConnectServer(const char* Address, uint16_t Port);
	// Builds, enciphers and sends one line; false when not connected or the
	// line cannot be built.
	bool SendCommand(uint32_t Code, const char* const* Params, uint32_t Count);
	bool SendCommand(uint32_t Code, const char* Param);
	// NICK and USER (PASS first when a password is given); true when any went out.
	bool Login(const char* Nick, const char* User, const char* FullName, const char* Password);
	// Receives and dispatches; a receive or frame failure closes the link.
	bool Process();
	// Takes every whole frame off the receive FIFO and dispatches its lines;
	// false for a frame that cannot be read.
	bool ReadFrames();
	void DispatchLine(const char* Text, size_t Length);

	const char* GetNick() const { return Nick; }
	const char* GetUser() const { return User; }

protected:
	void SetNumericHandler(uint32_t Number, Handler Function);
	void SetCommandHandler(uint32_t Code, Handler Function);
	void SetLineHandler(LineHandler Function) { OnLine = Function; }

	char Nick[KVCHAT_NICK_SIZE] = {};
	char User[KVCHAT_NICK_SIZE] = {};

private:
	bool SendLine(const ExtAlloc::string& Line);
	void DispatchNumeric(int32_t Number, const clChatLine& Line, const char* const* Params);

	uint32_t LastConnectTime = 0;
	bool HasConnected = false;
	char ServerAddress[KVCHAT_ADDRESS_SIZE] = {};
	uint16_t ServerPort = 0;
	Handler Numeric[KVCHAT_NUMERIC_HANDLERS] = {};
	Handler Commands[KVCHAT_COMMAND_HANDLERS] = {};
	LineHandler OnLine = nullptr;
	KVCipherHandle LineCipher = nullptr;
};
