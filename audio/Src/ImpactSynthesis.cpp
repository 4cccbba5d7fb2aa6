// Synthesised contact sounds: a contact's speed becomes the impact the synth
// voice rings with, asked for by the sound engine while the request is made.
#include "audio/AuroAudioSubsystem.h"
#include "SoundCallbacks.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Actor.h"
#include "sound/SndEvent.h"
#include "sound/SndProject.h"
#include "sound/SndSound3D.h"

#include <cstring>

namespace
{
	// The contact whose request is being made; the engine asks for its
	// excitation within that call, and for no other object's.
	struct FPendingContact
	{
		SndObject Object = SND_C_NO_OBJECT;
		FLOAT Speed = 0.f;
	};
	FPendingContact GContact;

	// Every contact strikes with full strength: the synth voice scales it by
	// the speed against the resource's maximum.
	constexpr FLOAT CONTACT_AMPLITUDE = 1.f;
	// The material entry a synth resource keeps for any surface, and no sound
	// texture: the resource's own impact period sets the ring.
	constexpr int32_t ANY_MATERIAL = -1;
	constexpr uint32_t NO_TEXTURE = 0;
	// The kind of the requests played straight on the direct effect type, heard without propagation.
	constexpr BYTE DIRECT_EFFECT_KIND = 8;

	uint32_t Bits(FLOAT V)
	{
		uint32_t W;
		std::memcpy(&W, &V, sizeof W);
		return W;
	}

	// An object other than the pending contact's gets no excitation: its words stay 0, a silent strike.
	int32_t ImpactExcitation(SndObject Object, void* Out)
	{
		if (Object == SND_C_NO_OBJECT || Object != GContact.Object) return 0;
		const uint32_t Words[4] = {static_cast<uint32_t>(ANY_MATERIAL), NO_TEXTURE, Bits(CONTACT_AMPLITUDE), Bits(GContact.Speed)};
		std::memcpy(Out, Words, sizeof Words);
		return 1;
	}
}

void appInstallImpactExcitation(int32_t Type)
{
	// Contacts in play are impacts only: rolling and scraping requests are refused with the engine's message.
	SND_fn_vSetSynthSoundObjectCB(Type, &ImpactExcitation, nullptr, nullptr);
}

UBOOL UAuroAudioSubsystem::PlayImpactSound(AActor* Actor, USound* Sound, BYTE Kind, FLOAT Speed)
{
	if (!Sound || !PlayerController || !GSoundEngineReady) return 0;
	if (!Sound->EventHandle) Sound->EventHandle = SND_fn_hGetSoundEventHandleFromEditorId(static_cast<uint32_t>(Sound->EditorId));
	const SndEvent* Event = static_cast<const SndEvent*>(Sound->EventHandle);
	if (!Event || !Event->Synthesis) return PlaySound(Actor, Sound, Kind, 0.f, 0, 0.f, 0);
	if (!Actor || SynthType < 0 || bAllPaused || !(Speed >= 0.f)) return 0;
	const SndObject Object = reinterpret_cast<SndObject>(Actor);
	Sources.Set(Object, HeardPlace(Actor, Kind));
	GContact = {Object, Speed};
	const SndSoundId Id = SND_fn_lSendSoundRequest(Object, SynthType, const_cast<SndEvent*>(Event), SND_C_NO_OBJECT, 0.f, 0, SND_C_SYNTH_IMPACT);
	GContact = {};
	if (Id == SND_C_NO_SOUND) return 0;
	// Kept with the other requests, so the queries and the stops of the actor's sounds find the ring too,
	// as a direct effect: the ring is no propagated request, whatever kind the caller gave.
	ActiveSounds.push_back(NewRecord(Actor, Sound, DIRECT_EFFECT_KIND, Id));
	if (Recorder.IsActive() && GLog)
		GLog->Logf(NAME_Log, TEXT("Audio: %s rings at %d ms for %s"), Sound->GetName(), static_cast<INT>(Recorder.GetTime() * 1000.0 + 0.5),
			Actor->GetName());
	return 1;
}
