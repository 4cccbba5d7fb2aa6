#include "online/clSRPKVConnect.h"
#include "online/KVMessageHeader.h"

#include "online/KVMessageTypes.h"
#include "online/KVNet.h"
#include "online/clKVMessage.h"
#include "online/clSRProtocol.h"

clSRPKVConnect::clSRPKVConnect(clSRProtocol* InEnd, uint32_t KeepAliveInterval, uint8_t SourceModule,
                               uint8_t DestinationModule, uint32_t ReceiveTimeout)
	: clConnectElem(0, KeepAliveInterval, SourceModule, DestinationModule, ReceiveTimeout, 0, 0), End(InEnd)
{
	End->SetKeepAliveInterval(KeepAliveInterval);
	End->SetIdleTimeout(ReceiveTimeout);
}

clSRPKVConnect::~clSRPKVConnect()
{
	End->Abort();
	delete End;
}

bool clSRPKVConnect::Connect(const char*, uint16_t, uint16_t) { return false; }

bool clSRPKVConnect::Disconnect()
{
	End->Close();
	return true;
}

bool clSRPKVConnect::IsConnected() const { return End->GetState() == KVSRP_ESTABLISHED; }

bool clSRPKVConnect::ReceiveMessages()
{
	for (uint32_t Taken = 0; Taken < KVSRPKV_MESSAGES_PER_PUMP; ++Taken)
	{
		clMessage* Message = nullptr;
		const int32_t Got = TakeFramedMessage(End->ReceivedStream(), GetCipher(), &Message);
		if (Got <= 0)
			return Got == 0;
		if (!MutableReceiveQueue().Append(Message))
		{
			delete Message;
			return false;
		}
	}
	return true;
}

bool clSRPKVConnect::SendQueued()
{
	clSendMsgQueue& Queue = MutableSendQueue();
	while (!Queue.empty())
	{
		uint32_t Size = 0;
		// The first entry alone: the whole serialised message.
		uint8_t* Block = Queue.TakeBlock(1, &Size);
		if (!Block)
			break;
		const uint32_t Accepted = End->Write(Block, Size);
		ExtAlloc_Free(Block);
		if (Accepted == 0)
			break;
		Queue.DropBytes(Size);
	}
	return true;
}

bool clSRPKVConnect::Pump()
{
	if (!ReceiveMessages())
	{
		Disconnect();
		return false;
	}
	SendQueued();
	return End->Pump();
}

clMessage* clSRPKVConnect::TakeMessage()
{
	while (clMessage* Message = MutableReceiveQueue().Pop())
	{
		auto* Service = Message->GetClass() == KVCLASS_SERVICE ? static_cast<clKVMessage*>(Message) : nullptr;
		if (Service && Service->GetType() == KV_KEYEXCHANGE)
		{
			if (Service->GetBody())
				HandleKeyExchange(*Service->GetBody());
			delete Message;
			continue;
		}
		return Message;
	}
	return nullptr;
}

clSRPKVClient::clSRPKVClient(uint32_t KeepAliveInterval, uint8_t SourceModule, uint8_t DestinationModule,
                             uint32_t ReceiveTimeout)
	: clSRPKVConnect(new clSRPClient, KeepAliveInterval, SourceModule, DestinationModule, ReceiveTimeout)
{
}

bool clSRPKVClient::Connect(const char* Address, uint16_t Port, uint16_t LocalPort)
{
	uint32_t Peer = 0;
	if (!KVNet_ResolveHost(Address, &Peer))
		return false;
	if (!GetProtocol()->Connect(Peer, Port, LocalPort, false))
		return false;
	while (!IsConnected())
	{
		if ((Cancel && Cancel->load()) || !Pump())
			return false;
		// The answer takes a round trip: the thread gives the processor away meanwhile.
		if (!IsConnected())
			KVNet_SleepMicroseconds(1000);
	}
	return true;
}
