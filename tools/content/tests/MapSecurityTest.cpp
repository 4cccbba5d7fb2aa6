// The first map's security as it is built: the camera sweeps room B as the
// level plays, and a shot that puts the corridor's lamp out leaves the
// light figure under it lower, where it was raised by the lamp's light.
#include "MapSecurity.h"
#include "MapWriter.h"

#include "engine/Level/Level.h"

#include <algorithm>
#include "gameplay/Objects/GameLights.h"
#include "gameplay/Objects/SecurityCamera.h"
#include "FirstMapPlay.h"
#include "ai/Manager/AISubManagers.h"

using namespace firstmapplay;

namespace
{
	class FirstMapSecurityTest : public FirstMapBuiltTest
	{
	};

	TEST_F(FirstMapSecurityTest, TheCorridorLampShotOutDarkensTheFloorUnderIt)
	{
		AEGameplayObjectLight* Lamp = FindActor<AEGameplayObjectLight>(Level);
		ASSERT_NE(Lamp, nullptr);
		ASSERT_EQ(Lamp->ControlledLights.Num(), 1);
		AELight* Light = Lamp->ControlledLights(0).Light;
		ASSERT_NE(Light, nullptr);
		Light->BeginPlayHook();
		Lamp->BeginPlayHook();
		Lamp->PostBeginPlay();
		// A pawn's chest under the lamp, and one far down in room B the lamp never reaches.
		const FVector Under(FirstMap::CorridorLampAt.X, FirstMap::CorridorLampAt.Y - 40.f, FirstMap::CorridorFloor + 50.f);
		const FVector Far(FirstMap::RoomBEndX - 100.f, 0.f, FirstMap::RoomBFloor + 50.f);
		const FLOAT LitUnder = Level->GetLightingAtPoint(Under, nullptr, nullptr);
		const FLOAT LitFar = Level->GetLightingAtPoint(Far, nullptr, nullptr);
		Lamp->ProcessDamage(5, 0, Lamp->Location, FVector(0, 0, 0));
		EXPECT_EQ(Lamp->HitPoints, 0);
		EXPECT_EQ(Light->GetLightState(), GLS_Off);
		EXPECT_LT(Level->GetLightingAtPoint(Under, nullptr, nullptr), LitUnder);
		EXPECT_FLOAT_EQ(Level->GetLightingAtPoint(Far, nullptr, nullptr), LitFar);
	}

	// The lamp shot out is a change of the level the guards may notice: its
	// light joins the AI manager's changed actors with the switched light's code.
	TEST_F(FirstMapSecurityTest, TheCorridorLampShotOutIsAChangeTheGuardsMayNotice)
	{
		AEGameplayObjectLight* Lamp = FindActor<AEGameplayObjectLight>(Level);
		ASSERT_NE(Lamp, nullptr);
		AELight* Light = Lamp->ControlledLights.Num() ? Lamp->ControlledLights(0).Light : nullptr;
		ASSERT_NE(Light, nullptr);
		Light->BeginPlayHook();
		Lamp->BeginPlayHook();
		Lamp->PostBeginPlay();
		const FChangedActors* Changes = appLevelChangedActors(Level);
		ASSERT_NE(Changes, nullptr) << "the map's AI manager keeps the level's changes";
		EXPECT_EQ(Changes->FindChanged(Light), nullptr) << "lit as the level began";
		Lamp->ProcessDamage(5, 0, Lamp->Location, FVector(0, 0, 0));
		const FChangedEntry* Entry = Changes->FindChanged(Light);
		ASSERT_NE(Entry, nullptr);
		EXPECT_EQ(Entry->EventCode, AIEVENT_LightSwitched);
	}

	TEST_F(FirstMapSecurityTest, TheCameraSweepsRoomB)
	{
		AEBaseCam* Camera = FindActor<AEBaseCam>(Level);
		ASSERT_NE(Camera, nullptr);
		Camera->PostBeginPlay();
		ASSERT_EQ(Camera->SensorState, SENSOR_Sweeping);
		// The turn measured from the rest yaw, wrapped to a half turn either side.
		auto Turned = [&] { return static_cast<INT>(static_cast<SWORD>(static_cast<_WORD>(Camera->Rotation.Yaw - Camera->RestRotation.Yaw))); };
		INT Least = Turned(), Most = Turned();
		for (INT Frame = 0; Frame < 300; ++Frame)
		{
			Camera->Tick(Dt, 2);
			Least = std::min(Least, Turned());
			Most = std::max(Most, Turned());
		}
		// Seventy degrees of sweep: it turns through most of them in ten seconds.
		EXPECT_GT(Most - Least, AESensor::DegreesToUnits(50));
		EXPECT_LE(Most - Least, AESensor::DegreesToUnits(70));
	}
}
