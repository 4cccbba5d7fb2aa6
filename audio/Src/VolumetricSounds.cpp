/*
 * Turns sound volumes placed in a level into volumetric sound objects, scaling brush geometry from
 * world units to metres. Each listed volume has a heap-allocated description that holds the
 * creation data, the arrays it points into and the centre, rotation and zone the host callbacks
 * read. CreateVolumetricSoundObjects restarts the propagation side and builds the descriptions.
 * UpdateVolumetricObjects then creates a volume's object when a listener enters one of its zones
 * and destroys it when none is left there. A description has to outlive its object, because its
 * address is the object's host handle.
 */
#include "audio/VolumetricSounds.h"

#include "audio/AuroAudioSubsystem.h"
#include "audio/EMusic.h"
#include "core/Base/CoreGlobals.h"
#include "core/Math/Coords.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/Pawn.h"
#include "engine/World/Model.h"
#include "engine/World/Poly.h"
#include "engine/World/Polys.h"
#include "game/Volumes/ESoundVolume.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Multiplies a length in world units into metres: 250 units become 2.5.
	constexpr FLOAT Metres = 0.01f;
	constexpr DOUBLE Pi = 3.14159265358979323846;

	// Visits polygon by polygon, so a corner shared by three faces is visited three times; callers
	// that average or count vertices get that weighting. World selects world space, otherwise
	// vertices come in the brush's own frame. A volume without brush polygons visits nothing.
	template <class F> void ForEachBrushVertex(AESoundVolume* Volume, UBOOL World, F&& Visit)
	{
		if (!Volume->Brush || !Volume->Brush->Polygons) return;
		// The brush frame in the form TransformPointBy takes a point out of.
		const FCoords ToWorld = Volume->GetLocalToWorldCoords().Inverse();
		const TArray<FPoly>& Polys = Volume->Brush->Polygons->List;
		for (INT p = 0; p < Polys.Num(); ++p)
		{
			// The clamp keeps the inner loop within FPOLY_MAX_VERTICES whatever count the polygon
			// carries.
			const INT Count = std::clamp<INT>(Polys(p).VertexCount, 0, FPOLY_MAX_VERTICES);
			for (INT v = 0; v < Count; ++v) Visit(World ? Polys(p).Vertices[v].TransformPointBy(ToWorld) : Polys(p).Vertices[v]);
		}
	}

	// A box fills all three sizes; any other shape fills only the first with its radius and leaves
	// the rest zero.
	SNDVolumetricRange Range(UBOOL Box, const FLOAT* BoxSizes, FLOAT Radius)
	{
		SNDVolumetricRange R = {};
		if (Box)
			for (int i = 0; i < 3; ++i) R.Size[i] = BoxSizes[i] * Metres;
		else
			R.Size[0] = Radius * Metres;
		return R;
	}

	uint32_t EditorIdOf(UObject* Reference)
	{
		const USound* Sound = Cast<USound>(Reference);
		// A null reference or one that is not a USound yields -1, which becomes 0xFFFFFFFF in the
		// unsigned id.
		return static_cast<uint32_t>(Sound ? Sound->EditorId : -1);
	}

	// Writes four footprint corners as x, y pairs in metres relative to the volume's centre, and
	// sets StoredRotation, which the description copies afterwards.
	void BoxPoints(AESoundVolume* Volume, FVolumetricSoundDescription& D)
	{
		std::vector<FVector> World;
		ForEachBrushVertex(Volume, 1, [&](const FVector& V) { World.push_back(V); });
		// With fewer than two vertices there is no edge to measure, so no points are added and
		// StoredRotation keeps its value.
		if (World.size() < 2) return;
		const FVector Centre = appVolumeCentre(Volume);
		FVector Edge = World[1] - World[0];
		const FLOAT Length = Edge.Size();
		// A zero-length edge stays the zero vector, which avoids dividing by zero and lands in the
		// aligned case below through X == 0.
		if (Length > 0.f) Edge = Edge * (1.f / Length);
		FLOAT MinX = World[0].X, MaxX = MinX, MinY = World[0].Y, MaxY = MinY;
		const UBOOL Aligned = Edge.X == 1.f || Edge.X == -1.f || Edge.X == 0.f;
		if (Aligned)
		{
			Volume->StoredRotation = 0.f;
			for (const FVector& V : World)
				MinX = std::min(MinX, V.X), MaxX = std::max(MaxX, V.X), MinY = std::min(MinY, V.Y), MaxY = std::max(MaxY, V.Y);
			// With X running from 100 to 300 and a centre of 200, the corners lie at -1 and 1
			// metre.
			const FLOAT Corners[4][2] = {{MinX, MinY}, {MaxX, MinY}, {MaxX, MaxY}, {MinX, MaxY}};
			for (const auto& C : Corners)
				D.Points.push_back((C[0] - Centre.X) * Metres), D.Points.push_back((C[1] - Centre.Y) * Metres);
			return;
		}
		DOUBLE Angle = std::acos(std::clamp(static_cast<DOUBLE>(Edge.X), -1.0, 1.0));
		// acos only covers 0 to Pi, so an edge pointing towards negative Y takes the other half of
		// the circle. For (0.6, -0.8), acos gives about 0.927 and the stored angle is about 5.356.
		if (Edge.Y < 0.f) Angle = 2.0 * Pi - Angle;
		Volume->StoredRotation = static_cast<FLOAT>(Angle);
		// The half-extents of the unturned brush: the sound engine turns the footprint by the stored rotation.
		std::vector<FVector> Local;
		ForEachBrushVertex(Volume, 0, [&](const FVector& V) { Local.push_back(V); });
		// Both walks visit the same vertices, so Local has at least two entries here and index 0
		// exists.
		MinX = MaxX = Local[0].X, MinY = MaxY = Local[0].Y;
		for (const FVector& V : Local)
			MinX = std::min(MinX, V.X), MaxX = std::max(MaxX, V.X), MinY = std::min(MinY, V.Y), MaxY = std::max(MaxY, V.Y);
		// 0.005 is the half and the metre scale in one step: a width of 400 units gives a
		// half-width of 2 metres.
		const FLOAT HalfWidth = (MaxX - MinX) * 0.005f, HalfDepth = (MaxY - MinY) * 0.005f;
		const FLOAT Corners[4][2] = {{-HalfWidth, -HalfDepth}, {HalfWidth, -HalfDepth}, {HalfWidth, HalfDepth}, {-HalfWidth, HalfDepth}};
		for (const auto& C : Corners) D.Points.push_back(C[0]), D.Points.push_back(C[1]);
	}

	// Round the volume's centre, in its own frame as the box's corners are: the
	// sound engine places the footprint at the centre it asks for.
	void CylinderPoints(AESoundVolume* Volume, FVolumetricSoundDescription& D)
	{
		// NaN and infinity count as zero points, and fractions round down. Clamping happens while
		// the value is still a float, because converting one outside INT's range is undefined.
		const FLOAT Wanted = std::isfinite(Volume->CylinderPointCount) ? std::floor(Volume->CylinderPointCount) : 0.f;
		const INT N = static_cast<INT>(std::clamp(Wanted, 0.f, static_cast<FLOAT>(MAX_VOLUMETRIC_CYLINDER_POINTS)));
		for (INT k = 0; k < N; ++k)
		{
			// The ring starts on positive Y and turns towards positive X: four points at radius
			// 500 are (0, 5), (5, 0), (0, -5) and (-5, 0) in metres.
			const DOUBLE Turn = 2.0 * Pi * k / N;
			D.Points.push_back(static_cast<FLOAT>(std::sin(Turn) * Volume->CylinderRadius) * Metres);
			D.Points.push_back(static_cast<FLOAT>(std::cos(Turn) * Volume->CylinderRadius) * Metres);
		}
	}

	// The sound engine's threads ask these of a description, never of the volume.
	FVolumetricSoundDescription* DescriptionOf(intptr_t Host) { return reinterpret_cast<FVolumetricSoundDescription*>(Host); }
	// Gives two perpendicular unit axes in the horizontal plane. At rotation 0 Second is +X and
	// First is +Y; both turn together with the description's rotation.
	void HostFrame(intptr_t Host, float* First, float* Second)
	{
		const float R = DescriptionOf(Host)->Rotation;
		Second[0] = std::cos(R), Second[1] = std::sin(R), Second[2] = 0.f;
		First[0] = -std::sin(R), First[1] = std::cos(R), First[2] = 0.f;
	}
	void HostPosition(intptr_t Host, float* Out)
	{
		const FVolumetricSoundDescription* D = DescriptionOf(Host);
		Out[0] = D->Centre[0], Out[1] = D->Centre[1], Out[2] = D->Centre[2];
	}
	void HostVelocity(intptr_t, float* Out) { Out[0] = Out[1] = Out[2] = 0.f; }
	void HostFactors(intptr_t, float* PitchPanVolume) { PitchPanVolume[0] = PitchPanVolume[1] = PitchPanVolume[2] = 1.f; }
	int32_t HostNoValue(intptr_t, int32_t) { return 0; }
	int32_t HostNoLayer(intptr_t, int32_t, int32_t) { return 0; }
	int32_t HostNoMicro(intptr_t) { return 0; }
	SNDZone* HostZone(intptr_t Host) { return DescriptionOf(Host)->Zone; }
	// A virtual position, when there is one, takes the place of the stored one.
	void HostPlace(const float* Stored, SNDZone*, const float* Virtual, float* Out)
	{
		const float* From = Virtual ? Virtual : Stored;
		Out[0] = From[0], Out[1] = From[1], Out[2] = From[2];
	}
	void HostStore(float* Stored, const float* Position) { Stored[0] = Position[0], Stored[1] = Position[1], Stored[2] = Position[2]; }
	void ListenerPosition(float* Out)
	{
		// Without an audio subsystem the listener is a default-constructed place.
		const FSoundListenerPlace L = GAudioSubsystem ? GAudioSubsystem->GetSources().GetListener() : FSoundListenerPlace();
		Out[0] = L.Position[0], Out[1] = L.Position[1], Out[2] = L.Position[2];
	}

	// True if any non-null zone of the volume holds a listener. A volume that lists no zones is
	// therefore never heard.
	UBOOL InListenerZone(const AESoundVolume* Volume, const std::vector<UObject*>& ListenerZones)
	{
		for (INT i = 0; i < Volume->SoundZones.Num(); ++i)
			if (Volume->SoundZones(i) && std::find(ListenerZones.begin(), ListenerZones.end(), Volume->SoundZones(i)) != ListenerZones.end())
				return 1;
		return 0;
	}

	// Needs a live object; UpdateVolumetricObjects calls it only after its APSP_NO_VOLUMETRIC
	// check.
	void PushRepeat(const AESoundVolume* Volume)
	{
		const SNDVolumetricEmission E = {Volume->RepeatSound, Volume->RepeatPeriod, Volume->RepeatSmoothing};
		APSP_bSetVolumetricEmission(Volume->VolumetricObject, &E);
	}
}

