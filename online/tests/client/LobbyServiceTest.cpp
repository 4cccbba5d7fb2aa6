// The lobby service's readers of replies, events and the group directory,
// and the field lists of its requests, without a network: records are put
// into its queue as the core would, requests wait in the lobby-server list.
#include "LobbyTestSupport.h"

#include "online/CConnection.h"
#include "online/CLobbySrvConnectionList.h"
#include "online/CMsgQueue.h"
#include "online/clLobbyService.h"

#include <gtest/gtest.h>

namespace OnlineTest
{
namespace
{
// Attaches the service to a router that never connects and to a queue the test fills itself.
// Replies and events are tested by pushing records and reading the recorder, requests by looking
// at what waits in the lobby-server list.
class LobbyServiceTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(Lobby.Attach(&Router, &Queue, "Alice", "10.0.0.2", "255.0.0.0"));
		Lobby.SetCallbacks(&Recorder);
	}

	CLobbySrvConnectionList& Servers() { return *Lobby.GetServerList(); }

	// Queues a record and runs the reader of the first queued code.
	std::string Read(CCurMessage* Record)
	{
		// The reader is picked by the type at the front of the queue, so the queue must be empty
		// before the push; otherwise an older record would be read instead. Earlier events are
		// cleared so that the result belongs to this record.
		Queue.Push(Record);
		Recorder.Events.clear();
		Lobby.HandleMessage(Queue.PeekType());
		return Recorder.Joined();
	}

	// A lobby server accepts the lobby login.
	void LogInTo(uint32_t ServerId)
	{
		// The server id is given twice, inside the answer and as the source of the record, because
		// a login counts when the two agree. 38 marks success.
		Queue.Push(LobbyRecord({"210", {ServerId}}, ServerId, 38));
		ASSERT_TRUE(Lobby.OnLobbyServerLogin());
		ASSERT_TRUE(Lobby.IsLoggedIn());
	}

	// The field list of the last request waiting for a server.
	std::string LastPending() const { return Show(Lobby.GetServerList()->GetPending().back().Body); }

	// Members are destroyed in reverse order, so Lobby goes before the router and the queue it
	// holds pointers to. Keep both declared ahead of it.
	CConnection Router; // never connected: requests wait for their server
	CMsgQueue Queue;
	clLobbyService Lobby;
	FLobbyRecorder Recorder;
};

// Body holds the values of the record, starting with its type. An empty Expected means the record
// is dropped without raising an event.
struct FReadCase
{
	const char* Name;
	std::vector<V> Body;
	std::string Expected;
};

// Gives a text of exact length, for testing a limit from both sides, such as 32 accepted and 33
// refused.
const std::string Long(size_t Length) { return std::string(Length, 'x'); }

