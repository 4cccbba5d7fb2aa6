// The client's viewports and the level's cameras: binding after a load,
// letting go before one, and the view settings a viewport keeps between.
#include "LevelPlayerFixture.h"

using namespace playertest;

namespace
{
	constexpr DWORD Transactional = 0x1;

	class LevelViewportsTest : public LevelPlayerTest
	{
	protected:
		UViewport* AddViewport(const TCHAR* Name)
		{
			UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage, FName(Name)));
			Owned.push_back(Viewport);
			Services.Viewports.push_back(Viewport);
			return Viewport;
		}
		ATestCamera* AddCamera(const TCHAR* Tag)
		{
			ATestCamera* Camera = Add<ATestCamera>();
			Camera->Tag = FName(Tag);
			return Camera;
		}
		static UBOOL IsGone(AActor* Actor) { return Actor->IsPendingDestroy(); }
	};

	// The six settings, each with a value no camera starts with.
	struct FView
	{
		DWORD ShowFlags;
		INT RenderMode, ViewMode;
		FLOAT OrthoZoom, FOVAngle;
		DWORD DisplayFlags;

		void ApplyTo(APlayerController& PC) const
		{
			PC.ShowFlags = ShowFlags;
			PC.RenderMode = RenderMode;
			PC.ViewMode = ViewMode;
			PC.OrthoZoom = OrthoZoom;
			PC.FOVAngle = FOVAngle;
			PC.DisplayFlags = DisplayFlags;
		}
		void ExpectOn(const APlayerController& PC) const
		{
			EXPECT_EQ(ShowFlags, PC.ShowFlags);
			EXPECT_EQ(RenderMode, PC.RenderMode);
			EXPECT_EQ(ViewMode, PC.ViewMode);
			EXPECT_EQ(OrthoZoom, PC.OrthoZoom);
			EXPECT_EQ(FOVAngle, PC.FOVAngle);
			EXPECT_EQ(DisplayFlags, PC.DisplayFlags);
		}
	};
	constexpr FView EditedView = {0x1234u, 9, 14, 2500.f, 75.f, 0x5u};
	constexpr FView ScrambledView = {0xABCDu, 2, 3, 10.f, 40.f, 0x0u};
}

TEST_F(LevelViewportsTest, ReconcileBindsCamerasByNameSpawnsMissingOnesAndDestroysTheRest)
{
	UViewport* Top = AddViewport(TEXT("TopView"));
	UViewport* Side = AddViewport(TEXT("SideView"));
	UViewport* Fresh = AddViewport(TEXT("FreshView"));

	// A camera whose tag differs from its viewport's name only in case still takes it.
	ATestCamera* TopCamera = AddCamera(TEXT("TOPVIEW"));
	TopCamera->SetFlags(Transactional);
	// A camera that held the viewport before the load is bound again by its name.
	ATestCamera* SideCamera = AddCamera(TEXT("SideView"));
	SideCamera->Player = Side;
	// Cameras no viewport names: one free, one whose player is a viewport no longer listed.
	ATestCamera* Stray = AddCamera(TEXT("Elsewhere"));
	UViewport* Closed = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage, FName(TEXT("Closed"))));
	Owned.push_back(Closed);
	ATestCamera* Orphan = AddCamera(TEXT("Closed"));
	Orphan->Player = Closed;
	// A player controller that held a viewport keeps living, without it.
	ATestPlayer* Player = Add<ATestPlayer>();
	Player->Player = Fresh;
	Fresh->Actor = Player;

	Level->ReconcileViewports();

	EXPECT_EQ(TopCamera, Top->Actor);
	EXPECT_EQ(Top, TopCamera->Player);
	EXPECT_EQ(0u, TopCamera->GetFlags() & Transactional);
	EXPECT_EQ(SideCamera, Side->Actor);
	EXPECT_EQ(Side, SideCamera->Player);

	ACamera* Spawned = Cast<ACamera>(Fresh->Actor);
	ASSERT_NE(nullptr, Spawned);
	EXPECT_NE(static_cast<AActor*>(Player), static_cast<AActor*>(Spawned));
	EXPECT_EQ(FName(TEXT("FreshView")), Spawned->Tag);
	EXPECT_EQ(Fresh, Spawned->Player);
	// Never saved: the view keeps what a new view actor starts with.
	EXPECT_EQ(0x3063444Du, Spawned->ShowFlags);
	EXPECT_EQ(5, Spawned->RenderMode);

	EXPECT_EQ(nullptr, Player->Player);
	EXPECT_FALSE(IsGone(Player));
	EXPECT_TRUE(IsGone(Stray));
	EXPECT_TRUE(IsGone(Orphan));
	for (AActor* Kept : {static_cast<AActor*>(TopCamera), static_cast<AActor*>(SideCamera), static_cast<AActor*>(Spawned)})
		EXPECT_FALSE(IsGone(Kept));
}

