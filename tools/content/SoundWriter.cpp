// Waveforms are made here from fixed formulas and a seeded generator, so the
// files have the same bytes on every run.
#include "SoundWriter.h"
#include "ContentTool.h"
#include "MapContactSynth.h"

#include "sound/SndBankWriter.h"
#include "sound/SndVorbisWriter.h"

#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/FileManager.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/SmallActors.h"
#include "engine/World/Model.h"
#include "engine/World/Poly.h"
#include "engine/World/Polys.h"
#include "game/Volumes/ESoundVolume.h"
#include "game/Zones/EZoneInfo.h"
#include "MapLayout.h"
#include "MapOcclusion.h"
#include "MapWriter.h"
#include "MapScriptClasses.h"
#include "audio/MusicScript.h"
#include "audio/SurroundAmbience.h"
#include "engine/Level/ActorFlags.h"


#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr uint32_t Rate = 22050;

// A small generator of our own: the noise must not depend on the C library.
struct FNoise
{
	uint32_t State;
	double Next()
	{
		State = State * 1664525u + 1013904223u;
		return static_cast<double>(State >> 8) / 8388608.0 - 1.0;
	}
};

int16_t Clip(double V) { return static_cast<int16_t>(std::lround(V < -32767 ? -32767 : (V > 32767 ? 32767 : V))); }

// The last frames of a loop fade into the first ones, so that it loops without a click.
void BlendLoop(SndWriterSample& S)
{
	const size_t Blend = Rate / 50;
	for (size_t i = 0; i < Blend; ++i)
	{
		const double W = static_cast<double>(i) / Blend;
		int16_t& Tail = S.Frames[S.Frames.size() - Blend + i];
		Tail = Clip(Tail * (1.0 - W) + S.Frames[i] * W);
	}
}

// A soft scuff: low-passed noise under a fast attack and a short decay; the
// seed, the filter and the decay make each of the steps the footstep picks from.
SndWriterSample Footstep(uint32_t Seed, double Filter, double Decay)
{
	SndWriterSample S{Rate, 1, 0, std::vector<int16_t>(Rate * 12 / 100)};
	FNoise N{Seed};
	double Low = 0;
	for (size_t i = 0; i < S.Frames.size(); ++i)
	{
		const double T = static_cast<double>(i) / Rate;
		Low += (N.Next() - Low) * Filter;
		const double Envelope = (T < 0.004 ? T / 0.004 : 1.0) * std::exp(-T / Decay);
		S.Frames[i] = Clip(26000.0 * Envelope * Low);
	}
	return S;
}

// Two alternating tones, 0.15 s each, twice.
SndWriterSample Alert()
{
	SndWriterSample S{Rate, 1, 0, std::vector<int16_t>(Rate * 6 / 10)};
	for (size_t i = 0; i < S.Frames.size(); ++i)
	{
		const double T = static_cast<double>(i) / Rate;
		const double Frequency = (static_cast<int>(T / 0.15) % 2) ? 660.0 : 880.0;
		const double Edge = std::fmod(T, 0.15);
		const double Envelope = std::fmin(1.0, std::fmin(Edge, 0.15 - Edge) / 0.005);
		S.Frames[i] = Clip(14000.0 * Envelope * std::sin(2.0 * std::numbers::pi * Frequency * T));
	}
	return S;
}

// Two seconds of quiet wind: slowly swelling band-limited noise that loops
// without a click (the swell is a whole number of periods long).
SndWriterSample Ambience()
{
	// Heard from one place in room B, the renderer plays it itself, so the
	// device places it and takes its occlusion.
	SndWriterSample S{Rate, 1, 1, std::vector<int16_t>(Rate * 2), 0};
	FNoise N{0xA11B};
	double Low = 0, Lower = 0;
	for (size_t i = 0; i < S.Frames.size(); ++i)
	{
		const double T = static_cast<double>(i) / Rate;
		Low += (N.Next() - Low) * 0.05;
		Lower += (Low - Lower) * 0.05;
		const double Swell = 0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * T / 2.0);
		S.Frames[i] = Clip(30000.0 * Swell * Lower);
	}
	BlendLoop(S);
	return S;
}