TEST_F(LobbyServiceTest, RepliesAndEventsRaiseTheirSlotsWithTheirArguments)
{
	const std::string Name32 = Long(32), Name33 = Long(33), Name15 = Long(15), Name16 = Long(16);
	const std::string Text128 = Long(128), Text129 = Long(129);
	// In a reply the type is the outcome, 38 or 39, followed by the sub-type and its fields. A
	// failure puts the code ahead of the group: {39, {23, {11, 7}}} becomes code 11, group 7. A
	// success has no code, so {38, {23, {7, "hello"}}} becomes code 0, group 7. The trailing 5 in
	// the expected texts is the server. In lists, an unreadable entry ends the reading but keeps
	// the events already raised, as with "C" in the game members list.
	const FReadCase Cases[] = {
	    {"join failure with code and group", {39, {23, {11, 7}}}, "LobbyJoinResult 39 11 '' 7 5"},
	    {"join success with text", {38, {23, {7, "hello"}}}, "LobbyJoinResult 38 0 'hello' 7 5"},
	    {"room join text over its limit", {38, {24, {7, Text129}}}, ""},
	    {"made-up failure of a room creation", {39, {12, {19, 5}}}, "RoomCreateResult 39 19 '5' 0 0"},
	    {"room created", {38, {12, {1001, "Den", 5}}}, "RoomCreateResult 38 0 'Den' 1001 5"},
	    {"result neither success nor failure", {40, {23, {7}}}, ""},
	    {"made-up failure of a kick", {39, {10, {19, 7}}}, "PlayerKickResult 39 19 '' 7 5"},
	    {"ban with a name over 15", {38, {36, {7, Name16}}}, ""},
	    {"parent of a group", {38, {14, {7, 3}}}, "ParentGroupIdGetResult 38 0 7 5 3"},
	    {"game start", {38, {15, {7}}}, "GameStartResult 38 0 7 5"},
	    {"match results", {39, {30, {4, 7}}}, "MatchResultsResult 39 4 7"},
	    {"reply 46 with an empty block", {38, {46, {7, V::B("")}}}, "LobbyReply46 38 0 <>z0 7 5"},
	    {"reply 46 failure", {39, {46, {2, 7}}}, "LobbyReply46 39 2 none/0 7 5"},
	    {"match finish any answered sub-type", {38, {45, {7}}}, "MatchFinishResult 38 0 7 5"},
	    {"information request is always a failure", {38, {9, {3, 7}}}, "GroupInfoGetResult 39 3 7"},
	    {"member leaves two groups", {51, {Name32, 4, 9}}, "MemberGroupLeave '" + Name32 + "' 4 5 | MemberGroupLeave '" + Name32 + "' 9 5"},
	    {"member leaves no group", {51, {"Bob"}}, ""},
	    {"member name over 32", {51, {Name33, 4}}, ""},
	    {"player group get without entries", {106, {"Bob"}}, "PlayerGroupGetResult 'Bob' 0 0"},
	    {"player group get entries", {106, {"Bob", {1, 2}}}, "PlayerGroupGetResult 'Bob' 2 1 | PlayerGroupGetResult 'Bob' 0 0"},
	    {"banned list without names", {64, {7}}, ""},
	    {"banned list", {64, {7, "Bob", "Eve"}}, "PlayerBannedList 7 5 'Bob' | PlayerBannedList 7 5 'Eve'"},
	    {"notice 71 with no entries", {71, {9, 38, V::Empty()}}, "LobbyNotice71 9 39 65 0"},
	    {"notice 71 entries", {71, {9, 38, {{"A", {1, 2}}, {"B", V::Empty()}}}}, "LobbyNotice71 9 38 0 {A 1 2} {B}"},
	    {"notice 71 name over 32", {71, {9, 38, {{Name33, {1}}}}}, "LobbyNotice71 9 39 65 0"},
	    {"notice 71 failure", {71, {9, 39, {12}}}, "LobbyNotice71 9 39 12 0"},
	    {"host change without addresses", {59, {7, "Bob"}}, "MasterChange 7 5 'Bob' '' ''"},
	    {"host change with addresses", {59, {7, "Bob", "1.2.3.4", Text128}}, "MasterChange 7 5 'Bob' '1.2.3.4' '" + Text128 + "'"},
	    {"host name over 15", {59, {7, Name16}}, ""},
	    {"status name over 15", {69, {Name16, 1}}, ""},
	    {"status", {69, {Name15, 3}}, "PlayerUpdateStatus '" + Name15 + "' 3"},
	    {"notice 61 text over 128", {61, {1, Text129}}, ""},
	    {"notice 63", {63, {-2, "t"}}, "LobbyNotice63 -2 5 't'"},
	    {"notice 66 data", {66, {"Bob", V::B("ab")}}, "LobbyNotice66 'Bob' <ab>z2"},
	    {"notice 66 empty data", {66, {"Bob", V::B("")}}, "LobbyNotice66 'Bob' none/0"},
	    {"game members list", {151, {7, {"A", 0}, {"B", 4}, {"C"}}}, "GMMembersList 7 5 'A' 0 | GMMembersList 7 5 'B' 1"},
	    {"pings", {32, {7, {"A", 40}, {Name16, 1}}}, "UpdatePing 7 5 'A' 40"},
	    {"game started", {56, {7, V::B("gd"), 3, "t1", "t2"}}, "GameStarted 7 5 <gd>z2 't1' 't2' 3"},
	    {"game started text over 131", {56, {7, V::B(""), 3, Long(132), "t2"}}, ""},
	    {"wake-up", {6, V::Empty()}, "LobbyWakeUp 5"},
	    {"group configuration", {57, {7, -1}}, "GroupConfigUpdate 7 5 -1"},
	    {"unreadable group id", {65, {"x7"}}, "MatchReady 0 5"},
	    {"no field list", {65}, ""},
	};
	for (const FReadCase& Case : Cases)
		EXPECT_EQ(Read(LobbyRecord(Case.Body)), Case.Expected) << Case.Name;
	// Records that raised nothing must leave the queue as well, or the next Read would pick up the
	// wrong one.
	EXPECT_EQ(Queue.GetCount(), 0u);
}

