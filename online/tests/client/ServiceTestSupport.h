// A client pumped by hand against the in-process test service: the router
// connection, its reply queue, the login and friends services, and a manual
// library clock so no time-out depends on the machine's speed.
#pragma once

#include "service/LocalService.h"

#include "online/CConnection.h"
#include "online/CCurMessage.h"
#include "online/CMsgQueue.h"
#include "online/KVClock.h"
#include "online/clConnectElem.h"
#include "online/clFriendsService.h"
#include "online/clLoginService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace OnlineTest
{
inline std::atomic<uint32_t> GClock{1000000};
inline std::atomic<bool> GClockTicks{false};
inline uint32_t ManualClock() { return GClockTicks ? GClock.fetch_add(1) : GClock.load(); }
// The library's millisecond clock, moved only by the test.
inline std::atomic<uint32_t> GClockMs{500000};
inline uint32_t ManualClockMs() { return GClockMs.load(); }

struct FRecorder : public clLoginCallbacks, public clFriendsCallbacks
{
	std::vector<std::string> Events;
	void Add(const std::string& Text) { Events.push_back(Text); }
	static std::string N(uint32_t V) { return std::to_string(V); }

	void LoginRouterResult(uint32_t Result, uint32_t Error) override
	{
		Add("Login " + N(Result) + (Result == 39 ? " " + N(Error) : ""));
	}
	void JoinWaitModuleResult(uint32_t Result, const char* Address, uint32_t Port, uint32_t Error) override
	{
		Add("Join " + N(Result) + " " + Address + " " + N(Port) + (Result == 39 ? " " + N(Error) : ""));
	}
	void LoginWaitModuleResult(uint32_t Result, uint32_t Error) override
	{
		Add("WaitLogin " + N(Result) + (Result == 39 ? " " + N(Error) : ""));
	}
	void PlayerInfo(uint32_t Result, const char* Name, const char*, const char*, const char*, const char*,
	                const char* Text0, const char*, uint32_t) override
	{
		Add("Info " + N(Result) + " " + Name + " " + Text0);
	}
	void MOTD(uint32_t Result, const char* A, const char* B, uint32_t) override
	{
		Add("Motd " + N(Result) + " " + A + "|" + B);
	}
	void SystemPage(int32_t Kind, const char* Text) override { Add("Page " + std::to_string(Kind) + " " + Text); }
	void RouterDisconnection() override { Add("Disconnected"); }
	void AccountCreationResult(uint32_t Result, uint32_t Error) override
	{
		Add("Created " + N(Result) + (Result == 39 ? " " + N(Error) : ""));
	}
	void ModifyAccountResult(uint32_t Result, uint32_t) override { Add("Modified " + N(Result)); }

	void FriendsLoginResult(uint32_t Result, uint32_t) override { Add("FriendsLogin " + N(Result)); }
	void AddFriendResult(uint32_t Result, uint32_t Error, const char* Name) override
	{
		Add("AddFriend " + N(Result) + " " + (Result == 39 ? N(Error) : std::string(Name)));
	}
	void UpdateFriend(const char* Name, int32_t Status, const char* Text, int32_t, int32_t, const char* Extra) override
	{
		Add(std::string("Friend ") + Name + " " + std::to_string(Status) + " " + Text + " " + Extra);
	}
	void PagePlayerResult(uint32_t Result, uint32_t Error, const char* Name) override
	{
		Add("PageResult " + N(Result) + " " + (Result == 39 ? N(Error) + " " : "") + Name);
	}
	void Pager(const char* Sender, const char* Message, const char*) override
	{
		Add(std::string("Pager ") + Sender + " " + Message);
	}
	void PeerPlayerResult(uint32_t Result, uint32_t, const char* Name) override
	{
		Add("PeerResult " + N(Result) + " " + Name);
	}
	void PeerMessage(const char* Sender, const uint8_t* Data, uint32_t Length) override
	{
		Add(std::string("Peer ") + Sender + " " + std::string(reinterpret_cast<const char*>(Data), Length));
	}
	void AddIgnoreFriendResult(uint32_t Code, const char* Name) override { Add("Ignore " + N(Code) + " " + Name); }
	void DelIgnoreFriendResult(uint32_t Code, const char* Name) override { Add("Unignore " + N(Code) + " " + Name); }
	void IgnoreListResult(uint32_t Code) override { Add("IgnoreList " + N(Code)); }
	void IgnoreFriend(const char* Name) override { Add(std::string("Ignored ") + Name); }
};

class ServiceFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GClockTicks = false;
		KVClock_SetSource(&ManualClock);
		Login.Attach(&Router, &Queue);
		Friends.Attach(&Router, &Queue);
		Login.SetCallbacks(&Recorder);
		Friends.SetCallbacks(&Recorder);
		Service.AddAccount("Alice", "secret");
	}
	void TearDown() override
	{
		Router.Close();
		KVClock_SetSource(nullptr);
	}

	// One pump as the client core does it: the connection first (a dead one
	// raises one disconnection and is dropped), then its messages into the
	// queue, then the handler of every queued message.
	void Pump()
	{
		if (Login.IsAttached())
		{
			if (!Router.IsConnected())
			{
				Login.OnRouterDisconnection();
				Router.Close();
				Login.Detach();
				Friends.Detach();
				return;
			}
			while (CCurMessage* Record = Router.TakeMessage())
				Queue.Push(Record);
		}
		while (Queue.GetCount() > 0)
		{
			const size_t Before = Queue.GetCount();
			Dispatch(Queue.PeekType());
			if (Queue.GetCount() == Before)
				delete Queue.TakeByType(Queue.PeekType()); // no handler: dropped
		}
	}

	void Dispatch(uint16_t Type)
	{
		switch (Type)
		{
		case 102: Login.OnLogin(); break;
		case 93: Login.OnJoinWaitModule(); break;
		case 77: Login.OnLoginWaitModule(); break;
		case 19: Login.OnPlayerInfo(); break;
		case 222: Login.OnMOTD(); break;
		case 181: Login.OnSystemPage(); break;
		case 1: Login.OnAccountCreation(); break;
		case 98: Login.OnModifyAccount(); break;
		case 78: Friends.OnLoginFriends(); break;
		case 75: Friends.OnAddFriend(); break;
		case 74: Friends.OnUpdateFriend(); break;
		case 88: Friends.OnPagePlayer(); break;
		case 101: Friends.OnPager(); break;
		case 91: Friends.OnPeerPlayer(); break;
		case 90: Friends.OnPeerMessage(); break;
		case 79: Friends.OnAddIgnoreFriend(); break;
		case 80: Friends.OnDelIgnoreFriend(); break;
		case 84: Friends.OnIgnoreList(); break;
		case 85: Friends.OnIgnoreFriend(); break;
		default: break;
		}
	}

	// Pumps until the condition holds; the bound only ends a broken test.
	bool PumpUntil(const std::function<bool()>& Condition)
	{
		for (int I = 0; I < 20000; ++I)
		{
			Pump();
			if (Condition())
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return false;
	}

	bool PumpUntilEvents(size_t Count)
	{
		return PumpUntil([&] { return Recorder.Events.size() >= Count; });
	}

	bool ConnectRouter() { return Login.Connect("127.0.0.1", Service.RouterPort()); }

	// The whole login road up to the wait module.
	void LogIn(const char* User = "Alice", const char* Password = "secret")
	{
		ASSERT_TRUE(ConnectRouter());
		ASSERT_TRUE(Login.Login(User, Password, "1.05", true));
		ASSERT_TRUE(PumpUntilEvents(1));
		ASSERT_EQ(Recorder.Events.back(), "Login 38");
		ASSERT_TRUE(Login.JoinWaitModule());
		ASSERT_TRUE(PumpUntilEvents(2));
		ASSERT_EQ(Recorder.Events.back(),
		          "Join 38 127.0.0.1 " + std::to_string(Service.WaitModulePort()));
		ASSERT_TRUE(Login.Connect("127.0.0.1", Service.WaitModulePort()));
		ASSERT_TRUE(Login.LoginWaitModule(User));
		ASSERT_TRUE(PumpUntilEvents(3));
		ASSERT_EQ(Recorder.Events.back(), "WaitLogin 38");
		Recorder.Events.clear();
	}

	TestService::LocalService Service;
	CConnection Router;
	CMsgQueue Queue;
	clLoginService Login;
	clFriendsService Friends;
	FRecorder Recorder;
};
} // namespace OnlineTest
