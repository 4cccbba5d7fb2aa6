// What the host may ask of the module beside its paths: its zones and
// portals handed back, the listener, the volumes of its sources, the state of
// each request id, and the load of the path search.
#include "SndPropagationZone.h"

#include "sound/SndLocks.h"
#include "sound/SndSound3D.h"

#include <algorithm>
#include <cstddef>

namespace
{
	// An empty list gives null rather than a zero-length array. The caller owns the result and
	// must release it with delete[].
	template <typename T>
	T* Copy(const std::vector<T>& Items)
	{
		if (Items.empty()) return nullptr;
		T* Out = new T[Items.size()];
		std::copy(Items.begin(), Items.end(), Out);
		return Out;
	}
}

// Returns the number of zones and hands over an array in which each entry owns up to three further
// arrays. The count is not stored in the array, so the caller must keep it for
// APSP_vFreeZoneDescriptions. Once Out itself is known to be non-null, a result of 0 leaves *Out
// null.
int32_t APSP_lGetZoneDescriptions(SNDZoneExport** Out)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!Out) return 0;
	*Out = nullptr;
	if (!M) return 0;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	if (M->Zones.empty()) return 0;
	SNDZoneExport* List = new SNDZoneExport[M->Zones.size()];
	for (size_t z = 0; z < M->Zones.size(); ++z)
	{
		const SNDZone& Z = *M->Zones[z];
		std::vector<SNDZoneNodeItem> Nodes;
		std::vector<SNDZonePolygonItem> Polygons;
		std::vector<SNDZoneDoorItem> Doors;
		for (const SNDNode& N : Z.Nodes) Nodes.push_back({N.X, N.Y, N.FirstValue, N.SecondValue});
		for (const SNDPolygon& P : Z.Polygons) Polygons.push_back({P.Closed, P.FirstNode, P.NodeCount});
		for (const SNDDoor& D : Z.Doors) Doors.push_back({D.NodeA, D.NodeB, D.State, D.OccluderId, D.SecondValue});
		// Counts are taken from the same vectors that are copied, so an empty list becomes the
		// pair 0 and null.
		List[z].Description = {static_cast<int32_t>(Nodes.size()), Copy(Nodes), static_cast<int32_t>(Polygons.size()), Copy(Polygons),
			static_cast<int32_t>(Doors.size()), Copy(Doors)};
		// This is the manager's live zone, not a copy. It stays with the manager, and the free
		// function leaves it alone.
		List[z].Zone = M->Zones[z];
	}
	*Out = List;
	return static_cast<int32_t>(M->Zones.size());
}

// Count must be the value the get call returned: a smaller one leaks the inner arrays of the
// remaining zones, a larger one reads past the end. Null inner arrays are fine for delete[].
// Resetting *Out makes a second call return at the first test.
void APSP_vFreeZoneDescriptions(SNDZoneExport** Out, int32_t Count)
{
	if (!Out || !*Out) return;
	for (int32_t z = 0; z < Count; ++z)
	{
		delete[] (*Out)[z].Description.Nodes;
		delete[] (*Out)[z].Description.Polygons;
		delete[] (*Out)[z].Description.Doors;
	}
	delete[] *Out;
	*Out = nullptr;
}

// The entries are flat, so the array can be freed without a count. The last member of each is the
// manager's own portal pointer, which ties the description to the live portal.
int32_t APSP_lGetPortalDescriptions(SNDPortalDescription** Out)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!Out) return 0;
	*Out = nullptr;
	if (!M) return 0;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	std::vector<SNDPortalDescription> List;
	for (SNDPortal* P : M->Portals)
		List.push_back({P->ZoneA, P->ZoneB, P->X1, P->Y1, P->X2, P->Y2, P->FirstHeight, P->SecondHeight, P->DoorId, P});
	*Out = Copy(List);
	return static_cast<int32_t>(List.size());
}

void APSP_vFreePortalDescriptions(SNDPortalDescription** Out)
{
	if (!Out) return;
	delete[] *Out;
	*Out = nullptr;
}

void APSP_vSetOrientationCallback(const SNDOrientationCallback* Callback)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	// The callback itself is taken out of the pointer, so the caller's variable need not live on.
	// Null removes the callback, and APSP_vGetMicroOrientation then answers with its default axes.
	M->Orientation = Callback ? *Callback : nullptr;
}

// Each output may be null if it is not wanted. Without a manager nothing is written, so callers
// should set their variables beforehand.
void APSP_vGetMicroPosition(float* X, float* Y, SNDZone** Zone)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	if (X) *X = M->GameListener.Position.X;
	if (Y) *Y = M->GameListener.Position.Y;
	if (Zone) *Zone = const_cast<SNDZone*>(M->GameListener.Position.Zone);
}

void APSP_vGetMicroOrientation(float* Front, float* Right)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M || !Front || !Right) return;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	// The defaults are written first, so the axes are defined even when there is no callback or it
	// writes nothing. The callback runs with the manager's lock held.
	Front[0] = 0.f, Front[1] = 1.f, Right[0] = 1.f, Right[1] = 0.f;
	if (M->Orientation) M->Orientation(Front, Right);
}

void APSP_vSetVolumeLine(float Decibels)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return;
	// Functions here that need both locks take the main lock first and the manager's second. A
	// thread taking them the other way round could deadlock with these.
	SndMainLock Main("PROPAG", __LINE__);
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	SND_fn_vSetVolumeLine(M->VolumeLine, Decibels);
}