TEST_F(LobbyServiceTest, ServerNoticeWaitsForTheFirstLoginAndTheLastLossWaitsForTheLastServer)
{
	// Before a login the notice is taken off the queue and dropped, not kept for later: the same
	// record has to be sent again below to raise its event.
	EXPECT_EQ(Read(LobbyRecord({18, {5}})), "");
	LogInTo(5);
	EXPECT_EQ(Read(LobbyRecord({18, {5}})), "LobbyNotice18 5");

	Servers().AddGroup(1, 6); // another server is still known
	// With server 6 still known, this loss is not the last one. The record is used up without an
	// event and the login stays.
	EXPECT_EQ(Read(LobbyRecord({43, {5}}, 0)), "");
	EXPECT_TRUE(Lobby.IsLoggedIn());
	EXPECT_EQ(Queue.GetCount(), 0u);

	// Makes up two records, the removal of group 1 and then the last loss, because no server
	// remains.
	Servers().ServerLost(6);
	Recorder.Events.clear();
	// Made-up records wait in the server list until ReceiveMessage hands them out, and null ends
	// the loop. They are queued and read one at a time, so the disconnection comes after the group
	// removal.
	while (CCurMessage* Made = Lobby.ReceiveMessage())
	{
		Queue.Push(Made);
		Lobby.HandleMessage(Queue.PeekType());
	}
	EXPECT_EQ(Recorder.Joined(), "GroupRemove 1 6 | LobbyDisconnection");
	EXPECT_FALSE(Lobby.IsLoggedIn());
}

TEST_F(LobbyServiceTest, LoginAnswersOnlyCountForTheServerThatSentThem)
{
	Servers().AddGroup(1, 5);
	// The answer comes from server 5 but names server 6, so it is refused in spite of its 38.
	Queue.Push(LobbyRecord({"210", {6}}, 5, 38));
	EXPECT_FALSE(Lobby.OnLobbyServerLogin());
	EXPECT_FALSE(Lobby.IsLoggedIn());
	// A failed login carries its code first, here 33, then the server. The call returns true
	// because the answer was accepted for server 5; it does not mean that the login succeeded,
	// which IsLoggedIn tells.
	Queue.Push(LobbyRecord({"210", {33, 5}}, 5, 39));
	EXPECT_TRUE(Lobby.OnLobbyServerLogin());
	EXPECT_FALSE(Lobby.IsLoggedIn());
}

