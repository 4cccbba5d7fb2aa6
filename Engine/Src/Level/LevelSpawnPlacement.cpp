// Finding room for an actor: the spot search that nudges a placement out of
// walls and floors, and the drop that sets a cylinder onto the floor below.
#include "engine/Level/Level.h"

UBOOL ULevel::FindSpot(AActor* SourceActor, const FVector& Extent, FVector& Location, DWORD TraceFlags)
{
	const FVector Start = Location;
	if (SinglePointCheck(Location, Extent, TraceFlags, SourceActor, nullptr)) return 1;
	if (Extent.IsZero()) return 0;

	UBOOL bStartBlocked = 0;
	if (DropToFloor(Location, Extent, bStartBlocked, TraceFlags)) return 1;
	if (!bStartBlocked) return 0;

	// Step towards free corners: the second corner is tried from where the first one led.
	const FVector Half(Extent.X * 0.5f, Extent.Y * 0.5f, 1.f);
	static const INT Signs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
	INT Found = 0;
	for (INT i = 0; i < 4 && Found < 2; ++i)
	{
		const FVector Offset(Signs[i][0] * Half.X, Signs[i][1] * Half.Y, 0.f);
		if (SinglePointCheck(Location + Offset, Half, TraceFlags, nullptr, nullptr))
		{
			Location += Offset;
			++Found;
		}
	}
	if (Found == 0) return 0;
	if (Found == 1) Location = Location * 2.f - Start;

	if (!DropToFloor(Location, Extent, bStartBlocked, TraceFlags)) return 0;

	FCheckResult Hit;
	if (!SingleLineCheck(Hit, nullptr, Start * 2.f - Location, Location, TraceFlags, Extent))
		Location = Hit.Location;
	else
		Location = Start;
	return 1;
}

UBOOL ULevel::DropToFloor(FVector& Location, const FVector& Extent, UBOOL& bStartBlocked, DWORD TraceFlags)
{
	const FLOAT H = Extent.Z;
	const FVector Thin(Extent.X, Extent.Y, 1.f);
	bStartBlocked = 0;
	FCheckResult Blocker = FreshCheckResult();
	if (!SinglePointCheck(Location, Thin, TraceFlags, nullptr, &Blocker))
	{
		bStartBlocked = 1;
		return 0;
	}

	FCheckResult Hit;
	const UBOOL bFree = SingleLineCheck(Hit, nullptr, Location - FVector(0, 0, 2.f * H), Location, TraceFlags, Thin);
	if (!bFree && Hit.Time <= 0.5f)
	{
		// Floor in the upper half: lift the cylinder onto it.
		Location.Z += (0.5f - Hit.Time) * 2.f * H + 1.f;
		if (SinglePointCheck(Location, Extent, TraceFlags, nullptr, &Blocker)) return 1;
	}
	else
	{
		// Floor lower down (or none): bottom 1 unit above it, then back up as far as there is room.
		if (!bFree)
			Location.Z = Location.Z - (2.f * Hit.Time - 1.f) * H + 1.f;
		else
			Location.Z -= H;
		if (SinglePointCheck(Location, Extent, TraceFlags, nullptr, &Blocker))
		{
			FCheckResult Up;
			if (!SingleLineCheck(Up, nullptr, Location + FVector(0, 0, H), Location, TraceFlags, Extent))
				Location = Up.Location;
			else
				Location += FVector(0, 0, H);
			return 1;
		}
	}
	// Still blocked: push out sideways along the blocker's normal.
	Location += FVector(Extent.X * Blocker.Normal.X, Extent.X * Blocker.Normal.Y, 0.f);
	return SinglePointCheck(Location, Extent, TraceFlags, nullptr, nullptr);
}
