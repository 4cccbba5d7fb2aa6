#include "game/Pawns/EPlayerController.h"

#include "core/Base/SafeArith.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Pawn.h"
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

	FLOAT AxisValue(UObject* Object, const TCHAR* Name)
	{
		UFloatProperty* P = Cast<UFloatProperty>(Object->GetClass()->FindProperty(Name));
		if (!P || P->Offset + static_cast<INT>(sizeof(FLOAT)) > Object->GetClass()->GetInstanceSize()) return 0.f;
		return *reinterpret_cast<const FLOAT*>(reinterpret_cast<const BYTE*>(Object) + P->Offset);
	}

	INT WrapRotation(INT Value) { return static_cast<INT>(static_cast<_WORD>(Value & 0xFFFF)); }
}

FPlayerAxes AEPlayerController::ReadAxes()
{
	FPlayerAxes A;
	A.BaseY = AxisValue(this, TEXT("aBaseY")) + AxisValue(this, TEXT("aForward"));
	A.Strafe = AxisValue(this, TEXT("aStrafe"));
	A.Turn = AxisValue(this, TEXT("aTurn")) + AxisValue(this, TEXT("aMouseX"));
	A.LookUp = AxisValue(this, TEXT("aLookUp")) + AxisValue(this, TEXT("aMouseY"));
	return A;
}

void AEPlayerController::PlayerTick(FLOAT DeltaTime)
{
	const FPlayerAxes A = ReadAxes();
	if (!(DeltaTime > 0.f) || !std::isfinite(DeltaTime)) DeltaTime = 0.f;
	FRotator View = Rotation;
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
	if (!Pawn) return;

	// Movement follows the view's yaw only: looking up or down never lifts the pawn.
	const DOUBLE Yaw = static_cast<DOUBLE>(View.Yaw) * (2.0 * 3.14159265358979323846 / 65536.0);
	const FLOAT CosYaw = static_cast<FLOAT>(std::cos(Yaw));
	const FLOAT SinYaw = static_cast<FLOAT>(std::sin(Yaw));
	FVector Wish(A.BaseY * CosYaw - A.Strafe * SinYaw, A.BaseY * SinYaw + A.Strafe * CosYaw, 0.f);
	const FLOAT Length = std::sqrt(Wish.X * Wish.X + Wish.Y * Wish.Y);
	if (Length > 1e-4f)
	{
		const FLOAT Scale = Pawn->AccelRate / Length * (Length < 1.f ? Length : 1.f);
		Wish = FVector(Wish.X * Scale, Wish.Y * Scale, 0.f);
	}
	else
		Wish = FVector(0.f, 0.f, 0.f);
	Pawn->Acceleration = Wish;
	// The pawn turns with the view, upright. In a level the move checks it;
	// a pawn in no level has nothing to collide with.
	const FRotator Facing(0, View.Yaw, 0);
	if (Pawn->Level) Pawn->SetRotation(Facing);
	else Pawn->Rotation = Facing;
}

void AEPlayerController::CalcView(AActor*& ViewActor, FVector& CameraLocation, FRotator& CameraRotation)
{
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