TEST_F(LobbyServiceTest, GroupInformationRaisesGroupChildrenAndMembersInThatOrder)
{
	// The first value tells the kinds apart, 1 for a room and 0 for a lobby. The third is the
	// group id and the fourth the server that holds the group.
	const V Room = {1, "Den", 7, 5, 4, 5, 6, "Bob", "t8", "Glasshollow 3", V::B("gd"), 11, 2, 1, 14, 15, "t16", "t17", "1.2.3.4", "5.6.7.8"};
	const V LobbyA = {0, "Hall", 20, 5, 0, 0, 0, "", "", "Glasshollow 3", V::B(""), 0, 100, 3};
	const V LobbyB = {0, "Yard", 21, 6, 0, 0, 0, "", "", "Other", V::B(""), 0, 100, 0};
	const V Member = {"Bob", 3, "a", "b", V::B("md"), {4, 9}, 6, 7};
	// The second value selects what is raised: 0x1C0 is 0x100 + 0x80 + 0x40 and gives group,
	// children and members. The member's own groups 4 and 9 follow group 7 of the record, hence
	// [7,4,9].
	EXPECT_EQ(Read(LobbyRecord({53, {7, 0x1C0, Room, {LobbyA, LobbyB}, V::Of({Member})}})),
	          "RoomInfo 1 'Den' 7 5 4 5 6 'Bob' 't8' 'Glasshollow 3' 't16' 't17' <gd>z2 2 1 14 15 '1.2.3.4' "
	          "'5.6.7.8' 11 | "
	          "LobbyNew 0 'Hall' 20 5 0 0 0 '' '' 'Glasshollow 3' none/0 100 3 0 | "
	          "LobbyNew 0 'Yard' 21 6 0 0 0 '' '' 'Other' none/0 100 0 0 | "
	          "MemberGroupJoin 'Bob' 1 [7,4,9] 5 'a' 'b' 6 <md>z2 0 7");
	// Every group read is registered with the server that holds it.
	for (auto [Group, Server] : {std::pair{7u, 5u}, {20u, 5u}, {21u, 6u}})
	{
		// The server is taken from the group's own fields, not from the sender: the record came
		// from server 5, yet group 21 must be found under server 6.
		const clLobbyServerRecord* Record = Servers().FindServer(Server);
		ASSERT_NE(Record, nullptr);
		EXPECT_NE(std::find(Record->Groups.begin(), Record->Groups.end(), Group), Record->Groups.end()) << Group;
	}
	// The same kinds of content with a selection of 0 raise nothing.
	EXPECT_EQ(Read(LobbyRecord({53, {7, 0, Room, V::Of({LobbyA}), V::Of({Member})}})), "");
	// A member without value 6 passes 0xFFFF; an unreadable member ends the list.
	const V Bare = {"Eve", 0, "", "", V::B(""), V::Empty()};
	// Value 6, counted from 0, is present but empty here, which gives 65535. Bare stops after its
	// group list and is unreadable, so the complete Member behind it is not raised either.
	const V Partial = {"Ann", 0, "", "", V::B(""), V::Empty(), V::Empty(), 2};
	EXPECT_EQ(Read(LobbyRecord({53, {7, 0x80, V::Empty(), V::Empty(), {Partial, Bare, Member}}})),
	          "MemberGroupJoin 'Ann' 0 [7] 5 '' '' 65535 none/0 0 2");
}

