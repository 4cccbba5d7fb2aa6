// One stream of chunks carrying several tracks, read for as many decoders:
// each decoder pulls through the reader, which knows it by the track it was
// registered under, reads chunks when a track needs them and keeps them until
// every track has read past them.
#pragma once

#include "CTool.h"

#include <cstdint>
#include <deque>
#include <vector>

constexpr uint32_t SND_C_MULTITRACK_VERSION = 7;
constexpr uint32_t SND_C_MULTITRACK_HEADER = 64;
constexpr uint32_t SND_C_MULTITRACK_MAX_TRACKS = 8;
// What a file may ask the reader to hold: a chunk, the prefix table, and the
// chunks kept between the slowest and the fastest track.
constexpr uint32_t SND_C_MULTITRACK_MAX_CHUNK = 1u << 20;
constexpr uint32_t SND_C_MULTITRACK_MAX_PREFIX = 1u << 20;
constexpr uint32_t SND_C_MULTITRACK_MAX_KEPT = 4u << 20;

class CMultitrackReader : public CTool
{
public:
	// Tracks: 0 makes nothing (null); 1 makes a reader that no track can read.
	static CMultitrackReader* Create(uint32_t Tracks);
	~CMultitrackReader() override = default;

	bool SetTrackCount(uint32_t Tracks);
	uint32_t GetTrackCount() const { return m_ulTracks; }
	bool RegisterReader(CTool* Caller, uint32_t Track);
	void UnregisterReader(CTool* Caller);
	int32_t GetTrack(const CTool* Caller) const;
	bool HasReader(uint32_t Track) const;

	int32_t ConnectInput(CTool* Input) override;
	int32_t ReplaceInput(CTool* NewInput, int32_t Id) override;
	int32_t DisconnectInput(int32_t Id) override;
	int32_t AcceptsInputFormat(const SndFormat& Format) override;
	SndReal GetPosByte() override;
	int32_t ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller) override;

	// What the reader holds now, for the engine's own checks.
	size_t GetKeptChunks() const { return m_Chunks.size(); }
	bool IsInitialised() const { return m_bInitialised; }

private:
	CMultitrackReader() = default;

	struct Chunk
	{
		uint32_t Id;
		uint32_t Kind;
		std::vector<uint8_t> Bytes;
		uint32_t Start[SND_C_MULTITRACK_MAX_TRACKS]; // each track's bytes within Bytes
		uint32_t End[SND_C_MULTITRACK_MAX_TRACKS];
	};
	struct Track
	{
		CTool* Caller = nullptr;
		uint64_t Chunk = 0; // absolute number of the chunk it reads
		uint32_t Offset = 0; // read into that chunk's bytes of this track
		bool Done = false;
		std::vector<uint8_t> Prefix;
		uint32_t PrefixDelivered = 0;
		uint64_t Requested = 0;
		uint64_t Delivered = 0;
	};

	void Reset();
	// Fills m_Staging to Need bytes across calls: 0 when full, else the input's status.
	int32_t Stage(uint32_t Need);
	int32_t ReadHeader();
	bool CheckHeader();
	bool TakePrefixTable();
	bool TakeChunk();
	void DropReadChunks();
	int32_t Fail();

	CTool* m_pInput = nullptr;
	std::vector<Track> m_Tracks;
	uint32_t m_ulTracks = 0;
	std::deque<Chunk> m_Chunks;
	uint64_t m_ulFirstChunk = 0; // absolute number of m_Chunks.front()
	uint64_t m_ulKeptBytes = 0;
	std::vector<uint8_t> m_Staging;
	uint32_t m_Header[16] = {};
	bool m_bHeaderRead = false;
	bool m_bInitialised = false;
	bool m_bInputEnded = false;
	bool m_bNear = false; // the input said its end is near
	int32_t m_lStarved = -1;
	int32_t m_lCurrent = -1;
};
