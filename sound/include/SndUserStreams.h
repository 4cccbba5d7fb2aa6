// What the game gives for a stream of sound data of its own (a user track):
// how the data comes (filled on request, or pushed in buffers handed back once
// read) and the buffers it pushes.
#pragma once

#include <cstdint>

// Fills Count bytes at Buffer for the stream.
using SndUserFillCallback = void (*)(intptr_t Stream, uint32_t Count, void* Buffer);
// A pushed buffer is the game's again.
using SndUserReleaseCallback = void (*)(intptr_t Stream, int32_t Id, intptr_t Value);

enum SndUserSourceKind : int32_t
{
	SND_USER_EMPTY = 0,
	SND_USER_CALLBACK = 1,
	SND_USER_PUSH = 2,
};

struct SndUserStreamSettings
{
	int32_t Kind;
	void* GameCallback; // the fill callback, or the release callback of a push buffer
	void (*UserCallback)(intptr_t Data); // a reset has been heard
	intptr_t UserData;
};

struct SndUserBuffer
{
	uint32_t Size;
	const void* Data;
};

// A user track's data: decoder type (1 PCM, 3 IMA ADPCM, 4 Ogg Vorbis) and the
// bits, channels and rate of the decoded frames.
struct SndTrackDescription
{
	uint32_t DecoderType;
	uint32_t Bits;
	uint32_t Channels;
	uint32_t Rate;
};