TEST_F(LobbyServiceTest, GroupRecordsWithOverLongFieldsAreRefusedAndTheFilterHoldsBackRoomsOnly)
{
	// Builds a room on server 5 from the fields under test and the group id; the other fields stay
	// valid, so a refusal comes from the field a case makes too long.
	auto Room = [](const std::string& Name, const std::string& Master, const std::string& Text8,
	               const std::string& Game, uint32_t Id) {
		return V{1, Name, Id, 5, 0, 0, 0, Master, Text8, Game, V::B(""), 0, 2, 1, 0, 0, "", "", "", ""};
	};
	const struct
	{
		const char* Name;
		V Record;
		bool Raised;
	} Cases[] = {
	    {"fields at their limits", Room(Long(32), Long(15), Long(131), Long(98), 1), true},
	    {"group name over 32", Room(Long(33), "", "", "g", 2), false},
	    {"master name over 15", Room("n", Long(16), "", "g", 3), false},
	    {"text 8 over 131", Room("n", "", Long(132), "g", 4), false},
	    {"game name over 98", Room("n", "", "", Long(99), 5), false},
	};
	for (const auto& Case : Cases)
	{
		Queue.Push(LobbyRecord({54, Case.Record}));
		Recorder.Events.clear();
		Lobby.HandleMessage(Queue.PeekType());
		EXPECT_EQ(Recorder.Events.size(), Case.Raised ? 1u : 0u) << Case.Name;
	}
	// Just the first case was registered. A refused record must not leave its group behind in the
	// server list.
	EXPECT_EQ(Servers().FindServer(5)->Groups.size(), 1u);

	Lobby.SetGameNameFilter("Glasshollow");
	// The room is on a game the filter does not name, so no event is raised, but the group is
	// still added to server 5 because requests to it need that route.
	EXPECT_EQ(Read(LobbyRecord({54, Room("Den", "", "", "Other", 8)})), "");
	EXPECT_EQ(Servers().FindServer(5)->Groups.size(), 2u) << "held back, still registered";
	// A lobby with the same unaccepted game name is raised all the same.
	EXPECT_EQ(Read(LobbyRecord({54, {0, "Hall", 9, 5, 0, 0, 0, "", "", "Other", V::B(""), 0, 9, 0}})),
	          "LobbyNew 0 'Hall' 9 5 0 0 0 '' '' 'Other' none/0 9 0 0");
	EXPECT_EQ(Read(LobbyRecord({50, {"Bob", 1, 7, "a", "b", V::B("")}})),
	          "MemberGroupJoin 'Bob' 1 [7] 5 'a' 'b' 65535 none/0 1 0");
}

TEST_F(LobbyServiceTest, GameNameFilterSplitsOnItsSeparators)
{
	// Bar, comma, blank and tab all split, runs of them give no empty names, and the repeated "b"
	// does no harm.
	Lobby.SetGameNameFilter("a|b, c\tb");
	for (const char* Name : {"a", "b", "c"})
		EXPECT_TRUE(Lobby.IsGameNameAccepted(Name)) << Name;
	// Names are compared with case, and as whole names after splitting, so "a|b" does not match
	// either.
	EXPECT_FALSE(Lobby.IsGameNameAccepted("B"));
	EXPECT_FALSE(Lobby.IsGameNameAccepted("a|b"));
	// Separators alone leave no names, and a filter without names accepts everything.
	Lobby.SetGameNameFilter(";;");
	EXPECT_TRUE(Lobby.IsGameNameAccepted("anything"));
}

