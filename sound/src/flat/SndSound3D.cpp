// Start-up, shutdown and the per-frame synchronisation of the sound layer, and
// the play request that turns an event on an object into an active sound.
#include "SndActiveSound.h"

#include "CSoundManager.h"
#include "SndRandom.h"
#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndMicro.h"
#include "sound/SndOptions.h"
#include "sound/SndProject.h"
#include "sound/SndProjectTables.h"
#include "sound/SndToc.h"
#include "sound/SndToolEntries.h"

#include <chrono>

namespace
{
bool GSoundStarted = false;
bool GDeviceUp = false;
bool GSynchronising = false;


// Sounds of the same owner, object and type share one set of 3D parameters. A null on either side
// never matches.
bool SameSoundRun(const SndActiveSound* A, const SndActiveSound* B)
{
	return A && B && A->Owner == B->Owner && A->Object == B->Object && A->Type == B->Type;
}
} // namespace

// Brings the layers up in dependency order, and a failed memory start undoes the error and thread
// layers in reverse. A device failure returns false but still leaves the layer started, so it must
// be shut down as usual.
bool SND_fn_bInitSound(const SndInitRecord* Host)
{
	SND_fn_vInitThreadSnd();
	QuitCriticalSectionTool();
	SND_fn_vSetSoftDirectory(Host && Host->SoftDirectory ? Host->SoftDirectory : "");
	SND_fn_vInitErrorSnd();
	if (!SND_fn_bInitMallocSnd())
	{
		SND_fn_vDesInitErrorSnd();
		SND_fn_vDesInitThreadSnd();
		return false;
	}
	SND_fn_vInitOptions();
	SndResetTypes();
	SND_fn_lCreateSoundObjectType(nullptr, SND_C_NO_VOLUME_LINE);
	SND_fn_vDestroyAllMicros();
	SND_fn_vSetSound3DCallbacks(nullptr);
	SndFreeAllActive();
	GDeviceUp = SND_fn_bInitPlayback(Host);
	// A repeatable host gets seed 1 and so the same random sequence on each start; otherwise the
	// clock picks the seed.
	SndRandomSeed(Host && Host->Repeatable ? 1u : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
	SND_fn_vClearProjectTables();
	SND_fn_bInitSndToc();
	GSoundStarted = true;
	GSynchronising = false;
	SND_fn_vQuitCriticalSectionThreadSnd();
	return GDeviceUp;
}

void SND_fn_vDesInitSound()
{
	if (!GSoundStarted)
		return;
	// Cleared first, so later requests are refused and a second shutdown returns at once. Memory
	// and error handling go last, after everything that frees blocks or reports errors.
	GSoundStarted = false;
	SND_fn_vEnterCriticalSectionThreadSnd_();
	SND_fn_vTraceThreadsnd("sound3d", __LINE__);
	SND_fn_vDestroyAllMicros();
	SndFreeAllActive();
	SndResetTypes();
	SndFreeVolumeLines();
	SND_fn_bUnloadBinaryProject();
	if (GDeviceUp)
	{
		SND_fn_vClearProjectTables();
		SND_fn_vDesInitSndToc();
		SND_fn_vDesInitPlayback();
	}
	GDeviceUp = false;
	SND_fn_vDesInitOptions();
	// The caller's hold of the main lock is the one the shutdown gives back.
	SND_fn_vDesInitThreadSnd();
	SND_fn_vDesInitMallocSnd();
	SND_fn_vDesInitErrorSnd();
}

bool SND_fn_bIsSoundStarted() { return GSoundStarted; }

SndSoundId SND_fn_lSendSoundRequest(SndObject Object, int32_t Type, SndEventHandle Event, SndObject Owner, float FadeIn,
	int32_t FadeCurve, int32_t Excitation, int32_t VoiceValue)
{
	// Held for the whole call, so a request from another thread cannot change the active list
	// during a synchronisation pass.
	SndMainLock Lock("sound3d", __LINE__);
	if (!GSoundStarted || !Event)
		return SND_C_NO_SOUND;
	if (!Event->Prepared)
	{
		char Text[96];
		std::snprintf(Text, sizeof Text, "Sound3D cannot play event 0x%x; event is not loaded.", Event->EditorId);
		SND_fn_vDisplayError(8, Text);
		return SND_C_NO_SOUND;
	}
	SndParameters P3D;
	SndCompute3D(Object, Owner, Type, P3D);
	bool Made = false;
	SndSoundId Id = SND_C_NO_SOUND;
	SndPlayEvent(Event, Object, Owner, Type, SndSecondsToReal(FadeIn), FadeCurve, VoiceValue, P3D, Made, Id, Excitation);
	return Id;
}

// Runs once per frame: reads the microphones, retires or updates each active sound, then updates
// the listener and ticks playback.
void SND_fn_vSynchroSound()
{
	SndMainLock Lock("sound3d", __LINE__);
	SND_fn_vSynchroTimer();
	if (GSynchronising)
	{
		// A second pass inside the first would walk a list the first is changing.
		SND_fn_vDisplayError(3, "in SynchroSound");
		return;
	}
	if (!GSoundStarted)
		return;
	GSynchronising = true;
	SndReadMicrophones();
	SndParameters P3D = SND_fn_stNeutralParameters();
	const SndActiveSound* Previous = nullptr;
	bool HavePrevious = false;
	SndActiveSound* Next = nullptr;
	for (SndActiveSound* S = SndFirstActive(); S; S = Next)
	{
		// Saved now because S may be freed before the loop advances.
		Next = S->Next;
		if (S->Alive && S->Object != SND_C_NO_OBJECT)
		{
			SndSoundType* T = SndTypeAt(S->Type);
			// A type without an Alive callback is not asked, so its sounds are not ended by this
			// test.
			if (T && T->Pair.Alive && !T->Pair.Alive(S->Object, S->Owner))
			{
				S->Alive = 0;
				for (SndActiveSound* A = SndFirstActive(); A; A = A->Next)
					if (SameSoundRun(A, S))
					{
						A->Alive = 0;
						break;
					}
			}
		}
		if (!SndIsKeptUpdated(S))
		{
			if (!SndStillPlays(S))
			{
				if (Previous == S)
					HavePrevious = false;
				SndFreeActive(S);
			}
			continue;
		}
		// Parameters are reused only between neighbours in the list: three sounds in a row on one
		// object compute once, but with another object's sound between them they compute again.
		if (!HavePrevious || !SameSoundRun(Previous, S))
			SndCompute3D(S->Object, S->Owner, S->Type, P3D);
		Previous = S;
		HavePrevious = true;
		// A false result drops Previous, so the next sound computes its own parameters and this
		// pointer is not read again.
		if (!SndUpdateActive(S, P3D))
			HavePrevious = false;
	}
	CSoundManager& Manager = SND_fn_rGetSoundManager();
	if (Manager.IsInitialised())
	{
		// Only the first microphone drives the listener; without one the renderer keeps its last
		// listener, and the tick still runs.
		if (SndMicro* M = SND_fn_pstGetFirstMicro())
			if (Manager.GetRenderer())
				Manager.GetRenderer()->UpdateListener(&M->Desc);
		// Through the playback tool's tick, so that the themes' step (ended channels let go) and the synth requests run each frame too.
		SND_fn_vTickPlaybackTool();
	}
	GSynchronising = false;
}
