#include "game/Pawns/EPlayerController.h"
#include "../Rules/GameNativeMembers.h"

#include "core/Base/SafeArith.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PlayerInput.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerInfo.h"
#if __has_include("engine/Game/PlayerInputLink.h")
#include "engine/Game/PlayerInputLink.h"
#define GH_HAS_PLAYER_INPUT_LINK 1
#endif

#include <cmath>

IMPLEMENT_CLASS(AEPlayerController)

namespace
{
	const UBOOL GEPlayerControllerInstalled = appInstallStaticClassAccessor(TEXT("AEPlayerController"), &AEPlayerController::StaticClass);

	// Rotation units: 65536 to the full turn; pitch is kept within a quarter turn up and down.
	constexpr INT MaxPitch = 16384;
	// What the default bindings give at full deflection: the move axes 300,
	// the turn axis a quarter turn and the look axis an eighth of a turn per second.
	constexpr FLOAT FullMoveAxis = 300.f;
	constexpr FLOAT FullTurnAxis = 16384.f;
	constexpr FLOAT FullLookAxis = 8192.f;

	FLOAT AxisValue(UObject* Object, const TCHAR* Name)
	{
		UFloatProperty* P = Cast<UFloatProperty>(Object->GetClass()->FindProperty(Name));
		if (!P || P->Offset + static_cast<INT>(sizeof(FLOAT)) > Object->GetClass()->GetInstanceSize()) return 0.f;
		return *reinterpret_cast<const FLOAT*>(reinterpret_cast<const BYTE*>(Object) + P->Offset);
	}
	UBOOL ButtonValue(UObject* Object, const TCHAR* Name)
	{
		UByteProperty* P = Cast<UByteProperty>(Object->GetClass()->FindProperty(Name));
		if (!P || P->Offset + 1 > Object->GetClass()->GetInstanceSize()) return 0;
		return reinterpret_cast<const BYTE*>(Object)[P->Offset] != 0;
	}

	INT WrapRotation(INT Value) { return static_cast<INT>(static_cast<_WORD>(Value & 0xFFFF)); }
	FLOAT Clamp1(FLOAT V) { return V < -1.f ? -1.f : (V > 1.f ? 1.f : V); }

	// A climber this close above a floor stands on it.
	constexpr FLOAT ClimbFloorReach = 4.f;

	// The move axes scaled to the pawn's acceleration: full deflection (or more) is the whole of it.
	FVector ScaledWish(const FVector& Wish, FLOAT AccelRate)
	{
		const FLOAT Length = Wish.Size();
		if (Length <= 1e-4f) return FVector(0.f, 0.f, 0.f);
		return Wish * (AccelRate / Length * (Length < 1.f ? Length : 1.f));
	}

	// Walking forward into a crawlable surface (a ladder) takes the pawn onto it.
	UBOOL StartClimbing(APawn* Pawn, const FPlayerAxes& A, INT Yaw)
	{
		if (Pawn->Physics != PM_Walking || A.BaseY <= 0.f || !Pawn->Level) return 0;
		FVector Normal;
		if (!Pawn->FindCrawlSurface(Normal, nullptr, Pawn->Location, FRotator(0, Yaw, 0))) return 0;
		Pawn->SetPhysics(PM_SurfaceCrawl);
		Pawn->FloorNormal = Normal;
		return 1;
	}

	// On the surface, forward climbs, back descends and the strafe keys move
	// along it; backing down onto a floor steps off.
	void Climb(APawn* Pawn, const FPlayerAxes& A)
	{
		const FVector Right = FRotator(0, (-Pawn->FloorNormal).Rotation().Yaw + 16384, 0).Vector();
		Pawn->Acceleration = ScaledWish(FVector(0.f, 0.f, A.BaseY) + Right * A.Strafe, Pawn->AccelRate);
		if (A.BaseY >= 0.f || !Pawn->Level) return;
		FCheckResult Hit;
		const FVector Extent(Pawn->CollisionRadius, Pawn->CollisionRadius, Pawn->CollisionHeight);
		if (!Pawn->Level->SingleLineCheck(Hit, Pawn, Pawn->Location - FVector(0.f, 0.f, ClimbFloorReach), Pawn->Location, Physics::BaseTrace, Extent))
		{
			Pawn->SetPhysics(PM_Walking);
			Pawn->Acceleration = FVector(0.f, 0.f, 0.f);
		}
	}
}

