/*
 * Splits one interleaved byte stream into tracks, each pulled by its own registered caller through
 * ReadBytes. The first call stages and checks the header and the table of track prefixes; after
 * that, whichever track runs out of data fetches the next chunk for all. Chunks stay queued until
 * every unfinished track has read past them, so tracks may advance at different speeds within a
 * memory limit. Set the track count before registering callers, and connect the input before
 * reading.
 */
#include "CMultitrackReader.h"

#include "sound/SndCore.h"

#include <algorithm>
#include <cstring>

namespace
{
// Assembles a little-endian word byte by byte, so P needs no alignment: the bytes 10 02 00 00 in
// hex give 528.
uint32_t WordAt(const uint8_t* P)
{
	return static_cast<uint32_t>(P[0]) | static_cast<uint32_t>(P[1]) << 8 | static_cast<uint32_t>(P[2]) << 16 |
		static_cast<uint32_t>(P[3]) << 24;
}

constexpr uint32_t SND_C_CHUNK_DATA = 3;
} // namespace

CMultitrackReader* CMultitrackReader::Create(uint32_t Tracks)
{
	if (Tracks == 0 || Tracks > SND_C_MULTITRACK_MAX_TRACKS)
		return nullptr;
	CMultitrackReader* R = new CMultitrackReader;
	if (!R)
		return nullptr;
	R->m_Format = {SND_FORMAT_RAW_BYTES, 16, 1, 0};
	// One track is no multitrack: the reader stays without tracks.
	if (Tracks >= 2)
		R->SetTrackCount(Tracks);
	return R;
}

// Replaces all track records, which also forgets their callers; they have to register again
// afterwards.
bool CMultitrackReader::SetTrackCount(uint32_t Tracks)
{
	if (Tracks < 2 || Tracks > SND_C_MULTITRACK_MAX_TRACKS)
		return false;
	m_ulTracks = Tracks;
	m_Tracks.assign(Tracks, Track());
	Reset();
	return true;
}

// Returns to the start of a stream but keeps the registered callers. Track positions and
// m_ulFirstChunk count chunks in the same numbering, so they are restarted together.
void CMultitrackReader::Reset()
{
	for (Track& T : m_Tracks)
	{
		CTool* Caller = T.Caller;
		T = Track();
		T.Caller = Caller;
	}
	m_Chunks.clear();
	m_ulFirstChunk = 0;
	m_ulKeptBytes = 0;
	m_Staging.clear();
	std::memset(m_Header, 0, sizeof m_Header);
	m_bHeaderRead = m_bInitialised = m_bInputEnded = m_bNear = false;
	m_lStarved = m_lCurrent = -1;
	m_lState = SND_TOOL_RUNNING;
}

// A caller may serve one track only, since GetTrack finds the track from the caller alone.
bool CMultitrackReader::RegisterReader(CTool* Caller, uint32_t Track)
{
	if (!Caller || Track >= m_ulTracks || m_Tracks[Track].Caller || GetTrack(Caller) >= 0)
		return false;
	m_Tracks[Track].Caller = Caller;
	return true;
}

void CMultitrackReader::UnregisterReader(CTool* Caller)
{
	for (Track& T : m_Tracks)
		if (T.Caller == Caller)
			T.Caller = nullptr;
}

// A null caller gives -1 instead of matching a track that has no caller.
int32_t CMultitrackReader::GetTrack(const CTool* Caller) const
{
	for (uint32_t i = 0; Caller && i < m_ulTracks; ++i)
		if (m_Tracks[i].Caller == Caller)
			return static_cast<int32_t>(i);
	return -1;
}

bool CMultitrackReader::HasReader(uint32_t Track) const { return Track < m_ulTracks && m_Tracks[Track].Caller; }

// There is a single input, whose id is 0. It must be disconnected before another can be connected.
int32_t CMultitrackReader::ConnectInput(CTool* Input)
{
	if (!Input || m_pInput)
		return -1;
	m_pInput = Input;
	m_lInputCount = 1;
	return 0;
}

int32_t CMultitrackReader::ReplaceInput(CTool* NewInput, int32_t Id)
{
	if (Id != 0 || !NewInput)
		return 0;
	m_pInput = NewInput;
	return 1;
}

int32_t CMultitrackReader::DisconnectInput(int32_t Id)
{
	if (Id != 0 || !m_pInput)
		return 0;
	m_pInput = nullptr;
	m_lInputCount = 0;
	return 1;
}

