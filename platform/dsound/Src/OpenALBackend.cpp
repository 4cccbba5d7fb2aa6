/*
 * Plays DirectSound-shaped buffers through OpenAL Soft. OpenAlBackend opens a device and context
 * and wraps them in an AlDevice, which makes the buffers and owns the one reverb effect and slot.
 * The caller writes into a buffer's memory ring through Lock and Unlock; FeedLocked copies chunks
 * of it into a short queue on the source, and runs whenever a position or status is asked, on
 * Play, on a new position or from a loopback render. Locks are taken in one order: GDeviceMutex,
 * then the device's mutex, then a stream's.
 */
#include "platform/dsound/DSoundOpenAL.h"

#include "platform/dsound/DSoundEfx.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <deque>
#include <mutex>
#include <vector>

namespace dsnd
{
	namespace
	{
		// With chunks of about 10 ms, four queued buffers reach some 40 ms ahead of what is heard
		// and three some 30 ms. More would ride out longer pauses between feeds but copy ring data
		// earlier.
		constexpr int SND_C_AL_BUFFERS = 4;
		constexpr int SND_C_AL_BUFFERS_3D = 3;

		class AlDevice;
		// The device made last; the loopback render pumps it. One device at a time.
		std::mutex GDeviceMutex;
		// Not counted. AlDevice sets it in its constructor and clears it in its destructor, both
		// under GDeviceMutex.
		AlDevice* GCurrent = nullptr;

		// The library reads its driver list once, at its first call. Its ALSA
		// driver on a machine without any playback device fills standard error
		// with the sound system's complaints that there is no card, which read
		// as errors to act on where there is nothing to act on: without such a
		// device, and unless the user chose the drivers, it is left out. With a
		// card, whatever ALSA says stays to be seen.
		void ChooseDrivers()
		{
			static std::once_flag Once;
			std::call_once(Once, []
			{
				// A list set by the user wins, whatever devices exist.
				if (std::getenv("ALSOFT_DRIVERS")) return;
				std::error_code Error;
				// With the error code given, a missing or unreadable directory yields an empty
				// loop instead of an exception, and counts as no playback device.
				for (const auto& Entry : std::filesystem::directory_iterator("/dev/snd", Error))
				{
					// ALSA names its PCM nodes by card, device and direction: pcmC0D0p is a
					// playback node and ends the search, pcmC0D0c records and does not.
					const std::string Name = Entry.path().filename().string();
					if (Name.compare(0, 4, "pcmC") == 0 && !Name.empty() && Name.back() == 'p') return;
				}
				setenv("ALSOFT_DRIVERS", "-alsa", 0);
			});
		}

		// The reverb effect's single-value parameters and where the set keeps them.
		const struct
		{
			// Each row works both ways: SetReverb writes the member to the effect and ReadReverb
			// reads it back, so a float added here reaches both. The pan vectors and the decay
			// limit are not single floats and are handled by hand in those two methods.
			ALenum Param;
			float EfxReverb::*Value;
		} ReverbFloats[] = {
			{AL_EAXREVERB_DENSITY, &EfxReverb::Density},
			{AL_EAXREVERB_DIFFUSION, &EfxReverb::Diffusion},
			{AL_EAXREVERB_GAIN, &EfxReverb::Gain},
			{AL_EAXREVERB_GAINHF, &EfxReverb::GainHF},
			{AL_EAXREVERB_GAINLF, &EfxReverb::GainLF},
			{AL_EAXREVERB_DECAY_TIME, &EfxReverb::DecayTime},
			{AL_EAXREVERB_DECAY_HFRATIO, &EfxReverb::DecayHFRatio},
			{AL_EAXREVERB_DECAY_LFRATIO, &EfxReverb::DecayLFRatio},
			{AL_EAXREVERB_REFLECTIONS_GAIN, &EfxReverb::ReflectionsGain},
			{AL_EAXREVERB_REFLECTIONS_DELAY, &EfxReverb::ReflectionsDelay},
			{AL_EAXREVERB_LATE_REVERB_GAIN, &EfxReverb::LateReverbGain},
			{AL_EAXREVERB_LATE_REVERB_DELAY, &EfxReverb::LateReverbDelay},
			{AL_EAXREVERB_ECHO_TIME, &EfxReverb::EchoTime},
			{AL_EAXREVERB_ECHO_DEPTH, &EfxReverb::EchoDepth},
			{AL_EAXREVERB_MODULATION_TIME, &EfxReverb::ModulationTime},
			{AL_EAXREVERB_MODULATION_DEPTH, &EfxReverb::ModulationDepth},
			{AL_EAXREVERB_AIR_ABSORPTION_GAINHF, &EfxReverb::AirAbsorptionGainHF},
			{AL_EAXREVERB_HFREFERENCE, &EfxReverb::HFReference},
			{AL_EAXREVERB_LFREFERENCE, &EfxReverb::LFReference},
			{AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, &EfxReverb::RoomRolloffFactor},
		};

		// Asked with a null device because the function is what opens the device. Null when the
		// library has no loopback support.
		LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen()
		{
			return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
		}

		// A right-handed library: the layer's left-handed z is negated once here.
		void ToAl(const Vector3& V, float Out[3])
		{
			Out[0] = V.x;
			Out[1] = V.y;
			Out[2] = -V.z;
		}

		// Setters only change m_Pending and mark it dirty; CommitDeferredSettings is the one place
		// that reaches the library. Deferred calls therefore gather until a commit or an immediate
		// call, which sends everything pending and not just its own value.
		class AlListener : public Listener3D
		{
		public:
			HRESULT SetAllParameters(const Listener3DParams& P, DWORD Apply) override
			{
				if (P.dwSize != DS3DLISTENER_SIZE)
					return DSERR_INVALIDPARAM;
				m_Pending = P;
				m_Dirty = true;
				return Apply == DS3D_IMMEDIATE ? CommitDeferredSettings() : DS_OK;
			}
			HRESULT GetAllParameters(Listener3DParams& Out) override
			{
				// Gives the settings last asked for, deferred ones included, even if they have not
				// been committed.
				Out = m_Pending;
				return DS_OK;
			}
			HRESULT SetDopplerFactor(float Factor, DWORD Apply) override
			{
				m_Pending.flDopplerFactor = Factor;
				m_Dirty = true;
				return Apply == DS3D_IMMEDIATE ? CommitDeferredSettings() : DS_OK;
			}
			HRESULT CommitDeferredSettings() override
			{
				if (!m_Dirty)
					return DS_OK;
				m_Dirty = false;
				float P[3], V[3], F[3], T[3];
				ToAl(m_Pending.vPosition, P);
				ToAl(m_Pending.vVelocity, V);
				ToAl(m_Pending.vOrientFront, F);
				ToAl(m_Pending.vOrientTop, T);
				const float Orientation[6] = {F[0], F[1], F[2], T[0], T[1], T[2]};
				alListenerfv(AL_POSITION, P);
				alListenerfv(AL_VELOCITY, V);
				alListenerfv(AL_ORIENTATION, Orientation);
				// The library refuses a negative factor, so it becomes 0, which turns the Doppler
				// effect off.
				alDopplerFactor(std::max(0.0f, m_Pending.flDopplerFactor));
				return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
			}

