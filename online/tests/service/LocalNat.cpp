/*
 * Answers a small reliable-segment protocol on one loopback UDP socket and four-byte keep-alive
 * datagrams on another, from a single worker thread that polls both. An opening segment creates a
 * Peer; later segments are acknowledged, and those in order feed that peer's byte stream, from
 * which frames are read. A port request is answered with a new port id, which PortIds ties to the
 * peer. When a keep-alive carrying that id arrives, its source address is reported over the peer's
 * segment conversation, so the request must come first.
 */
#include "LocalNat.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestService
{
namespace
{
uint16_t LE16(const uint8_t* P) { return static_cast<uint16_t>(P[0] | P[1] << 8); }
void PutLE16(Bytes& B, size_t At, uint16_t V)
{
	B[At] = static_cast<uint8_t>(V);
	B[At + 1] = static_cast<uint8_t>(V >> 8);
}

// The segment checksum, written again here: the seed in the checksum field,
// an odd length's first byte sign-extended, 16-bit pairs, folded twice.
uint16_t SegmentChecksum(Bytes B, uint16_t Seed)
{
	// B is a by-value copy, so writing the seed here leaves the caller's segment unchanged.
	PutLE16(B, 0, Seed);
	uint32_t Sum = 0;
	size_t I = 0;
	if (B.size() % 2)
	{
		Sum = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(B[0])));
		I = 1;
	}
	for (; I + 1 < B.size(); I += 2)
		Sum += LE16(&B[I]);
	// The first fold can itself carry, hence the second: 0x1FFFF gives 0x10000, then 0x10001,
	// whose low half inverts to 0xFFFE.
	uint32_t S = (Sum >> 16) + (Sum & 0xFFFF);
	S += S >> 16;
	return static_cast<uint16_t>(~S);
}

int BoundUdp(uint16_t* Port)
{
	const int Handle = ::socket(AF_INET, SOCK_DGRAM, 0);
	// The port stays zero, so the kernel picks a free one and getsockname reads it back.
	sockaddr_in A{};
	A.sin_family = AF_INET;
	A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t Length = sizeof(A);
	if (Handle < 0 || ::bind(Handle, reinterpret_cast<sockaddr*>(&A), sizeof(A)) != 0 ||
	    ::getsockname(Handle, reinterpret_cast<sockaddr*>(&A), &Length) != 0)
		return -1;
	*Port = ntohs(A.sin_port);
	return Handle;
}
} // namespace

LocalNat::LocalNat()
{
	SegmentSocket = BoundUdp(&SegmentPort);
	AliveSocket = BoundUdp(&AlivePort);
	// Started last, because Run uses both sockets at once.
	Worker = std::thread([this] { Run(); });
}

LocalNat::~LocalNat()
{
	Stopping = true;
	// Run sees Stopping after at most about one 10 ms poll; joining first keeps the sockets open
	// while it may still use them.
	Worker.join();
	::close(SegmentSocket);
	::close(AliveSocket);
}

std::string LocalNat::LastUser()
{
	std::lock_guard<std::mutex> Guard(Lock);
	return User;
}

void LocalNat::Run()
{
	while (!Stopping)
	{
		pollfd Fds[2] = {{SegmentSocket, POLLIN, 0}, {AliveSocket, POLLIN, 0}};
		if (::poll(Fds, 2, 10) <= 0)
			continue;
		for (int I = 0; I < 2; ++I)
		{
			if (!(Fds[I].revents & POLLIN))
				continue;
			uint8_t Buffer[4096];
			sockaddr_in From{};
			socklen_t FromLength = sizeof(From);
			const ssize_t Got = ::recvfrom(Fds[I].fd, Buffer, sizeof(Buffer), 0, reinterpret_cast<sockaddr*>(&From),
			                               &FromLength);
			if (Got <= 0)
				continue;
			if (I == 0)
				OnSegment(Buffer, static_cast<size_t>(Got), From.sin_addr.s_addr, ntohs(From.sin_port));
			else
				OnKeepAlive(Buffer, static_cast<size_t>(Got), From.sin_addr.s_addr, ntohs(From.sin_port));
		}
	}
}

void LocalNat::SendSegment(Peer& P, uint16_t Flags, uint16_t Sequence, uint16_t Acked, const Bytes& Data)
{
	Bytes B(12 + Data.size(), 0);
	PutLE16(B, 2, P.ClientId);
	PutLE16(B, 4, static_cast<uint16_t>(Data.size()));
	PutLE16(B, 6, Flags);
	PutLE16(B, 8, Sequence);
	PutLE16(B, 10, Acked);
	std::copy(Data.begin(), Data.end(), B.begin() + 12);
	// Computed last because it covers the header and data written above.
	PutLE16(B, 0, SegmentChecksum(B, P.ClientSeed));
	sockaddr_in To{};
	To.sin_family = AF_INET;
	To.sin_addr.s_addr = P.Address;
	To.sin_port = htons(P.PortNumber);
	::sendto(SegmentSocket, B.data(), B.size(), 0, reinterpret_cast<sockaddr*>(&To), sizeof(To));
}

