// The level's memory stacks: query results live on the scratch stack (the
// core's), per-frame lists such as deferred ticks on the frame stack; both
// are marked and released by the level tick.
#pragma once

#include "core/Base/ChunkStack.h"

inline FChunkStack& GScratchStack = GMem;
extern FChunkStack GFrameStack;

// A mark that is released when it goes out of scope.
class FScopedStackMark
{
public:
	explicit FScopedStackMark(FChunkStack& Stack) : Mark(Stack) {}
	~FScopedStackMark() { Mark.Pop(); }
	FScopedStackMark(const FScopedStackMark&) = delete;
	FScopedStackMark& operator=(const FScopedStackMark&) = delete;

private:
	FChunkMark Mark;
};
