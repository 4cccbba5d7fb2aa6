// The first map's start view on the OpenGL device under Mesa: room A drawn by
// the level scene render (textured walls, floor and ceiling with their light
// maps) compared with a reference picture, with probes that a lit room must
// pass whatever small differences a driver makes; a crate of room A seen by
// the player at shader level 4, lit by the room's light and ambient; the
// player's body standing under room A's lamp, lit by it; the start view as
// the player's camera places it behind the pawn at the player start; and the
// pawn skinned in its idle pose at a fixed time, lit by the level's
// character light; room B's crate reflecting the room's cube map, and the
// glass pane on room B's far wall; the interactions (the menus and the
// HUD) drawing over the finished view; the start view as the options'
// HDR and glow switches change it; room B's rain adding its streaks; and the
// shadow lamp's crate shadow on room A's floor; the sign glowing on room A's
// wall in its material's hue; and room B's hanging rope swinging.
#include "MapDecal.h"
#include "MapDoor.h"
#include "MapDust.h"
#include "MapWriter.h"
#include "MapLayout.h"
#include "MapProjector.h"
#include "MapRain.h"
#include "MapRope.h"
#include "MapShadowLight.h"
#include "MapReflections.h"
#include "MapMirror.h"
#include "PawnBody.h"

#include "D3DDeviceFixture.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Input/Interactions.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Particles/EmitterActor.h"
#include "core/Base/Hashes.h"
#include "engine/Level/Level.h"
#include "engine/World/Model.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Light.h"
#include "engine/Level/RainVolume.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Level/PlayerController.h"
#include "engine/Scene/LevelSceneRender.h"
#include "engine/Scene/SceneNode.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/ConfigCache.h"
#include "engine/Session/GameEngine.h"
#include "game/Camera/EPlayerCam.h"
#include "engine/Render/CastingProjector.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "menus/E3DMapSystem.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "physics/SoftBody/SoftBodyKindActors.h"

#include "PngImage.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

using namespace d3d9;

namespace
{
	// Draws a flat tile over the top left quarter of the frame from its post-render, as the HUD draws its meters.
	class UOverlayTestInteraction : public UInteraction
	{
		DECLARE_CLASS(UOverlayTestInteraction, UInteraction, 0, ContentTest)
	public:
		void PostRender(UObject* Object) override
		{
			UCanvas* Canvas = Cast<UCanvas>(Object);
			if (!Canvas) return;
			Canvas->DrawTile(UCanvas::TileMaterialWithoutTexture(), 0.f, 0.f, 320.f, 240.f, 0.f, 0.f, 1.f, 1.f, 0.f,
				FPlane(1.f, 0.f, 1.f, 1.f), FPlane(0.f, 0.f, 0.f, 0.f));
			Canvas->Flush();
		}
	};
	IMPLEMENT_CLASS(UOverlayTestInteraction)

	class FirstMapStartViewTest : public d3dtest::DeviceTest
	{
	protected:
		void SetUp() override
		{
			DeviceTest::SetUp();
			std::string Why;
			if (!OpenGLAvailable(&Why)) GTEST_SKIP() << "OpenGL 3.3 through EGL is not available: " << Why;
			d3dtest::Options().Use = Backend::OpenGL;
			d3dtest::Options().Adapter.Caps.Caps2 = 0;
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			UObject* Package = UObject::CreatePackage(nullptr, FirstMap::PackageName);
			FString Error;
			Level = appBuildFirstMapLevel(Package, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			// As the player sees it when play begins: the corridor's gate is up.
			appBeginFirstMapDoors(Level);
		}

		// The frame as 0xAARRGGBB words, top row first.
		std::vector<DWORD> Draw(INT W, INT H, const FVector& Eye, const FRotator& Rotation, UBOOL AsPlayer = 0)
		{
			std::vector<DWORD> Pixels(static_cast<size_t>(W) * H, 0);
			FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
			if (!RI) return Pixels;
			RI->SetViewport(0, 0, W, H);
			RI->Clear(1, FColor(0, 0, 0, 0), 1, 1.0f, 1, 0);
			FSceneViewport View;
			View.SizeX = W;
			View.SizeY = H;
			View.Level = Level;
			View.LevelInfo = Level->GetLevelInfo();
			// The player's view: its render mode draws the actors, its level gives the shared textures.
			APlayerController* Player = nullptr;
			if (AsPlayer)
			{
				Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
				Player->RenderMode = 5;
				// As a player who logged in sees: actors and static meshes shown.
				Player->ShowFlags = SHOW_Actors | SHOW_StaticMeshes;
				Player->GlowOptions = PlayerGlowOptions;
				Player->LevelInfo = Level->GetLevelInfo();
				Viewport->Actor = Player;
				if (TakenByViewport) Player->SetPlayer(Viewport);
				View.Viewport = Viewport;
			}
			FCameraSceneNode Camera(&View, nullptr, Eye, Rotation, 90.f);
			// The views the frame derives (a light's, a mirror's, a sky's) are drawn by the same render, as in the game.
			FSceneTraversal* SavedTraversal = appSceneTraversal();
			appSetSceneTraversal(&Render);
			Render.RenderLevel(&Camera, RI, 0);
			appSetSceneTraversal(SavedTraversal);
			Device->Unlock(RI);
			if (Player)
			{
				Viewport->Actor = nullptr;
				Player->LevelInfo = nullptr;
			}
			Device->ReadPixels(Viewport, Pixels.data());
			Device->Present(Viewport, 0);
			return Pixels;
		}

		// The device at shader level 4 with the targets of the options the client stores, HDR off,
		// made by the mode change after the level was chosen.
		bool OpenWithTargets(INT W, INT H)
		{
			Client->HDR = 0;
			if (!Open(W, H)) return false;
			Device->EndStartupPhase();
			Device->SetShaderLevel(3);
			return Device->ShaderLevel == 4 && Device->SetRes(Viewport, W, H, 0);
		}

		ULevel* Level = nullptr;
		FLevelSceneRender Render;
		// The glow option word of the player Draw makes.
		DWORD PlayerGlowOptions = 0;
		// Whether the viewport takes the player Draw makes, as at a login, with the client's settings.
		UBOOL TakenByViewport = 0;
	};

	INT Luma(DWORD P) { return static_cast<INT>(((P >> 16) & 0xFF) * 3 + ((P >> 8) & 0xFF) * 6 + (P & 0xFF)) / 10; }

