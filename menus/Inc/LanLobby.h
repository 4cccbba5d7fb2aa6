#pragma once
// Where the two players of a local-network session meet before they play:
// the players with their ready and voice flags, the session's record, and the
// ready and launch handshake through which both stations open the same map
// in the same lock-step game. The host launches once both are ready; the
// client follows when it sees the host's launch flag. Neither starts the
// lock-step game here: each map's load waits until both stations are in.
#include "menus/LanSession.h"

#include "core/Base/Strings.h"

#include <functional>
#include <vector>

class CLanLobby
{
public:
	// What the page tells the player.
	enum ENotice
	{
		NOTICE_None,
		NOTICE_WaitOtherPlayers,
		NOTICE_AllPlayersNotReady,
		NOTICE_LaunchError,
		NOTICE_SessionLost,
	};
	// The players' rows and the session's texts refresh at most this often.
	static constexpr FLOAT RefreshSeconds = 0.5f;

	// Exec runs a console command of the station (the map's opening).
	CLanLobby(FLanSessionService& InSession, std::function<bool(const FString&)> InExec)
	    : Session(InSession), Exec(std::move(InExec))
	{
	}

	// The page shows: the role is read and the first refresh is at once.
	void Open();
	// One frame of the shown page.
	ENotice Update(FLOAT Seconds);
	// The ready-and-launch button.
	ENotice PressReadyLaunch();

	// The host's partner is in the session and ready: the launch button launches now.
	bool IsPartnerReady();
	bool IsHost() const { return bHost; }
	bool IsLaunched() const { return bLaunched; }
	bool IsSessionLost() const { return bSessionLost; }
	const std::vector<GameNet::FNetPlayerInfo>& GetPlayers() const { return Players; }
	const GameNet::FNetSessionInfo& GetRecord() const { return Record; }
	// The command the launch sent, empty before it.
	const FString& GetLaunchCommand() const { return LaunchCommand; }

private:
	ENotice UpdatePlayers(FLOAT Seconds);
	void UpdateSessionInfo(FLOAT Seconds);
	// What holds the host's launch back: no partner, or one not ready.
	ENotice PartnerNotice();
	ENotice CheckHostLaunch();
	ENotice CheckClientLaunch();
	bool LaunchGame();
	ENotice LaunchOrFail();

	FLanSessionService& Session;
	std::function<bool(const FString&)> Exec;
	std::vector<GameNet::FNetPlayerInfo> Players;
	GameNet::FNetSessionInfo Record;
	FString LaunchCommand;
	FLOAT PlayerTimer = 0.0f;
	FLOAT InfoTimer = 0.0f;
	bool bHost = false;
	bool bLaunched = false;
	bool bSessionLost = false;
	bool bSeenSession = false;
};