		private:
			// Facing +z with +y up, and factors of 1. After the z flip this is the library's own
			// starting orientation, so nothing needs sending and the set starts out not dirty.
			Listener3DParams m_Pending = {DS3DLISTENER_SIZE, {}, {}, {0, 0, 1}, {0, 1, 0}, 1, 1, 1};
			bool m_Dirty = false;
		};

		class AlStreamBuffer;

		// A 3D view of a stream's source. It keeps a reference on the stream, since the source is
		// deleted with it. The Apply argument is ignored: each setting takes effect at once,
		// without waiting for the listener's commit.
		class AlBuffer3D : public Buffer3D
		{
		public:
			AlBuffer3D(ALuint Source, AlStreamBuffer* Owner);
			~AlBuffer3D() override;
			HRESULT SetPosition(float X, float Y, float Z, DWORD) override
			{
				alSource3f(m_Source, AL_POSITION, X, Y, -Z);
				return DS_OK;
			}
			HRESULT SetMinDistance(float D, DWORD) override
			{
				alSourcef(m_Source, AL_REFERENCE_DISTANCE, D);
				return DS_OK;
			}
			HRESULT SetMaxDistance(float D, DWORD) override
			{
				alSourcef(m_Source, AL_MAX_DISTANCE, D);
				return DS_OK;
			}
			HRESULT SetVelocity(float X, float Y, float Z, DWORD) override
			{
				alSource3f(m_Source, AL_VELOCITY, X, Y, -Z);
				return DS_OK;
			}
			HRESULT SetMode(DWORD Mode, DWORD) override;

		private:
			ALuint m_Source;
			AlStreamBuffer* m_Owner;
		};

		// The reverb's property sets. A 3D buffer on a device with EFX reports
		// that it plays in hardware, so the engine leaves its occlusion to the
		// buffer properties, which become the source's EFX filters; without EFX
		// they are refused as unsupported and every buffer plays in software. The
		// listener's set goes to the device's EFX reverb.
		class AlPropertySet : public PropertySet
		{
		public:
			// Counts a reference on the stream, so the stream and its filters outlive this object.
			explicit AlPropertySet(AlStreamBuffer* Owner);
			~AlPropertySet() override;
			HRESULT Set(const Guid& Set, DWORD Id, void*, DWORD, const void* Data, DWORD Bytes) override;
			HRESULT QuerySupport(const Guid& Set, DWORD Id, DWORD* Support) override;

		private:
			AlStreamBuffer* m_Owner;
		};

