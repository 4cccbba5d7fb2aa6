#pragma once
// The sessions of the local network a player may join: searched when the
// page shows, again every period and on the refresh button, listed without
// the online ones and with those of another program version disabled, and
// joined; a joined session leads to the lobby.
#include "menus/LanSession.h"

#include <vector>

class CLanRoomList : public GameNet::FNetSessionListener
{
public:
	enum ENotice
	{
		NOTICE_None,
		NOTICE_Joining,
		NOTICE_JoinRefused,
		NOTICE_JoinFailed,
		NOTICE_Joined,
	};
	struct FRoom
	{
		GameNet::FNetSessionInfo Record;
		bool bDisabled = false;
	};
	static constexpr FLOAT DefaultSearchPeriod = 30.0f;
	static constexpr FLOAT RefreshHoldSeconds = 3.0f;

	explicit CLanRoomList(FLanSessionService& InSession, FLOAT InSearchPeriod = DefaultSearchPeriod);
	~CLanRoomList() override;
	CLanRoomList(const CLanRoomList&) = delete;
	CLanRoomList& operator=(const CLanRoomList&) = delete;

	void Open();
	void Close();
	// A search unless one runs; false when the bridge refused it.
	bool StartSearch();
	void Update(FLOAT Seconds);
	// The refresh button: a search now, the button held for a while.
	void PressRefresh();
	bool IsRefreshEnabled() const { return RefreshTimer <= 0.0f; }
	ENotice Join(INT Row);
	// What the last change of the bridge's state led to, read once.
	ENotice TakeNotice();

	const std::vector<FRoom>& GetRooms() const { return Rooms; }
	bool IsSearching() const { return bSearching; }
	// Counts every change of the rooms, so that a page redraws them only then.
	INT GetGeneration() const { return Generation; }

	void OnStateChanged(GameNet::NetBridgeState State) override;
	void OnPlayerJoined(const GameNet::FNetPlayerInfo&) override {}
	void OnPlayerLeft(const GameNet::FNetPlayerInfo&) override {}
	void OnBindingsChanged() override {}

private:
	void Listen(bool bOn);

	FLanSessionService& Session;
	std::vector<FRoom> Rooms;
	FLOAT SearchPeriod;
	FLOAT SearchTimer = 0.0f;
	FLOAT RefreshTimer = 0.0f;
	ENotice Notice = NOTICE_None;
	INT Generation = 0;
	bool bSearching = false;
	bool bJoining = false;
	bool bListening = false;
};
