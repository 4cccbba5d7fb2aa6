// Propagated sources: made by the first play for a host object and kind,
// their plays and stops waiting until their first path is known, refreshed
// from the host's callbacks, and gone when nothing plays on them.
#include "SndPropagationZone.h"

#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndSound3D.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
	// Every call that reaches the sound engine takes its lock before ours.
	struct FLocks
	{
		explicit FLocks(SNDPropagationManager& M) : Main("PROPAG", __LINE__), Global(M.Lock) {}
		// Members are built in the order they are declared and destroyed in reverse, so swapping
		// these two lines would swap the lock order whatever the initialiser list says.
		SndMainLock Main;
		std::lock_guard<std::recursive_mutex> Global;
	};

	int32_t NextId(SNDPropagationManager& M)
	{
		// -1 means failure and is never handed out; after 0xFFFFFFFE come 1 and on.
		M.NextRequestId = M.NextRequestId == 0xFFFFFFFEu ? 1u : M.NextRequestId + 1u;
		// Ids past 0x7FFFFFFF come out negative (0xFFFFFFFE becomes -2), so a caller may test for
		// failure only with == -1, not with < 0.
		return static_cast<int32_t>(M.NextRequestId);
	}

	// A zone the host names is believed only when it is one of ours.
	SNDZone* Checked(const SNDPropagationManager& M, SNDZone* Zone) { return SndZoneKnown(M, Zone) ? Zone : nullptr; }

	bool RefreshMicro(SNDPropagationManager& M)
	{
		if (!M.Micro) return false;
		float XY[2] = {0.f, 0.f}, Height = 0.f;
		SNDZone* Zone = nullptr;
		M.Micro(XY, &Height, &Zone);
		M.GameListener.Position = {XY[0], XY[1], Checked(M, Zone), nullptr, APSP_NO_DOOR};
		M.GameListener.Height = Height;
		// Compared with the listener the last pass took, not with the last call's, so small steps
		// add up until they count. The flag is only raised here; a pass lowers it.
		if (SndMovedApart(M.GameListener.Position, M.ThreadListener.Position)) M.ListenerMoved = true;
		if (!M.GameListener.Position.Zone)
		{
			// By now the listener is stored with a null zone; the false result tells only that it
			// has no known place.
			SND_fn_vDisplayErrorEx(SND_ERR_WARNING, "An invalid zone was given in micro CallBack\n", 1);
			return false;
		}
		return true;
	}

	// Gives true only when a new place was stored. A missing callback, an unknown zone or too
	// small a move leave the source as it was.
	bool RefreshSource(SNDPropagationManager& M, SNDSource& S)
	{
		if (!S.Type->Callbacks.Position) return false;
		float Place[3] = {0.f, 0.f, 0.f};
		SNDZone* Zone = nullptr;
		S.Type->Callbacks.Position(S.Host, Place, &Zone);
		Zone = Checked(M, Zone);
		if (!Zone)
		{
			SND_fn_vDisplayErrorEx(SND_ERR_WARNING, "An invalid zone was given in Object CallBack\n", 1);
			return false;
		}
		const SNDPathPoint At = {Place[0], Place[1], Zone, nullptr, APSP_NO_DOOR};
		S.Moved = SndMovedApart(At, S.Position);
		// The old place is kept on a small move, so that slow drift is measured from the last
		// stored place and is noticed in the end.
		if (!S.Moved && !M.ListenerMoved) return false;
		// What was seen from the old spot holds only for that exact spot; when just the listener
		// moved, it can be kept.
		if (At.X != S.Position.X || At.Y != S.Position.Y || At.Zone != S.Position.Zone) S.Seen.Valid = false;
		S.Position = At;
		S.Height = Place[2];
		// Makes the source due for the next search pass.
		S.UpToDate = false;
		return true;
	}

	void Dispatch(SNDPropagationManager& M, SNDSource& S)
	{
		while (!S.Queue.empty())
		{
			// A copy, because pop_front destroys the element that R is read from below.
			const SNDRequest R = S.Queue.front();
			S.Queue.pop_front();
			switch (R.Kind)
			{
			case SND_REQUEST_PLAY:
			{
				const SndSoundId Sound =
					SND_fn_lSendSoundRequest(SndObjectOf(&S), M.SoundType, R.Event, SND_C_NO_OBJECT, 0.f, R.First, R.Second, 4095);
				// A volume that waited behind its play knows only the request id. If play 7 starts
				// sound 42, each later volume for 7 gets 42 here, before its own turn in the loop.
				for (SNDRequest& Later : S.Queue)
					if (Later.Kind == SND_REQUEST_VOLUME && Later.Id == R.Id) Later.Sound = Sound;
				S.Played.push_back({R.Id, Sound});
				break;
			}
			case SND_REQUEST_VOLUME: SndSetPlayedVolume(M, S, R.Sound, R.Volume, R.Fade); break;
			case SND_REQUEST_STOP: SND_fn_vStopSoundsOfObject(SndObjectOf(&S), M.SoundType, R.Fade, R.Curve); break;
			case SND_REQUEST_PAUSE: SND_fn_vPauseSoundsOfObject(SndObjectOf(&S), M.SoundType, R.Fade, R.Curve); break;
			case SND_REQUEST_RESUME: SND_fn_vResumeSoundsOfObject(SndObjectOf(&S), M.SoundType, R.Fade, R.Curve); break;
			default: break;
			}
		}
	}

	// Stops no sound itself: callers stop them first or have found none playing. It erases from
	// M.Sources, so it must not be called from a range-for over that list.
	void Destroy(SNDPropagationManager& M, SNDSource* S)
	{
		M.Sources.erase(std::remove(M.Sources.begin(), M.Sources.end(), S), M.Sources.end());
		delete S;
	}

	// Until this is true, plays, faded stops, pauses and resumes wait in the source's queue.
	bool HasPath(const SNDSource& S) { return !S.Paths.Primary.Points.empty(); }

	void PauseOrResume(intptr_t Host, SNDSourceType* Type, float Fade, int32_t Curve, int32_t Kind)
	{
		SNDPropagationManager* M = SndPropagationManager();
		if (!M) return;
		FLocks Guard(*M);
		if (SNDSource* S = SndFindSource(*M, Host, Type)) SndPauseOrResumeSource(*M, *S, Kind, Fade, Curve);
	}

	void AllOfType(SNDSourceType* Type, const std::function<bool(SNDPropagationManager&, SNDSource*)>& Do)
	{
		SNDPropagationManager* M = SndPropagationManager();
		if (!M) return;
		FLocks Guard(*M);
		for (size_t i = 0; i < M->Sources.size();)
		{
			SNDSource* S = M->Sources[i];
			// Do answers whether the source still exists. After a false the next source has slid
			// into slot i, so i stays: with A, B, C all destroyed, slot 0 is visited three times.
			if (S->Type != Type || Do(*M, S)) ++i;
		}
	}
}

