#include "online/KVMessageTypes.h"

#include "online/clData.h"
#include "online/clGameMessage.h"

#include <cstdio>
#include <cstring>

namespace
{
struct FTypeName
{
	uint16_t Code;
	const char* Name;
};

const FTypeName RouterNames[] = {
	{1, "NEWUSERREQUEST"},
	{2, "CONNECTIONREQUEST"},
	{3, "PLAYERNEW"},
	{4, "DISCONNECTION"},
	{5, "PLAYERREMOVED"},
	{7, "NEWS"},
	{8, "SEARCHPLAYER"},
	{9, "REMOVEACCOUNT"},
	{11, "SERVERSLIST"},
	{13, "SESSIONLIST"},
	{15, "PLAYERLIST"},
	{16, "GETGROUPINFO"},
	{17, "GROUPINFO"},
	{18, "GETPLAYERINFO"},
	{19, "PLAYERINFO"},
	{20, "CHATALL"},
	{21, "CHATLIST"},
	{22, "CHATSESSION"},
	{24, "CHAT"},
	{26, "CREATESESSION"},
	{27, "SESSIONNEW"},
	{28, "JOINSESSION"},
	{31, "JOINNEW"},
	{32, "LEAVESESSION"},
	{33, "JOINLEAVE"},
	{34, "SESSIONREMOVE"},
	{38, "KVSUCCESS"},
	{39, "KVFAIL"},
	{40, "BEGINGAME"},
	{45, "UPDATEPLAYERINFO"},
	{48, "MASTERCHANGED"},
	{51, "UPDATESESSIONSTATE"},
	{52, "URGENTMESSAGE"},
	{54, "NEWWAITMODULE"},
	{55, "KILLMODULE"},
	{58, "STILLALIVE"},
	{59, "PING"},
	{60, "PLAYERKICK"},
	{61, "PLAYERMUTE"},
	{62, "ALLOWGAME"},
	{63, "FORBIDGAME"},
	{64, "GAMELIST"},
	{65, "UPDATEADVERTISMEMENTS"},
	{66, "UPDATENEWS"},
	{67, "VERSIONLIST"},
	{68, "UPDATEVERSIONS"},
	{70, "UPDATEDISTANTROUTERS"},
	{71, "ADMINLOGIN"},
	{72, "STAT_PLAYER"},
	{73, "STAT_GAME"},
	{74, "UPDATEFRIEND"},
	{75, "ADDFRIEND"},
	{76, "DELFRIEND"},
	{77, "LOGINWAITMODULE"},
	{78, "LOGINFRIENDS"},
	{79, "ADDIGNOREFRIEND"},
	{80, "DELIGNOREFRIEND"},
	{81, "STATUSCHANGE"},
	{82, "JOINARENA"},
	{83, "LEAVEARENA"},
	{84, "IGNORELIST"},
	{85, "IGNOREFRIEND"},
	{86, "GETARENA"},
	{87, "GETSESSION"},
	{88, "PAGEPLAYER"},
	{89, "FRIENDLIST"},
	{90, "PEERMSG"},
	{91, "PEERPLAYER"},
	{92, "DISCONNECTFRIENDS"},
	{93, "JOINWAITMODULE"},
	{94, "LOGINSESSION"},
	{95, "DISCONNECTSESSION"},
	{96, "PLAYERDISCONNECT"},
	{97, "ADVERTISEMENT"},
	{98, "MODIFYUSER"},
	{99, "STARTGAME"},
	{100, "CHANGEVERSION"},
	{101, "PAGER"},
	{102, "LOGIN"},
	{103, "PHOTO"},
	{104, "LOGINARENA"},
	{106, "SQLCREATE"},
	{107, "SQLSELECT"},
	{108, "SQLDELETE"},
	{109, "SQLSET"},
	{110, "SQLSTAT"},
	{111, "SQLQUERY"},
	{127, "ROUTERLIST"},
	{131, "DISTANCEVECTOR"},
	{132, "WRAPPEDMESSAGE"},
	{133, "CHANGEFRIEND"},
	{134, "NEWRELFRIEND"},
	{135, "DELRELFRIEND"},
	{136, "NEWIGNOREFRIEND"},
	{137, "DELETEIGNOREFRIEND"},
	{138, "ARENACONNECTION"},
	{139, "ARENADISCONNECTION"},
	{140, "ARENAWAITMODULE"},
	{141, "ARENANEW"},
	{143, "NEWBASICGROUP"},
	{144, "ARENAREMOVED"},
	{145, "DELETEBASICGROUP"},
	{146, "SESSIONSBEGIN"},
	{148, "GROUPDATA"},
	{151, "ARENA_MESSAGE"},
	{157, "ARENALISTREQUEST"},
	{158, "ROUTERPLAYERNEW"},
	{159, "BASEGROUPREQUEST"},
	{166, "UPDATEPLAYERPING"},
	{169, "UPDATEGROUPSIZE"},
	{179, "SLEEP"},
	{180, "WAKEUP"},
	{181, "SYSTEMPAGE"},
	{189, "SESSIONOPEN"},
	{190, "SESSIONCLOSE"},
	{192, "LOGINCLANMANAGER"},
	{193, "DISCONNECTCLANMANAGER"},
	{194, "CLANMANAGERPAGE"},
	{195, "UPDATECLANPLAYER"},
	{196, "PLAYERCLANS"},
	{199, "GETPERSISTANTGROUPINFO"},
	{202, "UPDATEGROUPPING"},
	{203, "DEFERREDGAMESTARTED"},
	{205, "BEGINCLIENTHOSTGAME"},
	{209, "LOBBY_MSG"},
	{210, "LOBBYSERVERLOGIN"},
	{211, "SETGROUPSZDATA"},
	{212, "GROUPSZDATA"},
	{216, "UPDATEPLAYERGROUPPING"},
	{220, "ROUTERGLOBALSTATS"},
};

const FTypeName LobbyNames[] = {
	{2, "LB_LOBBYSERVERADMLOGIN"},
	{3, "LB_LOBBYSERVERJOIN"},
	{5, "LB_SLEEP"},
	{6, "LB_WAKEUP"},
	{8, "LB_GROUPLEAVE"},
	{9, "LB_GROUPINFOGET"},
	{10, "LB_PLAYERKICK"},
	{11, "LB_LOBBYCREATE"},
	{12, "LB_ROOMCREATE"},
	{14, "LB_PARENTGROUPIDGET"},
	{15, "LB_GAMESTART"},
	{17, "LB_MATCHSTART"},
	{19, "LB_LOBBYSRVREMOVED"},
	{20, "LB_LOBBYSRVNEW"},
	{21, "LB_LOBBYLOGIN"},
	{23, "LB_LOBBYJOIN"},
	{24, "LB_ROOMJOIN"},
	{27, "LB_MASTERNEW"},
	{30, "LB_MATCHRESULTS"},
	{31, "LB_UPDATEGROUPSETTINGS"},
	{32, "LB_UPDATEPING"},
	{33, "LB_GAMEREADY"},
	{34, "LB_GAMECONNECTED"},
	{35, "LB_GAMEFINISHED"},
	{36, "LB_PLAYERBAN"},
	{37, "LB_GETPLAYERBANNEDLIST"},
	{38, "KVSUCCESS"},
	{39, "KVFAIL"},
	{40, "LB_PLAYERUNBAN"},
	{41, "LB_GAMEUPDATEINFO"},
	{44, "LB_PLAYERMATCHSTARTED"},
	{45, "LB_MATCHFINISH"},
	{50, "LB_MEMBERGROUPJOIN"},
	{51, "LB_MEMBERGROUPLEAVE"},
	{52, "LB_GROUPREMOVED"},
	{53, "LB_GROUPINFO"},
	{54, "LB_GROUPNEW"},
	{55, "LB_GROUPREMOVE"},
	{56, "LB_GAMESTARTED"},
	{57, "LB_GROUPCONFIGUPDATE"},
	{59, "LB_MASTERCHANGE"},
	{62, "LB_MATCHSTARTED"},
	{64, "LB_PLAYERBANNEDLIST"},
	{65, "LB_MATCHREADY"},
	{68, "LB_PLAYERGAMEFINISHED"},
	{69, "LB_PLAYERUPDATESTATUS"},
	{70, "LB_PLAYERMATCHFINISHED"},
	{101, "LB_URGENTMESSAGE"},
	{102, "LB_CONNECTIONREQUEST"},
	{103, "LB_MEMBERNEW"},
	{104, "LB_MEMBERREMOVE"},
	{105, "LB_NEWWAITMODULE"},
	{106, "LB_PLAYERGROUPGET"},
	{107, "LB_REGISTERSERVER"},
	{108, "LB_TERMINATESERVER"},
	{150, "LB_GMLOGIN"},
	{151, "LB_GMMEMBERSLIST"},
	{152, "LB_GMMEMBERNEW"},
	{153, "LB_GMMEMBERREMOVE"},
	{154, "LB_GMMASTERCHANGE"},
	{155, "LB_GMUPDATEGROUPSETTINGS"},
	{250, "LB_GAMESTATS"},
	{251, "LB_GETBASICLOBBIESINFO"},
};

template <size_t N>
const char* Find(const FTypeName (&Table)[N], uint32_t Code)
{
	for (const FTypeName& Entry : Table)
		if (Entry.Code == Code)
			return Entry.Name;
	return nullptr;
}
} // namespace