// Two seconds of looping noise for a zone's ambience: band-limited by two
// one-pole filters, swelling Swells times over the loop, so every speaker of
// the surround rig hears a steady bed rather than a pulse.
SndWriterSample ZoneNoise(uint32_t Seed, double Low, double High, double Level, int Swells)
{
	SndWriterSample S{Rate, 1, 1, std::vector<int16_t>(Rate * 2)};
	FNoise N{Seed};
	double Smooth = 0, Smoother = 0;
	for (size_t i = 0; i < S.Frames.size(); ++i)
	{
		const double T = static_cast<double>(i) / Rate;
		Smooth += (N.Next() - Smooth) * High;
		Smoother += (Smooth - Smoother) * Low;
		const double Swell = 0.7 + 0.3 * std::sin(2.0 * std::numbers::pi * Swells * T / 2.0);
		// High-passed by taking the slower filter away when the two cut-offs are close.
		S.Frames[i] = Clip(Level * Swell * (Low < High ? Smooth - Smoother : Smoother));
	}
	BlendLoop(S);
	return S;
}

// Room B's hum: a mains-like 60 Hz tone with two overtones, a whole number of
// periods in the two-second loop, so it loops without a click.
SndWriterSample ZoneHum()
{
	SndWriterSample S{Rate, 1, 1, std::vector<int16_t>(Rate * 2)};
	for (size_t i = 0; i < S.Frames.size(); ++i)
	{
		const double T = static_cast<double>(i) / Rate;
		const double W = 2.0 * std::numbers::pi * 60.0 * T;
		const double Beat = 0.85 + 0.15 * std::sin(2.0 * std::numbers::pi * T);
		S.Frames[i] = Clip(Beat * (5000.0 * std::sin(W) + 2200.0 * std::sin(2.0 * W) + 900.0 * std::sin(3.0 * W)));
	}
	return S;
}

// Room B's drips: three short falling pings at fixed places in the loop, soft
// and swelling in over 20 ms, so that they never sound like a footstep.
SndWriterSample ZoneDrips()
{
	SndWriterSample S{Rate, 1, 1, std::vector<int16_t>(Rate * 2)};
	const struct
	{
		double At, Pitch;
	} Drops[] = {{0.21, 1850.0}, {0.93, 1500.0}, {1.47, 2100.0}};
	for (const auto& D : Drops)
	{
		double Phase = 0;
		for (size_t i = static_cast<size_t>(D.At * Rate); i < S.Frames.size(); ++i)
		{
			const double Since = static_cast<double>(i) / Rate - D.At;
			if (Since > 0.12) break;
			Phase += 2.0 * std::numbers::pi * D.Pitch * (1.0 - 1.5 * Since) / Rate;
			const double Envelope = (Since < 0.02 ? Since / 0.02 : 1.0) * std::exp(-Since / 0.025);
			S.Frames[i] = Clip(S.Frames[i] + 1500.0 * Envelope * std::sin(Phase));
		}
	}
	return S;
}

// A short interface blip: a tone gliding from one pitch to another under a
// 2 ms attack and an exponential decay, quiet beside the game's own sounds.
SndWriterSample Blip(double Seconds, double From, double To, double Decay)
{
	SndWriterSample S{Rate, 1, 0, std::vector<int16_t>(static_cast<size_t>(Rate * Seconds))};
	double Phase = 0;
	for (size_t i = 0; i < S.Frames.size(); ++i)
	{
		const double T = static_cast<double>(i) / Rate;
		Phase += 2.0 * std::numbers::pi * (From + (To - From) * T / Seconds) / Rate;
		const double Envelope = (T < 0.002 ? T / 0.002 : 1.0) * std::exp(-T / Decay);
		S.Frames[i] = Clip(9000.0 * Envelope * std::sin(Phase));
	}
	return S;
}

