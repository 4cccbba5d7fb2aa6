// The game engine as its players' input objects see it: the frame counter,
// the engine clock, the kind of session and the engine's input route. The
// engine attaches itself when it starts and detaches when it exits, so an
// input object never reaches an engine that has gone.
#pragma once

class UGameEngine;

void appAttachGameEngineInput(UGameEngine* Engine);
void appDetachGameEngineInput(UGameEngine* Engine);
