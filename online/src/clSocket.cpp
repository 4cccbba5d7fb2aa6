#include "online/clSocket.h"

#include "online/KVNet.h"
#include "KVSocketLayer.h"

using namespace KVSocketLayer;

bool clSocket::Record(int Result)
{
	LastError = Result < 0 ? KVSocketLayer::LastError() : 0;
	return Result >= 0;
}

bool clSocket::CreateTCP()
{
	const int New = Create(Stream);
	if (!Record(New))
		return false;
	Handle = New;
	Kind = KindTCP;
	return true;
}

bool clSocket::CreateUDP()
{
	const int New = Create(Datagram);
	if (!Record(New))
		return false;
	Handle = New;
	Kind = KindUDP;
	return true;
}

bool clSocket::Bind(uint32_t Address, uint16_t Port)
{
	return Record(KVSocketLayer::Bind(Handle, Address ? Address : KVNet_GetDefaultAddress(), Port));
}

bool clSocket::Bind(const char* Host, uint16_t Port)
{
	uint32_t Address = KVNet_GetDefaultAddress();
	if (Host && !Resolve(Host, &Address))
	{
		LastError = KVNET_HOST_NOT_FOUND;
		return false;
	}
	return Record(KVSocketLayer::Bind(Handle, Address, Port));
}

bool clSocket::Listen() { return Record(KVSocketLayer::Listen(Handle)); }

bool clSocket::Accept(clSocket** NewSocket)
{
	if (!NewSocket)
		return false;
	const int New = KVSocketLayer::Accept(Handle);
	if (!Record(New))
		return false;
	*NewSocket = new clSocket(New, Kind);
	return true;
}

bool clSocket::Connect(uint32_t Address, uint16_t Port)
{
	if (Record(KVSocketLayer::Connect(Handle, Address ? Address : KVNet_GetDefaultAddress(), Port)))
		return true;
	if (LastError != KVNET_EWOULDBLOCK)
		return false;
	const int Result = WaitConnected(Handle, KVNet_GetConnectTimeout());
	if (Result == 0)
	{
		LastError = 0;
		return true;
	}
	LastError = KVSocketLayer::LastError();
	return false;
}

bool clSocket::Connect(const char* Host, uint16_t Port)
{
	uint32_t Address = 0;
	if (!Host || !Resolve(Host, &Address))
	{
		LastError = KVNET_HOST_NOT_FOUND;
		return false;
	}
	return Connect(Address, Port);
}

int32_t clSocket::WaitReadable(uint32_t Milliseconds)
{
	const int Ready = KVSocketLayer::WaitReadable(Handle, Milliseconds);
	if (Ready < 0)
		LastError = KVSocketLayer::LastError();
	return Ready;
}

int32_t clSocket::Send(const void* Data, uint32_t Length)
{
	const int Sent = KVSocketLayer::Send(Handle, Data, Length);
	Record(Sent);
	return Sent < 0 ? -1 : Sent;
}

int32_t clSocket::SendTo(const void* Data, uint32_t Length, uint32_t Address, uint16_t Port)
{
	const int Sent = KVSocketLayer::SendTo(Handle, Data, Length, Address ? Address : KVNet_GetDefaultAddress(), Port);
	Record(Sent);
	return Sent < 0 ? -1 : Sent;
}

int32_t clSocket::SendTo(const void* Data, uint32_t Length, const char* Host, uint16_t Port)
{
	uint32_t Address = 0;
	if (!KVNet_ResolveHost(Host, &Address))
	{
		LastError = KVNET_HOST_NOT_FOUND;
		return -1;
	}
	return SendTo(Data, Length, Address, Port);
}

int32_t clSocket::Receive(void* Buffer, uint32_t Size)
{
	const int Got = KVSocketLayer::Receive(Handle, Buffer, Size);
	if (Got > 0)
	{
		LastError = 0;
		return Got;
	}
	if (Got == 0)
	{
		// recv's 0 is the peer's orderly close (for a non-empty buffer).
		LastError = Size ? -1 : 0;
		return Size ? -1 : 0;
	}
	LastError = KVSocketLayer::LastError();
	if (LastError == KVNET_EWOULDBLOCK)
	{
		LastError = 0;
		return 0;
	}
	return -1;
}