// Four seconds of a soft chord over its root an octave down, swelling once,
// its edges eased so that the parts of the theme follow without a click.
SndWriterSample MusicPart(const std::vector<double>& Chord, double Root)
{
	SndWriterSample S{Rate, 1, 0, std::vector<int16_t>(Rate * 4)};
	const double Seconds = 4.0, Edge = 0.05;
	for (size_t i = 0; i < S.Frames.size(); ++i)
	{
		const double T = static_cast<double>(i) / Rate;
		double V = 1800.0 * std::sin(2.0 * std::numbers::pi * Root * T);
		for (double F : Chord)
			V += 1100.0 * std::sin(2.0 * std::numbers::pi * F * T) * (0.8 + 0.2 * std::sin(2.0 * std::numbers::pi * 0.5 * T + F));
		const double Ease = std::fmin(1.0, std::fmin(T, Seconds - T) / Edge);
		const double Swell = 0.75 + 0.25 * std::sin(std::numbers::pi * T / Seconds);
		S.Frames[i] = Clip(V * Swell * 0.5 * (1.0 - std::cos(std::numbers::pi * Ease)));
	}
	return S;
}

// Four seconds of the fight music: the root struck four times a second under
// a low chord that throbs with it, eased at its edges as the calm parts are.
SndWriterSample FightPart(const std::vector<double>& Chord, double Root)
{
	SndWriterSample S{Rate, 1, 0, std::vector<int16_t>(Rate * 4)};
	const double Seconds = 4.0, Edge = 0.05, Beat = 0.25;
	for (size_t i = 0; i < S.Frames.size(); ++i)
	{
		const double T = static_cast<double>(i) / Rate;
		const double Since = std::fmod(T, Beat);
		const double Strike = (Since < 0.003 ? Since / 0.003 : 1.0) * std::exp(-Since / 0.06);
		double V = 5000.0 * Strike * std::sin(2.0 * std::numbers::pi * Root * T);
		for (double F : Chord)
			V += 900.0 * std::sin(2.0 * std::numbers::pi * F * T) * (0.6 + 0.4 * std::exp(-Since / 0.12));
		const double Ease = std::fmin(1.0, std::fmin(T, Seconds - T) / Edge);
		S.Frames[i] = Clip(V * 0.5 * (1.0 - std::cos(std::numbers::pi * Ease)));
	}
	return S;
}

// A tune of plucked notes over the first map's two chords, A minor then F
// major, five seconds each, so that the soundtrack offers the map's own music.
std::vector<int16_t> SongFrames()
{
	std::vector<int16_t> Frames(FirstSounds::SongFrames);
	static const double Tune[] = {440.0, 523.25, 659.25, 523.25, 587.33, 523.25, 493.88, 440.0,
		349.23, 440.0, 523.25, 440.0, 493.88, 440.0, 392.0, 349.23};
	const double Note = 10.0 / (sizeof(Tune) / sizeof(Tune[0]));
	for (size_t i = 0; i < Frames.size(); ++i)
	{
		const double T = static_cast<double>(i) / Rate;
		const double Root = T < 5.0 ? 110.0 : 87.31;
		const size_t At = static_cast<size_t>(T / Note);
		const double Since = T - At * Note;
		const double Pluck = (Since < 0.005 ? Since / 0.005 : 1.0) * std::exp(-Since / 0.18);
		double V = 2200.0 * std::sin(2.0 * std::numbers::pi * Root * T) + 1200.0 * std::sin(2.0 * std::numbers::pi * Root * 1.5 * T);
		V += 7000.0 * Pluck * std::sin(2.0 * std::numbers::pi * Tune[At < 16 ? At : 15] * T);
		const double Ease = std::fmin(1.0, std::fmin(T, 10.0 - T) / 0.05);
		Frames[i] = Clip(V * Ease);
	}
	return Frames;
}

