// The propagation module's start and stop, its settings and its portals.
#include "SndPropagationZone.h"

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

int32_t APSP_bCreatePropagationManager(intptr_t VolumeLine)
{
	std::lock_guard<std::mutex> Guard(GManagerLife);
	if (GManager) return 0;
	GManager = std::make_unique<SNDPropagationManager>();
	GManager->VolumeLine = VolumeLine;
	return 1;
}

void APSP_DeinitSoundPropagation()
{
	std::lock_guard<std::mutex> Guard(GManagerLife);
	if (!GManager) return;
	{
		std::lock_guard<std::recursive_mutex> Inner(GManager->Lock);
		for (SNDPortal* P : GManager->Portals) delete P;
		for (SNDZone* Z : GManager->Zones) delete Z;
		GManager->Portals.clear();
		GManager->Zones.clear();
	}
	GManager.reset();
}

bool APSP_bIsPropagationUp() { return GManager != nullptr; }

float APSP_rSetMaxBendAngle(float Degrees)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M) return 0.f;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	const float Previous = M->BendNormaliser * 180.f;
	M->BendNormaliser = Degrees * 0.0055555557f;
	return Previous;
}

SNDPortal* APSP_hCreatePortal(const SNDPortalCreation* C)
{
	SNDPropagationManager* M = SndPropagationManager();
	if (!M || !C || !C->ZoneA || !C->ZoneB) return nullptr;
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	const auto Known = [M](const SNDZone* Z) { return std::find(M->Zones.begin(), M->Zones.end(), Z) != M->Zones.end(); };
	if (!Known(C->ZoneA) || !Known(C->ZoneB)) return nullptr;
	SNDPortal* P = new SNDPortal;
	P->ZoneA = C->ZoneA, P->ZoneB = C->ZoneB;
	P->X1 = C->X1, P->Y1 = C->Y1, P->X2 = C->X2, P->Y2 = C->Y2;
	P->MidX = (C->X1 + C->X2) * 0.5f, P->MidY = (C->Y1 + C->Y2) * 0.5f;
	P->FirstHeight = C->FirstHeight, P->SecondHeight = C->SecondHeight;
	P->DoorId = C->DoorId;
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
	std::lock_guard<std::recursive_mutex> Guard(M->Lock);
	const auto Found = std::find(M->Portals.begin(), M->Portals.end(), Portal);
	if (Found == M->Portals.end()) return 0;
	M->Portals.erase(Found);
	RemovePortal(Portal->ZoneA->Portals, Portal);
	RemovePortal(Portal->ZoneB->Portals, Portal);
	delete Portal;
	M->PortalTableSide = static_cast<size_t>(-1);
	return 1;
}
