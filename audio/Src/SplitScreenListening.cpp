// Two players on one screen share the sound engine's one microphone: it stays
// at the origin facing +X, and every source is turned to where it lies from
// its nearer player, so each is heard as that player would hear it.
#include "audio/AuroAudioSubsystem.h"

#include "engine/Level/Level.h"
#include "engine/Level/PlayerController.h"

#include <cmath>

namespace
{
	// Where a source is mapped from: this far counts as farther than any player.
	constexpr FLOAT FAR_AWAY = 10000000.f;
	constexpr FLOAT NO_DIRECTION = 1e-8f;
}

std::vector<APlayerController*> UAuroAudioSubsystem::LevelPlayers() const
{
	std::vector<APlayerController*> Players;
	ULevel* Level = PlayerController ? PlayerController->Level : nullptr;
	if (!Level)
	{
		if (PlayerController) Players.push_back(PlayerController);
		return Players;
	}
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (APlayerController* C = Cast<APlayerController>(Level->Actors(i)); C && !C->IsPendingDelete()) Players.push_back(C);
	return Players;
}

void UAuroAudioSubsystem::ComputeListenerPositions()
{
	const std::vector<APlayerController*> Players = LevelPlayers();
	for (size_t i = 0; i < 2; ++i)
	{
		// With one player both listeners are that player.
		APlayerController* C = i < Players.size() ? Players[i] : (Players.empty() ? nullptr : Players[0]);
		if (!C) continue;
		const FSoundListenerPlace Place = appSoundListenerPlace(C, bGameOver);
		ListenerPositions[i] = FVector(Place.Position[0], Place.Position[1], Place.Position[2]) * 100.f;
		FVector Facing = C->Rotation.Vector();
		Facing.Z = 0.f;
		const FLOAT Size = Facing.Size();
		ListenerDirections[i] = Size > 0.f ? Facing / Size : FVector(1.f, 0.f, 0.f);
	}
}

FVector UAuroAudioSubsystem::MapToNearestListener(const FVector& Source) const
{
	size_t Nearest = 0;
	FLOAT Best = FAR_AWAY;
	for (size_t i = 0; i < 2; ++i)
	{
		const FLOAT D = (Source - ListenerPositions[i]).Size2D();
		if (D < Best)
		{
			Best = D;
			Nearest = i;
		}
	}
	const FVector& At = ListenerPositions[Nearest];
	const FVector& Facing = ListenerDirections[Nearest];
	FVector Towards(Source.X - At.X, Source.Y - At.Y, 0.f);
	const FLOAT DistanceSquared = Towards.SizeSquared2D();
	const FLOAT Distance = std::sqrt(DistanceSquared);
	Towards = DistanceSquared < NO_DIRECTION ? FVector(0.f, 0.f, 0.f) : Towards / Distance;
	const FLOAT Cosine = std::fmax(-1.f, std::fmin(1.f, Towards.X * Facing.X + Towards.Y * Facing.Y));
	FLOAT Bearing = std::acos(Cosine);
	if (Facing.X * Towards.Y - Facing.Y * Towards.X < 0.f) Bearing = -Bearing;
	return FVector(std::cos(Bearing) * Distance, std::sin(Bearing) * Distance, Source.Z - At.Z);
}
