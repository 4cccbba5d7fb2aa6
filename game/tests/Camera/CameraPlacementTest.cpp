// The camera's placement in the box room (walls 100 units from its centre):
// positions of a scripted walk against values worked out here from the
// placement's own rules, the camera backing against a wall without passing
// it, the pause, the snap, the controller's view taken from the camera, and
// the orbit view inside its limits.
#include "CameraTestSupport.h"
#include "GameLoginFixture.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/GameEngine.h"

#include <cmath>

using namespace cameratest;

namespace
{
	// The level information of a zone with the camera space byte the camera
	// reads by name (the game's rules give their level information one).
	class AGameTestCameraZoneInfo : public ALevelInfo
	{
		DECLARE_CLASS(AGameTestCameraZoneInfo, ALevelInfo, 0, GameTest)
		void StaticConstructor()
		{
			const FNativeMember Members[] = {{TEXT("CameraSpace"), CPP_PROPERTY_OFFSET(CameraSpace), NMK_Byte}};
			appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
		}
		BYTE CameraSpace = 0;
	};
	IMPLEMENT_CLASS(AGameTestCameraZoneInfo)
}

class CameraPlacementTest : public gametest::LoginRoomTest
	{
	protected:
		void SetUp() override
		{
			gametest::LoginRoomTest::SetUp();
			Cam = static_cast<AEPlayerCam*>(Place(AEPlayerCam::StaticClass(), FVector(0, 0, 0)));
			Controller = static_cast<AEPlayerController*>(Place(AEPlayerController::StaticClass(), FVector(0, 0, 0)));
			Pawn = static_cast<AEPawn*>(Place(AEPawn::StaticClass(), FVector(0, 0, 0)));
			Pawn->CollisionHeight = 40.f;
			Pawn->Mesh = ::ConstructObject<UMesh>(UMesh::StaticClass(), GTransientPackage);
			Pawn->MeshInstance = ::ConstructObject<UMeshInstance>(UMeshInstance::StaticClass(), GTransientPackage);
			Controller->Pawn = Pawn;
			Controller->PlayerCam = Cam;
			Pawn->Controller = Controller;
			Cam->OwnerController = Controller;
			Cam->ProbeHeight = 8.f;
			Cam->RiseRange = 0.f;
			Cam->MinDistance = 5.f;
			Cam->MaxTargetZLag = 1e6f;
			Info->FrameDeltaTime = 1.f / 30.f;
			SavedFrame = GFrameCounter;
		}
		void TearDown() override
		{
			GFrameCounter = SavedFrame;
			gametest::LoginRoomTest::TearDown();
		}
		// A record whose smoothing takes every goal at once.
		FCameraModeParams& Immediate(INT Mode, FLOAT Distance, DWORD Flags)
		{
			FCameraModeParams& R = Cam->CamParams[Mode];
			R = FCameraModeParams();
			R.Distance[0] = R.Distance[1] = R.Distance[2] = Distance;
			R.InterSpeed = R.CollInterSpeed = R.TargetXYSpeed = R.TargetZSpeed = R.OffsetSpeed = 1e6f;
			R.Flags = Flags;
			Cam->CameraMode = static_cast<BYTE>(Mode);
			Cam->CurrentDistance = Cam->CollisionDistance = Cam->SmoothDistance = Distance;
			return R;
		}
		void Frame()
		{
			++GFrameCounter;
			FVector L;
			FRotator R;
			Cam->UpdateViewRotation(Pawn);
			Cam->UpdateCamera(Pawn, L, R);
		}

		AEPlayerCam* Cam = nullptr;
		AEPlayerController* Controller = nullptr;
		AEPawn* Pawn = nullptr;
		QWORD SavedFrame = 0;
	};

namespace
{
	FLOAT Radians(INT Angle) { return static_cast<FLOAT>(Angle) * 3.14159265f / 32768.f; }
}