	// What differs from the reference picture Name, as the comparison tells it; empty when it matches.
	std::string ReferenceMismatch(const std::vector<DWORD>& Pixels, INT W, INT H, const char* Name)
	{
		std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
		for (uint32_t& P : Picture) P |= 0xFF000000u;
		return test::CompareWithReference(GH_TEST_DATA_DIR, Name, W, H, Picture);
	}
}

TEST_F(FirstMapStartViewTest, RoomAFromThePlayerStartMatchesItsReferencePicture)
{
	constexpr INT W = 320, H = 240;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	// From the player start, turned a little to the left of the corridor so that a corner of the room shows.
	const std::vector<DWORD> Pixels = Draw(W, H, FirstMap::PlayerStart, FRotator(0, 6000, 0));
	EXPECT_GE(Render.LastFrame().Sections, 5);
	// The crate to the right of the corridor is among the actors handed to their drawing.
	EXPECT_GE(Render.LastFrame().Actors, 1);

	// Nothing of the clear colour is left: walls, floor and ceiling close the room.
	INT Black = 0;
	for (DWORD P : Pixels) Black += (P & 0x00FFFFFFu) == 0;
	EXPECT_EQ(0, Black);
	// The light hangs over the middle of the room: the floor below the eye is
	// brighter than the far wall's top corners, and the ceiling's middle darker than the floor's.
	const INT NearFloor = Luma(Pixels[static_cast<size_t>(H - 4) * W + W / 2]);
	const INT FarCorner = Luma(Pixels[static_cast<size_t>(H / 2 - 30) * W + 4]);
	EXPECT_GT(NearFloor, FarCorner) << std::hex << Pixels[static_cast<size_t>(H - 4) * W + W / 2] << " " << Pixels[static_cast<size_t>(H / 2 - 30) * W + 4];

	// Mesa's software rasteriser gives the same picture from run to run; a
	// driver may round a texel or an edge differently: at most 0.5 % of the
	// pixels may differ by more than 3 in a channel.
	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "first-map-start-view", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(FirstMapStartViewTest, ACrateOfRoomAIsLitByTheRoomsLightAndMatchesItsReferencePicture)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	// From the player start toward the crate at (256, 320) on room A's floor, a little down.
	const FirstMap::FCrate Crate = FirstMap::Crates()[2];
	const FVector To = Crate.Centre - FirstMap::PlayerStart;
	const INT Yaw = static_cast<INT>(std::atan2(To.Y, To.X) * 32768.0 / 3.14159265358979);
	const std::vector<DWORD> Pixels = Draw(W, H, FirstMap::PlayerStart, FRotator(-1200, Yaw, 0), 1);
	EXPECT_GE(Render.LastFrame().Actors, 1);

	// The crate fills the middle of the view in its paint's colour (red over green over blue), lit: neither black nor the ambient alone.
	const DWORD Middle = Pixels[static_cast<size_t>(H / 2) * W + W / 2];
	const INT R = static_cast<INT>((Middle >> 16) & 0xFF), G = static_cast<INT>((Middle >> 8) & 0xFF), B = static_cast<INT>(Middle & 0xFF);
	EXPECT_GT(R, G) << std::hex << Middle;
	EXPECT_GT(G, B) << std::hex << Middle;
	EXPECT_GT(R, 40) << std::hex << Middle;
	INT Black = 0;
	for (DWORD P : Pixels) Black += (P & 0x00FFFFFFu) == 0;
	EXPECT_EQ(0, Black);

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "first-map-crate-view", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(FirstMapStartViewTest, ABodyUnderRoomAsLampIsLitByItAndMatchesItsReferencePicture)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	FString Error;
	USkeletalMesh* Body = appBuildPawnBody(Level->GetOuter(), Error);
	ASSERT_NE(nullptr, Body) << enginetest::Narrow(Error);
	// The body stands on room A's floor just past the lamp, turned to the eye on the lamp's other side.
	AActor* Figure = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(70.f, 40.f, FirstMap::RoomAFloor + 45.f), FRotator(0, 32768, 0));
	ASSERT_NE(nullptr, Figure);
	Figure->Mesh = Body;
	Figure->DrawType = 2;
	ALight* Lamp = nullptr;
	for (AActor* A : Level->Actors)
		if (ALight* L = Cast<ALight>(A); L && (!Lamp || L->Location.SizeSquared() < Lamp->Location.SizeSquared())) Lamp = L;
	ASSERT_NE(nullptr, Lamp);
	ASSERT_EQ(2, Lamp->LightKind) << "room A's lamp is a point light";
	const FVector Eye(-90.f, 40.f, -40.f);
	const FRotator Look(-600, 0, 0);
	Lamp->bLightOn = 0;
	const std::vector<DWORD> Dark = Draw(W, H, Eye, Look, 1);
	Lamp->bLightOn = 1;
	const std::vector<DWORD> Pixels = Draw(W, H, Eye, Look, 1);
	ASSERT_EQ(Dark.size(), Pixels.size());

	// The body's middle: brighter with the lamp on (and the floor and walls behind it, whose light maps take the lamp once it is on).
	INT Brighter = 0, Darker = 0;
	for (INT y = H / 4; y < 3 * H / 4; ++y)
		for (INT x = W / 4; x < 3 * W / 4; ++x)
		{
			const size_t i = static_cast<size_t>(y) * W + x;
			Brighter += Luma(Pixels[i]) > Luma(Dark[i]) + 12;
			Darker += Luma(Pixels[i]) + 12 < Luma(Dark[i]);
		}
	EXPECT_GT(Brighter, 100) << "the lamp lights the body";
	EXPECT_EQ(0, Darker);

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "first-map-lit-body", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(FirstMapStartViewTest, ThePlayersCameraPlacesTheStartViewBehindThePawnAndItMatchesItsReferencePicture)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	// The camera's modes as the game reads them from its settings file.
	std::ifstream In(std::string(GH_CONTENT_SOURCE_DIR) + "/System/Glasshollow3Settings.ini");
	ASSERT_TRUE(In.good());
	std::stringstream Text;
	Text << In.rdbuf();
	FConfigCacheIni Settings;
	// The test's settings and frame count give way to the process's again however the test ends.
	struct FRestore
	{
		FConfigCache* Config = GConfig;
		QWORD Frame = GFrameCounter;
		~FRestore() { GConfig = Config; GFrameCounter = Frame; }
	} Restore;
	GConfig = &Settings;
	Settings.Find(TEXT("Glasshollow3Settings"), 1)->ParseText(enginetest::Wide(Text.str()).c_str());

	FString Error;
	USkeletalMesh* Body = appBuildPawnBody(Level->GetOuter(), Error);
	ASSERT_NE(nullptr, Body) << enginetest::Narrow(Error);
	AEPawn* Pawn = Cast<AEPawn>(Level->SpawnActor(AEPawn::StaticClass(), NAME_None, FirstMap::PlayerStart, FRotator(0, 0, 0)));
	AEPlayerController* Player = Cast<AEPlayerController>(Level->SpawnActor(AEPlayerController::StaticClass(), NAME_None, FirstMap::PlayerStart, FRotator(0, 0, 0)));
	ASSERT_NE(nullptr, Pawn);
	ASSERT_NE(nullptr, Player);
	Pawn->Mesh = Body;
	Pawn->DrawType = 2;
	Pawn->MeshInstance = Body->MeshGetInstance(Pawn);
	Pawn->ActorFlags2 |= AF2_IsPlayerPawn;
	Player->Pawn = Pawn;
	Pawn->Controller = Player;
	Player->SetupPlayer();
	AEPlayerCam* Cam = Player->PlayerCam;
	ASSERT_NE(nullptr, Cam);
	EXPECT_EQ(CAM_Walking, Cam->CameraMode);
	// Two seconds of play standing still, looking a little down along the corridor.
	ALevelInfo* Info = Level->GetLevelInfo();
	Info->FrameDeltaTime = 1.f / 30.f;
	Player->Rotation = FRotator(-1500, 0, 0);
	FVector Eye;
	FRotator View;
	for (INT i = 0; i < 60; ++i)
	{
		++GFrameCounter;
		Cam->UpdateViewRotation(Pawn);
		Cam->UpdateCamera(Pawn, Eye, View);
	}
	// The eye is where the controller is, behind the pawn and above its middle, inside room A.
	EXPECT_EQ(Eye, Player->Location);
	EXPECT_EQ(View, Player->Rotation);
	EXPECT_LT(Eye.X, Pawn->Location.X - 50.f) << Eye.X;
	EXPECT_GT(Eye.Z, Pawn->Location.Z) << Eye.Z;
	EXPECT_GT(Eye.Z, FirstMap::RoomAFloor);
	EXPECT_LT(Eye.Z, FirstMap::Ceiling);

