// Room B's camera in the loaded first map: registered with the level's
// changed-actor manager at its start, it is told of the player the manager
// finds in its view, follows him and, once it has followed him long enough,
// raises the alarm of room B's zone it guards; a player out of its view (the
// straight way to the mission's item among them) is never followed.
#include "MapAIZone.h"
#include "MapSecurity.h"

#include "ai/Manager/AISubManagers.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Objects/SecurityCamera.h"
#include "FirstMapPlay.h"

using namespace firstmapplay;
using namespace FirstMap;

namespace
{
	class FirstMapCameraTest : public FirstMapPlayTest
	{
	protected:
		struct FWatch
		{
			INT TrackedAt = -1;
			INT AlarmAt = -1;
			AActor* Target = nullptr;
			INT AlarmLevel = 0;
		};

		// The camera and the zone begun as the level's start begins them, the
		// player standing lit at At with a controller of the level, and the
		// frames played: the AI manager (and through it the changed actors),
		// the camera, then the manager's delivery.
		FWatch Watch(const FVector& At, INT Frames)
		{
			FWatch W;
			FLoadedMap Map = Load();
			AEBaseCam* Camera = FindActor<AEBaseCam>(Map.Level);
			AEAIZone* Zone = Camera ? Cast<AEAIZone>(Camera->InteractionZone) : nullptr;
			EXPECT_NE(nullptr, Zone) << "the camera guards room B's zone";
			if (!Zone || !Map.Manager) return W;
			ALevelInfo* Info = Map.Level->GetLevelInfo();
			Info->SetBegunPlay(1);
			Zone->LevelInfo = Camera->LevelInfo = Info;
			Zone->BeginPlayHook();
			Zone->PostBeginPlay();
			Camera->Region = Map.Level->Model->PointRegion(Info, Camera->Location);
			Camera->PostBeginPlay();
			const TArray<FChangedObserver>& Observers = Map.Manager->ChangedActorManager->Changes.Observers;
			EXPECT_TRUE(Observers.Num() > 0 && Observers(Observers.Num() - 1).Observer == Camera) << "it registered as an observer";

			AEPawn* Player = PlacePlayer(Map, At);
			EXPECT_NE(nullptr, Player);
			if (!Player) return W;
			Player->Health = 100;
			Player->Region = Map.Level->Model->PointRegion(Info, Player->Location);
			APlayerController* Mind = Cast<APlayerController>(Map.Level->SpawnActor(APlayerController::StaticClass(), NAME_None, At, FRotator(0, 0, 0)));
			EXPECT_NE(nullptr, Mind);
			if (!Mind) return W;
			Mind->Pawn = Player;
			Player->Controller = Mind;
			if (Info->FirstController != Mind)
			{
				Mind->NextController = Info->FirstController;
				Info->FirstController = Mind;
			}
			// The zone counts him in, so that only the camera's sight decides.
			Zone->SetPlayerInside(1, Player);
			W.AlarmLevel = Info->AlarmLevel;
			for (INT Frame = 0; Frame < Frames; ++Frame)
			{
				++Map.Frame;
				Map.Manager->FrameOverride = Map.Frame;
				Map.Level->TimeSeconds += Dt;
				Info->LevelTime = static_cast<FLOAT>(Map.Level->TimeSeconds);
				Map.Manager->Tick(Dt, 0);
				Zone->Tick(Dt, 0);
				Camera->Tick(Dt, 0);
				Map.Manager->PostTickAll();
				if (W.TrackedAt < 0 && Camera->SensorState == SENSOR_Tracking) W.TrackedAt = Frame;
				if (W.AlarmAt < 0 && Info->AlarmLevel > W.AlarmLevel) W.AlarmAt = Frame;
			}
			W.Target = Camera->Target;
			W.AlarmLevel = Info->AlarmLevel - W.AlarmLevel;
			EXPECT_EQ(W.Target == nullptr, W.TrackedAt < 0);
			if (W.Target) EXPECT_EQ(W.Target, Player);
			return W;
		}
	};

	TEST_F(FirstMapCameraTest, TheCameraFollowsThePlayerInItsViewAndRaisesTheZonesAlarm)
	{
		const INT Frames = 150;
		const INT AlarmFrames = static_cast<INT>(1.5f / Dt);
		const struct
		{
			const char* What;
			FVector At;
			UBOOL bSeen;
		} Cases[] = {
			{"by room B's -Y wall, in the camera's sweep", FVector(1700.f, -400.f, RoomBFloor + 84.f), 1},
			{"on the straight way to the mission's item, past its sight", FVector(1600.f, 64.f, RoomBFloor + 84.f), 0},
			{"in the corridor, far behind its sight", FVector(800.f, 0.f, CorridorFloor + 84.f), 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			const FWatch W = Watch(C.At, Frames);
			if (!C.bSeen)
			{
				EXPECT_EQ(W.TrackedAt, -1);
				EXPECT_EQ(W.AlarmAt, -1);
				EXPECT_EQ(W.AlarmLevel, 0);
				continue;
			}
			ASSERT_GE(W.TrackedAt, 0) << "the camera followed him";
			ASSERT_GE(W.AlarmAt, 0) << "and raised the alarm";
			// The alarm waits for the camera's delay, counted from its start, not at once.
			EXPECT_GE(W.AlarmAt + 1, AlarmFrames);
			EXPECT_GE(W.AlarmAt, W.TrackedAt);
			EXPECT_EQ(W.AlarmLevel, 1) << "one alarm while the zone stays alarmed";
		}
	}
}
