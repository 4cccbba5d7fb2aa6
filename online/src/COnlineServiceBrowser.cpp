// The game's answers to a public server browser while this user hosts a room.
#include "online/COnlineServiceManager.h"

#include "ServiceBody.h"
#include "online/COnlineHost.h"
#include "online/ServerQueryResponder.h"

#include <cstring>

namespace
{
constexpr uint16_t GamePort = 8888;
constexpr int32_t MaxPlayers = 2;
constexpr uint32_t MapNameSize = 32;
constexpr uint32_t PlayerNameSize = 20;
constexpr uint32_t MaxListedPlayers = 16;
constexpr int32_t MissionMode = 2;
constexpr int32_t EliteMode = 3;

// Mode 2 gives "Mission" and 3 gives "Elite"; other values, including the 0 the callers start
// from, give "n/a".
const char* GameTypeOf(int32_t Mode) { return Mode == MissionMode ? "Mission" : Mode == EliteMode ? "Elite" : "n/a"; }
} // namespace

void COnlineServiceManager::StartServerResponder()
{
	FServerQueryAnswers Answers;
	Answers.WantStatus = &ASEQuery_wantstatus;
	Answers.WantRules = &ASEQuery_wantrules;
	Answers.WantPlayers = &ASEQuery_wantplayers;
	// The callbacks are static and get this pointer back as User, so the manager must outlive the
	// running responder.
	Answers.User = this;
	ServerQueryResponder_SetAnswers(Answers);
	// The answers are registered before the start, so the first query already finds them. The flag
	// records a successful start for StopServerResponder.
	ResponderFlag = ServerQueryResponder_Start(GamePort, true, nullptr) == 1;
}

void COnlineServiceManager::StopServerResponder()
{
	// The flag keeps a second stop, or one after a failed start, from closing a responder that is
	// not running.
	if (ResponderFlag)
		ServerQueryResponder_Close();
	ResponderFlag = false;
}

void COnlineServiceManager::GetMapDisplayName(int32_t MapId, char* Out, uint32_t Size)
{
	if (!Out || Size == 0)
		return;
	// The buffer starts as an empty string, and a map the host cannot name gets the localized text
	// for an unknown option.
	Out[0] = 0;
	if (!Host.GetMapName(MapId, Out, Size))
		Host.Localize("Localization\\PreGameMenus", "OPTIONSVALUE", "OptionUnknown", Out, Size);
}

void COnlineServiceManager::ASEQuery_wantstatus(void* User)
{
	COnlineServiceManager& M = *static_cast<COnlineServiceManager*>(User);
	M.TraceChat("[A.S.E.] ASEQuery_wantstatus");
	// Room id 0 means there is no current room, so the query gets no status.
	if (M.CurrentRoom.RoomId == 0)
		return;
	int32_t Mode = 0, MapId = -1;
	bool Private = false;
	M.Host.GetSessionSummary(M.CurrentRoom.Data.Session(), &Mode, &Private, &MapId);
	char Map[MapNameSize] = {};
	M.GetMapDisplayName(MapId, Map, sizeof(Map));
	char Version[33] = {};
	M.GetGameVersionText(Version, sizeof(Version));
	// The published record carries no password: the block's own flag tells a protected room.
	ServerQueryResponder_AddStatus(M.CurrentRoom.Name, GameTypeOf(Mode), Map, Version, M.CurrentRoom.Data.HasPassword(),
	                               static_cast<int32_t>(M.CurrentRoom.Players), MaxPlayers);
}

void COnlineServiceManager::ASEQuery_wantrules(void* User)
{
	COnlineServiceManager& M = *static_cast<COnlineServiceManager*>(User);
	M.TraceChat("[A.S.E.] ASEQuery_wantrules");
	if (M.CurrentRoom.RoomId == 0)
		return;
	int32_t Mode = 0, MapId = -1;
	bool Private = false;
	M.Host.GetSessionSummary(M.CurrentRoom.Data.Session(), &Mode, &Private, &MapId);
	char Map[MapNameSize] = {};
	M.GetMapDisplayName(MapId, Map, sizeof(Map));
	ServerQueryResponder_AddRule("Mode", "Coop");
	ServerQueryResponder_AddRule("Private", Private ? "True" : "False");
	ServerQueryResponder_AddRule("Map", Map);
}

void COnlineServiceManager::ASEQuery_wantplayers(void* User)
{
	COnlineServiceManager& M = *static_cast<COnlineServiceManager*>(User);
	M.TraceChat("[A.S.E.] ASEQuery_wantplayers");
	char Names[MaxListedPlayers][PlayerNameSize] = {};
	// The host gets one flat buffer of 16 slots of 20 bytes, so the stride passed must match the
	// row size of Names.
	const uint32_t Count = M.Host.GetPlayerNames(&Names[0][0], PlayerNameSize, MaxListedPlayers);
	// The second bound keeps the loop inside Names if the host reports more players than fit.
	for (uint32_t I = 0; I < Count && I < MaxListedPlayers; ++I)
	{
		// Forcing the last byte to zero limits a name to 19 characters and keeps reads within its
		// slot.
		Names[I][PlayerNameSize - 1] = 0;
		ServerQueryResponder_AddPlayer(Names[I], "", "", "", "", "");
	}
}