	const std::vector<DWORD> Pixels = Draw(W, H, Eye, View, 1);
	EXPECT_GE(Render.LastFrame().Actors, 1);
	INT Black = 0;
	for (DWORD P : Pixels) Black += (P & 0x00FFFFFFu) == 0;
	EXPECT_EQ(0, Black);
	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "first-map-camera-view", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(FirstMapStartViewTest, ThePlayerPawnStandsSkinnedInItsIdlePoseAndMatchesItsReferencePicture)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	FString Error;
	USkeletalMesh* Body = appBuildPawnBody(Level->GetOuter(), Error);
	ASSERT_NE(nullptr, Body) << enginetest::Narrow(Error);
	// As the engine starts: an actor's instance is its own, and plays for it.
	appInstallActorLinks();
	AEPawn* Pawn = Cast<AEPawn>(Level->SpawnActor(AEPawn::StaticClass(), NAME_None, FirstMap::PlayerStart, FRotator(0, 32768, 0)));
	ASSERT_NE(nullptr, Pawn);
	Pawn->Mesh = Body;
	Pawn->DrawType = 2;
	Pawn->MeshInstance = Body->MeshGetInstance(Pawn);
	ASSERT_EQ(Pawn, Pawn->MeshInstance->GetActor());
	Pawn->ActorFlags2 |= AF2_IsPlayerPawn;
	// From in front of the pawn, a little above its middle: the whole body in view.
	const FVector Eye = FirstMap::PlayerStart + FVector(-150.f, 0.f, 20.f);
	const FRotator Look(-600, 0, 0);
	const std::vector<DWORD> Rest = Draw(W, H, Eye, Look, 1);

	// Its idle at a fixed time: a quarter of the way into the loop.
	ASSERT_TRUE(Pawn->MeshInstance->PlayAnim(0, FName(PAWN_BODY_IDLE), 1.f, 0.f, 1, 0, 0, 0, 0));
	Pawn->MeshInstance->UpdateAnimation(0.25f);
	// A new frame: the pose is built again.
	appSetEngineFrameCounter(appEngineFrameCounter() + 1);
	const std::vector<DWORD> Pixels = Draw(W, H, Eye, Look, 1);
	EXPECT_GE(Render.LastFrame().Actors, 1);
	// The pose moved the body's limbs: some of the picture changed, most did not.
	INT Changed = 0;
	for (size_t i = 0; i < Pixels.size(); ++i) Changed += Luma(Pixels[i]) != Luma(Rest[i]);
	EXPECT_GT(Changed, 20) << "the idle is not the reference pose";
	EXPECT_LT(Changed, W * H / 4);

	std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
	for (uint32_t& P : Picture) P |= 0xFF000000u;
	const std::string Mismatch = test::CompareWithReference(GH_TEST_DATA_DIR, "first-map-pawn-idle", W, H, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(FirstMapStartViewTest, TheInteractionsDrawOverTheFinishedStartView)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	// As the engine draws a frame: the level render is the scene traversal, the viewport has its canvas and interactions.
	struct FFrameSetUp
	{
		FSceneTraversal* SavedTraversal = appSceneTraversal();
		UViewport* Viewport;
		UInteractionMaster* Master = static_cast<UInteractionMaster*>(UObject::ConstructObject(UInteractionMaster::StaticClass(), GTransientPackage));
		UCanvas* Canvas = static_cast<UCanvas*>(UObject::ConstructObject(UCanvas::StaticClass(), GTransientPackage));
		APlayerController* Player = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), GTransientPackage));
		UObject* SavedCanvas;
		FFrameSetUp(UViewport* InViewport, FLevelSceneRender& Render, ULevel* Level) : Viewport(InViewport), SavedCanvas(InViewport->Canvas)
		{
			appSetSceneTraversal(&Render);
			UInteraction* Hud = static_cast<UInteraction*>(UObject::ConstructObject(UOverlayTestInteraction::StaticClass(), GTransientPackage));
			Hud->Master = Master;
			Master->GlobalInteractions.AddItem(Hud);
			Viewport->InteractionMaster = Master;
			Canvas->Viewport = Viewport;
			Viewport->Canvas = Canvas;
			Player->RenderMode = 5;
			Player->ShowFlags = SHOW_Actors | SHOW_StaticMeshes;
			Player->Level = Level;
			Player->LevelInfo = Level->GetLevelInfo();
			Viewport->Actor = Player;
		}
		~FFrameSetUp()
		{
			appSetSceneTraversal(SavedTraversal);
			Viewport->InteractionMaster = nullptr;
			Viewport->Canvas = SavedCanvas;
			Viewport->Actor = nullptr;
			Viewport->RenderInterface = nullptr;
			Player->Level = nullptr;
			Player->LevelInfo = nullptr;
			Master->GlobalInteractions.Empty();
		}
	} Frame(Viewport, Render, Level);

	std::vector<DWORD> Pixels(static_cast<size_t>(W) * H, 0);
	FRenderInterface* RI = Device->Lock(Viewport, nullptr, nullptr);
	ASSERT_NE(nullptr, RI);
	Viewport->RenderInterface = RI;
	RI->SetViewport(0, 0, W, H);
	RI->Clear(1, FColor(0, 0, 0, 0), 1, 1.0f, 1, 0);
	Viewport->RenderingScene = 1;
	Render.RenderCameraScene(Viewport, RI, nullptr, FirstMap::PlayerStart, FRotator(0, 6000, 0), 90.f, 0);
	Viewport->RenderingScene = 0;
	Device->Unlock(RI);
	Device->ReadPixels(Viewport, Pixels.data());
	Device->Present(Viewport, 0);

	EXPECT_GE(Render.LastFrame().Sections, 5) << "the level was drawn first";
	// The tile covers the top left quarter, over the walls; the rest is the lit room.
	// The canvas's colour may come back a step short of full.
	auto IsTile = [](DWORD P) {
		const INT R = (P >> 16) & 0xFF, G = (P >> 8) & 0xFF, B = P & 0xFF;
		return R >= 250 && G <= 4 && B >= 250;
	};
	EXPECT_TRUE(IsTile(Pixels[static_cast<size_t>(15) * W + 20])) << std::hex << Pixels[static_cast<size_t>(15) * W + 20];
	EXPECT_TRUE(IsTile(Pixels[static_cast<size_t>(H / 2 - 2) * W + W / 2 - 2]));
	const DWORD Room = Pixels[static_cast<size_t>(H - 4) * W + W / 2] & 0xFFFFFFu;
	EXPECT_FALSE(IsTile(Room));
	EXPECT_FALSE(IsTile(Pixels[static_cast<size_t>(H / 2 + 2) * W + W / 2 + 2]));
	EXPECT_NE(0u, Room);
}

namespace
{
	// From room B's middle toward its reflecting crate, a little down: the eye, and the yaw facing the crate.
	FVector ReflectingCrateView(INT& Yaw)
	{
		const FirstMap::FCrate Crate = FirstMap::Crates()[FirstMap::ReflectingCrate];
		const FVector Eye(Crate.Centre.X - 220.f, Crate.Centre.Y - 160.f, FirstMap::RoomBFloor + 120.f);
		const FVector To = Crate.Centre - Eye;
		Yaw = static_cast<INT>(std::atan2(To.Y, To.X) * 32768.0 / 3.14159265358979);
		return Eye;
	}
}

TEST_F(FirstMapStartViewTest, RoomBsCrateReflectsTheRoomAtShaderLevelsOneAndFourAndMatchesItsReferencePictures)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	const FirstMap::FCrate Crate = FirstMap::Crates()[FirstMap::ReflectingCrate];
	INT Yaw = 0;
	const FVector Eye = ReflectingCrateView(Yaw);
	AActor* Placed = nullptr;
	for (AActor* A : Level->Actors)
		if (A && A->StaticMesh && (A->Location - Crate.Centre).Size() < 1.f) Placed = A;
	ASSERT_NE(nullptr, Placed);
	UGHX_basic_material* Casing = Cast<UGHX_basic_material>(Placed->StaticMesh->Materials(0).Material);
	ASSERT_NE(nullptr, Casing);

	// The shader model asked for, the level it gives, and the picture.
	const struct
	{
		INT Model;
		INT ShaderLevel;
		const char* Picture;
	} Cases[] = {{1, 1, "first-map-reflecting-crate-level-1"}, {3, 4, "first-map-reflecting-crate"}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Picture);
		Device->SetShaderLevel(C.Model);
		ASSERT_EQ(C.ShaderLevel, Device->ShaderLevel);
		const std::vector<DWORD> Pixels = Draw(W, H, Eye, FRotator(-2400, Yaw, 0), 1);
		EXPECT_GE(Render.LastFrame().Actors, 1);
		// The same view with the crate's cube map taken away: the reflection is what brightens its faces.
		UMaterial* Cube = Casing->Environment;
		Casing->Environment = nullptr;
		const std::vector<DWORD> Plain = Draw(W, H, Eye, FRotator(-2400, Yaw, 0), 1);
		Casing->Environment = Cube;
		INT Brighter = 0, Darker = 0;
		for (INT y = H / 2 - 10; y < H / 2 + 10; ++y)
			for (INT x = W / 2 - 10; x < W / 2 + 10; ++x)
			{
				const INT D = Luma(Pixels[static_cast<size_t>(y) * W + x]) - Luma(Plain[static_cast<size_t>(y) * W + x]);
				Brighter += D > 4;
				Darker += D < 0;
			}
		EXPECT_GT(Brighter, 300) << "of the 400 pixels amid the crate";
		EXPECT_EQ(0, Darker);
		const std::string Mismatch = ReferenceMismatch(Pixels, W, H, C.Picture);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}
}