FVector appVolumeCentre(AESoundVolume* Volume)
{
	// The zero vector marks a centre not computed yet, so one that really lies at the origin is
	// worked out on each call. In the editor the cache is always refreshed.
	if (Volume->CachedCentre == FVector(0.f, 0.f, 0.f) || GIsEditor)
	{
		FVector Sum(0.f, 0.f, 0.f);
		INT Count = 0;
		ForEachBrushVertex(Volume, 1, [&](const FVector& V) { Sum = Sum + V, ++Count; });
		Volume->CachedCentre = Count ? Sum * (1.f / static_cast<FLOAT>(Count)) : Volume->Location;
	}
	return Volume->CachedCentre;
}

// Measures Z in the brush's own frame. The first vertex sets both limits, so a brush from 100 to
// 300 gives 200 and not 300; no vertices give 0.
FLOAT appVolumeHeight(AESoundVolume* Volume)
{
	FLOAT Low = 0.f, High = 0.f;
	UBOOL Any = 0;
	ForEachBrushVertex(Volume, 0, [&](const FVector& V) {
		Low = Any ? std::min(Low, V.Z) : V.Z, High = Any ? std::max(High, V.Z) : V.Z, Any = 1;
	});
	Volume->CachedHeight = High - Low;
	return Volume->CachedHeight;
}

