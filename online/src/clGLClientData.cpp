// The facade's data services: persistent data, ladder queries and the remote
// algorithm service, each reached through the service proxy.
#include "online/clGLClient.h"

#include "online/clClientCore.h"
#include "online/clDataServices.h"

namespace
{
bool IsFailure(uint32_t Code) { return (Code & 0x80000000u) != 0; }
} // namespace

bool clGLClient::PersistentConnect()
{
	return Core && Core->ConnectDataServices() && Core->GetDataServices().PersistentLogin();
}

bool clGLClient::PersistentDisconnect()
{
	if (!Core)
		return false;
	const bool Ok = Core->GetDataServices().PersistentLogout();
	Core->DropDataServicesIfIdle();
	return Ok;
}

bool clGLClient::ProcessPersistentMessages(uint32_t ReceiveMs, uint32_t DispatchMs)
{
	if (!Core)
		return false;
	Core->GetDataServices().PersistentPump(ReceiveMs);
	return Core->ProcessDataMessages(ReceiveMs, DispatchMs);
}

uint32_t clGLClient::PersistentGetPrivate(const char* Text, int32_t Number1, int32_t Number2)
{
	return Core ? Core->GetDataServices().PersistentGetPrivate(Text, Number1, Number2) : 0;
}

uint32_t clGLClient::PersistentSetPrivate(const char* Text, int32_t Number1, int32_t Number2, const uint8_t* Data,
                                          uint32_t Length)
{
	return Core ? Core->GetDataServices().PersistentSetPrivate(Text, Number1, Number2, Data, Length) : 0;
}

uint32_t clGLClient::PersistentGetPublic(const char* Text, int32_t Number1, int32_t Number2, const char* PlayerName)
{
	return Core ? Core->GetDataServices().PersistentGetPublic(Text, Number1, Number2, PlayerName) : 0;
}

uint32_t clGLClient::PersistentSetPublic(const char* Text, int32_t Number1, int32_t Number2, const uint8_t* Data,
                                         uint32_t Length)
{
	return Core ? Core->GetDataServices().PersistentSetPublic(Text, Number1, Number2, Data, Length) : 0;
}

bool clGLClient::LadderQueryConnect(const char* LadderName, uint32_t First, uint32_t Second)
{
	return Core && Core->ConnectDataServices() && Core->GetDataServices().LadderInit(LadderName, First, Second);
}

bool clGLClient::LadderQueryDisconnect()
{
	if (!Core)
		return false;
	Core->GetDataServices().LadderDisconnect();
	Core->DropDataServicesIfIdle();
	return true;
}

bool clGLClient::ProcessLadderQueryMessages(uint32_t ReceiveMs, uint32_t DispatchMs)
{
	if (!Core)
		return false;
	Core->GetDataServices().LadderPump(ReceiveMs);
	return Core->ProcessDataMessages(ReceiveMs, DispatchMs);
}

uint32_t clGLClient::LadderQuerySend() { return Core ? Core->GetDataServices().LadderSend() : 0; }

bool clGLClient::LadderSetRange(uint32_t First, uint32_t Count)
{
	return Core && Core->GetDataServices().LadderSetRange(First, Count);
}
bool clGLClient::LadderSetAroundName(const char* Name, uint32_t Count)
{
	return Core && Core->GetDataServices().LadderSetAroundName(Name, Count);
}
bool clGLClient::LadderSetNames(const char* const* Names, uint32_t Number)
{
	return Core && Core->GetDataServices().LadderSetNames(Names, Number, false);
}
bool clGLClient::LadderSetNamesAlternate(const char* const* Names, uint32_t Number)
{
	return Core && Core->GetDataServices().LadderSetNames(Names, Number, true);
}
bool clGLClient::LadderSetTop(uint32_t First, uint32_t Count)
{
	return Core && Core->GetDataServices().LadderSetTop(First, Count);
}
bool clGLClient::LadderSetOption(const char* Text, uint8_t Value)
{
	return Core && Core->GetDataServices().LadderSetOption(Text, Value);
}
bool clGLClient::LadderSetRecords(const uint8_t* const* Records, uint32_t Number)
{
	return Core && Core->GetDataServices().LadderSetRecords(Records, Number);
}
bool clGLClient::LadderSetTextList(const char* const* Texts, uint32_t Number)
{
	return Core && Core->GetDataServices().LadderSetTextList(Texts, Number);
}

bool clGLClient::LadderGetNumber(uint32_t RequestId, uint32_t* Out)
{
	return Core && Core->GetDataServices().LadderGetNumber(RequestId, Out);
}
bool clGLClient::LadderGetRowCount(uint32_t RequestId, uint32_t* Out)
{
	return Core && Core->GetDataServices().LadderGetRowCount(RequestId, Out);
}
bool clGLClient::LadderGetColumnText(uint32_t RequestId, const char* Column, char* Out)
{
	return Core && Core->GetDataServices().LadderGetColumnText(RequestId, Column, Out);
}
bool clGLClient::LadderSeekRow(uint32_t RequestId, uint32_t Index)
{
	return Core && Core->GetDataServices().LadderSeekRow(RequestId, Index);
}
bool clGLClient::LadderNextRow(uint32_t RequestId) { return Core && Core->GetDataServices().LadderNextRow(RequestId); }
bool clGLClient::LadderGetRowInt(uint32_t RequestId, const char* Column, int32_t* Out)
{
	return Core && Core->GetDataServices().LadderGetRowInt(RequestId, Column, Out);
}
bool clGLClient::LadderGetRowText(uint32_t RequestId, const char* Column, char* Out)
{
	return Core && Core->GetDataServices().LadderGetRowText(RequestId, Column, Out);
}
bool clGLClient::LadderClearResults()
{
	if (!Core)
		return false;
	Core->GetDataServices().LadderClearResults();
	return true;
}

uint32_t clGLClient::RemoteAlgorithmInit(const char* Name)
{
	return Core ? Core->GetDataServices().RemoteAlgorithmInit(Name) : KVREMOTE_UNREADABLE;
}

uint32_t clGLClient::RemoteAlgorithmCall(int32_t Parameter, const KVRemoteValue* Arguments, uint32_t Count,
                                         KVRemoteAlgorithmCallback Callback, void* UserData, uint32_t* OutCallId)
{
	if (!Core || !Core->IsRouterConnected() || !Core->GetRouter())
		return KVREMOTE_UNREADABLE;
	Core->ConnectDataServices();
	return Core->GetDataServices().RemoteAlgorithmCall(Parameter, Arguments, Count, Callback, UserData, OutCallId);
}

bool clGLClient::RemoteAlgorithmDisconnect()
{
	if (!Core)
		return false;
	Core->GetDataServices().RemoteAlgorithmUninit();
	Core->DropDataServicesIfIdle();
	return true;
}

uint32_t clGLClient::ProcessRemoteAlgorithmMessages(uint32_t BudgetMs, uint32_t DispatchMs)
{
	if (!Core)
		return KVREMOTE_UNREADABLE;
	const uint32_t Code = Core->GetDataServices().RemoteAlgorithmPump(BudgetMs / 2);
	if (!IsFailure(Code))
		Core->ProcessDataMessages(BudgetMs / 2, DispatchMs);
	return Code;
}