bool SndMovedApart(const SNDPathPoint& A, const SNDPathPoint& B)
{
	// The axes are tested apart and the height not at all: from (10, 10) a step to (10.4, 10.4) is
	// no move, one to (10.6, 10) is.
	return A.Zone != B.Zone || std::fabs(A.X - B.X) > 0.5f || std::fabs(A.Y - B.Y) > 0.5f;
}

SNDSource* SndFindSource(const SNDPropagationManager& M, intptr_t Host, const SNDSourceType* Type)
{
	for (SNDSource* S : M.Sources)
		if (S->Host == Host && S->Type == Type) return S;
	return nullptr;
}

void SndDestroyAllSources(SNDPropagationManager& M)
{
	// Deletes without erasing, as erasing would break this loop; the list is cleared in one go
	// afterwards.
	for (SNDSource* S : M.Sources)
	{
		if (M.SoundType >= 0) SND_fn_vStopSoundsOfObject(SndObjectOf(S), M.SoundType, 0.f, 0);
		delete S;
	}
	M.Sources.clear();
}

SNDSourceType* APSP_hRegisterSourceType(const SNDSourceTypeCallbacks* Callbacks)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M || !Callbacks) return nullptr;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	SNDSourceType* T = new SNDSourceType;
	// The callbacks are copied, so the caller's record may be a local one. The returned pointer is
	// the kind's handle and belongs to the manager until it is unregistered.
	T->Callbacks = *Callbacks;
	M->Types.push_back(T);
	return T;
}

void APSP_vUnregisterSourceType(SNDSourceType* Type)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return;
	FLocks Guard(*M);
	// The handle is looked up before it is used; null or an already unregistered kind ends here.
	const auto Found = std::find(M->Types.begin(), M->Types.end(), Type);
	if (Found == M->Types.end()) return;
	// Its sources would call a kind that is gone.
	for (size_t i = 0; i < M->Sources.size();)
	{
		SNDSource* S = M->Sources[i];
		if (S->Type != Type)
		{
			++i;
			continue;
		}
		if (M->SoundType >= 0) SND_fn_vStopSoundsOfObject(SndObjectOf(S), M->SoundType, 0.f, 0);
		Destroy(*M, S);
	}
	M->Types.erase(Found);
	delete Type;
}