		// Stands for the mixed output and has no ring, so Lock, Unlock and positioning are
		// refused, while format, play and stop succeed without doing anything. Every query for the
		// listener makes a new AlListener with its own pending settings.
		class AlPrimary : public SoundBuffer
		{
		public:
			HRESULT QueryInterface(const Guid& Iid, void** Out) override
			{
				if (!Out)
					return DSERR_INVALIDPARAM;
				*Out = nullptr;
				if (!(Iid == IID_IDirectSound3DListener8))
					return DSERR_NOINTERFACE;
				*Out = static_cast<Listener3D*>(new AlListener);
				return DS_OK;
			}
			HRESULT SetFormat(const WaveFormat* F) override { return F ? DS_OK : DSERR_INVALIDPARAM; }
			HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
			HRESULT Stop() override { return DS_OK; }
			HRESULT GetCurrentPosition(DWORD* Play, DWORD* Write) override
			{
				if (Play)
					*Play = 0;
				if (Write)
					*Write = 0;
				return DS_OK;
			}
			HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_INVALIDPARAM; }
			HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDPARAM; }
			HRESULT Restore() override { return DS_OK; }
			HRESULT SetVolume(LONG V) override
			{
				// The listener's gain scales every source, which makes the primary buffer's volume
				// a master volume.
				alListenerf(AL_GAIN, MillibelsToGain(V));
				return DS_OK;
			}
			HRESULT SetPan(LONG) override { return DS_OK; }
			HRESULT SetFrequency(DWORD) override { return DS_OK; }
			HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
			HRESULT GetStatus(DWORD* Status) override
			{
				if (!Status)
					return DSERR_INVALIDPARAM;
				*Status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
				return DS_OK;
			}
			HRESULT AcquireResources(DWORD) override { return DSERR_INVALIDCALL; }
		};

		// A sound buffer as a memory ring fed to one source.
		class AlStreamBuffer : public SoundBuffer
		{
		public:
			AlStreamBuffer(AlDevice* Device, const BufferDesc& D);
			~AlStreamBuffer() override;
			// The constructor leaves the source at 0 when the library could not provide it or its
			// buffers; CreateSoundBuffer then drops the object.
			bool Valid() const { return m_Source != 0; }

			HRESULT QueryInterface(const Guid& Iid, void** Out) override
			{
				if (!Out)
					return DSERR_INVALIDPARAM;
				*Out = nullptr;
				if (Iid == IID_IDirectSoundBuffer8)
				{
					// The same object is handed out a second time, so the new holder needs a
					// reference of its own to release.
					AddRef();
					*Out = static_cast<SoundBuffer*>(this);
					return DS_OK;
				}
				if (Iid == IID_IDirectSound3DBuffer8 && (m_Flags & DSBCAPS_CTRL3D))
				{
					*Out = static_cast<Buffer3D*>(new AlBuffer3D(m_Source, this));
					return DS_OK;
				}
				if (Iid == IID_IKsPropertySet)
				{
					*Out = static_cast<PropertySet*>(new AlPropertySet(this));
					return DS_OK;
				}
				return DSERR_NOINTERFACE;
			}
			HRESULT SetFormat(const WaveFormat*) override { return DSERR_INVALIDPARAM; }
			HRESULT Play(DWORD, DWORD, DWORD Flags) override
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				m_Looping = Flags & DSBPLAY_LOOPING;
				m_Software = Flags & DSBPLAY_LOCSOFTWARE;
				m_Playing = true;
				// Started right after its first part was written, a ring plays no
				// further than that part until its writer comes back: the queue
				// copies ahead of the play cursor, where the device's own write
				// cursor runs only a little ahead, so it would take the part not
				// yet written as silence.
				m_Holding = m_LastWrite.Bytes && m_LastWrite.Bytes < m_Size;
				// The hold is a position on the m_Fed scale, which never wraps. With a ring of
				// 1000 bytes, m_Fed at 2300 (ring offset 300) and a last write of 200 bytes at
				// offset 500, Ahead gives 200 and the queue may run to 2700. Nothing written yet,
				// or a write of the whole ring, sets no hold.
				m_HeldTo = m_Fed + Ahead(m_LastWrite.Offset) + m_LastWrite.Bytes;
				FeedLocked();
				return DS_OK;
			}
			HRESULT Stop() override
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				m_Playing = false;
				// Stopping turns all queued buffers into processed ones. The next feed counts them
				// into m_Played, so a later Play goes on from m_Fed.
				alSourceStop(m_Source);
				return DS_OK;
			}
			HRESULT GetCurrentPosition(DWORD* Play, DWORD* Write) override
			{
				// A device of the system is fed only when its buffers are asked:
				// the renderer's mixing tick asks its mix ring every 10 ms, and
				// that keeps every other buffer's queue full too.
				FeedDevice();
				// Taken only after FeedDevice has returned: that call locks the mutex of every
				// stream, this one included, and a std::mutex must not be locked twice by one
				// thread.
				std::lock_guard<std::mutex> Lock(m_Mutex);
				ALint Offset = 0;
				alGetSourcei(m_Source, AL_BYTE_OFFSET, &Offset);
				const uint64_t Played = m_Played + static_cast<uint64_t>(std::max<ALint>(0, Offset));
				if (Play)
					*Play = static_cast<DWORD>(Played % m_Size);
				// The write cursor is the next ring byte to be queued. Bytes between the play
				// cursor and it are already copied, so writing there no longer changes what is
				// heard.
				if (Write)
					*Write = static_cast<DWORD>(m_Fed % m_Size);
				return DS_OK;
			}
			HRESULT Lock(DWORD Offset, DWORD Bytes, void** First, DWORD* FirstBytes, void** Second, DWORD* SecondBytes,
				DWORD Flags) override
			{
				if (Flags & DSBLOCK_ENTIREBUFFER)
				{
					Offset = 0;
					Bytes = m_Size;
				}
				if (!First || !FirstBytes || Offset >= m_Size || Bytes > m_Size)
					return DSERR_INVALIDPARAM;
				// A range over the end comes back in two parts: in a ring of 1000, 300 bytes from
				// 900 give 100 at the end and 200 at the start.
				const DWORD Head = std::min(Bytes, m_Size - Offset);
				// A caller that takes no second part cannot be given a wrapping range.
				if (Head < Bytes && !Second)
					return DSERR_INVALIDPARAM;
				*First = m_Ring.data() + Offset;
				*FirstBytes = Head;
				if (Second)
					*Second = Head < Bytes ? m_Ring.data() : nullptr;
				if (SecondBytes)
					*SecondBytes = Bytes - Head;
				return DS_OK;
			}
			HRESULT Unlock(void* First, DWORD FirstBytes, void* Second, DWORD SecondBytes) override
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				const uint8_t* Start = static_cast<const uint8_t*>(First);
				// The data was written straight into the ring, so there is nothing to copy here;
				// the pointer only tells where the write began. Null or an address outside the
				// ring leaves the last write as it was and still succeeds.
				if (!Start || Start < m_Ring.data() || Start >= m_Ring.data() + m_Size)
					return DS_OK;
				// Both parts count as one write: 100 bytes at 900 and 200 at the start are
				// recorded as offset 900, 300 bytes. Play takes its hold from this.
				m_LastWrite = {static_cast<DWORD>(Start - m_Ring.data()), FirstBytes + (Second ? SecondBytes : 0)};
				// A write during play shows that the writer is back, so the queue may run past the
				// held part from the next feed on.
				if (m_Playing)
					m_Holding = false;
				return DS_OK;
			}
			HRESULT Restore() override { return DS_OK; }
			HRESULT SetVolume(LONG V) override
			{
				// Out of range is refused here, whereas SetPan clamps.
				if (V < DSBVOLUME_MIN || V > DSBVOLUME_MAX)
					return DSERR_INVALIDPARAM;
				alSourcef(m_Source, AL_GAIN, MillibelsToGain(V));
				return DS_OK;
			}
			HRESULT SetPan(LONG Pan) override
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				// Only kept here. FeedLocked applies it while widening a flat mono chunk, so a
				// change is heard once the chunks already queued have played.
				m_Pan = std::clamp<LONG>(Pan, DSBVOLUME_MIN, -DSBVOLUME_MIN);
				return DS_OK;
			}
			// A buffer without 3D processing plays as the device's own 2D buffers do:
			// a mono one on both sides at full level (less its pan), a stereo one
			// side for side, neither placed around the listener.
			void SetFlat(bool Flat)
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				m_Flat = Flat;
				// Fixed to the listener at distance zero and without rolloff, a flat source keeps
				// its level wherever the listener goes.
				alSourcei(m_Source, AL_SOURCE_RELATIVE, Flat ? AL_TRUE : AL_FALSE);
				if (Flat)
					alSource3f(m_Source, AL_POSITION, 0, 0, 0);
				alSourcef(m_Source, AL_ROLLOFF_FACTOR, Flat ? 0.0f : 1.0f);
				// Direct channels send left and right straight to their speakers instead of
				// placing them as virtual sources; with a one-channel output there are no two
				// sides to keep apart.
				alSourcei(m_Source, AL_DIRECT_CHANNELS_SOFT, Flat && StereoOut() ? AL_TRUE : AL_FALSE);
			}
			bool StereoOut() const;
			AlDevice* Device() const { return m_Device; }
			HRESULT ApplyProperties();
			// A 3D source feeds the listener's reverb through the slot.
			void SendTo(ALuint Slot)
			{
				// Buffers without 3D control stay out of the reverb. No filter is set on the send
				// here; ApplyBufferProperties puts the buffer's own one in place.
				if (m_Flags & DSBCAPS_CTRL3D)
					alSource3i(m_Source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(Slot), 0, AL_FILTER_NULL);
			}
			HRESULT SetFrequency(DWORD Hertz) override
			{
				// Pitch is relative to the rate the data was made at: 44100 asked of a 22050 Hz
				// buffer gives 2. Zero means the original rate.
				alSourcef(m_Source, AL_PITCH, Hertz && m_Rate ? static_cast<float>(Hertz) / static_cast<float>(m_Rate) : 1.0f);
				return DS_OK;
			}
			// The queue starts again from the new place.
			HRESULT SetCurrentPosition(DWORD Position) override
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				// Only processed buffers can be unqueued, and stopping makes all of them so.
				alSourceStop(m_Source);
				ALint Queued = 0;
				alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &Queued);
				while (Queued-- > 0)
				{
					ALuint Done = 0;
					alSourceUnqueueBuffers(m_Source, 1, &Done);
					m_Free.push_back(Done);
				}
				m_QueuedSizes.clear();
				// With the queue empty both counters must be equal, or the cursors would count
				// bytes that are no longer queued. A position past the end becomes the last byte.
				m_Played = m_Fed = std::min<DWORD>(Position, m_Size - 1);
				FeedLocked();
				return DS_OK;
			}
			HRESULT GetStatus(DWORD* Status) override
			{
				if (!Status)
					return DSERR_INVALIDPARAM;
				std::lock_guard<std::mutex> Lock(m_Mutex);
				// Feeding first retires what was heard and restarts a source that ran dry, so a
				// source not playing after this has nothing left to play.
				FeedLocked();
				ALint State = 0;
				alGetSourcei(m_Source, AL_SOURCE_STATE, &State);
				// A one-shot buffer has ended once all of it was handed over and heard.
				if (m_Playing && !m_Looping && m_Fed >= m_Size && State != AL_PLAYING)
					m_Playing = false;
				*Status = (m_Playing ? DSBSTATUS_PLAYING : 0) | (m_Playing && m_Looping ? DSBSTATUS_LOOPING : 0) |
					(Hardware() ? DSBSTATUS_LOCHARDWARE : DSBSTATUS_LOCSOFTWARE);
				return DS_OK;
			}
			HRESULT AcquireResources(DWORD Flags) override
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				m_Software = Flags & DSBPLAY_LOCSOFTWARE;
				return DS_OK;
			}
			void Feed()
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				FeedLocked();
			}

		private:
			// The caller holds m_Mutex.
			void FeedLocked();
			// Feeds all streams of the device, this one too, so it must be called without m_Mutex
			// held.
			void FeedDevice();
			// Decides the location GetStatus reports.
			bool Hardware() const;
			// How far the ring's offset lies ahead of the next byte to queue.
			uint64_t Ahead(DWORD Offset) const { return (Offset + m_Size - static_cast<DWORD>(m_Fed % m_Size)) % m_Size; }

			// Not counted: the device must outlive its buffers, whose destructor still calls into
			// it.
			AlDevice* m_Device;
			std::mutex m_Mutex;
			DWORD m_Flags = 0;
			std::vector<uint8_t> m_Ring;
			DWORD m_Size = 0;
			// Bytes in a full queued buffer, and so the size of m_Scratch.
			DWORD m_Chunk = 0;
			ALenum m_AlFormat = 0;
			uint32_t m_Rate = 0;
			ALuint m_Source = 0;
			ALuint m_Buffers[SND_C_AL_BUFFERS] = {};
			// Buffer names not on the source's queue at the moment.
			std::vector<ALuint> m_Free;
			// Ring bytes of each queued buffer, oldest first, in step with the source's own queue.
			// Chunks can be shorter than m_Chunk, so the sizes have to be remembered.
			std::deque<DWORD> m_QueuedSizes;
			std::vector<uint8_t> m_Scratch;
			std::vector<int16_t> m_Wide; // a flat mono chunk on both sides
			bool m_Flat = false;
			bool m_QueuedFlat = false; // how the buffers now queued were made
			LONG m_Pan = 0;
			// m_Played plus the sum of m_QueuedSizes equals m_Fed. Both counters only grow until
			// SetCurrentPosition resets them; the ring offset is the remainder by m_Size.
			uint64_t m_Played = 0; // bytes of finished queued buffers
			uint64_t m_Fed = 0; // bytes handed to the source
			bool m_Playing = false;
			bool m_Looping = false;
			bool m_Software = false; // played as the software mix asks
			struct
			{
				DWORD Offset, Bytes;
			} m_LastWrite = {0, 0};
			bool m_Holding = false;
			uint64_t m_HeldTo = 0; // the queue's end while it holds

		public:
			// The reverb set's buffer properties as they were last set.
			LONG m_Room = 0;
			EaxObstruction m_Obstruction = {0, 0.0f};
			// With an occlusion of 0 the ratios have no effect, so a new buffer loses nothing
			// until a level is set.
			EaxOcclusion m_Occlusion = {0, 0.25f, 1.5f, 1.0f};
			// Both filters are 0 until ApplyBufferProperties first makes them; DeleteFilters frees
			// them when the stream goes.
			ALuint m_DirectFilter = 0;
			ALuint m_SendFilter = 0;
		};

		class AlDevice : public DirectSound
		{
		public:
			// Takes over the device and context, which the destructor closes, and becomes the
			// device that Render and GetListenerReverb work on.
			AlDevice(ALCdevice* Device, ALCcontext* Context, bool Stereo, bool Efx) :
				m_Device(Device), m_Context(Context), m_Stereo(Stereo), m_EfxOffered(Efx)
			{
				std::lock_guard<std::mutex> Lock(GDeviceMutex);
				GCurrent = this;
			}
			~AlDevice() override
			{
				{
					std::lock_guard<std::mutex> Lock(GDeviceMutex);
					// A device made later may have taken the place already, and must keep it.
					if (GCurrent == this)
						GCurrent = nullptr;
				}
				// Effects objects belong to the library's side of this device, so they go while
				// the context is still current. The slot goes first because it has the effect
				// loaded. A nonzero slot also implies that the calls were loaded.
				if (m_Slot)
					m_Efx.DeleteSlots(1, &m_Slot);
				if (m_Effect)
					m_Efx.DeleteEffects(1, &m_Effect);
				// The order matters: the context must no longer be current when it is destroyed,
				// and must be gone before its device can be closed.
				alcMakeContextCurrent(nullptr);
				alcDestroyContext(m_Context);
				alcCloseDevice(m_Device);
			}
			HRESULT SetCooperativeLevel(void*, DWORD) override { return DS_OK; }
			HRESULT CreateSoundBuffer(const BufferDesc& D, SoundBuffer** Out, void*) override
			{
				if (!Out || D.dwSize != DSBUFFERDESC_SIZE)
					return DSERR_INVALIDPARAM;
				*Out = nullptr;
				if (D.dwFlags & DSBCAPS_PRIMARYBUFFER)
				{
					*Out = new AlPrimary;
					return DS_OK;
				}
				const WaveFormat* F = D.lpwfxFormat;
				// Takes 16-bit PCM in one or two channels and whole frames only, since FeedLocked
				// copies samples as int16_t. The 64 MiB limit also keeps the 32-bit sums of offset
				// and size in Ahead and Lock far from overflow.
				if (!F || F->wFormatTag != 1 || F->wBitsPerSample != 16 || (F->nChannels != 1 && F->nChannels != 2) ||
					F->nBlockAlign == 0 || D.dwBufferBytes == 0 || D.dwBufferBytes % F->nBlockAlign != 0 ||
					D.dwBufferBytes > (64u << 20))
					return DSERR_INVALIDPARAM;
				AlStreamBuffer* B = new AlStreamBuffer(this, D);
				if (!B->Valid())
				{
					// Done before m_Mutex is taken, because the stream's destructor calls Forget,
					// which locks it.
					B->Release();
					return DSERR_OUTOFMEMORY;
				}
				// Joining the list and looking at the slot happen under one lock. A reverb made at
				// the same time either finds the stream in the list or is found here, so no 3D
				// stream misses its send.
				std::lock_guard<std::mutex> Lock(m_Mutex);
				m_Streams.push_back(B);
				if (m_Slot)
					B->SendTo(m_Slot);
				*Out = B;
				return DS_OK;
			}
			HRESULT GetSpeakerConfig(DWORD* Config) override
			{
				if (Config)
					*Config = DSSPEAKER_STEREO;
				return DS_OK;
			}
			// Once this returns no feed can reach the stream any more: FeedStreams walks the list
			// under the same mutex.
			void Forget(AlStreamBuffer* B)
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				m_Streams.erase(std::remove(m_Streams.begin(), m_Streams.end(), B), m_Streams.end());
			}
			void FeedStreams()
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				for (AlStreamBuffer* B : m_Streams)
					B->Feed();
			}
			bool Render(int16_t* Out, uint32_t Frames, bool Feed)
			{
				// Extension functions are looked up at run time; null means that the library
				// cannot render on demand.
				auto RenderSamples =
					reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(m_Device, "alcRenderSamplesSOFT"));
				if (!RenderSamples)
					return false;
				if (Feed)
					FeedStreams();
				RenderSamples(m_Device, Out, static_cast<ALCsizei>(Frames));
				return true;
			}

			// Whether the device plays two sides (a loopback device may render one).
			bool Stereo() const { return m_Stereo; }

			bool HasEfx() const { return m_EfxOffered && alcIsExtensionPresent(m_Device, "ALC_EXT_EFX") == ALC_TRUE; }

			// The listener's reverb: one EAX-reverb effect in one auxiliary slot
			// that every 3D source sends to, made at the first set.
			HRESULT SetReverb(const EaxListenerProperties& Set)
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				if (!EnsureReverbLocked())
					return DSERR_UNSUPPORTED;
				const EfxReverb R = EfxReverbFromEax(Set);
				// Clears errors left by earlier calls, so that the check at the end speaks only
				// for the calls in between.
				alGetError();
				for (const auto& F : ReverbFloats)
					m_Efx.Effectf(m_Effect, F.Param, R.*F.Value);
				m_Efx.Effectfv(m_Effect, AL_EAXREVERB_REFLECTIONS_PAN, R.ReflectionsPan);
				m_Efx.Effectfv(m_Effect, AL_EAXREVERB_LATE_REVERB_PAN, R.LateReverbPan);
				m_Efx.Effecti(m_Effect, AL_EAXREVERB_DECAY_HFLIMIT, R.DecayHFLimit ? AL_TRUE : AL_FALSE);
				// A slot takes an effect's parameters only when the effect is loaded into it.
				m_Efx.Sloti(m_Slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(m_Effect));
				return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
			}

			// The effect's parameters as the library holds them; false before the first set.
			// The buffer's room send, obstruction and occlusion as two low-pass
			// filters: the direct path's and the send's to the reverb slot.
			HRESULT ApplyBufferProperties(AlStreamBuffer& B, ALuint Source)
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				if (!EnsureReverbLocked())
					return DSERR_UNSUPPORTED;
				EfxCalls& E = m_Efx;
				alGetError();
				// The filters are made at the first property set and reused after that.
				for (ALuint* F : {&B.m_DirectFilter, &B.m_SendFilter})
					if (!*F)
					{
						E.GenFilters(1, F);
						E.Filteri(*F, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
					}
				if (alGetError() != AL_NO_ERROR)
					return DSERR_OUTOFMEMORY;
				const auto Gain = [](float Millibels) { return std::clamp(std::pow(10.0f, Millibels / 2000.0f), 0.0f, 1.0f); };
				const float Obs = static_cast<float>(B.m_Obstruction.lObstruction);
				const float ObsLF = std::clamp(B.m_Obstruction.flObstructionLFRatio, 0.0f, 1.0f);
				const float Occ = static_cast<float>(B.m_Occlusion.lOcclusion);
				const float OccLF = std::clamp(B.m_Occlusion.flOcclusionLFRatio, 0.0f, 1.0f);
				// The two ratios scale the occlusion separately for each path: -2000 with the
				// starting ratios is -2000 on the direct path and -3000 on the way to the reverb.
				const float Direct = Occ * std::clamp(B.m_Occlusion.flOcclusionDirectRatio, 0.0f, 10.0f);
				const float Room = Occ * std::clamp(B.m_Occlusion.flOcclusionRoomRatio, 0.0f, 10.0f);
				// A path's low frequencies lose the LF ratio's share of its loss, its
				// high ones the whole of it.
				E.Filterf(B.m_DirectFilter, AL_LOWPASS_GAIN, Gain(Obs * ObsLF + Direct * OccLF));
				// The library multiplies GAINHF onto GAIN, so it carries only the rest of the
				// loss. Occlusion of -2000 with an LF ratio of 0.25 and no obstruction gives -500
				// (0.56) and -1500 (0.18), together the full -2000 (0.1) for the highs.
				E.Filterf(B.m_DirectFilter, AL_LOWPASS_GAINHF, Gain(Obs * (1.0f - ObsLF) + Direct * (1.0f - OccLF)));
				E.Filterf(B.m_SendFilter, AL_LOWPASS_GAIN, Gain(static_cast<float>(B.m_Room) + Room * OccLF));
				E.Filterf(B.m_SendFilter, AL_LOWPASS_GAINHF, Gain(Room * (1.0f - OccLF)));
				// A source takes over a filter's values when the filter is attached, so both are
				// attached again after each change.
				alSourcei(Source, AL_DIRECT_FILTER, static_cast<ALint>(B.m_DirectFilter));
				// A room level at the bottom of the range takes the buffer out of the reverb
				// altogether instead of sending it very quietly.
				const ALuint Slot = B.m_Room <= DSBVOLUME_MIN ? AL_EFFECTSLOT_NULL : m_Slot;
				alSource3i(Source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(Slot), 0, static_cast<ALint>(B.m_SendFilter));
				return alGetError() == AL_NO_ERROR ? DS_OK : DSERR_GENERIC;
			}
			void DeleteFilters(AlStreamBuffer& B)
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				// A buffer that never had a property set has no filters, and without the reverb
				// the delete call may not be loaded; both cases are skipped.
				for (ALuint* F : {&B.m_DirectFilter, &B.m_SendFilter})
					if (*F && m_Efx.DeleteFilters)
					{
						m_Efx.DeleteFilters(1, F);
						*F = 0;
					}
			}

			bool ReadReverb(EfxReverb& Out)
			{
				std::lock_guard<std::mutex> Lock(m_Mutex);
				// The effect exists only after EnsureReverbLocked has succeeded, which also means
				// that the calls used below are loaded.
				if (!m_Effect)
					return false;
				for (const auto& F : ReverbFloats)
					m_Efx.GetEffectf(m_Effect, F.Param, &(Out.*F.Value));
				m_Efx.GetEffectfv(m_Effect, AL_EAXREVERB_REFLECTIONS_PAN, Out.ReflectionsPan);
				m_Efx.GetEffectfv(m_Effect, AL_EAXREVERB_LATE_REVERB_PAN, Out.LateReverbPan);
				ALint Limit = 0;
				m_Efx.GetEffecti(m_Effect, AL_EAXREVERB_DECAY_HFLIMIT, &Limit);
				Out.DecayHFLimit = Limit;
				return alGetError() == AL_NO_ERROR;
			}

		private:
			// Entry points of the EFX extension. They are null until EnsureReverbLocked loads
			// them, so methods that use them go through it first or check for what it made.
			struct EfxCalls
			{
				LPALGENEFFECTS GenEffects = nullptr;
				LPALDELETEEFFECTS DeleteEffects = nullptr;
				LPALEFFECTI Effecti = nullptr;
				LPALEFFECTF Effectf = nullptr;
				LPALEFFECTFV Effectfv = nullptr;
				LPALGETEFFECTI GetEffecti = nullptr;
				LPALGETEFFECTF GetEffectf = nullptr;
				LPALGETEFFECTFV GetEffectfv = nullptr;
				LPALGENAUXILIARYEFFECTSLOTS GenSlots = nullptr;
				LPALDELETEAUXILIARYEFFECTSLOTS DeleteSlots = nullptr;
				LPALAUXILIARYEFFECTSLOTI Sloti = nullptr;
				LPALGENFILTERS GenFilters = nullptr;
				LPALDELETEFILTERS DeleteFilters = nullptr;
				LPALFILTERI Filteri = nullptr;
				LPALFILTERF Filterf = nullptr;
			};

			template <class T> static bool Load(T& Call, const char* Name)
			{
				Call = reinterpret_cast<T>(alGetProcAddress(Name));
				return Call != nullptr;
			}

			// Makes the effect and slot once; a nonzero m_Slot is the mark that everything is
			// ready, and later calls return at once. The caller holds m_Mutex. After a failure
			// nothing is kept, so the next call tries again from the start.
			bool EnsureReverbLocked()
			{
				if (m_Slot)
					return true;
				if (!HasEfx())
					return false;
				EfxCalls& E = m_Efx;
				const bool Loaded = Load(E.GenEffects, "alGenEffects") && Load(E.DeleteEffects, "alDeleteEffects") &&
					Load(E.Effecti, "alEffecti") && Load(E.Effectf, "alEffectf") && Load(E.Effectfv, "alEffectfv") &&
					Load(E.GetEffecti, "alGetEffecti") && Load(E.GetEffectf, "alGetEffectf") &&
					Load(E.GetEffectfv, "alGetEffectfv") && Load(E.GenSlots, "alGenAuxiliaryEffectSlots") &&
					Load(E.DeleteSlots, "alDeleteAuxiliaryEffectSlots") && Load(E.Sloti, "alAuxiliaryEffectSloti") &&
					Load(E.GenFilters, "alGenFilters") && Load(E.DeleteFilters, "alDeleteFilters") &&
					Load(E.Filteri, "alFilteri") && Load(E.Filterf, "alFilterf");
				if (!Loaded)
					return false;
				alGetError();
				E.GenEffects(1, &m_Effect);
				// The type comes before any parameter, since the parameters an effect accepts
				// depend on it.
				E.Effecti(m_Effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
				E.GenSlots(1, &m_Slot);
				if (alGetError() != AL_NO_ERROR)
				{
					if (m_Slot)
						E.DeleteSlots(1, &m_Slot);
					if (m_Effect)
						E.DeleteEffects(1, &m_Effect);
					// Zeroed so that neither the destructor nor the ready test above takes the
					// deleted names for live ones.
					m_Slot = m_Effect = 0;
					return false;
				}
				// Streams made before the reverb are connected here, later ones in
				// CreateSoundBuffer.
				for (AlStreamBuffer* B : m_Streams)
					B->SendTo(m_Slot);
				return true;
			}

			EfxCalls m_Efx;
			ALuint m_Effect = 0;
			ALuint m_Slot = 0;
			ALCdevice* m_Device;
			ALCcontext* m_Context;
			bool m_Stereo;
			bool m_EfxOffered;
			std::mutex m_Mutex;
			// Not counted. Streams enter in CreateSoundBuffer and leave through Forget in their
			// destructor.
			std::vector<AlStreamBuffer*> m_Streams;
		};

		// Relies on CreateSoundBuffer having checked the format: a zero block size would divide by
		// zero below.
		AlStreamBuffer::AlStreamBuffer(AlDevice* Device, const BufferDesc& D) : m_Device(Device), m_Flags(D.dwFlags)
		{
			const WaveFormat& F = *D.lpwfxFormat;
			m_Size = D.dwBufferBytes;
			// Zero is silence in signed 16-bit sound, so parts never written are not heard.
			m_Ring.assign(m_Size, 0);
			m_Rate = F.nSamplesPerSec;
			m_AlFormat = F.nChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
			// About 10 ms a queued buffer, whole frames, never more than the ring.
			m_Chunk = std::max<DWORD>(F.nBlockAlign, (F.nAvgBytesPerSec / 100) / F.nBlockAlign * F.nBlockAlign);
			// At 22050 Hz mono, a hundredth of 44100 bytes is 441, cut to 440 for whole frames. A
			// ring shorter than that is its own chunk, so one copy wraps at most once.
			m_Chunk = std::min(m_Chunk, m_Size);
			m_Scratch.resize(m_Chunk);
			alGetError();
			alGenSources(1, &m_Source);
			if (alGetError() != AL_NO_ERROR)
			{
				m_Source = 0;
				return;
			}
			alGenBuffers(SND_C_AL_BUFFERS, m_Buffers);
			if (alGetError() != AL_NO_ERROR)
			{
				alDeleteSources(1, &m_Source);
				// Marks the object as failed for Valid, and lets the destructor skip the library
				// objects.
				m_Source = 0;
				return;
			}
			m_Free.assign(m_Buffers, m_Buffers + SND_C_AL_BUFFERS);
			// The software mix plays as it is, beside the listener.
			SetFlat(!(m_Flags & DSBCAPS_CTRL3D));
		}

		bool AlStreamBuffer::StereoOut() const { return m_Device->Stereo(); }
		void AlStreamBuffer::FeedDevice() { m_Device->FeedStreams(); }
		// Needs 3D control, a device that offers EFX and a caller that did not ask for software at
		// its last Play or AcquireResources.
		bool AlStreamBuffer::Hardware() const { return (m_Flags & DSBCAPS_CTRL3D) && !m_Software && m_Device->HasEfx(); }

		AlBuffer3D::AlBuffer3D(ALuint Source, AlStreamBuffer* Owner) : m_Source(Source), m_Owner(Owner) { m_Owner->AddRef(); }
		AlBuffer3D::~AlBuffer3D() { m_Owner->Release(); }
		HRESULT AlBuffer3D::SetMode(DWORD Mode, DWORD)
		{
			if (Mode != DS3DMODE_NORMAL && Mode != DS3DMODE_DISABLE)
				return DSERR_INVALIDPARAM;
			// Disabling 3D makes the source flat, and the normal mode places it in space again.
			m_Owner->SetFlat(Mode == DS3DMODE_DISABLE);
			return DS_OK;
		}

		AlPropertySet::AlPropertySet(AlStreamBuffer* Owner) : m_Owner(Owner) { m_Owner->AddRef(); }
		AlPropertySet::~AlPropertySet() { m_Owner->Release(); }

		HRESULT AlPropertySet::Set(const Guid& Set, DWORD Id, void*, DWORD, const void* Data, DWORD Bytes)
		{
			if (!Data)
				return DSERR_INVALIDPARAM;
			if (Set == DSPROPSETID_EAX30_BufferProperties)
			{
				if (!m_Owner->Device()->HasEfx())
					return DSERR_UNSUPPORTED;
				AlStreamBuffer& B = *m_Owner;
				// The deferred bit is stripped: a deferred property is applied at once like an
				// immediate one.
				switch (Id & ~DSPROPERTY_EAXBUFFER_DEFERRED)
				{
				case DSPROPERTY_EAXBUFFER_ROOM:
					if (Bytes != sizeof(LONG))
						return DSERR_INVALIDPARAM;
					// The data comes as untyped bytes of unknown alignment, so it is copied after
					// its size has been checked.
					std::memcpy(&B.m_Room, Data, sizeof(LONG));
					break;
				case DSPROPERTY_EAXBUFFER_OBSTRUCTIONPARAMETERS:
					if (Bytes != sizeof(EaxObstruction))
						return DSERR_INVALIDPARAM;
					std::memcpy(&B.m_Obstruction, Data, sizeof(EaxObstruction));
					break;
				case DSPROPERTY_EAXBUFFER_OCCLUSIONPARAMETERS:
					if (Bytes != sizeof(EaxOcclusion))
						return DSERR_INVALIDPARAM;
					std::memcpy(&B.m_Occlusion, Data, sizeof(EaxOcclusion));
					break;
				default:
					return DSERR_UNSUPPORTED;
				}
				// All three records are applied together, because obstruction and occlusion share
				// the direct filter, and occlusion and room share the send's.
				return B.ApplyProperties();
			}
			// The listener's reverb is taken only as a whole set of exactly 112 bytes; its single
			// properties are refused.
			if (!(Set == DSPROPSETID_EAX30_ListenerProperties) || Id != DSPROPERTY_EAXLISTENER_ALLPARAMETERS ||
				Bytes != sizeof(EaxListenerProperties))
				return DSERR_INVALIDPARAM;
			EaxListenerProperties Properties;
			std::memcpy(&Properties, Data, sizeof Properties);
			return m_Owner->Device()->SetReverb(Properties);
		}

		HRESULT AlPropertySet::QuerySupport(const Guid& Set, DWORD Id, DWORD* Support)
		{
			if (!Support)
				return DSERR_INVALIDPARAM;
			*Support = 0;
			const bool Known = Set == DSPROPSETID_EAX30_ListenerProperties || Set == DSPROPSETID_EAX30_BufferProperties;
			// Property 1 is the only one answered for, in either set.
			if (!Known || Id != 1 || !m_Owner->Device()->HasEfx())
				return DSERR_UNSUPPORTED;
			*Support = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
			return DS_OK;
		}

		AlStreamBuffer::~AlStreamBuffer()
		{
			// Leaving the list comes first, so that no feed from another thread uses the source
			// while it is taken apart.
			m_Device->Forget(this);
			m_Device->DeleteFilters(*this);
			if (!m_Source)
				return;
			alSourceStop(m_Source);
			// Detaches the whole queue; the library refuses to delete buffers that a source still
			// holds.
			alSourcei(m_Source, AL_BUFFER, 0);
			alDeleteSources(1, &m_Source);
			alDeleteBuffers(SND_C_AL_BUFFERS, m_Buffers);
		}

		HRESULT AlStreamBuffer::ApplyProperties() { return m_Device->ApplyBufferProperties(*this, m_Source); }

		// Retires the buffers that have been heard, then copies ring data into free ones until the
		// queue is full, a one-shot buffer is used up or the hold is reached, and starts the
		// source if it is not running. The caller holds m_Mutex.
		void AlStreamBuffer::FeedLocked()
		{
			if (!m_Source)
				return;
			ALint Processed = 0;
			alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &Processed);
			// Finished buffers are counted even while stopped, so the cursors stay right and the
			// names return to m_Free.
			while (Processed-- > 0 && !m_QueuedSizes.empty())
			{
				ALuint Done = 0;
				alSourceUnqueueBuffers(m_Source, 1, &Done);
				m_Played += m_QueuedSizes.front();
				m_QueuedSizes.pop_front();
				m_Free.push_back(Done);
			}
			if (!m_Playing)
				return;
			// A 3D ring is written while it plays, one 40 ms chunk ahead of its write
			// cursor at the start: the queue runs less far ahead than that, as the
			// device's own write cursor does, so what it takes has been written.
			const size_t MostQueued = (m_Flags & DSBCAPS_CTRL3D) ? SND_C_AL_BUFFERS_3D : SND_C_AL_BUFFERS;
			while (!m_Free.empty() && m_QueuedSizes.size() < MostQueued)
			{
				DWORD Bytes = m_Chunk;
				if (!m_Looping)
				{
					// A one-shot buffer is handed over once: 1000 bytes in chunks of 440 go as
					// 440, 440 and 120, and then nothing more is queued.
					if (m_Fed >= m_Size)
						break;
					Bytes = static_cast<DWORD>(std::min<uint64_t>(Bytes, m_Size - m_Fed));
				}
				if (m_Holding)
				{
					// The same cut at the end of the part written before Play; the queue may run
					// dry here until an Unlock lifts the hold.
					if (m_Fed >= m_HeldTo)
						break;
					Bytes = static_cast<DWORD>(std::min<uint64_t>(Bytes, m_HeldTo - m_Fed));
				}
				const DWORD At = static_cast<DWORD>(m_Fed % m_Size);
				// At offset 900 of a ring of 1000, a chunk of 440 takes 100 bytes from the end and
				// 340 from the start.
				const DWORD Head = std::min(Bytes, m_Size - At);
				std::memcpy(m_Scratch.data(), m_Ring.data() + At, Head);
				if (Head < Bytes)
					std::memcpy(m_Scratch.data() + Head, m_Ring.data(), Bytes - Head);
				const ALuint B = m_Free.back();
				m_Free.pop_back();
				// One queue holds buffers of one format: the flat form changes only between queues.
				if (m_QueuedSizes.empty())
					m_QueuedFlat = m_Flat && m_AlFormat == AL_FORMAT_MONO16 && StereoOut();
				if (m_QueuedFlat)
				{
					// Pan lowers the side turned away from and never raises the other: 600 leaves
					// the right at 1 and puts the left at about 0.5.
					const float Left = m_Pan > 0 ? MillibelsToGain(-m_Pan) : 1.0f;
					const float Right = m_Pan < 0 ? MillibelsToGain(m_Pan) : 1.0f;
					const DWORD Samples = Bytes / 2;
					m_Wide.resize(static_cast<size_t>(Samples) * 2);
					for (DWORD i = 0; i < Samples; ++i)
					{
						int16_t V;
						std::memcpy(&V, m_Scratch.data() + 2 * i, 2);
						// Both gains are at most 1, so the product always fits 16 bits.
						m_Wide[2 * i] = static_cast<int16_t>(std::lround(V * Left));
						m_Wide[2 * i + 1] = static_cast<int16_t>(std::lround(V * Right));
					}
					alBufferData(B, AL_FORMAT_STEREO16, m_Wide.data(), static_cast<ALsizei>(Samples * 4), static_cast<ALsizei>(m_Rate));
				}
				else
					alBufferData(B, m_AlFormat, m_Scratch.data(), static_cast<ALsizei>(Bytes), static_cast<ALsizei>(m_Rate));
				alSourceQueueBuffers(m_Source, 1, &B);
				// Counts ring bytes, not the doubled size of a widened chunk, since m_Played and
				// m_Fed measure the ring.
				m_QueuedSizes.push_back(Bytes);
				m_Fed += Bytes;
			}
			ALint State = 0;
			alGetSourcei(m_Source, AL_SOURCE_STATE, &State);
			// Covers the first start as well as a source that stopped because its queue ran dry
			// between feeds.
			if (State != AL_PLAYING && !m_QueuedSizes.empty())
				alSourcePlay(m_Source);
		}
	}

	HRESULT OpenAlBackend::Create(bool WithEax, DirectSound** Out)
	{
		if (!Out)
			return DSERR_INVALIDPARAM;
		// Has to come before any call into the library, which reads the driver list at its first
		// one.
		ChooseDrivers();
		*Out = nullptr;
		ALCdevice* Device = nullptr;
		ALCcontext* Context = nullptr;
		if (m_Loopback)
		{
			auto Open = LoopbackOpen();
			Device = Open ? Open(nullptr) : nullptr;
			const ALCint Attributes[] = {ALC_FORMAT_CHANNELS_SOFT, m_Channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT,
				ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, static_cast<ALCint>(m_Rate), 0};
			if (Device)
				Context = alcCreateContext(Device, Attributes);
		}
		else
		{
			// No device at all (a machine without sound): the caller runs silently.
			Device = alcOpenDevice(nullptr);
			if (Device)
				Context = alcCreateContext(Device, nullptr);
		}
		// Asked of the device before it is wrapped, so that the reverb-capable entry can fail
		// without leaving an object behind.
		const bool Efx = Device && m_OfferEfx && alcIsExtensionPresent(Device, "ALC_EXT_EFX") == ALC_TRUE;
		const bool Refused = !Device || !Context || (WithEax && !Efx);
		// One way out for every failure: whatever was opened is closed again, the context before
		// its device, and the caller's pointer stays null.
		if (Refused || !alcMakeContextCurrent(Context))
		{
			if (Context)
				alcDestroyContext(Context);
			if (Device)
				alcCloseDevice(Device);
			return DSERR_NODRIVER;
		}
		// This model gives meaning to the distances set through AlBuffer3D: full level up to the
		// minimum, then falling with distance (half at twice the minimum) and constant beyond the
		// maximum. It belongs to the context, so it is set once that is current.
		alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
		*Out = new AlDevice(Device, Context, !m_Loopback || m_Channels == 2, m_OfferEfx);
		return DS_OK;
	}

	// Opens nothing; it only records what the next Create will use. On failure the earlier choice
	// stays in force.
	bool OpenAlBackend::UseLoopback(uint32_t Rate, uint32_t Channels)
	{
		ChooseDrivers();
		if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || !LoopbackOpen() || (Channels != 1 && Channels != 2))
			return false;
		m_Loopback = true;
		m_Rate = Rate;
		m_Channels = Channels;
		return true;
	}

	bool OpenAlBackend::Render(int16_t* Out, uint32_t Frames, bool FeedStreams)
	{
		// Held for the whole render: a device's destructor takes the same mutex before it frees
		// anything, so the device cannot vanish underneath. The m_Loopback test keeps a device of
		// the system from being rendered by hand.
		std::lock_guard<std::mutex> Lock(GDeviceMutex);
		return m_Loopback && GCurrent && Out && GCurrent->Render(Out, Frames, FeedStreams);
	}

	bool OpenAlBackend::GetListenerReverb(EfxReverb& Out)
	{
		std::lock_guard<std::mutex> Lock(GDeviceMutex);
		return GCurrent && GCurrent->ReadReverb(Out);
	}

	OpenAlBackend& GetOpenAlBackend()
	{
		// Made at first use and kept until the process ends, so callers never own or free it.
		static OpenAlBackend Backend;
		return Backend;
	}

	Backend* MakeOpenAlBackend() { return &GetOpenAlBackend(); }
}
