// The first demo reads back, frame by frame in the order the input object
// plays it, to its end record: the forward key held for the walk, released
// for the rest, and nothing damaged or left over. The co-operative demo's
// keys each come after the wait for the page they are meant for.
#include "DemoCoop.h"
#include "DemoLan.h"
#include "DemoWriter.h"

#include "engine/Input/DemoFile.h"
#include "engine/Input/InputKeys.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

namespace
{
	struct FPlayedKey
	{
		INT Frame;
		FDemoRecord Record;
	};

	// Plays the demo as the input object does: frame time, device events up
	// to their marker, frame events up to the frame marker. False on any
	// record out of place.
	bool Play(const TArray<BYTE>& Bytes, INT& Frames, std::vector<FPlayedKey>& Keys, std::vector<DWORD>& Clocks, std::string& Why)
	{
		FDemoReader Reader;
		if (!Reader.Open(&Bytes(0), Bytes.Num())) return Why = "no header", false;
		Frames = 0;
		for (;;)
		{
			FLOAT Delta = 0.f;
			const EDemoRead Start = Reader.ReadFrameDelta(Delta);
			if (Start == DEMOREAD_End) return Reader.AtEnd() || (Why = "bytes after the end record", false);
			if (Start != DEMOREAD_Record) return Why = "bad frame time", false;
			if (Delta != FirstDemo::FrameSeconds) return Why = "frame time " + std::to_string(Delta), false;
			FDemoRecord R;
			if (Reader.ReadRecord(R) != DEMOREAD_Marker || R.Key != DEMO_DeviceEnd) return Why = "device events", false;
			for (;;)
			{
				const EDemoRead Read = Reader.ReadRecord(R);
				if (Read == DEMOREAD_Marker && R.Key == DEMO_FrameEnd) break;
				// A page wait stands among the frame's events, in its place.
				if (Read == DEMOREAD_Marker && (R.Key == DEMO_WaitPage || R.Key == DEMO_WaitState))
				{
					Keys.push_back({Frames, R});
					continue;
				}
				if (Read != DEMOREAD_Record) return Why = "frame events of frame " + std::to_string(Frames), false;
				Keys.push_back({Frames, R});
			}
			Clocks.push_back(R.Clock);
			++Frames;
		}
	}
}

TEST(FirstDemo, PlaysAWalkAndEndsWithTheEndRecord)
{
	const TArray<BYTE> Bytes = appBuildFirstDemo();
	INT Frames = 0;
	std::vector<FPlayedKey> Keys;
	std::vector<DWORD> Clocks;
	std::string Why;
	ASSERT_TRUE(Play(Bytes, Frames, Keys, Clocks, Why)) << Why;
	EXPECT_EQ(FirstDemo::WalkFrames + FirstDemo::RestFrames, Frames);

	// The last record of the file is the end record.
	ASSERT_GE(Bytes.Num(), DEMO_RECORD_SIZE);
	EXPECT_EQ(DEMO_End, Bytes(Bytes.Num() - DEMO_RECORD_SIZE));

	struct FExpected { INT Frame; INT Action; BYTE Key; };
	const FExpected Expected[] = {{0, KA_Press, FirstDemo::ForwardKey}, {FirstDemo::CrouchFrom, KA_Press, FirstDemo::CrouchKey},
		{FirstDemo::CrouchTo, KA_Release, FirstDemo::CrouchKey}, {FirstDemo::WalkFrames, KA_Release, FirstDemo::ForwardKey}};
	ASSERT_EQ(std::size(Expected), Keys.size());
	for (size_t i = 0; i < Keys.size(); ++i)
	{
		EXPECT_EQ(Expected[i].Frame, Keys[i].Frame) << i;
		EXPECT_EQ(Expected[i].Action, Keys[i].Record.Action) << i;
		EXPECT_EQ(Expected[i].Key, Keys[i].Record.Key) << i;
	}
	// The keys the demo holds are the ones the default bindings name "W" and "C".
	EXPECT_STREQ("IK_W", coretest::Narrow(appBuiltInKeyName(FirstDemo::ForwardKey)).c_str());
	EXPECT_STREQ("IK_C", coretest::Narrow(appBuiltInKeyName(FirstDemo::CrouchKey)).c_str());

	// The clock moves forward every frame, from the fixed start.
	ASSERT_FALSE(Clocks.empty());
	EXPECT_GT(Clocks.front(), FirstDemo::StartClock);
	for (size_t i = 1; i < Clocks.size(); ++i) EXPECT_GT(Clocks[i], Clocks[i - 1]) << i;
}

TEST(FirstDemo, SameBytesEveryTime)
{
	const TArray<BYTE> A = appBuildFirstDemo(), B = appBuildFirstDemo();
	ASSERT_EQ(A.Num(), B.Num());
	EXPECT_EQ(0, std::memcmp(&A(0), &B(0), A.Num()));
}