// Gives a request id, or -1 on failure. An id for a play that had to wait says only that it was
// queued. The two unnamed parameters are ignored.
int32_t APSP_lPlayEvent(intptr_t Host, SNDSourceType* Type, SndEventHandle Event, int32_t, int32_t Parameter1, int32_t Parameter2, int32_t)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return -1;
	FLocks Guard(*M);
	// The kind must be known before RefreshSource reads callbacks through it.
	if (std::find(M->Types.begin(), M->Types.end(), Type) == M->Types.end() || SndEnsureSoundType(*M) < 0) return -1;
	SNDSource* S = SndFindSource(*M, Host, Type);
	if (!S)
	{
		S = new SNDSource;
		S->Host = Host, S->Type = Type;
		S->Paths.Second.Length = APSP_NO_PATH;
		M->Sources.push_back(S);
	}
	RefreshMicro(*M);
	RefreshSource(*M, *S);
	// The queue must be empty too, or this play would overtake requests made before it.
	if (HasPath(*S) && S->Queue.empty())
	{
		const SndSoundId Sound = SND_fn_lSendSoundRequest(SndObjectOf(S), M->SoundType, Event, SND_C_NO_OBJECT, 0.f, Parameter1, Parameter2, 4095);
		// When nothing plays on the source after the request, the source goes at once and no id is
		// used up.
		if (!SND_fn_bIsObjectPlaying(SndObjectOf(S), M->SoundType))
		{
			Destroy(*M, S);
			return -1;
		}
		const int32_t Id = NextId(*M);
		S->Played.push_back({Id, Sound});
		return Id;
	}
	// Until a search gives a path, the source is taken to be heard from its own place.
	S->Paths.Primary.VirtualX = S->Position.X, S->Paths.Primary.VirtualY = S->Position.Y;
	SNDRequest R;
	R.Kind = SND_REQUEST_PLAY, R.Id = NextId(*M), R.Event = Event, R.First = Parameter1, R.Second = Parameter2;
	S->Queue.push_back(R);
	return R.Id;
}

// Three answers: 1 playing or still waiting, 0 not, -1 without a manager. Asking also removes a
// source that has gone silent.
int32_t APSP_bIsObjectPlaying(intptr_t Host, SNDSourceType* Type)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return -1;
	FLocks Guard(*M);
	SNDSource* S = SndFindSource(*M, Host, Type);
	if (!S) return 0;
	if (!S->Queue.empty() || SND_fn_bIsObjectPlaying(SndObjectOf(S), M->SoundType)) return 1;
	Destroy(*M, S);
	return 0;
}

// The check keeps a volume meant for a sound that has ended from changing the others on the same
// source.
void SndSetPlayedVolume(const SNDPropagationManager& M, const SNDSource& S, int32_t Sound, float Volume, float Fade)
{
	// The sound engine sets volumes by object, and a source is the one object
	// its sounds play on, so the source's volume stands for its sound's.
	if (SND_fn_bIsSoundPlaying(Sound)) SND_fn_vChangeSoundVolume(SndObjectOf(&S), M.SoundType, Volume, Fade, 0);
}

// Gives true while the source lives on. A faded stop leaves it for APSP_vUpdate to remove once
// silent; an unfaded one deletes it here, together with any plays still waiting.
bool SndStopSource(SNDPropagationManager& M, SNDSource* S, float Fade, int32_t Curve)
{
	if (Fade != 0.f)
	{
		// Queued behind a waiting play, the stop is sent right after it in the same Dispatch, so
		// the order of the host's calls is kept.
		if (!HasPath(*S) || !S->Queue.empty())
		{
			SNDRequest R;
			R.Kind = SND_REQUEST_STOP, R.Fade = Fade, R.Curve = Curve;
			S->Queue.push_back(R);
		}
		else
			SND_fn_vStopSoundsOfObject(SndObjectOf(S), M.SoundType, Fade, Curve);
		return true;
	}
	SND_fn_vStopSoundsOfObject(SndObjectOf(S), M.SoundType, 0.f, Curve);
	Destroy(M, S);
	return false;
}

