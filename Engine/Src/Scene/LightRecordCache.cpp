/*
 * Keeps built light records between frames, one slot per view kind, and drops lights that go
 * unused. Take and Rebuild mark a light as met, Find does not, and StartFrame erases those not met
 * since its last call.
 */
#include "engine/Scene/LightRecordCache.h"

#include "engine/Level/Light.h"

namespace
{
	INT SafeView(INT View) { return View == FLightRecordCache::VIEW_Reflection ? View : FLightRecordCache::VIEW_Ordinary; }
}

FSceneLight* FLightRecordCache::Find(const ALight* Light, INT View) const
{
	auto It = Entries.find(Light);
	return It == Entries.end() ? nullptr : It->second.Records[SafeView(View)].get();
}

FSceneLight* FLightRecordCache::Take(const ALight* Light, INT View)
{
	auto It = Entries.find(Light);
	if (It == Entries.end()) return nullptr;
	It->second.Met = 1;
	return It->second.Records[SafeView(View)].get();
}

FSceneLight* FLightRecordCache::Rebuild(ALight* Light, INT View, FLOAT LightMultiplier)
{
	if (!Light) return nullptr;
	FEntry& Entry = Entries[Light];
	Entry.Met = 1;
	std::unique_ptr<FSceneLight>& Slot = Entry.Records[SafeView(View)];
	// Frees the old record before the new one is built; pointers handed out earlier for this slot
	// are dead from here.
	Slot.reset();
	Slot = std::make_unique<FSceneLight>(Light, FLightParams::From(*Light), LightMultiplier);
	return Slot.get();
}

void FLightRecordCache::StartFrame()
{
	for (auto It = Entries.begin(); It != Entries.end();)
	{
		if (!It->second.Met)
		{
			It = Entries.erase(It);
			continue;
		}
		It->second.Met = 0;
		++It;
	}
}