// Each key of the co-operative road comes after the wait for its page, never
// in a frame before it: a key played before its page is up lands on the page
// under it (the briefing's Enter on the HUD, the walk on the briefing).
TEST(CoopDemo, EachKeyFollowsTheWaitForItsPage)
{
	using namespace CoopDemo;
	INT Frames = 0;
	std::vector<FPlayedKey> Played;
	std::vector<DWORD> Clocks;
	std::string Why;
	ASSERT_TRUE(Play(appBuildCoopDemo(), Frames, Played, Clocks, Why)) << Why;
	EXPECT_EQ(CoopDemo::Frames, Frames);
	struct FExpected { INT Frame; const char* Page; INT Action; BYTE Key; };
	const FExpected Expected[] = {
		{BriefingFrame, "P_Briefing", 0, 0},
		{LoadOutPress, nullptr, KA_Press, EnterKey},
		{LoadOutPress + HeldFrames, nullptr, KA_Release, EnterKey},
		{SelectionFrame, "P_LoadOut_Selection", 0, 0},
		{AcceptPress, nullptr, KA_Press, EnterKey},
		{AcceptPress + HeldFrames, nullptr, KA_Release, EnterKey},
		{HudFrame, "P_hudCoop", 0, 0},
		{WalkFrom, nullptr, KA_Press, FirstDemo::ForwardKey},
		{WalkTo, nullptr, KA_Release, FirstDemo::ForwardKey},
	};
	ASSERT_EQ(std::size(Expected), Played.size());
	for (size_t i = 0; i < Played.size(); ++i)
	{
		const FDemoRecord& R = Played[i].Record;
		EXPECT_EQ(Expected[i].Frame, Played[i].Frame) << i;
		if (Expected[i].Page)
		{
			EXPECT_EQ(DEMO_WaitPage, R.Key) << i;
			EXPECT_STREQ(Expected[i].Page, R.Page) << i;
			EXPECT_EQ(PageBound, R.WaitFrames) << i;
			continue;
		}
		EXPECT_EQ(Expected[i].Key, R.Key) << i;
		EXPECT_EQ(Expected[i].Action, R.Action) << i;
	}
}

// The two local-network roads read back as the steps the menus need, in order:
// each key is pressed and released before the next wait, the key after a wait
// plays in the frame the wait passes, and the state waits name what the host's
// lobby and the joiner's list report.
TEST(LanDemo, EachRoadReadsBackAsItsWaitsAndKeysInOrder)
{
	struct FCase
	{
		const char* Name;
		TArray<BYTE> Bytes;
		std::vector<std::string> Road;
	};
	const FCase Cases[] = {
		{"host", appBuildLanHostDemo(),
		    {"P_MenuGameType", "40", "13", "P_OfflineOnline", "13", "P_MenuCoop", "40", "13", "P_MenuRoomCreateLan", "39", "13", "P_LobbyLan",
		        "=PartnerReady", "39", "13", "P_Briefing"}},
		{"joiner", appBuildLanJoinDemo(),
		    {"P_MenuGameType", "40", "13", "P_OfflineOnline", "13", "P_MenuCoop", "13", "P_MenuRoomListLan", "=RoomListed", "13", "P_LobbyLan",
		        "39", "13", "P_Briefing"}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		INT Frames = 0;
		std::vector<FPlayedKey> Played;
		std::vector<DWORD> Clocks;
		std::string Why;
		ASSERT_TRUE(Play(C.Bytes, Frames, Played, Clocks, Why)) << Why;
		std::vector<std::string> Road;
		INT HeldKey = -1;
		INT WaitFrame = -1;
		for (const FPlayedKey& P : Played)
		{
			const FDemoRecord& R = P.Record;
			if (R.Key == DEMO_WaitPage || R.Key == DEMO_WaitState)
			{
				EXPECT_EQ(HeldKey, -1) << "a wait while a key is down, frame " << P.Frame;
				EXPECT_EQ(LanDemo::WaitBound, R.WaitFrames);
				Road.push_back((R.Key == DEMO_WaitState ? "=" : "") + std::string(R.Page));
				WaitFrame = P.Frame;
				continue;
			}
			if (R.Action == KA_Press)
			{
				EXPECT_EQ(HeldKey, -1) << "two keys down, frame " << P.Frame;
				if (!Road.empty() && !std::isdigit(static_cast<unsigned char>(Road.back()[0]))) EXPECT_EQ(WaitFrame, P.Frame) << "the key after a wait";
				HeldKey = R.Key;
				Road.push_back(std::to_string(R.Key));
			}
			else
			{
				EXPECT_EQ(HeldKey, R.Key) << "a release of the key held, frame " << P.Frame;
				HeldKey = -1;
			}
		}
		EXPECT_EQ(Road, C.Road);
		EXPECT_GT(Frames, Played.back().Frame + 30) << "the game runs on a while after the briefing is up";
	}
}
