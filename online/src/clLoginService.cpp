#include "online/clLoginService.h"

#include "ServiceBody.h"
#include "online/CConnection.h"
#include "online/CCurMessage.h"
#include "online/KVMessageTypes.h"
#include "online/clConnectElem.h"
#include "online/clDataList.h"

bool clLoginService::Connect(const char* Address, uint16_t Port)
{
	if (!Connection)
		return false;
	if (!Connection->Connect(Address, Port, KVMOD_ROUTER, KVLOGIN_KEEP_ALIVE, 0, 0))
		return false;
	return Connection->GetElement()->InitializeSecureTransmission();
}

bool clLoginService::Disconnect() { return Connection && Connection->Disconnect(); }

bool clLoginService::SendSecret(uint8_t Type, clDataList& Body)
{
	const bool Sent = SendEnciphered(Type, Body);
	KVWipeBody(Body);
	return Sent;
}

// Requests ---------------------------------------------------------------------------

bool clLoginService::Login(const char* UserName, const char* Password, const char* Version, bool Flag)
{
	clDataList Body;
	Body.AddString(TextOr(UserName));
	Body.AddString(TextOr(Password));
	Body.AddString(TextOr(Version));
	const uint8_t FlagByte = Flag ? 1 : 0;
	Body.AddBinary(&FlagByte, 1);
	return SendSecret(KV_LOGIN, Body);
}

bool clLoginService::LoginWaitModule(const char* UserName) { return SendPlainText(KV_LOGINWAITMODULE, UserName); }

bool clLoginService::JoinWaitModule() { return SendPlain(KV_JOINWAITMODULE, clDataList()); }

bool clLoginService::RequestPlayerInfo(const char* PlayerName) { return SendPlainText(KV_PLAYERINFO, PlayerName); }

bool clLoginService::Sleep() { return SendPlain(KV_SLEEP, clDataList()); }
bool clLoginService::WakeUp() { return SendPlain(KV_WAKEUP, clDataList()); }

bool clLoginService::ModifyAccount(const char* Text1, const char* Text2, const char* Text3, const char* Text4,
                                   const char* Text5)
{
	clDataList Body;
	Body.AddString("");
	for (const char* Text : {Text1, Text2, Text3, Text4, Text5})
		Body.AddString(TextOr(Text));
	return SendSecret(KV_MODIFYUSER, Body);
}

bool clLoginService::CreateAccount(const char* Text0, const char* Text1, const char* Text2, const char* Text3,
                                   const char* Text4, const char* Text5, const char* Text6)
{
	clDataList Body;
	for (const char* Text : {Text0, Text1, Text2, Text3, Text4, Text5, Text6})
		Body.AddString(TextOr(Text));
	return SendSecret(KV_NEWUSERREQUEST, Body);
}

bool clLoginService::RequestMOTD(const char* Language) { return SendPlainText(KVLOGIN_MOTD_TYPE, Language); }

// Handlers -----------------------------------------------------------------------------

bool clLoginService::OnResultOnly(uint8_t Type, void (clLoginCallbacks::*Slot)(uint32_t, uint32_t))
{
	TakeReply(Type);
	uint32_t Result = 0, Error = 0;
	if (!ReadResult(Type, Result, Error))
		return false;
	(Callbacks.Get()->*Slot)(Result, Error);
	return true;
}

bool clLoginService::OnLogin() { return OnResultOnly(KV_LOGIN, &clLoginCallbacks::LoginRouterResult); }

bool clLoginService::OnLoginWaitModule()
{
	return OnResultOnly(KV_LOGINWAITMODULE, &clLoginCallbacks::LoginWaitModuleResult);
}

bool clLoginService::OnAccountCreation()
{
	return OnResultOnly(KV_NEWUSERREQUEST, &clLoginCallbacks::AccountCreationResult);
}

bool clLoginService::OnModifyAccount() { return OnResultOnly(KV_MODIFYUSER, &clLoginCallbacks::ModifyAccountResult); }

bool clLoginService::OnPlayerInfo()
{
	TakeReply(KV_PLAYERINFO);
	uint32_t Result = 0, Error = 0;
	if (!ReadResult(KV_PLAYERINFO, Result, Error))
		return false;
	static constexpr uint32_t Sizes[7] = {12, 16, 36, 36, 68, 132, 132};
	char Texts[7][132] = {};
	if (Result == KVRESULT_SUCCESS)
	{
		const clDataList* Data = ReplyData();
		if (!Data)
			return false;
		for (uint32_t I = 0; I < 7; ++I)
			if (!KVReadTextCut(*Data, I, Texts[I], Sizes[I]))
				return false;
	}
	Callbacks.Get()->PlayerInfo(Result, Texts[1], Texts[2], Texts[3], Texts[4], Texts[5], Texts[0], Texts[6], Error);
	return true;
}

bool clLoginService::OnJoinWaitModule()
{
	TakeReply(KV_JOINWAITMODULE);
	uint32_t Result = 0, Error = 0;
	if (!ReadResult(KV_JOINWAITMODULE, Result, Error))
		return false;
	char Address[KVLOGIN_ADDRESS_SIZE] = {};
	uint32_t Port = 0;
	if (Result == KVRESULT_SUCCESS)
	{
		const clDataList* Data = ReplyData();
		if (!Data || !KVReadTextCut(*Data, 0, Address, sizeof(Address)) || !KVReadLE32(*Data, 1, Port))
			return false;
	}
	Callbacks.Get()->JoinWaitModuleResult(Result, Address, Port, Error);
	return true;
}

bool clLoginService::OnSystemPage()
{
	TakeReply(KV_SYSTEMPAGE);
	if (!IsPush(KV_SYSTEMPAGE))
		return false;
	uint32_t Kind = 0;
	char Text[KVLOGIN_PAGE_TEXT_SIZE];
	if (!KVReadLE32(*ReplyBody(), 0, Kind) || !KVReadTextCut(*ReplyBody(), 1, Text, sizeof(Text)))
		return false;
	Callbacks.Get()->SystemPage(static_cast<int32_t>(Kind), Text);
	return true;
}

bool clLoginService::OnMOTD()
{
	TakeReply(KVLOGIN_MOTD_TYPE);
	uint32_t Result = 0, Error = 0;
	if (!ReadResult(KVLOGIN_MOTD_TYPE, Result, Error))
		return false;
	char First[KVLOGIN_MOTD_TEXT_SIZE] = {};
	char Second[KVLOGIN_MOTD_TEXT_SIZE] = {};
	if (Result == KVRESULT_SUCCESS)
	{
		const clDataList* Data = ReplyData();
		if (!Data || !KVReadTextBounded(*Data, 0, First, sizeof(First)) ||
		    !KVReadTextBounded(*Data, 1, Second, sizeof(Second)))
			return false;
	}
	Callbacks.Get()->MOTD(Result, First, Second, Error);
	return true;
}

bool clLoginService::OnRouterDisconnection()
{
	TakeReply(0xFFFF);
	Callbacks.Get()->RouterDisconnection();
	return true;
}
