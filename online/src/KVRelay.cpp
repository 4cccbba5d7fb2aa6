#include "online/KVRelay.h"

#include "ServiceBody.h"
#include "online/ExtAlloc.h"
#include "online/KVClock.h"
#include "online/KVMessageHeader.h"
#include "online/KVNet.h"
#include "online/clDataList.h"
#include "online/clKVMessage.h"
#include "online/clSRPKVConnect.h"

#include <atomic>
#include <map>
#include <mutex>

namespace
{
enum : uint32_t
{
	KindPortRequest = 1,
	KindPortIdentifier = 2,
	KindPublicAddress = 3,
	TextSize = 129,
};

struct clGameSocket : public virtual ExtAlloc::OverrideAllocOperators
{
	int32_t State = 0;
	uint8_t Id = 0;
	uint32_t PortId = 0;
	uint8_t PortIdBytes[4] = {};
	uint32_t LastKeepAlive = 0;
	bool KeptAlive = false;
	uint16_t KeepAlivePort = 0;
	KVRelaySendCallback Send = nullptr;
	void* SendUser = nullptr;
	KVRelayStatusCallback Status = nullptr;
	void* StatusUser = nullptr;

	void Report(uint32_t Code, const uint32_t* Address = nullptr, const uint16_t* Port = nullptr) const
	{
		if (Status)
			Status(Id, Code, StatusUser, Address, Port);
	}
};

struct clRelayClient : public virtual ExtAlloc::OverrideAllocOperators
{
	char ServerText[TextSize] = {};
	uint16_t ServerPort = 0;
	uint32_t ServerAddress = 0; // host order
	uint16_t LocalPort = 0;
	char UserName[TextSize] = {};
	char ProductId[TextSize] = {};
	char Version[TextSize] = {};
	clSRPKVClient* Link = nullptr;
	ExtAlloc::map<uint8_t, clGameSocket*> Sockets;
	uint8_t LastId = 0;

	~clRelayClient()
	{
		for (auto& [Id, Socket] : Sockets)
			delete Socket;
		delete Link;
	}
	bool SendPortRequest(const clGameSocket& Socket)
	{
		if (!Link->IsConnected() && !Link->Connect(ServerText, ServerPort, LocalPort))
			return false;
		clDataList Fields;
		Fields.AddInt(static_cast<uint32_t>(Socket.Id));
		Fields.AddString(UserName);
		Fields.AddString(ProductId);
		Fields.AddString(Version);
		clDataList Body;
		Body.AddInt(static_cast<uint32_t>(KindPortRequest));
		Body.AddList(Fields);
		return Link->PostMessage(KVRELAY_MESSAGE, &Body);
	}
	void Read(const clKVMessage& Message)
	{
		uint32_t Kind = 0, Value = 0;
		uint8_t Id = 0;
		uint16_t Port = 0;
		if (!KVRelay_ReadReply(Message, &Kind, &Id, &Value, &Port))
			return;
		const auto Found = Sockets.find(Id);
		if (Found == Sockets.end())
			return;
		clGameSocket& Socket = *Found->second;
		if (Kind == KindPortIdentifier)
		{
			Socket.PortId = Value;
			Socket.KeepAlivePort = Port;
			for (int I = 0; I < 4; ++I)
				Socket.PortIdBytes[I] = static_cast<uint8_t>(Value >> (24 - 8 * I));
			Socket.State = 2;
		}
		else if (Kind == KindPublicAddress && Socket.State >= 1 && Socket.State <= 3)
		{
			Socket.State = 3;
			Socket.Report(KVRELAY_OK, &Value, &Port);
		}
	}
	void Step()
	{
		if (!Link->Pump())
		{
			// A report may start a socket again: the walk goes over the ids it began with.
			for (const uint8_t Id : Ids())
			{
				const auto Found = Sockets.find(Id);
				if (Found == Sockets.end())
					continue;
				clGameSocket& Socket = *Found->second;
				if (Socket.State == 1 || Socket.State == 2)
				{
					Socket.State = 4;
					Socket.Report(KVRELAY_LOST);
				}
			}
			return;
		}
		if (clMessage* Message = Link->TakeMessage())
		{
			if (Message->GetClass() == KVCLASS_SERVICE)
				Read(*static_cast<clKVMessage*>(Message));
			delete Message;
		}
	}
	ExtAlloc::vector<uint8_t> Ids() const
	{
		ExtAlloc::vector<uint8_t> Out;
		for (const auto& [Id, Socket] : Sockets)
			Out.push_back(Id);
		return Out;
	}
	void StepSocket(clGameSocket& Socket)
	{
		if (Socket.State == 0)
		{
			if (SendPortRequest(Socket))
				Socket.State = 1;
			else
			{
				Socket.State = 4;
				Socket.Report(KVRELAY_FAILED);
			}
			return;
		}
		if (Socket.State != 2 && Socket.State != 3)
			return;
		const uint32_t Now = KVNow();
		if (Socket.KeptAlive && Now - Socket.LastKeepAlive <= KVRELAY_KEEPALIVE_SECONDS)
			return;
		if (Socket.Send)
			Socket.Send(Socket.Id, Socket.SendUser, Socket.PortIdBytes, 4, ServerAddress, Socket.KeepAlivePort);
		Socket.LastKeepAlive = Now;
		Socket.KeptAlive = true;
	}
};

// The one relay client; published under the lock once connected. A status
// callback may start a socket again from inside the step.
std::recursive_mutex GRelayLock;
clRelayClient* GRelay = nullptr;
bool GCreating = false;
std::atomic<bool> GCancelCreate{false};
} // namespace

