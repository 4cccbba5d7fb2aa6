#include "online/clUDPSocket.h"

#include "online/KVDebug.h"

#include <cstring>

clUDPSocket::~clUDPSocket() { Close(); }

bool clUDPSocket::Bind(uint32_t Address, uint16_t Port, bool Broadcast, bool Reuse)
{
	Close();
	bool Ok = Socket.CreateUDP() && Socket.SetNonBlocking(true);
	if (Ok && Reuse)
		Ok = Socket.SetReuseAddress(true);
	if (Ok && Broadcast)
		Ok = Socket.SetBroadcast(true);
	if (Ok && SendBufferSize > 0)
		Ok = Socket.SetSendBufferSize(SendBufferSize);
	if (Ok && ReceiveBufferSize > 0)
		Ok = Socket.SetReceiveBufferSize(ReceiveBufferSize);
	if (Ok)
		Ok = Socket.Bind(Address, Port);
	if (!Ok)
	{
		KVDebugPrint("Udp bind error\n");
		LastError = Socket.GetLastError();
		Socket.Close();
		return false;
	}
	LastError = 0;
	return true;
}

bool clUDPSocket::Close()
{
	if (!Socket.IsOpen())
		return true;
	return Socket.Close();
}

bool clUDPSocket::SendTo(const void* Bytes, uint32_t Length, uint32_t Address, uint16_t Port)
{
	const int32_t Sent = Socket.SendTo(Bytes, Length, Address, Port);
	LastError = Socket.GetLastError();
	return Sent >= 0 && static_cast<uint32_t>(Sent) == Length;
}

uint8_t* clUDPSocket::ReceiveFrom(uint32_t* Length, uint32_t* Sender, uint16_t* Port)
{
	if (!Length || !Socket.IsOpen())
		return nullptr;
	*Length = 0;
	uint32_t Size = 1024;
	uint8_t* Buffer = static_cast<uint8_t*>(ExtAlloc_Malloc(Size));
	if (!Buffer)
		return nullptr;
	uint32_t From = 0;
	uint16_t FromPort = 0;
	const int32_t Got = Socket.ReceiveFrom(&Buffer, &Size, &From, &FromPort);
	LastError = Socket.GetLastError();
	if (Got <= 0)
	{
		ExtAlloc_Free(Buffer);
		return nullptr;
	}
	uint8_t* Exact = static_cast<uint8_t*>(ExtAlloc_Malloc(static_cast<size_t>(Got)));
	if (Exact)
		std::memcpy(Exact, Buffer, static_cast<size_t>(Got));
	ExtAlloc_Free(Buffer);
	if (!Exact)
		return nullptr;
	*Length = static_cast<uint32_t>(Got);
	if (Sender)
		*Sender = From;
	if (Port)
		*Port = FromPort;
	return Exact;
}

uint16_t clUDPSocket::GetLocalPort()
{
	uint32_t Address = 0;
	uint16_t Port = 0;
	if (!Socket.IsOpen() || !Socket.GetSockName(&Address, &Port))
		return 0;
	return Port;
}
