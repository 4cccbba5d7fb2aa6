// Voice frames: what the frame reader refuses, the receiver's ordering under
// loss, reordering and duplicates, Opus speech through and back, and two
// processes over loopback UDP, one speaking through a lossy, reordering,
// damaging link and the other playing what arrives, in order.
#include "platform/dplay/VoiceCodec.h"
#include "platform/dplay/VoiceFrame.h"
#include "platform/dplay/VoiceJitterBuffer.h"
#include "platform/net/UdpSockets.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <vector>

using namespace plat::voice;

namespace
{
	// Builds a valid datagram whose payload depends on position and sequence. Length must not
	// exceed MaxPayload, because the loop fills the payload before WriteFrame checks it.
	std::vector<uint8_t> Datagram(uint32_t Sender, uint32_t Sequence, uint16_t Length)
	{
		Frame F;
		F.Sender = Sender;
		F.Sequence = Sequence;
		F.Length = Length;
		for (uint16_t i = 0; i < Length; ++i) F.Payload[i] = static_cast<uint8_t>(i * 7 + Sequence);
		std::vector<uint8_t> Bytes(MaxFrameBytes);
		Bytes.resize(WriteFrame(F, Bytes.data(), Bytes.size()));
		return Bytes;
	}
}

TEST(VoiceFrame, AWholeFrameReadsBackAndDamagedOnesAreRefusedLeavingTheFrameAsItWas)
{
	const std::vector<uint8_t> Good = Datagram(3, 41, 60);
	ASSERT_EQ(Good.size(), HeaderBytes + 60 + TrailerBytes);
	Frame Read;
	ASSERT_EQ(ReadFrame(Good.data(), Good.size(), Read), FrameError::None);
	EXPECT_EQ(Read.Sender, 3u);
	EXPECT_EQ(Read.Sequence, 41u);
	EXPECT_EQ(Read.Length, 60u);
	// 59 * 7 + 41 is 454, which wraps to 198 in a byte; checking the last byte shows the copy
	// reached the end.
	EXPECT_EQ(Read.Payload[59], static_cast<uint8_t>(59 * 7 + 41));

	// The flipped sequence byte turns 41 into 40, a perfectly plausible header, so the checksum
	// alone catches it. Flipping 0x10 in the high length byte turns 60 into 4156, which the length
	// check refuses before the checksum is looked up at that offset.
	struct Case
	{
		const char* What;
		size_t Offset;
		uint8_t Xor;
		size_t Size;
		FrameError Expected;
	} Cases[] = {
		{"a flipped payload byte", HeaderBytes + 5, 0x10, Good.size(), FrameError::BadChecksum},
		{"a flipped sequence byte", 10, 0x01, Good.size(), FrameError::BadChecksum},
		{"a flipped checksum byte", Good.size() - 1, 0x80, Good.size(), FrameError::BadChecksum},
		{"another magic", 0, 0x01, Good.size(), FrameError::BadMagic},
		{"another version", 4, 0x03, Good.size(), FrameError::BadVersion},
		{"flags set", 5, 0x01, Good.size(), FrameError::BadFlags},
		{"a length beyond the datagram", 14, 0x40, Good.size(), FrameError::BadLength},
		{"a length past the largest packet", 15, 0x10, Good.size(), FrameError::BadLength},
		{"cut short", 0, 0, Good.size() - 1, FrameError::BadLength},
		{"longer than it says", 0, 0, Good.size() + 1, FrameError::BadLength},
		{"only a header", 0, 0, HeaderBytes, FrameError::TooShort},
		{"nothing", 0, 0, 0, FrameError::TooShort},
	};
	for (const Case& C : Cases)
	{
		std::vector<uint8_t> Bytes = Good;
		Bytes.resize(C.Size + 1);
		if (C.Offset < Bytes.size()) Bytes[C.Offset] ^= C.Xor;
		Frame Out;
		// A marker the good frame does not carry, to show that a refused read stores nothing.
		Out.Sequence = 12345;
		EXPECT_EQ(ReadFrame(Bytes.data(), C.Size, Out), C.Expected) << C.What;
		EXPECT_EQ(Out.Sequence, 12345u) << C.What;
	}
	// A payload longer than Opus makes is never written.
	Frame TooLong;
	TooLong.Length = MaxPayload + 1;
	uint8_t Out[MaxFrameBytes + 8];
	EXPECT_EQ(WriteFrame(TooLong, Out, sizeof(Out)), 0u);
}

