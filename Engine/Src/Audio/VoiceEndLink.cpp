/*
 * Keeps one link pointer for its callers: null until installed, replaced by each install.
 */
#include "engine/Audio/VoiceEndLink.h"

namespace
{
	const FVoiceEndLink* GVoiceEndLink = nullptr;
}

void appInstallVoiceEndLink(const FVoiceEndLink* Link) { GVoiceEndLink = Link; }

const FVoiceEndLink* appVoiceEndLink() { return GVoiceEndLink; }