void SndPauseOrResumeSource(SNDPropagationManager& M, SNDSource& S, int32_t Kind, float Fade, int32_t Curve)
{
	// As with stops, a request may not overtake what already waits.
	if (!HasPath(S) || !S.Queue.empty())
	{
		SNDRequest R;
		R.Kind = Kind, R.Fade = Fade, R.Curve = Curve;
		S.Queue.push_back(R);
	}
	else if (Kind == SND_REQUEST_PAUSE)
		SND_fn_vPauseSoundsOfObject(SndObjectOf(&S), M.SoundType, Fade, Curve);
	else
		SND_fn_vResumeSoundsOfObject(SndObjectOf(&S), M.SoundType, Fade, Curve);
}

void APSP_vStopObject(intptr_t Host, SNDSourceType* Type, float Fade, int32_t Curve)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return;
	FLocks Guard(*M);
	if (SNDSource* S = SndFindSource(*M, Host, Type)) SndStopSource(*M, S, Fade, Curve);
}

void APSP_vStopAllOfType(SNDSourceType* Type, float Fade, int32_t Curve)
{
	AllOfType(Type, [Fade, Curve](SNDPropagationManager& M, SNDSource* S) { return SndStopSource(M, S, Fade, Curve); });
}

void APSP_vPauseAllOfType(SNDSourceType* Type, float Fade, int32_t Curve)
{
	AllOfType(Type, [Fade, Curve](SNDPropagationManager& M, SNDSource* S) {
		SndPauseOrResumeSource(M, *S, SND_REQUEST_PAUSE, Fade, Curve);
		return true;
	});
}

void APSP_vResumeAllOfType(SNDSourceType* Type, float Fade, int32_t Curve)
{
	AllOfType(Type, [Fade, Curve](SNDPropagationManager& M, SNDSource* S) {
		SndPauseOrResumeSource(M, *S, SND_REQUEST_RESUME, Fade, Curve);
		return true;
	});
}

void APSP_vPauseObject(intptr_t Host, SNDSourceType* Type, float Fade, int32_t Curve) { PauseOrResume(Host, Type, Fade, Curve, SND_REQUEST_PAUSE); }
void APSP_vResumeObject(intptr_t Host, SNDSourceType* Type, float Fade, int32_t Curve) { PauseOrResume(Host, Type, Fade, Curve, SND_REQUEST_RESUME); }

void APSP_vUpdate()
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return;
	FLocks Guard(*M);
	// Comes before the sources, because RefreshSource reads ListenerMoved to decide whether an
	// unmoved source is due.
	RefreshMicro(*M);
	for (SNDSource* S : M->Sources)
	{
		if (!S->Played.empty() || !S->Queue.empty()) RefreshSource(*M, *S);
		if (HasPath(*S) && !S->Queue.empty()) Dispatch(*M, *S);
		// Ended sounds are dropped from the list only once it passes ten entries, which spares
		// asking about each sound on every update.
		if (S->Played.size() > 10)
			S->Played.erase(std::remove_if(S->Played.begin(), S->Played.end(), [](const SNDPlayed& P) { return !SND_fn_bIsSoundPlaying(P.Sound); }),
				S->Played.end());
	}
	// A loop of its own, since Destroy erases from the list the loop above walks. A source with
	// waiting requests stays although nothing plays on it yet.
	for (size_t i = 0; i < M->Sources.size();)
	{
		SNDSource* S = M->Sources[i];
		if (S->Queue.empty() && !SND_fn_bIsObjectPlaying(SndObjectOf(S), M->SoundType))
			Destroy(*M, S);
		else
			++i;
	}
}

int32_t APSP_lGetSourceCount()
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	return static_cast<int32_t>(M->Sources.size());
}

int32_t APSP_lGetObjectPath(intptr_t Host, SNDSourceType* Type, float* XY, int32_t Capacity)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	const SNDSource* S = SndFindSource(*M, Host, Type);
	if (!S) return 0;
	const std::vector<SNDPathPoint>& P = S->Paths.Primary.Points;
	// Without a buffer the answer is the number of points, so that the caller can size one.
	if (!XY || Capacity <= 0) return static_cast<int32_t>(P.size());
	const size_t Count = std::min(P.size(), static_cast<size_t>(Capacity));
	// Capacity and result count points, not floats: with 5 points and a capacity of 3, six floats
	// are written and 3 is returned.
	for (size_t i = 0; i < Count; ++i) XY[2 * i] = P[i].X, XY[2 * i + 1] = P[i].Y;
	return static_cast<int32_t>(Count);
}

int32_t APSP_lGetSoundObjectType()
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return -1;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	return M->SoundType;
}
