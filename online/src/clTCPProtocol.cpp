#include "online/clTCPProtocol.h"

#include "online/KVDebug.h"

#include <cstdio>
#include <ctime>

clTCPProtocol::clTCPProtocol() : LastSendTime(KVNow()), LastReceiveTime(LastSendTime)
{
	ReceiveFifo.Maximum = KVTCP_DEFAULT_FIFO_LIMIT;
	SendFifo.Maximum = KVTCP_DEFAULT_FIFO_LIMIT;
}

clTCPProtocol::~clTCPProtocol() { Disconnect(); }

void clTCPProtocol::TakeSocketError()
{
	if (Socket.GetLastError() != 0)
		Error = Socket.GetLastError();
}

bool clTCPProtocol::ConnectSteps(bool ByAddress, uint32_t Address, const char* Host, uint16_t Port)
{
	Socket.Close();
	const bool Ok = Socket.CreateTCP() && Socket.Bind(0u, 0) && Socket.SetNonBlocking(true) &&
	                (ByAddress ? Socket.Connect(Address, Port) : Socket.Connect(Host, Port)) &&
	                Socket.SetNoDelay(true);
	if (!Ok)
	{
		Error = Socket.GetLastError();
		if (ByAddress)
			Socket.Close();
		else
			Disconnect();
		return false;
	}
	Error = 0;
	LastSendTime = LastReceiveTime = KVNow();
	Connected = true;
	return true;
}

bool clTCPProtocol::Connect(const char* Host, uint16_t Port) { return ConnectSteps(false, 0, Host, Port); }
bool clTCPProtocol::Connect(uint32_t Address, uint16_t Port) { return ConnectSteps(true, Address, nullptr, Port); }

bool clTCPProtocol::Listen(uint16_t Port)
{
	Socket.Close();
	const bool Ok = Socket.CreateTCP() && Socket.SetNonBlocking(true) && Socket.SetNoDelay(true) &&
	                Socket.SetReuseAddress(true) && Socket.Bind(0u, Port) && Socket.Listen();
	if (!Ok)
	{
		Error = Socket.GetLastError();
		Disconnect();
		return false;
	}
	Connected = true;
	return true;
}

clTCPClient* clTCPProtocol::Accept()
{
	clSocket* Accepted = nullptr;
	if (!Socket.Accept(&Accepted))
	{
		Error = Socket.GetLastError();
		return nullptr;
	}
	clTCPClient* Client = new clTCPClient(*Accepted);
	delete Accepted;
	if (!Client->Socket.SetNonBlocking(true) || !Client->Socket.SetNoDelay(true))
	{
		Error = Client->Socket.GetLastError();
		delete Client; // closes the accepted handle
		return nullptr;
	}
	Client->ReceiveTimeout = ReceiveTimeout;
	Client->Connected = true;
	return Client;
}

bool clTCPProtocol::Disconnect()
{
	Connected = false;
	SendFifo.Clear();
	if (!Socket.Close())
	{
		Error = Socket.GetLastError();
		return false;
	}
	return true;
}

bool clTCPProtocol::Send(const void* Data, int32_t Length)
{
	// Bytes already waiting go first, to keep the byte order.
	if (SendFifo.Count > 0)
		return SendFifo.Write(Data, Length);
	if (Length <= 0 || !Data)
		return false;
	const uint8_t* Bytes = static_cast<const uint8_t*>(Data);
	int32_t Sent = 0;
	while (Sent < Length)
	{
		const int32_t Piece = Length - Sent < KVTCP_PIECE ? Length - Sent : KVTCP_PIECE;
		const int32_t Result = Socket.Send(Bytes + Sent, static_cast<uint32_t>(Piece));
		if (Result <= 0)
			break;
		Sent += Result;
		LastSendTime = KVNow();
	}
	if (Sent == 0)
		return false;
	if (Sent < Length)
		return SendFifo.Write(Bytes + Sent, Length - Sent);
	return true;
}

bool clTCPProtocol::PumpSend()
{
	uint8_t Piece[KVTCP_PIECE];
	while (SendFifo.Count > 0)
	{
		const int32_t Take = SendFifo.Count < KVTCP_PIECE ? SendFifo.Count : KVTCP_PIECE;
		SendFifo.Peek(Take, Piece);
		const int32_t Result = Socket.Send(Piece, static_cast<uint32_t>(Take));
		if (Result <= 0)
			break;
		SendFifo.Read(Result, nullptr);
		LastSendTime = KVNow();
	}
	return Error == 0;
}

bool clTCPProtocol::PumpReceive()
{
	uint8_t Piece[KVTCP_PIECE];
	int32_t Got;
	do
	{
		// A full receive FIFO leaves the bytes with the system (and the peer
		// slows down) until the user takes some.
		const int32_t Room = ReceiveFifo.Maximum - ReceiveFifo.Count;
		if (Room <= 0)
			break;
		const uint32_t Size = Room < KVTCP_PIECE ? static_cast<uint32_t>(Room) : static_cast<uint32_t>(KVTCP_PIECE);
		Got = Socket.Receive(Piece, Size);
		if (Got > 0)
		{
			ReceiveFifo.Write(Piece, Got);
			LastReceiveTime = KVNow();
		}
	} while (Got == KVTCP_PIECE);
	const uint32_t Now = KVNow();
	if (ReceiveTimeout != 0 && Now - LastReceiveTime > ReceiveTimeout)
	{
		Error = KVTCP_ERROR_TIMEOUT;
		KVDebugPrint("Timeout: %d : %d \n", static_cast<int>(Now), static_cast<int>(LastReceiveTime));
	}
	TakeSocketError();
	return Error == 0;
}

int32_t clTCPProtocol::SendRaw(const void* Data, uint32_t Length)
{
	const int32_t Result = Socket.Send(Data, Length);
	TakeSocketError();
	return Result;
}

int32_t clTCPProtocol::ReceiveRaw(void* Buffer, uint32_t Size)
{
	const int32_t Result = Socket.Receive(Buffer, Size);
	TakeSocketError();
	return Result;
}

bool clTCPProtocol::SetTimeout(uint32_t Seconds)
{
	ReceiveTimeout = Seconds;
	return true;
}

bool clTCPProtocol::GetLocalName(char* Text, uint16_t* Port)
{
	Socket.GetSockName(Text, Port);
	return true;
}

bool clTCPProtocol::GetLocalName(uint32_t* Address, uint16_t* Port)
{
	Socket.GetSockName(Address, Port);
	return true;
}

bool clTCPProtocol::GetPeerName(char* Text, uint16_t* Port)
{
	Socket.GetPeerName(Text, Port);
	return true;
}

bool clTCPProtocol::GetPeerName(uint32_t* Address, uint16_t* Port)
{
	Socket.GetPeerName(Address, Port);
	return true;
}

void clTCPProtocol::Dump() const { std::printf("Connection=%d\n", Connected ? 1 : 0); }

clTCPClient::clTCPClient(const clSocket& Accepted)
{
	Socket = Accepted;
}