TEST_F(LobbyServiceTest, RequestsSendTheirFieldsInTheirOwnOrder)
{
	// Server 3 has to be known, or the requests would be answered with a failure instead of
	// waiting where LastPending reads them.
	Servers().AddGroup(7, 3);
	const uint8_t Data[] = {'g', 'd'};
	const struct
	{
		const char* Name;
		// A plain function pointer, so the lambdas cannot capture and get Data as a parameter.
		bool (*Send)(clLobbyService&, const uint8_t*);
		const char* Expected;
	} Cases[] = {
	    {"room join", [](clLobbyService& L, const uint8_t*) { return L.RoomJoin(7, 3, "pw", 0, "1.0", 448); },
	     "[24,[7,pw,448,0,1.0]]"},
	    {"room join flag", [](clLobbyService& L, const uint8_t*) { return L.RoomJoin(7, 3, "pw", 5, "1.0", 448); },
	     "[24,[7,pw,448,1,1.0]]"},
	    {"room create cuts to 16 bits",
	     [](clLobbyService& L, const uint8_t* D) {
		     // The value is cut to its low 16 bits: 70000 - 65536 = 4464. The null block is sent
		     // empty although its length is given as 5.
		     return L.RoomCreate(7, 3, "Den", "t2", 70000, 1, 2, D, 2, nullptr, 5, "t3", "t4", "t5");
	     },
	     "[12,[7,Den,t2,4464,1,2,<gd>,t3,t4,t5,<>]]"},
	    {"game ready", [](clLobbyService& L, const uint8_t* D) { return L.GameReady(7, 3, D, 2, "1.2.3.4", 99); },
	     "[33,[7,<gd>,99,1.2.3.4]]"},
	    {"game update", [](clLobbyService& L, const uint8_t* D) { return L.GameUpdateInfo(7, 3, D, 2, 99, "h"); },
	     "[41,[7,<gd>,99,h]]"},
	    {"settings left alone",
	     [](clLobbyService& L, const uint8_t*) {
		     // -1 and null mean unchanged. The mask is then 0 and no value follows it.
		     return L.UpdateGroupSettings(7, 3, -1, -1, -1, -1, -1, nullptr, nullptr, -1, nullptr, -1);
	     },
	     "[31,[7,0]]"},
	    {"settings tri-state 2 on",
	     [](clLobbyService& L, const uint8_t*) {
		     // The mask names the setting, here bit 2, and the value after it holds the new state,
		     // here 16 for on. Switching off, as in the next case, sends the mask bit with a value
		     // of 0, so off and unchanged stay distinct.
		     return L.UpdateGroupSettings(7, 3, -1, 1, -1, -1, -1, nullptr, nullptr, -1, nullptr, -1);
	     },
	     "[31,[7,2,16]]"},
	    {"settings tri-state 1 off",
	     [](clLobbyService& L, const uint8_t*) {
		     return L.UpdateGroupSettings(7, 3, 0, -1, -1, -1, -1, nullptr, nullptr, -1, nullptr, -1);
	     },
	     "[31,[7,512,0]]"},
	    {"settings game data only",
	     [](clLobbyService& L, const uint8_t* D) {
		     return L.UpdateGroupSettings(7, 3, -1, -1, -1, -1, -1, nullptr, D, 2, nullptr, -1);
	     },
	     "[31,[7,64,<gd>]]"},
	    {"settings everything",
	     [](clLobbyService& L, const uint8_t* D) {
		     // The mask 1662 is 1024 + 512 + 64 + 32 + 16 + 8 + 4 + 2, one bit for each of the
		     // eight settings. The three tri-states share the single value 18432 = 16384 + 2048,
		     // in which the one switched off adds nothing. Lengths 0 and 1 send an empty block and
		     // the first byte of Data.
		     return L.UpdateGroupSettings(7, 3, 1, 0, 1, 4, 0, "t", D, 0, D, 1);
	     },
	     "[31,[7,1662,18432,4,0,t,<>,<g>]]"},
	    {"ping", [](clLobbyService& L, const uint8_t*) { return L.SendPing(7, 3, 40); }, "[32,[7,40]]"},
	    {"kick", [](clLobbyService& L, const uint8_t*) { return L.PlayerKick(7, 3, "Bob", "bye"); }, "[10,[7,Bob,bye]]"},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_TRUE(Case.Send(Lobby, Data)) << Case.Name;
		// Requests pile up in the waiting list, so the newest entry is the one this case made.
		EXPECT_EQ(LastPending(), Case.Expected) << Case.Name;
	}
}

TEST_F(LobbyServiceTest, RequestsNeedTheirRouteAndAnUnknownServerIsAnsweredWithAFailure)
{
	// Without Attach there is neither a router nor a server list to send through, so these calls
	// return false.
	clLobbyService Unbound;
	EXPECT_FALSE(Unbound.LobbyJoin(7, 3, "", 0x100));
	EXPECT_FALSE(Unbound.WakeUp());
	EXPECT_FALSE(Unbound.LobbyLogin("", 1, 0));
	EXPECT_FALSE(Unbound.PlayerGroupGet("Bob"));

	// Returns false, yet a failure is made up for the caller, who therefore still gets a result
	// event.
	EXPECT_FALSE(Lobby.LobbyJoin(7, 9, "", 0x100));
	EXPECT_EQ(Servers().GetPendingCount(), 0u);
	Queue.Push(Lobby.ReceiveMessage());
	Recorder.Events.clear();
	Lobby.HandleMessage(Queue.PeekType());
	// 39 and code 19 come from the made-up record, and 9 is the server that was asked for.
	EXPECT_EQ(Recorder.Joined(), "LobbyJoinResult 39 19 '' 7 9");
}
} // namespace
} // namespace OnlineTest
