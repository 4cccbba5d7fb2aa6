#pragma once
// What the local-network co-operative pages use of the multiplayer bridge and
// of the engine: start the network, search, host and join a session, read its
// record and players, publish this station's ready and launch flags, and
// start the lock-step game both stations launch. The game's one goes through
// the bridge; tests put two stations of their own in its place.
#include "netbridge/Bridge/BridgeState.h"
#include "netbridge/Bridge/SessionInfo.h"

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

#include <string>
#include <vector>

// Who kept the chosen session across the travel.
enum EChosenSession { CHOSEN_HostReturns = 101, CHOSEN_ClientReturns = 102, CHOSEN_HostRequested = 104, CHOSEN_ConnectRequested = 106 };

class FLanSessionService
{
public:
	virtual ~FLanSessionService() = default;
	virtual bool IsNetworkInitialized() = 0;
	// Online 1 serves the online service, 0 the local network.
	virtual void InitNetwork(INT Online) = 0;
	virtual bool IsInSession() = 0;
	virtual bool IsSessionMaster() = 0;
	// A search of the local network; false while a search or a join is busy.
	virtual bool FindSessions() = 0;
	// Copies of what the last search found: the bridge frees its own records at the next search.
	virtual void GetFoundSessions(std::vector<GameNet::FNetSessionInfo>& Out) = 0;
	virtual bool HostSession(const GameNet::FNetSessionInfo& Record) = 0;
	virtual bool JoinSession(const GameNet::FNetSessionInfo& Record) = 0;
	virtual void AddListener(GameNet::FNetSessionListener* Listener) = 0;
	virtual void RemoveListener(GameNet::FNetSessionListener* Listener) = 0;
	virtual bool GetSessionInfo(GameNet::FNetSessionInfo& Record) = 0;
	virtual bool UpdateSessionDescription(const GameNet::FNetSessionInfo& Record) = 0;
	virtual void GetPlayerList(std::vector<GameNet::FNetPlayerInfo>& Out) = 0;
	virtual bool GetLocalPlayerInfo(GameNet::FNetPlayerInfo& Out) = 0;
	virtual void SetReady(bool Ready, bool Publish) = 0;
	// The ready flag in the player information of this station's player, or of the other station's.
	virtual bool IsPlayerReady(bool Remote) = 0;
	// This station's player information with those ready and launch flags, published.
	virtual void PublishLocalPlayer(bool Ready, bool Launch) = 0;
	// The program version a session must carry to be joined.
	virtual DWORD GetSessionVersion() = 0;
	// A session chosen before the last travel (the lobby the players come back to).
	virtual bool HasChosenSession() = 0;
	virtual void ResetChosenSession() = 0;
	// Kept for the front end after the travel: code 101 a host, 102 a client going back to their lobby.
	virtual void ChooseSession(const GameNet::FNetSessionInfo& Record, INT Code)
	{
		(void)Record;
		(void)Code;
	}
	virtual INT GetChosenSessionCode() { return 0; }
	// The bridge's online flag (1 the online service, 0 the local network), as a join compares it with a record's.
	virtual void SetOnlineMode(INT Online) { (void)Online; }
	// The chosen session's record; false without one.
	virtual bool GetChosenSession(GameNet::FNetSessionInfo& Record)
	{
		(void)Record;
		return false;
	}
	// The two players' text chat through the bridge's replicated queue.
	virtual void SendChatMessage(const std::u16string& Line) = 0;
	virtual bool HasRemoteChatMessage() = 0;
	virtual std::u16string PopChatMessage() = 0;
	// This station's player's key bindings, one text per key code, for the partner's station that plays him.
	// A station that is no session's publishes nothing.
	virtual void PublishBindings(const FString* Bindings, INT Count)
	{
		(void)Bindings;
		(void)Count;
	}

	// The partner's key bindings, one text per key code up to Count; false while his station published none.
	virtual bool GetRemoteBindings(FString* Bindings, INT Count)
	{
		(void)Bindings;
		(void)Count;
		return false;
	}
	// The engine's side: its role (1 host, 2 client), the end of its session and its start.
	virtual void SetSessionRole(INT Role) = 0;
	virtual void EndSession() = 0;
	virtual bool StartMultiplayerSession() = 0;
	// The engine told that the map about to open is a networked game of that
	// many players; the map's load brings this station into its lock-step game
	// once the partner's station is in too. False outside a session.
	virtual bool PrepareLockStep(INT Players) = 0;
};

// The service the pages use: the bridge's unless a test set its own.
FLanSessionService& appLanSession();
void appSetLanSession(FLanSessionService* Service);

// The command that opens the session's mission on a station, from the record
// and the station's catalogue; false when the catalogue lacks the mission.
bool appLanLaunchCommand(const GameNet::FNetSessionInfo& Record, FString& Command);

// The record's station: its URL "rudp:/address=<host>;port=<port>" and its host address (both cut to their fields).
void appSetRecordStation(GameNet::FNetSessionInfo& Record, const std::u16string& Host, GameNet::uint32 Port);
