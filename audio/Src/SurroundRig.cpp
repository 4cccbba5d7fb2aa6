// The surround rig's frame: it follows its player, keeps its speakers at the
// corners round him and crossfades them towards the neighbouring zone's
// ambience near the nearest portal.
#include "audio/SurroundAmbience.h"

#include "audio/AuroAudioSubsystem.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/GameEngine.h"
#include "engine/Session/UnEngine.h"
#include "game/Zones/EZoneInfo.h"

#include <algorithm>

namespace
{
	// The rig starts once the level has run this many frames.
	constexpr QWORD FIRST_RIG_FRAME = 5;
	// The offset applies along X and Y alike, so a speaker stands about 283 units from the rig.
	constexpr FLOAT CORNER = 200.f;
	// How far behind the portal the point lies that the facing speakers are nearest to.
	constexpr FLOAT FACING_REACH = 1500.f;
	// Stands in for the distance of a missing speaker and caps the real ones.
	constexpr FLOAT SPEAKER_FAR_AWAY = 1000000.f;
	// A splitter follows the least open of its doors, never counting above this.
	constexpr FLOAT SPLITTER_OPENNESS = 1.5f;
	constexpr INT PAIRS = AESurroundAmbience::BANK_SPEAKERS;

	const AEZoneInfo* AmbienceOf(AActor* Zone)
	{
		return Cast<AEZoneInfo>(Zone);
	}

	FLOAT BaseVolume(AActor* Zone)
	{
		const AEZoneInfo* Z = AmbienceOf(Zone);
		return Z ? Z->AmbienceVolume : 0.f;
	}

	// Split screen plays only the first two slots, alternating over the speakers.
	USound* ZoneSound(AActor* Zone, INT Pair)
	{
		// A zone of another class gives no sound. In split screen speakers 2 and 3 play slots 0
		// and 1 again.
		const AEZoneInfo* Z = AmbienceOf(Zone);
		return Z ? Z->AmbientSounds[AESurroundAmbience::IsSplitScreen() ? Pair % 2 : Pair] : nullptr;
	}

	// The pawns of the level's local players, in the level's order.
	APawn* PlayerPawn(ULevel* Level, INT Which)
	{
		for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
		{
			APlayerController* C = Cast<APlayerController>(Level->Actors(i));
			if (!C || (C->ActorFlags1 & AF1_NoForceFeedback)) continue;
			// The count goes by controllers, so a matching controller without a pawn gives null
			// rather than the next player's pawn.
			if (Which-- == 0) return C->Pawn;
		}
		return nullptr;
	}

	FLOAT& Component(FVector& V, BYTE Axis)
	{
		// Any axis other than X and Y reads as Z. This overload returns a reference so that the
		// caller can shift the coordinate in place.
		return Axis == APA_X ? V.X : Axis == APA_Y ? V.Y : V.Z;
	}

	FLOAT Component(const FVector& V, BYTE Axis)
	{
		return Axis == APA_X ? V.X : Axis == APA_Y ? V.Y : V.Z;
	}

	// The portal the rig stands by this frame, with what its kind adds.
	struct FNearPortal
	{
		// Borrowed from the door or splitter for the current frame; null means there is no portal
		// to fade at.
		const FAmbiencePortal* Portal = nullptr;
		FVector Point{0.f, 0.f, 0.f};
		FLOAT Openness = 0.f;
		UBOOL bDoor = 0;
	};

	FLOAT SplitterOpenness(const AEAmbianceSplitter* Splitter)
	{
		// Doors at 0.2 and 0.9 give 0.2, and doors all at 2 give 1.5. An empty list counts as
		// closed, while a list holding only null entries keeps the 1.5 start value.
		if (!Splitter->Doors.Num()) return 0.f;
		FLOAT Least = SPLITTER_OPENNESS;
		for (INT i = 0; i < Splitter->Doors.Num(); ++i)
			if (AActor* D = Splitter->Doors(i)) Least = std::min(Least, D->GetOpenness());
		return Least;
	}
}

