#include "online/OnlineClient.h"

#include "online/COnlineHost.h"
#include "online/COnlineServiceManager.h"
#include "online/KVNet.h"
#include "online/clConfigFile.h"

#include <cstdio>
#include <string>

namespace
{
COnlineServiceManager* GManager = nullptr;
COnlineHost* GHost = nullptr;
bool GStarted = false;

constexpr uint32_t ConnectTimeoutSeconds = 15;
constexpr const char* FilterSection = "SEARCHFILTERS";
constexpr uint32_t FilterNameSize = 33;

COnlineServiceManager* Started()
{
	return GStarted ? GManager : nullptr;
}

// Wide to 8-bit, refusing a character with no 8-bit form.
bool ToAnsi(const char16_t* Text, char* Out, uint32_t Size)
{
	if (!Text || Size == 0)
		return false;
	uint32_t I = 0;
	for (; Text[I] && I + 1 < Size; ++I)
	{
		if (Text[I] > 0xFF)
			return false;
		Out[I] = static_cast<char>(Text[I]);
	}
	Out[I] = 0;
	return true;
}

void FromAnsi(const char* Text, char16_t* Out, uint32_t Size)
{
	if (!Out || Size == 0)
		return;
	uint32_t I = 0;
	for (; Text && Text[I] && I + 1 < Size; ++I)
		Out[I] = static_cast<char16_t>(static_cast<unsigned char>(Text[I]));
	Out[I] = 0;
}

template <typename Setter> bool SetText(const char16_t* Text, Setter Set)
{
	COnlineServiceManager* Manager = GManager;
	char Ansi[KVMANAGER_PASSWORD_SIZE];
	if (!Manager || !ToAnsi(Text, Ansi, sizeof(Ansi)))
		return false;
	(Manager->*Set)(Ansi);
	return true;
}

// Before the client is made (or after it is gone) the files of the working
// folder stand in for the common ones.
std::string AccountsPath()
{
	return std::string(GHost && GHost->GetCommonDataFolder() ? GHost->GetCommonDataFolder() : ".") +
	       "/VelAccounts.ini";
}
} // namespace

bool OnlineClient_Create(COnlineHost& Host)
{
	if (GStarted)
		return true;
	GHost = &Host;
	if (!GManager)
	{
		KVNet_SetConnectTimeout(ConnectTimeoutSeconds);
		GManager = new COnlineServiceManager(Host);
	}
	GStarted = KVNet_Startup(nullptr);
	return GStarted;
}

bool OnlineClient_Shutdown()
{
	if (!GManager)
		return true;
	GManager->CancelLogin();
	delete GManager;
	GManager = nullptr;
	if (GStarted)
		KVNet_Cleanup();
	GStarted = false;
	GHost = nullptr;
	return true;
}

COnlineServiceManager* OnlineClient_GetManager() { return GManager; }

void OnlineClient_Tick()
{
	if (COnlineServiceManager* Manager = Started())
		Manager->Tick();
}

bool OnlineClient_Logout()
{
	return GManager ? GManager->Logout() : true;
}

bool OnlineClient_StartLogin() { return GManager && GManager->StartLogin(); }
bool OnlineClient_RequestCreateAccount() { return GManager && GManager->RequestLoginState(KVLOGIN_CREATE_ACCOUNT); }
bool OnlineClient_RequestLogin() { return GManager && GManager->RequestLoginState(KVLOGIN_LOGIN); }
bool OnlineClient_RequestLoginAndChangeAccount()
{
	return GManager && GManager->RequestLoginState(KVLOGIN_LOGIN_AND_CHANGE);
}

void OnlineClient_CancelLogin()
{
	if (GManager)
		GManager->CancelLogin();
}

bool OnlineClient_SetUserName(const char16_t* Text)
{
	return SetText(Text, &COnlineServiceManager::SetUserName);
}
bool OnlineClient_SetPassword(const char16_t* Text)
{
	return SetText(Text, &COnlineServiceManager::SetPassword);
}
bool OnlineClient_SetNewPassword(const char16_t* Text)
{
	return SetText(Text, &COnlineServiceManager::SetNewPassword);
}

void OnlineClient_GetUserName(char16_t* Out, uint32_t Size)
{
	FromAnsi(GManager ? GManager->GetUserName() : "", Out, Size);
}

bool OnlineClient_IsLoggedIn()
{
	COnlineServiceManager* Manager = Started();
	return Manager && Manager->GetLoginState() == KVLOGIN_LOGGED_IN;
}

bool OnlineClient_IsRouterConnected()
{
	COnlineServiceManager* Manager = Started();
	return Manager && Manager->IsRouterConnected();
}

bool OnlineClient_GetLastError(uint32_t* Category, uint32_t* Code)
{
	return GManager && GManager->GetLastError(Category, Code);
}

void OnlineClient_ClearLastError()
{
	if (GManager)
		GManager->ClearLastError();
}

