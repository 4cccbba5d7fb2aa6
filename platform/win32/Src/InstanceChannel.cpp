// The hand-over between instances over a Unix socket in the user's own
// folder: made with no rights for anyone else, and every sender's user
// checked against ours, so no other user's process can hand a text over.
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat
{
	namespace
	{
		// How long an accepted sender has to deliver its text.
		constexpr int SenderPatienceMs = 200;

		bool ChannelAddress(const char16_t* Name, sockaddr_un& Address, std::string& Path)
		{
			if (!Name || !*Name) return false;
			const Text Folder = InstanceFolder();
			if (Folder.empty()) return false;
			Path = HostPath((Folder + u"/" + Name + u".sock").c_str());
			if (Path.size() >= sizeof(Address.sun_path)) return false;
			std::memset(&Address, 0, sizeof(Address));
			Address.sun_family = AF_UNIX;
			std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
			return true;
		}

		int Connect(const sockaddr_un& Address)
		{
			const int Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
			if (Fd < 0) return -1;
			if (connect(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) != 0)
			{
				close(Fd);
				return -1;
			}
			return Fd;
		}
	}

	bool InstanceChannel::Listen(const char16_t* Name)
	{
		Close();
		sockaddr_un Address;
		std::string Where;
		if (!ChannelAddress(Name, Address, Where)) return false;
		struct stat Old;
		if (lstat(Where.c_str(), &Old) == 0)
		{
			// Only a socket of ours that no one answers on is taken over.
			if (!S_ISSOCK(Old.st_mode) || Old.st_uid != geteuid()) return false;
			const int Live = Connect(Address);
			if (Live >= 0)
			{
				close(Live);
				return false;
			}
			unlink(Where.c_str());
		}
		const int S = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
		if (S < 0) return false;
		const mode_t Mask = umask(077);
		const bool Bound = bind(S, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) == 0;
		umask(Mask);
		if (!Bound || chmod(Where.c_str(), 0600) != 0 || listen(S, 4) != 0)
		{
			close(S);
			if (Bound) unlink(Where.c_str());
			return false;
		}
		Fd = S;
		Path = Where;
		return true;
	}

	bool InstanceChannel::Poll(Text& Out)
	{
		if (Fd < 0) return false;
		for (;;)
		{
			const int C = accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC);
			if (C < 0) return false;
			ucred Peer{};
			socklen_t Size = sizeof(Peer);
			if (getsockopt(C, SOL_SOCKET, SO_PEERCRED, &Peer, &Size) != 0 || Peer.uid != geteuid())
			{
				close(C);
				continue;
			}
			std::string Bytes;
			char Buffer[1024];
			bool Whole = false;
			while (Bytes.size() <= static_cast<size_t>(MaxBytes))
			{
				pollfd P{C, POLLIN, 0};
				if (poll(&P, 1, SenderPatienceMs) <= 0) break;
				const ssize_t N = read(C, Buffer, sizeof(Buffer));
				if (N < 0 && errno == EINTR) continue;
				if (N <= 0)
				{
					Whole = N == 0;
					break;
				}
				Bytes.append(Buffer, static_cast<size_t>(N));
			}
			close(C);
			if (ReadPacket(Bytes.data(), Bytes.size(), Whole, Out)) return true;
		}
	}

	bool InstanceChannel::ReadPacket(const char* Data, size_t Size, bool Whole, Text& Out)
	{
		// A text cut short or past the limit is not handed on at all; nor is the
		// empty knock of another instance checking whether anyone listens.
		if (!Data || !Whole || Size == 0 || Size > static_cast<size_t>(MaxBytes)) return false;
		// A zero byte would end the text early: what was handed over is not what was sent.
		if (std::memchr(Data, 0, Size)) return false;
		Out = FromUtf8(std::string(Data, Size).c_str());
		return true;
	}

	void InstanceChannel::Close()
	{
		if (Fd < 0) return;
		close(Fd);
		Fd = -1;
		unlink(Path.c_str());
		Path.clear();
	}

	bool SendToInstance(const char16_t* Name, const char16_t* Payload)
	{
		sockaddr_un Address;
		std::string Where;
		if (!Payload || !ChannelAddress(Name, Address, Where)) return false;
		const int Fd = Connect(Address);
		if (Fd < 0) return false;
		const std::string Bytes = ToUtf8(Payload);
		size_t Sent = 0;
		while (Sent < Bytes.size())
		{
			const ssize_t N = send(Fd, Bytes.data() + Sent, Bytes.size() - Sent, MSG_NOSIGNAL);
			if (N < 0 && errno == EINTR) continue;
			if (N <= 0) break;
			Sent += static_cast<size_t>(N);
		}
		close(Fd);
		return Sent == Bytes.size();
	}
}
