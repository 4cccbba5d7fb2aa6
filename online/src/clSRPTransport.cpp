#include "online/clSRProtocol.h"

#include "online/KVDebug.h"
#include "online/KVSecureRandom.h"

#include <cstring>

namespace
{
// Every transport by its local port; made with the first and gone with the last.
ExtAlloc::map<uint16_t, clSRPTransport*>* GTransports = nullptr;

ExtAlloc::map<uint16_t, clSRPTransport*>& Transports()
{
	if (!GTransports)
		GTransports = new ExtAlloc::map<uint16_t, clSRPTransport*>();
	return *GTransports;
}

clSRPTransport::FSendFilter GSendFilter = nullptr;
void* GSendFilterContext = nullptr;
} // namespace

void clSRPTransport::SetSendFilter(FSendFilter Filter, void* Context)
{
	GSendFilter = Filter;
	GSendFilterContext = Context;
}

uint32_t clSRPTransport::CountTransports() { return GTransports ? static_cast<uint32_t>(GTransports->size()) : 0; }

clSRPTransport::~clSRPTransport() { Socket.Close(); }

bool clSRPTransport::Bind(uint32_t Address, uint16_t Port)
{
	if (!Socket.Bind(Address, Port, false, false))
		return false;
	LocalPort = Socket.GetLocalPort();
	Transports()[LocalPort] = this;
	return true;
}

uint16_t clSRPTransport::NewId()
{
	// An id drawn at random, so that nobody off the path can guess the one
	// a connection's segments must carry; a free one counted up from the
	// number of ends is the fall-back. Released ids are not queued for
	// reuse: a late segment of a closed connection would reach its heir.
	for (int Draw = 0; Draw < 16; ++Draw)
	{
		uint16_t Id = 0;
		if (!KVSecureRandom(&Id, sizeof(Id)))
			break;
		if (Id != 0 && !Ends.count(Id))
			return Id;
	}
	uint16_t Id = static_cast<uint16_t>(Ends.size() + 1);
	while (Id == 0 || Ends.count(Id))
		++Id;
	return Id;
}

clSRPTransport* clSRPTransport::Attach(uint32_t LocalAddress, uint16_t* LocalPort, uint16_t* OwnId,
                                       clSRProtocol* End)
{
	clSRPTransport* Found = nullptr;
	for (auto& [Port, T] : Transports())
		if (T->Ends.size() < KVSRP_MAX_ENDS)
		{
			Found = T;
			break;
		}
	if (!Found)
	{
		Found = new clSRPTransport;
		const uint32_t Start = LocalPort && *LocalPort >= 1024 ? *LocalPort : 1024;
		bool Bound = false;
		for (uint32_t Tried = 0; Tried < 0x10000 - 1024 && !Bound; ++Tried)
		{
			const uint32_t Port = 1024 + (Start - 1024 + Tried) % (0x10000 - 1024);
			Bound = Found->Bind(LocalAddress, static_cast<uint16_t>(Port));
		}
		if (!Bound)
		{
			delete Found;
			if (GTransports && GTransports->empty())
			{
				delete GTransports;
				GTransports = nullptr;
			}
			return nullptr;
		}
	}
	const uint16_t Id = Found->NewId();
	Found->Ends[Id] = End;
	if (LocalPort)
		*LocalPort = Found->LocalPort;
	if (OwnId)
		*OwnId = Id;
	return Found;
}

clSRPTransport* clSRPTransport::AttachListener(uint32_t LocalAddress, uint16_t LocalPort, clSRProtocol* End)
{
	auto Existing = Transports().find(LocalPort);
	clSRPTransport* T = Existing != Transports().end() ? Existing->second : nullptr;
	if (!T)
	{
		T = new clSRPTransport;
		if (!T->Bind(LocalAddress, LocalPort))
		{
			delete T;
			return nullptr;
		}
	}
	if (T->Ends.count(0))
		return nullptr;
	T->Ends[0] = End;
	return T;
}

bool clSRPTransport::Send(const clSegment& Segment)
{
	if (GSendFilter && !GSendFilter(Segment, GSendFilterContext))
		return true;
	return Socket.SendTo(Segment.Bytes.data(), static_cast<uint32_t>(Segment.Bytes.size()), Segment.Address,
	                     Segment.Port);
}

void clSRPTransport::Poll()
{
	for (uint32_t Read = 0; Read < KVSRP_POLL_LIMIT; ++Read)
	{
		uint32_t Length = 0, Sender = 0;
		uint16_t Port = 0;
		uint8_t* Bytes = Socket.ReceiveFrom(&Length, &Sender, &Port);
		if (!Bytes)
			return;
		// Longer than the buffer or too short for the id: dropped.
		if (Length > 7 && Length <= BufferSize)
		{
			const uint16_t Id = static_cast<uint16_t>(Bytes[2] | Bytes[3] << 8);
			const auto End = Ends.find(Id);
			if (End != Ends.end())
			{
				clSegment* S = new clSegment;
				S->Address = Sender;
				S->Port = Port;
				S->Bytes.assign(Bytes, Bytes + Length);
				End->second->Input(S);
			}
		}
		ExtAlloc_Free(Bytes);
	}
}

bool clSRPTransport::SetBufferSize(uint32_t Size)
{
	if (Size > KVSRP_MAX_BUFFER)
	{
		BufferSize = KVSRP_MAX_BUFFER;
		return false;
	}
	if (Size > BufferSize)
		BufferSize = Size;
	return true;
}

void clSRPTransport::ReleaseId(uint16_t Id)
{
	Ends.erase(Id);
	if (!Ends.empty())
		return;
	if (GTransports)
	{
		GTransports->erase(LocalPort);
		if (GTransports->empty())
		{
			delete GTransports;
			GTransports = nullptr;
		}
	}
	delete this;
}