// Ogg Vorbis bytes of mono frames; the stream's serial number is fixed so that
// every run encodes the same bytes.
std::vector<uint8_t> EncodeVorbis(const std::vector<int16_t>& Frames)
{
	return SndEncodeVorbis(1, Rate, 0.1f, 0x47483353, static_cast<int64_t>(Frames.size()), [&Frames](float** Buffers, int64_t First, int Count) {
		for (int i = 0; i < Count; ++i) Buffers[0][i] = static_cast<float>(Frames[First + i] / 32768.0);
	});
}

// The song as the map fix keeps it: encoded, mixed by the tool layer, played once.
SndWriterSample Song()
{
	SndWriterSample S{Rate, 1, 0, {}};
	S.Encoded = EncodeVorbis(SongFrames());
	S.EncodedFrames = FirstSounds::SongFrames;
	return S;
}

bool WriteBytes(const FString& Path, const std::vector<uint8_t>& Bytes, FString& Error)
{
	FArchive* Ar = GFileManager->CreateFileWriter(*Path, FILEWRITE_Atomic, GNull);
	if (!Ar)
	{
		Error = FString::Printf(TEXT("%s could not be opened for writing"), *Path);
		return false;
	}
	Ar->Serialize(const_cast<uint8_t*>(Bytes.data()), static_cast<INT>(Bytes.size()));
	const UBOOL Written = Ar->Close() && !Ar->IsError();
	delete Ar;
	if (!Written)
		Error = FString::Printf(TEXT("%s could not be written"), *Path);
	return Written;
}
} // namespace

std::vector<SndWriterMap> appBuildFirstSoundMaps()
{
	SndWriterEvent Step;
	Step.PitchVariation = 0x0CCC; // 0.05: no two steps quite alike
	SndWriterEvent Centred;
	Centred.PositionalPan = 0;
	SndWriterEvent Menu;
	Menu.PositionalPan = 0;
	Menu.DopplerAllowed = 0;
	// The music's events count instances, so that the music actor's themes share one theme channel.
	SndWriterEvent Music = Menu;
	Music.InstanceCounting = 1;
	// Focus, activate, back and scroll, after the footstep and the alert (see the editor ids).
	SndWriterMap Fix{"Fix", true, 1,
		{Footstep(0x5EED, 0.18, 0.03), Alert(), Blip(0.04, 1200, 1200, 0.012), Blip(0.09, 700, 1050, 0.03),
			Blip(0.1, 900, 600, 0.035), Blip(0.02, 2000, 2000, 0.006), Footstep(0x57E9, 0.14, 0.034), Footstep(0xF007, 0.22, 0.026), Song()},
		{Step, SndWriterEvent{}, Menu, Menu, Menu, Menu, Menu}};
	// The footstep event plays a shuffled pick of the three steps, so no two
	// steps in a row are the same.
	SndWriterBank Forms;
	SND_fn_vBankAddRandom(Forms, FirstSounds::FootstepPick, 0, 0, 1,
		{{SND_fn_ulWriterEditorId(true, 0), 1}, {SND_fn_ulWriterEditorId(true, 6), 1}, {SND_fn_ulWriterEditorId(true, 7), 1}});
	appAddContactSynth(Fix, Forms);
	SND_fn_vMapTakeComposites(Fix, Forms);
	Fix.Events[0].Resource = static_cast<int32_t>(FirstSounds::FootstepPick & 0xFFFF);
	// The song's event plays the ninth sample, after the two steps the footstep picks from.
	Fix.Events[6].Resource = 8;
	// The first map's music: an endless theme of two chords, A minor then F
	// major, and the fight music, an endless theme of a struck low D under a
	// diminished chord, then E under the same; both events are centred and
	// without doppler as the menu sounds are.
	// The zones' ambient sounds follow, events 3 to 6 over samples 5 to 8: the
	// surround rig's speakers place them round the listener.
	SndWriterMap Level{FirstSounds::LevelMap, false, 2,
		{Ambience(), MusicPart({220.0, 261.63, 329.63}, 110.0), MusicPart({174.61, 220.0, 261.63}, 87.31),
			FightPart({146.83, 174.61, 207.65}, 73.42), FightPart({146.83, 174.61, 207.65}, 82.41),
			ZoneNoise(0x7A4D, 0.03, 0.03, 26000.0, 1), ZoneNoise(0x2B5F, 0.004, 0.06, 9000.0, 3), ZoneHum(), ZoneDrips()},
		{Centred, Music, Music, SndWriterEvent{}, SndWriterEvent{}, SndWriterEvent{}, SndWriterEvent{}}};
	for (int32_t Zone = 0; Zone < 4; ++Zone)
		Level.Events[3 + Zone].Resource = 5 + Zone;
	SndWriterBank Themes;
	SndWriterTheme Calm;
	Calm.Parts = {{SND_fn_ulWriterEditorId(false, 1)}, {SND_fn_ulWriterEditorId(false, 2)}};
	SND_fn_vBankAddTheme(Themes, FirstSounds::MusicTheme, Calm);
	SndWriterTheme Fight;
	Fight.Parts = {{SND_fn_ulWriterEditorId(false, 3)}, {SND_fn_ulWriterEditorId(false, 4)}};
	SND_fn_vBankAddTheme(Themes, FirstSounds::FightTheme, Fight);
	SND_fn_vMapTakeComposites(Level, Themes);
	Level.Events[1].Resource = static_cast<int32_t>(FirstSounds::MusicTheme & 0xFFFF);
	Level.Events[2].Resource = static_cast<int32_t>(FirstSounds::FightTheme & 0xFFFF);
	return {Fix, Level};
}

