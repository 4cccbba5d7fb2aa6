// The light records the scene keeps across frames: two per light actor, one
// for ordinary views and one for mirrored views and sub-views. A record is
// rebuilt when its light asks for it and kept otherwise; a light the frame
// does not meet loses its records, so a destroyed light never leaves one
// behind for whatever object takes its place.
#pragma once

#include "engine/Scene/SceneLight.h"

#include <memory>
#include <unordered_map>

class ALight;

class FLightRecordCache
{
public:
	enum ELightView
	{
		VIEW_Ordinary = 0,
		VIEW_Reflection = 1,
		VIEW_Count = 2,
	};

	// The kept record of a light for a view kind, or none.
	FSceneLight* Find(const ALight* Light, INT View) const;
	// The same, for the frame's gather: the light is met and keeps its records.
	FSceneLight* Take(const ALight* Light, INT View);
	// Frees the light's record of this view kind and makes a new one from the light as it stands.
	FSceneLight* Rebuild(ALight* Light, INT View, FLOAT LightMultiplier);
	// Starts a frame: every light met (taken or rebuilt) until the next call
	// keeps its records, the others are dropped then.
	void StartFrame();
	void Flush() { Entries.clear(); }
	INT Num() const { return static_cast<INT>(Entries.size()); }

private:
	struct FEntry
	{
		std::unique_ptr<FSceneLight> Records[VIEW_Count];
		UBOOL Met = 0;
	};
	std::unordered_map<const ALight*, FEntry> Entries;
};
