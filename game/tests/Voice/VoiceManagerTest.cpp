// The voice chat managers over a DirectPlay that records what it is asked:
// what the message handler queues or refuses, one message handled per poll
// with the listeners called outside the queue's lock, the connection and
// voice states, and where the voice client transmits.
#include "Voice/FakeDirectPlay.h"
#include "game/Voice/PCVoiceManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace plat::dplay;
using voicetest::FFakeDirectPlay;

namespace
{
	// Writes down the callbacks in the order they arrive, so a test can compare the whole
	// sequence.
	struct FRecordingListener : FVoiceChatListener
	{
		UBOOL Admit = 1;
		std::vector<std::string> Heard;
		std::vector<BYTE> Reply;
		std::function<void()> OnConnectedDo;
		UBOOL OnIncomingConnection(const void*, DWORD, const void**, DWORD*) override
		{
			Heard.push_back("Incoming");
			return Admit;
		}
		void OnConnected(const void* Data, DWORD Size) override
		{
			Heard.push_back("Connected");
			// Copied during the call, so the test can compare the bytes after the manager has let
			// go of them. Null data with size 0 gives an empty reply.
			Reply.assign((const BYTE*)Data, (const BYTE*)Data + Size);
			// Calling an empty std::function would throw, so tests without a hook skip it.
			if (OnConnectedDo) OnConnectedDo();
		}
		void OnConnectFailed(HRESULT, const void*, DWORD) override { Heard.push_back("ConnectFailed"); }
		void OnVoiceConnected() override { Heard.push_back("VoiceConnected"); }
		void OnLostFocus() override { Heard.push_back("LostFocus"); }
		void OnInputLevel(DWORD Level, INT) override { Heard.push_back("Input " + std::to_string(Level)); }
	};

	// The manager is built on DirectPlay and is declared after it and the listener, so it is
	// created after both and destroyed before them.
	struct VoiceManagerTest : ::testing::Test
	{
		FFakeDirectPlay DirectPlay;
		FRecordingListener Listener;
		PCVoiceManager Manager{DirectPlay};
		const GUID App{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
		void SetUp() override
		{
			Manager.AddListener(&Listener);
			// The same listener a second time must not make a second entry: the first test expects
			// a count of 1 and one record per event.
			Manager.AddListener(&Listener);
			ASSERT_EQ(Manager.Init(App, DirectPlayManager::VoicePort), Ok);
		}
	};

	TEST_F(VoiceManagerTest, AnIncomingConnectionIsAskedOfTheListenersAndNeverQueued)
	{
		EXPECT_EQ(Manager.GetListenerCount(), 1);
		IndicateConnect Ask{nullptr, 0, nullptr, 0};
		// The answer is the handler's return value, given before any poll: the remote side is
		// waiting for it, so the question cannot be queued.
		EXPECT_EQ(DirectPlay.Deliver(MSG_INDICATE_CONNECT, &Ask), Ok);
		Listener.Admit = 0;
		EXPECT_EQ(DirectPlay.Deliver(MSG_INDICATE_CONNECT, &Ask), HostRejectedConnection);
		EXPECT_EQ(Manager.GetQueuedCount(), 0);
		EXPECT_EQ(Listener.Heard, (std::vector<std::string>{"Incoming", "Incoming"}));
	}

	TEST_F(VoiceManagerTest, EachPollHandlesTheOldestMessageAndReportsTheState)
	{
		VoiceLevel Level{40, 3, 0};
		DirectPlay.Deliver(DVMSG_INPUTLEVEL, &Level);
		DirectPlay.Deliver(DVMSG_LOSTFOCUS, &Level);
		// A message with an unknown id and no data is still queued; it is refused only when
		// polled.
		DirectPlay.Deliver(15, nullptr);
		DirectPlay.Deliver(DVMSG_DISCONNECTRESULT, &Level);
		EXPECT_EQ(Manager.GetQueuedCount(), 4);
		// Starts at -1 so that a poll which did not write the state would show.
		INT State = -1;
		EXPECT_EQ(Manager.Poll(&State), Ok);
		EXPECT_EQ(State, DirectPlayManager::STATE_Idle);
		EXPECT_EQ(Listener.Heard, (std::vector<std::string>{"Input 40"}));
		// The input level is also kept by the manager itself, not just passed to the listener.
		EXPECT_EQ(Manager.GetRecording(), 1);
		EXPECT_EQ(Manager.GetLastPeakLevel(), 40u);
		EXPECT_EQ(Manager.Poll(nullptr), Ok);
		EXPECT_EQ(Listener.Heard.back(), "LostFocus");
		// Message 15 and the disconnect result have no handling of their own.
		EXPECT_EQ(Manager.Poll(nullptr), Fail);
		EXPECT_EQ(Manager.Poll(nullptr), Fail);
		// An empty queue polls as Ok, so the failures before it do not stick.
		EXPECT_EQ(Manager.Poll(nullptr), Ok);
		EXPECT_EQ(Manager.GetQueuedCount(), 0);
	}