// Letting the viewports go saves their view; the next binding hands it back,
// to the camera named after the viewport or to a new one.
TEST_F(LevelViewportsTest, DetachedViewSettingsComeBackOnTheNextReconcile)
{
	struct FCase { const char* Name; UBOOL bCameraStays; };
	const FCase Cases[] = {
		{"the same camera, its settings changed meanwhile", 1},
		{"a camera spawned for the viewport", 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UViewport* Viewport = AddViewport(C.bCameraStays ? TEXT("KeptView") : TEXT("NewView"));
		Level->ReconcileViewports();
		ACamera* First = Cast<ACamera>(Viewport->Actor);
		ASSERT_NE(nullptr, First);
		EditedView.ApplyTo(*First);

		Level->DetachViewports();
		EXPECT_EQ(nullptr, Viewport->Actor);
		EXPECT_TRUE(Viewport->SavedView.bSaved);

		if (C.bCameraStays)
			ScrambledView.ApplyTo(*First);
		else
			Level->DestroyActor(First);
		Level->ReconcileViewports();

		ACamera* Second = Cast<ACamera>(Viewport->Actor);
		ASSERT_NE(nullptr, Second);
		EXPECT_EQ(C.bCameraStays != 0, Second == First);
		EXPECT_EQ(Viewport, Second->Player);
		EditedView.ExpectOn(*Second);
		Services.Viewports.clear();
	}
}

TEST_F(LevelViewportsTest, DetachClearsEveryViewportAndSavesOnlyControllerViews)
{
	UViewport* WithCamera = AddViewport(TEXT("WithCamera"));
	UViewport* WithActor = AddViewport(TEXT("WithActor"));
	UViewport* Empty = AddViewport(TEXT("Empty"));
	Level->SpawnViewActor(WithCamera);
	ACamera* Camera = Cast<ACamera>(WithCamera->Actor);
	ASSERT_NE(nullptr, Camera);
	EditedView.ApplyTo(*Camera);
	WithActor->Actor = Game;

	Level->DetachViewports();
	for (UViewport* V : {WithCamera, WithActor, Empty}) EXPECT_EQ(nullptr, V->Actor);
	EXPECT_TRUE(WithCamera->SavedView.bSaved);
	EXPECT_EQ(EditedView.ShowFlags, WithCamera->SavedView.ShowFlags);
	EXPECT_FALSE(WithActor->SavedView.bSaved);
	EXPECT_FALSE(Empty->SavedView.bSaved);
	// The camera itself keeps its view and its viewport until the next binding.
	EditedView.ExpectOn(*Camera);
	EXPECT_EQ(WithCamera, Camera->Player);
}

TEST_F(LevelViewportsTest, LevelWithoutServicesHasNoViewportsToBind)
{
	ATestCamera* Stray = AddCamera(TEXT("Elsewhere"));
	ATestPlayer* Player = AddPlayer(1);
	Level->Services = nullptr;
	Level->DetachViewports();
	Level->ReconcileViewports();
	Level->Services = &Services;
	EXPECT_NE(nullptr, Services.Viewports[0]->Actor) << "no client: nothing let go";
	EXPECT_EQ(nullptr, Player->Player);
	EXPECT_TRUE(IsGone(Stray));
}

TEST_F(LevelViewportsTest, AWetnessOffLevelPushesItsViewModeToTheFirstViewportEffect)
{
	UViewport* Bare = AddViewport(TEXT("Bare"));
	UViewport* First = AddViewport(TEXT("FirstEffect"));
	UViewport* Second = AddViewport(TEXT("SecondEffect"));
	(void)Bare;
	First->Effect = std::make_unique<FViewportEffect>();
	Second->Effect = std::make_unique<FViewportEffect>();
	struct FCase { const char* What; UBOOL bWetnessOff; BYTE Mode; UBOOL bPushed; };
	const FCase Cases[] = {
		{"wet level", 0, 7, 0},
		{"mode 3 leaves the effect alone", 1, 3, 0},
		{"wetness off pushes", 1, 7, 1},
		{"mode 0 is a mode too", 1, 0, 1},
	};
	for (const FCase& C : Cases)
	{
		for (UViewport* V : {First, Second})
		{
			V->Effect->Mode = 42;
			for (INT i = 0; i < 4; ++i) V->Effect->Values[i] = i + 1;
		}
		AActor::SetBit(Info->LevelFlags, LIF_WetnessOff, C.bWetnessOff);
		Info->LevelViewMode = C.Mode;
		Info->PostLoad();
		EXPECT_EQ(First->Effect->Mode, C.bPushed ? C.Mode : 42) << C.What;
		for (INT i = 0; i < 4; ++i) EXPECT_EQ(First->Effect->Values[i], C.bPushed ? 0 : i + 1) << C.What;
		EXPECT_EQ(Second->Effect->Mode, 42) << C.What << ": only the first effect";
		EXPECT_EQ(Second->Effect->Values[3], 4) << C.What;
	}
	Level->Services = nullptr;
	Info->PushViewMode();
	Level->Services = &Services;
	Services.Viewports.clear();
}
