// Ogg Vorbis bytes for the sound engine's tests, made with the system's encoder.
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// A tone encoded with the system's Vorbis encoder.
inline std::vector<uint8_t> SndEncodeTone(int Channels, int Rate, double Frequency, double Amplitude, int Frames)
{
	std::vector<uint8_t> File;
	vorbis_info Info;
	vorbis_info_init(&Info);
	if (vorbis_encode_init_vbr(&Info, Channels, Rate, 0.4f) != 0)
		return File;
	vorbis_comment Comment;
	vorbis_comment_init(&Comment);
	vorbis_dsp_state Dsp;
	vorbis_block Block;
	vorbis_analysis_init(&Dsp, &Info);
	vorbis_block_init(&Dsp, &Block);
	ogg_stream_state Stream;
	ogg_stream_init(&Stream, 1234);
	ogg_packet Id, CommentPacket, Code;
	vorbis_analysis_headerout(&Dsp, &Comment, &Id, &CommentPacket, &Code);
	ogg_stream_packetin(&Stream, &Id);
	ogg_stream_packetin(&Stream, &CommentPacket);
	ogg_stream_packetin(&Stream, &Code);
	ogg_page Page;
	auto Append = [&](const ogg_page& P) {
		File.insert(File.end(), P.header, P.header + P.header_len);
		File.insert(File.end(), P.body, P.body + P.body_len);
	};
	while (ogg_stream_flush(&Stream, &Page))
		Append(Page);
	const int Chunk = 1024;
	for (int Done = 0; Done <= Frames;)
	{
		const int N = Done < Frames ? std::min(Chunk, Frames - Done) : 0;
		if (N > 0)
		{
			float** Buffer = vorbis_analysis_buffer(&Dsp, N);
			for (int i = 0; i < N; ++i)
				for (int c = 0; c < Channels; ++c)
					Buffer[c][i] = static_cast<float>(Amplitude * std::sin(2 * M_PI * Frequency * (Done + i) / Rate));
		}
		vorbis_analysis_wrote(&Dsp, N);
		Done += N > 0 ? N : 1;
		while (vorbis_analysis_blockout(&Dsp, &Block) == 1)
		{
			vorbis_analysis(&Block, nullptr);
			vorbis_bitrate_addblock(&Block);
			ogg_packet Packet;
			while (vorbis_bitrate_flushpacket(&Dsp, &Packet))
			{
				ogg_stream_packetin(&Stream, &Packet);
				while (ogg_stream_pageout(&Stream, &Page))
					Append(Page);
			}
		}
	}
	while (ogg_stream_flush(&Stream, &Page))
		Append(Page);
	ogg_stream_clear(&Stream);
	vorbis_block_clear(&Block);
	vorbis_dsp_clear(&Dsp);
	vorbis_comment_clear(&Comment);
	vorbis_info_clear(&Info);
	return File;
}
