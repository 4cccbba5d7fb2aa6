/*
 * Wraps the POSIX IPv4 socket calls so that callers deal in plain descriptors, network-order
 * addresses, host-order ports and KVNET codes. Most calls end in Fail, which translates errno into
 * a per-thread last error and returns -1, or in Succeed, which clears that error and passes the
 * result on. MakeAddress and ReadAddress convert between the plain values and sockaddr_in. Because
 * a success clears the code, LastError has to be read before the next call on the same thread.
 */
#include "KVSocketLayer.h"

#include "online/KVNet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace KVSocketLayer
{
namespace
{
// Kept per thread, so a failure on one thread cannot overwrite the code another is about to read.
thread_local int32_t GLastError = 0;

int32_t Translate(int Error)
{
	switch (Error)
	{
	case 0: return 0;
	case EINTR: return KVNET_EINTR;
	case EBADF: return KVNET_EBADF;
	case EACCES: case EPERM: return KVNET_EACCES;
	case EFAULT: return KVNET_EFAULT;
	case EINVAL: return KVNET_EINVAL;
	case EMFILE: case ENFILE: return KVNET_EMFILE;
#if EAGAIN != EWOULDBLOCK
	// Compiled only where the two names differ, since duplicate case values are an error.
	case EAGAIN:
#endif
	case EWOULDBLOCK:
	// A non-blocking connect in progress reads as "would block", as callers expect.
	case EINPROGRESS: return KVNET_EWOULDBLOCK;
	case EALREADY: return KVNET_EALREADY;
	case ENOTSOCK: return KVNET_ENOTSOCK;
	case EMSGSIZE: return KVNET_EMSGSIZE;
	case EADDRINUSE: return KVNET_EADDRINUSE;
	case EADDRNOTAVAIL: return KVNET_EADDRNOTAVAIL;
	case ENETDOWN: return KVNET_ENETDOWN;
	case ENETUNREACH: return KVNET_ENETUNREACH;
	case ECONNABORTED: return KVNET_ECONNABORTED;
	case ECONNRESET: case EPIPE: return KVNET_ECONNRESET;
	case ENOBUFS: case ENOMEM: return KVNET_ENOBUFS;
	case EISCONN: return KVNET_EISCONN;
	case ENOTCONN: return KVNET_ENOTCONN;
	case ESHUTDOWN: return KVNET_ESHUTDOWN;
	case ETIMEDOUT: return KVNET_ETIMEDOUT;
	case ECONNREFUSED: return KVNET_ECONNREFUSED;
	case EHOSTUNREACH: return KVNET_EHOSTUNREACH;
	// Keeps an unlisted errno recognisable: 95 reads as 10095.
	default: return 10000 + Error;
	}
}

// Has to run straight after the failed call, before anything else changes errno.
int Fail()
{
	GLastError = Translate(errno);
	return -1;
}

int Succeed(int Result)
{
	GLastError = 0;
	return Result;
}

// Address is stored as it comes, being in network order already, while the port is swapped: on a
// little-endian host port 80 (0x0050) is stored as 0x5000.
sockaddr_in MakeAddress(uint32_t Address, uint16_t Port)
{
	sockaddr_in In;
	std::memset(&In, 0, sizeof(In));
	In.sin_family = AF_INET;
	In.sin_port = htons(Port);
	In.sin_addr.s_addr = Address;
	return In;
}

void ReadAddress(const sockaddr_in& In, uint32_t* Address, uint16_t* Port)
{
	if (Address)
		*Address = In.sin_addr.s_addr;
	if (Port)
		*Port = ntohs(In.sin_port);
}
} // namespace

int32_t LastError() { return GLastError; }

int Create(EKind Kind)
{
	// SOCK_CLOEXEC at creation keeps the descriptor out of programs started by exec, with no gap
	// in which another thread could fork.
	const int Handle = ::socket(AF_INET, (Kind == Stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
	return Handle < 0 ? Fail() : Succeed(Handle);
}

int CreateEcho(bool* HasIpHeader)
{
	// The ping socket first: it sees only the replies to its own echoes.
	int Handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
	const bool Raw = Handle < 0;
	if (Raw)
		Handle = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
	if (Handle < 0)
		return Fail();
	// Written only on success; the caller needs it to know where the ICMP header starts in a
	// reply.
	if (HasIpHeader)
		*HasIpHeader = Raw;
	return Succeed(Handle);
}

int Close(int Handle) { return ::close(Handle) < 0 ? Fail() : Succeed(0); }

int Bind(int Handle, uint32_t Address, uint16_t Port)
{
	const sockaddr_in In = MakeAddress(Address, Port);
	return ::bind(Handle, reinterpret_cast<const sockaddr*>(&In), sizeof(In)) < 0 ? Fail() : Succeed(0);
}

int Listen(int Handle) { return ::listen(Handle, SOMAXCONN) < 0 ? Fail() : Succeed(0); }

int Accept(int Handle)
{
	// The new socket does not inherit close-on-exec from the listening one, so the flag is given
	// again. The peer's address is not collected here; GetPeerName can fetch it.
	const int New = ::accept4(Handle, nullptr, nullptr, SOCK_CLOEXEC);
	return New < 0 ? Fail() : Succeed(New);
}

int Connect(int Handle, uint32_t Address, uint16_t Port)
{
	const sockaddr_in In = MakeAddress(Address, Port);
	return ::connect(Handle, reinterpret_cast<const sockaddr*>(&In), sizeof(In)) < 0 ? Fail() : Succeed(0);
}

int WaitReadable(int Handle, uint32_t Milliseconds)
{
	pollfd Poll = {Handle, POLLIN, 0};
	int Ready;
	// poll takes a signed int and waits forever on a negative one, so large values are capped:
	// 0xFFFFFFFF would otherwise become -1.
	do
		Ready = ::poll(&Poll, 1, Milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(Milliseconds));
	while (Ready < 0 && errno == EINTR);
	if (Ready < 0)
		return Fail();
	// poll reports errors and hang-ups unasked, so after a 1 the next receive can still fail or
	// return 0.
	return Ready > 0 ? 1 : 0;
}

int WaitConnected(int Handle, uint32_t Seconds)
{
	// poll, not select: a descriptor number above FD_SETSIZE must not overrun
	// a fixed set.
	pollfd Poll = {Handle, POLLOUT, 0};
	// Widened before multiplying: 5,000,000 seconds make 5,000,000,000 ms, which would wrap in 32
	// bits.
	const int64_t Milliseconds = static_cast<int64_t>(Seconds) * 1000;
	int Ready;
	do
		Ready = ::poll(&Poll, 1, Milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(Milliseconds));
	while (Ready < 0 && errno == EINTR);
	if (Ready < 0)
		return Fail();
	if (Ready == 0)
	{
		// A time-out leaves no errno to translate, so the code is set directly.
		GLastError = KVNET_ETIMEDOUT;
		return -1;
	}
	// Being writable only means that the attempt has ended; SO_ERROR tells how. Reading it also
	// clears it, so the result cannot be fetched twice.
	int Error = 0;
	socklen_t Length = sizeof(Error);
	if (::getsockopt(Handle, SOL_SOCKET, SO_ERROR, &Error, &Length) < 0)
		return Fail();
	// A refused connect returns KVNET_ECONNREFUSED itself, not -1, so callers must compare the
	// result with 0.
	GLastError = Translate(Error);
	return GLastError;
}

int Send(int Handle, const void* Data, uint32_t Length)
{
	// MSG_NOSIGNAL: a peer that closed must not kill the process with SIGPIPE.
	const ssize_t Sent = ::send(Handle, Data, Length, MSG_NOSIGNAL);
	// On a stream this can be less than Length; sending the rest is up to the caller.
	return Sent < 0 ? Fail() : Succeed(static_cast<int>(Sent));
}

int SendTo(int Handle, const void* Data, uint32_t Length, uint32_t Address, uint16_t Port)
{
	const sockaddr_in In = MakeAddress(Address, Port);
	const ssize_t Sent =
		::sendto(Handle, Data, Length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&In), sizeof(In));
	return Sent < 0 ? Fail() : Succeed(static_cast<int>(Sent));
}

int Receive(int Handle, void* Buffer, uint32_t Size)
{
	const ssize_t Got = ::recv(Handle, Buffer, Size, 0);
	// On a stream, 0 for a non-empty buffer means that the peer has closed its side.
	return Got < 0 ? Fail() : Succeed(static_cast<int>(Got));
}

int ReceiveFrom(int Handle, void* Buffer, uint32_t Size, bool Peek, uint32_t* Address, uint16_t* Port,
                uint32_t* FullSize)
{
	sockaddr_in From;
	socklen_t FromLength = sizeof(From);
	// A connected stream may leave the address unfilled; zeroing first makes the outputs 0 instead
	// of stray stack bytes.
	std::memset(&From, 0, sizeof(From));
	// MSG_TRUNC makes the call report the datagram's real size.
	const ssize_t Got = ::recvfrom(Handle, Buffer, Size, (Peek ? MSG_PEEK : 0) | MSG_TRUNC,
	                               reinterpret_cast<sockaddr*>(&From), &FromLength);
	if (Got < 0)
		return Fail();
	ReadAddress(From, Address, Port);
	if (FullSize)
		*FullSize = static_cast<uint32_t>(Got);
	// Got can exceed the buffer: a 1500-byte datagram read into 512 bytes gives a FullSize of 1500
	// and returns 512.
	return Succeed(static_cast<int>(static_cast<uint32_t>(Got) < Size ? Got : Size));
}

int SetNonBlocking(int Handle, bool Enable)
{
	// F_SETFL replaces the whole set of flags, so the current ones are read first and only
	// O_NONBLOCK changes.
	const int Flags = ::fcntl(Handle, F_GETFL, 0);
	if (Flags < 0)
		return Fail();
	return ::fcntl(Handle, F_SETFL, Enable ? (Flags | O_NONBLOCK) : (Flags & ~O_NONBLOCK)) < 0 ? Fail() : Succeed(0);
}

static void OptionName(EOption Option, int& Level, int& Name)
{
	// Holds for every option but NoDelay, which replaces it with the TCP level.
	Level = SOL_SOCKET;
	switch (Option)
	{
	case NoDelay:
		Level = IPPROTO_TCP;
		Name = TCP_NODELAY;
		break;
	case ReuseAddress: Name = SO_REUSEADDR; break;
	case Broadcast: Name = SO_BROADCAST; break;
	case SendBuffer: Name = SO_SNDBUF; break;
	case ReceiveBuffer: Name = SO_RCVBUF; break;
	}
}

int SetOption(int Handle, EOption Option, int32_t Value)
{
	int Level = SOL_SOCKET, Name = SO_REUSEADDR;
	OptionName(Option, Level, Name);
	const int V = Value;
	return ::setsockopt(Handle, Level, Name, &V, sizeof(V)) < 0 ? Fail() : Succeed(0);
}

int GetOption(int Handle, EOption Option, int32_t* Value)
{
	int Level = SOL_SOCKET, Name = SO_REUSEADDR;
	OptionName(Option, Level, Name);
	int V = 0;
	socklen_t Length = sizeof(V);
	// Linux doubles a buffer size when it is set, so a SendBuffer set to 8192 normally reads back
	// as 16384.
	if (::getsockopt(Handle, Level, Name, &V, &Length) < 0)
		return Fail();
	*Value = V;
	return Succeed(0);
}

int GetSockName(int Handle, uint32_t* Address, uint16_t* Port)
{
	sockaddr_in In;
	socklen_t Length = sizeof(In);
	if (::getsockname(Handle, reinterpret_cast<sockaddr*>(&In), &Length) < 0)
		return Fail();
	ReadAddress(In, Address, Port);
	return Succeed(0);
}

int GetPeerName(int Handle, uint32_t* Address, uint16_t* Port)
{
	sockaddr_in In;
	socklen_t Length = sizeof(In);
	if (::getpeername(Handle, reinterpret_cast<sockaddr*>(&In), &Length) < 0)
		return Fail();
	ReadAddress(In, Address, Port);
	return Succeed(0);
}

bool Resolve(const char* Host, uint32_t* Address)
{
	if (!Host || !*Host)
		return false;
	addrinfo Hints;
	std::memset(&Hints, 0, sizeof(Hints));
	// Asking for IPv4 only is what makes the cast of the first result to sockaddr_in valid.
	Hints.ai_family = AF_INET;
	addrinfo* Results = nullptr;
	if (::getaddrinfo(Host, nullptr, &Hints, &Results) != 0 || !Results)
	{
		GLastError = KVNET_HOST_NOT_FOUND;
		return false;
	}
	*Address = reinterpret_cast<const sockaddr_in*>(Results->ai_addr)->sin_addr.s_addr;
	::freeaddrinfo(Results);
	return true;
}

int Interfaces(clInterfaceAddress* Out, uint32_t Max)
{
	ifaddrs* List = nullptr;
	if (::getifaddrs(&List) < 0)
		return Fail();
	uint32_t Count = 0;
	for (ifaddrs* It = List; It && Count < Max; It = It->ifa_next)
	{
		// The list has one entry for each address, of whatever family, and an interface without an
		// address has a null pointer here.
		if (!It->ifa_addr || It->ifa_addr->sa_family != AF_INET)
			continue;
		Out[Count].Address = reinterpret_cast<const sockaddr_in*>(It->ifa_addr)->sin_addr.s_addr;
		Out[Count].Netmask =
			It->ifa_netmask ? reinterpret_cast<const sockaddr_in*>(It->ifa_netmask)->sin_addr.s_addr : 0;
		++Count;
	}
	::freeifaddrs(List);
	return Succeed(static_cast<int>(Count));
}

void SleepMilliseconds(uint32_t Milliseconds)
{
	// The nanosecond part must stay below one second: 1500 ms become 1 s and 500,000,000 ns.
	timespec Time = {static_cast<time_t>(Milliseconds / 1000), static_cast<long>(Milliseconds % 1000) * 1000000L};
	// nanosleep writes the remaining time back into Time, so an interrupted sleep resumes with the
	// rest only.
	while (::nanosleep(&Time, &Time) < 0 && errno == EINTR)
	{
	}
}
} // namespace KVSocketLayer