void KVRelay_CancelCreate(bool Cancel) { GCancelCreate.store(Cancel); }

bool KVRelay_ReadReply(const clKVMessage& Message, uint32_t* Kind, uint8_t* Id, uint32_t* Value, uint16_t* Port)
{
	const clDataList* Body = Message.GetBody();
	uint32_t ReadKind = 0, ReadId = 0, ReadValue = 0, ReadPort = 0;
	const clDataList* Fields = nullptr;
	if (Message.GetType() != KVRELAY_MESSAGE || !Body || !Body->GetInt(ReadKind, 0) || !Body->GetList(Fields, 1) ||
	    !Fields || !Fields->GetInt(ReadId, 0) || !Fields->GetInt(ReadValue, 1) || !Fields->GetInt(ReadPort, 2) ||
	    ReadId > 0xFF || ReadPort > 0xFFFF)
		return false;
	*Kind = ReadKind;
	*Id = static_cast<uint8_t>(ReadId);
	*Value = ReadValue;
	*Port = static_cast<uint16_t>(ReadPort);
	return true;
}

uint32_t KVRelay_Create(const char* Address, uint16_t Port, uint16_t LocalPort, const char* UserName,
                        const char* ProductId, const char* Version, uint32_t Seconds)
{
	{
		std::lock_guard<std::recursive_mutex> Guard(GRelayLock);
		if (GRelay || GCreating)
			return KVRELAY_EXISTS;
		GCreating = true;
	}
	clRelayClient* Made = new clRelayClient;
	KVCopyTextCut(Made->ServerText, sizeof(Made->ServerText), Address);
	Made->ServerPort = Port;
	Made->LocalPort = LocalPort;
	KVCopyTextCut(Made->UserName, sizeof(Made->UserName), UserName);
	KVCopyTextCut(Made->ProductId, sizeof(Made->ProductId), ProductId);
	KVCopyTextCut(Made->Version, sizeof(Made->Version), Version);
	uint32_t Resolved = 0;
	if (KVNet_ResolveHost(Made->ServerText, &Resolved))
		Made->ServerAddress = KVNet_NetworkToHost(Resolved);
	// A keep-alive as long as the idle time-out would always come too late:
	// the link keeps itself alive at a third of it.
	const uint32_t KeepAlive = Seconds / 3 > 0 ? Seconds / 3 : 1;
	Made->Link = new clSRPKVClient(KeepAlive, KVRELAY_SOURCE_MODULE, KVRELAY_DESTINATION_MODULE, Seconds);
	Made->Link->SetCancelFlag(&GCancelCreate);
	const bool Connected = Made->Link->Connect(Made->ServerText, Port, LocalPort);
	std::lock_guard<std::recursive_mutex> Guard(GRelayLock);
	GCreating = false;
	if (!Connected)
	{
		delete Made;
		return KVRELAY_FAILED;
	}
	GRelay = Made;
	return KVRELAY_OK;
}

uint32_t KVRelay_Destroy()
{
	std::lock_guard<std::recursive_mutex> Guard(GRelayLock);
	if (!GRelay)
		return KVRELAY_NONE;
	delete GRelay;
	GRelay = nullptr;
	return KVRELAY_OK;
}

uint32_t KVRelay_Process()
{
	std::lock_guard<std::recursive_mutex> Guard(GRelayLock);
	if (!GRelay)
		return KVRELAY_NONE;
	GRelay->Step();
	for (const uint8_t Id : GRelay->Ids())
	{
		const auto Found = GRelay->Sockets.find(Id);
		if (Found != GRelay->Sockets.end())
			GRelay->StepSocket(*Found->second);
	}
	return KVRELAY_OK;
}

uint32_t KVRelay_Start(uint8_t* Id, KVRelaySendCallback Send, void* SendUser, KVRelayStatusCallback Status,
                       void* StatusUser)
{
	std::lock_guard<std::recursive_mutex> Guard(GRelayLock);
	if (!GRelay)
		return KVRELAY_NONE;
	clGameSocket* Socket = new clGameSocket;
	Socket->Id = ++GRelay->LastId;
	Socket->Send = Send;
	Socket->SendUser = SendUser;
	Socket->Status = Status;
	Socket->StatusUser = StatusUser;
	auto Existing = GRelay->Sockets.find(Socket->Id);
	if (Existing != GRelay->Sockets.end())
	{
		delete Existing->second;
		GRelay->Sockets.erase(Existing);
	}
	GRelay->Sockets[Socket->Id] = Socket;
	if (Id)
		*Id = Socket->Id;
	return KVRELAY_OK;
}

int32_t KVRelay_GetSocketState(uint8_t Id)
{
	std::lock_guard<std::recursive_mutex> Guard(GRelayLock);
	if (!GRelay)
		return -1;
	const auto Found = GRelay->Sockets.find(Id);
	return Found == GRelay->Sockets.end() ? -1 : Found->second->State;
}