// The engine keeps no list of HUDs of its own: a HUD is up where a viewport's
// menu interaction has its menus (the HUD page is one of them).
UBOOL AESurroundAmbience::EngineShowsHud()
{
	UClient* Client = GTheEngine ? GTheEngine->Client : nullptr;
	for (INT i = 0; Client && i < Client->Viewports.Num(); ++i)
	{
		UViewport* Viewport = Client->Viewports(i);
		FEngineMenuInteraction* Menus = Viewport ? appInterfaceOf<FEngineMenuInteraction>(Viewport->MenuInteraction) : nullptr;
		if (Menus && Menus->HasMenus()) return 1;
	}
	return 0;
}

UBOOL AESurroundAmbience::IsListenerZone(const TArray<AActor*>& Zones) const
{
	// The rig's own zone is tested, which stands for the listener's because FollowListener has
	// moved the rig first.
	return Region.Zone && Zones.FindItemIndex(Region.Zone) != INDEX_NONE;
}

UBOOL AESurroundAmbience::Tick(FLOAT DeltaSeconds, INT TickType)
{
	// This early return also skips the base class tick.
	if (!Level || GFrameCounter < FIRST_RIG_FRAME) return 1;
	AmbienceFlags |= SAF_Ticked;
	if (EngineShowsHud()) ActorFlags3 &= ~AF3_Hidden;
	else ActorFlags3 |= AF3_Hidden;
	RunRig();
	return AActor::Tick(DeltaSeconds, TickType);
}

AESpeaker* AESurroundAmbience::ActiveSpeaker(INT Pair) const
{
	// The banks swap roles by flipping one flag; the speaker pointers stay where they are.
	return (AmbienceFlags & SAF_BankAActive) ? BankA[Pair] : BankB[Pair];
}

AESpeaker* AESurroundAmbience::OtherSpeaker(INT Pair) const
{
	return (AmbienceFlags & SAF_BankAActive) ? BankB[Pair] : BankA[Pair];
}

UBOOL AESurroundAmbience::BindOwner()
{
	// In split screen a rig still owned by the level info takes the first player and one with
	// another owner takes the second. Without a pawn nothing is changed, so RunRig tries again on
	// the next tick.
	APawn* Pawn = AESurroundAmbience::IsSplitScreen() ? PlayerPawn(Level, Owner == LevelInfo ? 0 : 1) : PlayerPawn(Level, 0);
	if (!Pawn) return 0;
	SetOwner(Pawn);
	// The move comes before the attachment and before the zone is read, so the ambience starts
	// from the pawn's zone and not from where the rig stood.
	Level->FarMoveActor(this, Pawn->Location, 0, 1);
	SetBase(Pawn);
	CurrentZone = Region.Zone;
	for (INT i = 0; i < BANK_SPEAKERS; ++i)
		if (BankA[i]) BankA[i]->StartAmbience(ZoneSound(Region.Zone, i), i);
	AmbienceFlags |= SAF_Started | SAF_BankAActive;
	return 1;
}

void AESurroundAmbience::FollowListener()
{
	APawn* Pawn = Cast<APawn>(Owner);
	APlayerController* C = Pawn ? Cast<APlayerController>(Pawn->Controller) : nullptr;
	if (!C) return;
	if (C->ViewMode == 2)
	{
		// Once attached, the rig is carried by its base, so the move is needed only when the base
		// changes.
		if (Base != C)
		{
			Level->FarMoveActor(this, C->Location, 0, 1);
			SetBase(C);
		}
	}
	else if (C->ViewObject && (C->ViewObjectFlags & 1))
	{
		// A view object is followed by moving the rig each frame with no base. The cleared base
		// also makes the pawn branch attach again once the view object is gone.
		Level->FarMoveActor(this, C->ViewObject->Location, 0, 1);
		SetBase(nullptr);
	}
	else if (Base != Pawn)
	{
		Level->FarMoveActor(this, Pawn->Location, 0, 1);
		SetBase(Pawn);
	}
}

