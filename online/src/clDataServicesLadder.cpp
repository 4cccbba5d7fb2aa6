// The ladder query service of the data-services object and the accessors of
// its result sets.
#include "online/clDataServices.h"

#include "DataServiceNames.h"
#include "ServiceBody.h"
#include "online/CCurMessage.h"
#include "online/CLadderRequest.h"
#include "online/CLadderResults.h"
#include "online/KVClock.h"
#include "online/KVMessageTypes.h"
#include "online/clCallbackInterfaces.h"
#include "online/clDataList.h"
#include "online/clProxySessionManager.h"

#include <cstring>

namespace
{

void CopyCut(char* Out, uint32_t Size, const ExtAlloc::string& Text)
{
	const size_t Length = Text.size() < Size - 1 ? Text.size() : Size - 1;
	std::memcpy(Out, Text.data(), Length);
	Out[Length] = 0;
}
} // namespace

bool clDataServices::LadderInit(const char* Name, uint32_t First, uint32_t Second)
{
	if (PendingLadder)
	{
		PendingLadder->Reset();
		PendingLadder->SetIdentity(Name, First, Second);
	}
	else
		PendingLadder = new CLadderRequest(Name, First, Second);
	return true;
}

bool clDataServices::LadderSetRange(uint32_t First, uint32_t Count)
{
	return PendingLadder && PendingLadder->SetRange(First, Count);
}
bool clDataServices::LadderSetAroundName(const char* Name, uint32_t Count)
{
	return PendingLadder && PendingLadder->SetAroundName(Name, Count);
}
bool clDataServices::LadderSetNames(const char* const* Names, uint32_t Number, bool Alternate)
{
	return PendingLadder && PendingLadder->SetNames(Names, Number, Alternate);
}
bool clDataServices::LadderSetTop(uint32_t First, uint32_t Count)
{
	return PendingLadder && PendingLadder->SetTop(First, Count);
}
bool clDataServices::LadderSetOption(const char* Text, uint32_t Value)
{
	return PendingLadder && PendingLadder->SetOption(Text, Value);
}
bool clDataServices::LadderSetRecords(const uint8_t* const* Records, uint32_t Number)
{
	return PendingLadder && PendingLadder->SetRecords(Records, Number);
}
bool clDataServices::LadderSetTextList(const char* const* Texts, uint32_t Number)
{
	return PendingLadder && PendingLadder->SetTextList(Texts, Number);
}

uint32_t clDataServices::LadderSend()
{
	if (!PendingLadder)
		return 0;
	const uint32_t RequestId = ++LastLadderId;
	LastLadderSend = KVNow();
	clDataList Query;
	PendingLadder->BuildBody(RequestId, Query);
	clDataList* Body = new clDataList;
	Body->AddInt(1);
	Body->AddList(Query);
	if (LadderState == KVDATA_LADDER_LOGGED_IN)
	{
		const uint32_t Handle = Sessions ? Sessions->SendRequest(KVLadderService, 0, 0, KVDATA_LADDER_QUERY, *Body) : 0;
		LadderInFlight[Handle] = RequestId;
		delete Body;
		return RequestId;
	}
	if (LadderState == KVDATA_LADDER_LOGGED_OUT)
	{
		LadderState = KVDATA_LADDER_LOGGING_IN;
		LadderLogin();
	}
	if (!QueuedLadder.emplace(RequestId, Body).second)
	{
		delete Body;
		return 0;
	}
	return RequestId;
}

bool clDataServices::LadderPump(uint32_t BudgetMs)
{
	if (LadderState == KVDATA_LADDER_LOGGED_IN)
	{
		if (!QueuedLadder.empty())
		{
			for (uint32_t Sent = 0; Sent < KVDATA_LADDER_SENDS_PER_PUMP && !QueuedLadder.empty(); ++Sent)
			{
				const auto First = QueuedLadder.begin();
				const uint32_t Handle =
				    Sessions ? Sessions->SendRequest(KVLadderService, 0, 0, KVDATA_LADDER_QUERY, *First->second) : 0;
				LadderInFlight[Handle] = First->first;
				QueuedLadder.Erase(First);
			}
		}
		else if (KVNow() - LastLadderSend > KVDATA_IDLE_SECONDS)
			LadderLogout();
	}
	if (Sessions)
		Sessions->PumpService(KVLadderService, 0, 0, BudgetMs);
	return true;
}

bool clDataServices::LadderLogin()
{
	if (!Sessions)
		return false;
	if (!Sessions->IsServiceStarted(KVLadderService, 0, 0))
		SendServiceLogin(KVLadderService);
	return true;
}

bool clDataServices::LadderLogout()
{
	if (!Sessions || !Sessions->AnySessionOpen())
		return false;
	Sessions->CloseService(KVLadderService, 0, 0);
	LadderState = KVDATA_LADDER_LOGGED_OUT;
	return true;
}

bool clDataServices::LadderDisconnect()
{
	delete PendingLadder;
	PendingLadder = nullptr;
	QueuedLadder.Clear();
	LadderResults.Clear();
	LadderLogout();
	return true;
}