void LocalNat::SendMessage(Peer& P, const Body& Items)
{
	const Bytes Frame = WriteFrame(P.Cipher, 0, 221, 2, 8, Items);
	SendSegment(P, 0x3040, P.NextSend, 0, Frame);
	// Sequence numbers wrap at Range: with 20, 19 is followed by 0.
	P.NextSend = static_cast<uint16_t>((P.NextSend + 1) % P.Range);
}

void LocalNat::OnSegment(const uint8_t* Data, size_t Length, uint32_t Address, uint16_t FromPort)
{
	if (Length < 12)
		return;
	const uint16_t Destination = LE16(Data + 2);
	const uint16_t Flags = LE16(Data + 6);
	const uint16_t Sequence = LE16(Data + 8);
	// The stated length is capped by what arrived: 100 stated in a 40-byte datagram gives 28.
	const size_t DataLength = std::min<size_t>(LE16(Data + 4), Length - 12);
	if (Destination == 0 && (Flags & 0x2) && Length >= 20)
	{
		const uint16_t Id = static_cast<uint16_t>(Peers.size() + 1);
		Peer& P = Peers[Id];
		P.Address = Address;
		P.PortNumber = FromPort;
		P.ClientId = LE16(Data + 14);
		P.ClientSeed = LE16(Data + 16);
		P.OwnId = Id;
		P.Range = static_cast<uint16_t>(2 * std::max<uint16_t>(LE16(Data + 12), 1));
		Bytes Handshake(8, 0);
		PutLE16(Handshake, 0, 10);
		PutLE16(Handshake, 2, Id);
		PutLE16(Handshake, 4, 0x1357);
		PutLE16(Handshake, 6, 536);
		SendSegment(P, 0x3046, 0, 0, Handshake);
		// The handshake used sequence 0, so the first message takes 1.
		P.NextSend = 1;
		P.Range = 20; // the client's window over this end's ten
		return;
	}
	auto Found = Peers.find(Destination);
	if (Found == Peers.end())
		return;
	Peer& P = Found->second;
	// Pure acknowledgements and closes need nothing back here.
	if (Sequence == 0xFFFF)
		return;
	// Acknowledged before the order check, so a repeated segment is answered again but its data is
	// not appended twice.
	SendSegment(P, 0x3044, 0xFFFF, Sequence, {});
	if (Sequence != P.Expected)
		return;
	P.Expected = static_cast<uint16_t>((P.Expected + 1) % 20);
	P.Stream.insert(P.Stream.end(), Data + 12, Data + 12 + DataLength);
	Frame F;
	while (ReadFrame(P.Cipher, P.Stream, F) == 1)
	{
		if (F.Type != 221 || F.Items.size() < 2 || F.Items[0].AsDecimal() != 1 || !F.Items[1].IsList() ||
		    F.Items[1].Items.size() < 4)
			continue;
		const std::vector<Item>& Fields = F.Items[1].Items;
		++RequestCount;
		{
			std::lock_guard<std::mutex> Guard(Lock);
			User = Fields[1].Str;
		}
		const uint32_t PortId = NextPortId++;
		// The pointer stays valid because std::map does not move its entries and peers are not
		// erased.
		PortIds[PortId] = {&P, static_cast<uint32_t>(Fields[0].AsDecimal())};
		SendMessage(P, {Item::N(2), Item::L({Fields[0], Item::N(PortId), Item::N(AlivePort)})});
	}
}

void LocalNat::OnKeepAlive(const uint8_t* Data, size_t Length, uint32_t Address, uint16_t FromPort)
{
	if (Length != 4)
		return;
	// The id is big-endian, unlike the segment fields: bytes 00 00 50 00 give 0x5000, the first id
	// handed out.
	const uint32_t PortId = uint32_t(Data[0]) << 24 | uint32_t(Data[1]) << 16 | uint32_t(Data[2]) << 8 | Data[3];
	const auto Found = PortIds.find(PortId);
	if (Found == PortIds.end())
		return;
	++KeepAliveCount;
	SendMessage(*Found->second.Owner, {Item::N(3), Item::L({Item::N(Found->second.SocketId), Item::N(ntohl(Address)),
	                                                         Item::N(FromPort)})});
}
} // namespace TestService