// Room B's lamp gives highlights: on the reflecting crate (seen as in the reflection's pictures) the
// lamp's highlight adds where its reflection reaches the eye, and takes nothing away anywhere.
TEST_F(FirstMapStartViewTest, RoomBsCrateShowsTheLampsHighlightAtShaderLevelsOneAndFour)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	INT Yaw = 0;
	const FVector Eye = ReflectingCrateView(Yaw);
	ALight* Lamp = nullptr;
	for (AActor* A : Level->Actors)
		if (ALight* L = Cast<ALight>(A); L && L->HasSpecularTerm()) Lamp = L;
	ASSERT_NE(nullptr, Lamp);
	// Shader level 1 draws the highlight at the specular colour alone, weighed by the mask at half:
	// fainter than the lit pass's, which scales it by sixteen times the brightness again.
	const struct { INT Model; INT Margin; } Cases[] = { { 1, 1 }, { 3, 4 } };
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "shader model " << C.Model);
		Device->SetShaderLevel(C.Model);
		const std::vector<DWORD> Shiny = Draw(W, H, Eye, FRotator(-2400, Yaw, 0), 1);
		Lamp->LightTermFlags &= ~ALight::LTF_Specular;
		const std::vector<DWORD> Dull = Draw(W, H, Eye, FRotator(-2400, Yaw, 0), 1);
		Lamp->LightTermFlags |= ALight::LTF_Specular;
		INT Brighter = 0, Darker = 0;
		for (size_t i = 0; i < Shiny.size(); ++i)
		{
			const INT D = Luma(Shiny[i]) - Luma(Dull[i]);
			Brighter += D > C.Margin;
			Darker += D < 0;
		}
		EXPECT_GT(Brighter, 100);
		EXPECT_LT(Brighter, W * H / 4) << "a highlight, not a wash";
		EXPECT_EQ(0, Darker);
	}
}

TEST_F(FirstMapStartViewTest, RoomBsGlassPaneShowsTheWallThroughItUnderItsReflectionAndMatchesItsReferencePicture)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	AActor* Pane = nullptr;
	for (AActor* A : Level->Actors)
		if (A && A->StaticMesh && (A->Location - FirstMap::GlassAt).Size() < 1.f) Pane = A;
	ASSERT_NE(nullptr, Pane);
	ASSERT_NE(nullptr, Cast<UGHX_glass_material>(Pane->StaticMesh->Materials(0).Material));
	// From room B, square on to the pane on the far wall.
	const FVector Eye(FirstMap::GlassAt.X - 260.f, FirstMap::GlassAt.Y, FirstMap::GlassAt.Z);
	const std::vector<DWORD> Pixels = Draw(W, H, Eye, FRotator(0, 0, 0), 1);
	// The wall alone, the pane hidden.
	Pane->ActorFlags3 |= AF3_Hidden;
	const std::vector<DWORD> Wall = Draw(W, H, Eye, FRotator(0, 0, 0), 1);
	Pane->ActorFlags3 &= ~AF3_Hidden;
	// Amid the pane the wall shows through, changed by the glass; round the view's edge, outside the pane, the wall is as it was.
	INT Changed = 0, Unchanged = 0;
	for (INT y = H / 2 - 8; y < H / 2 + 8; ++y)
		for (INT x = W / 2 - 8; x < W / 2 + 8; ++x)
			Changed += Pixels[static_cast<size_t>(y) * W + x] != Wall[static_cast<size_t>(y) * W + x];
	for (INT y = 0; y < 6; ++y)
		for (INT x = 0; x < W; ++x) Unchanged += Pixels[static_cast<size_t>(y) * W + x] == Wall[static_cast<size_t>(y) * W + x];
	EXPECT_GT(Changed, 200) << "of the 256 pixels amid the pane";
	EXPECT_EQ(6 * W, Unchanged);
	// See-through: the bricks' darker joints still show, so the middle is no flat colour.
	INT Lowest = 255, Highest = 0;
	for (INT x = W / 2 - 8; x < W / 2 + 8; ++x)
	{
		const INT L = Luma(Pixels[static_cast<size_t>(H / 2) * W + x]);
		Lowest = std::min(Lowest, L);
		Highest = std::max(Highest, L);
	}
	EXPECT_GT(Highest - Lowest, 8);

	const std::string Mismatch = ReferenceMismatch(Pixels, W, H, "first-map-glass-pane");
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

TEST_F(FirstMapStartViewTest, TheProjectorThrowsItsWindowOntoRoomAsBackWallAndMatchesItsReferencePicture)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	ALight* Projector = nullptr;
	for (AActor* A : Level->Actors)
		if (ALight* L = Cast<ALight>(A); L && L->ProjectedTexture) Projector = L;
	ASSERT_NE(nullptr, Projector);
	// Under the projector, turned round from the start toward the back wall, looking at the picture's middle.
	const FVector Eye(FirstMap::ProjectorAt.X, 0.f, 40.f);
	const FVector To = FirstMap::ProjectedPictureAt - Eye;
	const FRotator Look(static_cast<INT>(std::atan2(To.Z, -To.X) * 32768.0 / 3.14159265358979), 32768, 0);
	const std::vector<DWORD> Lit = Draw(W, H, Eye, Look, 1);
	Projector->bLightOn = 0;
	const std::vector<DWORD> Dark = Draw(W, H, Eye, Look, 1);
	Projector->bLightOn = 1;
	auto At = [&](const std::vector<DWORD>& P, INT X, INT Y) { return Luma(P[static_cast<size_t>(Y) * W + X]); };
	// The window's middle is the crossing of its bars, which throw no light; its four panes lie about a
	// quarter of the picture off it, the upper ones nearer, as the projector hangs above the eye; the
	// wall well outside the picture is untouched.
	const INT Cx = W / 2, Cy = H / 2;
	for (const INT Dx : { -15, 15 })
		for (const INT Dy : { -12, 15 })
		{
			SCOPED_TRACE(::testing::Message() << "the pane at " << Dx << ", " << Dy);
			EXPECT_GE(At(Lit, Cx + Dx, Cy + Dy), At(Dark, Cx + Dx, Cy + Dy) + 15) << "the pane is lit by the projector";
		}
	EXPECT_LE(std::abs(At(Lit, Cx, Cy) - At(Dark, Cx, Cy)), 2) << "the bars' crossing";
	EXPECT_EQ(At(Lit, 4, Cy), At(Dark, 4, Cy)) << "the wall left of the window";
	EXPECT_EQ(At(Lit, Cx, 4), At(Dark, Cx, 4)) << "the ceiling";
	const std::string Mismatch = ReferenceMismatch(Lit, W, H, "first-map-projected-window");
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

