// Status codes that travel up a tool graph with every pull.
#pragma once

#include <cstdint>

enum SndToolStatus : int32_t
{
	SND_TOOL_ERROR = -1,
	SND_TOOL_DATA = 0,
	SND_TOOL_PAUSED = 1,
	SND_TOOL_FINISHED = 2,
	SND_TOOL_SILENCE = 3,
	SND_TOOL_SEGMENT_END = 4,
	SND_TOOL_SEGMENT_NEAR = 5,
	SND_TOOL_STARVED = 6,
	SND_TOOL_SILENT_SEGMENT_END = 7,
	SND_TOOL_SILENT_SEGMENT_NEAR = 8,
};

// Codes 3, 7 and 8 wrote nothing: the span is silence.
inline bool SndIsSilentStatus(int32_t Status)
{
	return Status == SND_TOOL_SILENCE || Status == SND_TOOL_SILENT_SEGMENT_END || Status == SND_TOOL_SILENT_SEGMENT_NEAR;
}

// Tool states.
constexpr int32_t SND_TOOL_RUNNING = 0;
constexpr int32_t SND_TOOL_STATE_PAUSED = 1;
constexpr int32_t SND_TOOL_STATE_FINISHED = 2;