int32_t CMultitrackReader::AcceptsInputFormat(const SndFormat& Format) { return Format.FormatTag == SND_FORMAT_RAW_BYTES; }

SndReal CMultitrackReader::GetPosByte()
{
	if (m_pInput && m_pInput->GetPosByte() == SND_C_REAL_FINISHED)
		return SND_C_REAL_FINISHED;
	return m_ulTracks ? static_cast<SndReal>(std::min<uint64_t>(m_Tracks[0].Delivered, INT32_MAX)) : 0;
}

// A failure is final: later reads report FINISHED until a reset.
int32_t CMultitrackReader::Fail()
{
	m_lState = SND_TOOL_STATE_FINISHED;
	return SND_TOOL_ERROR;
}

// Gathers bytes until Need are staged, and returns 0 only then. With 4096 needed, 1000 staged and
// 500 received, the buffer shrinks back to 1500 and the next try asks for 2596. After four short
// reads it reports STARVED, so a slow input cannot keep the caller looping.
int32_t CMultitrackReader::Stage(uint32_t Need)
{
	if (!m_pInput)
		return SND_TOOL_ERROR;
	// Bytes a starved input gave stay staged: the next call goes on from them.
	for (int Try = 0; Try < 4 && m_Staging.size() < Need; ++Try)
	{
		const size_t Have = m_Staging.size();
		m_Staging.resize(Need);
		uint32_t Got = 0;
		const int32_t Status = m_pInput->ReadBytes({static_cast<uint32_t>(Need - Have), m_Staging.data() + Have}, Got, this);
		m_Staging.resize(Have + std::min<size_t>(Got, Need - Have));
		if (Status == SND_TOOL_SEGMENT_NEAR)
			m_bNear = true;
		if (Status == SND_TOOL_SEGMENT_END || Status == SND_TOOL_FINISHED)
		{
			m_bInputEnded = true;
			// An end or a starved status that arrives with the last needed bytes still counts as
			// success; m_bInputEnded remembers the end for the next read.
			return m_Staging.size() == Need ? 0 : SND_TOOL_SEGMENT_END;
		}
		if (Status == SND_TOOL_ERROR || Status == SND_TOOL_PAUSED || Status == SND_TOOL_STARVED)
			return m_Staging.size() == Need && Status == SND_TOOL_STARVED ? 0 : Status;
		if (Got == 0)
			return SND_TOOL_STARVED;
	}
	return m_Staging.size() == Need ? 0 : SND_TOOL_STARVED;
}

bool CMultitrackReader::CheckHeader()
{
	const uint32_t* H = m_Header;
	// A chunk opens with three words and one byte count per track: 28 bytes for four tracks.
	const uint32_t ChunkHeader = 12 + 4 * m_ulTracks;
	if (H[0] != SND_C_MULTITRACK_VERSION)
	{
		SND_fn_vDisplayError(SND_ERR_READ_FILE, "You have an old MultiTrack version. Rebuild your MultiTrack files!");
		return false;
	}
	// The chunk and the prefix table are held whole: their sizes are bounded.
	return H[2] == m_ulTracks && H[3] > SND_C_MULTITRACK_HEADER && H[4] != 0 && H[5] == ChunkHeader && H[6] >= ChunkHeader &&
		H[6] <= SND_C_MULTITRACK_MAX_CHUNK && H[7] != 0 && H[15] >= 4 * m_ulTracks && H[15] <= SND_C_MULTITRACK_MAX_PREFIX;
}

// The table holds one length per track, then the prefixes in track order. For two tracks with
// lengths 16 and 32 they lie at 8 to 24 and 24 to 56. Offset is 64 bits wide so that a huge length
// cannot wrap past the size test.
bool CMultitrackReader::TakePrefixTable()
{
	const uint32_t Size = m_Header[15];
	const uint8_t* P = m_Staging.data();
	uint64_t Offset = 4 * m_ulTracks;
	for (uint32_t t = 0; t < m_ulTracks; ++t)
	{
		const uint32_t N = WordAt(P + 4 * t);
		if (Offset + N > Size)
			return false;
		m_Tracks[t].Prefix.assign(P + Offset, P + Offset + N);
		Offset += N;
	}
	return true;
}