namespace
{
	DWORD GDustSeed = 1;
	FLOAT DustFrand()
	{
		GDustSeed = GDustSeed * 1664525u + 1013904223u;
		return static_cast<FLOAT>(GDustSeed >> 8) / static_cast<FLOAT>(1u << 24);
	}
	INT DustRand() { return static_cast<INT>(DustFrand() * 32767.f); }
}

// The dust in the projector's beam, from the shared random source with a fixed seed, after two
// seconds of ticks, seen from under the projector: the motes light the wall they hang before.
TEST_F(FirstMapStartViewTest, TheCoopMapsProjectorAddsThePartnersMarkToTheCornerCratesNearFaceAlone)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	// From the player start toward the crate at (256, 320), as in the crate's own view.
	const FirstMap::FCrate Crate = FirstMap::Crates()[2];
	const FVector To = Crate.Centre - FirstMap::PlayerStart;
	const FRotator Facing(-1200, static_cast<INT>(std::atan2(To.Y, To.X) * 32768.0 / 3.14159265358979), 0);
	const std::vector<DWORD> Before = Draw(W, H, FirstMap::PlayerStart, Facing, 1);

	FString Error;
	ASSERT_TRUE(appPlaceCoopMapProjector(Level->GetOuter(), Level, Error)) << enginetest::Narrow(Error);
	ACastingProjector* Projector = nullptr;
	for (AActor* A : Level->Actors)
		if (ACastingProjector* P = Cast<ACastingProjector>(A)) Projector = P;
	ASSERT_NE(Projector, nullptr);
	Projector->PostBeginPlay();
	const std::vector<DWORD> After = Draw(W, H, FirstMap::PlayerStart, Facing, 1);

	// The mark is added: where the picture changes, no channel darkens, and blue and green (the mark's
	// colour) gain; the ring and the cross cover a fair patch of the face, the rest of the view stays.
	INT Changed = 0;
	for (size_t i = 0; i < Before.size(); ++i)
	{
		if ((Before[i] & 0x00FFFFFFu) == (After[i] & 0x00FFFFFFu)) continue;
		++Changed;
		for (INT Shift : { 0, 8, 16 })
			ASSERT_GE(static_cast<INT>((After[i] >> Shift) & 0xFF) + 2, static_cast<INT>((Before[i] >> Shift) & 0xFF)) << i;
	}
	EXPECT_GT(Changed, 40);
	EXPECT_LT(Changed, W * H / 8);
	const std::string Mismatch = ReferenceMismatch(After, W, H, "coop-map-partners-mark-on-the-crate");
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Projector->Detach(1);
	for (AActor* A : Level->Actors)
		if (A) appReleaseProjectorList(A->Projectors);
}

TEST_F(FirstMapStartViewTest, TheDustInTheBeamOfAFixedSeedAndTimeMatchesItsReferencePicture)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	AEmitter* Dust = nullptr;
	for (AActor* A : Level->Actors)
		if (AEmitter* E = Cast<AEmitter>(A)) Dust = E;
	ASSERT_NE(nullptr, Dust);
	ASSERT_EQ(Dust->Emitters.Num(), 1);
	GDustSeed = 3;
	appSetRandomFunctions({&DustFrand, &DustRand});
	std::srand(3);
	for (INT i = 0; i < 60; ++i) ASSERT_TRUE(Dust->Tick(1.f / 30.f, 0));
	appRemoveRandomFunctions();
	ASSERT_GT(Dust->Emitters(0)->LastActiveCount, 20) << "the warm-up filled the beam";
	const FVector Eye(FirstMap::ProjectorAt.X, 0.f, 40.f);
	const FVector To = FirstMap::DustAt - Eye;
	const FRotator Look(static_cast<INT>(std::atan2(To.Z, -To.X) * 32768.0 / 3.14159265358979), 32768, 0);
	const std::vector<DWORD> WithDust = Draw(W, H, Eye, Look, 1);
	Dust->Emitters(0)->EmitterFlags |= EMITTER_Disabled;
	const std::vector<DWORD> Without = Draw(W, H, Eye, Look, 1);
	Dust->Emitters(0)->EmitterFlags &= ~EMITTER_Disabled;
	INT Brighter = 0, Darker = 0;
	for (size_t i = 0; i < WithDust.size(); ++i)
	{
		Brighter += Luma(WithDust[i]) > Luma(Without[i]);
		Darker += Luma(WithDust[i]) < Luma(Without[i]);
	}
	EXPECT_GT(Brighter, 30) << "the motes add their light";
	EXPECT_EQ(Darker, 0) << "added light darkens nothing";
	const std::string Mismatch = ReferenceMismatch(WithDust, W, H, "first-map-dust-in-the-beam");
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

// The stain in room A's corner, seen from above and beside it: its burn darkens the floor and its
// chalk ring brightens it, and without its volume the floor under it is as it was.
TEST_F(FirstMapStartViewTest, TheFloorStainDarkensAndBrightensTheFloorAndMatchesItsReferencePicture)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	UGHX_decal_material* Stain = nullptr;
	for (AActor* A : Level->Actors)
		if (A && A->StaticMesh && A->StaticMesh->GetFName() == FName(TEXT("FloorStain")))
			for (INT i = 0; i < A->StaticMesh->Materials.Num(); ++i)
				if (UGHX_decal_material* D = Cast<UGHX_decal_material>(A->StaticMesh->Materials(i).Material)) Stain = D;
	ASSERT_NE(nullptr, Stain);
	const FVector Eye(FirstMap::DecalAt.X + 30.f, FirstMap::DecalAt.Y + 150.f, FirstMap::DecalAt.Z + 120.f);
	const FVector To = FirstMap::DecalAt - Eye;
	const FLOAT Across = std::sqrt(To.X * To.X + To.Y * To.Y);
	const FRotator Look(static_cast<INT>(std::atan2(To.Z, Across) * 32768.0 / 3.14159265358979),
		static_cast<INT>(std::atan2(To.Y, To.X) * 32768.0 / 3.14159265358979), 0);
	const std::vector<DWORD> WithStain = Draw(W, H, Eye, Look, 1);
	UMaterial* Volume = Stain->decalsTexture[0];
	Stain->decalsTexture[0] = nullptr;
	const std::vector<DWORD> Without = Draw(W, H, Eye, Look, 1);
	Stain->decalsTexture[0] = Volume;
	INT Brighter = 0, Darker = 0, Changed = 0;
	for (size_t i = 0; i < WithStain.size(); ++i)
	{
		const INT D = Luma(WithStain[i]) - Luma(Without[i]);
		Brighter += D > 4;
		Darker += D < -4;
		Changed += D != 0;
	}
	EXPECT_GT(Darker, 150) << "the burn darkens the floor";
	EXPECT_GT(Brighter, 40) << "the chalk brightens it";
	EXPECT_LT(Changed, W * H / 3) << "the floor beyond the stain is left alone";
	const std::string Mismatch = ReferenceMismatch(WithStain, W, H, "first-map-floor-stain");
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