bool WriteFirstSounds(const FString& GameDir, FString& Error)
{
	const FString Folder = GameDir + TEXT("/Data/Sounds");
	if (!GFileManager->MakeDirectory(*Folder, 1))
	{
		Error = FString::Printf(TEXT("%s could not be made"), *Folder);
		return false;
	}
	const std::vector<uint8_t> Project = SND_fn_aBuildProjectFile(4.0f, {FirstSounds::MapsFile});
	const std::vector<uint8_t> Maps = SND_fn_aBuildMapsFile(appBuildFirstSoundMaps());
	return WriteBytes(Folder + TEXT("/") + FString(FirstSounds::ProjectFile), Project, Error) &&
		WriteBytes(Folder + TEXT("/") + FString(FirstSounds::MapsFile), Maps, Error);
}

namespace
{
USound* NewSound(UObject* Package, const TCHAR* Name, uint32_t EditorId)
{
	USound* S = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), Package, FName(Name)));
	if (!S) return nullptr;
	S->EditorId = static_cast<INT>(EditorId);
	// Saved with the map although no actor refers to it (the pawns find the footstep by name).
	S->SetFlags(OF_Standalone);
	return S;
}

// Room A's yard sound: a volumetric sound over the whole room, its ring
// emitters following the player round the room's edge.
bool AddYardSound(UObject* Package, ULevel* Level, USound* Sound, FString& Error)
{
	using namespace FirstMap;
	const FVector Centre(0.f, 0.f, (RoomAFloor + Ceiling) * 0.5f);
	AESoundVolume* Yard = Cast<AESoundVolume>(Level->SpawnActor(AESoundVolume::StaticClass(), NAME_None, Centre, FRotator(0, 0, 0)));
	UModel* Model = Yard ? ConstructObject<UModel>(UModel::StaticClass(), Package, FName(TEXT("YardSoundBrush"))) : nullptr;
	UPolys* Polys = Model ? ConstructObject<UPolys>(UPolys::StaticClass(), Package, FName(TEXT("YardSoundPolys"))) : nullptr;
	if (!Polys)
	{
		Error = TEXT("the yard's sound volume could not be made");
		return false;
	}
	// Sound only: the volume stops nothing and nothing collides with it.
	Yard->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	Model->InitForBrush(Yard, 1);
	const FLOAT H = (Ceiling - RoomAFloor) * 0.5f;
	for (const FLOAT Z : {-H, H})
	{
		FPoly P;
		P.Init();
		for (const FVector& V : {FVector(-StepX, -StepX, Z), FVector(StepX, -StepX, Z), FVector(StepX, StepX, Z), FVector(-StepX, StepX, Z)})
			P.Vertices[P.VertexCount++] = V;
		P.Base = P.Vertices[0];
		P.Normal = FVector(0.f, 0.f, Z > 0.f ? 1.f : -1.f);
		Polys->List.AddItem(P);
	}
	Model->Polygons = Polys;
	Yard->Brush = Model;
	Yard->SoundFlags |= SVF_BuildVolumeData;
	Yard->AttenuationShape = SVS_Box;
	// Full inside the room and a little beyond, gone 10 m past its walls.
	for (int i = 0; i < 3; ++i) Yard->RingInnerBox[i] = 200.f, Yard->RingOuterBox[i] = 1000.f;
	Yard->RingOutVolume = -12.f;
	Yard->RingDistance = 100.f;
	Yard->RingSounds.AddItem(Sound);
	Yard->SoundZones.AddItem(Level->GetLevelInfo());
	return true;
}

