// The client core's agent for the router's account messages: the login road
// (LOGIN, JOINWAITMODULE, LOGINWAITMODULE), accounts, player information,
// sleep and wake-up and the message of the day, and the handlers that turn
// the router's answers into the login callbacks. It owns no socket: the core
// lends it the router connection and reply queue.
#pragma once

#include "online/clCallbackAdapters.h"
#include "online/clRouterService.h"

#include <cstdint>

enum : uint32_t
{
	KVLOGIN_MOTD_TYPE = 222,
	KVLOGIN_KEEP_ALIVE = 30,
	KVLOGIN_MOTD_TEXT_SIZE = 513,
	KVLOGIN_PAGE_TEXT_SIZE = 1024,
	KVLOGIN_ADDRESS_SIZE = 132,
};

class clLoginService : public clRouterService
{
public:
	clLoginService() = default;
	~clLoginService() = default;

	// Connects the attached connection to the router module and sets up the
	// enciphered channel; true only when it is ready.
	bool Connect(const char* Address, uint16_t Port);
	bool Disconnect();
	void SetCallbacks(clLoginCallbacks* External) { Callbacks.Install(External); }
	clLoginCallbacks* GetCallbacks() const { return Callbacks.Get(); }
	bool HasInstalledCallbacks() const { return Callbacks.IsInstalled(); }

#define KV_LOGIN_SETTER(Name, Params, Args) KV_SERVICE_SLOT_SETTER(clLoginCB, Name, Params, Args)
	KV_LOGIN_CALLBACK_SLOTS(KV_LOGIN_SETTER)
#undef KV_LOGIN_SETTER

	// The password travels enciphered and is wiped from every body this
	// service builds once it is queued.
	bool Login(const char* UserName, const char* Password, const char* Version, bool Flag);
	bool LoginWaitModule(const char* UserName);
	bool JoinWaitModule();
	bool RequestPlayerInfo(const char* PlayerName);
	bool Sleep();
	bool WakeUp();
	bool ModifyAccount(const char* Text1, const char* Text2, const char* Text3, const char* Text4, const char* Text5);
	bool CreateAccount(const char* Text0, const char* Text1, const char* Text2, const char* Text3, const char* Text4,
	                   const char* Text5, const char* Text6);
	bool RequestMOTD(const char* Language);

	bool OnPlayerInfo();
	bool OnJoinWaitModule();
	bool OnLogin();
	bool OnLoginWaitModule();
	bool OnSystemPage();
	bool OnAccountCreation();
	bool OnModifyAccount();
	bool OnMOTD();
	bool OnRouterDisconnection();

private:
	bool OnResultOnly(uint8_t Type, void (clLoginCallbacks::*Slot)(uint32_t, uint32_t));
	bool SendSecret(uint8_t Type, clDataList& Body);

	clServiceCallbacks<clLoginCallbacks, clLoginCB> Callbacks;
};
