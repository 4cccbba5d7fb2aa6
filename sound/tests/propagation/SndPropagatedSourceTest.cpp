// Propagated sources played through the sound engine: a play waits for the
// source's first path and runs at the next update, the engine hears the source
// from where its path arrives with the doors on the way, and stops, pauses and
// request ids follow the order they were asked in.
#include "SndPropagationEngineFixture.h"

#include <cmath>

namespace
{
	struct FHost
	{
		float X = 25.f, Y = 9.f, Height = 1.f;
		SNDZone* Zone = nullptr;
		float ListenerX = 5.f, ListenerY = 1.f, ListenerHeight = 1.7f;
		SNDZone* ListenerZone = nullptr;
		int Placed = 0;
		float PlacedAt[3] = {};
	};
	FHost GHost;

	void HostPosition(intptr_t, float* Out, SNDZone** Zone) { Out[0] = GHost.X, Out[1] = GHost.Y, Out[2] = GHost.Height, *Zone = GHost.Zone; }
	void HostPlace(intptr_t, float X, float Y, float Height, SNDZone*, float* Out)
	{
		++GHost.Placed;
		GHost.PlacedAt[0] = Out[0] = X, GHost.PlacedAt[1] = Out[1] = Y, GHost.PlacedAt[2] = Out[2] = Height;
	}
	void HostListener(float* XY, float* Height, SNDZone** Zone)
	{
		XY[0] = GHost.ListenerX, XY[1] = GHost.ListenerY, *Height = GHost.ListenerHeight, *Zone = GHost.ListenerZone;
	}

	class SndPropagatedSourceTest : public SndPropagationEngineTest
	{
	protected:
		void SetUp() override
		{
			SndPropagationEngineTest::SetUp();
			Type = Connect();
			ASSERT_NE(Type, nullptr);
		}
		// The rooms, the host's listener and its kind of source, in a module just started.
		SNDSourceType* Connect()
		{
			if (!Rooms.Make()) return nullptr;
			GHost = FHost();
			GHost.Zone = Rooms.B, GHost.ListenerZone = Rooms.A;
			return SndConnectHost(HostListener, HostPosition, HostPlace);
		}
		SNDSource* Source() { return SndFindSource(*SndPropagationManager(), 7, Type); }
		bool EnginePlays() { return Source() && SND_fn_bIsObjectPlaying(reinterpret_cast<SndObject>(Source()), APSP_lGetSoundObjectType()); }

		FRooms Rooms;
		SNDSourceType* Type = nullptr;
	};
}

TEST_F(SndPropagatedSourceTest, ASoundInTheFarRoomIsHeardFromTheCorridorsDoorway)
{
	const int32_t Id = APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0);
	EXPECT_EQ(Id, 1);
	// Waiting for its first path: nothing plays, but the source is playing for the host.
	EXPECT_FALSE(EnginePlays());
	EXPECT_EQ(APSP_bIsObjectPlaying(7, Type), 1);
	EXPECT_EQ(APSP_lGetObjectPath(7, Type, nullptr, 0), 0);
	APSP_vUpdate();
	EXPECT_FALSE(EnginePlays());
	ASSERT_TRUE(SndRunPropagationPass());
	float XY[8] = {};
	ASSERT_EQ(APSP_lGetObjectPath(7, Type, XY, 4), 4);
	const float Expected[8] = {25, 9, 20, 6, 10, 4, 5, 1};
	for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(XY[i], Expected[i]) << i;
	APSP_vUpdate();
	ASSERT_TRUE(EnginePlays());
	GHost.Placed = 0;
	SND_fn_vSynchroSound();
	ASSERT_GT(GHost.Placed, 0);
	// As far from the listener as the path is long, in the direction of the west doorway's lower end.
	const float Length = 2.f * std::hypot(5.f, 4.f) + 10.f, Far = Length / std::hypot(5.f, 3.f);
	EXPECT_NEAR(GHost.PlacedAt[0], 5.f + 5.f * Far, 1e-3f);
	EXPECT_NEAR(GHost.PlacedAt[1], 1.f + 3.f * Far, 1e-3f);
	EXPECT_FLOAT_EQ(GHost.PlacedAt[2], 1.f);
	SndOcclusionBlock Block;
	ASSERT_EQ(SndPropagatedSourceOcclusion(reinterpret_cast<intptr_t>(Source()), &Block), 1);
	ASSERT_EQ(Block.Paths[0].MaterialCount, 1u);
	EXPECT_EQ(Block.Paths[0].Materials[0].Id, 9u);
	EXPECT_FLOAT_EQ(Block.Paths[0].Materials[0].Amount, 0.25f);
	// The door opens: the next block says so without a new search.
	APSP_vSetDynamicOpeningState(Rooms.Corridor, 33, 1.f);
	SndPropagatedSourceOcclusion(reinterpret_cast<intptr_t>(Source()), &Block);
	EXPECT_FLOAT_EQ(Block.Paths[0].Materials[0].Amount, 1.f);
	// A record the module does not know gets an empty block.
	EXPECT_EQ(SndPropagatedSourceOcclusion(12345, &Block), 0);
	EXPECT_EQ(Block.PathCount, 0u);

	// Stopped at once: the source goes with its sounds.
	APSP_vStopObject(7, Type, 0.f, 0);
	EXPECT_EQ(APSP_lGetSourceCount(), 0);
	EXPECT_EQ(APSP_bIsObjectPlaying(7, Type), 0);
}