// The options' HDR switch, as the options page hands it to the device before the mode change that
// follows: with it the start view is drawn into the scene target and comes to the window bloomed
// and tone-mapped; without it, as drawn. Switched off again, the frame is as before.
TEST_F(FirstMapStartViewTest, TheOptionsHDRSwitchChangesTheStartViewAndItsPictureMatches)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(OpenWithTargets(W, H));
	ASSERT_FALSE(Device->IsHDREnabled()) << "the client's stored setting is the first mode change's";
	// The adaptation on a clock that stands: the first frame's adapted luminance holds, frame after frame.
	Device->RenderInterface.Adaptation.Clock = [] { return 0.0; };
	const FRotator Rotation(0, 6000, 0);
	const std::vector<DWORD> Off = Draw(W, H, FirstMap::PlayerStart, Rotation, 1);
	Device->SetHDR(1);
	ASSERT_TRUE(Device->SetRes(Viewport, W, H, 0));
	ASSERT_NE(Device->HDRScene.Texture, nullptr);
	// The first frame uploads the new device's resources; the second holds nothing more.
	const std::vector<DWORD> First = Draw(W, H, FirstMap::PlayerStart, Rotation, 1);
	const auto Held = d3dtest::References(Observer());
	const std::vector<DWORD> On = Draw(W, H, FirstMap::PlayerStart, Rotation, 1);
	EXPECT_EQ(d3dtest::References(Observer()), Held) << "the captured frame gives back every target it held";
	EXPECT_EQ(On, First) << "the adaptation's clock stands: the frame stays as it was";
	INT Differ = 0;
	for (size_t i = 0; i < On.size(); ++i) Differ += (On[i] & 0xFFFFFFu) != (Off[i] & 0xFFFFFFu);
	EXPECT_GT(Differ, W * H / 4) << "the HDR frame differs from the plain one over much of the window";
	INT Black = 0;
	for (DWORD P : On) Black += (P & 0x00FFFFFFu) == 0;
	EXPECT_EQ(0, Black) << "the room still fills the window";
	const std::string Mismatch = ReferenceMismatch(On, W, H, "first-map-start-view-hdr");
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Device->SetHDR(0);
	ASSERT_TRUE(Device->SetRes(Viewport, W, H, 0));
	EXPECT_EQ(Device->HDRScene.Texture, nullptr);
	EXPECT_EQ(Draw(W, H, FirstMap::PlayerStart, Rotation, 1), Off);
}

// The player's glow switch: the frame's four glow levels, its blurred copies, are laid over it
// inside the level's glow mask, the middle of the window, and nowhere round it.
TEST_F(FirstMapStartViewTest, TheGlowSwitchGlowsTheStartViewInsideTheMaskAndItsPictureMatches)
{
	constexpr INT W = 160, H = 120;
	// Without HDR: the frame glowed is the frame drawn.
	ASSERT_TRUE(OpenWithTargets(W, H));
	ASSERT_NE(Device->Glow[0].Texture, nullptr);
	const FRotator Rotation(0, 6000, 0);
	const std::vector<DWORD> Off = Draw(W, H, FirstMap::PlayerStart, Rotation, 1);
	const auto Held = d3dtest::References(Observer());
	PlayerGlowOptions = APlayerController::PGO_Glow;
	const std::vector<DWORD> On = Draw(W, H, FirstMap::PlayerStart, Rotation, 1);
	PlayerGlowOptions = 0;
	EXPECT_EQ(d3dtest::References(Observer()), Held) << "the glowed frame makes no target and holds none";
	INT Inside = 0, Outside = 0;
	for (INT y = 0; y < H; ++y)
		for (INT x = 0; x < W; ++x)
		{
			const size_t i = static_cast<size_t>(y) * W + x;
			const bool Middle = x > W / 8 + 1 && x < W - W / 8 - 1 && y > H / 8 + 1 && y < H - H / 8 - 1;
			const bool Edge = x < W / 8 - 1 || x > W - W / 8 + 1 || y < H / 8 - 1 || y > H - H / 8 + 1;
			const bool Changed = (On[i] & 0xFFFFFFu) != (Off[i] & 0xFFFFFFu);
			if (Middle) Inside += Changed;
			if (Edge) Outside += Changed;
		}
	EXPECT_GT(Inside, W * H / 4) << "the glow lies over the middle of the window";
	EXPECT_EQ(0, Outside) << "and not round it, where the mask is opaque";
	const std::string Mismatch = ReferenceMismatch(On, W, H, "first-map-start-view-glow");
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	EXPECT_EQ(Draw(W, H, FirstMap::PlayerStart, Rotation, 1), Off) << "switched off, the frame is as before";
}

// The options' glow switch, as the client stores it: the player the viewport takes asks for the glow,
// and the start view comes to the window as the player's glow word draws it; switched off, the frame
// is as before. Neither way makes or holds a target.
TEST_F(FirstMapStartViewTest, TheOptionsGlowSwitchChangesTheStartViewWithoutHoldingATarget)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(OpenWithTargets(W, H));
	TakenByViewport = 1;
	const FRotator Rotation(0, 6000, 0);
	Client->SetGlow(0);
	const std::vector<DWORD> Off = Draw(W, H, FirstMap::PlayerStart, Rotation, 1);
	const auto Held = d3dtest::References(Observer());
	Client->SetGlow(1);
	const std::vector<DWORD> On = Draw(W, H, FirstMap::PlayerStart, Rotation, 1);
	EXPECT_EQ(d3dtest::References(Observer()), Held) << "the glowed frame makes no target and holds none";
	EXPECT_NE(On, Off);
	const std::string Mismatch = ReferenceMismatch(On, W, H, "first-map-start-view-glow");
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Client->SetGlow(0);
	EXPECT_EQ(Draw(W, H, FirstMap::PlayerStart, Rotation, 1), Off) << "switched off, the frame is as before";
	EXPECT_EQ(d3dtest::References(Observer()), Held);
}

// Room B's rain seen from beside it: its sheets add to the frame (brighter, never darker) across the
// view of the volume; turned away from it, the frame is as without the rain.
TEST_F(FirstMapStartViewTest, RoomBsRainSeenFromBesideItAddsStreaksAndAViewAwayIsUnchanged)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	AERainVolume* Rain = nullptr;
	for (AActor* A : Level->Actors)
		if (AERainVolume* R = Cast<AERainVolume>(A)) Rain = R;
	ASSERT_NE(nullptr, Rain);
	// In room B, off the volume's +Y side, at eye height: first facing the rain, then away from it.
	const FVector Eye(FirstMap::RainAt.X, FirstMap::RainAt.Y + FirstMap::RainExtentY + 220.f, FirstMap::RoomBFloor + 120.f);
	const FRotator Towards(0, -16384, 0), Away(0, 16384, 0);

	const std::vector<DWORD> Raining = Draw(W, H, Eye, Towards);
	const std::vector<DWORD> TurnedAway = Draw(W, H, Eye, Away);
	const BYTE DrawType = Rain->DrawType;
	Rain->DrawType = 0;
	const std::vector<DWORD> Dry = Draw(W, H, Eye, Towards);
	const std::vector<DWORD> DryAway = Draw(W, H, Eye, Away);
	Rain->DrawType = DrawType;

	// The room is drawn either way.
	INT Black = 0;
	for (DWORD P : Dry) Black += (P & 0x00FFFFFFu) == 0;
	EXPECT_LT(Black, W * H / 20);

	// The sheets add to the frame: many pixels brighter, none darker.
	INT Brighter = 0, Darker = 0;
	for (size_t i = 0; i < Raining.size(); ++i)
	{
		bool Up = false, Down = false;
		for (INT Shift : {0, 8, 16})
		{
			const INT D = static_cast<INT>((Raining[i] >> Shift) & 0xFF) - static_cast<INT>((Dry[i] >> Shift) & 0xFF);
			Up = Up || D > 8;
			Down = Down || D < -2;
		}
		Brighter += Up;
		Darker += Down;
	}
	EXPECT_GT(Brighter, W * H / 50);
	EXPECT_EQ(0, Darker);
	// The streaks fall on both halves of the frame: the volume fills the view's width.
	INT LeftHalf = 0, RightHalf = 0;
	for (INT y = 0; y < H; ++y)
		for (INT x = 0; x < W; ++x)
		{
			const size_t i = static_cast<size_t>(y) * W + x;
			if (Raining[i] == Dry[i]) continue;
			(x < W / 2 ? LeftHalf : RightHalf) += 1;
		}
	EXPECT_GT(LeftHalf, W * H / 200);
	EXPECT_GT(RightHalf, W * H / 200);

	// Turned away, nothing of the rain shows.
	EXPECT_EQ(TurnedAway, DryAway);
}

