// A chat server stand-in for tests: one loopback listener and one client,
// pumped by the test on its own thread (no thread of its own). It frames and
// enciphers lines with code of its own; only the Blowfish module is shared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestService
{
class LocalChat
{
public:
	LocalChat();
	~LocalChat();
	LocalChat(const LocalChat&) = delete;
	LocalChat& operator=(const LocalChat&) = delete;

	uint16_t Port() const { return ListenPort; }
	// Accepts a waiting client and reads the lines it sent.
	void Pump();
	bool HasClient() const { return Client >= 0; }
	// Lines received so far, without their "\r\n"; Take empties the list.
	std::vector<std::string> Take();
	const std::vector<std::string>& Lines() const { return Received; }
	// One frame holding the line, "\r\n" added.
	std::vector<uint8_t> Frame(const std::string& Line) const;
	void SendLine(const std::string& Line);
	void SendRaw(const std::vector<uint8_t>& Bytes);
	void DropClient();
	// The peer closed the link.
	bool ClientClosed() const { return Closed; }

private:
	int Listener = -1;
	int Client = -1;
	uint16_t ListenPort = 0;
	void* Fish = nullptr;
	std::vector<uint8_t> Buffer;
	std::vector<std::string> Received;
	bool Closed = false;
};
} // namespace TestService