float APSP_rGetVolumeLine()
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0.f;
	SndMainLock Main("PROPAG", __LINE__);
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	return SND_fn_rGetVolumeLine(M->VolumeLine);
}

// Gives the share of pass time spent computing, in percent: 0.002 s of a 0.05 s pass gives 4. The
// value -1 means that there is no manager or that no pass time has been measured. In the second
// case Count is still filled.
float APSP_rGetStatistics(int32_t* Count)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return -1.f;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	if (Count) *Count = static_cast<int32_t>(M->Sources.size());
	return M->PassSeconds > 0.f ? M->ComputeSeconds / M->PassSeconds * 100.f : -1.f;
}

int32_t APSP_lReserved(int32_t, int32_t) { return 0; }

void APSP_vChangeObjectVolume(intptr_t Host, SNDSourceType* Type, float Decibels, float Fade, int32_t Curve)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return;
	SndMainLock Main("PROPAG", __LINE__);
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	if (const SNDSource* S = SndFindSource(*M, Host, Type)) SND_fn_vChangeSoundVolume(SndObjectOf(S), M->SoundType, Decibels, Fade, Curve);
}

// A result of 0 may be a real volume, but it also stands for a missing manager or an unknown
// source.
float APSP_rGetObjectVolume(intptr_t Host, SNDSourceType* Type)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0.f;
	SndMainLock Main("PROPAG", __LINE__);
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	const SNDSource* S = SndFindSource(*M, Host, Type);
	return S ? SND_fn_rGetObjectVolume(SndObjectOf(S), M->SoundType) : 0.f;
}

void APSP_vSetTypeVolume(float Decibels, float Fade, int32_t Curve)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return;
	SndMainLock Main("PROPAG", __LINE__);
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	// The type id is negative until SndEnsureSoundType has registered the type. A volume set
	// before that is dropped, not kept for later.
	if (M->SoundType >= 0) SND_fn_vSetSoundObjectTypeVolume(M->SoundType, Decibels, Fade, Curve);
}

namespace
{
	// Where a request id stands: waiting, played (with its entry), or unknown.
	struct FRequestPlace
	{
		bool Waiting = false;
		SNDSource* Source = nullptr;
		// An index into Source->Played, meaningful only when Source is set and Waiting is false.
		size_t Played = 0;
	};
	// The caller must hold the manager's lock for as long as it uses the result, since that is a
	// raw pointer and an index into a list that can change. All queues are searched before any
	// played list, so an id found in both counts as waiting. Only play requests match, because
	// volume requests in the same queues carry the same ids.
	FRequestPlace FindRequest(const SNDPropagationManager& M, int32_t Id)
	{
		FRequestPlace At;
		for (SNDSource* S : M.Sources)
			for (const SNDRequest& R : S->Queue)
				if (R.Kind == SND_REQUEST_PLAY && R.Id == Id)
				{
					At.Waiting = true, At.Source = S;
					return At;
				}
		for (SNDSource* S : M.Sources)
			for (size_t p = 0; p < S->Played.size(); ++p)
				if (S->Played[p].Id == Id)
				{
					At.Source = S, At.Played = p;
					return At;
				}
		return At;
	}
}

void APSP_vSetEventVolume(int32_t Id, float Volume, float Fade)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return;
	// Under the locks like every other walk of the sources: the propagation
	// thread and the game change the queues and the played lists.
	SndMainLock Main("PROPAG", __LINE__);
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	const FRequestPlace At = FindRequest(*M, Id);
	if (!At.Source) return;
	if (At.Waiting)
	{
		// There is no played entry to change yet. The change is appended to the same queue, so it
		// stands behind the play request it refers to.
		SNDRequest R;
		R.Kind = SND_REQUEST_VOLUME, R.Id = Id, R.Volume = Volume, R.Fade = Fade;
		At.Source->Queue.push_back(R);
	}
	else
		SndSetPlayedVolume(*M, *At.Source, At.Source->Played[At.Played].Sound, Volume, Fade);
}

// A waiting request counts as playing. The query also tidies up: an entry whose sound has ended is
// removed from the played list, after which the id is unknown and APSP_rGetEventPlayPosition
// answers -2 for it.
int32_t APSP_bIsEventPlaying(int32_t Id)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0;
	SndMainLock Main("PROPAG", __LINE__);
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	const FRequestPlace At = FindRequest(*M, Id);
	if (At.Waiting) return 1;
	if (!At.Source) return 0;
	if (SND_fn_bIsSoundPlaying(At.Source->Played[At.Played].Sound)) return 1;
	At.Source->Played.erase(At.Source->Played.begin() + static_cast<std::ptrdiff_t>(At.Played));
	return 0;
}

// Negative results tell cases apart: -1 for the id -1 or a missing manager, -2 for an id that no
// source knows. A request still waiting is at position 0.
float APSP_rGetEventPlayPosition(int32_t Id)
{
	if (Id == -1) return -1.f;
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return -1.f;
	// The sources are walked under the lock: the game changes them at any time.
	SndMainLock Main("PROPAG", __LINE__);
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	const FRequestPlace At = FindRequest(*M, Id);
	if (At.Waiting) return 0.f;
	if (!At.Source) return -2.f;
	return SND_fn_rGetSoundPlayPosition(At.Source->Played[At.Played].Sound);
}

float APSP_rGetEventDuration(SndEventHandle Event) { return SND_fn_rGetEventDuration(Event); }
