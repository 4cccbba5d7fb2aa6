#include "online/clRouterService.h"

#include "ServiceBody.h"
#include "online/CConnection.h"
#include "online/CMsgQueue.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"

clRouterService::~clRouterService() { delete Current; }

bool clRouterService::Attach(CConnection* InConnection, CMsgQueue* InQueue)
{
	if (Connection)
		return false;
	Connection = InConnection;
	Queue = InQueue;
	return true;
}

bool clRouterService::Detach()
{
	Connection = nullptr;
	Queue = nullptr;
	return true;
}

void clRouterService::TakeReply(uint16_t Type)
{
	delete Current;
	Current = Queue ? Queue->TakeByType(Type) : nullptr;
}

bool clRouterService::ReadResult(uint16_t Type, uint32_t& Result, uint32_t& Error) const
{
	if (!Current)
		return false;
	Result = Current->Type;
	if (Result != KVRESULT_SUCCESS && Result != KVRESULT_FAIL)
		return false;
	uint8_t Answered = 0;
	if (!Current->Body->GetBinary(&Answered, 1, 0) || Answered != static_cast<uint8_t>(Type))
		return false;
	if (Result == KVRESULT_SUCCESS)
		return true;
	const clDataList* Data = ReplyData();
	return Data && KVReadLE32(*Data, 0, Error);
}

bool clRouterService::IsPush(uint8_t Type) const { return Current && Current->Type == Type; }

const clDataList* clRouterService::ReplyBody() const { return Current ? Current->Body : nullptr; }

const clDataList* clRouterService::ReplyData() const
{
	const clDataList* Data = nullptr;
	return Current && Current->Body->GetList(Data, 1) ? Data : nullptr;
}

bool clRouterService::SendPlain(uint8_t Type, const clDataList& Body)
{
	if (!Connection)
		return false;
	Connection->Send(Type, KVMOD_ROUTER, &Body);
	return true;
}

bool clRouterService::SendPlainText(uint8_t Type, const char* Text)
{
	clDataList Body;
	Body.AddString(Text ? Text : "");
	return SendPlain(Type, Body);
}

bool clRouterService::SendEnciphered(uint8_t Type, const clDataList& Body)
{
	if (!Connection)
		return false;
	Connection->SendEncrypted(Type, KVMOD_ROUTER, &Body);
	return true;
}