void AESurroundAmbience::PlaceSpeakers()
{
	// Corners lie along the world axes and do not turn with the player: a rig at (1000, 500) puts
	// speaker 0 at (1200, 700). Both banks share the corners, so a fade between them does not
	// shift the sound's position.
	static const FLOAT Corners[BANK_SPEAKERS][2] = {{CORNER, CORNER}, {CORNER, -CORNER}, {-CORNER, -CORNER}, {-CORNER, CORNER}};
	for (AESpeaker** Bank : {BankA, BankB})
		for (INT i = 0; i < BANK_SPEAKERS; ++i)
			if (Bank[i]) Level->FarMoveActor(Bank[i], Location + FVector(Corners[i][0], Corners[i][1], 0.f), 0, 1);
}

void AESurroundAmbience::FindNearestPortal()
{
	AActor* Best = nullptr;
	FLOAT BestDistance = 0.f;
	auto Try = [&](AActor* Candidate, const FVector& Point)
	{
		const FLOAT D = (Point - Location).Size();
		// The strict comparison keeps the earlier candidate on a tie, so a door wins over a
		// splitter at equal distance.
		if (!Best || D < BestDistance) Best = Candidate, BestDistance = D;
	};
	for (INT i = 0; i < Doors.Num(); ++i)
	{
		FAmbienceDoor Door;
		if (appAmbienceDoor(Doors(i), Door)) Try(Doors(i), Door.Point);
	}
	for (INT i = 0; i < Splitters.Num(); ++i)
		if (Splitters(i)) Try(Splitters(i), Splitters(i)->Location);
	// Both are cleared first, so at most one of them is set afterwards.
	NearestDoor = NearestSplitter = nullptr;
	if (!Best) return;
	FAmbienceDoor Door;
	if (appAmbienceDoor(Best, Door)) NearestDoor = Best;
	else if (Cast<AEAmbianceSplitter>(Best)) NearestSplitter = Best;
}

const FAmbiencePortal* AESurroundAmbience::NearestPortal() const
{
	FAmbienceDoor Door;
	if (NearestDoor && appAmbienceDoor(NearestDoor, Door)) return Door.Portal;
	const AEAmbianceSplitter* Splitter = Cast<AEAmbianceSplitter>(NearestSplitter);
	return Splitter ? &Splitter->Portal : nullptr;
}

void AESurroundAmbience::RequestMusicLink(FLOAT Target, UBOOL On)
{
	if (!GAudioSubsystem) return;
	const FAmbiencePortal* Portal = NearestPortal();
	// The times come from side 0, whichever side the listener is on; without a portal both are 0.
	const FLOAT Rise = Portal ? Portal->Sides[0].FadeInTime : 0.f;
	const FLOAT Fall = Portal ? Portal->Sides[0].FadeOutTime : 0.f;
	GAudioSubsystem->GetMusicLinkRamp().Request(MusicLinkValue, Target, On, appFrameSeconds(), Rise, Fall);
}

void AESurroundAmbience::MarkFacingSpeakers(const FAmbiencePortal& Portal, const FVector& PortalPoint)
{
	FVector Behind = PortalPoint;
	const AActor* ZoneActor = Region.Zone;
	const FLOAT Here = ZoneActor ? Component(ZoneActor->Location, Portal.Axis) : 0.f;
	FLOAT& Along = Component(Behind, Portal.Axis);
	// The point is pushed through the portal, away from the zone actor. With the zone at X 0 and
	// the portal at X 1000 it lands at 2500; with the zone at 3000 it lands at -500.
	Along += Here > Along ? -FACING_REACH : FACING_REACH;
	FLOAT Distance[BANK_SPEAKERS];
	for (INT i = 0; i < BANK_SPEAKERS; ++i)
	{
		Distance[i] = BankA[i] ? std::min((BankA[i]->Location - Behind).Size(), SPEAKER_FAR_AWAY) : SPEAKER_FAR_AWAY;
		// Last frame's marks are cleared before new ones are set. Only bank A carries the mark,
		// and CrossfadeAtPortal reads it for both speakers of a pair.
		if (BankA[i]) BankA[i]->SpeakerFlags &= ~SPF_FacesPortal;
	}
	INT First = -1;
	for (INT i = 0; i < BANK_SPEAKERS; ++i)
		if (BankA[i] && (First < 0 || Distance[i] < Distance[First])) First = i;
	if (First < 0) return;
	BankA[First]->SpeakerFlags |= SPF_FacesPortal;
	INT Second = -1;
	// The second nearest must be a real speaker within the cap, so a rig with missing speakers may
	// mark just one.
	for (INT i = 0; i < BANK_SPEAKERS; ++i)
		if (i != First && BankA[i] && Distance[i] < SPEAKER_FAR_AWAY && (Second < 0 || Distance[i] < Distance[Second])) Second = i;
	if (Second >= 0) BankA[Second]->SpeakerFlags |= SPF_FacesPortal;
}

