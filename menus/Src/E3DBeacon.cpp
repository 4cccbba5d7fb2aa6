#include "menus/E3DBeacon.h"

#include "core/Base/OutputDevice.h"
#include "core/Base/SafeArith.h"
#include "engine/Level/ActorFlags.h"

#include <cmath>

IMPLEMENT_CLASS(AE3DBeacon)

void AE3DBeacon::PostBeginPlay()
{
	AActor::PostBeginPlay();
	HomeLocation = Location;
	BobHeight *= DrawScale;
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
