// Ogg Vorbis bytes made with the system's encoder, for whoever writes sound
// data (the content tool's songs, the tests' tones). The game only decodes:
// it neither includes this nor links the encoder.
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// Encodes Frames frames of Channels channels at Rate. Fill(Buffers, First, Count)
// writes frames First .. First + Count - 1 into the encoder's buffers, one a
// channel. The stream's serial number is the caller's, so that every run
// encodes the same bytes. Empty when the encoder takes no such stream.
template <typename FillFrames>
std::vector<uint8_t> SndEncodeVorbis(int Channels, int Rate, float Quality, int Serial, int64_t Frames, FillFrames&& Fill)
{
	std::vector<uint8_t> File;
	vorbis_info Info;
	vorbis_info_init(&Info);
	if (vorbis_encode_init_vbr(&Info, Channels, Rate, Quality) != 0)
	{
		vorbis_info_clear(&Info);
		return File;
	}
	vorbis_comment Comment;
	vorbis_comment_init(&Comment);
	vorbis_dsp_state Dsp;
	vorbis_block Block;
	vorbis_analysis_init(&Dsp, &Info);
	vorbis_block_init(&Dsp, &Block);
	ogg_stream_state Stream;
	ogg_stream_init(&Stream, Serial);
	ogg_packet Id, CommentPacket, Code;
	vorbis_analysis_headerout(&Dsp, &Comment, &Id, &CommentPacket, &Code);
	ogg_stream_packetin(&Stream, &Id);
	ogg_stream_packetin(&Stream, &CommentPacket);
	ogg_stream_packetin(&Stream, &Code);
	ogg_page Page;
	bool Ended = false;
	auto Append = [&File, &Ended](const ogg_page& P) {
		File.insert(File.end(), P.header, P.header + P.header_len);
		File.insert(File.end(), P.body, P.body + P.body_len);
		Ended = ogg_page_eos(&P) != 0;
	};
	while (ogg_stream_flush(&Stream, &Page)) Append(Page);
	const int64_t Chunk = 1024;
	for (int64_t Done = 0; !Ended;)
	{
		// A write of nothing marks the end; the last page then carries the end of stream.
		const int N = static_cast<int>(std::min(Chunk, Frames - Done));
		if (N > 0) Fill(vorbis_analysis_buffer(&Dsp, N), Done, N);
		vorbis_analysis_wrote(&Dsp, std::max(N, 0));
		Done += std::max(N, 0);
		while (vorbis_analysis_blockout(&Dsp, &Block) == 1)
		{
			vorbis_analysis(&Block, nullptr);
			vorbis_bitrate_addblock(&Block);
			ogg_packet Packet;
			while (vorbis_bitrate_flushpacket(&Dsp, &Packet))
			{
				ogg_stream_packetin(&Stream, &Packet);
				while (!Ended && ogg_stream_pageout(&Stream, &Page)) Append(Page);
			}
		}
		if (N > 0) continue;
		// Whatever the stream still holds after the end goes out as the last pages.
		while (!Ended && ogg_stream_flush(&Stream, &Page)) Append(Page);
		break;
	}
	ogg_stream_clear(&Stream);
	vorbis_block_clear(&Block);
	vorbis_dsp_clear(&Dsp);
	vorbis_comment_clear(&Comment);
	vorbis_info_clear(&Info);
	return File;
}