TEST(VoiceJitterBuffer, FramesLeaveInSequenceOrderAndAMissingOneIsGivenUpOnceEnoughWaitBehindIt)
{
	// With a depth of 3, arrivals 0, 2, 3 play 0 and then hold two frames behind the gap. Arrival
	// 4 makes three, so 1 is given up as 1001 and 2, 3, 4 follow at once. In the duplicates case
	// the copies come after their number has played, so they are refused as late.
	struct Case
	{
		const char* What;
		std::vector<uint32_t> Arrivals;
		std::vector<uint32_t> Played;  // in order; lost ones marked by +1000
	} Cases[] = {
		{"in order", {0, 1, 2, 3}, {0, 1, 2, 3}},
		{"swapped pairs", {0, 2, 1, 4, 3}, {0, 1, 2, 3, 4}},
		{"one lost, three behind it", {0, 2, 3, 4}, {0, 1001, 2, 3, 4}},
		{"one lost, too few behind it yet", {0, 2, 3}, {0}},
		{"duplicates and a late copy", {0, 1, 1, 0, 2}, {0, 1, 2}},
		{"far ahead of the next", {0, 40, 1}, {0, 1}},
		{"across the wrap", {0xFFFFFFFE, 0xFFFFFFFF, 0, 1}, {0xFFFFFFFE, 0xFFFFFFFF, 0, 1}},
	};
	for (const Case& C : Cases)
	{
		JitterBuffer Order(9, 3);
		std::vector<uint32_t> Played;
		Frame In, Out;
		In.Sender = 9;
		for (uint32_t Sequence : C.Arrivals)
		{
			In.Sequence = Sequence;
			Order.Push(In);
			bool Lost = false;
			while (Order.Pop(Out, Lost)) Played.push_back(Out.Sequence + (Lost ? 1000 : 0));
		}
		EXPECT_EQ(Played, C.Played) << C.What;
	}
	JitterBuffer Order(9, 3);
	Frame Other;
	Other.Sender = 8;
	EXPECT_EQ(Order.Push(Other), JitterBuffer::PushResult::WrongSender);
	EXPECT_EQ(Order.Waiting(), 0u);
}

TEST(VoiceCodec, SpeechGoesThroughOpusAndALostFrameIsConcealed)
{
	Encoder Enc;
	Decoder Dec;
	ASSERT_TRUE(Enc.IsReady() && Dec.IsReady());
	SyntheticCapture Mic(5);
	int16_t In[FrameSamples], Out[FrameSamples];
	double Energy = 0;
	for (int f = 0; f < 10; ++f)
	{
		Mic.Capture(In);
		Frame F;
		ASSERT_TRUE(Enc.Encode(In, F));
		EXPECT_GT(F.Length, 0u);
		EXPECT_LE(F.Length, MaxPayload);
		ASSERT_TRUE(Dec.Decode(F, false, Out));
		for (int16_t S : Out) Energy += double(S) * S;
	}
	// This is the mean square of the decoded samples; 1e5 is an RMS of about 316, low enough to
	// allow for coding loss yet well above silence.
	EXPECT_GT(Energy / (10.0 * FrameSamples), 1e5);
	Frame Missing;
	// Concealment is tried last so that the decoder has ten frames of history to extend.
	EXPECT_TRUE(Dec.Decode(Missing, true, Out));
}

