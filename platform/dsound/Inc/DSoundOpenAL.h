// The OpenAL Soft backend of the DirectSound-shaped layer. A looping secondary
// buffer is a memory ring fed to one source through queued buffers, with play
// and write cursors emulated from what the source has played and what has been
// queued; "EAX" is there exactly when the device offers EFX, and then its 3D
// buffers report that they play in hardware. The device is the
// system's default one (OpenAL Soft picks its driver from its own settings), or
// a loopback device that renders only when asked, for tests.
#pragma once

#include "platform/dsound/DSoundLayer.h"

namespace dsnd
{
	struct EfxReverb;

	class OpenAlBackend : public Backend
	{
	public:
		HRESULT Create(bool WithEax, DirectSound** Out) override;

		// Devices made from now on render on demand at this rate and channel count
		// (16-bit); false when the library cannot do that.
		bool UseLoopback(uint32_t Rate, uint32_t Channels);
		// Renders frames of the loopback device made last into Out (16-bit
		// interleaved); false without such a device. Without FeedStreams it
		// plays only what calls into its buffers queued, as a device of the
		// system does.
		bool Render(int16_t* Out, uint32_t Frames, bool FeedStreams = true);
		// The EFX reverb of the device made last as the library holds it; false
		// before the device's first listener reverb.
		bool GetListenerReverb(EfxReverb& Out);
		// Devices made from now on offer EFX, when the library has it, only if
		// allowed here: a device without it, whose EAX entry fails and whose
		// buffers all play in software.
		void OfferEfx(bool Offer) { m_OfferEfx = Offer; }

	private:
		bool m_OfferEfx = true;
		bool m_Loopback = false;
		uint32_t m_Rate = 0;
		uint32_t m_Channels = 0;
	};

	// The process's OpenAL backend, the default of the layer.
	OpenAlBackend& GetOpenAlBackend();
}