TEST_F(SndPropagatedSourceTest, RequestsBeforeTheFirstPathWaitInTheirOrder)
{
	struct FCase
	{
		const char* Name;
		float StopFade; // < 0: no stop
		bool Pause;
		size_t Waiting;
		int32_t Sources;
		bool PlaysAfterPass;
	};
	const FCase Cases[] = {
		{"a play alone", -1.f, false, 1, 1, true},
		{"a stop at once forgets the play and the source", 0.f, false, 0, 0, false},
		{"a stop with a fade waits behind the play", 0.5f, false, 2, 1, true},
		{"a pause waits behind the play", -1.f, true, 2, 1, true},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ASSERT_GT(APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0), 0);
		if (C.StopFade >= 0.f) APSP_vStopObject(7, Type, C.StopFade, 0);
		if (C.Pause) APSP_vPauseObject(7, Type, 0.f, 0);
		EXPECT_EQ(APSP_lGetSourceCount(), C.Sources);
		if (SNDSource* S = Source()) EXPECT_EQ(S->Queue.size(), C.Waiting);
		SndRunPropagationPass();
		APSP_vUpdate();
		if (C.PlaysAfterPass)
		{
			ASSERT_TRUE(Source() != nullptr);
			EXPECT_TRUE(Source()->Queue.empty());
			EXPECT_EQ(Source()->Played.size(), 1u);
		}
		APSP_vStopObject(7, Type, 0.f, 0);
		EXPECT_EQ(APSP_lGetSourceCount(), 0);
	}
	// With a path and nothing waiting, a play plays at once.
	APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0);
	SndRunPropagationPass();
	APSP_vUpdate();
	const int32_t Second = APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0);
	EXPECT_GT(Second, 0);
	EXPECT_EQ(Source()->Played.size(), 2u);
	EXPECT_TRUE(Source()->Queue.empty());
}

TEST_F(SndPropagatedSourceTest, RequestIdsSkipTheFailureValue)
{
	SndPropagationManager()->NextRequestId = 0xFFFFFFFDu;
	EXPECT_EQ(APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0), static_cast<int32_t>(0xFFFFFFFEu));
	EXPECT_EQ(APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0), 1);
	EXPECT_EQ(APSP_lPlayEvent(8, Type, Loop, 0, 0, 0, 0), 2);
	EXPECT_EQ(APSP_lPlayEvent(9, nullptr, Loop, 0, 0, 0, 0), -1);
}

TEST_F(SndPropagatedSourceTest, OnlyAListenerMovingMoreThanHalfAMetreMakesPathsDue)
{
	APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0);
	SndRunPropagationPass();
	APSP_vUpdate();
	ASSERT_TRUE(Source()->UpToDate);
	struct FCase
	{
		float DX, DY;
		bool Due;
	};
	const FCase Cases[] = {{0.5f, 0.f, false}, {0.f, -0.5f, false}, {0.51f, 0.f, true}, {0.f, 0.6f, true}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.DX + C.DY);
		const float X = GHost.ListenerX, Y = GHost.ListenerY;
		GHost.ListenerX += C.DX, GHost.ListenerY += C.DY;
		APSP_vUpdate();
		SndRunPropagationPass();
		// Searched again from where the listener now stands, or left as it was.
		float XY[8] = {};
		const int32_t N = APSP_lGetObjectPath(7, Type, XY, 4);
		ASSERT_GE(N, 2);
		EXPECT_FLOAT_EQ(XY[2 * (N - 1)], C.Due ? GHost.ListenerX : X);
		EXPECT_FLOAT_EQ(XY[2 * (N - 1) + 1], C.Due ? GHost.ListenerY : Y);
		if (!C.Due) GHost.ListenerX = X, GHost.ListenerY = Y;
	}
}