void clDataServices::AnswerQueuedLadder(uint32_t Result, uint32_t Error)
{
	// The ids are gathered first: a callback may send again and queue a new request.
	ExtAlloc::vector<uint32_t> Ids;
	for (const auto& Pair : QueuedLadder)
		Ids.push_back(Pair.first);
	QueuedLadder.Clear();
	for (uint32_t Id : Ids)
		if (Ladder)
			Ladder->LadderQueryResult(Result, Error, Id);
}

void clDataServices::LadderLoginResult(uint32_t Result, uint32_t /*Error*/)
{
	if (Result == KV_KVSUCCESS)
	{
		LadderState = KVDATA_LADDER_LOGGED_IN;
		return;
	}
	LadderState = KVDATA_LADDER_LOGGED_OUT;
	AnswerQueuedLadder(KV_KVFAIL, KVDATA_ERROR_UNAVAILABLE);
}

void clDataServices::LadderServiceLost()
{
	LadderState = KVDATA_LADDER_LOGGED_OUT;
	AnswerQueuedLadder(KV_KVFAIL, KVDATA_ERROR_UNAVAILABLE);
	const ExtAlloc::map<uint32_t, uint32_t> InFlight = LadderInFlight;
	LadderInFlight.clear();
	for (const auto& Pair : InFlight)
		if (Ladder)
			Ladder->LadderQueryResult(KV_KVFAIL, KVDATA_ERROR_UNAVAILABLE, Pair.second);
}

bool clDataServices::LadderReply()
{
	TakeMessage(KVDATA_LADDER_QUERY);
	uint8_t Result = 0;
	uint32_t Error = 0;
	if (!CheckReply(KVDATA_LADDER_QUERY, Result, Error))
		return false;
	const clDataList* Reply = nullptr;
	const clDataList* Payload = nullptr;
	uint32_t Handle = 0;
	if (!Current->Body->GetList(Reply, 1) || !Reply->GetList(Payload, 1) || !Reply->GetInt(Handle, 2))
		return false;
	const auto Entry = LadderInFlight.find(Handle);
	if (Entry == LadderInFlight.end())
		return false;
	uint32_t RequestId = Entry->second;
	LadderInFlight.erase(Entry);
	if (Result == KV_KVSUCCESS)
	{
		CLadderResults* Set = nullptr;
		const uint32_t Code = CLadderResults::ParseResults(*Payload, &Set);
		if (Code == KVLADDER_DONE)
		{
			RequestId = Set->GetRequestId();
			// A second set for one id is dropped; the first stays.
			if (!LadderResults.emplace(RequestId, Set).second)
				delete Set;
		}
		else
		{
			Result = KV_KVFAIL;
			Error = 0;
			if (Code == KVLADDER_MISSING_ITEM)
				Error = KVDATA_ERROR_LADDER_MISSING;
			else if (Code == KVLADDER_BAD_FORMAT)
				Error = KVDATA_ERROR_LADDER_FORMAT;
		}
	}
	if (Ladder)
		Ladder->LadderQueryResult(Result, Error, RequestId);
	return true;
}

// Result sets ---------------------------------------------------------------------------------

CLadderResults* clDataServices::Results(uint32_t RequestId) const
{
	const auto It = LadderResults.find(RequestId);
	return It == LadderResults.end() ? nullptr : It->second;
}

bool clDataServices::LadderGetNumber(uint32_t RequestId, uint32_t* Out) const
{
	const CLadderResults* Set = Results(RequestId);
	if (!Set || !Out)
		return false;
	*Out = Set->GetNumber();
	return true;
}

bool clDataServices::LadderGetRowCount(uint32_t RequestId, uint32_t* Out) const
{
	const CLadderResults* Set = Results(RequestId);
	if (!Set || !Out)
		return false;
	*Out = Set->GetRowCount();
	return true;
}

bool clDataServices::LadderGetColumnText(uint32_t RequestId, const char* Column, char* Out) const
{
	const CLadderResults* Set = Results(RequestId);
	ExtAlloc::string Text;
	if (!Set || !Out || Set->GetColumnText(Column, Text) != KVLADDER_DONE)
		return false;
	CopyCut(Out, KVLADDER_COLUMN_TEXT_SIZE, Text);
	return true;
}

bool clDataServices::LadderSeekRow(uint32_t RequestId, uint32_t Index)
{
	CLadderResults* Set = Results(RequestId);
	return Set && Set->SeekRow(Index) == KVLADDER_DONE;
}

bool clDataServices::LadderNextRow(uint32_t RequestId)
{
	CLadderResults* Set = Results(RequestId);
	return Set && !Set->AtEnd() && Set->NextRow() == KVLADDER_DONE;
}

bool clDataServices::LadderGetRowInt(uint32_t RequestId, const char* Column, int32_t* Out) const
{
	const CLadderResults* Set = Results(RequestId);
	int32_t Value = 0;
	if (!Set || !Out || Set->GetValueInt(Column, Value) != KVLADDER_DONE)
		return false;
	*Out = Value;
	return true;
}

bool clDataServices::LadderGetRowText(uint32_t RequestId, const char* Column, char* Out) const
{
	const CLadderResults* Set = Results(RequestId);
	ExtAlloc::string Text;
	if (!Set || !Out || Set->GetValueText(Column, Text) != KVLADDER_DONE)
		return false;
	CopyCut(Out, KVLADDER_NAME_SIZE, Text);
	return true;
}

void clDataServices::LadderClearResults() { LadderResults.Clear(); }
