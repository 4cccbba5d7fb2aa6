// The receiving side's order for one sender's voice frames: frames that
// arrive out of order wait for the ones before them, a frame that stays
// missing while enough later ones wait is given up as lost (the decoder
// conceals it), and duplicates, late and far-ahead frames are dropped. Only
// validated frames enter; the buffer holds a bounded number.
#pragma once

#include "platform/dplay/VoiceFrame.h"

#include <array>

namespace plat
{
	namespace voice
	{
		class JitterBuffer
		{
		public:
			static constexpr uint32_t Capacity = 16;
			enum class PushResult
			{
				Queued,
				WrongSender,
				Duplicate,
				Late,
				TooFarAhead,
			};
			// Depth: how many later frames may wait before a missing one is given up.
			JitterBuffer(uint32_t Sender, uint32_t Depth);

			PushResult Push(const Frame& In);
			// The next frame to play, in sequence order: true with Lost clear
			// and the frame, true with Lost set for a frame given up, false
			// when the next one is neither here nor given up yet.
			bool Pop(Frame& Out, bool& Lost);
			uint32_t Waiting() const { return Count; }
			uint32_t NextSequence() const { return Next; }

		private:
			struct Slot
			{
				bool Used = false;
				Frame Held;
			};
			uint32_t Sender;
			uint32_t Depth;
			bool Started = false;
			uint32_t Next = 0;
			uint32_t Count = 0;
			std::array<Slot, Capacity> Slots;
		};
	}
}