TEST_F(SndPropagatedSourceTest, SwitchedOffTheSourceKeepsItsPathAndIsHeardWhereItStands)
{
	APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0);
	SndRunPropagationPass();
	APSP_vUpdate();
	APSP_vDisablePropagation();
	GHost.X = 28.f;
	APSP_vUpdate();
	SndRunPropagationPass();
	float XY[8] = {};
	ASSERT_EQ(APSP_lGetObjectPath(7, Type, XY, 4), 4);
	EXPECT_FLOAT_EQ(XY[0], 25.f);
	EXPECT_TRUE(Source()->UpToDate);
	float Place[3];
	SndPropagatedSourcePosition(reinterpret_cast<intptr_t>(Source()), Place);
	EXPECT_FLOAT_EQ(Place[0], 28.f);
	EXPECT_FLOAT_EQ(Place[1], 9.f);
	EXPECT_FLOAT_EQ(Place[2], 0.f);
	// A source new while switched off is heard where it stands, so its play runs.
	APSP_lPlayEvent(8, Type, Loop, 0, 0, 0, 0);
	SndRunPropagationPass();
	APSP_vUpdate();
	EXPECT_EQ(SndFindSource(*SndPropagationManager(), 8, Type)->Played.size(), 1u);
}

TEST_F(SndPropagatedSourceTest, TheThreadSearchesWhileTheGamePlaysAndEndsWithTheModule)
{
	APSP_DeinitSoundPropagation();
	SndSetPropagationThreaded(true);
	ASSERT_EQ(APSP_bCreatePropagationManager(0), 1);
	EXPECT_FALSE(SndRunPropagationPass());
	SNDSourceType* Threaded = Connect();
	ASSERT_NE(Threaded, nullptr);
	APSP_rSetUpdateRate(1000.f);
	// The game keeps playing, moving doors and asking while the thread searches;
	// whatever the thread has done by then, the answers hold together.
	for (int i = 0; i < 50; ++i)
	{
		APSP_lPlayEvent(100 + i % 5, Threaded, Loop, 0, 0, 0, 0);
		GHost.X = 21.f + static_cast<float>(i % 8);
		APSP_vSetDynamicOpeningState(Rooms.Corridor, 33, static_cast<float>(i % 2));
		APSP_vUpdate();
		SND_fn_vSynchroSound();
		const int32_t N = APSP_lGetObjectPath(100 + i % 5, Threaded, nullptr, 0);
		EXPECT_TRUE(N == 0 || N == 4) << N;
	}
	APSP_vUnregisterSourceType(Threaded);
	EXPECT_EQ(APSP_lGetSourceCount(), 0);
	APSP_DeinitSoundPropagation();
	EXPECT_FALSE(APSP_bIsPropagationUp());
	SndSetPropagationThreaded(false);
	ASSERT_EQ(APSP_bCreatePropagationManager(0), 1);
}

TEST_F(SndPropagatedSourceTest, ARequestIdSaysWhetherItWaitsPlaysOrIsOver)
{
	EXPECT_EQ(APSP_rGetEventPlayPosition(-1), -1.f);
	EXPECT_EQ(APSP_rGetEventPlayPosition(77), -2.f);
	const int32_t Id = APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0);
	EXPECT_EQ(APSP_bIsEventPlaying(Id), 1);
	EXPECT_EQ(APSP_rGetEventPlayPosition(Id), 0.f);
	SndRunPropagationPass();
	APSP_vUpdate();
	EXPECT_EQ(APSP_bIsEventPlaying(Id), 1);
	EXPECT_GE(APSP_rGetEventPlayPosition(Id), 0.f);
	// Stopped at once, the play is over and forgotten.
	APSP_vStopAllOfType(Type, 0.f, 0);
	EXPECT_EQ(APSP_lGetSourceCount(), 0);
	EXPECT_EQ(APSP_bIsEventPlaying(Id), 0);
	EXPECT_EQ(APSP_rGetEventPlayPosition(Id), -2.f);
	// The statistics count the sources; no pass was timed.
	APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0);
	APSP_lPlayEvent(8, Type, Loop, 0, 0, 0, 0);
	int32_t Count = 0;
	EXPECT_EQ(APSP_rGetStatistics(&Count), -1.f);
	EXPECT_EQ(Count, 2);
	// Changing a door's id while sources play is allowed, with a warning.
	SndReports().clear();
	EXPECT_EQ(APSP_bChangeDynamicOccluderId(33, 34), 1);
	EXPECT_EQ(CountReports(SND_ERR_FATAL, "There is some sound playing, changing the dynamic occluder id can give unexpected result"), 1);
}

