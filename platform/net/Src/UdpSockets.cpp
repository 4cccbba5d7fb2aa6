// POSIX backing of the UDP socket layer.
#include "platform/net/UdpSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat::net
{
	namespace
	{
		// Address goes in as it stands, so callers pass it already in network byte order, while
		// Port is in host order and is swapped here. Port 80 (0x0050) ends up as the bytes 00 50
		// on a host of either endianness.
		sockaddr_in MakeAddress(uint32_t Address, uint16_t Port)
		{
			sockaddr_in In{};
			In.sin_family = AF_INET;
			In.sin_addr.s_addr = Address;
			In.sin_port = htons(Port);
			return In;
		}
	}

	int LastError() { return errno; }

	SocketHandle OpenUdp(int* Error)
	{
		// Both flags are set as the socket is created, so no other thread can fork and exec in
		// between and leak the descriptor.
		const int Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
		if (Socket < 0 && Error) *Error = errno;
		return Socket < 0 ? InvalidSocket : Socket;
	}

	bool SetNonBlocking(SocketHandle Socket, bool On)
	{
		// F_SETFL replaces the whole set of status flags, so the current ones are read first and
		// only O_NONBLOCK changes.
		const int Flags = ::fcntl(Socket, F_GETFL, 0);
		if (Flags < 0) return false;
		return ::fcntl(Socket, F_SETFL, On ? (Flags | O_NONBLOCK) : (Flags & ~O_NONBLOCK)) == 0;
	}

	bool SetOption(SocketHandle Socket, SocketOption Option, bool On)
	{
		const int Value = On ? 1 : 0;
		// Broadcast is the fallback for an Option that matches neither test below.
		int Name = SO_BROADCAST;
		if (Option == SocketOption::ReuseAddress) Name = SO_REUSEADDR;
		else if (Option == SocketOption::Debug) Name = SO_DEBUG;
		return ::setsockopt(Socket, SOL_SOCKET, Name, &Value, sizeof(Value)) == 0;
	}

	bool Bind(SocketHandle Socket, uint32_t Address, uint16_t Port)
	{
		const sockaddr_in In = MakeAddress(Address, Port);
		return ::bind(Socket, reinterpret_cast<const sockaddr*>(&In), sizeof(In)) == 0;
	}

	bool GetLocalAddress(SocketHandle Socket, uint32_t* Address, uint16_t* Port)
	{
		sockaddr_in In{};
		socklen_t Length = sizeof(In);
		// After a bind to port 0 this is how the caller learns which port the system picked.
		if (::getsockname(Socket, reinterpret_cast<sockaddr*>(&In), &Length) != 0 || In.sin_family != AF_INET)
			return false;
		if (Address) *Address = In.sin_addr.s_addr;
		if (Port) *Port = ntohs(In.sin_port);
		return true;
	}

	void Close(SocketHandle Socket)
	{
		if (Socket != InvalidSocket) ::close(Socket);
	}

	IoStatus SendTo(SocketHandle Socket, const void* Data, size_t Length, uint32_t Address, uint16_t Port,
		size_t* Sent, int* Error)
	{
		const sockaddr_in To = MakeAddress(Address, Port);
		ssize_t Result;
		// A signal can interrupt the call before anything is sent; that is no failure, so it is
		// repeated.
		do
			Result = ::sendto(Socket, Data, Length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&To), sizeof(To));
		while (Result < 0 && errno == EINTR);
		if (Result >= 0)
		{
			if (Sent) *Sent = static_cast<size_t>(Result);
			return IoStatus::Done;
		}
		// A full send buffer is an ordinary state of a non-blocking socket, so Error stays
		// untouched.
		if (errno == EAGAIN || errno == EWOULDBLOCK) return IoStatus::WouldBlock;
		if (Error) *Error = errno;
		return IoStatus::Failed;
	}

	IoStatus ReceiveFrom(SocketHandle Socket, void* Data, size_t Capacity, size_t* Received, uint32_t* Address,
		uint16_t* Port, int* Error)
	{
		sockaddr_in From{};
		socklen_t FromLength = sizeof(From);
		ssize_t Result;
		// MSG_TRUNC makes the call report the datagram's real length, so an
		// oversized one is recognised rather than read cut short.
		do
			Result = ::recvfrom(Socket, Data, Capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&From), &FromLength);
		while (Result < 0 && errno == EINTR);
		if (Result < 0)
		{
			if (errno == EAGAIN || errno == EWOULDBLOCK) return IoStatus::WouldBlock;
			if (Error) *Error = errno;
			return IoStatus::Failed;
		}
		// The sender is filled in before the size check, so it is known for a truncated datagram
		// too.
		if (Address) *Address = From.sin_addr.s_addr;
		if (Port) *Port = ntohs(From.sin_port);
		// With a Capacity of 64, a 100-byte datagram gives Result 100 and is refused, though
		// already taken off the queue; one of exactly 64 bytes is Done. An empty datagram is also
		// Done, with Received 0.
		if (static_cast<size_t>(Result) > Capacity)
		{
			if (Received) *Received = 0;
			return IoStatus::Truncated;
		}
		if (Received) *Received = static_cast<size_t>(Result);
		return IoStatus::Done;
	}

	int Poll(PollEntry* Entries, size_t Count, int TimeoutMs)
	{
		// Fds has a fixed size, so a larger Count is refused before any entry is touched.
		if (Count > MaxPollEntries) return -1;
		pollfd Fds[MaxPollEntries];
		for (size_t i = 0; i < Count; ++i)
		{
			Fds[i].fd = Entries[i].Socket;
			Fds[i].events = static_cast<short>((Entries[i].WantRead ? POLLIN : 0) | (Entries[i].WantWrite ? POLLOUT : 0));
			Fds[i].revents = 0;
			// Cleared before the wait, so a failed or interrupted poll leaves no stale readiness
			// behind.
			Entries[i].Readable = Entries[i].Writable = false;
		}
		const int Result = ::poll(Fds, static_cast<nfds_t>(Count), TimeoutMs);
		// An interrupted wait counts as nothing ready, so 0 can come back before TimeoutMs has
		// passed.
		if (Result < 0) return errno == EINTR ? 0 : -1;
		int Ready = 0;
		for (size_t i = 0; i < Count; ++i)
		{
			// poll reports these conditions unasked. They count as readiness for whatever the
			// entry wanted, so the caller's next send or receive meets the error instead of
			// waiting on.
			const bool Broken = (Fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
			Entries[i].Readable = (Fds[i].revents & POLLIN) != 0 || (Broken && Entries[i].WantRead);
			Entries[i].Writable = (Fds[i].revents & POLLOUT) != 0 || (Broken && Entries[i].WantWrite);
			if (Entries[i].Readable || Entries[i].Writable) ++Ready;
		}
		return Ready;
	}

	bool GetHostName(char* Out, size_t Capacity)
	{
		if (!Out || Capacity == 0) return false;
		if (::gethostname(Out, Capacity) != 0) return false;
		// A name that was cut to fit may come back without a terminator.
		Out[Capacity - 1] = 0;
		return true;
	}

	int ListInterfaces(InterfaceAddress* Out, size_t Capacity)
	{
		ifaddrs* List = nullptr;
		if (::getifaddrs(&List) != 0) return -1;
		size_t Count = 0;
		// Each IPv4 address takes its own entry, so an interface with two appears twice. Addresses
		// beyond Capacity are dropped without notice.
		for (ifaddrs* It = List; It && Count < Capacity; It = It->ifa_next)
		{
			if (!It->ifa_addr || It->ifa_addr->sa_family != AF_INET || !(It->ifa_flags & IFF_UP)) continue;
			InterfaceAddress& Entry = Out[Count++];
			// The zeroes terminate Name after strncpy, give Flags a clean start for the |= below
			// and leave Netmask 0 when there is none.
			std::memset(&Entry, 0, sizeof(Entry));
			if (It->ifa_name) std::strncpy(Entry.Name, It->ifa_name, sizeof(Entry.Name) - 1);
			Entry.Address = reinterpret_cast<const sockaddr_in*>(It->ifa_addr)->sin_addr.s_addr;
			if (It->ifa_netmask && It->ifa_netmask->sa_family == AF_INET)
				Entry.Netmask = reinterpret_cast<const sockaddr_in*>(It->ifa_netmask)->sin_addr.s_addr;
			if (It->ifa_flags & IFF_POINTOPOINT) Entry.Flags |= PointToPoint;
			if (It->ifa_flags & IFF_BROADCAST) Entry.Flags |= BroadcastCapable;
			if (It->ifa_flags & IFF_LOOPBACK) Entry.Flags |= Loopback;
		}
		::freeifaddrs(List);
		return static_cast<int>(Count);
	}
}