namespace
{
	// Copying the bytes keeps the address in network order in memory whatever the host's byte
	// order.
	uint32_t LoopbackHost()
	{
		const uint8_t Bytes[4] = {127, 0, 0, 1};
		uint32_t Address;
		std::memcpy(&Address, Bytes, 4);
		return Address;
	}

	// What the lossy link does to frame s, the same in both processes.
	enum class Fate { Sent, Dropped, Damaged, SwappedWithNext, Doubled };
	// A pure function of the sequence number, so speaker and listener agree without exchanging
	// anything. Frame 0 gives 12345 ^ 1 = 12344, remainder 4, so it is doubled; it has to arrive
	// first, because the jitter buffer starts at the first sequence it sees.
	Fate FateOf(uint32_t Sequence)
	{
		uint32_t X = Sequence * 2654435761u + 12345u;
		X ^= X >> 13;
		switch (X % 10)
		{
		case 0: case 1: return Fate::Dropped;
		case 2: return Fate::Damaged;
		case 3: return Fate::SwappedWithNext;
		case 4: return Fate::Doubled;
		default: return Fate::Sent;
		}
	}

	constexpr uint32_t Speaker = 21;
	constexpr uint32_t FrameCount = 200;
	// Not a frame: the speaker's last datagram, so the listener knows it has all.
	const uint8_t EndOfSpeech[4] = {'E', 'N', 'D', '!'};

	// The speaking process: captures, encodes and sends every frame through the link.
	void Speak(uint16_t Port)
	{
		using namespace plat::net;
		SocketHandle Socket = OpenUdp(nullptr);
		Encoder Enc;
		SyntheticCapture Mic(Speaker);
		// All frames are encoded before any is sent, since a swap needs the next frame ready and
		// the encoder must still see the sound in order.
		std::vector<std::vector<uint8_t>> Out;
		for (uint32_t s = 0; s < FrameCount; ++s)
		{
			int16_t Samples[FrameSamples];
			Mic.Capture(Samples);
			Frame F;
			F.Sender = Speaker;
			F.Sequence = s;
			// The exit status is how a failure in this process reaches the listener, which asserts
			// on it after waitpid.
			if (!Enc.Encode(Samples, F)) _exit(2);
			std::vector<uint8_t> Bytes(MaxFrameBytes);
			Bytes.resize(WriteFrame(F, Bytes.data(), Bytes.size()));
			Out.push_back(Bytes);
		}
		auto Send = [&](std::vector<uint8_t> Bytes) {
			size_t Sent = 0;
			SendTo(Socket, Bytes.data(), Bytes.size(), LoopbackHost(), Port, &Sent, nullptr);
		};
		for (uint32_t s = 0; s < FrameCount; ++s)
		{
			switch (FateOf(s))
			{
			case Fate::Dropped: break;
			// The byte changes after the checksum was written, so the reader refuses the frame and
			// the ordering sees a gap.
			case Fate::Damaged: Out[s][HeaderBytes] ^= 0x5A; Send(Out[s]); break;
			case Fate::SwappedWithNext:
				// The swap happens only if the next frame would be sent plainly; otherwise that
				// frame's own fate would be lost. The extra increment keeps it from being sent
				// again.
				if (s + 1 < FrameCount && FateOf(s + 1) == Fate::Sent)
				{
					Send(Out[s + 1]);
					Send(Out[s]);
					++s;
				}
				else
					Send(Out[s]);
				break;
			case Fate::Doubled: Send(Out[s]); Send(Out[s]); break;
			case Fate::Sent: Send(Out[s]); break;
			}
		}
		Send(std::vector<uint8_t>(EndOfSpeech, EndOfSpeech + 4));
		Close(Socket);
	}
}

