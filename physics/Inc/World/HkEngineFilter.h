// The engine's collision filter: the kit's group filter (32 layers) with the
// engine's reading of a filter word for two bodies: layer (bits 0-4),
// subsystem id (5-10), ignored subsystem id (11-16) and system group (17-31).
// Stored worlds carry it by its class name, "HkEngineFilter".
#pragma once

#include "platform/physicskit/KitFilter.h"

class KitClassRegistry;

class FHkEngineFilter : public KitGroupFilter
{
public:
	bool IsCollisionEnabled(uint32_t A, uint32_t B) const override;
	const char* GetClassName() const override { return "HkEngineFilter"; }

	// Registers the class with an archive's classes so stored worlds keep their filter.
	static void RegisterClass(KitClassRegistry& Classes);
	// The layer table of a level's world build: every pair collides but the disabled ones.
	static FHkEngineFilter* CreateLevelFilter();
};

// Filter word fields.
inline uint32_t HkFilterLayer(uint32_t Word) { return Word & 31u; }
inline uint32_t HkFilterSubsystem(uint32_t Word) { return (Word >> 5) & 63u; }
inline uint32_t HkFilterIgnoredSubsystem(uint32_t Word) { return (Word >> 11) & 63u; }
inline uint32_t HkFilterSystemGroup(uint32_t Word) { return Word >> 17; }
inline uint32_t HkFilterWord(uint32_t Layer, uint32_t SystemGroup, uint32_t Subsystem, uint32_t Ignored)
{
	return (Layer & 31u) | (Subsystem & 63u) << 5 | (Ignored & 63u) << 11 | SystemGroup << 17;
}