int32_t clSocket::GrowAndReceive(uint8_t** Buffer, uint32_t* Size, uint32_t* Sender, uint16_t* Port)
{
	if (!Buffer || !*Buffer || !Size || *Size == 0)
	{
		LastError = KVNET_EFAULT;
		return -1;
	}
	uint32_t Full = 0;
	int Got = KVSocketLayer::ReceiveFrom(Handle, *Buffer, *Size, true, nullptr, nullptr, &Full);
	for (uint32_t Regrowths = 0; Got >= 0 && Full > *Size && Regrowths < MaxRegrowths; ++Regrowths)
	{
		const uint32_t NewSize = *Size > 0x7FFFFFFFu ? 0xFFFFFFFFu : *Size * 2;
		uint8_t* Grown = static_cast<uint8_t*>(ExtAlloc_Malloc(NewSize));
		if (!Grown)
			break;
		ExtAlloc_Free(*Buffer);
		*Buffer = Grown;
		*Size = NewSize;
	}
	if (Got < 0)
	{
		LastError = KVSocketLayer::LastError();
		if (LastError == KVNET_EWOULDBLOCK)
		{
			LastError = 0;
			return 0;
		}
		return -1;
	}
	Got = KVSocketLayer::ReceiveFrom(Handle, *Buffer, *Size, false, Sender, Port, &Full);
	if (!Record(Got))
		return -1;
	if (Full > *Size)
	{
		LastError = KVNET_EMSGSIZE;
		return -1;
	}
	return Got;
}

int32_t clSocket::ReceiveFrom(uint8_t** Buffer, uint32_t* Size, char* SenderText, uint16_t* Port)
{
	uint32_t Sender = 0;
	const int32_t Got = GrowAndReceive(Buffer, Size, &Sender, Port);
	if (Got > 0 && SenderText)
		KVNet_AddressToText(Sender, SenderText);
	return Got;
}

int32_t clSocket::ReceiveFrom(uint8_t** Buffer, uint32_t* Size, uint32_t* Sender, uint16_t* Port)
{
	return GrowAndReceive(Buffer, Size, Sender, Port);
}

int32_t clSocket::ReceiveFrom(void* Buffer, uint32_t Size, uint32_t* Sender, uint16_t* Port, bool Peek)
{
	uint32_t Full = 0;
	const int Got = KVSocketLayer::ReceiveFrom(Handle, Buffer, Size, Peek, Sender, Port, &Full);
	if (Got < 0)
	{
		LastError = KVSocketLayer::LastError();
		if (LastError == KVNET_EWOULDBLOCK)
		{
			LastError = 0;
			return 0;
		}
		return -1;
	}
	if (Full > Size)
	{
		LastError = KVNET_EMSGSIZE;
		return -1;
	}
	LastError = 0;
	return Got;
}

int32_t clSocket::ReceiveFrom(void* Buffer, uint32_t Size, char* SenderText, uint16_t* Port, bool Peek)
{
	uint32_t Sender = 0;
	const int32_t Got = ReceiveFrom(Buffer, Size, &Sender, Port, Peek);
	if (Got > 0 && SenderText)
		KVNet_AddressToText(Sender, SenderText);
	return Got;
}

bool clSocket::GetPeerName(uint32_t* Address, uint16_t* Port)
{
	return Record(KVSocketLayer::GetPeerName(Handle, Address, Port));
}

bool clSocket::GetPeerName(char* Text, uint16_t* Port)
{
	uint32_t Address = 0;
	if (!GetPeerName(&Address, Port))
		return false;
	KVNet_AddressToText(Address, Text);
	return true;
}

bool clSocket::GetSockName(uint32_t* Address, uint16_t* Port)
{
	return Record(KVSocketLayer::GetSockName(Handle, Address, Port));
}

bool clSocket::GetSockName(char* Text, uint16_t* Port)
{
	uint32_t Address = 0;
	if (!GetSockName(&Address, Port))
		return false;
	KVNet_AddressToText(Address, Text);
	return true;
}

bool clSocket::Close()
{
	if (Handle == InvalidHandle)
		return true;
	if (!Record(KVSocketLayer::Close(Handle)))
		return false;
	Handle = InvalidHandle;
	return true;
}

bool clSocket::SetNonBlocking(bool Enable) { return Record(KVSocketLayer::SetNonBlocking(Handle, Enable)); }
bool clSocket::SetNoDelay(bool Enable) { return Record(SetOption(Handle, NoDelay, Enable ? 1 : 0)); }
bool clSocket::SetReuseAddress(bool Enable) { return Record(SetOption(Handle, ReuseAddress, Enable ? 1 : 0)); }
bool clSocket::SetBroadcast(bool Enable) { return Record(SetOption(Handle, Broadcast, Enable ? 1 : 0)); }
bool clSocket::SetSendBufferSize(int32_t Bytes) { return Record(SetOption(Handle, SendBuffer, Bytes)); }
bool clSocket::SetReceiveBufferSize(int32_t Bytes) { return Record(SetOption(Handle, ReceiveBuffer, Bytes)); }

int32_t clSocket::GetSendBufferSize()
{
	int32_t Value = 0;
	return Record(GetOption(Handle, SendBuffer, &Value)) ? Value : -1;
}

int32_t clSocket::GetReceiveBufferSize()
{
	int32_t Value = 0;
	return Record(GetOption(Handle, ReceiveBuffer, &Value)) ? Value : -1;
}