	TEST_F(VoiceManagerTest, AFailedCompletionIsReturnedByThePollAndLeavesTheManagerIdle)
	{
		ASSERT_EQ(Manager.SearchHosts(u"partner"), Ok);
		EXPECT_EQ(Manager.GetState(), DirectPlayManager::STATE_SearchingHosts);
		// 78 is the handle the fake gave out for the host search.
		AsyncOpComplete Done{78, Fail};
		DirectPlay.Deliver(MSG_ASYNC_OP_COMPLETE, &Done);
		// The poll returns the failure carried by the message, and the state is reset even so.
		EXPECT_EQ(Manager.Poll(nullptr), Fail);
		EXPECT_EQ(Manager.GetState(), DirectPlayManager::STATE_Idle);
		EXPECT_FALSE(Manager.IsBusy());
	}

	TEST_F(VoiceManagerTest, AConnectionThatCompletesConnectsAndItsReplyIsCopiedUpToABound)
	{
		ASSERT_EQ(Manager.ConnectTo(u"192.168.1.20"), Ok);
		EXPECT_EQ(Manager.GetState(), DirectPlayManager::STATE_Connecting);
		EXPECT_EQ(DirectPlay.Components, (std::vector<std::u16string>{u"hostname=192.168.1.20"}));
		std::vector<BYTE> Reply = {1, 2, 3};
		ConnectComplete Done{77, Ok, Reply.data(), 3};
		// Delivering only queues the message; the connection counts as made once the poll has
		// handled it.
		ASSERT_EQ(DirectPlay.Deliver(MSG_CONNECT_COMPLETE, &Done), Ok);
		// The peer's buffer may go once the handler returned.
		Reply.assign(3, 0);
		Manager.Poll(nullptr);
		EXPECT_TRUE(Manager.IsConnected());
		EXPECT_EQ(Manager.GetState(), DirectPlayManager::STATE_Idle);
		EXPECT_EQ(Listener.Reply, (std::vector<BYTE>{1, 2, 3}));

		// One byte over the limit: the handler refuses the message with a failing code and queues
		// nothing, where cutting the reply short would have hidden the loss.
		std::vector<BYTE> Huge(DirectPlayManager::MaxMessageData + 1);
		ConnectComplete Big{77, Ok, Huge.data(), (uint32_t)Huge.size()};
		EXPECT_TRUE(Failed(DirectPlay.Deliver(MSG_CONNECT_COMPLETE, &Big)));
		EXPECT_EQ(Manager.GetQueuedCount(), 0);
	}

	TEST_F(VoiceManagerTest, TheQueueIsBoundedAndAListenerMayCallBackIntoTheManager)
	{
		VoiceLevel Level{5, 0, 0};
		for (DWORD i = 0; i < DirectPlayManager::MaxQueuedMessages; ++i) ASSERT_EQ(DirectPlay.Deliver(DVMSG_INPUTLEVEL, &Level), Ok);
		// The queue is exactly full after the loop, so one more message is refused and the older
		// ones are kept.
		EXPECT_TRUE(Failed(DirectPlay.Deliver(DVMSG_INPUTLEVEL, &Level)));
		// Closing with a full queue and starting again must leave none of the old messages to be
		// handled in the new session.
		Manager.Close();
		ASSERT_EQ(Manager.Init(App, DirectPlayManager::VoicePort), Ok);
		EXPECT_EQ(Manager.GetQueuedCount(), 0);

		// While the listener runs, the peer's threads can still hand over
		// messages, and voice can be released: the queue's lock is not held.
		Listener.OnConnectedDo = [&] {
			VoiceLevel Later{9, 0, 0};
			EXPECT_EQ(DirectPlay.Deliver(DVMSG_INPUTLEVEL, &Later), Ok);
			Manager.ReleaseVoice();
		};
		ConnectComplete Done{77, Ok, nullptr, 0};
		DirectPlay.Deliver(MSG_CONNECT_COMPLETE, &Done);
		Manager.Poll(nullptr);
		// The connection message has left the queue. The one delivered from inside the listener
		// waits for a later poll, as a poll handles a single message.
		EXPECT_EQ(Manager.GetQueuedCount(), 1);
	}

	TEST_F(VoiceManagerTest, AHostedSessionIsActiveOnlyWhenHostingSucceeded)
	{
		DirectPlay.HostResult = Fail;
		EXPECT_EQ(Manager.Host(u"Session", 2, nullptr, nullptr, 0), Fail);
		EXPECT_FALSE(Manager.IsSessionActive());
		EXPECT_FALSE(Manager.IsConnected());
		DirectPlay.HostResult = Ok;
		EXPECT_EQ(Manager.Host(u"Session", 2, nullptr, nullptr, 0), Ok);
		EXPECT_EQ(DirectPlay.HostedPlayers, 2u);
		EXPECT_TRUE(Manager.IsSessionActive());
		// A host counts as connected as soon as hosting succeeds, with no completion message to
		// poll.
		EXPECT_TRUE(Manager.IsConnected());
		Manager.Terminate();
		EXPECT_FALSE(Manager.IsSessionActive());
	}