AEZoneInfo* RoomZone(ULevel* Level, INT Zone)
{
	UModel* Model = Level->Model;
	return Model && Zone < Model->Zones.Num() ? Cast<AEZoneInfo>(Model->Zones(Zone).ZoneActor) : nullptr;
}

// The rooms' zone ambience and the rig that plays it round the player: room A
// (with the corridor) hears its air and rustle, room B its hum and drips, and
// at the ledge a splitter crossfades one into the other as the player nears it.
bool AddSurroundAmbience(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	AEZoneInfo* Yard = RoomZone(Level, RoomAZone);
	AEZoneInfo* Hall = RoomZone(Level, RoomBZone);
	USound* Air = NewSound(Package, TEXT("Ambience_YardAir"), FirstSounds::YardAir);
	USound* Rustle = NewSound(Package, TEXT("Ambience_YardRustle"), FirstSounds::YardRustle);
	USound* Hum = NewSound(Package, TEXT("Ambience_RoomBHum"), FirstSounds::RoomBHum);
	USound* Drips = NewSound(Package, TEXT("Ambience_RoomBDrips"), FirstSounds::RoomBDrips);
	if (!Yard || !Hall || !Air || !Rustle || !Hum || !Drips)
	{
		Error = TEXT("the rooms' zone ambience could not be made");
		return false;
	}
	// Each sound on two opposite corners; split screen keeps the first two, one of each.
	USound* const YardSlots[] = {Air, Rustle, Air, Rustle};
	USound* const HallSlots[] = {Hum, Drips, Hum, Drips};
	for (INT i = 0; i < AESurroundAmbience::BANK_SPEAKERS; ++i)
		Yard->AmbientSounds[i] = YardSlots[i], Hall->AmbientSounds[i] = HallSlots[i];
	Yard->AmbienceVolume = FirstSounds::YardAmbienceVolume;
	Hall->AmbienceVolume = FirstSounds::RoomBAmbienceVolume;

	AEAmbianceSplitter* Splitter = Cast<AEAmbianceSplitter>(Level->SpawnActor(AEAmbianceSplitter::StaticClass(), NAME_None,
		FVector(LedgeX, 0.f, CorridorFloor + 64.f), FRotator(0, 0, 0)));
	AESurroundAmbience* Rig = Splitter ? Cast<AESurroundAmbience>(Level->SpawnActor(AESurroundAmbience::StaticClass(), NAME_None,
		PlayerStart, FRotator(0, 0, 0))) : nullptr;
	if (!Rig)
	{
		Error = TEXT("the surround ambience found no room");
		return false;
	}
	for (AActor* A : {static_cast<AActor*>(Splitter), static_cast<AActor*>(Rig)})
		A->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
	Splitter->ActorFlags3 |= AF3_Hidden;
	// The ledge faces along X: room A's side towards -X, room B's towards +X.
	Splitter->Portal.Axis = APA_X;
	AEZoneInfo* const Sides[] = {Yard, Hall};
	for (INT i = 0; i < 2; ++i)
	{
		FAmbiencePortalSide& Side = Splitter->Portal.Sides[i];
		Side.Zones.AddItem(Sides[i]);
		Side.FadeDistance = FirstSounds::SplitterFadeDistance;
		Side.FadeInTime = 1.f;
		Side.FadeOutTime = 1.f;
		// The other room comes in from 12 dB down at the fade distance; this one gives up 6 dB at the ledge.
		Side.VolumeOffsets[0] = -12.f;
		Side.VolumeOffsets[1] = -6.f;
	}
	// Owned by the level information: outside split screen it takes the first player's pawn.
	Rig->SetOwner(Level->GetLevelInfo());
	return true;
}
} // namespace