void AEPlayerController::StaticConstructor()
{
	const FGameMember Members[] = {
		{GAME_MEMBER(PlayerPawn), GMK_Object}, {GAME_MEMBER(GameSettings), GMK_Object}, {GAME_MEMBER(MoveFlags), GMK_Int},
		{GAME_MEMBER(ActionFlags), GMK_Int}, {GAME_MEMBER(PlayerCam), GMK_Object}, {GAME_MEMBER(PlayerInfo), GMK_Object},
		{GAME_MEMBER(PlayerViewFlags), GMK_Int}, {GAME_MEMBER(InputForward), GMK_Float}, {GAME_MEMBER(InputStrafe), GMK_Float},
		{GAME_MEMBER(InputTurn), GMK_Float}, {GAME_MEMBER(InputLookUp), GMK_Float}, {GAME_MEMBER(InputMouseX), GMK_Float},
		{GAME_MEMBER(InputMouseY), GMK_Float}, {GAME_MEMBER(LookSensitivity), GMK_Float},
		{GAME_MEMBER(SpeedFraction), GMK_Float}, {GAME_MEMBER(WalkSpeedMin), GMK_Float}, {GAME_MEMBER(WalkSpeedBreak), GMK_Float},
		{GAME_MEMBER(WalkSpeedMid), GMK_Float}, {GAME_MEMBER(WalkSpeedMax), GMK_Float}, {GAME_MEMBER(CrouchSpeedMin), GMK_Float},
		{GAME_MEMBER(CrouchSpeedMax), GMK_Float}, {GAME_MEMBER(DefaultControlValue), GMK_Int}, {GAME_MEMBER(ControlValue), GMK_Int},
		{GAME_MEMBER(ControlMode), GMK_Int}, {GAME_MEMBER(IgnoreInputCount), GMK_Int},
		{GAME_MEMBER(SpeedHistory), GMK_Float, PLAYER_SPEED_HISTORY}, {GAME_MEMBER(SpeedHistoryIndex), GMK_Int},
		{GAME_MEMBER(FireInput), GMK_Float}, {GAME_MEMBER(MainGun), GMK_Object}, {GAME_MEMBER(SecondaryWeapon), GMK_Object},
		{GAME_MEMBER(CurrentWeapon), GMK_Object}, {GAME_MEMBER(RepeatFireTime), GMK_Float}, {GAME_MEMBER(NoThrowPoseItem), GMK_Object}, {GAME_MEMBER(bWaiting), GMK_Int},
		{GAME_MEMBER(LookTarget), GMK_Object}, {GAME_MEMBER(RemarkSound), GMK_Object},
		{GAME_MEMBER(LookDirection), GMK_Vector}, {GAME_MEMBER(LookMode), GMK_Byte}, {GAME_MEMBER(RequestedLookMode), GMK_Byte},
		{GAME_MEMBER(LookDelay), GMK_Byte}, {GAME_MEMBER(LookStage), GMK_Byte}, {GAME_MEMBER(LookTimer), GMK_Float},
		{GAME_MEMBER(CommStartSound), GMK_Object}, {GAME_MEMBER(MissionManager), GMK_Object},
		{GAME_MEMBER(RopeAnchor), GMK_Vector}, {GAME_MEMBER(RopeSwing), GMK_Vector}, {GAME_MEMBER(RopeType), GMK_Byte},
		{GAME_MEMBER(RopeFlags), GMK_Int}, {GAME_MEMBER(Rope), GMK_Object}, {GAME_MEMBER(RopeMode), GMK_Int},
		{GAME_MEMBER(RopeTarget), GMK_Object},
		{GAME_MEMBER(RVDUseInput), GMK_Byte}, {GAME_MEMBER(RVDAimActor), GMK_Object}, {GAME_MEMBER(AttackTarget), GMK_Object},
		{GAME_MEMBER(BreakTarget), GMK_Object}, {GAME_MEMBER(LastStopTime), GMK_Float}, {GAME_MEMBER(VaultAnim), GMK_Name},
		{GAME_MEMBER(VaultAnimLow), GMK_Name}, {GAME_MEMBER(VaultBlend), GMK_Float}, {GAME_MEMBER(ThrowVelocity), GMK_Vector},
		{GAME_MEMBER(ThrowChargeTime), GMK_Float}, {GAME_MEMBER(ThrowTarget), GMK_Vector}, {GAME_MEMBER(EdgeDirection), GMK_Vector},
		{GAME_MEMBER(EdgeInputThreshold), GMK_Float}, {GAME_MEMBER(LedgeReachBonus), GMK_Float},
		{GAME_MEMBER(SplitJumpWidth), GMK_Float}, {GAME_MEMBER(ExitKind), GMK_Int}, {GAME_MEMBER(CrouchMoveOffset), GMK_Vector},
		{GAME_MEMBER(CrouchMoveValue), GMK_Int}, {GAME_MEMBER(HudActor), GMK_Object}, {GAME_MEMBER(ThrownObject), GMK_Object},
		{GAME_MEMBER(StatusFlags), GMK_Int}, {GAME_MEMBER(ViewState), GMK_Int}, {GAME_MEMBER(AimTarget), GMK_Object},
		{GAME_MEMBER(AimFlags), GMK_Int}, {GAME_MEMBER(AimPoint), GMK_Vector},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
	// A slow creep at the edge of the stick, a walk at its break, the full run at its end.
	WalkSpeedMin = 60.f;
	WalkSpeedBreak = 0.5f;
	WalkSpeedMid = 220.f;
	WalkSpeedMax = 440.f;
	CrouchSpeedMin = 50.f;
	CrouchSpeedMax = 200.f;
	LookSensitivity = 100.f;
}

FPlayerAxes AEPlayerController::ReadAxes()
{
	FPlayerAxes A;
	A.BaseY = AxisValue(this, TEXT("aBaseY")) + AxisValue(this, TEXT("aForward"));
	A.Strafe = AxisValue(this, TEXT("aStrafe"));
	A.MouseX = AxisValue(this, TEXT("aMouseX"));
	A.MouseY = AxisValue(this, TEXT("aMouseY"));
	if (InputOptions) InputOptions->ApplyMouse(A.MouseX, A.MouseY);
	A.Turn = AxisValue(this, TEXT("aTurn")) + A.MouseX;
	A.LookUp = AxisValue(this, TEXT("aLookUp")) + A.MouseY;
	A.bDuck = ButtonValue(this, TEXT("bDuck"));
	A.bJump = ButtonValue(this, TEXT("bJump"));
	A.bPickUp = ButtonValue(this, TEXT("bPickUp"));
	A.bFire = ButtonValue(this, TEXT("bFire"));
	A.bCloseAction = ButtonValue(this, TEXT("bCloseAction"));
	A.bTorch = ButtonValue(this, TEXT("bTorch"));
	return A;
}

void AEPlayerController::PlayerTick(FLOAT DeltaTime)
{
	// While the menus hold the player, or pause him (the front end does for
	// as long as it is up), his moves wait: held keys still feed the axes.
	const FPlayerAxes A = (MenuFlags & PMENU_MenuHold) || IsPaused() ? FPlayerAxes{} : ReadAxes();
	if (!(DeltaTime > 0.f) || !std::isfinite(DeltaTime)) DeltaTime = 0.f;
	InputForward = Clamp1(A.BaseY / FullMoveAxis);
	InputStrafe = Clamp1(A.Strafe / FullMoveAxis);
	InputTurn = A.Turn / FullTurnAxis;
	// The camera's look axis runs the other way: positive turns the view down.
	InputLookUp = -A.LookUp / FullLookAxis;
	InputMouseX = A.MouseX;
	InputMouseY = A.MouseY;

	// The view turns with the tick, not with the drawing, so a time demo plays
	// the same whether or not its frames are drawn.
	if (PlayerCam && Pawn) PlayerCam->UpdateViewRotation(Pawn);
	FRotator View = Rotation;
	if (!PlayerCam)
	{
		View.Yaw = WrapRotation(appWrapAdd(View.Yaw, appTruncToInt(static_cast<DOUBLE>(A.Turn) * DeltaTime)));
		INT Pitch = View.Pitch;
		if (Pitch > 32767) Pitch -= 65536;
		DOUBLE NewPitch = static_cast<DOUBLE>(Pitch) + static_cast<DOUBLE>(A.LookUp) * DeltaTime;
		if (!(NewPitch < MaxPitch)) NewPitch = MaxPitch;
		if (!(NewPitch > -MaxPitch)) NewPitch = -MaxPitch;
		Pitch = appTruncToInt(NewPitch);
		View.Pitch = WrapRotation(Pitch);
		View.Roll = 0;
		Rotation = View;
	}
	if (!Pawn) return;
	PlayCarryMove(DeltaTime, A.bPickUp, A.bFire);
	PlayCloseAction(A.bCloseAction);
	PlayTorchSwitch(A.bTorch);
	if (PlayVaultMove(DeltaTime, A.bJump)) return;
	if (PlayTraversalMove(DeltaTime, A.bJump, A.bDuck)) return;
	if (Pawn->Physics == PM_Walking) UpdateWalkSpeed();
	// The frame's head look, in its default profile.
	UpdateViewSequence(0);
	if (A.bDuck) Pawn->PawnFlags |= PF_WantsToCrouch;
	else Pawn->PawnFlags &= ~PF_WantsToCrouch;

	// A climbing pawn faces its surface, not the view.
	if (StartClimbing(Pawn, A, View.Yaw) || Pawn->Physics == PM_SurfaceCrawl)
	{
		Climb(Pawn, A);
		return;
	}

	// Movement follows the view's yaw only: looking up or down never lifts the pawn.
	const DOUBLE Yaw = static_cast<DOUBLE>(View.Yaw) * (2.0 * 3.14159265358979323846 / 65536.0);
	const FLOAT CosYaw = static_cast<FLOAT>(std::cos(Yaw));
	const FLOAT SinYaw = static_cast<FLOAT>(std::sin(Yaw));
	Pawn->Acceleration = ScaledWish(FVector(A.BaseY * CosYaw - A.Strafe * SinYaw, A.BaseY * SinYaw + A.Strafe * CosYaw, 0.f), Pawn->AccelRate);
	// The pawn turns with the view, upright. In a level the move checks it;
	// a pawn in no level has nothing to collide with.
	const FRotator Facing(0, View.Yaw, 0);
	if (Pawn->Level) Pawn->SetRotation(Facing);
	else Pawn->Rotation = Facing;
}

void AEPlayerController::CalcView(AActor*& ViewActor, FVector& CameraLocation, FRotator& CameraRotation)
{
	if (PlayerCam && Pawn)
	{
		PlayerCam->UpdateCamera(Pawn, CameraLocation, CameraRotation);
		// A pawn without a body is not followed: the view stays at its eyes, turned by the camera.
		if (PlayerCam->FollowsPawn(Pawn))
		{
			ViewActor = this;
			return;
		}
	}
	CameraRotation = Rotation;
	if (Pawn)
	{
		ViewActor = Pawn;
		CameraLocation = Pawn->Location + FVector(0.f, 0.f, Pawn->BaseEyeHeight);
		return;
	}
	ViewActor = this;
	CameraLocation = Location;
}

UInput* AEPlayerController::InitInputSystem()
{
#if GH_HAS_PLAYER_INPUT_LINK
	return appInitPlayerInput(this);
#else
	return nullptr;
#endif
}

void AEPlayerController::SetupPlayer()
{
	PlayerPawn = Cast<AEPawn>(Pawn);
	if (!PlayerCam)
	{
		if (Level) PlayerCam = Cast<AEPlayerCam>(Level->SpawnActor(AEPlayerCam::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, this));
		else PlayerCam = ::ConstructObject<AEPlayerCam>(AEPlayerCam::StaticClass(), GetOuter());
	}
	if (PlayerCam)
	{
		PlayerCam->OwnerController = this;
		PlayerCam->LoadAllCameraParams();
		PlayerCam->SetCameraMode(CAM_Walking);
		// The first frame starts where the walking view wants to be, not at the pawn.
		const FLOAT Distance = PlayerCam->Params().Distance[0];
		PlayerCam->CurrentDistance = PlayerCam->CollisionDistance = PlayerCam->SmoothDistance = Distance;
		PlayerCam->CameraFlags |= CAMF_Snap;
	}
	if (!GameSettings) GameSettings = ::ConstructObject<UEGameSettings>(UEGameSettings::StaticClass(), GetOuter());
	if (!PlayerInfo)
	{
		if (Level) PlayerInfo = Cast<AEPlayerInfo>(Level->SpawnActor(AEPlayerInfo::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, this));
		else PlayerInfo = ::ConstructObject<AEPlayerInfo>(AEPlayerInfo::StaticClass(), GetOuter());
	}
	if (PlayerInfo && PlayerInfo->PlayerName.IsEmpty()) PlayerInfo->PlayerName = PlayerName;
}

UBOOL AEPlayerController::IsFirstPersonView() const
{
	if (!PlayerCam) return 0;
	const INT Mode = PlayerCam->CameraMode;
	return PlayerCam->Params().Has(CMF_AlignPawn) || appIsFirstPersonCameraMode(Mode);
}

FLOAT AEPlayerController::eventReduceCameraSpeed(FLOAT Speed)
{
	struct { FLOAT Speed; } Parms{Speed};
	RaiseEvent(FName(TEXT("ReduceCameraSpeed")), &Parms);
	return Parms.Speed;
}

void (*GStorePlayerTravelRecords)(AEPlayerController* Controller, UBOOL bWithTravelData) = nullptr;

void AEPlayerController::WriteTravelData(FString& Out, UBOOL Items)
{
	APlayerController::WriteTravelData(Out, Items);
	if (GStorePlayerTravelRecords) GStorePlayerTravelRecords(this, Items);
}
