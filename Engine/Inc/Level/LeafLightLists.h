// The lights that reach each BSP leaf of a level: the model's light table
// holds, per leaf, a run of light actors ended by null, and the leaf keeps
// where its run starts. The lighting estimate at a point and the scene's
// static lights read these runs, so a map build fills them once its lights
// stand where they will stay.
#pragma once

class ULevel;

// Rebuilds the runs from the level's static lights: a light joins every leaf
// its reach (a box of its radius around it) touches, in the level's actor
// order. Leaves no light reaches get no run. Returns the number of leaves lit.
int appBuildLeafLightLists(ULevel& Level);