	TEST_F(VoiceManagerTest, VoiceConnectsWithTheClientConfigurationOfItsModeAndTransmitsToItsTargets)
	{
		const GUID Codec{9, 9, 9, {9}};
		// Succeeds although the fake's voice server reports that it was already initialised.
		ASSERT_EQ(Manager.HostVoice(nullptr, 0, 30, Codec, nullptr), Ok);
		EXPECT_TRUE(Manager.IsHostingVoice());
		// The client's Connect returning Ok only starts the connection; it is complete when the
		// result message below has been polled.
		EXPECT_EQ(Manager.GetState(), DirectPlayManager::STATE_VoiceConnecting);
		EXPECT_EQ(DirectPlay.Config.Flags, 0xCu);
		// In mode 0 the threshold passed in reaches the client as it is.
		EXPECT_EQ(DirectPlay.Config.Threshold, 30u);
		EXPECT_EQ(DirectPlay.Config.NotifyPeriod, 20u);
		EXPECT_EQ(DirectPlay.Sound.Flags, 3u);
		EXPECT_TRUE(DirectPlay.Sound.Capture == VoiceCaptureDefault);
		VoiceResult Result{Ok};
		DirectPlay.Deliver(DVMSG_CONNECTRESULT, &Result);
		Manager.Poll(nullptr);
		EXPECT_TRUE(Manager.IsVoiceConnected());
		EXPECT_EQ(Manager.GetState(), DirectPlayManager::STATE_Idle);
		EXPECT_EQ(Listener.Heard.back(), "VoiceConnected");

		// No list: every player.
		Manager.SetTargets(nullptr, 0);
		Manager.Mute();
		Manager.StartTransmit();
		Manager.Unmute();
		// Four calls leave three records, so one of them sends nothing to the client. Target 0
		// stands for every player and an empty list for nobody.
		EXPECT_EQ(DirectPlay.Transmits, (std::vector<std::vector<DWORD>>{{0}, {}, {0}}));

		// Push to talk: the list is only kept until talking starts.
		DirectPlay.Transmits.clear();
		Manager.SetVoiceMode(1, 30);
		EXPECT_EQ(DirectPlay.Config.Flags, 0x8u);
		// Mode 1 does not use the 30 passed in; the configuration gets a fixed value instead.
		EXPECT_EQ(DirectPlay.Config.Threshold, 0xFFFFFFFEu);
		const DWORD Partner[] = {12};
		Manager.SetTargets(Partner, 1);
		Manager.StartTransmit();
		Manager.StopTransmit();
		// Nobody before talking starts, player 12 while it lasts, nobody after. The list reaches
		// the client at StartTransmit, not at SetTargets.
		EXPECT_EQ(DirectPlay.Transmits, (std::vector<std::vector<DWORD>>{{}, {12}, {}}));

		Manager.Close();
		// StartSession dates from HostVoice; the other three come from Close. The client leaves
		// before the voice session it uses is stopped, and the peer beneath both is closed last.
		EXPECT_EQ(DirectPlay.Calls, (std::vector<std::string>{"StartSession", "Disconnect", "StopSession", "Close"}));
		EXPECT_FALSE(Manager.IsVoiceConnected());
		EXPECT_FALSE(Manager.IsInitialised());
	}

	TEST_F(VoiceManagerTest, AVoiceConnectionThatFailsReleasesWhatItMade)
	{
		DirectPlay.VoiceConnectResult = Fail;
		EXPECT_EQ(Manager.ConnectVoice(nullptr, 0, 30, nullptr), Fail);
		EXPECT_EQ(Manager.GetState(), DirectPlayManager::STATE_Idle);
		// The client is disconnected even though its connection failed. There is no StopSession,
		// because joining voice starts no session of its own.
		EXPECT_EQ(DirectPlay.Calls, (std::vector<std::string>{"Disconnect"}));
		// Without a voice client the request still succeeds but has nowhere to go, so callers need
		// not check for a connection first.
		EXPECT_EQ(Manager.StartTransmit(), Ok);
		EXPECT_TRUE(DirectPlay.Transmits.empty());
	}

	TEST(VoiceManagerSingleton, OneManagerExistsBetweenCreateAndDestroy)
	{
		FFakeDirectPlay DirectPlay;
		EXPECT_EQ(GetVoiceManager(), nullptr);
		PCVoiceManager* Made = CreateVoiceManager(DirectPlay);
		// A second Create hands back the existing manager instead of replacing it.
		EXPECT_EQ(CreateVoiceManager(DirectPlay), Made);
		EXPECT_EQ(GetVoiceManager(), Made);
		EXPECT_STREQ(Made->GetName(), "PCVoiceManager");
		// Must come before DirectPlay goes out of scope, since the manager was built on that local
		// object.
		DestroyVoiceManager();
		EXPECT_EQ(GetVoiceManager(), nullptr);
	}
}
