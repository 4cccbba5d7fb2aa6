#pragma once
// The interactive instances that are not buttons, each in a file of its own.
#include "ui/EditBoxInstance.h"
#include "ui/ListInstance.h"
#include "ui/SliderInstance.h"