TEST_F(SndPropagatedSourceTest, TheModuleHandsBackItsZonesPortalsListenerAndSettings)
{
	SNDZoneExport* Zones = nullptr;
	const int32_t Count = APSP_lGetZoneDescriptions(&Zones);
	ASSERT_EQ(Count, 3);
	EXPECT_EQ(Zones[1].Zone, Rooms.Corridor);
	ASSERT_EQ(Zones[1].Description.NodeCount, 6);
	EXPECT_FLOAT_EQ(Zones[1].Description.Nodes[4].X, 15.f);
	ASSERT_EQ(Zones[1].Description.DoorCount, 1);
	EXPECT_EQ(Zones[1].Description.Doors[0].OccluderId, 33);
	EXPECT_EQ(Zones[0].Description.DoorCount, 0);
	EXPECT_TRUE(Zones[0].Description.Doors == nullptr);
	APSP_vFreeZoneDescriptions(&Zones, Count);
	EXPECT_TRUE(Zones == nullptr);
	SNDPortalDescription* Portals = nullptr;
	ASSERT_EQ(APSP_lGetPortalDescriptions(&Portals), 2);
	EXPECT_EQ(Portals[1].ZoneA, Rooms.Corridor);
	EXPECT_FLOAT_EQ(Portals[1].X1, 20.f);
	EXPECT_FLOAT_EQ(Portals[1].SecondHeight, 2.5f);
	APSP_vFreePortalDescriptions(&Portals);

	APSP_vUpdate();
	float X = 0.f, Y = 0.f, Front[2] = {}, Right[2] = {};
	SNDZone* Zone = nullptr;
	APSP_vGetMicroPosition(&X, &Y, &Zone);
	EXPECT_FLOAT_EQ(X, 5.f);
	EXPECT_FLOAT_EQ(Y, 1.f);
	EXPECT_EQ(Zone, Rooms.A);
	APSP_vGetMicroOrientation(Front, Right);
	EXPECT_FLOAT_EQ(Front[1], 1.f);
	EXPECT_FLOAT_EQ(Right[0], 1.f);
	const SNDOrientationCallback Turned = [](float* F, float* R) { F[0] = 1.f, F[1] = 0.f, R[0] = 0.f, R[1] = -1.f; };
	APSP_vSetOrientationCallback(&Turned);
	APSP_vGetMicroOrientation(Front, Right);
	EXPECT_FLOAT_EQ(Front[0], 1.f);
	EXPECT_FLOAT_EQ(Right[1], -1.f);

	// Ten passes a second to start with; a rate of 4 is a period of 16384.
	EXPECT_NEAR(APSP_rSetUpdateRate(4.f), 65536.f / 6553.f, 1e-4f);
	EXPECT_EQ(SndPropagationManager()->Period, 16384);
	EXPECT_FLOAT_EQ(APSP_rSetUpdateRate(0.f), 4.f);
	EXPECT_EQ(SndPropagationManager()->Period, 16384);
	EXPECT_FLOAT_EQ(APSP_rSetMaxBendAngle(270.f), 540.f);
	EXPECT_FLOAT_EQ(APSP_rSetMaxBendAngle(540.f), 270.f);
	EXPECT_EQ(APSP_lReserved(1, 2), 0);
}

TEST_F(SndPropagatedSourceTest, AVolumeForAWaitingPlayFollowsThePlayAndOneForAPlayingSoundIsSetAtOnce)
{
	const int32_t Id = APSP_lPlayEvent(7, Type, Loop, 0, 0, 0, 0);
	ASSERT_GT(Id, 0);
	APSP_vSetEventVolume(Id, -12.f, 0.f);
	ASSERT_EQ(Source()->Queue.size(), 2u);
	EXPECT_EQ(Source()->Queue.back().Kind, SND_REQUEST_VOLUME);
	EXPECT_FLOAT_EQ(APSP_rGetObjectVolume(7, Type), 0.f);
	ASSERT_TRUE(SndRunPropagationPass());
	APSP_vUpdate();
	ASSERT_TRUE(EnginePlays());
	EXPECT_TRUE(Source()->Queue.empty());
	EXPECT_FLOAT_EQ(APSP_rGetObjectVolume(7, Type), -12.f);
	struct FCase
	{
		const char* Name;
		int32_t Id;
		float Volume, Expected;
	};
	const FCase Cases[] = {
		{"the playing id", Id, -6.f, -6.f},
		{"an id never given", Id + 100, -30.f, -6.f},
		{"the id -1", -1, -30.f, -6.f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		APSP_vSetEventVolume(C.Id, C.Volume, 0.f);
		EXPECT_TRUE(Source()->Queue.empty());
		EXPECT_FLOAT_EQ(APSP_rGetObjectVolume(7, Type), C.Expected);
	}
	// Once its source is gone the id names nothing.
	APSP_vStopObject(7, Type, 0.f, 0);
	APSP_vSetEventVolume(Id, -3.f, 0.f);
	EXPECT_EQ(APSP_lGetSourceCount(), 0);
}