namespace
{
	// Where the lamp's light falls in a frame and where the crate takes it away: pixels that the lamp
	// brightens with its shadows off, and those of them it leaves as dark as with the lamp off.
	struct FShadowMask
	{
		std::vector<bool> Shadowed;
		// Lit by the lamp; of those, in the crate's shadow, and outside it lit as with the shadows off.
		INT LitCount = 0, ShadowCount = 0, FullyLitCount = 0;
	};
	FShadowMask ShadowMaskOf(const std::vector<DWORD>& Shadows, const std::vector<DWORD>& NoShadows, const std::vector<DWORD>& Dark)
	{
		FShadowMask M;
		M.Shadowed.assign(Shadows.size(), false);
		for (size_t i = 0; i < Shadows.size(); ++i)
		{
			const INT Lamp = Luma(NoShadows[i]) - Luma(Dark[i]);
			if (Lamp < 6) continue;
			++M.LitCount;
			// Most of the lamp's light gone: the softened edge keeps a little of it.
			if (Luma(Shadows[i]) - Luma(Dark[i]) <= Lamp / 4)
			{
				M.Shadowed[i] = true;
				++M.ShadowCount;
			}
			else if (std::abs(Luma(Shadows[i]) - Luma(NoShadows[i])) <= 3)
				++M.FullyLitCount;
		}
		return M;
	}
}

// The shadow lamp of room A throws the crate's shadow onto the floor, through the hardware shadow map
// and through the colour-coded map with the screen-space soft filter (the device's own settings):
// where the crate stands between them the floor stays as dark as with the lamp off, beside it the lamp
// lights the floor as it does with its shadows off; the lamp moved moves the shadow with it.
TEST_F(FirstMapStartViewTest, TheShadowLampThrowsTheCratesShadowOnRoomAsFloorThatMovesWithTheLampAndMatchesItsReferencePictures)
{
	constexpr INT W = 160, H = 120;
	const struct
	{
		UBOOL HardwareMaps, SoftFilter;
		const char* Picture;
	} Cases[] = {
		// The receiver's plain form: its term straight into the frame's alpha, blurred by the fallback filter.
		{ 1, 0, "first-map-crate-shadow" },
		{ 0, 1, "first-map-crate-shadow-soft" },
		// The hardware map's term softened on screen by the same filter.
		{ 1, 1, "first-map-crate-shadow-hw-soft" },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Picture);
		MakeDevice();
		ASSERT_TRUE(Device->Init());
		Device->UseHWShadowMapping = C.HardwareMaps;
		Device->UseHQSoftShadows = C.SoftFilter;
		ASSERT_TRUE(Device->SetRes(Viewport, W, H, 0));
		Device->EndStartupPhase();
		Device->SetShaderLevel(3);
		ASSERT_EQ(Device->ShaderLevel, 4);
		ASSERT_EQ(Device->UseHWShadowMaps, C.HardwareMaps);
		ASSERT_EQ(Device->RenderInterface.CanUseShadowBuffer(), C.SoftFilter);
		ALight* Lamp = appFindFirstMapShadowLamp(Level);
		ASSERT_NE(nullptr, Lamp);
		// From above the floor near the start, down onto the crate the lamp shines past and the floor beyond it.
		const FVector Eye(40.f, -100.f, 140.f);
		const FRotator Look = (FVector(190.f, -340.f, -100.f) - Eye).Rotation();
		auto Frames = [&]() {
			const std::vector<DWORD> Shadows = Draw(W, H, Eye, Look, 1);
			Lamp->bCastsShadows = 0;
			const std::vector<DWORD> NoShadows = Draw(W, H, Eye, Look, 1);
			Lamp->bLightOn = 0;
			const std::vector<DWORD> Dark = Draw(W, H, Eye, Look, 1);
			Lamp->bLightOn = 1;
			Lamp->bCastsShadows = 1;
			return std::make_pair(Shadows, ShadowMaskOf(Shadows, NoShadows, Dark));
		};
		const auto [Shadows, Mask] = Frames();
		EXPECT_GE(Mask.ShadowCount, 150) << "the crate's shadow on the floor";
		// The lamp kept what it saw of the level: the next frame draws its casters from that, the same shadow.
		EXPECT_TRUE(Lamp->bShadowCacheValid);
		EXPECT_TRUE(Shadows == Draw(W, H, Eye, Look, 1)) << "the frame from the lamp's kept view";
		EXPECT_GE(Mask.FullyLitCount, Mask.LitCount / 2) << "the lamp's light beside it, as without shadows";

		// A step along the room's width: the shadow follows the lamp.
		const FVector Was = Lamp->Location;
		Lamp->Location.Y += 60.f;
		const FShadowMask Moved = Frames().second;
		Lamp->Location = Was;
		EXPECT_GE(Moved.ShadowCount, 40);
		INT Left = 0;
		for (size_t i = 0; i < Mask.Shadowed.size(); ++i) Left += Mask.Shadowed[i] && !Moved.Shadowed[i];
		EXPECT_GE(Left, Mask.ShadowCount / 3) << "the shadow left much of where it lay";

		const std::string Mismatch = ReferenceMismatch(Shadows, W, H, C.Picture);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}
}

// The sign high on room A's wall, seen from in front of it: its glow material draws it opaque in the
// material's hue, its bars brighter than the gaps between them, whatever the room's lamps do.
TEST_F(FirstMapStartViewTest, TheSignOnRoomAsWallGlowsInItsMaterialsHueWithItsBarsBrighterThanTheGaps)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	Device->SetShaderLevel(3);
	ASSERT_EQ(Device->ShaderLevel, 4);
	UGHX_glow_material* Glow = nullptr;
	for (AActor* A : Level->Actors)
		if (A && A->StaticMesh && A->StaticMesh->GetFName() == FName(TEXT("GlowSign")))
			for (INT i = 0; i < A->StaticMesh->Materials.Num(); ++i)
				if (UGHX_glow_material* G = Cast<UGHX_glow_material>(A->StaticMesh->Materials(i).Material)) Glow = G;
	ASSERT_NE(nullptr, Glow);
	EXPECT_EQ(Glow->GlowMaterialFlags & GLOWMAT_Opaque, static_cast<DWORD>(GLOWMAT_Opaque));
	ASSERT_NE(nullptr, Glow->Base);
	// A hundred units out from the sign's face, level with it, facing the wall (-Y).
	const FVector Eye(FirstMap::GlowSignAt.X, FirstMap::GlowSignAt.Y + FirstMap::GlowSignHalfSize.Y + 100.f, FirstMap::GlowSignAt.Z);
	const FRotator Look(0, -16384, 0);
	struct Row { INT MaxLuma = 0, MinLuma = 255; DWORD Brightest = 0; };
	auto MiddleRow = [&](const std::vector<DWORD>& P) {
		Row R;
		for (INT X = W / 2 - 24; X <= W / 2 + 24; ++X)
		{
			const DWORD C = P[static_cast<size_t>(H / 2) * W + X];
			if (Luma(C) > R.MaxLuma) { R.MaxLuma = Luma(C); R.Brightest = C; }
			R.MinLuma = std::min(R.MinLuma, Luma(C));
		}
		return R;
	};
	const struct { BYTE Hue; INT Channel; } Cases[] = { { FirstMap::GlowSignHue, 8 }, { 0, 16 }, { 170, 0 } };
	const BYTE Hue = Glow->GlowHue;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(static_cast<int>(C.Hue));
		Glow->GlowHue = C.Hue;
		const Row R = MiddleRow(Draw(W, H, Eye, Look, 1));
		EXPECT_GT(R.MaxLuma, 2 * R.MinLuma + 20) << "bright bars between dim gaps";
		const INT Channels[3] = { static_cast<INT>((R.Brightest >> 16) & 0xFF), static_cast<INT>((R.Brightest >> 8) & 0xFF),
			static_cast<INT>(R.Brightest & 0xFF) };
		const INT Mine = static_cast<INT>((R.Brightest >> C.Channel) & 0xFF);
		EXPECT_GT(Mine, 150) << std::hex << R.Brightest;
		for (INT Other : Channels)
			if (Other != Mine) EXPECT_LT(2 * Other, Mine) << std::hex << R.Brightest << " leans to the hue's own channel";
	}
	Glow->GlowHue = Hue;
}

