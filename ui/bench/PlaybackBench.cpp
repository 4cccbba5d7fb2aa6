// Timeline playback: an area of many elements, each blending between keys.
#include "ui/Area.h"
#include "ui/DefaultFactories.h"
#include "ui/Element.h"
#include "ui/Enumerations.h"
#include "ui/Factory.h"
#include "ui/KeyFrame.h"

#include <benchmark/benchmark.h>

namespace {

void AreaTickWithBlends(benchmark::State& state)
{
	// The factory has to exist before the loops below, which make their elements and key states
	// through it.
	tarsk::Factory::Create(new tarsk::DefaultInstanceFactory, nullptr, new tarsk::DefaultActionFactory, nullptr);
	tarsk::Area area;
	for (int i = 0; i < state.range(0); ++i) {
		tarsk::Element* element = tarsk::GetFactory()->CreateInstanceByType(tarsk::TypePlaceholder);
		for (int frame = 0; frame < 8; ++frame) {
			auto* key = new tarsk::KeyFrame(tarsk::GetFactory()->CreateKeyState(tarsk::TypePlaceholder));
			key->SetFrameIndex(frame * 10);
			// Frames 0 to 5 get modes 1 to 6, and frames 6 and 7 start again at 1 and 2, so each
			// element mixes six modes.
			key->SetInterpolation(1 + frame % 6);
			element->AddKeyFrame(key);
		}
		area.AddChild(element);
	}
	for (auto _ : state) {
		area.Tick(16);
		if (area.GetTime() > 8000)
			area.SetTime(0, false);
	}
	// An item is one element in one tick.
	state.SetItemsProcessed(state.iterations() * state.range(0));
	tarsk::DestroyFactory();
}
BENCHMARK(AreaTickWithBlends)->Arg(16)->Arg(256);

} // namespace