// Returns a description the caller owns, or null without a volume or brush. The footprint is built
// first because BoxPoints sets the StoredRotation read near the end.
FVolumetricSoundDescription* appBuildVolumetricDescription(AESoundVolume* Volume)
{
	if (!Volume || !Volume->Brush) return nullptr;
	auto* D = new FVolumetricSoundDescription;
	const UBOOL Box = Volume->AttenuationShape == SVS_Box;
	if (Box)
		BoxPoints(Volume, *D);
	else
		CylinderPoints(Volume, *D);
	SNDVolumetricCreation& C = D->Creation;
	C.PointCount = static_cast<int32_t>(D->Points.size() / 2);
	// Creation borrows the vector's storage, so Points must not grow after this.
	C.Points = D->Points.empty() ? nullptr : D->Points.data();
	C.Height = appVolumeHeight(Volume) * Metres;
	C.Shape = Box ? SND_VOLUMETRIC_BOX : SND_VOLUMETRIC_SPHERE;
	C.RingOuter = Range(Box, Volume->RingOuterBox, Volume->RingOuterRadius);
	C.RingOutVolume = Volume->RingOutVolume;
	C.RingOutFade = Volume->RingOutFade;
	C.RingInner = Range(Box, Volume->RingInnerBox, Volume->RingInnerRadius);
	C.RingPlay[0] = Volume->RingPlay[0], C.RingPlay[1] = Volume->RingPlay[1];
	C.RingRadius = Volume->RingDistance * Metres;
	C.Spread = Volume->ReduceAngle();
	for (INT i = 0; i < Volume->RingSounds.Num(); ++i) D->Sounds.push_back(EditorIdOf(Volume->RingSounds(i)));
	C.RingCount = static_cast<int32_t>(D->Sounds.size());
	// Taken only after the loop has finished, since push_back can move the array.
	C.RingEvents = D->Sounds.empty() ? nullptr : D->Sounds.data();
	C.ScatterOuter = Range(Box, Volume->ScatterOuterBox, Volume->ScatterOuterRadius);
	C.ScatterOutVolume = Volume->RingOutVolume;
	C.ScatterOutFade = Volume->RingOutFade;
	C.ScatterInner = Range(Box, Volume->ScatterInnerBox, Volume->ScatterInnerRadius);
	C.Kept[0] = Volume->RingPlay[0], C.Kept[1] = Volume->RingPlay[1];
	C.ScatterMin = Volume->ScatterMinDistance * Metres;
	C.ScatterMax = Volume->ScatterMaxDistance * Metres;
	C.ScatterEvent = EditorIdOf(Volume->ScatterSound);
	C.ScatterMaxLive = Volume->RepeatSound;
	C.ScatterRate = Volume->RepeatPeriod;
	C.Smoothing = Volume->RepeatSmoothing;
	C.Propagated = Volume->bPropagatedSound ? 1 : 0;
	const FVector Centre = appVolumeCentre(Volume);
	D->Centre[0] = Centre.X * Metres, D->Centre[1] = Centre.Y * Metres, D->Centre[2] = Centre.Z * Metres;
	D->Rotation = Volume->StoredRotation;
	return D;
}

