/*
 * Restores one sender's sequence order with a ring of slots indexed by sequence modulo Capacity.
 * Push files arrivals within Capacity of Next; Pop releases Next, or reports it lost once Depth
 * frames wait behind it. Callers drain Pop after a Push, since one arrival can release several
 * frames.
 */
#include "platform/dplay/VoiceJitterBuffer.h"

namespace plat
{
	namespace voice
	{
		// Depth stops at Capacity - 1: while Next's own slot is empty, no more frames than that
		// can wait.
		JitterBuffer::JitterBuffer(uint32_t InSender, uint32_t InDepth)
			: Sender(InSender)
			, Depth(InDepth == 0 ? 1 : (InDepth >= Capacity ? Capacity - 1 : InDepth))
		{
		}

		JitterBuffer::PushResult JitterBuffer::Push(const Frame& In)
		{
			if (In.Sender != Sender) return PushResult::WrongSender;
			if (!Started)
			{
				Started = true;
				Next = In.Sequence;
			}
			// Sequence numbers wrap: distances are taken modulo 2^32.
			const uint32_t Ahead = In.Sequence - Next;
			if (Ahead >= 0x80000000u) return PushResult::Late;
			if (Ahead >= Capacity) return PushResult::TooFarAhead;
			Slot& S = Slots[In.Sequence % Capacity];
			if (S.Used) return PushResult::Duplicate;
			S.Used = true;
			S.Held = In;
			++Count;
			return PushResult::Queued;
		}

		bool JitterBuffer::Pop(Frame& Out, bool& Lost)
		{
			if (!Started) return false;
			Slot& S = Slots[Next % Capacity];
			if (S.Used)
			{
				Out = S.Held;
				S.Used = false;
				--Count;
				Lost = false;
				++Next;
				return true;
			}
			if (Count < Depth) return false;
			Lost = true;
			Out.Sender = Sender;
			Out.Sequence = Next;
			Out.Length = 0;
			++Next;
			return true;
		}
	}
}
