// How wind reaches actors: the steady wind and the gusts an emitter hands an
// actor, taken into its own frame, and the zones' one-shot as blowing starts.
#include "engine/Level/WindEmitter.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Hashes.h"
#include "core/Math/MathFunctions.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/ZoneInfo.h"

namespace
{
	// Offsets into the noise of the second and third axes, so the three
	// axes of a gust do not move in step.
	constexpr FLOAT GustNoiseOffsetY = 3.820064f;
	constexpr FLOAT GustNoiseOffsetZ = 5.212837f;

	FVector PerAxis(const FVector& A, const FVector& B) { return FVector(A.X * B.X, A.Y * B.Y, A.Z * B.Z); }

	const FName& NamePlayOneShot()
	{
		static const FName Name(TEXT("PlayOneShot"), NameAddPermanent);
		return Name;
	}
}

void AActor::UpdateWind(AWindEmitter* Emitter, FLOAT DeltaSeconds, INT Phase)
{
	UWindMaker* State = WindObject;
	if (Phase != WIND_Tick || !State || !Emitter) return;
	const FVector Wind = PerAxis(Emitter->WindVelocity, State->Response);
	FVector Gust = Emitter->WindVelocity;
	if (!(State->WindFlags & WMF_NoGust))
	{
		if (State->NoiseTime < 0.f) State->NoiseTime = appFrand() * 256.f;
		State->NoiseTime += DeltaSeconds;
		const FLOAT T = State->NoiseTime;
		auto Sample = [this](FLOAT At) { return Level ? Level->NoiseTable.Evaluate(At) * 2.f : 0.f; };
		const FLOAT S[3] = {Sample(T), Sample(T + GustNoiseOffsetY), Sample(T + GustNoiseOffsetZ)};
		const FLOAT G = Emitter->GustVelocity.Size() * 0.25f;
		const FLOAT* GustIn = &Emitter->GustVelocity.X;
		const FLOAT* WindIn = &Emitter->WindVelocity.X;
		const FLOAT* Factor = &State->GustFactor.X;
		FLOAT* Out = &Gust.X;
		for (INT i = 0; i < 3; ++i) Out[i] = (G * S[i] + GustIn[i]) * Factor[i] + (1.f - Factor[i]) * WindIn[i];
	}
	Gust = PerAxis(Gust, State->Response);
	State->Wind = RotateToLocal(Wind);
	State->Gust = RotateToLocal(Gust);
}

void AZoneInfo::UpdateWind(AWindEmitter* Emitter, FLOAT DeltaSeconds, INT Phase)
{
	AActor::UpdateWind(Emitter, DeltaSeconds, Phase);
	if (GIsEditor || Phase != WIND_BlowStarts || !Emitter || !Level) return;
	// The game keeps no player list yet, so the level's player controllers stand in for it.
	for (AActor* Actor : TArray<AActor*>(Level->Actors))
	{
		APlayerController* Player = Cast<APlayerController>(Actor);
		if (!Player || Player->HasFlag1(AF1_NoForceFeedback) || !Player->Pawn || Player->Pawn->Region.Zone != this) continue;
		Emitter->RaiseEvent(NamePlayOneShot());
	}
}
