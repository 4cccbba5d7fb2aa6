/*
 * Keeps the list of local-network rooms and carries a join through to a started session. Searches
 * and joins are begun here and finish later in OnStateChanged, which is reached only while this
 * object is registered as a listener. The bSearching and bJoining flags say which results are
 * awaited, and the outcome of a join waits in Notice until TakeNotice collects it. Generation
 * rises whenever the rooms are replaced or cleared, so a view can tell that its rows are stale.
 */
#include "menus/LanRoomList.h"

// A zero or negative period falls back to the default, so Update does not search on each call.
CLanRoomList::CLanRoomList(FLanSessionService& InSession, FLOAT InSearchPeriod)
    : Session(InSession), SearchPeriod(InSearchPeriod > 0.0f ? InSearchPeriod : DefaultSearchPeriod)
{
}

// The bridge outlives the menus: it must not call a page that is gone.
CLanRoomList::~CLanRoomList() { Listen(false); }

void CLanRoomList::Listen(bool bOn)
{
	// Keeps adding and removing paired: a repeated request changes nothing, so the listener is
	// registered at most once.
	if (bOn == bListening) return;
	bListening = bOn;
	if (bOn)
		Session.AddListener(this);
	else
		Session.RemoveListener(this);
}

void CLanRoomList::Open()
{
	// A local-network search and join need the network of the local network:
	// a join refuses a record whose online flag differs from the network's.
	if (!Session.IsNetworkInitialized()) Session.InitNetwork(0);
	Rooms.clear();
	++Generation;
	Notice = NOTICE_None;
	SearchTimer = 0.0f;
	StartSearch();
}

void CLanRoomList::Close()
{
	Rooms.clear();
	++Generation;
	bSearching = false;
	bJoining = false;
	Listen(false);
}

bool CLanRoomList::StartSearch()
{
	if (bSearching) return true;
	Listen(true);
	// Raised before the call because OnStateChanged ignores a finished search while the flag is
	// down. A refused search lowers it again, and stops listening unless a join still needs the
	// listener.
	bSearching = true;
	if (Session.FindSessions()) return true;
	bSearching = false;
	if (!bJoining) Listen(false);
	return false;
}

void CLanRoomList::Update(FLOAT Seconds)
{
	SearchTimer += Seconds;
	if (SearchTimer > SearchPeriod)
	{
		SearchTimer = 0.0f;
		StartSearch();
	}
	if (RefreshTimer > 0.0f) RefreshTimer -= Seconds;
}

void CLanRoomList::PressRefresh()
{
	StartSearch();
	SearchTimer = 0.0f;
	RefreshTimer = RefreshHoldSeconds;
}

CLanRoomList::ENotice CLanRoomList::Join(INT Row)
{
	if (Row < 0 || Row >= static_cast<INT>(Rooms.size()) || Rooms[Row].bDisabled) return NOTICE_None;
	// Copied, not referenced: the next line clears the vector that holds it.
	const GameNet::FNetSessionInfo Record = Rooms[Row].Record;
	Rooms.clear();
	++Generation;
	bSearching = false;
	if (Session.IsInSession()) Session.EndSession();
	Session.SetSessionRole(2);
	Session.PublishLocalPlayer(false, false);
	Listen(true);
	if (!Session.JoinSession(Record)) return NOTICE_JoinRefused;
	bJoining = true;
	return NOTICE_Joining;
}

CLanRoomList::ENotice CLanRoomList::TakeNotice()
{
	// Hands a notice out once; the next call returns NOTICE_None until another join ends.
	const ENotice Out = Notice;
	Notice = NOTICE_None;
	return Out;
}

void CLanRoomList::OnStateChanged(GameNet::NetBridgeState State)
{
	if (State == GameNet::NetBridgeState::SearchFinished && bSearching)
	{
		bSearching = false;
		Rooms.clear();
		++Generation;
		std::vector<GameNet::FNetSessionInfo> Found;
		Session.GetFoundSessions(Found);
		const DWORD Version = Session.GetSessionVersion();
		for (const GameNet::FNetSessionInfo& Record : Found)
		{
			if (Record.Online) continue;
			FRoom Room;
			Room.Record = Record;
			// A room of another version stays listed but disabled, and Join turns such a row down.
			Room.bDisabled = Record.Version != Version;
			Rooms.push_back(Room);
		}
		if (!bJoining) Listen(false);
	}
	else if (State == GameNet::NetBridgeState::Joined && bJoining)
	{
		bJoining = false;
		Listen(false);
		if (Session.IsInSession() && Session.StartMultiplayerSession())
			Notice = NOTICE_Joined;
		else
		{
			Notice = NOTICE_JoinFailed;
			StartSearch();
		}
	}
}
