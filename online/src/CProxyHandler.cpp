#include "online/CProxyHandler.h"

#include "online/CCurMessage.h"
#include "online/CMsgQueue.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"

void CProxyHandler::Push(uint32_t Result, const clDataList& Inner)
{
	if (Result != KV_KVSUCCESS && Result != KV_KVFAIL)
		return;
	clDataList Body;
	Body.AddInt(Result);
	Body.AddList(Inner);
	DataQueue.Push(new CCurMessage(KV_DATASERVICE, &Body, 0));
}

void CProxyHandler::PushLoginReply(uint16_t ConnectionId, uint32_t Result, uint8_t Request, const clDataList& Reply)
{
	clDataList WithId(Reply);
	WithId.AddInt(static_cast<int32_t>(ConnectionId));
	clDataList Inner;
	Inner.AddInt(static_cast<int32_t>(Request));
	Inner.AddList(WithId);
	Push(Result, Inner);
}

void CProxyHandler::OnLoginResult(uint16_t ConnectionId, uint32_t Result, const clDataList& Reply)
{
	PushLoginReply(ConnectionId, Result, KV_LOGIN, Reply);
}

void CProxyHandler::OnJoinWaitModuleResult(uint16_t ConnectionId, uint32_t Result, const clDataList& Reply)
{
	PushLoginReply(ConnectionId, Result, KV_JOINWAITMODULE, Reply);
}

void CProxyHandler::OnLoginWaitModuleResult(uint16_t ConnectionId, uint32_t Result, const clDataList& Reply)
{
	PushLoginReply(ConnectionId, Result, KV_LOGINWAITMODULE, Reply);
}

void CProxyHandler::OnServiceReply(uint16_t /*ConnectionId*/, uint16_t Kind, uint32_t RequestId,
                                   const clDataList& Reply)
{
	// The result is the first byte of item 0, a block or a number.
	uint8_t Result = 0;
	const clDataBin* Block = nullptr;
	if (Reply.GetBinaryPtr(Block, 0))
	{
		if (Block->empty())
			return;
		Result = (*Block)[0];
	}
	else if (!Reply.GetByte(Result, 0))
		return;
	clDataList Inner;
	Inner.AddInt(static_cast<int32_t>(Kind));
	const clDataList* Data = nullptr;
	if (Reply.GetList(Data, 1))
		Inner.AddList(*Data);
	else
		Inner.AddList(clDataList());
	Inner.AddInt(RequestId);
	Push(Result, Inner);
}