TEST_F(FirstMapStartViewTest, RoomAsMirrorShowsTheRoomBehindTheViewerAndMatchesItsReferencePicture)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	UGHX_reflection_material* Mirror = nullptr;
	for (const FBspSurface& Surface : Level->Model->Surfaces)
		if (UGHX_reflection_material* M = Cast<UGHX_reflection_material>(Surface.Material)) Mirror = M;
	ASSERT_NE(nullptr, Mirror) << "room A's -Y wall is a mirror";
	// From the room's middle, level, facing the mirror (-Y): the room behind the eye is what it shows.
	const FVector Eye(0.f, 200.f, 0.f);
	const FRotator Look(0, -16384, 0);
	const std::vector<DWORD> Seen = Draw(W, H, Eye, Look, 1);
	INT Black = 0;
	for (DWORD P : Seen) Black += (P & 0x00FFFFFFu) == 0;
	EXPECT_EQ(0, Black) << "every pixel of the mirror shows the mirrored room or its silvering";
	// Made opaque, the mirror is its silvering alone: one flat grey where the room was.
	const BYTE Opacity = Mirror->Opacity;
	Mirror->Opacity = 255;
	const std::vector<DWORD> Opaque = Draw(W, H, Eye, Look, 1);
	Mirror->Opacity = Opacity;
	const DWORD Grey = Opaque[static_cast<size_t>(H / 2) * W + W / 2] & 0x00FFFFFFu;
	INT Flat = 0, Differ = 0;
	for (size_t i = 0; i < Seen.size(); ++i)
	{
		Flat += (Opaque[i] & 0x00FFFFFFu) == Grey;
		Differ += (Seen[i] & 0x00FFFFFFu) != (Opaque[i] & 0x00FFFFFFu);
	}
	EXPECT_GT(Flat, W * H / 5) << "the opaque mirror covers the middle of the view with its grey " << std::hex << Grey;
	EXPECT_GE(Differ, Flat) << "the clear mirror shows the room where the opaque one is grey";
	const std::string Mismatch = ReferenceMismatch(Seen, W, H, "first-map-mirror-view");
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

// Room B's hanging rope, pushed at its foot and stepped for a fixed number of frames of a fixed
// length: its tube is drawn with its strands' material where it hangs, in the picture kept for it,
// and the same view without the rope shows the room behind where it hung.
TEST_F(FirstMapStartViewTest, RoomBsHangingRopeSwingsAsATubeOfItsMaterialAndMatchesItsReferencePicture)
{
	constexpr INT W = 160, H = 120;
	ASSERT_TRUE(Open(W, H));
	Device->EndStartupPhase();
	AESBRopeActor* Rope = appFindFirstMapRope(Level);
	ASSERT_NE(nullptr, Rope);
	UESoftBody* Body = Rope->SoftBody;
	ASSERT_NE(nullptr, Body);
	ALevelInfo* Info = Level->GetLevelInfo();
	Info->FrameDeltaTime = 1.f / 30.f;
	Body->AddImpulse(FirstMap::RopeSegments, FVector(0.f, -400.f, 0.f));
	for (INT i = 0; i < 12; ++i) Body->Step();
	// The foot swung toward -Y, away from the wall, and the links stretched no more than the relaxation leaves.
	const FVector Foot = Body->Particles(FirstMap::RopeSegments).Position;
	EXPECT_LT(Foot.Y, -10.f);
	for (INT i = 0; i < Body->Links.Num(); ++i)
	{
		const FSBLink& L = Body->Links(i);
		const FLOAT Length = (Body->Particles(L.ParticleB).Position - Body->Particles(L.ParticleA).Position).Size();
		EXPECT_GT(Length, L.RestLength - 0.5f) << i;
		EXPECT_LT(Length, L.RestLength + 1.f) << i;
	}

	// From a little way off in room B, level with the rope's middle, looking at it.
	const FVector Middle = Rope->Location + FVector(0.f, 0.f, -0.5f * FirstMap::RopeSegments * FirstMap::RopeSegmentLength);
	const FVector Eye = Middle + FVector(-110.f, -70.f, 0.f);
	const FVector To = Middle - Eye;
	const INT Yaw = static_cast<INT>(std::atan2(To.Y, To.X) * 32768.0 / 3.14159265358979);
	const INT Pitch = static_cast<INT>(std::atan2(To.Z, std::sqrt(To.X * To.X + To.Y * To.Y)) * 32768.0 / 3.14159265358979);
	const std::vector<DWORD> WithRope = Draw(W, H, Eye, FRotator(Pitch, Yaw, 0), 1);
	Rope->ActorFlags3 |= AF3_Hidden;
	const std::vector<DWORD> WithoutRope = Draw(W, H, Eye, FRotator(Pitch, Yaw, 0), 1);
	Rope->ActorFlags3 &= ~AF3_Hidden;

	// The tube covers a narrow strip down the middle of the view, in its strands' brown under the room's ambient.
	INT Changed = 0, ChangedInMiddle = 0;
	for (INT y = 0; y < H; ++y)
		for (INT x = 0; x < W; ++x)
		{
			const size_t i = static_cast<size_t>(y) * W + x;
			if (WithRope[i] == WithoutRope[i]) continue;
			++Changed;
			ChangedInMiddle += x > W / 4 && x < 3 * W / 4;
		}
	EXPECT_GT(Changed, 150);
	EXPECT_LT(Changed, W * H / 6);
	EXPECT_GT(ChangedInMiddle, Changed * 3 / 4);
	const DWORD Centre = WithRope[static_cast<size_t>(H / 2) * W + W / 2];
	EXPECT_NE(Centre, WithoutRope[static_cast<size_t>(H / 2) * W + W / 2]) << std::hex << Centre;
	const INT R = static_cast<INT>((Centre >> 16) & 0xFF), G = static_cast<INT>((Centre >> 8) & 0xFF), B = static_cast<INT>(Centre & 0xFF);
	EXPECT_GE(R, G) << std::hex << Centre;
	EXPECT_GT(G, B) << std::hex << Centre;
	EXPECT_GT(R, 8) << std::hex << Centre;

	const std::string Mismatch = ReferenceMismatch(WithRope, W, H, "first-map-hanging-rope");
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
}

namespace
{
	// The 3D map's model as the organiser's map page orbits it: from the map's farthest
	// distance, looking down across the corridor at room B to its left and room A to its right.
	TEST_F(FirstMapStartViewTest, TheThreeDMapsModelSeenAsTheMapPageOpensMatchesItsReferencePicture)
	{
		constexpr INT W = 320, H = 240;
		ASSERT_TRUE(Open(W, H));
		Device->EndStartupPhase();
		AE3DMapSystem* Map = nullptr;
		for (AActor* A : Level->Actors)
			if (!Map) Map = Cast<AE3DMapSystem>(A);
		ASSERT_NE(nullptr, Map);
		Map->PostBeginPlay();
		ASSERT_EQ(Map->Rooms.Num(), 3);
		const FRotator Look(-5000, 16384, 0);
		const FVector Eye = Map->Rooms(1).RoomFocus - Look.Vector() * Map->MaxDistance;
		const std::vector<DWORD> Pixels = Draw(W, H, Eye, Look, 1);
		EXPECT_GE(Render.LastFrame().Actors, 3) << "every room's mesh is drawn";
		// Room B, the corridor and room A each cover their part of the middle row; the corners are clear.
		for (const INT X : {100, 160, 220}) EXPECT_NE(Pixels[static_cast<size_t>(H / 2) * W + X] & 0x00FFFFFFu, 0u) << X;
		EXPECT_EQ(Pixels[4] & 0x00FFFFFFu, 0u);
		const std::string Mismatch = ReferenceMismatch(Pixels, W, H, "first-map-3d-map");
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	}
}