TEST_F(CameraPlacementTest, AScriptedWalkPlacesTheCameraWhereItsRulesSay)
{
	FCameraModeParams& R = Immediate(CAM_GrabFP, 50.f, 0);
	R.Offset[0] = FVector(10.f, 20.f, 30.f);
	const FLOAT Dt = Info->FrameDeltaTime;
	FVector WorldOffset(0, 0, 0);
	FLOAT HeightMemory = 0.f;
	for (INT n = 0; n < 40; ++n)
	{
		const FVector PawnAt(-20.f + 1.5f * n, 10.f * std::sin(n * 0.2f), 0.f);
		const INT PawnYaw = 1000 * n;
		const INT ViewYaw = 3000 - 200 * n;
		Pawn->Location = PawnAt;
		Pawn->Rotation = FRotator(0, PawnYaw, 0);
		Controller->Rotation = FRotator(0, ViewYaw, 0);
		FVector L;
		FRotator Rot;
		++GFrameCounter;
		Cam->UpdateCamera(Pawn, L, Rot);

		// The offset in the pawn's frame, halfway blended with last frame's.
		const FLOAT A = Radians(PawnYaw);
		const FVector V(10.f * std::cos(A) - 20.f * std::sin(A), 10.f * std::sin(A) + 20.f * std::cos(A), 30.f);
		WorldOffset = V * 0.5f + WorldOffset * 0.5f;
		FVector Target(PawnAt.X + WorldOffset.X, PawnAt.Y + WorldOffset.Y, PawnAt.Z + 40.f - 8.f + WorldOffset.Z);
		// The target's height rises at ten times the frame time toward its goal after the first frame.
		if (n > 0) Target.Z = HeightMemory + (Target.Z - HeightMemory) * Dt * 10.f;
		HeightMemory = Target.Z;
		const FLOAT B = Radians(ViewYaw);
		const FVector Expected = Target - FVector(std::cos(B), std::sin(B), 0.f) * 50.f;
		ASSERT_NEAR(L.X, Expected.X, 0.05f) << "frame " << n;
		ASSERT_NEAR(L.Y, Expected.Y, 0.05f) << "frame " << n;
		ASSERT_NEAR(L.Z, Expected.Z, 0.05f) << "frame " << n;
		EXPECT_EQ(Controller->Location, L);
	}
}

TEST_F(CameraPlacementTest, TheCameraBacksAgainstAWallWithoutPassingIt)
{
	const struct { const char* What; INT Mode; DWORD Flags; } Cases[] = {
		{"wall avoidance", CAM_Walking, CMF_UseColl},
		{"wall avoidance with the probe cylinder", CAM_Walking, CMF_UseColl | CMF_UseCylColl},
		{"vents run no wall traces: the model check stops it", CAM_Vent, CMF_UseColl},
		{"no wall avoidance at all", CAM_Grab, 0},
	};
	for (const auto& C : Cases)
	{
		Immediate(C.Mode, 200.f, C.Flags);
		Pawn->Location = FVector(-30.f, 0.f, 0.f);
		Pawn->Rotation = FRotator(0, 0, 0);
		Controller->Rotation = FRotator(0, 0, 0);
		Cam->WorldOffset = Cam->SmoothOffset = Cam->LocalTarget = FVector(0, 0, 0);
		Cam->CollisionTargetZ = Cam->SmoothTargetZ = 0.f;
		Cam->SideBias = Cam->SideBiasGoal = Cam->SideBiasStart = 0.f;
		for (INT n = 0; n < 90; ++n)
		{
			Frame();
			ASSERT_GT(Controller->Location.X, -100.f) << C.What << ", frame " << n;
			if (C.Flags & CMF_UseColl && C.Mode != CAM_Vent)
			{
				// The centre trace caps the distance at once: the wall is 68 units behind the target.
				ASSERT_LE(-30.f - Controller->Location.X, 70.f) << C.What << ", frame " << n;
			}
		}
		EXPECT_LT(Controller->Location.X, -90.f) << C.What;
	}
}

TEST_F(CameraPlacementTest, WhilePausedTheCameraStaysOnceItHasAPawn)
{
	Immediate(CAM_Grab, 50.f, 0);
	Frame();
	const FVector Before = Controller->Location;
	Info->Pauser = 1;
	Pawn->Location = FVector(30.f, 0.f, 0.f);
	Frame();
	EXPECT_EQ(Controller->Location, Before);
	Info->Pauser = 0;
	Frame();
	EXPECT_NE(Controller->Location, Before);
}

TEST_F(CameraPlacementTest, ASnapTakesTheOffsetAtOnceAndIsClearedByThePlacement)
{
	FCameraModeParams& R = Immediate(CAM_Grab, 50.f, 0);
	R.Offset[0] = FVector(0.f, 30.f, 0.f);
	R.OffsetSpeed = 1.f;
	Frame();
	EXPECT_NEAR(Cam->SmoothOffset.Y, 1.f / 30.f, 1e-4f);
	Cam->CameraFlags |= CAMF_Snap;
	Frame();
	EXPECT_EQ(Cam->SmoothOffset, FVector(0.f, 30.f, 0.f));
	EXPECT_FALSE(Cam->CameraFlags & CAMF_Snap);
}

TEST_F(CameraPlacementTest, APawnWithoutABodyIsNotFollowed)
{
	Immediate(CAM_Grab, 50.f, 0);
	Pawn->MeshInstance = nullptr;
	Controller->Location = FVector(1.f, 2.f, 3.f);
	Frame();
	EXPECT_EQ(Controller->Location, FVector(1.f, 2.f, 3.f));
	EXPECT_EQ(Cam->ViewPawn, nullptr);
}

