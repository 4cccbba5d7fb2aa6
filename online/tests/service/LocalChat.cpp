#include "LocalChat.h"

#include "KVChatKeys.h"
#include "LocalService.h"
#include "online/KVCrypto.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestService
{
LocalChat::LocalChat()
    : Fish(KVCrypto_CipherCreate(KVCRYPTO_CIPHER_BLOWFISH, KVChatLineKey, KVCHAT_LINE_KEY_SIZE))
{
	Listener = ListenOnLoopback(&ListenPort);
}

LocalChat::~LocalChat()
{
	DropClient();
	if (Listener >= 0)
		::close(Listener);
	KVCrypto_CipherRelease(Fish);
}

void LocalChat::DropClient()
{
	if (Client >= 0)
		::close(Client);
	Client = -1;
	Buffer.clear();
}

void LocalChat::Pump()
{
	if (Client < 0)
	{
		Client = ::accept(Listener, nullptr, nullptr);
		if (Client < 0)
			return;
		::fcntl(Client, F_SETFL, ::fcntl(Client, F_GETFL) | O_NONBLOCK);
		Closed = false;
	}
	uint8_t Piece[4096];
	for (;;)
	{
		const ssize_t Got = ::recv(Client, Piece, sizeof(Piece), 0);
		if (Got > 0)
		{
			Buffer.insert(Buffer.end(), Piece, Piece + Got);
			continue;
		}
		if (Got == 0)
			Closed = true;
		break;
	}
	while (Buffer.size() >= 2)
	{
		const size_t Length = (size_t(Buffer[0]) << 8) | Buffer[1];
		if (Buffer.size() < Length + 2)
			break;
		std::vector<uint8_t> Plain(Length);
		uint32_t PlainLength = static_cast<uint32_t>(Plain.size());
		if (!KVCrypto_Decrypt(Fish, Buffer.data() + 2, static_cast<uint32_t>(Length), Plain.data(), &PlainLength))
			Received.push_back("<undecipherable frame>");
		else
		{
			std::string Text(reinterpret_cast<const char*>(Plain.data()), PlainLength);
			if (Text.size() >= 2 && Text.compare(Text.size() - 2, 2, "\r\n") == 0)
				Text.resize(Text.size() - 2);
			else
				Text += "<no line end>";
			Received.push_back(Text);
		}
		Buffer.erase(Buffer.begin(), Buffer.begin() + static_cast<long>(Length + 2));
	}
}

std::vector<std::string> LocalChat::Take()
{
	std::vector<std::string> Out;
	Out.swap(Received);
	return Out;
}

std::vector<uint8_t> LocalChat::Frame(const std::string& Line) const
{
	const std::string Text = Line + "\r\n";
	std::vector<uint8_t> Out(2 + Text.size() + 16);
	uint32_t Length = static_cast<uint32_t>(Out.size() - 2);
	KVCrypto_Encrypt(Fish, reinterpret_cast<const uint8_t*>(Text.data()), static_cast<uint32_t>(Text.size()),
	                 Out.data() + 2, &Length);
	Out.resize(Length + 2);
	Out[0] = static_cast<uint8_t>(Length >> 8);
	Out[1] = static_cast<uint8_t>(Length);
	return Out;
}

void LocalChat::SendLine(const std::string& Line) { SendRaw(Frame(Line)); }

void LocalChat::SendRaw(const std::vector<uint8_t>& Bytes)
{
	size_t Sent = 0;
	while (Client >= 0 && Sent < Bytes.size())
	{
		const ssize_t Result = ::send(Client, Bytes.data() + Sent, Bytes.size() - Sent, MSG_NOSIGNAL);
		if (Result > 0)
			Sent += static_cast<size_t>(Result);
		else if (Result < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
			break;
	}
}
} // namespace TestService
