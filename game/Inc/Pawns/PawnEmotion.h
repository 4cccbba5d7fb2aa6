// What a character asks of its emotion object, the facial expression it shows.
// The AI library's emotion class implements it beside its object base; an
// object without it (or none) is an emotion that never changes.
#pragma once

#include "core/Base/CoreTypes.h"

class FPawnEmotion
{
public:
	virtual ~FPawnEmotion() = default;
	// Once a frame, with the frame's time.
	virtual void TickEmotion(FLOAT DeltaSeconds) = 0;
};