TEST_F(CameraPlacementTest, TheControllersViewComesFromTheCamera)
{
	Immediate(CAM_Grab, 50.f, 0);
	Controller->Rotation = FRotator(0, 16384, 0);
	AActor* ViewActor = nullptr;
	FVector Location(0, 0, 0);
	FRotator Rotation(0, 0, 0);
	Controller->CalcView(ViewActor, Location, Rotation);
	EXPECT_EQ(ViewActor, Controller);
	EXPECT_EQ(Cam->ViewPawn, Pawn);
	EXPECT_EQ(Location, Controller->Location);
	// Fifty units behind the pivot along the view, which looks along +Y.
	EXPECT_NEAR(Location.Y, -50.f, 0.05f);
	EXPECT_NEAR(Location.Z, 32.f, 0.05f);
	EXPECT_EQ(Rotation.Yaw, 16384);
}

TEST_F(CameraPlacementTest, TheCameraSpaceComesFromTheZoneAndNeverPassesTheLastVariant)
{
	AGameTestCameraZoneInfo* Zone = ::ConstructObject<AGameTestCameraZoneInfo>(AGameTestCameraZoneInfo::StaticClass(), GTransientPackage);
	Pawn->Region.Zone = Zone;
	const struct { BYTE Stored; BYTE Space; } Cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {255, 2}};
	for (const auto& C : Cases)
	{
		Zone->CameraSpace = C.Stored;
		EXPECT_EQ(Cam->GetCameraSpace(Pawn), C.Space) << INT(C.Stored);
	}
	// A placement in a zone of a large byte reads the last variant's offset.
	FCameraModeParams& R = Immediate(CAM_Grab, 50.f, 0);
	R.Offset[2] = FVector(0.f, 0.f, 10.f);
	Zone->CameraSpace = 200;
	Frame();
	EXPECT_EQ(Cam->CameraSpace, 2);
	// A zone without the byte counts as space 0.
	Pawn->Region.Zone = Info;
	EXPECT_EQ(Cam->GetCameraSpace(Pawn), 0);
}

TEST_F(CameraPlacementTest, TheOrbitViewMovesInsideItsLimitsAndStopsAtTheWall)
{
	Cam->OrbitSpeed = 100.f;
	Cam->OrbitSideLimit = 60.f;
	Cam->OrbitMaxHeight = 40.f;
	Cam->OrbitMinHeight = -20.f;
	Cam->OrbitMinHeightCrouched = -5.f;
	Cam->OrbitYawLimit = 4000;
	Cam->OrbitPitchLimit = 2000;
	Pawn->Rotation = FRotator(1000, 0, 0);
	const struct
	{
		const char* What;
		FLOAT Forward, Strafe, Turn, LookUp;
		UBOOL bCrouched;
		FLOAT OffsetX;
		FVector Offset;
		INT Pitch, Yaw;
	} Cases[] = {
		// 30 frames of a thirtieth: 100 units up and to the side, 333 x 30 rotation units, each held at its limit.
		{"up, right and turning: every value at its upper limit", 1.f, 1.f, 1.f, 1.f, 0, 50.f, FVector(50, 60, 40), -2000, 4000},
		{"down, left and the other way", -1.f, -1.f, -1.f, -1.f, 0, 50.f, FVector(50, -60, -20), 2000, -4000},
		{"crouched, the lowest height is the crouched one", -1.f, 0.f, 0.f, 0.f, 1, 50.f, FVector(50, 0, -5), 0, 0},
		{"a small turn stays inside its limit", 0.f, 0.f, 0.3f, 0.f, 0, 50.f, FVector(50, 0, 0), 0, 30 * 100},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		Cam->OrbitOffset = FVector(C.OffsetX, 0.f, 0.f);
		Cam->OrbitPitch = Cam->OrbitYaw = 0;
		if (C.bCrouched) Pawn->PawnFlags |= PF_IsCrouched;
		else Pawn->PawnFlags &= ~PF_IsCrouched;
		Controller->InputForward = C.Forward;
		Controller->InputStrafe = C.Strafe;
		Controller->InputTurn = C.Turn;
		Controller->InputLookUp = C.LookUp;
		for (INT n = 0; n < 30; ++n) Cam->UpdateOrbitView();
		EXPECT_TRUE(Cam->OrbitOffset.Equals(C.Offset, 1e-3f)) << Cam->OrbitOffset.X << " " << Cam->OrbitOffset.Y << " " << Cam->OrbitOffset.Z;
		EXPECT_EQ(Cam->OrbitPitch, C.Pitch);
		EXPECT_EQ(Cam->OrbitYaw, C.Yaw);
		// The view is the orbit's turn on top of the pawn's own.
		EXPECT_EQ(Controller->Rotation, FRotator(1000 + C.Pitch, C.Yaw, 0));
	}
	// The orbit point far behind the wall 100 units ahead: the eye stays inside the room.
	Pawn->Rotation = FRotator(0, 0, 0);
	Cam->OrbitOffset = FVector(300.f, 0.f, 0.f);
	Controller->InputForward = Controller->InputStrafe = Controller->InputTurn = Controller->InputLookUp = 0.f;
	Cam->UpdateOrbitView();
	EXPECT_LT(Controller->Location.X, 100.f);
	EXPECT_GT(Controller->Location.X, 80.f);
	EXPECT_NEAR(Controller->Location.Y, 0.f, 1e-3f);
}
