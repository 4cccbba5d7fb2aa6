// The propagation module's start and stop, its settings and its portals.
#include "SndPropagationZone.h"

#include "sound/SndLocks.h"

#include <algorithm>
#include <memory>

namespace
{
	std::unique_ptr<SNDPropagationManager> GManager;
	// Guards the manager's own birth and death; the manager's lock guards the rest.
	std::mutex GManagerLife;

	void RemovePortal(std::vector<SNDPortal*>& List, SNDPortal* P) { List.erase(std::remove(List.begin(), List.end(), P), List.end()); }
}

SNDPropagationManager* SndPropagationManager() { return GManager.get(); }

bool SndZoneKnown(const SNDPropagationManager& M, const SNDZone* Zone)
{
	return Zone && std::find(M.Zones.begin(), M.Zones.end(), Zone) != M.Zones.end();
}

int32_t APSP_bCreatePropagationManager(intptr_t VolumeLine)
{
	std::lock_guard<std::mutex> Guard(GManagerLife);
	if (GManager) return 0;
	GManager = std::make_unique<SNDPropagationManager>();
	// The sound engine's lock before ours, as everywhere: the object type is made through it.
	SndMainLock Main("PROPAG", __LINE__);
	std::lock_guard<std::recursive_mutex> Inner(GManager->Lock);
	GManager->VolumeLine = VolumeLine;
	SndEnsureSoundType(*GManager);
	if (SndPropagationThreaded()) SndStartPropagationThread(*GManager);
	return 1;
}

void APSP_DeinitSoundPropagation()
{
	std::lock_guard<std::mutex> Guard(GManagerLife);
	if (!GManager) return;
	{
		// The sources' sounds stop through the sound engine, whose lock comes first.
		SndMainLock Main("PROPAG", __LINE__);
		std::lock_guard<std::recursive_mutex> Inner(GManager->Lock);
		SndDestroyAllSources(*GManager);
	}
	// The thread ends after its pass; the manager is not freed under it.
	GManager->StopThread();
	{
		SndZoneLocks Inner(*GManager);
		for (SNDPortal* P : GManager->Portals) delete P;
		for (SNDZone* Z : GManager->Zones) delete Z;
		for (SNDSourceType* T : GManager->Types) delete T;
		GManager->Portals.clear();
		GManager->Zones.clear();
		GManager->Types.clear();
	}
	GManager.reset();
}

bool APSP_bIsPropagationUp()
{
	std::lock_guard<std::mutex> Guard(GManagerLife);
	return GManager != nullptr;
}

float APSP_rSetMaxBendAngle(float Degrees)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0.f;
	SndZoneLocks Guard(*M);
	const float Previous = M->BendNormaliser * 180.f;
	M->BendNormaliser = Degrees * 0.0055555557f;
	return Previous;
}

float APSP_rSetUpdateRate(float Rate)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0.f;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	const float Previous = M->Period > 0 ? 1.f / (static_cast<float>(M->Period) / 65536.f) : 0.f;
	// A rate that gives no period of at least one step is not taken.
	if (Rate > 0.f && 65536.f / Rate >= 1.f && 65536.f / Rate < 2147483647.f) M->Period = static_cast<int32_t>(65536.f / Rate);
	return Previous;
}

void APSP_vEnablePropagation()
{
	if (SNDPropagationManager* M = SndPropagationManager())
	{
		SndZoneLocks Guard(*M);
		M->Enabled = true;
	}
}

void APSP_vDisablePropagation()
{
	if (SNDPropagationManager* M = SndPropagationManager())
	{
		SndZoneLocks Guard(*M);
		M->Enabled = false;
	}
}

void APSP_vSetMicroCallback(const SNDMicroCallback* Callback)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	M->Micro = Callback ? *Callback : nullptr;
}

SNDPortal* APSP_hCreatePortal(const SNDPortalCreation* C)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M || !C || !C->ZoneA || !C->ZoneB) return nullptr;
	SndZoneLocks Guard(*M);
	if (!SndZoneKnown(*M, C->ZoneA) || !SndZoneKnown(*M, C->ZoneB)) return nullptr;
	SNDPortal* P = new SNDPortal;
	P->ZoneA = C->ZoneA, P->ZoneB = C->ZoneB;
	P->X1 = C->X1, P->Y1 = C->Y1, P->X2 = C->X2, P->Y2 = C->Y2;
	P->MidX = (C->X1 + C->X2) * 0.5f, P->MidY = (C->Y1 + C->Y2) * 0.5f;
	P->FirstHeight = C->FirstHeight, P->SecondHeight = C->SecondHeight;
	P->DoorId = C->DoorId;
	SndCollectVisibleNodes(*P->ZoneA, P->MidX, P->MidY, P->SeenInA);
	if (P->ZoneB != P->ZoneA) SndCollectVisibleNodes(*P->ZoneB, P->MidX, P->MidY, P->SeenInB);
	P->Number = static_cast<int32_t>(M->Portals.size());
	M->Portals.push_back(P);
	C->ZoneA->Portals.push_back(P);
	if (C->ZoneB != C->ZoneA) C->ZoneB->Portals.push_back(P);
	// The portal table is stale until the host rebuilds it.
	M->PortalTableSide = static_cast<size_t>(-1);
	return P;
}

int32_t APSP_bDestroyPortal(SNDPortal* Portal)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0;
	SndZoneLocks Guard(*M);
	const auto Found = std::find(M->Portals.begin(), M->Portals.end(), Portal);
	if (Found == M->Portals.end()) return 0;
	M->Portals.erase(Found);
	RemovePortal(Portal->ZoneA->Portals, Portal);
	RemovePortal(Portal->ZoneB->Portals, Portal);
	// Paths already found may name it: they forget where they crossed it.
	for (SNDSource* S : M->Sources)
		for (SNDPathResult* R : {&S->Paths.Primary, &S->Paths.Second})
			for (SNDPathPoint& P : R->Points)
				if (P.Owner == Portal) P.Owner = nullptr;
	for (SNDSource* S : M->Sources)
		if (S->Paths.LastPortal == Portal) S->Paths.LastPortal = nullptr;
	delete Portal;
	M->PortalTableSide = static_cast<size_t>(-1);
	return 1;
}
