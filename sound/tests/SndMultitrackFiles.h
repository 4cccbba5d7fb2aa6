// Multitrack stream files for tests and fuzz seeds: a header, the tracks'
// prefixes and chunks of a fixed size holding every track's bytes.
#pragma once

#include <cstdint>
#include <vector>

// Describes the content of a multitrack file, which SndBuildMultitrack lays out as bytes: a
// header, the prefix sizes and prefixes, then chunks at a fixed stride. SndCountingMultitrack
// fills the structure with predictable bytes, so a reader's output can be checked by calculation.
// Words are written low byte first, and the total size is patched in last.
struct SndTestMultitrack
{
	std::vector<std::vector<uint8_t>> Prefixes; // one per track
	std::vector<std::vector<std::vector<uint8_t>>> Chunks; // chunk, then track
	uint32_t ChunkSize = 0; // 0: the smallest that holds every chunk
};

inline void SndPutWord(std::vector<uint8_t>& Out, uint32_t V)
{
	for (int i = 0; i < 4; ++i)
		Out.push_back(static_cast<uint8_t>(V >> (8 * i)));
}

inline void SndSetWord(std::vector<uint8_t>& Out, size_t At, uint32_t V)
{
	for (int i = 0; i < 4; ++i)
		Out[At + i] = static_cast<uint8_t>(V >> (8 * i));
}

// Takes at most eight tracks, the size of Full and of the header's table, and every chunk needs an
// entry for each track, even an empty one.
inline std::vector<uint8_t> SndBuildMultitrack(const SndTestMultitrack& M)
{
	const uint32_t Tracks = static_cast<uint32_t>(M.Prefixes.size());
	// Three words and one size per track: 20 bytes for two tracks.
	const uint32_t ChunkHeader = 12 + 4 * Tracks;
	uint32_t ChunkSize = M.ChunkSize;
	uint32_t Full[8] = {};
	for (const auto& C : M.Chunks)
	{
		uint32_t Bytes = ChunkHeader;
		for (uint32_t t = 0; t < Tracks; ++t)
		{
			Bytes += static_cast<uint32_t>(C[t].size());
			Full[t] = Full[t] > C[t].size() ? Full[t] : static_cast<uint32_t>(C[t].size());
		}
		// A requested size that is too small is raised to fit the largest chunk. Two tracks of 100
		// and 101 bytes need 20 + 201 = 221.
		ChunkSize = ChunkSize > Bytes ? ChunkSize : Bytes;
	}
	uint32_t PrefixTable = 4 * Tracks;
	for (const auto& P : M.Prefixes)
		PrefixTable += static_cast<uint32_t>(P.size());
	std::vector<uint8_t> Out;
	for (uint32_t w : {7u, 0u, Tracks, 0u, static_cast<uint32_t>(M.Chunks.size()), ChunkHeader, ChunkSize})
		SndPutWord(Out, w);
	// Largest chunk share per track; a track without bytes is written as 1, an absent one as 0.
	for (uint32_t t = 0; t < 8; ++t)
		SndPutWord(Out, t < Tracks ? (Full[t] ? Full[t] : 1) : 0);
	SndPutWord(Out, PrefixTable);
	for (const auto& P : M.Prefixes)
		SndPutWord(Out, static_cast<uint32_t>(P.size()));
	for (const auto& P : M.Prefixes)
		Out.insert(Out.end(), P.begin(), P.end());
	uint32_t Id = 1;
	for (const auto& C : M.Chunks)
	{
		const size_t Start = Out.size();
		SndPutWord(Out, Id++);
		SndPutWord(Out, 0);
		SndPutWord(Out, 3);
		for (uint32_t t = 0; t < Tracks; ++t)
			SndPutWord(Out, static_cast<uint32_t>(C[t].size()));
		for (uint32_t t = 0; t < Tracks; ++t)
			Out.insert(Out.end(), C[t].begin(), C[t].end());
		Out.resize(Start + ChunkSize, 0);
	}
	// Byte 12 is the fourth word, put as 0 above because the size was not known yet.
	SndSetWord(Out, 12, static_cast<uint32_t>(Out.size()));
	return Out;
}

// Track t's bytes of chunk c count up from a value of their own.
inline SndTestMultitrack SndCountingMultitrack(uint32_t Tracks, uint32_t Chunks, uint32_t BytesPerChunk,
	std::vector<uint32_t> PrefixSizes)
{
	SndTestMultitrack M;
	for (uint32_t t = 0; t < Tracks; ++t)
	{
		std::vector<uint8_t> P(PrefixSizes[t]);
		for (size_t i = 0; i < P.size(); ++i)
			P[i] = static_cast<uint8_t>(0xF0 + t);
		M.Prefixes.push_back(P);
	}
	for (uint32_t c = 0; c < Chunks; ++c)
	{
		std::vector<std::vector<uint8_t>> Chunk(Tracks);
		// Track t gets t extra bytes, so mixed-up track sizes show. Track 1 of chunk 2 starts at
		// 64 + 14 = 78.
		for (uint32_t t = 0; t < Tracks; ++t)
			for (uint32_t i = 0; i < BytesPerChunk + t; ++i)
				Chunk[t].push_back(static_cast<uint8_t>(t * 64 + c * 7 + i));
		M.Chunks.push_back(Chunk);
	}
	return M;
}
