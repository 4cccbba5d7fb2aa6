#include "menus/E3DBeacon.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathSerialization.h"
#include "engine/Level/ActorFlags.h"

#include <cmath>

IMPLEMENT_CLASS(AE3DBeacon)

void AE3DBeacon::Serialize(FArchive& Ar)
{
	AActor::Serialize(Ar);
	if (!Ar.IsError()) SerializeMotion(Ar);
}

void AE3DBeacon::SerializeMotion(FArchive& Ar)
{
	BYTE Scaled = bBobScaled ? 1 : 0;
	Ar << HomeLocation << SpinRate << BobHeight << BobTime << Scaled;
	if (!Ar.IsLoading()) return;
	bBobScaled = Scaled == 1;
	if (!Ar.IsError() && Scaled <= 1 && std::isfinite(HomeLocation.X) && std::isfinite(HomeLocation.Y) && std::isfinite(HomeLocation.Z)
		&& std::isfinite(SpinRate) && std::isfinite(BobHeight) && std::isfinite(BobTime))
		return;
	// A spin or bob past any number would throw the beacon off the map: it stays still instead.
	Ar.SetError();
	GLog->Logf(TEXT("3D map beacon %s: its stored motion is damaged and was dropped"), GetName());
	HomeLocation = Location;
	SpinRate = BobHeight = BobTime = 0.f;
	bBobScaled = 0;
}

void AE3DBeacon::PostBeginPlay()
{
	AActor::PostBeginPlay();
	HomeLocation = Location;
	if (bBobScaled) return;
	BobHeight *= DrawScale;
	bBobScaled = 1;
}

UBOOL AE3DBeacon::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AActor::Tick(DeltaSeconds, TickType)) return 0;
	if (TickType == 1 || HasFlag3(AF3_Hidden)) return 1;
	FRotator Turned = Rotation;
	Turned.Yaw = appTruncToInt(DeltaSeconds * SpinRate + Rotation.Yaw);
	SetRotation(Turned);
	if (BobHeight != 0.f)
	{
		BobTime += DeltaSeconds;
		SetLocation(HomeLocation + FVector(0.f, 0.f, BobHeight * std::sin(BobTime)), 1);
	}
	return 1;
}