void UAuroAudioSubsystem::FreeVolumetricObjects()
{
	for (AESoundVolume* V : VolumetricObjects)
	{
		// The object goes before its description, which it was created with as host.
		if (V->VolumetricObject != APSP_NO_VOLUMETRIC) APSP_vDestroyVolumetricSoundObject(V->VolumetricObject);
		delete V->VolumetricDescription;
		V->VolumetricDescription = nullptr;
		V->VolumetricObject = APSP_NO_VOLUMETRIC;
	}
	VolumetricObjects.clear();
}

void UAuroAudioSubsystem::CreateVolumetricSoundObjects()
{
	APSP_vDestroyAllVolumetricSoundObjects();
	SNDVolumetricInit Init = {};
	Init.Propagated = APSP_bIsPropagationUp() ? 1 : 0;
	Init.Listener = ListenerPosition;
	Init.Host = {HostFrame, HostPosition, HostVelocity, HostFactors, HostNoValue, HostNoLayer, HostNoMicro, nullptr, HostZone, HostPlace, HostStore};
	Init.VolumeLine = AmbientLine;
	APSP_bInitSoundPropagation(&Init);
	// The restart destroyed every object already: only the descriptions go.
	for (AESoundVolume* V : VolumetricObjects)
	{
		delete V->VolumetricDescription;
		V->VolumetricDescription = nullptr;
		V->VolumetricObject = APSP_NO_VOLUMETRIC;
	}
	VolumetricObjects.clear();
	// The list is already empty here, so without a level nothing is left for the update to touch.
	if (!PlayerController || !PlayerController->Level) return;
	ULevel* Level = PlayerController->Level;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AESoundVolume* V = Cast<AESoundVolume>(Level->Actors(i));
		// Brush is checked here because the description is dereferenced below without a null test.
		if (!V || V->IsPendingDelete() || !V->IsVolumetric() || !V->Brush) continue;
		V->VolumetricDescription = appBuildVolumetricDescription(V);
		// No object is made yet; the update creates it once a listener is in one of the volume's
		// zones.
		V->VolumetricObject = APSP_NO_VOLUMETRIC;
		V->VolumetricDescription->Zone = GetPropagationZone(V->Region.Zone ? V->Region.Zone : static_cast<AActor*>(LevelInfo), V);
		VolumetricObjects.push_back(V);
	}
}

