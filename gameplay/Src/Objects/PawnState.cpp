/*
 * Tells whether a pawn's health is used up, and whether one actor's zone can see another's.
 */
#include "gameplay/Objects/PawnState.h"

#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/World/Model.h"

UBOOL appPawnIsOutOfAction(const APawn* Pawn) { return Pawn && Pawn->Health <= 0; }

UBOOL appZoneSeesZone(const AActor* Viewer, const AActor* Target)
{
	if (!Viewer || !Target || !Viewer->Level) return 1;
	const UModel* Model = Viewer->Level->Model;
	const INT Mine = Viewer->Region.ZoneNumber, Theirs = Target->Region.ZoneNumber;
	// Whatever can't be looked up counts as seen, and a zone sees itself.
	if (!Model || Mine == Theirs || Mine < 0 || Mine >= Model->Zones.Num()) return 1;
	return Model->Zones(Mine).Visibility.Contains(Theirs);
}