void KVRouterTypeName(uint8_t Type, ExtAlloc::string& Out)
{
	if (const char* Name = Find(RouterNames, Type))
		Out += Name;
	else
		KVAppendFormat(Out, "%u", static_cast<unsigned>(Type));
}

void KVLobbyTypeName(uint16_t Type, ExtAlloc::string& Out)
{
	if (const char* Name = Find(LobbyNames, Type))
		Out += Name;
	else
		KVAppendFormat(Out, "%u", static_cast<unsigned>(Type));
}

void KVRouterTypeText(uint8_t Type, char* Out)
{
	const char* Name = (Type == 216 || Type == 220) ? nullptr : Find(RouterNames, Type);
	if (Name)
		std::snprintf(Out, KV_TYPE_NAME_SIZE, "%s", Name);
	else
		std::snprintf(Out, KV_TYPE_NAME_SIZE, "%d", Type);
}

void KVGameTargetName(uint8_t Target, char* Out)
{
	static const char* const Names[] = {nullptr, "SENDTOOTHERPLAYERS", "SENDTOPLAYERGROUP", "SENDTOPLAYER",
	                                     "SENDTOSERVER", "SENDTOALLPLAYERS"};
	if (Target >= 1 && Target <= 5)
		std::snprintf(Out, KV_TYPE_NAME_SIZE, "%s", Names[Target]);
	else
		std::snprintf(Out, KV_TYPE_NAME_SIZE, "%d", Target);
}

