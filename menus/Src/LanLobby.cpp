#include "menus/LanLobby.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

void CLanLobby::Open()
{
	bSessionLost = false;
	bSeenSession = false;
	bLaunched = false;
	LaunchCommand = FString();
	if (Session.HasChosenSession())
	{
		// Back from a mission: the host starts over not ready.
		if (Session.IsSessionMaster()) Session.PublishLocalPlayer(false, false);
		Session.ResetChosenSession();
	}
	bHost = Session.IsSessionMaster();
	PlayerTimer = InfoTimer = 0.0f;
	UpdatePlayers(RefreshSeconds + 0.1f);
	UpdateSessionInfo(RefreshSeconds + 0.1f);
}

CLanLobby::ENotice CLanLobby::Update(FLOAT Seconds)
{
	if (bSessionLost) return NOTICE_None;
	const ENotice Lost = UpdatePlayers(Seconds);
	if (Lost != NOTICE_None) return Lost;
	UpdateSessionInfo(Seconds);
	if (bLaunched || !Session.IsNetworkInitialized() || !Session.IsInSession()) return NOTICE_None;
	return bHost ? CheckHostLaunch() : CheckClientLaunch();
}

CLanLobby::ENotice CLanLobby::UpdatePlayers(FLOAT Seconds)
{
	const bool bUp = Session.IsNetworkInitialized() && Session.IsInSession();
	// A session just made may take a few frames to come up: it is lost only once it was there.
	if (bUp) bSeenSession = true;
	if (!Session.IsNetworkInitialized() || (!bUp && bSeenSession))
	{
		bSessionLost = true;
		return NOTICE_SessionLost;
	}
	if (!bUp) return NOTICE_None;
	PlayerTimer += Seconds;
	if (PlayerTimer <= RefreshSeconds) return NOTICE_None;
	Session.GetPlayerList(Players);
	PlayerTimer = 0.0f;
	return NOTICE_None;
}

void CLanLobby::UpdateSessionInfo(FLOAT Seconds)
{
	InfoTimer += Seconds;
	if (InfoTimer <= RefreshSeconds) return;
	if (Session.IsNetworkInitialized() && Session.IsInSession())
	{
		GameNet::FNetSessionInfo Fresh;
		if (Session.GetSessionInfo(Fresh)) Record = Fresh;
	}
	InfoTimer = 0.0f;
}

CLanLobby::ENotice CLanLobby::PressReadyLaunch()
{
	if (!Session.IsNetworkInitialized()) return NOTICE_None;
	if (Session.IsSessionMaster())
	{
		const ENotice Held = PartnerNotice();
		if (Held != NOTICE_None) return Held;
		Session.SetReady(true, true);
		Session.PublishLocalPlayer(true, false);
		return NOTICE_None;
	}
	GameNet::FNetPlayerInfo Own;
	if (!Session.GetLocalPlayerInfo(Own)) return NOTICE_None;
	Session.SetReady(!Own.Ready, true);
	return NOTICE_None;
}

CLanLobby::ENotice CLanLobby::PartnerNotice()
{
	std::vector<GameNet::FNetPlayerInfo> List;
	Session.GetPlayerList(List);
	if (List.size() < 2) return NOTICE_WaitOtherPlayers;
	for (const GameNet::FNetPlayerInfo& Player : List)
		if (!Player.Ready && !Player.Host) return NOTICE_AllPlayersNotReady;
	return NOTICE_None;
}

bool CLanLobby::IsPartnerReady()
{
	return Session.IsNetworkInitialized() && Session.IsSessionMaster() && PartnerNotice() == NOTICE_None;
}

CLanLobby::ENotice CLanLobby::CheckHostLaunch()
{
	std::vector<GameNet::FNetPlayerInfo> List;
	Session.GetPlayerList(List);
	if (List.size() < 2) return NOTICE_None;
	for (const GameNet::FNetPlayerInfo& Player : List)
		if (!Player.Ready) return NOTICE_None;
	Session.PublishLocalPlayer(true, true);
	return LaunchOrFail();
}

CLanLobby::ENotice CLanLobby::CheckClientLaunch()
{
	std::vector<GameNet::FNetPlayerInfo> List;
	Session.GetPlayerList(List);
	for (const GameNet::FNetPlayerInfo& Player : List)
	{
		if (!Player.Host || !Player.Ready) continue;
		if (Player.LaunchGame) return LaunchOrFail();
		// The host is ready: the client holds its own ready flag up until the launch.
		Session.PublishLocalPlayer(true, false);
	}
	return NOTICE_None;
}

CLanLobby::ENotice CLanLobby::LaunchOrFail()
{
	if (LaunchGame()) return NOTICE_None;
	Session.PublishLocalPlayer(false, false);
	return NOTICE_LaunchError;
}

bool CLanLobby::LaunchGame()
{
	if (!Session.IsNetworkInitialized()) return false;
	GameNet::FNetSessionInfo Launch;
	if (!Session.GetSessionInfo(Launch)) return false;
	// The mission is looked up before the engine is told of the networked game: a station
	// without it leaves nothing half started.
	FString Command;
	if (!appLanLaunchCommand(Launch, Command)) return false;
	if (!Session.PrepareLockStep(Launch.MaxPlayers)) return false;
	if (!Exec || !Exec(Command)) return false;
	LaunchCommand = Command;
	bLaunched = true;
	// Both stations name the session they launch: the host's room and the one the joiner joined are one.
	if (GLog)
		GLog->Logf(TEXT("The local network's session %s of %s launches %s as %s"), FString(Launch.Name).Len() ? *FString(Launch.Name) : TEXT("(unnamed)"),
		    FString(Launch.Address).Len() ? *FString(Launch.Address) : TEXT("(no address)"), *Command, bHost ? TEXT("host") : TEXT("joiner"));
	return true;
}
