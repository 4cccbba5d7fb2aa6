#pragma once
// The online match creation page ("P_OnlineCreate"): the host sets the
// session's options; the session is made on this station through the
// multiplayer bridge, and the lobby server makes the room that carries its
// record. The room page follows once the player is in the room.
#include "menus/OnlinePage.h"
#include "menus/SessionOptionList.h"

#include "netbridge/Bridge/SessionInfo.h"

#include <cstdint>

enum { MSGBOX_OnlineCreateFailed = 0, MSGBOX_RoomRefused = 51 };

class COnlineCreatePage : public COnlinePage
{
public:
	// Frames the progress screen gets to appear before the session is made.
	static constexpr INT CreateWaitFrames = 2;

	explicit COnlineCreatePage(CMenusManager* InManager) : COnlinePage(InManager), Options(InManager) {}

	bool FindControls() override;
	void OnInitDone() override;
	bool Show(bool bShow) override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	void OnMessageBoxAccept(INT Id) override;

	// "B_LoadGame": the values taken, the creation two frames later.
	void RequestCreate();
	// The record copy that goes to the lobby server: every other station sees
	// it, so it never carries the password, which the lobby server keeps apart.
	static GameNet::FNetSessionInfo PublishedRecord(const GameNet::FNetSessionInfo& Record);

	CMenuPage* FollowUpPage = nullptr;
	CSessionOptionList Options;
	GameNet::FNetSessionInfo Record;
	uint32_t CurrentRoomId = 0;
	INT CreateWait = 0;

private:
	void CreateSession();
	bool bShown = false;
};