// Returns 0 when no portal applies, which tells RunRig to play the listener's zone plainly. On
// success it has set both speakers of each complete pair for this frame.
UBOOL AESurroundAmbience::CrossfadeAtPortal()
{
	FNearPortal Near;
	if (NearestDoor)
	{
		FAmbienceDoor Door;
		if (!appAmbienceDoor(NearestDoor, Door) || !Door.Portal) return 0;
		Near.Portal = Door.Portal;
		Near.Point = Door.Point;
		Near.Openness = Door.Openness;
		Near.bDoor = 1;
	}
	else if (const AEAmbianceSplitter* Splitter = Cast<AEAmbianceSplitter>(NearestSplitter))
	{
		Near.Portal = &Splitter->Portal;
		Near.Point = Splitter->Location;
		Near.Openness = SplitterOpenness(Splitter);
	}
	if (!Near.Portal) return 0;
	const FAmbiencePortal& Portal = *Near.Portal;
	// Side 0 wins if the zone is listed on both sides; a zone on neither side means this portal
	// does not concern the listener.
	INT Side = IsListenerZone(Portal.Sides[0].Zones) ? 0 : IsListenerZone(Portal.Sides[1].Zones) ? 1 : -1;
	if (Side < 0) return 0;
	const FAmbiencePortalSide& This = Portal.Sides[Side];
	const FAmbiencePortalSide& Other = Portal.Sides[1 - Side];
	// These settings are copied before the distance test, so they also shape the fades
	// PlayListenerZone makes when the portal is out of range.
	Fades.FadeInTime = This.FadeInTime;
	Fades.FadeOutTime = This.FadeOutTime;
	Fades.FadeInCurve = This.FadeInCurve;
	Fades.FadeOutCurve = This.FadeOutCurve;
	VolumeOffsets[0] = This.VolumeOffsets[0];
	VolumeOffsets[1] = This.VolumeOffsets[1];
	OpennessFactor = Portal.OpennessFactor;
	MusicLinked = Portal.MusicLinked;
	AActor* ThisZone = This.Zones.Num() ? This.Zones(0) : nullptr;
	AActor* TargetZone = Other.Zones.Num() ? Other.Zones(0) : nullptr;
	const FLOAT Distance = (Near.Point - Location).Size();
	// Passing this test means FadeDistance is above 0, so the division below is sound and T stays
	// from 0 up to, but not including, 1.
	if (!TargetZone || !(Distance < This.FadeDistance)) return 0;

	CurrentZone = ThisZone;
	// After a crossing, the bank that was playing the far zone becomes the active one, so its
	// sound carries on instead of restarting. Only slot 0 is compared: zones sharing that sound
	// keep their bank.
	if (StartedZone && StartedZone != ThisZone && ZoneSound(StartedZone, 0) != ZoneSound(ThisZone, 0))
	{
		AmbienceFlags ^= SAF_BankAActive;
		for (INT i = 0; i < PAIRS; ++i)
			if (AESpeaker* S = ActiveSpeaker(i)) S->FadeTo(ZoneSound(ThisZone, i), BaseVolume(ThisZone), 0);
	}
	// T is 0 at the portal and nears 1 at the edge of the fade range.
	const FLOAT T = Distance / This.FadeDistance;
	const FLOAT Open = Near.Openness * Portal.OpennessFactor;
	const FLOAT Current = BaseVolume(CurrentZone), Target = BaseVolume(TargetZone);
	// With T 0.5, offset -20, target -4 and openness 2 this gives -10 - 4 + 2 = -12; the offset
	// vanishes at the portal itself.
	OtherSideVolume = T * VolumeOffsets[0] + Target + Open;
	// Blending moves one sound's volume towards the neighbour's. From -10 towards -2 at T 0.25
	// with Open 0 it gives -10 + 0.75 * 8 = -4, while a vertical portal goes half as far, to -7.
	if (Portal.bBlend)
		ThisSideVolume = Portal.Axis == APA_Vertical ? Current + (1.f - T) * (Target - Current) * 0.5f + Open * (1.f - T)
			: Current + Open * (1.f - T) + (1.f - T) * (Target - Current);
	else
		ThisSideVolume = Current + (1.f - T) * VolumeOffsets[1];
	// A closed door at T 0.5 asks for 0.5, and one open by 0.8 asks for 1.3, capped at 1. A
	// splitter's openness is left out.
	if (MusicLinked) RequestMusicLink(std::min((Near.bDoor ? Near.Openness : 0.f) + T, 1.f), 1);
	MarkFacingSpeakers(Portal, Near.Point);

	for (INT i = 0; i < PAIRS; ++i)
	{
		AESpeaker* Active = ActiveSpeaker(i);
		AESpeaker* Idle = OtherSpeaker(i);
		if (!Active || !Idle) continue;
		// A vertical portal has no facing side, so all pairs take part.
		const UBOOL Facing = Portal.Axis == APA_Vertical || (BankA[i] && (BankA[i]->SpeakerFlags & SPF_FacesPortal));
		if (Facing)
		{
			Active->FadeTo(ZoneSound(CurrentZone, i), ThisSideVolume, 0);
			if (Portal.bBlend) Idle->StopAmbience();
			else Idle->FadeTo(ZoneSound(TargetZone, i), OtherSideVolume, 0);
			if (MusicLinked)
				for (AESpeaker* S : {Active, Idle}) S->SetMusicValue(MusicLinkValue), S->SetMusicLink(1, 1);
		}
		else
		{
			Active->FadeTo(ZoneSound(CurrentZone, i), Current, 1);
			Idle->StopAmbience();
			if (MusicLinked)
				for (AESpeaker* S : {Active, Idle}) S->SetMusicLink(0, 1);
		}
	}
	// Recorded only on frames that crossfade, so it still names the last portal-side zone when the
	// next portal comes into range.
	StartedZone = CurrentZone;
	return 1;
}