void UAuroAudioSubsystem::UpdateVolumetricObjects()
{
	// While paused or in the editor, objects stay exactly as they were.
	if (GIsEditor || (PlayerController && (PlayerController->StateFlags & PSF_Paused))) return;
	std::vector<UObject*> ListenerZones;
	const std::vector<APlayerController*> Players = LevelPlayers();
	// At most the first two players count as listeners, each only with a pawn that is in a zone.
	for (size_t i = 0; i < Players.size() && i < 2; ++i)
		if (Players[i]->Pawn && Players[i]->Pawn->Region.Zone) ListenerZones.push_back(Players[i]->Pawn->Region.Zone);
	AEMusic* Music = appLevelMusicActor(LevelInfo);
	const UBOOL Fight = Music && Music->IsInState(FName(TEXT("s_FightA")));
	for (AESoundVolume* V : VolumetricObjects)
	{
		const UBOOL Heard = InListenerZone(V, ListenerZones);
		if (V->VolumetricObject == APSP_NO_VOLUMETRIC)
		{
			if (Heard && V->VolumetricDescription)
				V->VolumetricObject = APSP_hCreateVolumetricSoundObject(&V->VolumetricDescription->Creation, reinterpret_cast<intptr_t>(V->VolumetricDescription));
			// A change flag raised while there is no object stays set until an update finds one.
			continue;
		}
		if (!Heard)
		{
			APSP_vDestroyVolumetricSoundObject(V->VolumetricObject);
			V->VolumetricObject = APSP_NO_VOLUMETRIC;
			continue;
		}
		if (V->ChangeFlags & SVC_RepeatChanged)
		{
			PushRepeat(V);
			V->ChangeFlags &= ~SVC_RepeatChanged;
		}
		// Entering the fight state saves the value and pushes 0 once; later updates see 0 and skip
		// this. A RepeatSound of 3 is saved as 3, silenced, then pushed again as 3 when the fight
		// ends.
		if (Fight && V->RepeatSound != 0)
		{
			V->SavedRepeatSound = V->RepeatSound;
			V->RepeatSound = 0;
			PushRepeat(V);
		}
		else if (!Fight && V->RepeatSound == 0 && V->SavedRepeatSound != 0)
		{
			V->RepeatSound = V->SavedRepeatSound;
			PushRepeat(V);
		}
	}
	if (!VolumetricObjects.empty()) APSP_vUpdateVolumetricSoundObjects();
}
