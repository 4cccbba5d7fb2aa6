#include "ui/DrawTarget.h"

namespace tarsk {
namespace {
DrawTarget* GTarget = nullptr;
} // namespace

void SetDrawTarget(DrawTarget* target) { GTarget = target; }

DrawTarget* GetDrawTarget() { return GTarget; }

} // namespace tarsk