TEST(VoiceOverUdp, OneProcessesFramesArriveAtTheOtherInOrderUnderLossReorderingAndDamage)
{
	using namespace plat::net;
	SocketHandle Socket = OpenUdp(nullptr);
	ASSERT_NE(Socket, InvalidSocket);
	// Port 0 lets the system pick a free port, read back below. Binding before the fork means
	// datagrams can queue here even if the child sends before this process starts receiving.
	ASSERT_TRUE(Bind(Socket, LoopbackHost(), 0));
	uint16_t Port = 0;
	ASSERT_TRUE(GetLocalAddress(Socket, nullptr, &Port));

	const pid_t Child = fork();
	ASSERT_GE(Child, 0);
	if (Child == 0)
	{
		Speak(Port);
		// Leaves without returning into the test, so the child never runs the listener's part or
		// the test runner's reporting.
		_exit(0);
	}

	JitterBuffer Order(Speaker, 3);
	Decoder Dec;
	std::vector<uint32_t> Played;
	std::set<uint32_t> Concealed;
	int Refused = 0;
	double Energy = 0;
	// The wait is only a bound for a speaker that died: the verdict is what arrived.
	for (;;)
	{
		PollEntry Entry{Socket, true, false, false, false};
		if (Poll(&Entry, 1, 60000) <= 0) break;
		uint8_t Bytes[MaxFrameBytes + 16];
		size_t Received = 0;
		if (ReceiveFrom(Socket, Bytes, sizeof(Bytes), &Received, nullptr, nullptr, nullptr) != IoStatus::Done) continue;
		// Tested before ReadFrame, which would refuse the four bytes as too short and add them to
		// Refused.
		if (Received == sizeof(EndOfSpeech) && std::memcmp(Bytes, EndOfSpeech, Received) == 0) break;
		Frame In;
		if (ReadFrame(Bytes, Received, In) != FrameError::None)
		{
			++Refused;
			continue;
		}
		Order.Push(In);
		Frame Out;
		bool Lost = false;
		while (Order.Pop(Out, Lost))
		{
			int16_t Samples[FrameSamples];
			// Lost frames go through the decoder as well, so its history advances one frame for
			// each sequence number.
			ASSERT_TRUE(Dec.Decode(Out, Lost, Samples));
			Played.push_back(Out.Sequence);
			if (Lost) Concealed.insert(Out.Sequence);
			else
				for (int16_t S : Samples) Energy += double(S) * S;
		}
	}
	int Status = 0;
	waitpid(Child, &Status, 0);
	Close(Socket);
	ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);

	// Every frame up to the last sent plays once, in order; the dropped and
	// damaged ones are concealed, the others are speech.
	uint32_t LastSent = FrameCount - 1;
	while (FateOf(LastSent) == Fate::Dropped || FateOf(LastSent) == Fate::Damaged) --LastSent;
	// Missing frames at the very end have nothing behind them to reveal the gap, so they are not
	// expected. If the hash or FrameCount changes, the last gap before LastSent must still have
	// three frames arriving behind it, or those frames stay queued and this count falls short.
	// Stopping here on a mismatch also keeps the indexing below in range.
	ASSERT_EQ(Played.size(), LastSent + 1);
	std::set<uint32_t> Missing;
	int Damaged = 0;
	for (uint32_t s = 0; s <= LastSent; ++s)
	{
		EXPECT_EQ(Played[s], s);
		const Fate F = FateOf(s);
		if (F == Fate::Dropped || F == Fate::Damaged) Missing.insert(s);
		if (F == Fate::Damaged) ++Damaged;
	}
	// Equality works both ways: a frame that was merely swapped must not be concealed, and a
	// dropped or damaged one must not pass as speech.
	EXPECT_EQ(Concealed, Missing);
	EXPECT_EQ(Refused, Damaged);
	// Three of the ten remainders lose a frame, so about 60 of 200 are expected; the bound guards
	// against a link that hardly loses any.
	EXPECT_GT(Missing.size(), 20u);
	EXPECT_GT(Energy, 0.0);
}