// CheckHeader has made sure that a chunk is at least as long as its own header, so the words can
// be read directly. With two tracks and counts of 100 and 60, the ranges are 20 to 120 and 120 to
// 180. A chunk of another kind gives empty ranges, but is queued so that tracks step over it and
// its id is still seen.
bool CMultitrackReader::TakeChunk()
{
	Chunk C;
	C.Bytes.swap(m_Staging);
	m_Staging.clear();
	const uint8_t* P = C.Bytes.data();
	const uint32_t Size = static_cast<uint32_t>(C.Bytes.size());
	C.Id = WordAt(P);
	C.Kind = WordAt(P + 8);
	// The tracks' byte counts come from the file: together they fit in the chunk.
	uint64_t At = 12 + 4 * m_ulTracks;
	for (uint32_t t = 0; t < m_ulTracks; ++t)
	{
		const uint32_t N = C.Kind == SND_C_CHUNK_DATA ? WordAt(P + 12 + 4 * t) : 0;
		if (At + N > Size)
			return false;
		C.Start[t] = static_cast<uint32_t>(At);
		C.End[t] = static_cast<uint32_t>(At + N);
		At += N;
	}
	m_ulKeptBytes += Size;
	m_Chunks.push_back(std::move(C));
	return true;
}

// With tracks at chunks 5 and 8 and the queue starting at 3, chunks 3 and 4 go. Finished tracks
// hold nothing back, and once all are done the queue empties.
void CMultitrackReader::DropReadChunks()
{
	uint64_t Oldest = UINT64_MAX;
	for (uint32_t t = 0; t < m_ulTracks; ++t)
		if (!m_Tracks[t].Done)
			Oldest = std::min(Oldest, m_Tracks[t].Chunk);
	while (!m_Chunks.empty() && m_ulFirstChunk < Oldest)
	{
		m_ulKeptBytes -= m_Chunks.front().Bytes.size();
		m_Chunks.pop_front();
		++m_ulFirstChunk;
	}
}

// Can be called again after a starved or paused input: m_bHeaderRead keeps the first stage from
// being repeated, and the staged bytes of the second are kept.
int32_t CMultitrackReader::ReadHeader()
{
	// 0 when the part is staged whole; a starved or paused input is waited for.
	auto StagePart = [this](uint32_t Need) {
		const int32_t S = Stage(Need);
		if (S == 0 || S == SND_TOOL_STARVED || S == SND_TOOL_PAUSED)
			return S;
		if (S == SND_TOOL_ERROR)
			SND_fn_vDisplayError(SND_ERR_WARNING, "Initialize : Problem getting data from source!");
		return Fail();
	};
	if (!m_bHeaderRead)
	{
		if (const int32_t S = StagePart(SND_C_MULTITRACK_HEADER))
			return S;
		for (int i = 0; i < 16; ++i)
			m_Header[i] = WordAt(m_Staging.data() + 4 * i);
		// Cleared before the table is staged, or the header's bytes would be counted as part of
		// it.
		m_Staging.clear();
		if (!CheckHeader())
			return Fail();
		m_bHeaderRead = true;
	}
	if (const int32_t S = StagePart(m_Header[15]))
		return S;
	if (!TakePrefixTable())
		return Fail();
	m_Staging.clear();
	m_bInitialised = true;
	return 0;
}

