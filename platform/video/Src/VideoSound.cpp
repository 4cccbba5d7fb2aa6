/*
 * Turns the PCM tracks of a parsed video into playing sound buffers, one per track. SetDevice must
 * come before Start, which finds the frame's place in the sound, copies the rest of each track
 * into a new buffer and plays it. Voices holds a reference to each buffer until Stop, and the
 * object holds one to the device until it is replaced or destroyed.
 */
#include "VideoSound.h"

#include "platform/video/VideoPlayback.h"

#include "platform/dsound/DSoundLayer.h"

#include <cmath>
#include <cstring>

namespace video
{
	int32_t VideoVolumeToMillibels(int32_t Volume)
	{
		if (Volume <= 0) return dsnd::DSBVOLUME_MIN;
		if (Volume >= UnityVolume) return dsnd::DSBVOLUME_MAX;
		// Hundredths of a decibel: half of UnityVolume gives 2000 * log10(0.5), about -602. Zero
		// was answered above, as its logarithm is minus infinity.
		const double Millibels = 2000.0 * std::log10(double(Volume) / UnityVolume);
		return Millibels < dsnd::DSBVOLUME_MIN ? dsnd::DSBVOLUME_MIN : static_cast<int32_t>(std::lround(Millibels));
	}

	VideoVoices::~VideoVoices()
	{
		Stop();
		if (Device) Device->Release();
	}

	void VideoVoices::SetDevice(dsnd::DirectSound* Output)
	{
		// Taken before the old reference is dropped, so setting the same device again cannot free
		// it in between.
		if (Output) Output->AddRef();
		Stop();
		if (Device) Device->Release();
		Device = Output;
	}

	void VideoVoices::Start(const uint8_t* File, const FileLayout& Layout, const uint32_t* Ids, const int32_t* Volumes, uint32_t Count,
		uint32_t Frame)
	{
		Stop();
		if (!Device || !File || Layout.SampleRate == 0 || Layout.Channels == 0 || Layout.RateNumerator == 0) return;
		const uint32_t BlockAlign = uint32_t(Layout.Channels) * (Layout.BitsPerSample / 8);
		if (BlockAlign == 0) return;
		dsnd::WaveFormat Format{};
		Format.wFormatTag = 1; // PCM
		Format.nChannels = Layout.Channels;
		Format.nSamplesPerSec = Layout.SampleRate;
		Format.nBlockAlign = static_cast<uint16_t>(BlockAlign);
		Format.nAvgBytesPerSec = Layout.SampleRate * BlockAlign;
		Format.wBitsPerSample = Layout.BitsPerSample;
		// Where the picture's frame starts in the sound, in whole sample blocks.
		// (Wide: a hostile header's rate terms and sample rate would wrap 64 bits.)
		const unsigned __int128 Block =
			static_cast<unsigned __int128>(Frame > 0 ? Frame - 1 : 0) * Layout.RateDenominator * Layout.SampleRate / Layout.RateNumerator;

		for (uint32_t i = 0; i < Count; ++i)
		{
			const TrackEntry* Track = Layout.FindTrack(Ids[i]);
			if (!Track) continue;
			// The track is over before this frame. Testing in the wide type makes the casts below
			// lossless. At 10 frames a second and 22050 Hz, frame 11 starts at block 22050, which
			// is byte 88200 in 16-bit stereo.
			if (Block * BlockAlign >= Track->Bytes) continue;
			const uint32_t Skip = static_cast<uint32_t>(Block * BlockAlign);
			const uint32_t Bytes = static_cast<uint32_t>(Track->Bytes - Skip);
			dsnd::BufferDesc Desc{};
			Desc.dwSize = dsnd::DSBUFFERDESC_SIZE;
			Desc.dwFlags = dsnd::DSBCAPS_CTRLVOLUME | dsnd::DSBCAPS_GLOBALFOCUS;
			Desc.dwBufferBytes = Bytes;
			Desc.lpwfxFormat = &Format;
			dsnd::SoundBuffer* Buffer = nullptr;
			if (dsnd::Failed(Device->CreateSoundBuffer(Desc, &Buffer, nullptr)) || !Buffer) continue;
			void* First = nullptr;
			void* Second = nullptr;
			dsnd::DWORD FirstBytes = 0, SecondBytes = 0;
			if (dsnd::Failed(Buffer->Lock(0, Bytes, &First, &FirstBytes, &Second, &SecondBytes, dsnd::DSBLOCK_ENTIREBUFFER)) || !First)
			{
				Buffer->Release();
				continue;
			}
			// The parser keeps every track inside the file; the lock may hand out less than asked.
			const uint8_t* Samples = File + Track->Offset + Skip;
			const dsnd::DWORD Copied = FirstBytes < Bytes ? FirstBytes : Bytes;
			std::memcpy(First, Samples, Copied);
			if (Second && SecondBytes && Copied < Bytes)
				std::memcpy(Second, Samples + Copied, SecondBytes < Bytes - Copied ? SecondBytes : Bytes - Copied);
			Buffer->Unlock(First, FirstBytes, Second, SecondBytes);
			// Set before Play, so that the track does not begin at another level.
			Buffer->SetVolume(VideoVolumeToMillibels(Volumes ? Volumes[i] : UnityVolume));
			Buffer->Play(0, 0, 0);
			// From here Stop releases the buffer; the failure path above had to do it itself.
			Voices.push_back({ Ids[i], Buffer });
		}
	}

	void VideoVoices::SetVolume(uint32_t TrackId, int32_t Volume)
	{
		for (Voice& V : Voices)
			if (V.TrackId == TrackId) V.Buffer->SetVolume(VideoVolumeToMillibels(Volume));
	}

	void VideoVoices::Stop()
	{
		for (Voice& V : Voices)
		{
			V.Buffer->Stop();
			V.Buffer->Release();
		}
		// Emptied so that a second Stop, as from the destructor, releases nothing twice.
		Voices.clear();
	}
}
