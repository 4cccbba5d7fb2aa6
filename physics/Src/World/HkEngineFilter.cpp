#include "physics/World/HkEngineFilter.h"

#include "platform/physicskit/KitArchive.h"

bool FHkEngineFilter::IsCollisionEnabled(uint32_t A, uint32_t B) const
{
	const uint32_t Group = HkFilterSystemGroup(A);
	if (Group != 0 && Group == HkFilterSystemGroup(B))
	{
		// One system: its parts collide unless one ignores the other; two parts without ids never do.
		if (HkFilterSubsystem(A) == 0 && HkFilterSubsystem(B) == 0) return false;
		return HkFilterSubsystem(A) != HkFilterIgnoredSubsystem(B) && HkFilterSubsystem(B) != HkFilterIgnoredSubsystem(A);
	}
	return LayersCollide(A, B);
}

void FHkEngineFilter::RegisterClass(KitClassRegistry& Classes)
{
	Classes.RegisterFilterClass("HkEngineFilter", [](KitByteReader& In, const KitArchiveContext&) -> KitCollisionFilter* {
		FHkEngineFilter* Filter = new FHkEngineFilter();
		if (!Filter->ReadState(In))
		{
			Filter->RemoveReference();
			return nullptr;
		}
		return Filter;
	});
}

FHkEngineFilter* FHkEngineFilter::CreateLevelFilter()
{
	FHkEngineFilter* Filter = new FHkEngineFilter();
	// Layers 1-7 with each other and layer 0 with all: the all-ones start grants these already.
	Filter->EnableCollisionBetweenLayerBitsets(0xFEu, 0xFEu);
	Filter->EnableCollisionBetweenLayerBitsets(1u, 0xFFFFFFFFu);
	static const int Disabled[][2] = {{5, 5}, {5, 1}, {7, 7}, {9, 1}, {9, 5}, {10, 8}, {10, 9}, {11, 1},
		{11, 5}, {11, 11}, {11, 8}, {11, 9}, {8, 8}, {9, 9}, {8, 9}};
	for (const auto& Pair : Disabled) Filter->DisableCollisionBetween(Pair[0], Pair[1]);
	return Filter;
}