void OnlineClient_GetErrorText(uint32_t Category, uint32_t Code, char16_t* Out, uint32_t Size)
{
	// An unknown category leaves the caller's text as it was.
	if (!GManager || !Out || Size == 0 || !COnlineServiceManager::GetErrorKey(Category, Code, nullptr, nullptr))
		return;
	char Text[KVMANAGER_ERROR_TEXT_SIZE] = {};
	GManager->GetErrorText(Category, Code, Text, sizeof(Text));
	FromAnsi(Text, Out, Size < KVMANAGER_ERROR_TEXT_SIZE ? Size : KVMANAGER_ERROR_TEXT_SIZE);
}

bool OnlineClient_RequestMotd() { return GManager && GManager->RequestMotd(); }
bool OnlineClient_GetMotdText1(char* Out) { return GManager && GManager->GetMotd(0, Out, KVMANAGER_MOTD_SIZE); }
bool OnlineClient_GetMotdText2(char* Out) { return GManager && GManager->GetMotd(1, Out, KVMANAGER_MOTD_SIZE); }

void OnlineClient_SetMotdCallback(void* User, MotdCallback Function)
{
	if (GManager)
		GManager->SetMotdCallback(User, Function);
}

void OnlineClient_GetGameVersionText(char* Out)
{
	if (GManager)
		GManager->GetGameVersionText(Out, 33);
}

bool OnlineClient_GetLocalAddressText(char* Out) { return GManager && Out && GManager->GetLocalAddressText(Out); }

bool OnlineClient_IsInChatChannel()
{
	COnlineServiceManager* Manager = Started();
	return Manager && Manager->GetChatState() == KVCHAT_STATE_IN_CHANNEL;
}

// Names ------------------------------------------------------------------------

bool OnlineClient_IsLetter(char16_t C)
{
	return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

bool OnlineClient_IsLetterOrDigit(char16_t C)
{
	return OnlineClient_IsLetter(C) || (C >= u'0' && C <= u'9');
}

bool OnlineClient_IsNameChar(char16_t C, bool AllowAny)
{
	if (OnlineClient_IsLetterOrDigit(C) || C == u'-' || C == u'.' || C == u'_')
		return true;
	const bool Control = C < 0x20 || (C >= 0x7F && C < 0xA0);
	// A password character must also have an 8-bit form (see SetPassword).
	return AllowAny && !Control && C <= 0xFF;
}

bool OnlineClient_IsValidName(const char16_t* Text, bool IsPassword)
{
	if (!Text)
		return false;
	uint32_t Length = 0;
	while (Text[Length])
		++Length;
	if (Length < 2 || Length > (IsPassword ? 16u : 15u))
		return false;
	if (!IsPassword && !OnlineClient_IsLetter(Text[0]))
		return false;
	for (uint32_t I = 0; I < Length; ++I)
		if (!OnlineClient_IsNameChar(Text[I], IsPassword))
			return false;
	return true;
}

// Search filters -----------------------------------------------------------------

void OnlineClient_SaveSearchFilters(int32_t Voice, int32_t Difficulty, int32_t Mission, int32_t Mode,
                                    const char16_t* Name)
{
	const std::string Path = AccountsPath();
	clConfigFile Accounts;
	Accounts.LoadFromFile(Path.c_str());
	Accounts.SetInt(FilterSection, "Voice", Voice);
	Accounts.SetInt(FilterSection, "Difficulty", Difficulty);
	Accounts.SetInt(FilterSection, "Mission", Mission);
	Accounts.SetInt(FilterSection, "Mode", Mode);
	char Ansi[FilterNameSize] = {};
	if (!ToAnsi(Name, Ansi, sizeof(Ansi)))
		Ansi[0] = 0;
	Accounts.SetString(FilterSection, "Name", Ansi);
	Accounts.Save(Path.c_str());
}

void OnlineClient_LoadSearchFilters(int32_t* Voice, int32_t* Difficulty, int32_t* Mission, int32_t* Mode,
                                    char16_t* Name)
{
	const std::string Path = AccountsPath();
	clConfigFile Accounts;
	Accounts.LoadFromFile(Path.c_str());
	int32_t* const Outputs[] = {Voice, Difficulty, Mission, Mode};
	const char* const Keys[] = {"Voice", "Difficulty", "Mission", "Mode"};
	for (int I = 0; I < 4; ++I)
	{
		if (!Accounts.HasKey(FilterSection, Keys[I]))
			return;
		if (Outputs[I])
			*Outputs[I] = Accounts.GetInt(FilterSection, Keys[I], 0);
	}
	if (!Name)
		return;
	char Ansi[FilterNameSize] = {};
	Accounts.GetString(FilterSection, "Name", "", Ansi, sizeof(Ansi));
	FromAnsi(Ansi, Name, FilterNameSize);
}