bool appAddFirstMapSounds(UObject* Package, ULevel* Level, FString& Error)
{
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	USound* Step = NewSound(Package, TEXT("Footstep"), FirstSounds::Footstep);
	USound* Wind = NewSound(Package, TEXT("Ambience"), FirstSounds::Ambience);
	// The map has no stop event: the emitter's stop request plays nothing and is not tracked.
	USound* WindStop = NewSound(Package, TEXT("Stop_Ambience"), 0);
	if (!Info || !Step || !Wind || !WindStop)
	{
		Error = TEXT("the first map's sounds could not be made");
		return false;
	}
	Info->SoundMapName = FString(FirstSounds::LevelMap);
	AActor* Emitter = Level->SpawnActor(AKeypoint::StaticClass(), NAME_None,
		FVector(FirstSounds::AmbienceX, FirstSounds::AmbienceY, FirstSounds::AmbienceZ), FRotator(0, 0, 0));
	if (!Emitter)
	{
		Error = TEXT("the ambience's actor found no room");
		return false;
	}
	Emitter->StartSound = Wind;
	Emitter->StopSound = WindStop;
	Emitter->SoundActivationRadius = FirstSounds::AmbienceReach;
	Emitter->SoundDeactivationRadius = FirstSounds::AmbienceReach * 1.5f;
	// Full within 5 m, fading from 20 m to silence at 40 m.
	Emitter->SoundInnerRadius = 500.f;
	Emitter->SoundOuterRadius = 2000.f;
	Emitter->SoundThirdRadius = 4000.f;
	// Heard along the path round the walls, so it is muffled from behind them.
	Emitter->ActorFlags4 |= AF4_PropagatedSound;
	// The level's music actor: the calm music from the start, the fight music while a guard is alerted.
	USound* Music = NewSound(Package, TEXT("Music"), FirstSounds::Music);
	USound* Fight = NewSound(Package, TEXT("Music_Fight"), FirstSounds::FightMusic);
	UClass* MusicClass = FindObject<UClass>(Package, LEVEL_MUSIC_CLASS);
	if (!MusicClass) MusicClass = appBuildLevelMusicClass(Package, Error);
	AActor* Player = Music && Fight && MusicClass ? Level->SpawnActor(MusicClass, NAME_None,
		FVector(FirstSounds::AmbienceX, FirstSounds::AmbienceY, FirstSounds::AmbienceZ), FRotator(0, 0, 0)) : nullptr;
	if (!Player)
	{
		if (Error.IsEmpty()) Error = TEXT("the music's actor could not be made");
		return false;
	}
	appSetMapMember<UObject*>(Player, TEXT("IdleMusic"), Music);
	appSetMapMember<UObject*>(Player, TEXT("FightMusic"), Fight);
	appSetMapMember<UObject*>(Info, TEXT("MusicActor"), Player);
	return AddYardSound(Package, Level, Wind, Error) && AddSurroundAmbience(Package, Level, Error);
}