void KVGameEventName(const clGameMessage& Message, char* Out)
{
	if (Message.GetDataLength() == 0)
	{
		std::snprintf(Out, KV_TYPE_NAME_SIZE, "none");
		return;
	}
	static const FTypeName Events[] = {
		{239, "EVENT_PLAYERINFOS"}, {240, "EVENT_SERVERTIME"}, {241, "EVENT_NEWMASTER"}, {242, "EVENT_PLAYERLEFT"},
		{243, "EVENT_NEWPLAYER"},   {249, "EVENT_OWNID"},      {250, "EVENT_REGISTER"},
	};
	const uint8_t Event = Message.GetData()[0];
	if (const char* Name = Find(Events, Event))
		std::snprintf(Out, KV_TYPE_NAME_SIZE, "%s", Name);
	else
		std::snprintf(Out, KV_TYPE_NAME_SIZE, "%d", Event);
}

const char* KVModuleName(uint8_t Module)
{
	static const char* const Names[] = {nullptr, "ROUTER", "ARENA", "WAITMOD", "PLAYER", "ALLPLAYERS", "DATABASE",
	                                     "PLAYERLIST", nullptr, "GAME", "ADMIN", nullptr, "LOBBY"};
	return Module < 13 ? Names[Module] : nullptr;
}