void AESurroundAmbience::PlayListenerZone()
{
	CurrentZone = Region.Zone;
	for (INT i = 0; i < PAIRS; ++i)
	{
		// The active bank stays in charge away from portals, so leaving the fade range does not
		// restart its sound.
		if (AESpeaker* S = ActiveSpeaker(i)) S->FadeTo(ZoneSound(CurrentZone, i), BaseVolume(CurrentZone), 1);
		if (AESpeaker* S = OtherSpeaker(i)) S->StopAmbience();
	}
	if (!MusicLinked) return;
	RequestMusicLink(0.f, 0);
	// The unforced switch-off keeps a speaker linked until its value has fallen to 0, so this runs
	// each frame while the ramp comes down.
	for (AESpeaker** Bank : {BankA, BankB})
		for (INT i = 0; i < BANK_SPEAKERS; ++i)
			if (Bank[i]) Bank[i]->SetMusicValue(MusicLinkValue), Bank[i]->SetMusicLink(0, 0);
}

void AESurroundAmbience::RunRig()
{
	UBOOL Bound = (AmbienceFlags & SAF_Started) != 0;
	if (!Bound && Owner) Bound = BindOwner();
	if (!Bound)
	{
		// Until a pawn is bound, bank A plays the zone the rig itself stands in.
		for (INT i = 0; i < BANK_SPEAKERS; ++i)
		{
			if (BankA[i]) BankA[i]->FadeTo(ZoneSound(Region.Zone, i), BaseVolume(Region.Zone), 1);
			if (BankB[i]) BankB[i]->StopAmbience();
		}
		return;
	}
	// The order matters: speaker corners and portal distances are measured from the rig's
	// location, so it must reach the listener first, and the crossfade needs the portal just
	// found.
	FollowListener();
	PlaceSpeakers();
	FindNearestPortal();
	if (!CrossfadeAtPortal()) PlayListenerZone();
}