int32_t CMultitrackReader::ReadBytes(const SndToolRequest& Request, uint32_t& OutCount, CTool* Caller)
{
	OutCount = 0;
	if (m_lState == SND_TOOL_STATE_FINISHED)
		return SND_TOOL_FINISHED;
	if (m_lState == SND_TOOL_STATE_PAUSED)
		return SND_TOOL_PAUSED;
	const int32_t Index = GetTrack(Caller);
	m_lCurrent = Index;
	if (!m_bInitialised && m_ulTracks)
	{
		const int32_t S = ReadHeader();
		if (S != 0)
			return S;
	}
	if (Index < 0)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "Problem associating tracks!");
		return SND_TOOL_ERROR;
	}
	// While one track waits for a chunk the input could not complete, the others are turned away
	// until that track has called again.
	if (m_lStarved >= 0 && m_lStarved != Index)
		return SND_TOOL_STARVED;
	Track& T = m_Tracks[Index];
	uint8_t* Out = static_cast<uint8_t*>(Request.Buffer);
	const uint32_t Want = Out ? Request.Count : 0;
	uint32_t Copied = 0;
	T.Requested += Want;

	if (T.PrefixDelivered < T.Prefix.size())
	{
		const uint32_t N = std::min<uint32_t>(Want, static_cast<uint32_t>(T.Prefix.size()) - T.PrefixDelivered);
		std::memcpy(Out, T.Prefix.data() + T.PrefixDelivered, N);
		T.PrefixDelivered += N;
		Copied = N;
		// Frees the memory. The size is then 0, so the test above stays false for this track.
		if (T.PrefixDelivered == T.Prefix.size())
			std::vector<uint8_t>().swap(T.Prefix);
		if (Copied == Want)
		{
			OutCount = Copied;
			T.Delivered += Copied;
			return m_bNear ? SND_TOOL_SEGMENT_NEAR : SND_TOOL_DATA;
		}
	}
	if (T.Done)
	{
		OutCount = Copied;
		return SND_TOOL_SEGMENT_END;
	}

	int32_t Status = SND_TOOL_DATA;
	while (Copied < Want && !T.Done)
	{
		// T.Chunk counts from the start of the stream: with m_ulFirstChunk 3 and two chunks held,
		// 3 and 4 are here and 5 must be fetched.
		if (T.Chunk >= m_ulFirstChunk + m_Chunks.size())
		{
			if (m_bInputEnded)
			{
				// No last chunk came: the track ends with what there was.
				T.Done = true;
				break;
			}
			// A track far ahead of another waits for it rather than hold the whole stream.
			if (m_ulKeptBytes + m_Header[6] > SND_C_MULTITRACK_MAX_KEPT)
			{
				// m_lStarved is left alone here, so the slower tracks can still read and let old
				// chunks be dropped. Setting it would lock out the very tracks being waited for.
				Status = SND_TOOL_STARVED;
				break;
			}
			const int32_t S = Stage(m_Header[6]);
			if (S == SND_TOOL_STARVED)
			{
				m_lStarved = Index;
				Status = SND_TOOL_STARVED;
				break;
			}
			m_lStarved = -1;
			if (S == SND_TOOL_PAUSED)
			{
				Status = SND_TOOL_PAUSED;
				break;
			}
			if (S == SND_TOOL_ERROR)
			{
				SND_fn_vDisplayError(SND_ERR_WARNING, "GetDataByte : Problem getting data from source!");
				return Fail();
			}
			if (S == SND_TOOL_SEGMENT_END)
			{
				// A chunk cut short by the end of the data is no chunk.
				if (!m_Staging.empty())
					return Fail();
				// Stage has set m_bInputEnded, so the next pass ends the track.
				continue;
			}
			if (!TakeChunk())
				return Fail();
			if (m_Chunks.back().Id == m_Header[4] && !m_bInputEnded)
			{
				SND_fn_vDisplayError(SND_ERR_WARNING, "Problem found with stream source, C_END_OF_STREAM never returned!!");
				m_bInputEnded = true;
			}
			continue;
		}
		const Chunk& C = m_Chunks[static_cast<size_t>(T.Chunk - m_ulFirstChunk)];
		const uint32_t Left = C.End[Index] - C.Start[Index] - T.Offset;
		const uint32_t N = std::min(Left, Want - Copied);
		std::memcpy(Out + Copied, C.Bytes.data() + C.Start[Index] + T.Offset, N);
		Copied += N;
		T.Offset += N;
		// An empty range gets here with nothing copied and moves straight on to the next chunk.
		// Header word 4 is the id of the last chunk, which ends the track.
		if (T.Offset == C.End[Index] - C.Start[Index])
		{
			if (C.Id == m_Header[4])
				T.Done = true;
			else
			{
				++T.Chunk;
				T.Offset = 0;
			}
		}
	}
	// Only after the loop, because the loop reads through a reference into the queue.
	DropReadChunks();
	OutCount = Copied;
	T.Delivered += Copied;
	if (T.Done)
	{
		// The reader finishes when its last track does; until then a track that is done keeps
		// getting SEGMENT_END.
		bool All = true;
		for (const Track& Each : m_Tracks)
			All = All && Each.Done;
		if (All)
			m_lState = SND_TOOL_STATE_FINISHED;
		return SND_TOOL_SEGMENT_END;
	}
	// Bytes copied before the input starved are handed over as normal data, and the next call
	// meets the shortage.
	if (Status != SND_TOOL_DATA)
		return Copied && Status == SND_TOOL_STARVED ? SND_TOOL_DATA : Status;
	return m_bNear ? SND_TOOL_SEGMENT_NEAR : SND_TOOL_DATA;
}
